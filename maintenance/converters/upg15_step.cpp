// Upg15: a property or exchange database from structure version 15 to 16; the norm database has
// nothing to convert.
#include "maintenance/converters/converter_steps.h"

namespace kv::upg {

namespace {

void ConvertProperty(TStepContext& c) {
    // Every sub-field year loses its organic-subsidy mark.
    c.Main().Exec("UPDATE M_DELMARKAAR SET DMA_OKOTILSKUD = 'N';");
}

} // namespace

const TStepDefinition Upg15Step{"Zuzi (Upg15.dll)", 0,      15, 15, 16, -1, 0, false, TSchemaGeneration::Gen1,
                                ConvertProperty,    nullptr};

} // namespace kv::upg
