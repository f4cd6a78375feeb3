// The fixed-norm look-ups with their own rules: prices, yield lines, units, fixed texts, norm sets.
#include "datalayer/normbuffers/norm_classes_fixed.h"

#include <cstring>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Cuts a view at its first zero byte, so that a caller may pass a whole zero-padded field and
// still have it compare equal to a record's text. Without a zero the view comes back unchanged.
std::string_view UpToZero(std::string_view s) {
    const size_t zero = s.find('\0');
    return zero == std::string_view::npos ? s : s.substr(0, zero);
}

// The text ends at the first zero or at the field size, so a field filled to its last byte is not
// read beyond its end. The view points into the record and lives no longer than it.
std::string_view FieldView(const char* field, size_t size) {
    return std::string_view(field, strnlen(field, size));
}

} // namespace

TDBBFastNormTable::TDBBFastNormTable(ODBCTableNo table, TWhere where, const char* refColumn,
                                     std::initializer_list<const char*> findKey, TConnection connection)
    : TDBBFastNorm(table, connection), where_(where), refColumn_(refColumn ? refColumn : "") {
    // Without names key_ stays null, which Find takes as the sign to use the base class's look-up.
    if (findKey.size() != 0)
        key_ = std::make_unique<TColumnKey>(Layout(), findKey);
}

std::string TDBBFastNormTable::GetWhere(char level) {
    switch (where_) {
    case TWhere::Niveau:
        return NiveauWhere(level);
    case TWhere::NormRef:
        return NormRefWhere(refColumn_, level);
    default:
        return {};
    }
}

bool TDBBFastNormTable::Find(void* rec, int32_t& index) {
    if (key_ == nullptr)
        return TDBBFastNorm::Find(rec, index);
    return FindMatching(*key_, rec, index);
}

// One pass over all records keeps the best match so far. A record must have the subject and kind,
// be valid on date, and carry one of the four references at an acceptable level and source. Among
// those the latest PRI_NORMTID wins, then the level, then the tenth character of the reference.
void TDBBPriser::FindPrice(int32_t& price, int32_t& index, std::string_view refL1, std::string_view refL2,
                           std::string_view refV, std::string_view refE, int32_t prisEmne, int32_t prisSpec,
                           const TDateRec& date) {
    price = MissingInt;
    index = MissingInt;
    const std::string kilde[3] = {GetKilde('L'), GetKilde('V'), GetKilde('E')};
    auto sourceOf = [&](char level) -> const std::string& { return kilde[level == 'L' ? 0 : level == 'V' ? 1 : 2]; };
    // The order of the tries does not rank the prices: a match only makes the record a candidate,
    // and the choice between candidates is made further down from the records' own fields.
    const std::pair<std::string_view, char> tries[] = {
        {UpToZero(refE), 'E'}, {UpToZero(refV), 'V'}, {UpToZero(refL1), 'L'}, {UpToZero(refL2), 'L'}};
    const fr::TRec_M_PRISER* best = nullptr;
    const int32_t n = RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const auto* r = static_cast<const fr::TRec_M_PRISER*>(GetRecPtr(i));
        if (r->PRI_PRISEMNE != prisEmne || r->PRI_PRISSPEC != prisSpec)
            continue;
        // A missing end date means the price is still open, so a far date stands in for it in the
        // copy. The period includes both ends: a price ending on 31 December still applies on that
        // day.
        TDateRec until = r->PRI_SLUTTID;
        if (IsMissingDate(until))
            until = {9999, 12, 31};
        if (CompareDate(r->PRI_NORMTID, date) > 0 || CompareDate(date, until) > 0)
            continue;
        const std::string_view ref = FieldView(r->PRI_NORMREF, sizeof r->PRI_NORMREF);
        const char recLevel = r->PRI_NIVEAU[0];
        const std::string recSource = FieldText(r->PRI_KILDE);
        bool candidate = false;
        for (const auto& [wanted, level] : tries) {
            if (ref != wanted)
                continue;
            // At the same level the record's source must be the current one for that level. A
            // result of 1 accepts whatever source the record has, and -1 accepts it only if
            // IsKilde confirms the source for the record's level. The tests are for exactly 1 and
            // -1, not for the sign.
            const int c = CompareNiveau(level, recLevel);
            if ((c == 0 && recSource == sourceOf(level)) || c == 1 || (c == -1 && IsKilde(recLevel, recSource))) {
                candidate = true;
                break;
            }
        }
        if (!candidate)
            continue;
        bool take = best == nullptr;
        if (!take) {
            // The start date outranks the level: of two valid prices from 2020 and 2021 the one
            // from 2021 is taken, whatever their levels.
            const int d = CompareDate(r->PRI_NORMTID, best->PRI_NORMTID);
            if (d > 0)
                take = true;
            else if (d == 0) {
                // With equal start dates the record replaces the best one only on a positive
                // comparison, first of the levels, then of the reference's character at index 9. A
                // complete tie keeps the earlier record.
                const int l = CompareNiveau(best->PRI_NIVEAU[0], recLevel);
                if (l > 0)
                    take = true;
                else if (l == 0 && CompareNiveau(best->PRI_NORMREF[9], r->PRI_NORMREF[9]) > 0)
                    take = true;
            }
        }
        if (take) {
            best = r;
            price = r->PRI_PRIS;
            index = i;
        }
    }
}

// The sizes 32 and 128 must agree with the arrays k and data in FindPKIgnoreLastDigit.
TDBBStdUdbLinie::TDBBStdUdbLinie()
    : TDBBFastNormTable(M_STDUDBLINIE, TFastWhere::NormRef, "SUL_STDAFGRREF",
                        {"SUL_STDAFGRREF", "SUL_STDAFGRTID", "SUL_UDBTYPENR"}),
      cache_(std::make_unique<TCache>(32, 128, 256, "TDBBStdUdbLinie.FindPKIgnoreLastDigit")),
      cacheLink_(std::make_unique<TBufferCacheLink>(*this, *cache_)) {}

TDBBStdUdbLinie::~TDBBStdUdbLinie() {
    // The link was made from this buffer and the cache, so it is dropped while both still exist.
    cacheLink_.reset();
}

bool TDBBStdUdbLinie::FindPKIgnoreLastDigit(void* rec, int32_t& index) {
    using TRec = fr::TRec_M_STDUDBLINIE;
    // In the cached data the record has bytes 0 to 119, the index 120 to 123 and the result 124 to
    // 127; a larger record would run into the index.
    static_assert(sizeof(TRec) <= 120);
    auto* key = static_cast<TRec*>(rec);
    const int32_t n = RecCount(); // loads first, which empties the cache
    // Zeroed first, so that the bytes between the parts are the same for equal searches. The
    // reference starts at 0, the date at 20 and the type number at 28.
    uint8_t k[32] = {};
    std::memcpy(k, key->SUL_STDAFGRREF, strnlen(key->SUL_STDAFGRREF, 19));
    std::memcpy(k + 20, &key->SUL_STDAFGRTID, 6);
    // The whole number goes into the key, so 121 and 123 get separate entries although both
    // searches accept the same records.
    std::memcpy(k + 28, &key->SUL_UDBTYPENR, 4);
    uint8_t data[128] = {};
    if (cache_->Lookup(k, data)) {
        std::memcpy(rec, data, sizeof(TRec));
        std::memcpy(&index, data + 120, 4);
        int32_t result;
        std::memcpy(&result, data + 124, 4);
        return result != 0;
    }
    index = 0;
    bool result = true;
    for (int32_t i = 1; i <= n; ++i) {
        const auto* r = static_cast<const TRec*>(GetRecPtr(i));
        // Integer division drops the last digit: 123 / 10 and 127 / 10 are both 12, so they match.
        // The first such record in stored order is the answer.
        if (std::strncmp(r->SUL_STDAFGRREF, key->SUL_STDAFGRREF, sizeof r->SUL_STDAFGRREF) == 0 &&
            CompareDate(r->SUL_STDAFGRTID, key->SUL_STDAFGRTID) == 0 &&
            r->SUL_UDBTYPENR / 10 == key->SUL_UDBTYPENR / 10) {
            std::memcpy(rec, r, sizeof(TRec));
            index = i;
            result = false;
            break;
        }
    }
    std::memcpy(data, rec, sizeof(TRec));
    std::memcpy(data + 120, &index, 4);
    const int32_t r = result ? 1 : 0;
    std::memcpy(data + 124, &r, 4);
    cache_->Add(k, data);
    return result;
}

void TDBBEnheder::GetById(int32_t id, void* rec) {
    // The last answer is reused only if its index is still in range and the record there still has
    // this id, since records may have moved since.
    auto* r = static_cast<fr::TRec_M_ENHEDER*>(rec);
    if (id == LastKey && LastIndex >= 1 && LastIndex <= RecCount() &&
        static_cast<const fr::TRec_M_ENHEDER*>(GetRecPtr(LastIndex))->ENH_ID == id) {
        GetRec(rec, LastIndex);
        return;
    }
    r->ENH_ID = id;
    // Find reads the id from rec and writes LastIndex even if the look-up then fails; the check of
    // ENH_ID above keeps such an index from being used for the wrong unit.
    if (Find(rec, LastIndex))
        throw EKvMissingData(Format(NormEnv().Tr("¤0 %0:s indeholder ingen nøgle med værdien %1:d"), {GetTableName(), id}));
    LastKey = id;
}

void TDBBFasteTekster::GetText(int32_t group, int32_t no, char* dest) {
    fr::TRec_M_FASTETEKSTER r{};
    r.FTK_TEKSTGRUPPE = group;
    r.FTK_TEKSTNR = no;
    int32_t index;
    if (Find(&r, index))
        throw EKvMissingData(Format(NormEnv().Tr("¤0 %0:s indeholder ingen nøgle med værdien %1:d, %2:d"),
                                    {GetTableName(), group, no}));
    // At most 30 characters are copied, which leaves the last of the 31 bytes in dest for the
    // zero.
    const size_t len = strnlen(r.FTK_TEKST, 30);
    std::memcpy(dest, r.FTK_TEKST, len);
    dest[len] = 0;
}

bool TDBBNormsaet::Find(void* rec, int32_t& index) {
    auto* key = static_cast<fr::TRec_M_NORMSAET*>(rec);
    index = 0;
    const std::string_view wanted = FieldView(key->NST_VEJLEDER, sizeof key->NST_VEJLEDER);
    const int32_t n = RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const auto* r = static_cast<const fr::TRec_M_NORMSAET*>(GetRecPtr(i));
        if (r->NST_VEJL_NR == key->NST_VEJL_NR &&
            AnsiSameText1252(FieldView(r->NST_VEJLEDER, sizeof r->NST_VEJLEDER), wanted)) {
            // This overwrites rec, which wanted points into, so the comparison cannot go on after
            // it. When nothing matches, rec is left as it was.
            GetRec(rec, i);
            index = i;
            return false;
        }
    }
    return true;
}

} // namespace kv
