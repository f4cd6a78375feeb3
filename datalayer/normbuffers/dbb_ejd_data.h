// Property data: at level E the rows of the current property, at L and V nothing.
#pragma once

#include "datalayer/normbuffers/dbb_all.h"

namespace kv {

class TDBBEjdData : public TDBBAll {
public:
    using TDBBAll::TDBBAll;
    void Load() override;
    // <A>_EJENDOM_ID = '<property source>'.
    virtual std::string EjdWhere();
};

} // namespace kv
