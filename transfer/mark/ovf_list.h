// The posting lists of mark: budget (M_Budget.bin) and control (M_kontrol.bin) postings for the
// economy program, one table block each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/date_records.h"

namespace kv {

#pragma pack(push, 4)
struct TPostHead {
    int32_t KontoNr;
    int32_t Prodgren;
    int32_t PostType;
    int32_t HostAar;
    TDateRec DatoFra;
    TDateRec DatoTil;
    double Beloeb;
    double Maengde1;
    double Maengde2;
};
struct TBudgetPostRec {
    TPostHead Head;
    int32_t Reserve1;
    int32_t Reserve2;
    char Reserve3[84];
};
struct TKontrolPostRec {
    TPostHead Head;
    char Tekst[32];
    int32_t Reserve1;
    int32_t Reserve2;
    char Reserve3[84];
};
#pragma pack(pop)
static_assert(sizeof(TPostHead) == 52 && offsetof(TPostHead, DatoFra) == 16 &&
              offsetof(TPostHead, Beloeb) == 28 && offsetof(TPostHead, Maengde2) == 44);
static_assert(sizeof(TBudgetPostRec) == 144 && offsetof(TBudgetPostRec, Reserve3) == 60);
static_assert(sizeof(TKontrolPostRec) == 176 && offsetof(TKontrolPostRec, Reserve1) == 84 &&
              offsetof(TKontrolPostRec, Reserve3) == 92);

// PostType of a posting: a consumption, a sold yield, or one of a branch's sums.
enum TPostType : int32_t {
    PostForbrug = 120,
    PostUdbytte = 130,
    SumAreal = 0,
    SumUdbytte = 1,
    SumUdbyttePrHa = 2,
    SumPrisPrEnhed = 3,
    SumUdbytte2 = 4,
};

enum class TOvfKind : uint8_t { Budget = 0, Kontrol = 1 };

class TOvfList {
public:
    explicit TOvfList(TOvfKind kind);

    TOvfKind Kind() const { return kind_; }
    int32_t Count() { return table_.RecCount(); }
    // The record's text (UTF-8) only in a control list, cut to 31 characters.
    void AddPost(int32_t kontoNr, int32_t hostAar, int32_t prodgren, int32_t postType, const TDateRec& fra,
                 const TDateRec& til, const std::string& text, double maengde1, double maengde2,
                 double beloeb);
    // Nothing for a value that is missing or 0; otherwise a posting of the whole calendar year. A
    // value that is no finite number raises EKvFatalErr naming the branch.
    void AddSum(int32_t hostAar, int32_t prodgren, int32_t postType, double value);
    // The block of exactly Count records; the old file stays whole when the write fails.
    void SaveToFile(const std::string& fileName);
    // Record n (1-based) as bytes, for tests.
    const void* Rec(int32_t n) { return table_.GetRecPtr(n); }

private:
    TOvfKind kind_;
    TRAMTable table_;
};

} // namespace kv
