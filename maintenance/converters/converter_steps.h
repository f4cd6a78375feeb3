// The four converter steps, one a library: upg15.so … upg18.so.
#pragma once

#include "maintenance/converters/converter_library.h"

namespace kv::upg {

extern const TStepDefinition Upg15Step; // property 15 → 16
extern const TStepDefinition Upg16Step; // property 16 → 17, norm 7 → 8
extern const TStepDefinition Upg17Step; // property 17 → 18, norm stamped 8
extern const TStepDefinition Upg18Step; // property 18 → 19, norm 8 → 9

} // namespace kv::upg
