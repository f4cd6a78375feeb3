// upg17.so: the converter library of step Upg17.
#include "maintenance/converters/converter_steps.h"

KV_CONVERTER_EXPORTS(kv::upg::Upg17Step)
