// upg18.so: the converter library of step Upg18.
#include "maintenance/converters/converter_steps.h"

KV_CONVERTER_EXPORTS(kv::upg::Upg18Step)
