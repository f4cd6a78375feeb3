// Livestock units and manure per holding from the manure events, units per livestock category,
// and the property's operation type of a harvest year.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fieldplan/keyfigures/kept_answers.h"
#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

// Day-weighted sums of GHN_MAENGDE, GHN_ORGN1, GHN_IMMOB, GHN_NH4_N, GHN_N, GHN_P, GHN_K, GHN_MG,
// GHN_S and GHN_DYREENHEDER.
using TGdnSummer = std::array<double, 10>;
inline constexpr int DyreEnhederIndex = 9;

struct THusdyrHoldPost {
    int32_t HoldId;
    // MissingInt: any store, any manure type.
    int32_t LagerId;
    int32_t GdnType;
    // Events of type 0; of type 7; of type 7 not marked "J"; of type 7 marked "J".
    std::array<TGdnSummer, 4> Blokke{};
    double Fradrag = 0;
};

// The per-holding sums of a year, each record computed when first asked for.
class TnxGdnHusdyrHold : public TNoegleTal {
public:
    // Listens to the manure-event buffer.
    TnxGdnHusdyrHold(TKeyFigureEngine& engine, std::string name);
    // An event of a type other than 0 and 7 raises EKvFatalErr.
    const THusdyrHoldPost& FindOrAdd(int32_t holdId, int32_t lagerId, int32_t gdnType, int32_t aar);
    void Recalculate() override;

private:
    THusdyrHoldPost Compute(int32_t holdId, int32_t lagerId, int32_t gdnType, int32_t aar);

    std::vector<THusdyrHoldPost> list_;
    int32_t aar_ = MissingInt;
};

// The property's livestock units of a year per category 1-5 (deductions included), kept for every
// year asked for.
class TnxGdnAar : public TNoegleTal {
public:
    TnxGdnAar(TKeyFigureEngine& engine, std::string name);
    // A category outside 1-5 raises ERangeError.
    double Kategori(int32_t kategori, int32_t aar);
    void Recalculate() override;

private:
    std::array<double, 5> enheder_{};
    int32_t aar_ = MissingInt;
    TKeptAnswers<int32_t, std::array<double, 5>> answers_;
};

// The units of one category: 1 cattle, 2 pigs, 3 other, 4 fur animals and poultry, 5 sheep and
// goats.
template <int Kategori> class TntDEKategori : public TClientNoegleTalDouble {
public:
    using TClientNoegleTalDouble::TClientNoegleTalDouble;
    double Value(int32_t aar) override;
};
using TntDEKvaeg = TntDEKategori<1>;
using TntDESvin = TntDEKategori<2>;
using TntDEAndet = TntDEKategori<3>;
using TntDEFjerPels = TntDEKategori<4>;
using TntDEFaarGeder = TntDEKategori<5>;

// The holding's livestock units: the type-0 events of any store and manure type.
class TntDEPrHusdyrHold : public TClientNoegleTal {
public:
    using TClientNoegleTal::TClientNoegleTal;
    double Value(int32_t holdId, int32_t aar);
};

class TntDEPrHusdyrholdFradrag : public TClientNoegleTal {
public:
    using TClientNoegleTal::TClientNoegleTal;
    double Value(int32_t holdId, int32_t aar);
};

class TntOrgGdnPrHusdyrHold : public TClientNoegleTal {
public:
    using TClientNoegleTal::TClientNoegleTal;
    // Event type 0: the type-0 block; 7: the "J" block for flag "J", the other for "N", the whole
    // type-7 block otherwise; nil for any other type.
    const TGdnSummer* Value(int32_t holdId, int32_t lagerId, int32_t eventType, int32_t gdnType, int32_t aar,
                            const std::string& flag);
};

// The operation-type code of a harvest year by the regulation's criteria, and its text.
class TntBrugsType : public TNoegleTal {
public:
    TntBrugsType(TKeyFigureEngine& engine, std::string name);
    // Missing rule rows raise the look-up's error.
    int32_t Value(int32_t aar);
    const std::string& Tekst() const { return tekst_; }
    void Recalculate() override;

private:
    int32_t Compute(int32_t y);

    struct TKode {
        int32_t Kode;
        std::string Tekst;
    };

    int32_t kode_ = MissingInt;
    std::string tekst_;
    int32_t aar_ = MissingInt;
    TKeptAnswers<int32_t, TKode> answers_;
};

} // namespace kv
