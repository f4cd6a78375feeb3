// Organic002.so: the field list of the organic application of 2003/04.
#include "reports/fieldlists/toeko_ansoeg.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS([] { return SubsidyListInfo(Organic2003()); },
                          [] { return std::make_unique<TOekoAnsoeg>(Organic2003()); });
