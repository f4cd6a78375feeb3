// Building the fertiliser-need calculation records from the crop plan of three harvest years.
#include "fieldplan/keyfigures/beregn_behov.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/norm_reference.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/mark_eksisterer_list.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "fieldplan/keyfigures/udb_norm.h"
#include "framework/core/translate.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// The first index is the soil layer and the second the JB number, both less one: layer 2 with JB
// number 3 is Tekstur[1][2]. StdJordTekstur does this shift and checks the bounds.
constexpr TJordTekstur Tekstur[4][12] = {
    {{3.3, 3.2, 28.3, 3.2},
     {3.5, 4.5, 64.3, 2.8},
     {6.3, 5.8, 30.3, 3.2},
     {7.3, 8.8, 50.1, 3.7},
     {12, 11.1, 35.6, 2.7},
     {12, 12.5, 46.7, 3},
     {17.2, 15, 44.8, 3},
     {28.8, 19.7, 31.3, 4.7},
     {51.5, 10.7, 20, 4.8},
     {10, 30, 50, 3},
     {0, 0, 0, 20},
     {9.8, 18.8, 29.6, 2.4}},
    {{3.3, 2.1, 26.3, 1.8},
     {3.4, 2.9, 67.5, 1.7},
     {6.5, 4.8, 28.8, 2.1},
     {7.3, 7.8, 50.8, 1.9},
     {12, 10.8, 36.1, 1.6},
     {12.3, 11.9, 47.1, 2.2},
     {17.9, 14, 42.5, 2},
     {28.1, 17.7, 35.5, 2.3},
     {48.5, 17.7, 22.1, 3},
     {10, 30, 50, 3},
     {0, 0, 0, 21},
     {13.2, 12.7, 41, 3}},
    {{3.2, 1.7, 25.3, 1},
     {3.2, 2.3, 69.2, 0.8},
     {6.6, 4.4, 29.9, 1},
     {7.2, 6.6, 54.5, 0.9},
     {12.1, 9, 33.7, 1.3},
     {12.3, 10.8, 48.9, 1.1},
     {18.8, 12.9, 42, 0.9},
     {28.7, 18, 35.8, 1.4},
     {60.4, 9.3, 18, 1.3},
     {10, 30, 50, 3},
     {0, 0, 0, 25.7},
     {15.6, 13.3, 38.9, 0.8}},
    {{2.9, 1.5, 24.8, 0.7},
     {3.3, 2.3, 69.5, 0.7},
     {7.1, 4.4, 30.3, 0.7},
     {7.2, 6.4, 56.1, 0.7},
     {12.2, 7.4, 34.8, 0.6},
     {12.1, 10.1, 48, 0.7},
     {18.8, 13.2, 41.7, 0.7},
     {29.5, 17.7, 33.8, 0.9},
     {47.2, 16, 27.7, 1.4},
     {10, 30, 50, 3},
     {0, 0, 0, 22.6},
     {14.9, 12.8, 39.9, 0.7}},
};

std::string S(int32_t v) {
    return std::to_string(v);
}

// Turns whole tenths into a number, so 125 becomes 12.5. A missing value counts as 0, which keeps
// the marker out of the water formulas.
double Tenths(int32_t v) {
    return IsMissingInt(v) ? 0 : v / 10.0;
}

// Layer jordlag of the field from year down to the first year the soil buffer holds; false (the
// record holding only its key) when there is none.
bool FindLayer(int32_t markId, int32_t jordlag, int32_t year, fr::TRec_M_BONITET& rec) {
    auto& soil = TableBuffer<TDBBBonitet>(M_BONITET);
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_BONITET, &rec);
    rec.BON_MARK_ID = markId;
    rec.BON_JORDLAG = jordlag;
    int32_t index = 0;
    // The buffer's find methods return true when nothing was found, hence the negation. The last
    // argument has one bit for each layer: layer 3 gives 1 << 2 = 4.
    if (!soil.FindBackward(&rec, index, year, soil.FirstYear(), uint32_t{1} << (jordlag - 1)))
        return true; // found
    // Zeroed rather than left with missing markers, because BeregnJordVand knows an absent layer
    // by a JB number of 0 and shares that are not positive.
    std::memset(&rec, 0, sizeof rec);
    rec.BON_MARK_ID = markId;
    rec.BON_JORDLAG = jordlag;
    return false;
}

bool IsSet(double v) {
    return v != MissingFloat;
}

// A treatment without an area covers an unknown share of its field: the organic N it moves is
// missing, never a figure made from the missing marker.
bool TreatedShareUnknown(const fr::TRec_M_BEHANDLING& bhd, double postAreal) {
    // Without a positive sub-field area the callers do not scale by area, so a missing treatment
    // area does no harm there and the answer is false.
    return postAreal > 0 && !IsSet(bhd.BHD_AREAL);
}

void SetOrganicNMissing(TMarkForbrugPost& row) {
    row.OrgN1 = row.OrgN2 = row.Immob1 = row.Immob2 = MissingFloat;
}

} // namespace

// Raises ERangeError for a layer outside 1 to 4 or a JB number outside 1 to 12 instead of reading
// beside the table. The reference points into the constant table, so it stays valid.
const TJordTekstur& StdJordTekstur(int32_t lag, int32_t jb) {
    if (lag < 1 || lag > 4 || jb < 1 || jb > 12)
        throw ERangeError(
            Format(Translate("¤0 Ingen standardtekstur for jordlag %0:d og JB-nummer %1:d"), {lag, jb}));
    return Tekstur[lag - 1][jb - 1];
}

// Takes the municipality number from the property record with the latest start year not after the
// given year, then looks it up among the standard municipalities. With records valid from 1999,
// 2003 and 2005, the year 2004 takes the one from 2003. It also sets the engine's grid element,
// which is why Prepare calls it and drops the result.
TKommune SkafKommune(TKeyFigureEngine& engine, int32_t year) {
    TKommune k;
    auto& info = TableBuffer<TDBBEjendomInfo>(M_EJENDOMINFO);
    const int32_t n = info.RecCount();
    int32_t nr = MissingInt;
    int32_t best = MissingInt;
    for (int32_t i = 1; i <= n; ++i) {
        const auto* r = static_cast<const fr::TRec_M_EJENDOMINFO*>(info.GetRecPtr(i));
        // Start years below 1 are passed over, and on equal start years the first record wins
        // because the comparison is strict.
        if (r->EIF_GYLDIGFRA >= 1 && r->EIF_GYLDIGFRA <= year &&
            (IsMissingInt(best) || r->EIF_GYLDIGFRA > best)) {
            best = r->EIF_GYLDIGFRA;
            nr = r->EIF_KOMMUNENR;
        }
    }
    // When no record applies yet, or the chosen one has number 0, the first record is used
    // whatever its start year. If that gives no positive number either, the fatal error below
    // stops the load.
    if ((IsMissingInt(nr) || nr == 0) && n > 0)
        nr = static_cast<const fr::TRec_M_EJENDOMINFO*>(info.GetRecPtr(1))->EIF_KOMMUNENR;
    if (IsMissingInt(nr) || nr <= 0)
        throw EKvFatalErr(Translate("¤0 Der er ikke indberettet kommune"));
    auto& kommuner = TableBuffer<TDBBStdKommune>(M_STDKOMMUNE);
    for (int32_t i = 1; i <= kommuner.RecCount(); ++i) {
        const auto* r = static_cast<const fr::TRec_M_STDKOMMUNE*>(kommuner.GetRecPtr(i));
        if (r->SKM_KOMMUNENR == nr) {
            k.KommuneNr = nr;
            k.KommuneTekst = FieldText(r->SKM_KOMMUNETEKST);
            k.GridElement = r->SKM_GRIDELEMENT;
            break;
        }
    }
    // Set even when no standard municipality matched; the engine then gets the initial value of
    // TKommune instead of keeping one from an earlier call.
    engine.KommuneGridElement = k.GridElement;
    return k;
}

// Computes field capacity and wilting point for the four layers, and the plough layer factor from
// layer 1. Bonitet must be filled first. The texture variables live outside the loop on purpose,
// since a layer may reuse values from the one above.
void BeregnJordVand(TBeregnPost& post) {
    post.PloejelagsFaktor = 0;
    double humus = 0, ler = 0, sand = 0, silt = 0;
    int32_t maaltJB = MissingInt;
    for (int32_t l = 1; l <= 4; ++l) {
        const fr::TRec_M_BONITET& b = post.Bonitet[static_cast<size_t>(l - 1)];
        post.MarkKapacitet[static_cast<size_t>(l - 1)] = 0;
        post.VisnePunkt[static_cast<size_t>(l - 1)] = 0;
        const int32_t jb = b.BON_JB_NUMMER;
        // A layer the field does not have (its record holds only the key, logged by the load)
        // holds no water; it must not stop the load as an unknown soil type would.
        if (jb == 0 && b.BON_PCTLER <= 0 && b.BON_PCTHUMUS <= 0)
            continue;
        // Either share being positive marks the layer as measured. All four shares then come from
        // the record, and its JB number is remembered for the layers below.
        if (b.BON_PCTLER > 0 || b.BON_PCTHUMUS > 0) {
            humus = Tenths(b.BON_PCTHUMUS);
            ler = Tenths(b.BON_PCTLER);
            sand = Tenths(b.BON_PCTSAND);
            silt = Tenths(b.BON_PCTSILT);
            maaltJB = jb;
        } else {
            // A layer without measurements depends on the standard table, so its JB number must be
            // one the table has. The error is not caught in Build and ends the whole load.
            if (jb < 1 || jb > 12)
                throw ERangeError(
                    Format(Translate("¤0 Mark %0:d, jordlag %1:d: JB-nummer %2:d har ingen standardtekstur"),
                           {post.MarkId, l, jb}));
            const TJordTekstur& t = StdJordTekstur(l, jb);
            humus = t.Humus;
            // Humus is taken from the table for the layer's own depth, but clay, silt and sand are
            // replaced only if the JB number differs from the measured one. If layer 1 is measured
            // as JB 4 with 8.0 clay, an unmeasured layer 2 of JB 4 also gets 8.0 clay.
            if (IsMissingInt(maaltJB) || jb != maaltJB) {
                ler = t.Ler;
                silt = t.Silt;
                sand = t.Sand;
            }
        }
        double& fc = post.MarkKapacitet[static_cast<size_t>(l - 1)];
        double& wp = post.VisnePunkt[static_cast<size_t>(l - 1)];
        if (jb != 11) {
            // With humus 2, clay 10 and sand 50 the sum is 5.792 + 8.1 + 10.6 + 2.933 = 27.425,
            // and times 2.5 gives a capacity of about 68.6. The wilting point of the same layer is
            // 7.292 * 2.5 = 18.23.
            fc = (2.896 * humus + 0.81 * ler + 0.212 * sand + 2.933) * 2.5;
            wp = (0.727 * humus + 0.577 * ler + 0.009 * sand - 0.382) * 2.5;
        } else {
            // JB 11 does not use the formulas but one of two fixed pairs. Humus of exactly 20
            // falls in the lower pair, 125 and 20.
            fc = humus > 20 ? 150 : 125;
            wp = humus > 20 ? 40 : 20;
        }
        if (l == 1) {
            post.JBNummerLag1 = jb;
            // Clay and silt of 20 together give (95.9 - 5.2) / 95.5, about 0.95. If layer 1 was
            // skipped as absent, the factor keeps the 0 set at the top.
            post.PloejelagsFaktor = jb != 11 ? ((ler + silt) * -0.26 + 95.9) / 95.5 : 0.95;
        }
    }
}

// Turns the rooting depth into a number of soil layers, with the corrected depth going before the
// calculated one. Each band includes its upper end: 50 gives layer 2 and 51 gives layer 3. MarkAar
// and NAfgrType must be filled before the call.
void BeregnRodLag(TBeregnPost& post) {
    const int32_t depth = IsMissingInt(post.MarkAar.MAA_KORRRODDYBDE) ? post.MarkAar.MAA_BERRODDYBDE
                                                                      : post.MarkAar.MAA_KORRRODDYBDE;
    if (depth <= 25)
        post.RodLag = 1;
    else if (depth <= 50)
        post.RodLag = 2;
    else if (depth <= 75)
        post.RodLag = 3;
    else if (depth <= 100)
        post.RodLag = 4;
    // The crop type sets the ceiling: a depth of 80 gives layer 4, but a crop type with a maximum
    // of 3 brings it down to 3.
    if (post.RodLag > post.NAfgrType.NAF_MAX_RODDYBDE)
        post.RodLag = post.NAfgrType.NAF_MAX_RODDYBDE;
}

// Sorts the JB numbers of the four layers into one group. Each layer may come from an earlier
// year, as FindLayer searches backwards. A single absent layer makes the answer 0, so a group is
// not built on part of the profile.
int32_t JBGruppeAfJordlag(int32_t markId, int32_t year) {
    TJBLag jb{};
    for (int32_t l = 1; l <= 4; ++l) {
        fr::TRec_M_BONITET b;
        if (!FindLayer(markId, l, year, b))
            return 0;
        jb[static_cast<size_t>(l - 1)] = b.BON_JB_NUMMER;
    }
    auto all = [&](auto pred) {
        for (int32_t v : jb)
            if (!pred(v))
                return false;
        return true;
    };
    auto any = [&](int32_t x) {
        for (int32_t v : jb)
            if (v == x)
                return true;
        return false;
    };
    // The order of the tests decides the group. Layers 1, 3, 3, 1 give group 1, while 1, 2, 2, 1
    // fail both narrow tests and give group 4. Moving the 1 to 4 test up would swallow groups 1
    // and 2.
    if (all([](int32_t v) { return v == 1 || v == 3; }))
        return 1;
    if (all([](int32_t v) { return v == 2 || v == 4; }))
        return 2;
    if (all([](int32_t v) { return v >= 1 && v <= 4; }))
        return 4;
    if (all([](int32_t v) { return v >= 5 && v <= 9; }))
        return 3;
    // From here one layer is enough. With both 10 and 11 in the profile, 10 is tested first and
    // gives 3. A mix such as 4, 5, 6, 7 matches nothing and ends as 5.
    if (any(10))
        return 3;
    if (any(11))
        return 11;
    if (any(12))
        return 12;
    return 5;
}

// The record sizes must agree with the types that the casts of GetRecPtr assume elsewhere in this
// class; the yield and manure tables share TMarkForbrugPost.
TBeregnBehov::TBeregnBehov(TKeyFigureEngine& engine)
    : engine_(engine), beregn_(sizeof(TBeregnPost), "TKvBBeregn", 1),
      beregnMark_(sizeof(fr::TRec_M_DELMARKAAR), "TKvBBeregnMark", 1),
      udbytte_(sizeof(TMarkForbrugPost), "TMarkForbrugTab", 1),
      husdyrGdn_(sizeof(TMarkForbrugPost), "TMarkForbrugTab", 1), basis_(1, "TKvBBeregnGrundlag", 1),
      sources_(engine) {}

TBeregnBehov::~TBeregnBehov() = default;

// Posts are counted from 1. The reference points into beregn_, so it must not be kept across a new
// load, which clears that table.
const TBeregnPost& TBeregnBehov::Post(int32_t n) {
    const void* p = beregn_.GetRecPtr(n);
    if (p == nullptr)
        throw EListError("List index out of bounds (" + S(n) + ")");
    return *static_cast<const TBeregnPost*>(p);
}

// Gives the first post of the sub-field in the calculated year, as set by Link. 0 means there is
// none, and cannot be mistaken for a post because they start at 1.
int32_t TBeregnBehov::FirstPostOfDelmark(int32_t delmarkId) const {
    const auto found = firstPostOfDelmark_.find(delmarkId);
    return found == firstPostOfDelmark_.end() ? 0 : found->second;
}

// Here n counts the sub-field years, not the posts: several crops of one sub-field in one year
// share a row.
const fr::TRec_M_DELMARKAAR& TBeregnBehov::DelmarkAar(int32_t n) {
    const void* p = beregnMark_.GetRecPtr(n);
    if (p == nullptr)
        throw EListError("List index out of bounds (" + S(n) + ")");
    return *static_cast<const fr::TRec_M_DELMARKAAR*>(p);
}

// An empty table has to be started with InitWithRec. Because Clear empties the tables, the first
// record after each rebuild takes this way again.
void TBeregnBehov::Append(TKvBuffer& table, const void* rec) {
    if (table.RecCount() == 0)
        table.InitWithRec(rec, 20);
    else
        table.AddRec(rec);
}

// Makes the tables hold the posts for the year and field, where markId 0 means all fields. If the
// kept load still fits, the tables are left as they are; otherwise Build fills them anew and the
// load is kept with its log lines. After an error nothing counts as whole, so the next call builds
// again.
void TBeregnBehov::LoadData(int32_t year, int32_t markId) {
    if (busy_ == INT32_MAX)
        throw EIntOverflow("Integer overflow");
    const bool fromYieldNorm = engine_.YieldNormRunning();
    ++busy_;
    // Lowers busy_ on each way out, including exceptions and the early returns.
    struct TLeave {
        int32_t& Busy;
        ~TLeave() { --Busy; }
    } leave{busy_};
    // Even when the tables can be reused, Prepare must run: it sets the municipality's grid
    // element on the engine and raises the same fatal errors as a fresh load.
    if (KeptLoadHolds(year, markId, fromYieldNorm)) {
        try {
            Prepare(year);
        } catch (...) {
            // As the load would have left them.
            Clear();
            throw;
        }
        // The lines noted while the tables were built are logged again, so a problem such as an
        // absent soil layer is not silent on reuse.
        for (const std::string& line : kept_.Find(*sources_.IfMade(), 0)->Log)
            engine_.NoegletalLog(line);
        return;
    }
    // The basis survives when the kept load differs from this one in nothing but the yield norm
    // flag. A change of year, field or table content clears it.
    if (!KeptLoadHolds(year, markId, !fromYieldNorm))
        basis_.Clear();
    TLoad load{year, markId, fromYieldNorm, 0, {}};
    try {
        // Must exist before Build starts, as it gathers the log lines of the run into load.Log.
        TKeyFigureEngine::TLogNotes notes(engine_, load.Log);
        Build(year, markId);
    } catch (...) {
        basis_.Clear();
        throw;
    }
    whole_ = true;
    TLoadDataSources* sources = nullptr;
    try {
        sources = &sources_.Get("ntLoadDataSources");
    } catch (...) {
        // A source that cannot be listened to: the next load is made again.
        return;
    }
    // The write count is read after Build. A table write after this point makes the counts differ,
    // and KeptLoadHolds then refuses the kept load.
    load.Writes = sources->TableWrites();
    sources->Recalculate();
    kept_.Keep(*sources, 0, std::move(load));
}

// A kept load holds when the tables are whole, year, field and flag are the same, and the write
// count has not moved. IfMade is used so that the question itself does not create the sources.
bool TBeregnBehov::KeptLoadHolds(int32_t year, int32_t markId, bool fromYieldNorm) {
    TLoadDataSources* sources = sources_.IfMade();
    if (!whole_ || sources == nullptr)
        return false;
    const TLoad* kept = kept_.Find(*sources, 0);
    return kept != nullptr && kept->Aar == year && kept->MarkId == markId &&
           kept->FromYieldNorm == fromYieldNorm && kept->Writes == sources->TableWrites();
}

// The part of a load that must happen every time, whether the tables are rebuilt or reused. The
// value of ntEjendomOmraade is dropped here; the call is made for its effect or its error.
void TBeregnBehov::Prepare(int32_t year) {
    SkafKommune(engine_, year);
    engine_.ntEjendomOmraade().Value(year);

    // The stored 18 characters end in the source's padding, which the buffers trim.
    const std::string vaarbyg = MakeNormRef(10101, 0, 'L', "QV");
    // The norm must be valid from the start of the first of the three years: for 2004 that is
    // harvest year 2002. Its absence is turned into a fatal error, while Build treats missing data
    // for an ordinary crop more mildly.
    try {
        fr::TRec_M_STDAFGR saf;
        TableBuffer<TDBBStdAfgr>(M_STDAFGR).FindNorm(vaarbyg, HostAarStart(year - 2), &saf);
    } catch (const EKvMissingData&) {
        throw EKvFatalErr(Translate("¤0 Systemfejl, Kan ikke finde afgrødenorm for vårbyg"));
    }
}

// Leaves basis_ alone, since LoadData decides separately whether it can be kept. whole_ goes
// first, so half-emptied tables are not taken for a finished load.
void TBeregnBehov::Clear() {
    whole_ = false;
    beregn_.Clear();
    beregnMark_.Clear();
    firstPostOfDelmark_.clear();
    udbytte_.Clear();
    husdyrGdn_.Clear();
}

void TBeregnBehov::Build(int32_t year, int32_t markId) {
    // The existence lists are this run's own and go with it, also on an error.
    TMarkEksistererList_KvBuffer fields(sizeof(TMarkEksistererRow), true, 1, "MarkX");
    TMarkAfgroedeEksistererList_KvBuffer crops(sizeof(TMarkAfgroedeEksistererRow), true, 1, "MarkAfgrX");
    Clear();
    aar_ = year;
    Prepare(year);

    auto& stdAfgr = TableBuffer<TDBBStdAfgr>(M_STDAFGR);
    auto& subFields = TableBuffer<TDBBDelmark>(M_DELMARK);
    auto& fieldYears = TableBuffer<TDBBMarkAar>(M_MARKAAR);
    auto& cropBuf = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    auto& subFieldYears = TableBuffer<TDBBDelmarkAar>(M_DELMARKAAR);
    auto& cropTypes = TableBuffer<TDBBN_AfgrType>(M_N_AFGRTYPE);
    // The years run upwards, for 2004 as 2002, 2003, 2004. Link depends on this, because it looks
    // for a preceding crop among the posts before the one being linked.
    for (int32_t y = year - 2; y <= year; ++y) {
        fields.Rebuild(y);
        crops.Rebuild(fields);
        for (int32_t e = 1; e <= crops.RecCount(); ++e) {
            const TMarkAfgroedeEksistererRow row = crops.Get(e);
            if (markId != 0 && row.MarkId != markId)
                continue;
            TBeregnPost post;
            // Counts from 1 and matches the place the post gets in beregn_. A crop dropped further
            // down is not appended, so its number passes to the next one.
            post.PostNr = beregn_.RecCount() + 1;
            post.Aar = y;
            post.BeregnAar = year;
            post.IAar = y == year;
            post.DelmarkNr = row.DelmarkNr;
            post.DelmarkId = row.DelmarkId;
            post.MarkNr = row.MarkNr;
            post.MarkId = row.MarkId;

            std::memset(&post.Delmark, 0, sizeof post.Delmark);
            post.Delmark.DMK_ID = row.DelmarkId;
            int32_t index = 0;
            // True means not found. The post then carries a zeroed sub-field with just its id.
            if (subFields.Find(&post.Delmark, index)) {
                std::memset(&post.Delmark, 0, sizeof post.Delmark);
                post.Delmark.DMK_ID = row.DelmarkId;
            }
            InitRecord(TCatalogueGeneration{FieldGeneration}, M_MARKAAR, &post.MarkAar);
            SkafMarkAar(post.MarkAar, row.MarkId, y, fieldYears.FirstYear());
            post.JBGruppe = JBGruppeAfJordlag(row.MarkId, y);

            post.MarkAfgrPos = YearPositionOfId(cropBuf, row.MafId, y);
            // Without a position in the crop buffer the post still gets the crop's id and year,
            // which the later look-ups use as keys.
            if (IsMissingInt(post.MarkAfgrPos)) {
                post.MarkAfgr.MAF_ID = row.MafId;
                post.MarkAfgr.MAF_HOSTAAR = y;
            } else {
                cropBuf.Get(post.MarkAfgrPos, y, &post.MarkAfgr);
            }
            post.Termin = post.MarkAfgr.MAF_TERMIN;

            try {
                stdAfgr.FindNorm(FieldText(post.MarkAfgr.MAF_STDAFGRREF), HostAarStart(y), &post.StdAfgr);
            } catch (const EKvMissingData&) {
                // A crop without a valid standard crop is dropped in the two earlier years but
                // kept in the calculated one. The missing norm number set here is the sign that
                // stops the yield norm from being asked for below.
                std::memset(&post.StdAfgr, 0, sizeof post.StdAfgr);
                post.StdAfgr.SAF_NORMNR = MissingInt;
                if (y < year)
                    continue;
            }
            fr::TRec_M_MARKAFGR& maf = post.MarkAfgr;
            const fr::TRec_M_STDAFGR& saf = post.StdAfgr;
            // The crop's own month counts only if it is positive and earlier than the norm's. With
            // a norm of 7, a crop month of 5 stays 5, while 0 or 8 becomes 7. If the result is
            // still below 1, the post uses month 7.
            if (!(maf.MAF_NOPTMDSLUT > 0 && maf.MAF_NOPTMDSLUT < saf.SAF_NOPMDSLUT))
                maf.MAF_NOPTMDSLUT = saf.SAF_NOPMDSLUT;
            post.NOptimeringSlutMaaned = maf.MAF_NOPTMDSLUT < 1 ? 7 : maf.MAF_NOPTMDSLUT;

            fr::TRec_M_DELMARKAAR dma{};
            dma.DMA_DELMARK_ID = row.DelmarkId;
            dma.DMA_HOSTAAR = y;
            int32_t dmaPos = 0;
            if (subFieldYears.Find(&dma, dmaPos)) {
                std::memset(&dma, 0, sizeof dma);
                dma.DMA_DELMARK_ID = row.DelmarkId;
                dma.DMA_HOSTAAR = y;
                dmaPos = 0;
            }
            post.DelmarkAarPos = dmaPos;
            post.OrgNIndberet = dma.DMA_ORGNINDBERET[0];
            post.Areal = dma.DMA_AREAL;
            const int32_t n = beregn_.RecCount();
            const auto* last = n > 0 ? static_cast<const TBeregnPost*>(beregn_.GetRecPtr(n)) : nullptr;
            // Crops of one sub-field and year share one row in beregnMark_. Only the last post is
            // compared, so this relies on such crops coming one after another in the list.
            if (last == nullptr || last->DelmarkAarPos != dmaPos ||
                last->MarkAfgr.MAF_HOSTAAR != maf.MAF_HOSTAAR)
                Append(beregnMark_, &dma);

            maf.MAF_NORMUDB = saf.SAF_UDB;
            // Without a standard crop there is no norm to ask for, and asking would raise.
            if (IsMissingFloat(maf.MAF_FORVUDBGDN) && !IsMissingInt(saf.SAF_NORMNR)) {
                // The crop's own year: a crop of an earlier year is not found in the host's year.
                const TntUdbGnsPLDResult r = engine_.ntUdbNorm().Value(maf.MAF_ID, y);
                // The test is on the calculated year, not the crop's own. For 2001 a crop of 1999
                // also takes the norm directly; for 1999 and before it is converted to the unit of
                // the standard crop.
                if (year > 1999)
                    maf.MAF_FORVUDBGDN = r.UdbNorm;
                else
                    maf.MAF_FORVUDBGDN = UndefMul(r.UdbNorm, EnhedsFaktor(engine_, "TBeregnBehov.LoadData",
                                                                          r.EnhedId, saf.SAF_UDBENHED_ID));
            }
            if (!IsMissingInt(saf.SAF_N_AFGR_TYPE_ID)) {
                post.NAfgrType.NAF_ID = saf.SAF_N_AFGR_TYPE_ID;
                int32_t typeIndex = 0;
                if (cropTypes.Find(&post.NAfgrType, typeIndex)) {
                    std::memset(&post.NAfgrType, 0, sizeof post.NAfgrType);
                    post.NAfgrType.NAF_ID = saf.SAF_N_AFGR_TYPE_ID;
                }
            }
            for (int32_t l = 1; l <= 4; ++l)
                if (!FindLayer(row.MarkId, l, y, post.Bonitet[static_cast<size_t>(l - 1)]))
                    // A batch conversion must not stop at a box: the log carries it.
                    engine_.NoegletalLog(Format(Translate("¤0 bonitet problem lag = %0:d"), {l}));

            // These steps read what the loop has filled in: the soil layers, the field year, the
            // crop type, the area and the crop position. They must stay after those look-ups and
            // before the post is copied into the table.
            BeregnJordVand(post);
            BeregnRodLag(post);
            BeregnUdbytteN(post);
            BeregnHusdyrGdnN(post);
            // The needs start out as missing, so a post that has not been calculated cannot be
            // read as needing nothing.
            post.Behov = {MissingFloat, MissingFloat, MissingFloat, MissingFloat};
            Append(beregn_, &post);
        }
    }
    Link();
}

// Runs once all posts are in place, because it stores pointers from post to post and into
// beregnMark_. Those pointers hold until the tables are cleared. One pass sets the sub-field year,
// the preceding crop, the first post of each sub-field and the groups.
void TBeregnBehov::Link() {
    const int32_t n = beregn_.RecCount();
    auto at = [this](int32_t i) { return static_cast<TBeregnPost*>(beregn_.GetRecPtr(i)); };
    // Keyed look-ups in place of scans, each giving the record the scan gave: the first
    // sub-field year of a sub-field and year; among the records before the one linked, the first
    // of a sub-field, the next year and a term, and the last of a crop.
    using TKey = std::tuple<int64_t, int64_t, int64_t>;
    std::map<TKey, const fr::TRec_M_DELMARKAAR*> subFieldYears;
    for (int32_t m = 1; m <= beregnMark_.RecCount(); ++m) {
        const auto* d = static_cast<const fr::TRec_M_DELMARKAAR*>(beregnMark_.GetRecPtr(m));
        subFieldYears.try_emplace(TKey{d->DMA_DELMARK_ID, d->DMA_HOSTAAR, 0}, d);
    }
    std::map<TKey, TBeregnPost*> firstBefore;
    std::unordered_map<int32_t, TBeregnPost*> lastOfCrop;
    for (int32_t i = 1; i <= n; ++i) {
        TBeregnPost& p = *at(i);
        const auto year = subFieldYears.find(TKey{p.MarkAfgr.MAF_DELMARK_ID, p.MarkAfgr.MAF_HOSTAAR, 0});
        p.DelmarkAar = year == subFieldYears.end() ? nullptr : year->second;
        if (p.DelmarkAar != nullptr) {
            const fr::TRec_M_DELMARKAAR& d = *p.DelmarkAar;
            if (p.Forfrugt == nullptr) {
                const auto q =
                    firstBefore.find(TKey{d.DMA_FORFRUGT_ID, d.DMA_HOSTAAR, d.DMA_FORFRUGT_TERMIN});
                if (q != firstBefore.end())
                    p.Forfrugt = q->second;
            }
            if (p.Forfrugt == nullptr) {
                // If the sub-field year names no preceding crop that was loaded, SkafForfrugt
                // supplies a crop id. It still has to belong to an earlier post, otherwise the
                // pointer stays null.
                TForfrugt f;
                SkafForfrugt(p.DelmarkId, p.Aar, f);
                if (!IsMissingInt(f.MafId) && f.MafId > 0)
                    if (const auto q = lastOfCrop.find(f.MafId); q != lastOfCrop.end())
                        p.Forfrugt = q->second;
            }
            if (d.DMA_HOSTAAR == aar_)
                firstPostOfDelmark_.try_emplace(d.DMA_DELMARK_ID, i);
        }
        // Entered after the look-ups above, so a post cannot become its own preceding crop.
        // try_emplace keeps the first post of a key, whereas the assignment to lastOfCrop lets the
        // latest one win.
        firstBefore.try_emplace(
            TKey{p.MarkAfgr.MAF_DELMARK_ID, int64_t{p.MarkAfgr.MAF_HOSTAAR} + 1, p.MarkAfgr.MAF_TERMIN}, &p);
        lastOfCrop[p.MarkAfgr.MAF_ID] = &p;
        if (i == 1) {
            p.GruppeFoersteNr = p.GruppeSidsteNr = 1;
            continue;
        }
        const TBeregnPost& prev = *at(i - 1);
        if (p.MarkAfgr.MAF_DELMARK_ID != prev.MarkAfgr.MAF_DELMARK_ID ||
            p.MarkAfgr.MAF_HOSTAAR != prev.MarkAfgr.MAF_HOSTAAR) {
            p.GruppeFoersteNr = p.GruppeSidsteNr = i;
        } else {
            const int32_t first = prev.GruppeFoersteNr;
            // Each new member rewrites the whole group. When post 6 joins posts 4 and 5, all three
            // end with first 4 and last 6.
            for (int32_t k = first; k <= i; ++k) {
                at(k)->GruppeFoersteNr = first;
                at(k)->GruppeSidsteNr = i;
            }
        }
    }
}

// Adds a row of organic N for each yield consumption of the crop that matches a standard yield
// line and a yield type. The first match wins and done ends both inner loops; a consumption
// without a match gets no row.
void TBeregnBehov::BeregnUdbytteN(const TBeregnPost& post) {
    const fr::TRec_M_MARKAFGR& maf = post.MarkAfgr;
    const int32_t y = maf.MAF_HOSTAAR;
    std::vector<int32_t> list;
    SkafMFBListe(maf.MAF_ID, post.MarkAfgrPos, MaskUdbytte, y, list);
    if (list.empty())
        return;
    auto& consumptions = TableBuffer<TDBBMarkForbrug>(M_MARKFORBRUG);
    auto& lines = TableBuffer<TDBBStdUdbLinie>(M_STDUDBLINIE);
    auto& types = TableBuffer<TDBBUdbType>(M_UDBTYPE);
    auto& stdAfgr = TableBuffer<TDBBStdAfgr>(M_STDAFGR);
    const TDateRec start = HostAarStart(y);
    for (int32_t c : list) {
        fr::TRec_M_MARKFORBRUG mfb;
        consumptions.Get(c, y, &mfb);
        const std::string ref = FieldText(mfb.MFB_FORBRUGSTYPEREF);
        bool done = false;
        for (int32_t l = 1; l <= lines.RecCount() && !done; ++l) {
            const auto* sul = static_cast<const fr::TRec_M_STDUDBLINIE*>(lines.GetRecPtr(l));
            // The yield type needs to agree only in its tens here, so 31 and 37 match. The exact
            // number is checked against the yield types further down.
            if (!AnsiSameText(FieldText(sul->SUL_STDAFGRREF), ref) ||
                sul->SUL_UDBTYPENR / 10 != mfb.MFB_FORBRUGSSPEC / 10)
                continue;
            fr::TRec_M_STDAFGR key{};
            std::string kilde;
            char niveau = 0;
            SplitNormRef(FieldText(sul->SUL_STDAFGRREF), key.SAF_NORMNR, key.SAF_PARTINR, niveau, kilde);
            key.SAF_NIVEAU[0] = niveau;
            PutFieldText(key.SAF_KILDE, kilde);
            key.SAF_NORMTID = sul->SUL_STDAFGRTID;
            int32_t index = 0;
            // FindByKey returns true when the standard crop is missing. When found, it has filled
            // in the end date, which decides whether the line applies at the start of the harvest
            // year.
            if (stdAfgr.FindByKey(&key, index) || !DateInPeriod(start, key.SAF_NORMTID, key.SAF_SLUTTID))
                continue;
            for (int32_t t = 1; t <= types.RecCount() && !done; ++t) {
                const auto* udb = static_cast<const fr::TRec_M_UDBTYPE*>(types.GetRecPtr(t));
                if (udb->UDB_NORMNR != mfb.MFB_FORBRUGSSPEC ||
                    !DateInPeriod(start, udb->UDB_NORMTID, udb->UDB_SLUTTID) ||
                    FieldText(udb->UDB_BEHANDLING) != "N")
                    continue;
                TMarkForbrugPost row;
                fr::TRec_M_MARKFORBRUGSPAKKE mfp;
                fr::TRec_M_BEHANDLING bhd;
                SkafMFPogBHD(mfb.MFB_ID, c, y, mfp, bhd);
                row.Aar = y;
                row.MarkNr = post.MarkNr;
                row.DelmarkNr = post.DelmarkNr;
                row.BehandlingsAreal = bhd.BHD_AREAL;
                row.BehandlingsDato = bhd.BHD_DATO;
                row.MarkForbrug = mfb;
                // A yield given as the norm is stored in the row with the line's standard amount,
                // so readers of the row meet a real figure instead of the marker.
                if (IsNormFloat(mfb.MFB_MAENGDE) && IsSet(sul->SUL_MAENGDE))
                    row.MarkForbrug.MFB_MAENGDE = sul->SUL_MAENGDE;
                if (TreatedShareUnknown(bhd, post.Areal)) {
                    SetOrganicNMissing(row);
                    Append(udbytte_, &row);
                    done = true;
                    continue;
                }
                // Amount times dry matter times N content over 100: 5000 * 0.85 * 2 / 100 gives
                // 85. If one of the three is missing, n stays 0.
                double n = 0;
                if (IsNormFloat(mfb.MFB_MAENGDE)) {
                    if (IsSet(sul->SUL_MAENGDE)) {
                        if (IsSet(sul->SUL_TORSTOFPRENHED) && IsSet(sul->SUL_N_INDHOLD))
                            n = sul->SUL_TORSTOFPRENHED * sul->SUL_N_INDHOLD * sul->SUL_MAENGDE / 100;
                    }
                } else if (IsSet(mfb.MFB_MAENGDE) && IsSet(sul->SUL_TORSTOFPRENHED) &&
                           IsSet(sul->SUL_N_INDHOLD)) {
                    n = sul->SUL_TORSTOFPRENHED * mfb.MFB_MAENGDE * sul->SUL_N_INDHOLD / 100;
                }
                // Spreads the treated part over the sub-field: 85 from a treatment of 2 on an area
                // of 5 becomes 34. An area of 0 is left out, which also avoids dividing by it.
                if (post.Areal > 0)
                    n = n * bhd.BHD_AREAL / post.Areal;
                const double immob = IsSet(sul->SUL_IMMOBILISERET_N) ? sul->SUL_IMMOBILISERET_N * n : 0;
                // What is immobilised is added to the two organic parts and taken off again in
                // Immob1 and Immob2, so the four sum to n. With n 34 and immob 3.4, the organic
                // parts make 37.4 and the others -3.4.
                if (IsSet(sul->SUL_PROD_ORG_N)) {
                    row.OrgN1 = sul->SUL_PROD_ORG_N * n + immob * ImmobFordeling;
                    row.OrgN2 = n * (1 - sul->SUL_PROD_ORG_N) + immob * (1 - ImmobFordeling);
                }
                row.Immob1 = -immob * ImmobFordeling;
                row.Immob2 = (1 - ImmobFordeling) * -immob;
                Append(udbytte_, &row);
                done = true;
            }
        }
    }
}

// Adds one row for each consumption of type 40, taking the organic N per unit from the manure
// event it refers to. Unlike the yields, a consumption without a matching event still gets a row.
void TBeregnBehov::BeregnHusdyrGdnN(const TBeregnPost& post) {
    const fr::TRec_M_MARKAFGR& maf = post.MarkAfgr;
    const int32_t y = maf.MAF_HOSTAAR;
    std::vector<int32_t> list;
    SkafMFBListe(maf.MAF_ID, post.MarkAfgrPos, ForbrugsTypeMask({40}), y, list);
    auto& consumptions = TableBuffer<TDBBMarkForbrug>(M_MARKFORBRUG);
    auto& events = TableBuffer<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND);
    for (int32_t c : list) {
        fr::TRec_M_MARKFORBRUG mfb;
        consumptions.Get(c, y, &mfb);
        fr::TRec_M_MARKFORBRUGSPAKKE mfp;
        fr::TRec_M_BEHANDLING bhd;
        SkafMFPogBHD(mfb.MFB_ID, c, y, mfp, bhd);
        // For this type the reference text holds the number of a manure event, not a norm
        // reference.
        const int32_t id = StrToIntOrMissing(FieldText(mfb.MFB_FORBRUGSTYPEREF).c_str());
        fr::TRec_M_HUSDYRGDNHAEND ghn;
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_HUSDYRGDNHAEND, &ghn);
        ghn.GHN_ID = id;
        ghn.GHN_STARTDATO = bhd.BHD_DATO;
        int32_t index = 0;
        double perUnit = 0, firstShare = 0, immobShare = 0;
        if (events.FindAnyYear(&ghn, index)) {
            // Logged rather than shown, so a batch conversion goes on; the row gets zero values.
            engine_.NoegletalLog("TabHusdyrGdnHaend har ingen post med ID = " + S(id));
        } else {
            const double n = std::fabs(ghn.GHN_N), nh4 = std::fabs(ghn.GHN_NH4_N),
                         m = std::fabs(ghn.GHN_MAENGDE);
            // Organic N is total N less ammonium N. With N 120, ammonium 80 and amount 20 it is 40
            // / 20 = 2 per unit; an ORGN1 of 10 makes the first share 0.25. Without a positive
            // amount or remainder the factors stay 0, which also prevents a division by zero.
            if (n != 0 && m > 0 && n - nh4 > 0) {
                perUnit = (n - nh4) / m;
                firstShare = std::fabs(ghn.GHN_ORGN1) / (n - nh4);
                immobShare = std::fabs(ghn.GHN_IMMOB) / (n - nh4);
            }
        }
        TMarkForbrugPost row;
        row.Aar = y;
        row.MarkNr = post.MarkNr;
        row.DelmarkNr = post.DelmarkNr;
        row.BehandlingsAreal = bhd.BHD_AREAL;
        row.BehandlingsDato = bhd.BHD_DATO;
        row.MarkForbrug = mfb;
        // Tested before any figure is made, so it also applies when the event was not found: the
        // row is then missing rather than zero.
        if (TreatedShareUnknown(bhd, post.Areal)) {
            SetOrganicNMissing(row);
        } else {
            double organic = IsSet(mfb.MFB_MAENGDE) ? mfb.MFB_MAENGDE * perUnit : 0;
            // Continuing with 2 per unit, an amount of 30 gives 60, and a treatment of 2 on an
            // area of 5 brings it to 24. A first share of 0.25 puts 6 in OrgN1 and 18 in OrgN2
            // before the immobilised N is added.
            if (post.Areal > 0)
                organic = organic * bhd.BHD_AREAL / post.Areal;
            const double immob = organic * immobShare;
            row.OrgN1 = organic * firstShare + immob * ImmobFordeling;
            row.OrgN2 = (1 - firstShare) * organic + (1 - ImmobFordeling) * immob;
            row.Immob1 = -immob * ImmobFordeling;
            row.Immob2 = (1 - ImmobFordeling) * -immob;
        }
        Append(husdyrGdn_, &row);
    }
}

} // namespace kv
