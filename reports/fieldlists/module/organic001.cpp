// Organic001.so: the field list of the organic application of 2002/03.
#include "reports/fieldlists/toeko_ansoeg.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS([] { return SubsidyListInfo(Organic2002()); },
                          [] { return std::make_unique<TOekoAnsoeg>(Organic2002()); });
