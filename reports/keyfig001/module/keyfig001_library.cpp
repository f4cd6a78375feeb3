// Keyfig001.so: the key-figure overview for plan periods from 2000/01.
#include "reports/keyfig001/tnogletals_rapport.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS([] { return KeyfigInfo(KeyfigEdition::From2000); },
                          [] { return std::make_unique<TNogletalsRapport>(KeyfigEdition::From2000); });
