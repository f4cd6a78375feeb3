// The fertiliser-need calculation records of a harvest year and the two before it: each field
// crop with its rows, soil water, root layers, soil-type group and predecessor, and the organic N
// of its harvest removals and manure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "datalayer/buffers/kv_buffer.h"
#include "datalayer/general/date_records.h"
#include "fieldplan/keyfigures/beregn_post.h"
#include "fieldplan/keyfigures/kept_answers.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/load_data_sources.h"

namespace kv {

class TKeyFigureEngine;

// A harvest removal or a manure application of a field crop with its organic N per hectare.
struct TMarkForbrugPost {
    int32_t Aar = 0;
    int32_t MarkNr = 0;
    int32_t DelmarkNr = 0;
    double BehandlingsAreal = 0;
    TDateRec BehandlingsDato{};
    double Immob1 = 0;
    double Immob2 = 0;
    double OrgN1 = 0;
    double OrgN2 = 0;
    fr::TRec_M_MARKFORBRUG MarkForbrug{};
};

// The share of immobilised N placed in the first year after the event.
inline constexpr double ImmobFordeling = 0.5;

struct TJordTekstur {
    double Ler, Silt, Sand, Humus;
};
// The standard texture of soil layer 1-4 and JB 1-12.
const TJordTekstur& StdJordTekstur(int32_t lag, int32_t jb);

struct TKommune {
    int32_t KommuneNr = MissingInt;
    std::string KommuneTekst;
    int32_t GridElement = MissingInt;
};
// The property's municipality of the harvest year and its standard row; the grid element goes to
// the engine's KommuneGridElement. EKvFatalErr "Der er ikke indberettet kommune" without one.
TKommune SkafKommune(TKeyFigureEngine& engine, int32_t year);

// Field capacity, wilting point, top-layer factor and layer-1 JB from the four soil layers. A
// missing layer (JB 0 without texture) counts for nothing; another untextured layer whose JB is
// outside 1-12 raises ERangeError naming field and layer.
void BeregnJordVand(TBeregnPost& post);
// The layers the roots reach (0-4), capped by the crop type.
void BeregnRodLag(TBeregnPost& post);
// The field's soil-type group from its four layers; 0 when a layer is missing.
int32_t JBGruppeAfJordlag(int32_t markId, int32_t year);

class TBeregnBehov {
public:
    explicit TBeregnBehov(TKeyFigureEngine& engine);
    ~TBeregnBehov();
    TBeregnBehov(const TBeregnBehov&) = delete;
    TBeregnBehov& operator=(const TBeregnBehov&) = delete;

    // Rebuilds every table for the year (markId 0: every field, else that field only). Whatever
    // goes wrong, the busy count is restored and the existence lists freed. The tables are kept
    // as they are when the last load was of the same year and fields, asked in the same way, and
    // none of its sources has changed since: the property's municipality is then read again, as
    // its grid element is the engine's, and what the load logged is logged again.
    void LoadData(int32_t year, int32_t markId);
    // Readers skip loading and reading while a load runs.
    bool Busy() const { return busy_ != 0; }
    int32_t Aar() const { return aar_; }

    int32_t PostCount() { return beregn_.RecCount(); }
    // Record n, 1..PostCount.
    const TBeregnPost& Post(int32_t n);
    // The first record whose sub-field year is sub-field delmarkId's of the year loaded; 0 when
    // there is none.
    int32_t FirstPostOfDelmark(int32_t delmarkId) const;
    int32_t DelmarkAarCount() { return beregnMark_.RecCount(); }
    const fr::TRec_M_DELMARKAAR& DelmarkAar(int32_t n);
    // The records' table: its stamp changes when a load makes them anew.
    TKvBuffer& Records() { return beregn_; }
    // A table of no rows whose stamp changes when a load makes the records of another year or
    // fields, from changed sources, or fails; not when only the expected yields differ (a load
    // for the yield norm takes none), as no figure reads those from the records.
    TKvBuffer& RecordsBasis() { return basis_; }
    TKvBuffer& UdbytteTab() { return udbytte_; }
    TKvBuffer& HusdyrGdnTab() { return husdyrGdn_; }

    void BeregnUdbytteN(const TBeregnPost& post);
    void BeregnHusdyrGdnN(const TBeregnPost& post);

private:
    // What a kept load was: its year, fields, whether the yield norm asked for it while computing
    // (its answers are then left out), the source tables' writes and its log lines.
    struct TLoad {
        int32_t Aar;
        int32_t MarkId;
        bool FromYieldNorm;
        uint64_t Writes;
        std::vector<std::string> Log;
    };
    // Whether the tables are those a load of year and fields, asked so, would make now.
    bool KeptLoadHolds(int32_t year, int32_t markId, bool fromYieldNorm);
    // The municipality, the property's area and the spring barley norm every load needs.
    void Prepare(int32_t year);
    void Clear();
    void Build(int32_t year, int32_t markId);
    void Link();
    static void Append(TKvBuffer& table, const void* rec);

    TKeyFigureEngine& engine_;
    int32_t aar_ = 0;
    int32_t busy_ = 0;
    TKvBuffer beregn_;
    TKvBuffer beregnMark_;
    TKvBuffer udbytte_;
    TKvBuffer husdyrGdn_;
    TKvBuffer basis_;
    TFigureCell<TLoadDataSources> sources_;
    // FirstPostOfDelmark's answers, made with the records.
    std::unordered_map<int32_t, int32_t> firstPostOfDelmark_;
    // The last load, while its tables are whole; one at most, as the tables hold one.
    TKeptAnswers<int, TLoad> kept_;
    bool whole_ = false;
};

} // namespace kv
