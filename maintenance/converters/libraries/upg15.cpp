// upg15.so: the converter library of step Upg15.
#include "maintenance/converters/converter_steps.h"

KV_CONVERTER_EXPORTS(kv::upg::Upg15Step)
