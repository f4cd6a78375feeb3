// The fertiliser-need calculation records of a harvest year and the two before it: each field
// crop with its rows, soil water, root layers, soil-type group and predecessor, and the organic N
// of its harvest removals and manure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "datalayer/buffers/kv_buffer.h"
#include "datalayer/general/date_records.h"
#include "fieldplan/keyfigures/beregn_post.h"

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
    // goes wrong, the busy count is restored and the existence lists freed.
    void LoadData(int32_t year, int32_t markId);
    // Readers skip loading and reading while a load runs.
    bool Busy() const { return busy_ != 0; }
    int32_t Aar() const { return aar_; }

    int32_t PostCount() { return beregn_.RecCount(); }
    // Record n, 1..PostCount.
    const TBeregnPost& Post(int32_t n);
    int32_t DelmarkAarCount() { return beregnMark_.RecCount(); }
    const fr::TRec_M_DELMARKAAR& DelmarkAar(int32_t n);
    TKvBuffer& UdbytteTab() { return udbytte_; }
    TKvBuffer& HusdyrGdnTab() { return husdyrGdn_; }

    void BeregnUdbytteN(const TBeregnPost& post);
    void BeregnHusdyrGdnN(const TBeregnPost& post);

private:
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
};

} // namespace kv
