// Keyfig005.so: the key-figure overview for plan periods from 2004/05.
#include "reports/keyfig001/tnogletals_rapport.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS([] { return KeyfigInfo(KeyfigEdition::From2004); },
                          [] { return std::make_unique<TNogletalsRapport>(KeyfigEdition::From2004); });
