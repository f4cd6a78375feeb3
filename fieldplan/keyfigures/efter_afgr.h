// Sub-field counts of a field and the catch-crop area of a sub-field with its N effect.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "fieldplan/keyfigures/kept_answers.h"
#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

// A count of a field's sub-fields in a year, kept for every (field, year) asked for.
class TntDelmarkTaeller : public TNoegleTal {
public:
    // Listens to the field, sub-field and field-crop buffers.
    TntDelmarkTaeller(TKeyFigureEngine& engine, std::string name);
    int32_t Antal(int32_t markId, int32_t aar);
    void Recalculate() override;

protected:
    virtual int32_t Count(int32_t markId, int32_t aar) = 0;

private:
    int32_t antal_ = MissingInt;
    int32_t markId_ = MissingInt;
    int32_t aar_ = MissingInt;
    TKeptAnswers<std::pair<int32_t, int32_t>, int32_t> answers_;
};

// The sub-fields that exist in the year.
class TntDelmarkAntal : public TntDelmarkTaeller {
public:
    using TntDelmarkTaeller::TntDelmarkTaeller;

protected:
    int32_t Count(int32_t markId, int32_t aar) override;
};

// The sub-fields that carry a crop of term 1 in the year, whether they exist then or not.
class TntDelmarkAntalWithAfgr : public TntDelmarkTaeller {
public:
    using TntDelmarkTaeller::TntDelmarkTaeller;

protected:
    int32_t Count(int32_t markId, int32_t aar) override;
};

struct TEfterAfgrResultat {
    double EfterAfgrAreal = MissingFloat;
    double VirkningType1 = MissingFloat;
    double VirkningType2 = MissingFloat;
};

// The catch-crop area after the year's crop of a sub-field and the effect its rule grants. A
// step that finds no row leaves the results missing and the figure dirty.
class TntEfterAfgrDelmark : public TNoegleTal {
public:
    TntEfterAfgrDelmark(TKeyFigureEngine& engine, std::string name);
    TEfterAfgrResultat Value(int32_t delmarkId, int32_t aar);
    void Recalculate() override;

private:
    // False where the calculation stops without its base part.
    bool Compute();

    TEfterAfgrResultat result_;
    int32_t delmarkId_ = MissingInt;
    int32_t aar_ = 0;
    TKeptAnswers<std::pair<int32_t, int32_t>, TEfterAfgrResultat> answers_;
};

} // namespace kv
