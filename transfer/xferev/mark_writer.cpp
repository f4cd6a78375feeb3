// The field-crop records of a transfer run.
#include "transfer/xferev/mark_writer.h"

#include <vector>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/fixed_texts.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "datalayer/transferfiles/xferev_records.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/n_norm_regler.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "fieldplan/transferfigures/be_index.h"
#include "fieldplan/transferfigures/transfer_figures.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "transfer/common/std_udb_linie.h"
#include "transfer/common/units.h"
#include "transfer/xferev/assign_kv_boolean.h"
#include "transfer/xferev/crop_consumptions.h"

namespace kv {

namespace {

// Masks handed to CropConsumptions: this one selects the lines YieldPerHa adds up, the next those
// SeedAndVarieties reads.
constexpr int32_t MaskUdbytteForbrug = 0x80000;
constexpr int32_t MaskUdsaed = 8;

// The record is initialised before the lookup fills it. A reference without a norm at the date
// ends in EKvMissingData, which NType and YieldPerHa catch and Fill does not.
fr::TRec_M_STDAFGR StdAfgr(const std::string& ref, const TDateRec& date) {
    fr::TRec_M_STDAFGR saf;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_STDAFGR, &saf);
    TableBuffer<TDBBStdAfgr>(M_STDAFGR).FindNorm(ref, date, &saf);
    return saf;
}

// The N type of the crop with id mafId in year, by its standard crop at that year's start; 0 when
// the crop or its standard crop is missing. The crop's sub-field goes to delmarkId.
int32_t NType(int32_t mafId, int32_t year, int32_t& delmarkId) {
    auto& crops = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    try {
        const int32_t pos = YearPositionOfId(crops, mafId, year);
        // The exception goes no further than the catch below, so a crop absent from the year and a
        // standard crop absent from the norms both give 0.
        if (IsMissingInt(pos))
            throw EKvMissingData(
                Format(Translate("¤0 TDBBMarkAfgr %0:d ikke fundet i høstår %1:d"), {mafId, year}));
        const auto& crop = *static_cast<const fr::TRec_M_MARKAFGR*>(crops.RecForYear(pos, year));
        // Set before the standard crop is looked up: if that lookup fails the type is 0, but the
        // caller still has the sub-field and can go on to the year before.
        delmarkId = crop.MAF_DELMARK_ID;
        return StdAfgr(FieldText(crop.MAF_STDAFGRREF), HostAarStart(year)).SAF_N_AFGR_TYPE_ID;
    } catch (const EKvMissingData&) {
        return 0;
    }
}

} // namespace

TPLDCodeChoice ChoosePLDCode(TKeyFigureEngine& engine, int32_t y, int32_t j, int32_t p1, int32_t p2,
                             int32_t c) {
    // Found, code and N requirement come from UdbytteNorm, which tries the codes in turn. With c 3
    // after type 150 on soil group 0 it tries 7, then finds 4; with c 5 it finds nothing and Code
    // stays at 5, the last one tried. An even c goes straight to that search.
    TPLDCodeChoice choice;
    // An odd code after a crop whose type gives nothing to try has no code: the record must not
    // carry the code of the crop before it.
    if (c % 2 != 0 && NormForsoeg(p1, p2, y, false).empty()) {
        choice.Code = MissingInt;
        choice.NBehov = MissingInt;
        return choice;
    }
    choice.Found = UdbytteNorm(engine, y, j, p1, p2, c, choice.Code, choice.NBehov);
    return choice;
}

TmarktoEv::TmarktoEv(std::string fileName, int32_t aar, TTransferKeyFigures& figures)
    : TEvFileWriter(std::move(fileName), aar, sizeof(TMarklisteRec), "Markliste", XferevFields(1)),
      figures_(figures) {}

std::string TmarktoEv::FallbackText() const {
    return "Ukendt fejl ved eksport af markafgrødedata for ejendom %0:s";
}

// Walks back one crop at a time: for 2003 it finds the crop before on this sub-field and takes its
// type in 2002, then starts from that crop's own sub-field to reach the type in 2001. Both types
// start at 0, so a walk that stops early leaves the rest at 0.
void TmarktoEv::PrecedingTypes(int32_t delmarkId, int32_t& p1, int32_t& p2) {
    p1 = p2 = 0;
    TForfrugt before;
    SkafForfrugt(delmarkId, Aar(), before);
    if (IsMissingInt(before.MafId))
        return;
    // Stays missing when the preceding crop cannot be read, and the walk then ends with p2 at 0. A
    // crop that is read but has no standard crop gives p1 = 0 and still lets p2 be found.
    int32_t delmarkBefore = MissingInt;
    p1 = NType(before.MafId, Aar() - 1, delmarkBefore);
    if (IsMissingInt(delmarkBefore))
        return;
    TForfrugt twoBefore;
    SkafForfrugt(delmarkBefore, Aar() - 1, twoBefore);
    if (IsMissingInt(twoBefore.MafId))
        return;
    int32_t unused = MissingInt;
    p2 = NType(twoBefore.MafId, Aar() - 2, unused);
}

// Adds up the crop's yield lines as quantity per hectare times treated area, in the base unit, and
// divides the sum by an area. Trees sold at the norm's 60 a hectare on 4.5 ha give 270, and 270 /
// 4.5 = 60. Without a usable line both the yield and the unit are missing.
TmarktoEv::TYield TmarktoEv::YieldPerHa(int32_t mafId, int32_t mafPos) {
    TKeyFigureEngine& engine = figures_.Engine();
    double sum = MissingFloat;
    double area = MissingFloat;
    int32_t unit = MissingInt;
    for (const auto& [mfb, pakke, beh] : CropConsumptions(mafId, mafPos, MaskUdbytteForbrug, Aar())) {
        area = beh.BHD_AREAL;
        // One try for each line: a line that fails is logged and left out, and the lines after it
        // still count.
        try {
            const std::string ref = FieldText(mfb.MFB_FORBRUGSTYPEREF);
            fr::TRec_M_STDAFGR saf;
            try {
                saf = StdAfgr(ref, HostAarStart(Aar()));
            } catch (const EKvMissingData&) {
                // A missing standard crop is logged with crop, reference and date, and the line is
                // skipped before its unit is needed.
                engine.NoegletalLog(
                    Format(Translate("¤0 MarkAfgr %0:s: StdAfgr \"%1:s\" Dato %2:s-%3:s-%4:s ikke fundet!"),
                           {std::to_string(mafId), ref, std::to_string(beh.BHD_DATO.day),
                            std::to_string(beh.BHD_DATO.month), std::to_string(beh.BHD_DATO.year)}));
                continue;
            }
            fr::TRec_M_STDUDBLINIE line;
            fr::TRec_M_UDBTYPE udbType;
            InitRecord(TCatalogueGeneration{FieldGeneration}, M_UDBTYPE, &udbType);
            if (!StdUdbLinieOpslag(ref, mfb.MFB_FORBRUGSSPEC, Aar(), line, udbType))
                continue;
            // Only lines whose product type starts with J count, and not those whose yield type
            // has a treatment starting with F.
            if (line.SUL_PRODUKTTYPE[0] != 'J' || udbType.UDB_BEHANDLING[0] == 'F')
                continue;
            // A line marked as using the norm takes the standard yield line's quantity, any other
            // its own; both are per hectare until multiplied by the area.
            double quantity =
                UndefMul(IsNormFloat(mfb.MFB_MAENGDE) ? line.SUL_MAENGDE : mfb.MFB_MAENGDE, area);
            const int32_t base = BaseUnit(saf.SAF_UDBENHED_ID);
            // The unit is set only by a line that can be converted, so it stays missing until one
            // is. A quantity that cannot be converted becomes missing and adds nothing to the sum.
            if (SameBaseUnit(base, saf.SAF_UDBENHED_ID)) {
                unit = base;
                quantity = ConvertUnit(saf.SAF_UDBENHED_ID, unit, quantity);
            } else {
                quantity = MissingFloat;
            }
            sum = UndefAdd(quantity, sum);
        } catch (const std::exception& e) {
            engine.NoegletalLog(Format("Exception: \"%0:s\"", {std::string(e.what())}));
        }
    }
    // Divided by the area of the last yield line read, as the environmental accounts expect.
    return {UndefDiv(sum, area), unit};
}

// Joins the names of the varieties sown, each followed by a comma, and sums quantity per hectare
// times treated area. Two varieties at 4500 and 5000 on 4.5 ha give 20250 + 22500 = 42750. The
// total starts missing, so a crop with no known seed quantity reports missing and not 0.
TmarktoEv::TSeed TmarktoEv::SeedAndVarieties(int32_t mafId, int32_t mafPos, const std::string& stdAfgrRef) {
    TSeed seed{"", MissingFloat, MissingInt};
    const TDateRec start = HostAarStart(Aar());
    for (const auto& [mfb, pakke, beh] : CropConsumptions(mafId, mafPos, MaskUdsaed, Aar())) {
        double q = mfb.MFB_MAENGDE;
        try {
            fr::TRec_M_SORTER sor;
            InitRecord(TCatalogueGeneration{FieldGeneration}, M_SORTER, &sor);
            TableBuffer<TDBBSorter>(M_SORTER).FindNorm(FieldText(mfb.MFB_FORBRUGSTYPEREF), start, &sor);
            seed.Sorter += FieldText(sor.SOR_TEKST) + ",";
            fr::TRec_M_SORTSGRUPPER sog;
            InitRecord(TCatalogueGeneration{FieldGeneration}, M_SORTSGRUPPER, &sog);
            TableBuffer<TDBBSortsGrupper>(M_SORTSGRUPPER).GetByNormNo(sor.SOR_SORTSGRUPPENR, start, &sog);
            // Only a quantity marked as the norm's is replaced: by the variety's own norm or,
            // where that is missing, by its group's, then scaled by the standard crop's seed
            // factor if it has one. A quantity entered by hand is kept.
            if (IsNormFloat(q)) {
                q = IsMissingFloat(sor.SOR_MAENGDE) ? sog.SOG_MAENGDE : sor.SOR_MAENGDE;
                const fr::TRec_M_STDAFGR saf = StdAfgr(stdAfgrRef, start);
                if (!IsMissingFloat(saf.SAF_UDSAEDSFAKTOR))
                    q = UndefMul(saf.SAF_UDSAEDSFAKTOR, q);
            }
            // The unit falls back to the variety group's in the same way, but apart from the
            // quantity. It is needed for entered quantities too, as they are also converted to the
            // base unit.
            seed.Enhed = IsMissingInt(sor.SOR_ENHED_ID) ? sog.SOG_ENHED_ID : sor.SOR_ENHED_ID;
            q = ConvertUnit(seed.Enhed, BaseUnit(seed.Enhed), q);
        } catch (const EKvMissingData&) {
            // An unknown variety keeps its place in the list as a fixed text. A norm quantity
            // cannot be known without it and turns missing, so that the marker value is not
            // multiplied by the area; a hand-entered 100 on 4.5 ha still adds 450.
            seed.Sorter += TextFindesIkke() + ",";
            if (IsNormFloat(q))
                q = MissingFloat;
        }
        seed.Maengde = UndefAdd(UndefMul(beh.BHD_AREAL, q), seed.Maengde);
    }
    return seed;
}

// Builds one record for each crop in the engine's list, joining crop, sub-field year, field year,
// soil and norms. Exceptions are not caught here, so a crop whose standard crop is missing ends
// the whole fill.
void TmarktoEv::Fill() {
    TKeyFigureEngine& engine = figures_.Engine();
    TMarkAfgrList& list = engine.MarkAfgrListe();
    // The year must be set before the count and the rows are read, since they are those of the
    // list's current year.
    list.SetAar(Aar());
    auto& crops = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    auto& subYears = TableBuffer<TDBBDelmarkAar>(M_DELMARKAAR);
    auto& fieldYears = TableBuffer<TDBBMarkAar>(M_MARKAAR);
    auto& soil = TableBuffer<TDBBBonitet>(M_BONITET);
    auto& consumptions = TableBuffer<TDBBMarkForbrug>(M_MARKFORBRUG);
    const TDateRec start = HostAarStart(Aar());
    const int32_t n = list.Count();
    for (int32_t i = 1; i <= n; ++i) {
        if (list.MarkStatus(i) == 3)
            continue;
        const TMarkAfgrRow& row = list.Get(i);
        fr::TRec_M_MARKAFGR crop;
        crops.Get(row.MafNo, Aar(), &crop);
        fr::TRec_M_DELMARKAAR dma;
        subYears.Get(row.DelmarkAarIndex, Aar(), &dma);
        fr::TRec_M_MARKAAR maa;
        // Read for the year the row itself carries, where the crop and the sub-field use the
        // harvest year.
        fieldYears.Get(row.MarkAarIndex, row.MarkAarAar, &maa);
        const std::string stdAfgrRef = FieldText(crop.MAF_STDAFGRREF);

        // Every field is set for every record kept; the soil type and the code start missing so
        // that no record carries the crop's before it.
        TMarklisteRec rec{};
        rec.MarkNr = list.MarkNr(i);
        rec.DelmarkNr = list.DelmarkNr(i);
        rec.DelmarkAreal = list.Areal(i);
        rec.Termin = crop.MAF_TERMIN;
        // Only the crop of term 1 carries the area here, so a catch crop of term 2 on the same 4.5
        // ha adds 0 and the sub-field is not counted twice.
        rec.HovedafgrAreal = crop.MAF_TERMIN == 1 ? rec.DelmarkAreal : 0.0;
        rec.Harmoniareal =
            maa.MAA_GDNTILLADT[0] == 'J' && crop.MAF_TERMIN == 1 && crop.MAF_REFORMHOVEDTYPENR != 5;

        fr::TRec_M_BONITET bon;
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_BONITET, &bon);
        // The record is both search key and result: field and soil layer 1 go in, and the search
        // runs from the harvest year back towards 1901. A true return means nothing was found.
        bon.BON_MARK_ID = list.MarkId(i);
        bon.BON_JORDLAG = 1;
        int32_t index = 0;
        rec.JBNr = soil.FindBackward(&bon, index, Aar(), 1901, 1u) ? MissingInt : bon.BON_JB_NUMMER;
        rec.MarkStatus = maa.MAA_STATUS;
        rec.Vanding = AssignKvBoolean(dma.DMA_VANDING);

        const std::string branch = list.ProdgrenNavn(i);
        PutFieldText(rec.ProdgrenNavn, branch);
        PutFieldText(rec.ProdgrenNavn2, branch);
        rec.ProdgrenNr = list.Prodgren(i);

        const TYield yield = YieldPerHa(crop.MAF_ID, row.MafNo);
        // A missing yield is written as 0 while its unit stays missing, so the unit tells an
        // unknown yield from a real 0. The seed quantity below is passed on as missing.
        rec.UdbPrHa = IsMissingFloat(yield.PerHa) ? 0.0 : yield.PerHa;
        rec.UdbEnhed = yield.Enhed;

        const TSeed seed = SeedAndVarieties(crop.MAF_ID, row.MafNo, stdAfgrRef);
        PutFieldText(rec.Sorter, seed.Sorter);
        rec.UdsaedMaengde = seed.Maengde;
        rec.UdsaedEnhed = seed.Enhed;

        const TntBeIndexAfgrResult bi =
            figures_.ntBeIndexMarkAfgr().Value(crop.MAF_ID, TBehandlingsFilter::Alle, Aar());
        rec.BIUkrudt = bi.BIUkrudt;
        rec.BIVaekstreg = bi.BIVaekstreg;
        rec.BISygdomme = bi.BISygdomme;
        rec.BISkadedyr = bi.BISkadedyr;

        const fr::TRec_M_STDAFGR saf = StdAfgr(stdAfgrRef, start);
        rec.NFiksering = saf.SAF_N_FIKSERINGSTYPENR > 1 && !IsMissingInt(saf.SAF_N_FIKSERINGSTYPENR);
        rec.IGdnPlan = list.GdnPlan(i);
        rec.Aar = Aar();
        rec.ReformHovedtype = crop.MAF_REFORMHOVEDTYPENR;
        PutFieldText(rec.StdAfgrRef, stdAfgrRef);
        // Must come before the code is chosen: this group is the soil group ChoosePLDCode searches
        // on, and it depends on the standard crop's N type.
        rec.GdnNormGrp = engine.ntJBGruppe_MaxN().Value(dma.DMA_DELMARK_ID, saf.SAF_N_AFGR_TYPE_ID, Aar());

        int32_t p1 = 0;
        int32_t p2 = 0;
        PrecedingTypes(dma.DMA_DELMARK_ID, p1, p2);
        // Only the code is used, not whether it was found: a search without a hit still writes the
        // last code tried, and a crop with nothing to try writes a missing code.
        rec.PLDAfgrKode = ChoosePLDCode(engine, Aar(), rec.GdnNormGrp, p1, p2, saf.SAF_PLD_AFGRNR).Code;

        // Starts at 1 and drops to 0 at the first consumption whose specification ends in 109 or
        // 211; 3109 % 1000 = 109, for instance. A missing specification is passed over.
        rec.HalmFjernet = 1;
        TMarkAfgrPost post;
        for (bool more = list.FirstPost(i, post); more; more = list.NextPost(i, post)) {
            const auto& mfb =
                *static_cast<const fr::TRec_M_MARKFORBRUG*>(consumptions.RecForYear(post.Forbrug, Aar()));
            const int32_t spec = mfb.MFB_FORBRUGSSPEC;
            if (!IsMissingInt(spec) && (spec % 1000 == 109 || spec % 1000 == 211)) {
                rec.HalmFjernet = 0;
                break;
            }
        }
        // The count passed is that of the whole list, so with crops skipped for status 3 it is
        // higher than the number of records appended.
        Append(&rec, n);
    }
}

} // namespace kv
