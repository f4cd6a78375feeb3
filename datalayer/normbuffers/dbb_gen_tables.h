// General, code and plant-protection tables: they load also when a record's address is asked for.
#pragma once

#include "datalayer/normbuffers/dbb_all.h"

namespace kv {

class TDBBGenTables : public TDBBAll {
public:
    using TDBBAll::TDBBAll;
    void* GetRecPtr(int32_t index) override;
};

class TDBBTextTables : public TDBBGenTables {
public:
    using TDBBGenTables::TDBBGenTables;
};

// The RAVN database's own tables and its link tables: groupings without behaviour of their own.
class TDBBRAVNTables : public TDBBGenTables {
public:
    using TDBBGenTables::TDBBGenTables;
};

class TDBBKONVTables : public TDBBGenTables {
public:
    using TDBBGenTables::TDBBGenTables;
};

class TDBBPCPTables : public TDBBGenTables {
public:
    using TDBBGenTables::TDBBGenTables;
};

class TDBBPCPTextTables : public TDBBTextTables {
public:
    using TDBBTextTables::TDBBTextTables;
};

} // namespace kv
