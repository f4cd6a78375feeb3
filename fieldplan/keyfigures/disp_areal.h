// The disposable (harmony) area of a harvest year with its area sums, and the grass and beet area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fieldplan/keyfigures/kept_answers.h"
#include "fieldplan/keyfigures/keyed_records.h"
#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

struct TDelmarkInfo {
    int32_t Aar = MissingInt;
    int32_t MarkId = MissingInt;
    int32_t DelmarkId = MissingInt;
    int32_t Status = MissingInt;
    int32_t JBGruppe = MissingInt;
    // The year's sub-field-year position; 0 without one (then the one of an earlier year).
    int32_t DelmarkAarPos = 0;
    int32_t DelmarkAarAar = MissingInt;
    bool Dyrket = false;
    bool HarAfgroede = false;
    bool GroenMark = false;
    bool GdnPlan = false;
    bool GdnTilladt = false;
    bool Vanding = false;
    double Areal = MissingFloat;
};

// Per sub-field and year, the facts the area sums need.
class TnxDelmarkInfo : public TNoegleTal {
public:
    // Listens to the field-year, sub-field-year, sub-field, field-crop and scheme buffers.
    TnxDelmarkInfo(TKeyFigureEngine& engine, std::string name);
    // A sub-field without a field year back to the first one raises the fetch routine's error.
    TDelmarkInfo Info(int32_t delmarkId, int32_t aar);
    void Recalculate() override;

private:
    TDelmarkInfo Compute(int32_t delmarkId, int32_t aar);

    // By sub-field and year.
    TKeyedRecords<std::pair<int32_t, int32_t>, TDelmarkInfo> list_;
};

class TnxDispAreal : public TNoegleTal {
public:
    // Listens to the sub-field facts and to every buffer it and the shared crop list read.
    TnxDispAreal(TKeyFigureEngine& engine, std::string name);
    // The disposable area; the sums below are those of the year asked last. A reform main type
    // above 7 raises ERangeError. Kept for every year asked for; a kept year sets the shared crop
    // list to it when its computation did.
    double Value(int32_t aar);
    void Recalculate() override;

    double DispAreal = 0;
    double UdtagetAreal = 0;
    std::array<double, 8> ArealPrReformType{};
    double BrakAreal = 0;

private:
    struct TSums {
        double DispAreal = 0;
        double UdtagetAreal = 0;
        std::array<double, 8> ArealPrReformType{};
        double BrakAreal = 0;
    };
    struct TKept {
        TSums Sums;
        // Whether the computation set the shared crop list to its year.
        bool ListYear;
    };
    void Compute();
    TSums Sums() const { return {DispAreal, UdtagetAreal, ArealPrReformType, BrakAreal}; }

    int32_t aar_ = MissingInt;
    bool listYear_ = false;
    TKeptAnswers<int32_t, TKept> answers_;
};

class TntArealHarmoni : public TClientNoegleTalDouble {
public:
    using TClientNoegleTalDouble::TClientNoegleTalDouble;
    double Value(int32_t aar) override;
};

// The area of the year's grass and beet crops; MissingFloat before 1999.
class TntHarmoniGraesRoer : public TNoegleTalDouble {
public:
    TntHarmoniGraesRoer(TKeyFigureEngine& engine, std::string name);
    // Kept for every year asked for.
    double Value(int32_t aar) override;
    void Recalculate() override;

private:
    TKeptAnswers<int32_t, double> answers_;
};

} // namespace kv
