// The soil-type group rules and the figures that read a sub-field's layers for them.
#include "fieldplan/keyfigures/jb_grupper.h"

#include <algorithm>
#include <cstring>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Throws instead of handing out a null pointer, so callers use the reference unchecked. The
// figures' constructors subscribe through it, so a table that is not loaded stops them at
// construction.
template <class T> T& Buf(ODBCTableNo table) {
    T* b = BufferOf<T>(SlotOfTable(table));
    if (b == nullptr)
        throw EKvFatalErr(std::string("Jordbundsgrupper: tabellen ") + ODBCTableNames[table] +
                          " er ikke indlæst");
    return *b;
}

std::string S(int32_t v) {
    return std::to_string(v);
}

bool In(int32_t v, std::initializer_list<int32_t> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}
// Both ends belong to the range.
bool Between(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}
// All four layers must match. A layer left at MissingInt makes the test fail, so the rules for
// years before 2004 need all four layers read.
bool AllIn(const TJBLag& jb, std::initializer_list<int32_t> set) {
    return std::all_of(jb.begin(), jb.end(), [&](int32_t v) { return In(v, set); });
}
bool AllBetween(const TJBLag& jb, int32_t lo, int32_t hi) {
    return std::all_of(jb.begin(), jb.end(), [&](int32_t v) { return Between(v, lo, hi); });
}

// The lower bound handed to the searches for soil layers and field years, which go back from the
// year asked for.
constexpr int32_t FirstSoilYear = 1901;

} // namespace

// Reduces the layers to one JB number. From 2004 the top layer decides alone; before that the
// tests run from uniform profiles to mixed ones, and the first match wins.
int32_t JBnrGrundlForProgRule(const TJBLag& jb, int32_t year) {
    if (year >= 2004)
        return jb[0];
    // When all four layers lie within one of these sets the top layer stands for the profile: {5,
    // 6, 7, 10} gives 5.
    if (AllIn(jb, {1, 3}) || AllIn(jb, {2, 4}) || AllIn(jb, {11, 12}) || AllBetween(jb, 5, 10))
        return jb[0];
    // Must stay ahead of the tests on layer four: {1, 1, 3, 6} gives 3 here but would give 4 at
    // the next one.
    if (In(jb[2], {1, 3}))
        return 3;
    // {1, 3, 2, 7} gives 4 because both upper layers are 1 or 3; {2, 2, 2, 7} fails on them and
    // gets 6 from the next test.
    if (Between(jb[3], 5, 10) && In(jb[0], {1, 3}) && In(jb[1], {1, 3}))
        return 4;
    if (Between(jb[3], 5, 10))
        return 6;
    return 4;
}

// Numbers 10 to 12 pass through as groups of their own, so whoever uses this group must handle
// them beside 1 to 3. Any other number outside 1 to 12 gives MissingInt.
int32_t JBGruppeLag1Rule(int32_t jb1) {
    if (In(jb1, {1, 3}))
        return 1;
    if (In(jb1, {2, 4}))
        return 2;
    if (Between(jb1, 5, 9))
        return 3;
    if (Between(jb1, 10, 12))
        return jb1;
    return MissingInt;
}

// Works in three periods: up to 1999 with groups 1 to 3, from 2000 with group 4 added, and from
// 2004 with group 5 added and the top layer alone deciding. Every path ends in a group, so
// MissingInt is not among the results.
int32_t JBGruppeLovRule(const TJBLag& jb, int32_t year) {
    if (year >= 2004) {
        const int32_t j = jb[0];
        if (In(j, {1, 3}))
            return 1;
        if (In(j, {2, 4}))
            return 2;
        if (Between(j, 10, 12))
            return 4;
        if (In(j, {5, 6}))
            return 3;
        if (Between(j, 7, 9))
            return 5;
        // A number outside 1 to 12, such as 0, also ends in group 2, so the result does not reveal
        // an unknown soil.
        return 2;
    }
    if (AllIn(jb, {1, 3}))
        return 1;
    // Before 2000 these four numbers may be mixed freely, so {11, 12, 11, 12} gives 2. From 2000
    // the pairs are tested apart and the same layers give 4.
    if (year < 2000 && AllIn(jb, {2, 4, 11, 12}))
        return 2;
    if (year >= 2000 && AllIn(jb, {2, 4}))
        return 2;
    if (year >= 2000 && AllIn(jb, {11, 12}))
        return 4;
    // Number 10 counts towards group 3 here, whereas from 2004 it belongs to group 4.
    if (AllBetween(jb, 5, 10))
        return 3;
    if (In(jb[2], {1, 3}))
        return 1;
    // A mixed profile such as {2, 4, 11, 12} in 2001 ends here with 2, the group it also had in
    // 1999 through the joint test above.
    if (!Between(jb[3], 5, 10))
        return 2;
    if (In(jb[0], {1, 3}) && In(jb[1], {1, 3}))
        return 2;
    return 3;
}

// The meaning of g changes with the year: the layer-1 group up to 1997, the regulation group
// afterwards. That is why 10 to 12 are accepted in the first part and 4 and 5 in the second.
int32_t JBGruppeMaxNRule(int32_t g, int32_t year) {
    if (year <= 1997) {
        if (Between(g, 1, 3))
            return g;
        return Between(g, 10, 12) ? 2 : MissingInt;
    }
    if (g == 1 || g == 3)
        return g;
    if (g == 2 || g == 4)
        return 2;
    // The condition covers both the year and the group: 5 stays 5 from 2004 and gives MissingInt
    // in 1998 to 2003.
    return year >= 2004 && g == 5 ? 5 : MissingInt;
}

// MissingInt and unknown are separate answers. Groups 10 to 12 before 1997 give MissingInt with
// unknown false, so the caller stays silent, while a group such as 13 also sets unknown and gets
// logged.
int32_t JBGruppeGeoNMinRule(int32_t g, int32_t year, bool irrigated, bool& unknown) {
    unknown = false;
    if (year > 1997) {
        // Has to come before the plain groups, which would otherwise return 1 or 2 for an
        // irrigated sub-field.
        if (irrigated && (g == 1 || g == 2))
            return 6;
        if (Between(g, 1, 3))
            return g;
        unknown = true;
        return MissingInt;
    }
    // Irrigation counts from 1997: an irrigated group 2 gives 6 in 1997 but stays 2 in 1996.
    if (year == 1997 && irrigated && (g == 1 || g == 2))
        return 6;
    if (Between(g, 1, 3))
        return g;
    if (Between(g, 10, 12))
        return year == 1997 ? 2 : MissingInt;
    unknown = true;
    return MissingInt;
}

// The three lists share no number and together cover 1 to 44, so their order does not matter. A
// number moved from one list to another must be taken out of the first.
int32_t PrognoseOmraade(int32_t grid) {
    if (In(grid, {14, 24, 25, 32, 39, 41, 42, 43}))
        return 1;
    if (In(grid, {1, 2, 4, 5, 7, 8, 9, 12, 13, 18, 19, 20, 26, 27, 31, 33, 34, 37, 38, 40}))
        return 2;
    if (In(grid, {3, 6, 10, 11, 15, 16, 17, 21, 22, 23, 28, 29, 30, 35, 36, 44}))
        return 3;
    return MissingInt;
}

TntJBFigure::TntJBFigure(TKeyFigureEngine& engine, std::string name, bool hostMember)
    : TNoegleTal(engine, std::move(name)) {
    // These are the buffers FindField and Layers read, so a change in them has to reach the
    // figure. A subclass that reads further tables subscribes to them itself.
    for (ODBCTableNo t : {M_DELMARKAAR, M_DELMARK, M_BONITET})
        Subscribe(Buf<TKvBuffer>(t));
    if (hostMember)
        engine.Host().Add(*this);
}

// The key members are tied in by reference because Recalculate takes no arguments and reads the
// pair from them. Nothing else in the class sets them, so figures are asked through here and not
// by calling Recalculate.
int32_t TntJBFigure::ValueForYear(int32_t delmarkId, int32_t year) {
    return answers_.Value(*this, {delmarkId, year}, std::tie(delmarkId_, year_), value_);
}

// The base call comes last on purpose: if Compute throws, it is not reached, and the figure stays
// dirty instead of holding a value that was not calculated.
void TntJBFigure::Recalculate() {
    value_ = Compute(delmarkId_, year_);
    TNoegleTal::Recalculate();
}

bool TntJBFigure::FindField(int32_t delmarkId, int32_t year, bool needYearRow, int32_t& markId,
                            fr::TRec_M_DELMARKAAR* yearRow) {
    if (needYearRow) {
        fr::TRec_M_DELMARKAAR dma{};
        dma.DMA_DELMARK_ID = delmarkId;
        dma.DMA_HOSTAAR = year;
        int32_t index = 0;
        // Find answers true when there is no such row; on a hit it fills the record in place. The
        // same holds for the other Find calls here.
        if (Buf<TDBBDelmarkAar>(M_DELMARKAAR).Find(&dma, index)) {
            Log(Format(Translate("¤0 DelMark(år) ID %0:s Høstår %1:s findes ikke!"),
                       {S(delmarkId), S(year)}));
            return false;
        }
        // Written on a hit only; when the row is missing the caller's record is left as it was.
        if (yearRow != nullptr)
            *yearRow = dma;
    }
    fr::TRec_M_DELMARK dmk{};
    dmk.DMK_ID = delmarkId;
    int32_t index = 0;
    if (Buf<TDBBDelmark>(M_DELMARK).Find(&dmk, index)) {
        Log(Format(Translate("¤0 DelMark ID %0:s (Høstår %1:s) findes ikke!"), {S(delmarkId), S(year)}));
        return false;
    }
    markId = dmk.DMK_MARK_ID;
    return true;
}

// Layers beyond count stay MissingInt. A count of 1 is therefore enough just where the rule looks
// at jb[0] alone, which for the four-layer rules means from 2004.
TJBLag TntJBFigure::Layers(int32_t markId, int32_t year, int count) {
    TJBLag jb{MissingInt, MissingInt, MissingInt, MissingInt};
    for (int layer = 1; layer <= count; ++layer) {
        fr::TRec_M_BONITET bon;
        // The record is set up anew for each layer, and the field id follows afterwards because
        // the set-up would overwrite it.
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_BONITET, &bon);
        bon.BON_MARK_ID = markId;
        SkafMarkensJordlag(bon, year, FirstSoilYear, layer);
        jb[static_cast<size_t>(layer - 1)] = bon.BON_JB_NUMMER;
    }
    return jb;
}

int32_t TntJBnrGrundlForProg::Compute(int32_t delmarkId, int32_t year) {
    int32_t markId = MissingInt;
    if (!FindField(delmarkId, year, false, markId))
        return MissingInt;
    // The count follows the same year limit as the rule; the two must be changed together.
    return JBnrGrundlForProgRule(Layers(markId, year, year >= 2004 ? 1 : 4), year);
}

int32_t TntJBGruppe_lag1::Value(int32_t delmarkId) {
    return ValueForYear(delmarkId, Engine().Host().Aar());
}

int32_t TntJBGruppe_lag1::Compute(int32_t delmarkId, int32_t year) {
    int32_t markId = MissingInt;
    // Unlike the regulation group, this one insists on the sub-field-year row: without it the
    // answer is MissingInt and a log line.
    if (!FindField(delmarkId, year, true, markId))
        return MissingInt;
    const int32_t jb1 = Layers(markId, year, 1)[0];
    const int32_t g = JBGruppeLag1Rule(jb1);
    if (IsMissingInt(g))
        Log(Format(
            Translate(
                "¤0 Bonitet for DelMark ID %0:s Høstår %1:s og Jordlag = 1, Ukendt jordbundsnummer = %2:s"),
            {S(delmarkId), S(year), S(jb1)}));
    return g;
}

int32_t TntJBGruppe_lov::Value(int32_t delmarkId) {
    return ValueForYear(delmarkId, Engine().Host().Aar());
}

int32_t TntJBGruppe_lov::Compute(int32_t delmarkId, int32_t year) {
    int32_t markId = MissingInt;
    // No sub-field-year row is asked for, so the group can be had for a year in which the
    // sub-field has none.
    if (!FindField(delmarkId, year, false, markId))
        return MissingInt;
    return JBGruppeLovRule(Layers(markId, year, year >= 2004 ? 1 : 4), year);
}

TntJBGruppe_GeoNMin::TntJBGruppe_GeoNMin(TKeyFigureEngine& engine, std::string name)
    : TntJBFigure(engine, std::move(name), true) {
    Subscribe(Buf<TKvBuffer>(M_MARKAAR));
}

int32_t TntJBGruppe_GeoNMin::Compute(int32_t delmarkId, int32_t year) {
    // Answered before any look-up, so a year of zero or below leaves no log line.
    if (year <= 0)
        return MissingInt;
    // The group comes from another figure, which keeps its own answers and logs under its own
    // name. A year up to 1997 without a sub-field-year row can thus be logged by both.
    const int32_t g = year > 1997 ? Engine().ntJBGruppe_lov().ValueForYear(delmarkId, year)
                                  : Engine().ntJBGruppe_lag1().ValueForYear(delmarkId, year);
    int32_t markId = MissingInt;
    fr::TRec_M_DELMARKAAR dma{};
    if (!FindField(delmarkId, year, true, markId, &dma))
        return MissingInt;
    fr::TRec_M_MARKAAR maa;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_MARKAAR, &maa);
    SkafMarkAar(maa, markId, year, FirstSoilYear);
    bool unknown = false;
    // Irrigation stands in the sub-field-year row, which is why FindField was told to require it.
    const int32_t result = JBGruppeGeoNMinRule(g, year, IsJa(dma.DMA_VANDING[0]), unknown);
    if (unknown)
        Log(Format(Translate(year > 1997
                                 ? "¤0 Ukendt kombination af jordbundsgruppe for lov = %0:s og HøstÅr %1:s"
                                 : "¤0 Ukendt kombination af jordbundsgruppe for lag1 = %0:s og HøstÅr %1:s"),
                   {S(g), S(year)}));
    return result;
}

// The source changes twice: the layer-1 group up to 1997, the regulation group for 1998 and 1999,
// and from 2000 the JB number itself, grouped here.
int32_t TntJBGruppeProg::Compute(int32_t delmarkId, int32_t year) {
    TKeyFigureEngine& e = Engine();
    if (year <= 1997) {
        const int32_t g = e.ntJBGruppe_lag1().ValueForYear(delmarkId, year);
        if (Between(g, 1, 2))
            return g;
        if (g == 3 || Between(g, 10, 12))
            return 3;
        Log(Format(Translate("¤0 Ukendt jordbundsgruppe for lag1 = %0:s"), {S(g)}));
        return MissingInt;
    }
    if (year <= 1999) {
        const int32_t g = e.ntJBGruppe_lov().ValueForYear(delmarkId, year);
        // In these two years the regulation rule gives 1, 2 or 3, so the log line below is reached
        // when the sub-field was not found.
        if (Between(g, 1, 3))
            return g;
        Log(Format(Translate("¤0 Ukendt jordbundsgruppe for lov = %0:s"), {S(g)}));
        return MissingInt;
    }
    const int32_t jb = e.ntJBnrGrundlForProg().Value(delmarkId, year);
    if (In(jb, {1, 3}))
        return 1;
    if (In(jb, {2, 4}))
        return 2;
    // Numbers 10 to 12 join group 3 here, although the regulation rule puts them in group 4 from
    // 2004.
    if (Between(jb, 5, 12))
        return 3;
    Log(Format(Translate("¤0 Ukendt jordbundsgruppe for lov = %0:s"), {S(jb)}));
    return MissingInt;
}

TntJBGruppe_MaxN::TntJBGruppe_MaxN(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    // The key has three parts, so this figure does not build on TntJBFigure and makes its
    // subscriptions itself.
    for (ODBCTableNo t : {M_DELMARKAAR, M_DELMARK, M_MARKAAR, M_BONITET})
        Subscribe(Buf<TKvBuffer>(t));
}

int32_t TntJBGruppe_MaxN::Value(int32_t delmarkId, int32_t nAfgrTypeId, int32_t year) {
    return answers_.Value(*this, {delmarkId, nAfgrTypeId, year}, std::tie(delmarkId_, nAfgrTypeId_, year_),
                          value_);
}

void TntJBGruppe_MaxN::Recalculate() {
    const int32_t g = year_ > 1997 ? Engine().ntJBGruppe_lov().ValueForYear(delmarkId_, year_)
                                   : Engine().ntJBGruppe_lag1().ValueForYear(delmarkId_, year_);
    int32_t result = JBGruppeMaxNRule(g, year_);
    // Irrigation matters for groups 1 and 2, and for any result with a crop type above 4999. An
    // irrigated group 5 in 2004 stays 5 with type 1000 but becomes 6 with type 5000.
    if (result == 1 || result == 2 || nAfgrTypeId_ > 4999) {
        fr::TRec_M_DELMARKAAR dma{};
        dma.DMA_DELMARK_ID = delmarkId_;
        dma.DMA_HOSTAAR = year_;
        int32_t index = 0;
        fr::TRec_M_DELMARK dmk{};
        dmk.DMK_ID = delmarkId_;
        // Both negations mean that both rows were found. If either is missing the group stands as
        // it is, without a log line from this figure.
        if (!Buf<TDBBDelmarkAar>(M_DELMARKAAR).Find(&dma, index) &&
            !Buf<TDBBDelmark>(M_DELMARK).Find(&dmk, index)) {
            fr::TRec_M_MARKAAR maa;
            InitRecord(TCatalogueGeneration{FieldGeneration}, M_MARKAAR, &maa);
            SkafMarkAar(maa, dmk.DMK_MARK_ID, year_, FirstSoilYear);
            if (IsJa(dma.DMA_VANDING[0]))
                result = 6;
        }
    }
    value_ = result;
    TNoegleTal::Recalculate();
}

TntPrognoseBetingelser::TntPrognoseBetingelser(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    for (ODBCTableNo t : {M_MARKAFGR, M_MARKAAR, M_DELMARKAAR, M_DELMARK, M_MARK_N_MIN, M_STDAFGR})
        Subscribe(Buf<TKvBuffer>(t));
    engine.Host().Add(*this);
}

bool TntPrognoseBetingelser::Value(int32_t markAfgrId, int32_t year) {
    return answers_.Value(*this, {markAfgrId, year}, std::tie(markAfgrId_, year_), value_);
}

void TntPrognoseBetingelser::Recalculate() {
    // Every condition that fails below simply leaves this false; a true can come from the standard
    // crop's flag alone.
    value_ = false;
    const int32_t y = year_;
    if (y > 0) {
        auto& crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
        // The position is MissingInt when the year has no such crop, and must be tested before it
        // is used to fetch the row.
        const int32_t pos = YearPositionOfId(crops, markAfgrId_, y);
        const auto* crop =
            IsMissingInt(pos) ? nullptr : static_cast<const fr::TRec_M_MARKAFGR*>(crops.RecForYear(pos, y));
        if (crop == nullptr) {
            // A crop of another term is an ordinary false and is not logged, unlike a missing
            // crop.
            Log(Format(Translate("¤0 MarkAfgrøde %0:s Høstår %1:s findes ikke!"), {S(markAfgrId_), S(y)}));
        } else if (crop->MAF_TERMIN == 1) {
            // A copy, so the steps below do not hang on a pointer into the crop buffer.
            const fr::TRec_M_MARKAFGR maf = *crop;
            fr::TRec_M_DELMARK dmk{};
            dmk.DMK_ID = maf.MAF_DELMARK_ID;
            int32_t index = 0;
            if (!Buf<TDBBDelmark>(M_DELMARK).Find(&dmk, index)) {
                auto& fieldYears = Buf<TDBBMarkAar>(M_MARKAAR);
                fr::TRec_M_MARKAAR maa;
                InitRecord(TCatalogueGeneration{FieldGeneration}, M_MARKAAR, &maa);
                SkafMarkAar(maa, dmk.DMK_MARK_ID, y, fieldYears.FirstYear());
                fr::TRec_M_MARK_N_MIN own{};
                own.MNM_MARKAFGR_ID = maf.MAF_ID;
                own.MNM_HOSTAAR = y;
                // The Find must miss: its true means that the crop has no N-min row of its own for
                // the year. Swapping its sense would select exactly the wrong crops.
                if (maa.MAA_STATUS != 3 && IsJa(maa.MAA_GDNPLAN[0]) &&
                    Buf<TDBBMark_N_Min>(M_MARK_N_MIN).Find(&own, index)) {
                    const TDateRec start = HostAarStart(y);
                    fr::TRec_M_STDAFGR saf;
                    try {
                        // The length is bounded by the field size, since the reference may fill
                        // the field without a closing zero.
                        Buf<TDBBStdAfgr>(M_STDAFGR).FindNorm(
                            std::string(maf.MAF_STDAFGRREF,
                                        strnlen(maf.MAF_STDAFGRREF, sizeof maf.MAF_STDAFGRREF)),
                            start, &saf);
                        value_ = IsJa(saf.SAF_NPROGKORREKTION[0]);
                    } catch (const EKvMissingData&) {
                        Log(Format(
                            Translate("¤0 MarkAfgr %0:s: StdAfgr \"%1:s\" Dato %2:s-%3:s-%4:s ikke fundet!"),
                            {S(maf.MAF_ID), FieldText(maf.MAF_STDAFGRREF), S(start.year), S(start.month),
                             S(start.day)}));
                    }
                }
            }
        }
    }
    TNoegleTal::Recalculate();
}

TntEjendomOmraade::TntEjendomOmraade(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    for (ODBCTableNo t : {M_EJENDOMINFO, M_STDKOMMUNE, M_STDOMRAADE})
        Subscribe(Buf<TKvBuffer>(t));
    engine.Host().Add(*this);
}

const TEjendomOmraade& TntEjendomOmraade::Value(int32_t year) {
    // The year inside value_ doubles as the key, so it is already set when Recalculate starts.
    return answers_.Value(*this, year, std::tie(value_.Aar), value_);
}

void TntEjendomOmraade::Recalculate() {
    // The parts are reset one by one; replacing value_ as a whole would wipe the year being
    // calculated. For years up to 1993 this reset is the answer.
    value_.GridElement = MissingInt;
    value_.PrognoseOmraade = MissingInt;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_STDOMRAADE, &value_.StdOmraade);
    const int32_t year = value_.Aar;
    if (year > 1993) {
        auto& info = Buf<TDBBEjendomInfo>(M_EJENDOMINFO);
        fr::TRec_M_EJENDOMINFO eif;
        info.InitRec(&eif);
        // The municipality is the one valid in the host's harvest year, while the year asked for
        // sets the date of the standard area. The answer thus depends on the host, of which this
        // figure is a member.
        eif.EIF_GYLDIGFRA = Engine().Host().Aar();
        int32_t index = 0;
        info.FindValidFrom(&eif, index);
        fr::TRec_M_STDKOMMUNE skm{};
        skm.SKM_KOMMUNENR = eif.EIF_KOMMUNENR;
        // A miss leaves a zeroed row: grid element 0 is in none of the lists, so the area becomes
        // MissingInt and is logged.
        if (Buf<TDBBStdKommune>(M_STDKOMMUNE).Find(&skm, index))
            skm = fr::TRec_M_STDKOMMUNE{};
        value_.GridElement = skm.SKM_GRIDELEMENT;
        value_.PrognoseOmraade = PrognoseOmraade(skm.SKM_GRIDELEMENT);
        if (IsMissingInt(value_.PrognoseOmraade))
            Log(Format(Translate("¤0 Ukendt Grid-nummer = %0:s i Kommune nr %1:s (%2:s)"),
                       {S(skm.SKM_GRIDELEMENT), S(eif.EIF_KOMMUNENR), FieldText(skm.SKM_KOMMUNETEKST)}));
        try {
            Buf<TDBBStdOmraade>(M_STDOMRAADE)
                .GetByNormNo(eif.EIF_KOMMUNENR, NormDateToDate(801, year - 1), &value_.StdOmraade);
        } catch (const EKvMissingData&) {
            // The row is set up again in case the failed look-up left something in it. Grid
            // element and prognosis area keep their values, and nothing is logged.
            InitRecord(TCatalogueGeneration{FieldGeneration}, M_STDOMRAADE, &value_.StdOmraade);
        }
    }
    TNoegleTal::Recalculate();
}

} // namespace kv
