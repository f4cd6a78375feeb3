// The open-norm table buffers' look-ups.
#include "datalayer/normbuffers/norm_classes_open.h"

#include <cstring>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/column_key.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_env.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"

namespace kv {

TDBBAabenNormTable::TDBBAabenNormTable(ODBCTableNo table, const char* filterColumn, const char* textColumn)
    : TDBBAabenNorm(table) {
    if (filterColumn != nullptr) {
        // The columns are looked up by name once, here, and later calls use only the offsets. An
        // offset of -1 marks an absent column: then each record is listed, or the list text is
        // empty.
        const TColumnDesc& c = ColumnOf(Layout(), filterColumn);
        filterOffset_ = static_cast<int32_t>(c.Offset);
        filterSize_ = static_cast<int32_t>(c.Size);
    }
    if (textColumn != nullptr)
        textOffset_ = static_cast<int32_t>(ColumnOf(Layout(), textColumn).Offset);
}

std::string TDBBAabenNormTable::GetWhere(char level) {
    return NiveauWhere(level);
}

bool TDBBAabenNormTable::IncludeInList(const void* recPtr) {
    if (filterOffset_ < 0)
        return true;
    return IsJaArr(static_cast<const char*>(recPtr) + filterOffset_, static_cast<size_t>(filterSize_));
}

// The text is returned in place, not copied, so the pointer is good only as long as the record's
// memory.
const char* TDBBAabenNormTable::ListName(const void* recPtr) {
    if (textOffset_ < 0)
        return "";
    return static_cast<const char*>(recPtr) + textOffset_;
}

void TDBBAabenNormTable::FindNorm(std::string_view normRef, const TDateRec& date, void* rec) {
    // The setting stays on the buffer after the call, so a later direct DoFindNorm, or FindNormRec
    // in TDBBStdAfgr, works under it too.
    AllowFallback = 0;
    DoFindNorm(normRef, date, rec);
}

void TDBBAabenNormTable::FindNormInherited(std::string_view normRef, const TDateRec& date, void* rec) {
    AllowFallback = 1;
    DoFindNorm(normRef, date, rec);
}

void TDBBAabenNormTable::DoFindNorm(std::string_view normRef, const TDateRec& date, void* rec) {
    int32_t index;
    // FindAaben returns true when nothing fits, as the other look-ups do.
    if (FindAaben(index, normRef, date)) {
        // Without a zero, find gives npos and substr then keeps the whole reference, so that case
        // needs no test of its own.
        const size_t zero = normRef.find('\0');
        throw EKvMissingData(Format(NormEnv().Tr("¤0 %0:s har ingen poster, der passer til normref '%1:s'"),
                                    {GetTableName(), Cp1252ToUtf8(normRef.substr(0, zero))}));
    }
    Get(index, rec);
}

const char* TDBBMaskiner::ListName(const void* recPtr) {
    // Room for 64 characters and the closing zero. Since each call writes here, a caller must copy
    // the text before asking for the next machine's.
    static char text[65];
    const auto* m = static_cast<const fr::TRec_M_MASKINER*>(recPtr);
    auto* texts = BufferOf<TDBBFasteTekster>(SlotOfTable(M_FASTETEKSTER));
    if (texts == nullptr)
        throw EKvMissingData("TDBBMaskiner.ListName: no fixed-text buffer");
    // GetText writes up to 30 characters and a zero, and throws if the fixed text is missing, so
    // no half-built list text is returned.
    char fixed[31];
    texts->GetText(5, IsJaArr(m->MAS_MASKINSTATION) ? 1003 : 1002, fixed);
    std::string s = std::string(m->MAS_TEKST, strnlen(m->MAS_TEKST, sizeof m->MAS_TEKST)) + fixed;
    if (s.size() > 64)
        s.resize(64);
    std::memcpy(text, s.c_str(), s.size() + 1);
    return text;
}

bool TDBBStdAfgr::FindByKey(void* rec, int32_t& index) {
    // The key is built on each call and leaves the table's ordinary Find unaffected.
    const TColumnKey key(Layout(), {"SAF_NORMNR", "SAF_PARTINR", "SAF_NIVEAU", "SAF_KILDE", "SAF_NORMTID"});
    return FindMatching(key, rec, index);
}

bool TDBBStdAfgr::FindNormRec(void* rec, int32_t& index, std::string_view normRef, const TDateRec& date) {
    const bool result = FindAaben(index, normRef, date);
    // The copy depends on index and not on result: with index 0 rec keeps its contents, and the
    // caller still gets FindAaben's own answer.
    if (index != 0)
        FindRec(rec, index);
    return result;
}

} // namespace kv
