// EnvSub2004.so: the field list of the environment-related subsidy application of 2003/04.
#include "reports/fieldlists/toeko_ansoeg.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS([] { return SubsidyListInfo(EnvironmentSubsidy2003()); },
                          [] { return std::make_unique<TOekoAnsoeg>(EnvironmentSubsidy2003()); });
