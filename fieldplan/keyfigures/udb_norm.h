// The regulation's yield norms against the registered yields: per field crop, per documentation
// group and per list of field crops.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "datalayer/normbuffers/field_records.h"
#include "fieldplan/keyfigures/kept_answers.h"
#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

struct TntUdbGnsPLDResult {
    int32_t NormNr = MissingInt;
    double UdbNorm = MissingFloat;
    int32_t DokGrpNr = MissingInt;
    std::string DokGrpTekst;
    // The registered main-product harvest per hectare, in EnhedId.
    double RealUdb = MissingFloat;
    double VejetUdbNorm = MissingFloat;
    int32_t EnhedId = MissingInt;
    bool Korrektion = false;
    double UdbKorrektion = 0;
    double Areal = MissingFloat;
    int32_t JBGruppe = MissingInt;
};

// The regulation key of the norm number at the date with the property's quota factors of the
// date's harvest year and the soil-type group.
fr::TRec_M_PLDBEKENDTGORELSE InitPLDNoegle(TKeyFigureEngine& engine, int32_t normNr, const TDateRec& date,
                                           int32_t jbGruppe);
// The regulation row for that key; a NULL row (BKG_NORMNR MissingInt) when none.
fr::TRec_M_PLDBEKENDTGORELSE SkafPLDBekendtgorelse(TKeyFigureEngine& engine, int32_t normNr,
                                                   const TDateRec& date, int32_t jbGruppe);

// What the three figures share: their sources and the harvest pass.
class TntUdbFigure : public TNoegleTal {
public:
    // Listens to the field-crop, sub-field-year, field-year, sub-field, treatment, package,
    // consumption, standard-crop, yield-line, unit and regulation buffers, to the soil-type group
    // and the property's area, and to the fertiliser-need records; a host member, as the
    // regulation's look-up and the documentation groups take the host's year.
    TntUdbFigure(TKeyFigureEngine& engine, std::string name);

    // What a kept answer must set again: the engine's SidstFundneNormNr as the computation left
    // it, when it looked up a norm.
    struct TGlobals {
        std::optional<int32_t> SidstFundneNormNr;
        void Apply(TKeyFigureEngine& engine) const;
    };

protected:
    struct THoest {
        // 0: an error leaves the pass; otherwise it is logged as "Exception(n)" and the next
        // consumption follows.
        int ExceptionNr = 0;
        bool MissingUnitIsOne = false;
        bool TrailingBlank = true;
    };
    // Adds the crop's registered main-product harvest (amount times treated area, in r's unit) to
    // r.RealUdb.
    void AddHoest(const fr::TRec_M_MARKAFGR& maf, int32_t year, int32_t jbGruppe, const THoest& how,
                  TntUdbGnsPLDResult& r);
    // The crop's sub-field-year row through its father link (logged when missing) and whether its
    // field counts (field-year status other than 3).
    bool DelmarkAar(int32_t mafPos, const fr::TRec_M_MARKAFGR& maf, int32_t year, fr::TRec_M_DELMARKAAR& dma,
                    bool& counts);
    // The norm the calculation records choose for the crop's sub-field; pldNr without a record,
    // while they are being loaded, or when the rules find nothing.
    int32_t ValgtNorm(const fr::TRec_M_MARKAFGR& maf, int32_t pldNr);
    // What the computation running set of the engine's state; emptied as each one begins.
    TGlobals globals_;
};

class TntUdbNorm : public TntUdbFigure {
public:
    using TntUdbFigure::TntUdbFigure;
    // Recomputed for another crop or year, while the records are loaded or not, or when dirty,
    // never while its own recomputation runs (a load it starts asks it again). Kept for every
    // crop, year and load state asked for; a kept answer for another year loads the records of
    // that year first, as the computation would.
    TntUdbGnsPLDResult Value(int32_t markAfgrId, int32_t year);
    void Recalculate() override;
    // While its recomputation runs; a load it starts then takes none of its answers.
    bool Running() const { return running_; }

private:
    void Compute();

    struct TKept {
        TntUdbGnsPLDResult Result;
        TGlobals Globals;
    };

    TntUdbGnsPLDResult result_;
    int32_t markAfgrId_ = MissingInt;
    int32_t aar_ = MissingInt;
    // Whether result_ was computed while the records were being loaded.
    bool resultBusy_ = false;
    bool running_ = false;
    TKeptAnswers<std::tuple<int32_t, int32_t, bool>, TKept> answers_;
};

class TntUdbPLDAfgr : public TntUdbFigure {
public:
    using TntUdbFigure::TntUdbFigure;
    // Kept for every group and years asked for.
    TntUdbGnsPLDResult Value(int32_t group, int32_t year, int32_t normYear);
    void Recalculate() override;

private:
    void Compute();

    TntUdbGnsPLDResult result_;
    int32_t group_ = MissingInt;
    int32_t aar_ = MissingInt;
    int32_t normAar_ = MissingInt;
    TKeptAnswers<std::tuple<int32_t, int32_t, int32_t>, TntUdbGnsPLDResult> answers_;
};

class TntUdbGnsPLD : public TntUdbFigure {
public:
    using TntUdbFigure::TntUdbFigure;
    // Kept for every list, year and load state asked for; a kept answer for another list or year
    // loads the records first, as the computation does.
    int32_t Count(const std::vector<int32_t>& markAfgrIds, int32_t year);
    // EListError "List index out of bounds (n)" outside 0..Count - 1.
    const TntUdbGnsPLDResult& Item(int32_t index, const std::vector<int32_t>& markAfgrIds, int32_t year);
    void Recalculate() override;

private:
    void Refresh(const std::vector<int32_t>& markAfgrIds, int32_t year);
    void Compute();

    struct TKept {
        std::vector<TntUdbGnsPLDResult> Records;
        TGlobals Globals;
    };

    std::vector<TntUdbGnsPLDResult> records_;
    std::vector<int32_t> ids_;
    int32_t aar_ = MissingInt;
    bool recordsBusy_ = false;
    TKeptAnswers<std::tuple<std::vector<int32_t>, int32_t, bool>, TKept> answers_;
};

} // namespace kv
