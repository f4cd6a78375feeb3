// The yield-norm figures: regulation rows by PLD crop number and soil-type group, the realised
// main-product harvest, and their area-weighted averages.
#include "fieldplan/keyfigures/udb_norm.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/beregn_behov.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/keyed_records.h"
#include "fieldplan/keyfigures/n_norm_regler.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Sets the regulation's yield norms against the harvest that was registered, for one crop, for one
// documentation group or for a list of crops. A request is first compared with the last arguments
// and the dirty state, then handed to the kept answers; where those need a new result, Recalculate
// empties the old one and Compute fills it. Compute finds the regulation row by crop number, date,
// quota factors and soil-type group, sums area-weighted amounts through AddHoest, and divides by
// the area last. The single-crop and list figures load the calculation records before they ask for
// an answer, because the choice of norm reads them. That choice also leaves a number in the
// engine, which is stored with the answer and set again when the answer is reused.
std::string S(int32_t v) {
    return std::to_string(v);
}

// The crop of the id in the year with its position; nullopt when there is none.
std::optional<fr::TRec_M_MARKAFGR> Crop(int32_t id, int32_t year, int32_t& pos) {
    auto& crops = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    // The position goes back to the caller as well, since DelmarkAar needs it to follow the father
    // link.
    pos = YearPositionOfId(crops, id, year);
    if (IsMissingInt(pos))
        return std::nullopt;
    fr::TRec_M_MARKAFGR maf;
    crops.Get(pos, year, &maf);
    return maf;
}

// A reference without a norm at the start of the harvest year ends in EKvMissingData from
// FindNorm, so the caller must be ready for it. AddHoest handles it per consumption, while
// TntUdbNorm lets it leave the computation.
fr::TRec_M_STDAFGR StdAfgr(const std::string& ref, int32_t year) {
    fr::TRec_M_STDAFGR saf;
    TableBuffer<TDBBStdAfgr>(M_STDAFGR).FindNorm(ref, HostAarStart(year), &saf);
    return saf;
}

// Works only on rows from SkafPLDBekendtgorelse, which marks a failed search by a missing norm
// number.
bool Found(const fr::TRec_M_PLDBEKENDTGORELSE& r) {
    return !IsMissingInt(r.BKG_NORMNR);
}

// The documentation group of the PLD crop number's regulation row valid on date; MissingInt when
// there is none.
int32_t DokGruppe(int32_t pldNr, const TDateRec& date) {
    fr::TRec_M_PLDBEKENDTGORELSE r;
    try {
        TableBuffer<TDBBPLDBekendtgorelse>(M_PLDBEKENDTGORELSE).GetByNormNo(pldNr, date, &r);
    } catch (const EKvMissingData&) {
        return MissingInt;
    }
    return r.BKG_DOK_GRP_NR;
}

// One standard crop as looked up once per computation. The PLD number and group may come from
// another year's norm than the crop itself, as TntUdbPLDAfgr replaces them.
struct TArealAfgr {
    std::string NormRef;
    int32_t PldAfgrNr;
    int32_t DokGrpNr;
    std::string SogeTekst;
};

// Lives for one computation. Find and AddStdAfgr hand out addresses inside the vector, so an entry
// may be used only until the next one is added; the callers drop it at the end of each loop pass.
class TArealAfgrList {
public:
    TArealAfgr* Find(const std::string& ref) {
        for (TArealAfgr& a : list_)
            if (a.NormRef == ref)
                return &a;
        return nullptr;
    }
    TArealAfgr& AddStdAfgr(TKeyFigureEngine& engine, const std::string& ref, const fr::TRec_M_STDAFGR& saf) {
        // The group is taken at the start of the host's year, not of the year being computed.
        // TntUdbPLDAfgr therefore sets the group again from its norm year.
        list_.push_back({ref, saf.SAF_PLD_AFGRNR,
                         DokGruppe(saf.SAF_PLD_AFGRNR, HostAarStart(engine.Host().Aar())),
                         FieldText(saf.SAF_SOGETEKST)});
        return list_.back();
    }

private:
    std::vector<TArealAfgr> list_;
};

// Keeps the status and area of a sub-field so that further crops on it need no new search. The
// area still counts once per crop: two crops on a sub-field of area 5 add 10.
struct TDelmarkEntry {
    int32_t MarkId;
    int32_t DelmarkId;
    int32_t Status;
    double Areal;
};

class TDelmarkList {
public:
    TDelmarkEntry* Find(int32_t delmarkId) { return list_.Find(delmarkId); }
    TDelmarkEntry& Add(TDelmarkEntry e) { return list_.Add(e.DelmarkId, e); }

private:
    TKeyedRecords<int32_t, TDelmarkEntry> list_;
};

// The status of the sub-field's field in the year (searched back to the first field year);
// MissingInt when it has none.
int32_t MarkStatus(int32_t delmarkId, int32_t year, int32_t& markId) {
    markId = MissingInt;
    fr::TRec_M_DELMARK dmk{};
    dmk.DMK_ID = delmarkId;
    int32_t index = 0;
    // Find returns true when there is no such row, as the other buffer searches here do.
    if (TableBuffer<TDBBDelmark>(M_DELMARK).Find(&dmk, index))
        return MissingInt;
    // Set before the year search, so the caller gets the field even when that field has no year
    // row.
    markId = dmk.DMK_MARK_ID;
    auto& years = TableBuffer<TDBBMarkAar>(M_MARKAAR);
    fr::TRec_M_MARKAAR maa{};
    maa.MAA_MARK_ID = dmk.DMK_MARK_ID;
    if (years.FindBackward(&maa, index, year, years.FirstYear()))
        return MissingInt;
    return maa.MAA_STATUS;
}

} // namespace

fr::TRec_M_PLDBEKENDTGORELSE InitPLDNoegle(TKeyFigureEngine& engine, int32_t normNr, const TDateRec& date,
                                           int32_t jbGruppe) {
    fr::TRec_M_PLDBEKENDTGORELSE key;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_PLDBEKENDTGORELSE, &key);
    key.BKG_NORMNR = normNr;
    key.BKG_NORMTID = date;
    // The quota factors follow the date passed in. When TntUdbPLDAfgr asks with its norm year, the
    // factors are those of the norm year and not of the crop year.
    const fr::TRec_M_STDOMRAADE& area = engine.ntEjendomOmraade().Value(DatoToHostAar(date)).StdOmraade;
    key.BKG_KVOTE_FAKTOR1 = area.SOM_KVOTEFAKTOR1_OMRAADE;
    key.BKG_KVOTE_FAKTOR2 = area.SOM_KVOTEFAKTOR2_OMRAADE;
    key.BKG_JBGRUPPE = jbGruppe;
    return key;
}

fr::TRec_M_PLDBEKENDTGORELSE SkafPLDBekendtgorelse(TKeyFigureEngine& engine, int32_t normNr,
                                                   const TDateRec& date, int32_t jbGruppe) {
    // The same record is the search key going in and the found row coming out.
    fr::TRec_M_PLDBEKENDTGORELSE r = InitPLDNoegle(engine, normNr, date, jbGruppe);
    int32_t index = 0;
    if (TableBuffer<TDBBPLDBekendtgorelse>(M_PLDBEKENDTGORELSE).Find(&r, index)) {
        // The key still holds the norm number searched for, so without this reset Found would take
        // a failed search for a row.
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_PLDBEKENDTGORELSE, &r);
        r.BKG_NORMNR = MissingInt;
    }
    return r;
}

TntUdbFigure::TntUdbFigure(TKeyFigureEngine& engine, std::string name) : TNoegleTal(engine, std::move(name)) {
    for (ODBCTableNo t : {M_MARKAFGR, M_DELMARKAAR, M_MARKAAR, M_DELMARK, M_BEHANDLING, M_MARKFORBRUGSPAKKE,
                          M_MARKFORBRUG, M_STDAFGR, M_STDUDBLINIE, M_ENHEDER, M_PLDBEKENDTGORELSE})
        Subscribe(TableBuffer<TKvBuffer>(t));
    Subscribe(engine.ntJBGruppe_MaxN());
    Subscribe(engine.ntEjendomOmraade());
    // ValgtNorm picks the norm from these records, so a change in them can change the result.
    Subscribe(engine.BeregnBehov().RecordsBasis());
    engine.Host().Add(*this);
}

void TntUdbFigure::TGlobals::Apply(TKeyFigureEngine& engine) const {
    // An empty value means the computation looked up no norm, and the engine's number then stays
    // as it is.
    if (SidstFundneNormNr)
        engine.SidstFundneNormNr = *SidstFundneNormNr;
}

// Walks the crop's yield consumptions and resolves each to its standard crop, yield line and
// treatment. The caller must first set r.EnhedId, the target unit, and r.RealUdb to 0, because a
// sum that starts as missing stays missing. The result is a total; the callers divide it by the
// area afterwards.
void TntUdbFigure::AddHoest(const fr::TRec_M_MARKAFGR& maf, int32_t year, int32_t jbGruppe, const THoest& how,
                            TntUdbGnsPLDResult& r) {
    std::vector<int32_t> list;
    SkafMFBListe(maf.MAF_ID, MissingInt, MaskUdbytte, year, list);
    auto& consumptions = TableBuffer<TDBBMarkForbrug>(M_MARKFORBRUG);
    auto& lines = TableBuffer<TDBBStdUdbLinie>(M_STDUDBLINIE);
    auto& units = TableBuffer<TDBBEnheder>(M_ENHEDER);
    for (int32_t c : list) {
        try {
            fr::TRec_M_MARKFORBRUG mfb;
            consumptions.Get(c, year, &mfb);
            const std::string ref = FieldText(mfb.MFB_FORBRUGSTYPEREF);
            const fr::TRec_M_STDAFGR saf = StdAfgr(ref, year);
            fr::TRec_M_STDUDBLINIE sul{};
            PutFieldText(sul.SUL_STDAFGRREF, ref);
            // Takes the date of the norm just found, so the yield line belongs to the same version
            // of the standard crop.
            sul.SUL_STDAFGRTID = saf.SAF_NORMTID;
            sul.SUL_UDBTYPENR = mfb.MFB_FORBRUGSSPEC;
            int32_t index = 0;
            // True means not found. The consumption is then logged and left out, and the sum stays
            // known.
            if (lines.FindPKIgnoreLastDigit(&sul, index)) {
                Log(Format(
                    Translate("¤0 MarkAfgr %0:s: StdUdbLinie ikke fundet: %1:s, %2:s NormTid %3:s-%4:s-%5:s"),
                    {S(maf.MAF_ID), ref, S(mfb.MFB_FORBRUGSSPEC), S(saf.SAF_NORMTID.year),
                     S(saf.SAF_NORMTID.month), S(saf.SAF_NORMTID.day)}));
                continue;
            }
            if (!IsJa(sul.SUL_PRODUKTTYPE[0]))
                continue;
            // An amount marked as norm stands for the standard amount on the yield line; otherwise
            // the registered amount is used.
            const double amount = IsNormFloat(mfb.MFB_MAENGDE) ? sul.SUL_MAENGDE : mfb.MFB_MAENGDE;
            fr::TRec_M_MARKFORBRUGSPAKKE mfp;
            fr::TRec_M_BEHANDLING bhd;
            SkafMFPogBHD(mfb.MFB_ID, c, year, mfp, bhd);
            double factor = 1;
            // Equal units need no conversion and keep factor 1, without reading the unit table. A
            // missing target unit is accepted as equal only when the caller asks for it, which
            // TntUdbNorm alone does.
            if (!(r.EnhedId == saf.SAF_UDBENHED_ID || (how.MissingUnitIsOne && IsMissingInt(r.EnhedId)))) {
                fr::TRec_M_ENHEDER from{}, to{};
                // A unit that does not exist reaches no other: the harvest is as unusable as one
                // in an incompatible unit, and must not stop the conversion.
                bool known = true;
                try {
                    units.GetById(saf.SAF_UDBENHED_ID, &from);
                } catch (const EKvMissingData&) {
                    known = false;
                }
                try {
                    units.GetById(r.EnhedId, &to);
                } catch (const EKvMissingData&) {
                    known = false;
                }
                if (known && from.ENH_BASISENHED_ID == to.ENH_BASISENHED_ID) {
                    // Two units convert only through a shared base unit. With factors 100 and 1000
                    // the result is 0.1, so an amount of 50 on a treated area of 2 adds 50 * 2 *
                    // 0.1 = 10.
                    factor = UndefDiv(from.ENH_FAKTOR, to.ENH_FAKTOR);
                } else {
                    factor = MissingFloat;
                    std::string text =
                        Translate("¤0 StdAfgrøde \"%0:s\" %1:s Udbyttetype %2:s Høstår %3:s JBGruppe "
                                  "%4:s enhed %5:s inkompatibel med PLD_Bekendtgørelse! ");
                    // The text ends in a blank that TntUdbPLDAfgr leaves out of its log line and
                    // the other two figures keep.
                    if (!how.TrailingBlank && !text.empty() && text.back() == ' ')
                        text.pop_back();
                    Log(Format(text, {FieldText(saf.SAF_NAVN), ref, S(mfb.MFB_FORBRUGSSPEC), S(year),
                                      S(jbGruppe), FieldText(to.ENH_BETEGNELSE)}));
                }
            }
            // A harvest the regulation's unit cannot take leaves the whole sum unknown.
            if (IsMissingFloat(factor) || IsMissingFloat(r.RealUdb))
                r.RealUdb = MissingFloat;
            else
                UndefInc(r.RealUdb, UndefMul(UndefMul(amount, bhd.BHD_AREAL), factor));
        } catch (const std::exception& e) {
            if (how.ExceptionNr == 0)
                throw;
            // What earlier consumptions added stays in r.RealUdb; only the failing one is left
            // out.
            Log(Format(Translate("¤0 Exception(%0:d): \"%1:s\""), {how.ExceptionNr, std::string(e.what())}));
        }
    }
}

bool TntUdbFigure::DelmarkAar(int32_t mafPos, const fr::TRec_M_MARKAFGR& maf, int32_t year,
                              fr::TRec_M_DELMARKAAR& dma, bool& counts) {
    auto& crops = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    const int32_t pos = crops.GetFather(crops.FatherRef(), mafPos, year);
    if (IsMissingInt(pos)) {
        Log(Format(Translate("¤0 DelMark(år) ID %0:s Høstår %1:s findes ikke!"),
                   {S(maf.MAF_DELMARK_ID), S(year)}));
        return false;
    }
    TableBuffer<TDBBDelmarkAar>(M_DELMARKAAR).Get(pos, year, &dma);
    int32_t markId = 0;
    // A field with no row for the year or earlier has a missing status, which differs from 3, so
    // its sub-field counts.
    counts = MarkStatus(maf.MAF_DELMARK_ID, year, markId) != 3;
    return true;
}

int32_t TntUdbFigure::ValgtNorm(const fr::TRec_M_MARKAFGR& maf, int32_t pldNr) {
    TBeregnBehov& bb = Engine().BeregnBehov();
    // While the records are being loaded they can't be asked, so the crop's own number is used.
    // This is why the load state is part of the key of the figures that call this method.
    if (bb.Busy())
        return pldNr;
    const int32_t first = bb.FirstPostOfDelmark(maf.MAF_DELMARK_ID);
    if (first == 0)
        return pldNr;
    int32_t valgt = 0, nBehov = 0;
    // The chosen number is read from the engine's SidstFundneNormNr, where the look-up leaves it;
    // the two output arguments are not used.
    const bool found = UdbytteNormForPost(Engine(), bb.Post(first), pldNr, valgt, nBehov);
    // Stored even when the rules find nothing, so that a reused answer leaves the engine as this
    // computation did. With several crops the last look-up wins.
    globals_.SidstFundneNormNr = Engine().SidstFundneNormNr;
    return found ? Engine().SidstFundneNormNr : pldNr;
}

TntUdbGnsPLDResult TntUdbNorm::Value(int32_t markAfgrId, int32_t year) {
    // LoadData below asks this figure again from within. Returning at once ends that recursion;
    // the inner caller gets the emptied result.
    if (running_)
        return result_;
    TBeregnBehov& bb = Engine().BeregnBehov();
    const bool busy = bb.Busy();
    if (!IsDirty() && markAfgrId == markAfgrId_ && year == aar_ && busy == resultBusy_)
        return result_;
    // What the computation loads first, kept answer or not: the records of another year.
    const bool reload = (IsDirty() || year != aar_) && !busy && year > 0;
    // Kept so that a failure can put back the arguments of the previous request.
    const int32_t before[2] = {markAfgrId_, aar_};
    running_ = true;
    try {
        // A load asks this figure for each crop and takes no answer from it.
        result_ = {};
        if (reload)
            bb.LoadData(year, 0);
        // Compute takes its crop and year from these members, so they must be set before the
        // answer is asked for.
        markAfgrId_ = markAfgrId;
        aar_ = year;
        resultBusy_ = busy;
        answers_.Answer(
            *this, {markAfgrId, year, busy},
            [&](const TKept& kept) {
                // Cleared before the engine's state is set again, as it is after a new computation
                // below.
                running_ = false;
                result_ = kept.Result;
                kept.Globals.Apply(Engine());
            },
            [&] {
                Recalculate();
                running_ = false;
                return TKept{result_, globals_};
            });
    } catch (...) {
        // Left set, the flag would make each later call return at the top with whatever result_
        // held.
        running_ = false;
        markAfgrId_ = before[0];
        aar_ = before[1];
        // result_ may be empty or half filled here, so being dirty forces the next call to compute
        // again, even with the old arguments.
        SetDirty();
        throw;
    }
    return result_;
}

void TntUdbNorm::Recalculate() {
    result_ = {};
    // Emptied first, so that a computation which looks up no norm stores none with its answer.
    globals_ = {};
    Compute();
    // Reached only when Compute did not throw.
    TNoegleTal::Recalculate();
}

void TntUdbNorm::Compute() {
    const int32_t y = aar_;
    // All early returns leave the result as it was emptied, with its numbers missing.
    if (y <= 0)
        return;
    int32_t pos = 0;
    const std::optional<fr::TRec_M_MARKAFGR> found = Crop(markAfgrId_, y, pos);
    if (!found) {
        Log(Format(Translate("¤0 MarkAfgrøde %0:s Høstår %1:s findes ikke!"), {S(markAfgrId_), S(y)}));
        return;
    }
    const fr::TRec_M_MARKAFGR& maf = *found;
    const fr::TRec_M_STDAFGR saf = StdAfgr(FieldText(maf.MAF_STDAFGRREF), y);
    const int32_t g = Engine().ntJBGruppe_MaxN().Value(maf.MAF_DELMARK_ID, saf.SAF_N_AFGR_TYPE_ID, y);
    const int32_t p = saf.SAF_PLD_AFGRNR;
    // Only 1 to 9999 is usable. Numbers below 9999 lead to a regulation row, while 9999 takes the
    // crop's own expected yield as the norm.
    if (IsMissingInt(p) || p < 1 || p > 9999)
        return;
    fr::TRec_M_PLDBEKENDTGORELSE r{};
    if (p < 9999) {
        // ValgtNorm may replace the crop's number by the one the calculation records choose.
        r = SkafPLDBekendtgorelse(Engine(), ValgtNorm(maf, p), HostAarStart(y), g);
        if (!Found(r)) {
            Log(Format(
                Translate("¤0 %0:s: PLD Bekendtgørelse %1:s findes ikke i det aktuelle høstår (%2:s)."),
                {Name(), S(p), S(y)}));
            return;
        }
    }
    fr::TRec_M_DELMARKAAR dma;
    bool counts = false;
    if (DelmarkAar(pos, maf, y, dma, counts) && counts) {
        if (p == 9999) {
            // There is no regulation row for 9999, so norm number and documentation group stay
            // missing and the unit is that of the standard crop.
            result_.UdbNorm = maf.MAF_FORVUDBGDN;
            result_.VejetUdbNorm = maf.MAF_FORVUDBGDN;
            result_.EnhedId = saf.SAF_UDBENHED_ID;
        } else {
            result_.NormNr = r.BKG_NORMNR;
            result_.UdbNorm = r.BKG_UDB;
            result_.DokGrpNr = r.BKG_DOK_GRP_NR;
            result_.DokGrpTekst = FieldText(r.BKG_DOK_GRP_TEKST);
            result_.VejetUdbNorm = r.BKG_UDB;
            result_.EnhedId = r.BKG_ENHED_ID;
        }
        // Must be 0 before AddHoest, which leaves a missing sum missing.
        result_.RealUdb = 0;
        result_.Areal = dma.DMA_AREAL;
        // The correction is held as a total over the area: 2 on an area of 5 gives 10. The flag
        // below is set only by a positive total.
        result_.UdbKorrektion = UndefMul(maf.MAF_UDBKORRN_TILNORM, result_.Areal);
        result_.Korrektion = result_.UdbKorrektion > 0;
        result_.JBGruppe = g;
        AddHoest(maf, y, g, {0, true, true}, result_);
    }
    // Turns the total into a yield per area unit: 300 on an area of 5 becomes 60.
    result_.RealUdb = UndefDiv(result_.RealUdb, result_.Areal);
}

TntUdbGnsPLDResult TntUdbPLDAfgr::Value(int32_t group, int32_t year, int32_t normYear) {
    if (!IsDirty() && group == group_ && year == aar_ && normYear == normAar_)
        return result_;
    group_ = group;
    aar_ = year;
    normAar_ = normYear;
    // The load state is no part of this key, since Compute here does not call ValgtNorm.
    return answers_.ValueOrCleared(*this, {group, year, normYear}, result_);
}

void TntUdbPLDAfgr::Recalculate() {
    result_ = {};
    Compute();
    TNoegleTal::Recalculate();
}

// Goes through all crops of the year and keeps those whose standard crop belongs to the group in
// the norm year. Crop data come from aar_, while regulation rows and quota factors come from
// normAar_.
void TntUdbPLDAfgr::Compute() {
    const int32_t y = aar_;
    if (IsMissingInt(group_) || group_ == 0 || group_ == 9999)
        return;
    TArealAfgrList arealAfgr;
    TDelmarkList delmarker;
    auto& crops = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    auto& stdAfgr = TableBuffer<TDBBStdAfgr>(M_STDAFGR);
    const TDateRec start = HostAarStart(y);
    const TDateRec normStart = HostAarStart(normAar_);
    bool first = true;
    double korrektion = 0;
    const int32_t n = crops.RecCountForYear(y);
    // Positions in the year start at 1.
    for (int32_t i = 1; i <= n; ++i) {
        fr::TRec_M_MARKAFGR maf;
        crops.Get(i, y, &maf);
        const std::string ref = FieldText(maf.MAF_STDAFGRREF);
        TArealAfgr* entry = arealAfgr.Find(ref);
        fr::TRec_M_STDAFGR saf;
        try {
            stdAfgr.FindNorm(ref, start, &saf);
        } catch (const EKvMissingData&) {
            Log(Format(Translate("¤0 MarkAfgr %0:s: StdAfgr \"%1:s\" Dato %2:s-%3:s-%4:s ikke fundet!"),
                       {S(maf.MAF_ID), ref, S(start.year), S(start.month), S(start.day)}));
            continue;
        }
        if (entry == nullptr) {
            // When both years are the same, the norm just found serves for both and no second
            // search is made.
            fr::TRec_M_STDAFGR normSaf = saf;
            if (normAar_ != y) {
                try {
                    stdAfgr.FindNormInherited(ref, normStart, &normSaf);
                } catch (const EKvMissingData&) {
                    // The crop is skipped without a log line. Nothing is added to the list, so the
                    // next crop with this reference searches again.
                    continue;
                }
            }
            entry = &arealAfgr.AddStdAfgr(Engine(), ref, saf);
            // AddStdAfgr filled these from the crop year's norm and the host's year; the group
            // filter below needs them for the norm year.
            entry->PldAfgrNr = normSaf.SAF_PLD_AFGRNR;
            entry->DokGrpNr = DokGruppe(normSaf.SAF_PLD_AFGRNR, normStart);
        }
        if (entry->DokGrpNr != group_)
            continue;
        const int32_t g = Engine().ntJBGruppe_MaxN().Value(maf.MAF_DELMARK_ID, saf.SAF_N_AFGR_TYPE_ID, y);
        const fr::TRec_M_PLDBEKENDTGORELSE r =
            SkafPLDBekendtgorelse(Engine(), entry->PldAfgrNr, normStart, g);
        if (!Found(r)) {
            Log(Format(Translate("¤0 PLDAfgrøde NormNr %0:s: Høstår \"%1:s\" JBGruppe %2:s findes ikke!"),
                       {S(entry->PldAfgrNr), S(y), S(g)}));
            continue;
        }
        // The first crop with a regulation row gives the norm, unit and soil-type group for the
        // whole result, and later harvests are converted to its unit. This comes before the
        // sub-field checks, so a group whose crops all fail them still shows its norm, with area
        // 0.
        if (first) {
            first = false;
            result_.NormNr = r.BKG_NORMNR;
            result_.UdbNorm = r.BKG_UDB;
            result_.DokGrpNr = group_;
            result_.DokGrpTekst = FieldText(r.BKG_DOK_GRP_TEKST);
            result_.EnhedId = r.BKG_ENHED_ID;
            result_.RealUdb = 0;
            result_.VejetUdbNorm = 0;
            result_.Areal = 0;
            result_.JBGruppe = g;
        }
        TDelmarkEntry* d = delmarker.Find(maf.MAF_DELMARK_ID);
        if (d == nullptr) {
            fr::TRec_M_DELMARKAAR dma;
            bool counts = false;
            if (!DelmarkAar(i, maf, y, dma, counts))
                continue;
            int32_t markId = 0;
            const int32_t status = MarkStatus(maf.MAF_DELMARK_ID, y, markId);
            d = &delmarker.Add({markId, maf.MAF_DELMARK_ID, status, dma.DMA_AREAL});
        }
        // Status 3 keeps the crop out of area, norm, correction and harvest alike.
        if (d->Status == 3)
            continue;
        UndefInc(result_.Areal, d->Areal);
        UndefInc(result_.VejetUdbNorm, UndefMul(d->Areal, result_.UdbNorm));
        UndefInc(korrektion, UndefMul(maf.MAF_UDBKORRN_TILNORM, d->Areal));
        AddHoest(maf, y, g, {2, false, false}, result_);
    }
    // No crop of the group had a regulation row, so the result stays as emptied instead of showing
    // zeros.
    if (first)
        return;
    result_.UdbKorrektion = korrektion;
    result_.RealUdb = UndefDiv(result_.RealUdb, result_.Areal);
    result_.VejetUdbNorm = UndefDiv(result_.VejetUdbNorm, result_.Areal);
    result_.Korrektion = korrektion > 0;
}

int32_t TntUdbGnsPLD::Count(const std::vector<int32_t>& markAfgrIds, int32_t year) {
    Refresh(markAfgrIds, year);
    return static_cast<int32_t>(records_.size());
}

const TntUdbGnsPLDResult& TntUdbGnsPLD::Item(int32_t index, const std::vector<int32_t>& markAfgrIds,
                                             int32_t year) {
    // Must come before the range test, which has to see the list for these arguments. The returned
    // reference holds only until records_ is filled again.
    Refresh(markAfgrIds, year);
    if (index < 0 || index >= static_cast<int32_t>(records_.size()))
        throw EListError("List index out of bounds (" + S(index) + ")");
    return records_[static_cast<size_t>(index)];
}

void TntUdbGnsPLD::Refresh(const std::vector<int32_t>& markAfgrIds, int32_t year) {
    TBeregnBehov& bb = Engine().BeregnBehov();
    const bool busy = bb.Busy();
    if (!IsDirty() && markAfgrIds == ids_ && year == aar_ && busy == recordsBusy_)
        return;
    // Set before the answer is asked for, because Compute reads the list and the year from these
    // members.
    ids_ = markAfgrIds;
    aar_ = year;
    recordsBusy_ = busy;
    try {
        // What the computation does first, kept answer or not.
        if (!ids_.empty() && year > 0 && !busy)
            bb.LoadData(year, 0);
        answers_.Answer(
            *this, {ids_, year, busy},
            [&](const TKept& kept) {
                records_ = kept.Records;
                kept.Globals.Apply(Engine());
            },
            [&] {
                Recalculate();
                return TKept{records_, globals_};
            });
    } catch (...) {
        // Drops records from a computation that broke off, and being dirty makes the next request
        // with the same arguments start again.
        records_.clear();
        SetDirty();
        throw;
    }
}

void TntUdbGnsPLD::Recalculate() {
    records_.clear();
    globals_ = {};
    Compute();
    TNoegleTal::Recalculate();
}

// Builds one record per documentation group, in the order in which the crops first reach them. An
// id listed twice is counted twice.
void TntUdbGnsPLD::Compute() {
    const int32_t y = aar_;
    if (ids_.empty() || y <= 0)
        return;
    TArealAfgrList arealAfgr;
    TDelmarkList delmarker;
    // Runs parallel to records_: the same index means the same group, so both must grow together.
    std::vector<double> korrektion;
    auto& stdAfgr = TableBuffer<TDBBStdAfgr>(M_STDAFGR);
    const TDateRec start = HostAarStart(y);
    for (int32_t id : ids_) {
        int32_t pos = 0;
        const std::optional<fr::TRec_M_MARKAFGR> found = Crop(id, y, pos);
        if (!found) {
            Log(Format(Translate("¤0 MarkAfgrøde %0:s Høstår %1:s findes ikke!"), {S(id), S(y)}));
            continue;
        }
        const fr::TRec_M_MARKAFGR& maf = *found;
        // A crop with its own MAF_MAXNBEHOV_KORR adds no yield correction.
        const double cropKorrektion = IsMissingInt(maf.MAF_MAXNBEHOV_KORR) ? maf.MAF_UDBKORRN_TILNORM : 0;
        const std::string ref = FieldText(maf.MAF_STDAFGRREF);
        fr::TRec_M_STDAFGR saf;
        try {
            stdAfgr.FindNorm(ref, start, &saf);
        } catch (const EKvMissingData&) {
            Log(Format(Translate("¤0 MarkAfgr %0:s: StdAfgr \"%1:s\" Dato %2:s-%3:s-%4:s ikke fundet!"),
                       {S(maf.MAF_ID), ref, S(start.year), S(start.month), S(start.day)}));
            continue;
        }
        TArealAfgr* entry = arealAfgr.Find(ref);
        if (entry == nullptr)
            entry = &arealAfgr.AddStdAfgr(Engine(), ref, saf);
        const int32_t pld = entry->PldAfgrNr;
        if (IsMissingInt(pld) || pld == 0 || pld == 9999)
            continue;
        const int32_t g = Engine().ntJBGruppe_MaxN().Value(maf.MAF_DELMARK_ID, saf.SAF_N_AFGR_TYPE_ID, y);
        auto group = std::find_if(records_.begin(), records_.end(),
                                  [&](const TntUdbGnsPLDResult& r) { return r.DokGrpNr == entry->DokGrpNr; });
        if (group == records_.end()) {
            const fr::TRec_M_PLDBEKENDTGORELSE r = SkafPLDBekendtgorelse(Engine(), pld, start, g);
            if (!Found(r)) {
                Log(Format(
                    Translate("¤0 MarkAfgrøde ID %0:s PLDAfgrøde NormNr %1:s: Høstår \"%2:s\" JBGruppe %3:s "
                              "findes ikke!"),
                    {S(id), S(pld), S(y), S(g)}));
                continue;
            }
            TntUdbGnsPLDResult added;
            added.NormNr = pld;
            added.UdbNorm = r.BKG_UDB;
            added.DokGrpNr = entry->DokGrpNr;
            added.DokGrpTekst = FieldText(r.BKG_DOK_GRP_TEKST);
            added.EnhedId = r.BKG_ENHED_ID;
            // The sums start at 0, not missing, so that the additions below give known values.
            added.RealUdb = added.VejetUdbNorm = added.Areal = 0;
            added.JBGruppe = g;
            records_.push_back(added);
            korrektion.push_back(0);
            // Adding a record can move the vector, so the iterator from the search is no longer
            // valid and is taken again.
            group = records_.end() - 1;
        }
        TDelmarkEntry* d = delmarker.Find(maf.MAF_DELMARK_ID);
        if (d == nullptr) {
            fr::TRec_M_DELMARKAAR dma;
            bool counts = false;
            if (!DelmarkAar(pos, maf, y, dma, counts))
                continue;
            int32_t markId = 0;
            const int32_t status = MarkStatus(maf.MAF_DELMARK_ID, y, markId);
            d = &delmarker.Add({markId, maf.MAF_DELMARK_ID, status, dma.DMA_AREAL});
        }
        if (d->Status == 3)
            continue;
        TntUdbGnsPLDResult& rec = *group;
        const int32_t valgt = ValgtNorm(maf, pld);
        if (rec.JBGruppe != g || rec.NormNr != valgt) {
            const fr::TRec_M_PLDBEKENDTGORELSE r = SkafPLDBekendtgorelse(Engine(), valgt, start, g);
            if (Found(r)) {
                rec.UdbNorm = r.BKG_UDB;
                rec.JBGruppe = g;
            }
        }
        UndefInc(rec.Areal, d->Areal);
        // Weighted with the norm in force for this crop: 60 on area 2 and 50 on area 3 sum to 270,
        // which the last loop divides by 5 to give 54.
        UndefInc(rec.VejetUdbNorm, UndefMul(d->Areal, rec.UdbNorm));
        double& k = korrektion[static_cast<size_t>(group - records_.begin())];
        UndefInc(k, UndefMul(cropKorrektion, d->Areal));
        AddHoest(maf, y, g, {3, false, true}, rec);
    }
    // The sums become averages only here, after the last crop; the correction stays a total over
    // the area.
    for (size_t i = 0; i < records_.size(); ++i) {
        TntUdbGnsPLDResult& r = records_[i];
        r.RealUdb = UndefDiv(r.RealUdb, r.Areal);
        r.VejetUdbNorm = UndefDiv(r.VejetUdbNorm, r.Areal);
        r.UdbKorrektion = korrektion[i];
        r.Korrektion = korrektion[i] > 0;
    }
}

} // namespace kv
