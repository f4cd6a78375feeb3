// The registry's creation order over the buffer list.
#include "datalayer/bufferregistry/buffer_registry.h"

#include <memory>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/business_model_classes.h"
#include "datalayer/normbuffers/conversion_classes.h"
#include "datalayer/normbuffers/norm_classes_mon.h"
#include "datalayer/normbuffers/pcp_classes.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/production_branches.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"

namespace kv {

namespace {

using TMake = TExDbBuffer* (*)();

// Gives every buffer class the same plain function type, so that their constructors can stand in
// one table.
template <class T> TExDbBuffer* Make() {
    return new T();
}

// The list is expanded in its own order, so a class's position there is its slot; Makers,
// BufferEntries and BufferVar are all read with that one index.
constexpr TMake Makers[] = {
#define KV_BUFFER(Class, Table, Level) &Make<Class>,
#include "datalayer/normbuffers/buffer_list.def"
#undef KV_BUFFER
};
// Compares the counts only; an order that differs from the other slot tables would not be noticed
// here.
static_assert(sizeof Makers / sizeof Makers[0] == BufferCount);

TODBCLayer& LayerOf() {
    return NormEnv().Layer != nullptr ? *NormEnv().Layer : ODBCLayer();
}

} // namespace

// Each variable is overwritten without freeing what it held, so FreeDBBuffers must run before a
// second call.
void CreateDBBuffers() {
    const TODBCLayer& layer = LayerOf();
    if (layer.Catalogue.Generation() != FieldGeneration)
        throw EKvFatalErr("CreateDBBuffers: the program's schema generation is not the one the field buffers use");
    for (int32_t slot = 0; slot < BufferCount; ++slot)
        if (layer.Catalogue.Carries(BufferEntries[slot].Table))
            BufferVar(slot) = Makers[slot]();
    TNormEnv& env = NormEnv();
    // An unset KeyFiguresExist counts as "does not exist", so CreateKeyFigures then runs on every
    // call.
    if (env.CreateKeyFigures && !(env.KeyFiguresExist && env.KeyFiguresExist()))
        env.CreateKeyFigures();
}

void FreeDBBuffers() {
    if (NormEnv().ResetKeyFigures)
        NormEnv().ResetKeyFigures();
    // The chain's buffers reach each other through the variables while they go.
    for (int32_t slot = BufferCount; slot-- > 0;) {
        // The local pointer keeps the buffer until the end of the loop body, so its own variable
        // is already nil when its destructor runs, while those of lower slots still point to live
        // buffers.
        std::unique_ptr<TExDbBuffer> b(BufferVar(slot));
        BufferVar(slot) = nullptr;
    }
}

} // namespace kv
