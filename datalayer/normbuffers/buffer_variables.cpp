// The buffer variables and the number look-up.
#include "datalayer/normbuffers/buffer_variables.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/user_message_hooks.h"

namespace kv {

namespace {

std::array<TExDbBuffer*, BufferCount>& Variables() {
    static std::array<TExDbBuffer*, BufferCount> vars{};
    return vars;
}

// The RAVN database's tables that the conversion's registry holds: every AAD_ table but the
// two the field registry holds and the two administration tables.
bool IsConversionTable(ODBCTableNo table) {
    return table < ODBCTableCount && std::strncmp(ODBCTableNames[table], "AAD_", 4) == 0 &&
           table != AAD_OPLAND && table != AAD_DELOPLAND && table != AAD_ADMEJENDOM && table != AAD_ADMMARK;
}

} // namespace

TExDbBuffer*& BufferVar(int32_t slot) {
    return Variables().at(static_cast<size_t>(slot));
}

TExDbBuffer*& ConversionBufferVar(ODBCTableNo table) {
    static std::array<TExDbBuffer*, ODBCTableCount> vars{};
    if (!IsConversionTable(table))
        throw std::out_of_range("ConversionBufferVar: not a table of the conversion's registry");
    return vars[table];
}

TExDbBuffer* TableToDBBNiv(ODBCTableNo table, char level) {
    if (table == M_STRUKVERS) {
        if (level != 'L' && level != 'V' && level != 'E')
            KvSysError(std::string("Intern fejl: TableToDBBNiv er kaldt med et ukendt niveau (") + level + ")");
        return BufferVar(SlotOfTable(table, level));
    }
    if (IsConversionTable(table))
        return ConversionBufferVar(table);
    const int32_t slot = SlotOfTable(table);
    if (slot < 0 || table == LK_MASKINER)
        KvSysError("Intern fejl: TableToDBB er kaldt med en tabel uden dbbbuffer");
    return BufferVar(slot);
}

TExDbBuffer* TableToDBB(ODBCTableNo table) {
    return TableToDBBNiv(table, 'L');
}

} // namespace kv
