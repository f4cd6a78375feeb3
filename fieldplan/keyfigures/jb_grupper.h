// Soil-type groups of a sub-field by the regulation years, and the property's prognosis area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "datalayer/normbuffers/field_records.h"
#include "fieldplan/keyfigures/kept_answers.h"
#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

// The JB numbers of soil layers 1 to 4.
using TJBLag = std::array<int32_t, 4>;

// The rules, without the look-ups: MissingInt where the rule gives no group.
int32_t JBnrGrundlForProgRule(const TJBLag& jb, int32_t year);
int32_t JBGruppeLag1Rule(int32_t jb1);
int32_t JBGruppeLovRule(const TJBLag& jb, int32_t year);
int32_t JBGruppeMaxNRule(int32_t group, int32_t year);
// The group for geological N-min from the regulation (after 1997) or layer-1 group g; unknown is
// set for a combination the rules do not know.
int32_t JBGruppeGeoNMinRule(int32_t g, int32_t year, bool irrigated, bool& unknown);
// The prognosis area 1, 2 or 3 of a grid element; MissingInt for an unknown one.
int32_t PrognoseOmraade(int32_t gridElement);

// A figure of a sub-field and a year, kept for every pair asked for.
class TntJBFigure : public TNoegleTal {
public:
    // Listens to the sub-field-year, sub-field and soil-quality buffers; a host member when told.
    TntJBFigure(TKeyFigureEngine& engine, std::string name, bool hostMember);
    int32_t ValueForYear(int32_t delmarkId, int32_t year);
    void Recalculate() override;

protected:
    virtual int32_t Compute(int32_t delmarkId, int32_t year) = 0;
    // The field of the sub-field, logging and answering false when its rows are missing; the
    // sub-field-year row is asked for only when needed.
    bool FindField(int32_t delmarkId, int32_t year, bool needYearRow, int32_t& markId,
                   fr::TRec_M_DELMARKAAR* yearRow = nullptr);
    // Layers 1 to count of the field, from the year down (SkafMarkensJordlag raises without one).
    TJBLag Layers(int32_t markId, int32_t year, int count);

private:
    int32_t delmarkId_ = MissingInt;
    int32_t year_ = MissingInt;
    int32_t value_ = MissingInt;
    TKeptAnswers<std::pair<int32_t, int32_t>, int32_t> answers_;
};

class TntJBnrGrundlForProg : public TntJBFigure {
public:
    TntJBnrGrundlForProg(TKeyFigureEngine& engine, std::string name)
        : TntJBFigure(engine, std::move(name), true) {}
    int32_t Value(int32_t delmarkId, int32_t year) { return ValueForYear(delmarkId, year); }

protected:
    int32_t Compute(int32_t delmarkId, int32_t year) override;
};

class TntJBGruppe_lag1 : public TntJBFigure {
public:
    TntJBGruppe_lag1(TKeyFigureEngine& engine, std::string name)
        : TntJBFigure(engine, std::move(name), true) {}
    // For the host's harvest year.
    int32_t Value(int32_t delmarkId);

protected:
    int32_t Compute(int32_t delmarkId, int32_t year) override;
};

class TntJBGruppe_lov : public TntJBFigure {
public:
    TntJBGruppe_lov(TKeyFigureEngine& engine, std::string name)
        : TntJBFigure(engine, std::move(name), true) {}
    int32_t Value(int32_t delmarkId);

protected:
    int32_t Compute(int32_t delmarkId, int32_t year) override;
};

// The group for geological N-min; an irrigated sub-field of group 1 or 2 gives 6.
class TntJBGruppe_GeoNMin : public TntJBFigure {
public:
    // Also listens to the field-year buffer, whose missing row stops it.
    TntJBGruppe_GeoNMin(TKeyFigureEngine& engine, std::string name);
    int32_t Value(int32_t delmarkId, int32_t year) { return ValueForYear(delmarkId, year); }

protected:
    int32_t Compute(int32_t delmarkId, int32_t year) override;
};

// The group for the N prognosis.
class TntJBGruppeProg : public TntJBFigure {
public:
    TntJBGruppeProg(TKeyFigureEngine& engine, std::string name)
        : TntJBFigure(engine, std::move(name), false) {}
    int32_t Value(int32_t delmarkId, int32_t year) { return ValueForYear(delmarkId, year); }

protected:
    int32_t Compute(int32_t delmarkId, int32_t year) override;
};

// The group for the maximum-N norm; an irrigated sub-field of group 1 or 2 (or any group for an
// N crop type above 4999) gives 6.
class TntJBGruppe_MaxN : public TNoegleTal {
public:
    TntJBGruppe_MaxN(TKeyFigureEngine& engine, std::string name);
    int32_t Value(int32_t delmarkId, int32_t nAfgrTypeId, int32_t year);
    void Recalculate() override;

private:
    int32_t delmarkId_ = MissingInt;
    int32_t nAfgrTypeId_ = MissingInt;
    int32_t year_ = MissingInt;
    int32_t value_ = MissingInt;
    TKeptAnswers<std::tuple<int32_t, int32_t, int32_t>, int32_t> answers_;
};

// Whether a main crop meets the conditions of the N prognosis: a field year with fertiliser plan
// that is not status 3, no own N-min row, and a standard crop with prognosis correction.
class TntPrognoseBetingelser : public TNoegleTal {
public:
    // Listens to the field-crop, field-year, sub-field-year, sub-field, own N-min and standard-crop
    // buffers; a host member.
    TntPrognoseBetingelser(TKeyFigureEngine& engine, std::string name);
    bool Value(int32_t markAfgrId, int32_t year);
    void Recalculate() override;

private:
    bool value_ = false;
    int32_t markAfgrId_ = MissingInt;
    int32_t year_ = MissingInt;
    TKeptAnswers<std::pair<int32_t, int32_t>, bool> answers_;
};

struct TEjendomOmraade {
    int32_t GridElement = MissingInt;
    int32_t PrognoseOmraade = MissingInt;
    int32_t Aar = MissingInt;
    fr::TRec_M_STDOMRAADE StdOmraade{};
};

// The property's grid element, prognosis area and standard-area row of a year.
class TntEjendomOmraade : public TNoegleTal {
public:
    // Listens to the property-info, municipality and standard-area buffers; a host member.
    TntEjendomOmraade(TKeyFigureEngine& engine, std::string name);
    const TEjendomOmraade& Value(int32_t year);
    void Recalculate() override;

private:
    TEjendomOmraade value_;
    TKeptAnswers<int32_t, TEjendomOmraade> answers_;
};

} // namespace kv
