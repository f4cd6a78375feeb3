// The look-ups of the RAVN buffers.
#include "fieldplan/ravn/ravn_tables.h"

#include "datalayer/general/missing_values.h"
#include "datalayer/general/record_field.h"
#include "datalayer/normbuffers/column_key.h"

namespace kv {

namespace {

// Reads through the column's offset in the layout, so rec must be a record of that same table; the
// int32_t type is the caller's claim about the column.
int32_t IntAt(const TTableLayout& layout, const void* rec, const char* column) {
    return ReadRecordField<int32_t>(static_cast<const char*>(rec) + ColumnOf(layout, column).Offset);
}

TDateRec DateAt(const TTableLayout& layout, const void* rec, const char* column) {
    return ReadRecordField<TDateRec>(static_cast<const char*>(rec) + ColumnOf(layout, column).Offset);
}

// The first record whose key columns equal rec's and whose period from..to holds rec's from date.
template <class Buffer>
bool FindInPeriod(Buffer& buffer, const TTableLayout& layout, const TColumnKey& key, const char* from,
                  const char* to, void* rec, int32_t& index) {
    // rec is both search key and result. Its from column carries the wanted date, and a hit
    // overwrites it with the row's own period start, so the date is copied out here and a caller
    // who searches again must set it anew.
    const TDateRec date = DateAt(layout, rec, from);
    // Records are numbered from 1, so an index of 0 after the call can only mean that nothing
    // matched.
    index = 0;
    const int32_t n = buffer.RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const void* row = buffer.GetRecPtr(i);
        // The date is tested against the row's from and to columns, and the first hit in buffer
        // order wins when periods overlap.
        if (key.Matches(row, rec) && DateInPeriod(date, DateAt(layout, row, from), DateAt(layout, row, to))) {
            buffer.Get(i, rec);
            index = i;
            return false;
        }
    }
    // The result is inverted from what the name suggests: true means not found, and rec is then
    // left as the caller filled it.
    return true;
}

} // namespace

bool TDBBRavnEfterAfgroedeAreal::Find(void* rec, int32_t& index) {
    return FindMatching(TColumnKey(Layout(), {"DAEAA_MRKID"}), rec, index);
}

bool TDBBWMT_KV3_Parameter::Find(void* rec, int32_t& index) {
    return FindMatching(TColumnKey(Layout(), {"DKKV3_KODE"}), rec, index);
}

bool TDBBWMT_RAVN_Parameter::Find(void* rec, int32_t& index) {
    return FindMatching(TColumnKey(Layout(), {"DKRAVN_KODE"}), rec, index);
}

// The caller puts the wanted date in DKHDT_NORMTID. With a row running from 2001-01-01 to
// 2001-12-31, a date of 2001-06-01 finds it and 2002-01-01 does not.
bool TDBBLKHusdyrType::Find(void* rec, int32_t& index) {
    return FindInPeriod(*this, Layout(), TColumnKey(Layout(), {"DKHDT_NORMNR"}), "DKHDT_NORMTID",
                        "DKHDT_SLUTTID", rec, index);
}

bool TDBBNormTabNyttig::Find(void* rec, int32_t& index) {
    return FindMatching(TColumnKey(Layout(), {"DNNYT_AAR", "DNNYT_MDR", "DNNYT_NYTTEGRP", "DNNYT_JORDTYPE",
                                              "DNNYT_GDNGRUPPE"}),
                        rec, index);
}

bool TDBBNormTabKorrNyttig::Find(void* rec, int32_t& index) {
    return FindMatching(TColumnKey(Layout(), {"DNKNY_KODE", "DNKNY_AAR", "DNKNY_MAADE"}), rec, index);
}

// Two columns must be equal here before the period is looked at, against one for the livestock
// types.
bool TDBBNormTabNFjernet::Find(void* rec, int32_t& index) {
    return FindInPeriod(*this, Layout(), TColumnKey(Layout(), {"DNNFJ_NORMNR", "DNNFJ_UDBART"}),
                        "DNNFJ_NORMTID", "DNNFJ_SLUTTID", rec, index);
}

bool TDBBKonvTabGoedningsTyper::Find(void* rec, int32_t& index) {
    const TTableLayout& layout = Layout();
    // The wanted type and mask are taken from rec once, before the Get below replaces them with
    // the row's own values.
    const int32_t type = IntAt(layout, rec, "L1GDT_KV3TYPENR");
    const int32_t mask = IntAt(layout, rec, "L1GDT_KAT_MASKEVAL");
    index = 0;
    const int32_t n = RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const void* row = GetRecPtr(i);
        // For type 3 with rows of masks 0110 and 1000, a wanted mask of 1100 shares a bit with
        // both, and the row that comes first in the buffer is returned.
        if (IntAt(layout, row, "L1GDT_KV3TYPENR") == type &&
            (IntAt(layout, row, "L1GDT_KAT_MASKEVAL") & mask) > 0) {
            Get(i, rec);
            index = i;
            return false;
        }
    }
    return true;
}

bool TDBBKonvTabHusdyrProdParam::Find(void* rec, int32_t& index) {
    return FindMatching(TColumnKey(Layout(), {"L1HDP_NORMNR", "L1HDP_PARAM"}), rec, index);
}

} // namespace kv
