// Sub-buffers and their link lists.
#include "datalayer/propertybuffers/year_sub_buffer.h"

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/odbc/odbc_layer.h"
#include "platform/delphi_format.h"

namespace kv {

// Stores one year's rows with a parallel list of father and son links, where entry i - 1 of links_
// belongs to record i. The overrides that add, clear or remove records change links_ in the same
// step, so that both keep the same length and order. Records may only be appended, since links in
// other buffers name them by position. A fixed set of tables decides which buffers count as
// optimised.
bool IsOptimisedTable(ODBCTableNo table) {
    return table == M_DELMARKAAR || table == M_MARKAFGR || table == M_BEHANDLING || table == M_MARKFORBRUG ||
           table == M_MARKFORBRUGSPAKKE || table == M_PROBLEM;
}

namespace {

TODBCLayer& LayerOf() {
    return NormEnv().Layer != nullptr ? *NormEnv().Layer : ODBCLayer();
}

} // namespace

TDBOptBuf::TDBOptBuf(TConnVar connVar, ODBCTableNo tableNo, std::string_view name)
    : TExDbBuffer(connVar, tableNo, name, 1, LayerOf(), NormEnv().Notifications),
      optimised_(IsOptimisedTable(tableNo)) {}

TDBFSBuf::TDBFSBuf(TConnVar connVar, ODBCTableNo tableNo, std::string_view name)
    : TDBOptBuf(connVar, tableNo, name) {}

// Linked is reset with the lists, so the year no longer passes as linked once its links are gone.
void TDBFSBuf::Clear() {
    TDBOptBuf::Clear();
    links_.clear();
    Linked = false;
}

void TDBFSBuf::InitWithRec(const void* rec, int32_t capacity) {
    TDBOptBuf::InitWithRec(rec, capacity);
    links_.assign(1, {});
}

// The resize gives the new record an empty entry and leaves the earlier ones alone.
void TDBFSBuf::AddRec(const void* rec) {
    TDBOptBuf::AddRec(rec);
    links_.resize(static_cast<size_t>(RawCount()));
}

// An insert in the middle would shift later records and make links held elsewhere point to the
// wrong ones.
void TDBFSBuf::Refuse() {
    KvSysError(Format(NormEnv().Tr("¤0 Af optimaliseringsgrunde er InsertAt forbudt i DBFSBuffere og ikke i: %0:s"),
                      {GetName()}));
}

void TDBFSBuf::InsertRec(const void*, int32_t) {
    Refuse();
}

bool TDBFSBuf::InsertAt(const void*, int32_t) {
    Refuse();
    return false;
}

bool TDBFSBuf::Delete(int32_t index) {
    if (index < 1 || index > RawCount())
        return false;
    if (GetConnVar() == nullptr || *GetConnVar() == nullptr)
        KvSysError(Format(NormEnv().Tr("¤0 Der er ikke givet en ODBC-forbindelse til dbbuffer for tabel %0:s"),
                          {GetTableName()}));
    return TDBOptBuf::Delete(index);
}

// Closes the gaps in links_ in record order. With the second of three marked, the third entry
// moves to the second place and the size becomes 2.
int32_t TDBFSBuf::DeleteRecs(const std::vector<bool>& marked) {
    const int32_t removed = TDBOptBuf::DeleteRecs(marked);
    if (removed == 0)
        return 0;
    size_t kept = 0;
    for (size_t i = 0; i < links_.size(); ++i) {
        if (i < marked.size() && marked[i])
            continue;
        // An entry already in its place is left alone, as moving a vector onto itself may lose its
        // contents.
        if (kept != i)
            links_[kept] = std::move(links_[i]);
        ++kept;
    }
    links_.resize(kept);
    return removed;
}

void TDBFSBuf::DeleteRecAt(void* recPtr) {
    const auto* base = static_cast<const uint8_t*>(RawData());
    const auto* p = static_cast<const uint8_t*>(recPtr);
    // Start address and count are noted before the base call, which changes them.
    const int32_t count = RawCount();
    TDBOptBuf::DeleteRecAt(recPtr);
    if (base != nullptr && p >= base && RawCount() == count - 1) {
        // The byte distance gives the 0-based place: 80 bytes in with 40-byte records is entry 2,
        // the third record.
        const auto index = static_cast<size_t>((p - base) / GetRecSize());
        if (index < links_.size())
            links_.erase(links_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

} // namespace kv
