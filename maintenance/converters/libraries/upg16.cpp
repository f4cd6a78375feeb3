// upg16.so: the converter library of step Upg16.
#include "maintenance/converters/converter_steps.h"

KV_CONVERTER_EXPORTS(kv::upg::Upg16Step)
