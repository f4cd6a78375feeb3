// FindAaben and FillList.
#include "datalayer/normbuffers/dbb_aaben_norm.h"

#include <cstring>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/aaben_mon_collector.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/catalogue/catalogue.h"
#include "platform/code_page.h"

namespace kv {

namespace {

// Resolves norm references to rows of an open-norm buffer and fills choice lists with the norms
// visible at a level on a date. FindAaben scans the rows in stored order and caches its answers,
// found or not. FillList gathers the visible rows in a collector, sorts them by a text that
// carries a rank, then strips the rank. Both read the key fields at offsets counted from KeyOffset
// and test validity with DateInPeriod.
constexpr int32_t NiveauPos = 8, NormTidPos = 28, SlutTidPos = 34, KildePos = 40;

struct TFindData {
    int32_t Index;
    int32_t Result;
    int32_t LastFound;
};
// The constructor gives the cache a data size of 12 and a key size of 36; this struct and the key
// array in FindAaben must keep to those.
static_assert(sizeof(TFindData) == 12);

void RowRef(TNormRef& ref, const uint8_t* p) {
    ref.NormNr = GetIntFelt(p, 0);
    ref.PartNr = GetIntFelt(p, 4);
    ref.Niveau = static_cast<char>(p[NiveauPos]);
    ref.Kilde = FieldText(reinterpret_cast<const char*>(p + KildePos), 8);
}

// A text of blanks only gives an empty one. For "  AB " b is 2 and e is 3, so two characters are
// kept from position 2.
std::string Trimmed(std::string s) {
    const size_t b = s.find_first_not_of(' ');
    const size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

} // namespace

TDBBAabenNorm::TDBBAabenNorm(ODBCTableNo table, TConnection connection)
    : TDBBAll(table, connection),
      cache_(std::make_unique<TCache>(36, 12, 256, std::string("TDBBAAbenNorm.FindAaben for ") + ODBCTableNames[table])),
      cacheLink_(std::make_unique<TBufferCacheLink>(*this, *cache_)), cacheGeneration_(NormLevelGeneration()) {}

TDBBAabenNorm::~TDBBAabenNorm() {
    // The link was given the cache and this buffer, so it goes first, while both still exist.
    cacheLink_.reset();
}

bool TDBBAabenNorm::IncludeInList(const void*) {
    return true;
}

const char* TDBBAabenNorm::ListName(const void*) {
    return "";
}

bool TDBBAabenNorm::FindAaben(int32_t& index, std::string_view normRef, const TDateRec& date) {
    const size_t zero = normRef.find('\0');
    if (zero != std::string_view::npos)
        normRef = normRef.substr(0, zero);
    index = 0;
    // An empty reference is answered as not found without loading the buffer.
    if (normRef.empty())
        return true;
    const int32_t n = RecCount(); // loads first, which empties the cache
    if (cacheGeneration_ != NormLevelGeneration()) {
        cache_->Clear();
        cacheGeneration_ = NormLevelGeneration();
    }
    // Bytes 0-18 hold the reference, the date starts at 20 and must fit in 8 bytes, KeyOffset is
    // at 28 and the fallback flag at 32. Unused bytes stay zero so that equal questions give equal
    // keys.
    uint8_t key[36] = {};
    std::memcpy(key, normRef.data(), std::min<size_t>(normRef.size(), 19));
    std::memcpy(key + 20, &date, sizeof date);
    std::memcpy(key + 28, &KeyOffset, 4);
    key[32] = AllowFallback;
    TFindData data{};
    if (cache_->Lookup(key, &data)) {
        index = data.Index;
        // A cached hit restores LastFound as the scan would have set it; a cached miss leaves it
        // alone, as the scan does.
        if (data.Result == 0)
            LastFound = data.LastFound;
        return data.Result != 0;
    }
    const TNormRef wanted(normRef);
    bool result = true;
    TNormRef row;
    for (int32_t i = 1; i <= n && result; ++i) {
        const auto* p = static_cast<const uint8_t*>(GetRecPtr(i)) + KeyOffset;
        RowRef(row, p);
        // Grade 2 is accepted under both rules, grade 1 only with fallback. The first acceptable
        // row wins, not the best: if row 3 has grade 1 and row 5 grade 2, both valid on date,
        // fallback gives 3 and skips 5.
        const int c = AllowFallback == 1 ? row.Match(wanted) : row.ExactMatch(wanted);
        if ((c == 2 || (c == 1 && AllowFallback == 1)) &&
            DateInPeriod(date, GetDatoFelt(p, NormTidPos), GetDatoFelt(p, SlutTidPos))) {
            result = false;
            index = i;
            LastFound = i;
        }
    }
    data = {index, result ? 1 : 0, result ? MissingInt : LastFound};
    cache_->Add(key, &data);
    return result;
}

void TDBBAabenNorm::FillList(TKvStringList& list, char level, const TDateRec& date, bool withLevelMark,
                             bool nameFirst) {
    const int32_t n = RecCount();
    if (n == 0)
        return;
    // Both sides carry MissingInt as their numbers, so the match rests on level and source.
    TNormRef wanted;
    wanted.NormNr = MissingInt;
    wanted.PartNr = MissingInt;
    wanted.Niveau = level;
    wanted.Kilde = Trimmed(GetKilde(level));
    TSAabenMonNorm collector;
    TNormRef row;
    for (int32_t i = 1; i <= n; ++i) {
        const auto* rec = static_cast<const uint8_t*>(GetRecPtr(i));
        const uint8_t* p = rec + KeyOffset;
        row.NormNr = MissingInt;
        row.PartNr = MissingInt;
        row.Niveau = static_cast<char>(p[NiveauPos]);
        row.Kilde = Trimmed(FieldText(reinterpret_cast<const char*>(p + KildePos), 8));
        const int c = row.Match(wanted);
        if ((c == 1 || c == 2) && DateInPeriod(date, GetDatoFelt(p, NormTidPos), GetDatoFelt(p, SlutTidPos)) &&
            IncludeInList(rec))
            collector.AddOrReplace({i, GetIntFelt(p, 0), GetIntFelt(p, 4), static_cast<uint8_t>(p[NiveauPos])});
    }
    list.SetSorted(false);
    list.SetDuplicates(TDuplicates::dupAccept);
    const int32_t m = collector.RecCount();
    for (int32_t j = 1; j <= m; ++j) {
        const TAabenMonRow& r = collector.Row(j);
        // Each rank is 8 characters wide, the width cut off again after sorting. With nameFirst,
        // "Byg" at level E becomes "Byg       1" and sorts before "Byg       3" of level L.
        std::string rank;
        switch (static_cast<char>(r.Niveau & 0xFF)) {
        case 'L':
            rank = "       3";
            break;
        case 'V':
            rank = "       2";
            break;
        case 'E':
            rank = "       1";
            break;
        default:
            throw EKvFatalErr(NormEnv().Tr("¤0 Ukendt niveau i buffer"));
        }
        // The line's object is first the collector row j, which survives sorting and leads back to
        // the level; the last loop replaces it with the record number.
        const std::string name = Cp1252ToUtf8(ListName(GetRecPtr(r.RecNo)));
        list.AddInt(nameFirst ? name + rank : rank + name, j);
    }
    list.Sort();
    for (int k = 0; k < list.Count(); ++k) {
        std::string line = list.Strings(k);
        const int32_t j = list.GetInt(k);
        if (j < 1 || j > m)
            continue;
        line = nameFirst ? line.substr(0, line.size() - 8) : line.substr(8);
        const TAabenMonRow& r = collector.Row(j);
        if (withLevelMark)
            line = std::string("^ ") + static_cast<char>(r.Niveau & 0xFF) + "\t*" + line;
        list.Put(k, line);
        list.SetInt(k, r.RecNo);
    }
}

} // namespace kv
