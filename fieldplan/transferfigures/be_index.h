// The treatment index of a field crop and of the whole property: each consumption's index
// weighted by its treated share of the crop, and the crops weighted by their sub-field areas.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/general/missing_values.h"
#include "fieldplan/keyfigures/be_index_middel.h"
#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

class TTransferKeyFigures;

struct TntBeIndexAfgrResult {
    std::string Tekst;
    std::string AfgrNavn;
    double BITotal = MissingFloat;
    double BIUkrudt = MissingFloat;
    double BISkadedyr = MissingFloat;
    double BISygdomme = MissingFloat;
    double BIVaekstreg = MissingFloat;
    double Areal = MissingFloat;
    // Herbicides of dosing type 5 (couch grass), and those against wild oat (problem 995): apart
    // from BIUkrudt and the total.
    double BIKvik = MissingFloat;
    double BIFlyvehavre = MissingFloat;
};

// The problem references of a package in year, from the year's last problem row backwards, each
// with its position.
std::vector<std::pair<std::string, int32_t>> SkafProblemListe(int32_t pakkeId, int32_t year);

class TntBeIndexMarkAfgr : public TNoegleTal {
public:
    // Listens to the product figure, the sub-field years and the field years.
    TntBeIndexMarkAfgr(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures& figures);

    // The components of field crop mafId of year; a crop whose plant-protection crop computes no
    // index, or whose field is not available, has them all missing. Every problem is logged and
    // leaves what was summed before.
    TntBeIndexAfgrResult Value(int32_t mafId, TBehandlingsFilter filter, int32_t year);
    void Recalculate() override;

private:
    void Compute();

    struct TArgs {
        int32_t MafId = MissingInt;
        TBehandlingsFilter Filter = TBehandlingsFilter::Alle;
        int32_t Year = 0;
        bool operator==(const TArgs&) const = default;
    };

    TTransferKeyFigures& figures_;
    TntBeIndexAfgrResult result_;
    TArgs args_;
};

class TntBeIndexEjendom : public TNoegleTal {
public:
    // Registers as "ntBeIndexEjendom" whatever name it is given; listens to the crop figure.
    TntBeIndexEjendom(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures& figures);

    // The crops' components weighted by their sub-fields' areas over the area of the sub-fields
    // counted (each once, whatever number of crops it bears); AfgrNavn "Ejendom".
    TntBeIndexAfgrResult Value(TBehandlingsFilter filter, int32_t year);
    void Recalculate() override;

private:
    void Compute();

    struct TArgs {
        TBehandlingsFilter Filter = TBehandlingsFilter::Alle;
        int32_t Year = 0;
        bool operator==(const TArgs&) const = default;
    };

    TTransferKeyFigures& figures_;
    TntBeIndexAfgrResult result_;
    TArgs args_;
};

} // namespace kv
