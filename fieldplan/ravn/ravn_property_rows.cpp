// The property-level rows of a property-year: the property row, its area and operation rows,
// average yields, silage, point sources, livestock units and, after the
// sub-fields, the catch-crop areas and balance.
#include <map>
#include <string>
#include <vector>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/husdyr_enheder.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/udb_norm.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

namespace {

// An operation is a cattle or pig operation when that kind holds two thirds of its units.
constexpr double OperationShare = 0.6666666666666666;

// Makes a target row whose columns all start from what InitRecord gives them, so a column the
// caller doesn't assign never holds stray memory. Rec and table must belong together; the template
// cannot check that they do.
template <class Rec> Rec TargetRecord(ODBCTableNo table) {
    Rec rec;
    InitRecord(TCatalogueGeneration{FieldGeneration}, table, &rec);
    return rec;
}

} // namespace

// Gives every key-figure user in this class one guarded way in: a conversion without an engine
// stops here with an internal error instead of dereferencing null further on.
TKeyFigureEngine& TRavnConversion::Figures() {
    if (KeyFigures == nullptr)
        KvSysError("Intern fejl: RAVN-konverteringen har ingen nøgletal");
    return *KeyFigures;
}

// Reads the harvest year's units from the key figures: group 1 is cattle, 2 is pigs, and every
// other number gets the sum of the three remaining kinds. PropertyRow, OperationType and
// ConvertLivestockUnits share this split, so a change here moves the total, the operation type and
// the AAD_DE rows together.
double TRavnConversion::LivestockUnits(int32_t group) {
    const int32_t year = Context.HostAar;
    TKeyFigureEngine& e = Figures();
    switch (group) {
    case 1:
        return e.ntDEKvaeg().Value(year);
    case 2:
        return e.ntDESvin().Value(year);
    default:
        return UndefAdd(UndefAdd(e.ntDEFjerPels().Value(year), e.ntDEFaarGeder().Value(year)),
                        e.ntDEAndet().Value(year));
    }
}

// Returns 1 for a plant operation, 2 for cattle, 3 for pigs and 4 for a mixed one. The tests are
// ordered: density comes first, so a farm with few units is a plant operation even when all of
// them are cattle.
int32_t TRavnConversion::OperationType(const fr::TRec_M_EJENDOMINFO& property, double units,
                                       int32_t harmonyType) {
    // Harvest years before 2002 take the harmony type unchanged; units and area play no part.
    if (Context.HostAar < 2002)
        return harmonyType;
    const double area =
        UndefAdd(property.EIF_JORDEJET, UndefSub(property.EIF_JORDFORPAGTET, property.EIF_JORDBORTFORPAGTET));
    // With 400 ha, 30 units give 0.075 a hectare and so type 1. 365 units give 0.9125 and go on to
    // the shares, where cattle need at least 365 × 2/3, about 243.3 units, for type 2.
    if (!UndefGE(UndefDiv(units, area), 0.1))
        return 1;
    if (!UndefLT(LivestockUnits(1), units * OperationShare))
        return 2;
    if (!UndefLT(LivestockUnits(2), units * OperationShare))
        return 3;
    return 4;
}

// Builds the property row without inserting it; the caller does that. It needs Context's harvest
// year and property ids set and the key-figure engine in place.
fr::TRec_AAD_EJENDOM TRavnConversion::PropertyRow(const fr::TRec_M_WMT_EJENDOMINFO& info,
                                                  const fr::TRec_M_EJENDOMINFO& property) {
    const int32_t year = Context.HostAar;
    auto row = TargetRecord<fr::TRec_AAD_EJENDOM>(AAD_EJENDOM);
    auto yearRow = NullRecord<fr::TRec_M_EJENDOMAAR>(M_EJENDOMAAR);
    yearRow.EAA_AAR = year;
    int32_t index = 0;
    // A true result from Find means no record for the year. The search record is then made null
    // again, so the two EAA_ areas below are written as missing.
    if (FieldBuffer<TDBBEjendomAar>(M_EJENDOMAAR).Find(&yearRow, index)) {
        yearRow = NullRecord<fr::TRec_M_EJENDOMAAR>(M_EJENDOMAAR);
        yearRow.EAA_AAR = year;
    }
    // The property id doubles as a number: \"4711\" becomes 4711 and fills both DAEJD_BEDRLEDER_ID
    // and DAEJD_EJDNR.
    const int32_t memberNo = StrToIntOrMissing(Context.EjendomId.c_str());
    TKeyFigureEngine& figures = Figures();

    row.DAEJD_EJDID = Context.EjdId;
    row.DAEJD_OPLNR = IntToRavn(info.DMEIF_OPLANDSNR);
    row.DAEJD_KOMMUNENR = IntToRavn(property.EIF_KOMMUNENR);
    row.DAEJD_INDB_AAR = year;
    row.DAEJD_INTERV_DATO = DateRecToRavnDate(info.DMEIF_INTERV_DATO);
    row.DAEJD_INTERV = IntToRavn(info.DMEIF_INTERV);
    row.DAEJD_BEDRLEDER_ID = memberNo;
    row.DAEJD_KONTAKT = IntToRavn(info.DMEIF_KONTAKT);
    row.DAEJD_EJDNR = memberNo;
    // Adds the same five figures that LivestockUnits spreads over its three groups.
    row.DAEJD_BE_DE = RealToRavn(UndefAdd(
        UndefAdd(UndefAdd(UndefAdd(LivestockUnits(1), LivestockUnits(2)), figures.ntDEAndet().Value(year)),
                 figures.ntDEFaarGeder().Value(year)),
        figures.ntDEFjerPels().Value(year)));
    // The date comes from the log's clock, so the row and the log agree on the time of the
    // conversion.
    row.DAEJD_INDDATO = RavnDateOf(Log.Clock());
    row.DAEJD_HARMONITYPE = figures.ntBrugsType().Value(year);
    // Reads two columns of this same row, so DAEJD_BE_DE and DAEJD_HARMONITYPE must be assigned
    // before this line.
    row.DAEJD_BEDRTP = OperationType(property, row.DAEJD_BE_DE, row.DAEJD_HARMONITYPE);
    row.DAEJD_DRAENFORH = RavnJaNej(IsJa(info.DMEIF_DRAENFORH[0]));
    PutFieldText(row.DAEJD_AENDRETDRAEN, WmtRemarkText(info.DMEIF_AENDRETDRAEN_ID, year));
    PutFieldText(row.DAEJD_BEMAERK, WmtRemarkText(info.DMEIF_BEMAERK_ID, year));
    row.DAEJD_DYRKETAREAL = RealToRavn(property.EIF_JORDEJET);
    row.DAEJD_FORPAGTETAREAL = RealToRavn(property.EIF_JORDFORPAGTET);
    row.DAEJD_BORTFORPAGTET_AREAL = RealToRavn(property.EIF_JORDBORTFORPAGTET);
    row.DAEJD_INDTAST_HAND_GDN_N = RealToRavn(CommercialFertiliserN());
    row.DAEJD_INDTAST_HUSDYR_GDN_N = RealToRavn(LivestockManureN());
    row.DAEJD_EFTERAFGRAREAL = RealToRavn(yearRow.EAA_EFTERAFGRAREAL);
    row.DAEJD_EFTERAFGRGRUNDLAG = RealToRavn(yearRow.EAA_EFTERAFGRGRUNDLAG);
    row.DAEJD_RAVN_VERSION = RavnVersionFra;
    const std::array<int32_t, 4> version = ProgramVersion();
    row.DAEJD_PROG_VERSION1 = version[0];
    row.DAEJD_PROG_VERSION2 = version[1];
    row.DAEJD_PROG_VERSION3 = version[2];
    row.DAEJD_PROG_VERSION4 = version[3];
    row.DAEJD_FRITAGETPLANTEDAEKKE = RavnJaNej(IsJaArr(property.EIF_FRITAGETPLANTEDAEKKE));
    row.DAEJD_FRITAGETEFTERAFGR = RavnJaNej(IsJaArr(property.EIF_FRITAGETEFTERAFGR));
    row.DAEJD_ANVENDDEREGEL = RavnJaNej(IsJaArr(property.EIF_KVAEGBRUG2));
    return row;
}

// Works out the nitrogen used from the accounts of two years: what last year left over, plus this
// year's purchases, less what this year leaves. If 2002 has 500 less 100, and 2003 has 2000
// bought, 300 left and 50 after that, the result is 400 + 2000 - 300 + 50 = 2150.
double TRavnConversion::CommercialFertiliserN() {
    const int32_t year = Context.HostAar;
    // Starts as missing, not 0, so a property without accounts for either year is told apart from
    // one that used nothing.
    double n = MissingFloat;
    for (const auto& r : FieldRecords<fr::TRec_M_HANDGDN_REGNSKAB>(M_HANDGDN_REGNSKAB)) {
        if (r.HGR_AAR == year - 1) {
            n = UndefAdd(n, r.HGR_ULTIMOKGN);
            n = UndefSub(n, r.HGR_EFTERULTIMOKGN);
        } else if (r.HGR_AAR == year) {
            n = UndefAdd(n, r.HGR_INDKOEBTKGN);
            n = UndefSub(n, r.HGR_ULTIMOKGN);
            n = UndefAdd(n, r.HGR_EFTERULTIMOKGN);
        }
    }
    return n;
}

// Sums the effective nitrogen of the year's account rows with a negative DGR_LAGER_ID; rows with
// an id of 0 or more are passed over. A total of 2000 at 70 percent counts as 1400. Without a
// matching row the result is missing.
double TRavnConversion::LivestockManureN() {
    double n = MissingFloat;
    for (const auto& r : FieldRecords<fr::TRec_M_HUSDYRGDN_REGNSKAB>(M_HUSDYRGDN_REGNSKAB))
        if (r.DGR_AAR == Context.HostAar && r.DGR_LAGER_ID < 0)
            n = UndefAdd(n, UndefDiv(UndefMul(UndefIntToFloat(r.DGR_EFTERVIRKKGTOTALN),
                                              UndefIntToFloat(r.DGR_EFTERVIRKPCT)),
                                     100.0));
    return n;
}

// Writes the area exactly as given, so a caller whose value may be missing must put it through
// RealToRavn first.
void TRavnConversion::InsertAreaRow(int32_t areaType, double area) {
    auto row = TargetRecord<fr::TRec_AAD_AREALSPECIFIKATION>(AAD_AREALSPECIFIKATION);
    row.DAASP_EJDID = Context.EjdId;
    row.DAASP_AREALTYPE = areaType;
    row.DAASP_AREAL = area;
    InsertTargetRow(AAD_AREALSPECIFIKATION, &row);
}

// Makes one pass over the year's sub-fields and gathers two things: the area by area type, and the
// harmony area, which becomes type 4. Rows are inserted only after the pass, so each type gets its
// full sum in one row.
void TRavnConversion::ConvertAreaRows() {
    const int32_t year = Context.HostAar;
    // 801 is month and day: for harvest year 2003 the crop types are looked up as of 20020801.
    const TDateRec normDate = NormDateToDate(801, year - 1);
    const auto crops = FieldYearRecords<fr::TRec_M_MARKAFGR>(M_MARKAFGR, year);
    const int32_t firstFieldYear = FieldBuffer<TDBBYear>(M_MARKAAR).FirstYear();
    // Area by area type, ascending.
    std::map<int32_t, double> areas;
    double harmonyArea = 0;
    for (const fr::TRec_M_DELMARKAAR& sub : FieldYearRecords<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR, year)) {
        if (SubFieldYearStatus(sub, year, firstFieldYear) == 3)
            continue;
        bool hasCrop = false;
        for (const fr::TRec_M_MARKAFGR& crop : crops) {
            if (crop.MAF_DELMARK_ID != sub.DMA_DELMARK_ID)
                continue;
            // Set before the crop type is looked up, so a sub-field whose crop type is unknown is
            // logged but still counts in its area type.
            hasCrop = true;
            const std::optional<fr::TRec_LK_AFGROEDETYPE> type = CropTypeOf(crop, normDate);
            if (!type) {
                WriteConvLog(3, "Kunne ikke finde post i LK_AFGROEDETYPE: " + FieldText(crop.MAF_STDAFGRREF) +
                                    " Pr. " + std::to_string(DateRecToRavnDate(normDate)) +
                                    " på mark: " + SubFieldLabelOf(sub.DMA_DELMARK_ID));
                continue;
            }
            if (type->L1AGT_HARMONI == 1) {
                harmonyArea = UndefAdd(harmonyArea, sub.DMA_AREAL);
                // One harmony crop is enough. Without the break, a 5 ha sub-field with two such
                // crops would add 10 ha instead of 5.
                break;
            }
        }
        // A use that has no area type falls back to that of use 1. If that is missing too, or the
        // sub-field has no crop, its area goes into no row here, though the harmony area above is
        // unaffected.
        int32_t areaType = WmtMarkAnv(sub.DMA_WMT_MARKANV);
        if (areaType == RavnMissing)
            areaType = WmtMarkAnv(1);
        if (areaType != RavnMissing && hasCrop)
            areas[areaType] = areas.count(areaType) ? areas[areaType] + sub.DMA_AREAL : sub.DMA_AREAL;
    }
    for (const auto& [areaType, area] : areas)
        InsertAreaRow(areaType, area);
    if (RealToRavn(harmonyArea) > 0)
        InsertAreaRow(4, RealToRavn(harmonyArea));
}

// Goes from the sub-field to its field and reads that field's status for the year. Callers leave
// out sub-fields with status 3, and fetch firstFieldYear once before their loops.
int32_t TRavnConversion::SubFieldYearStatus(const fr::TRec_M_DELMARKAAR& sub, int32_t year,
                                            int32_t firstFieldYear) {
    fr::TRec_M_DELMARK delmark{};
    FieldBuffer<TDBBDelmark>(M_DELMARK).GetById(sub.DMA_DELMARK_ID, &delmark);
    fr::TRec_M_MARKAAR fieldYear{};
    SkafMarkAar(fieldYear, delmark.DMK_MARK_ID, year, firstFieldYear);
    return fieldYear.MAA_STATUS;
}

void TRavnConversion::ConvertOperationRows(const fr::TRec_M_WMT_EJENDOMINFO& info) {
    auto row = TargetRecord<fr::TRec_AAD_DRIFTSSPECIFIKATION>(AAD_DRIFTSSPECIFIKATION);
    row.DADRS_EJDID = Context.EjdId;
    row.DADRS_DRIFTSTYPE = IntToRavn(info.DMEIF_DRIFTSTYPE);
    row.DADRS_OMLAEGNINGSDATO = DateRecToRavnDate(info.DMEIF_OMLAEGNINGSDATO);
    PutFieldText(row.DADRS_BEMAERK, WmtRemarkText(info.DMEIF_BEMAERK_DS_ID, Context.HostAar));
    InsertTargetRow(AAD_DRIFTSSPECIFIKATION, &row);
}

// Writes one row per crop group grown this year, with this year's sums beside the average of the
// five years before. The crop ids are gathered first because the key figures group the yields from
// that list.
void TRavnConversion::ConvertAverageYields() {
    const int32_t year = Context.HostAar;
    const int32_t firstFieldYear = FieldBuffer<TDBBYear>(M_MARKAAR).FirstYear();
    const auto crops = FieldYearRecords<fr::TRec_M_MARKAFGR>(M_MARKAFGR, year);
    std::vector<int32_t> cropIds;
    for (const fr::TRec_M_DELMARKAAR& sub : FieldYearRecords<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR, year)) {
        if (SubFieldYearStatus(sub, year, firstFieldYear) == 3)
            continue;
        for (const fr::TRec_M_MARKAFGR& crop : crops)
            if (crop.MAF_DELMARK_ID == sub.DMA_DELMARK_ID)
                cropIds.push_back(crop.MAF_ID);
    }
    TntUdbGnsPLD& yields = Figures().ntUdbGnsPLD();
    TntUdbPLDAfgr& earlier = Figures().ntUdbPLDAfgr();
    const int32_t count = yields.Count(cropIds, year);
    for (int32_t i = 0; i < count; ++i) {
        const TntUdbGnsPLDResult r = yields.Item(i, cropIds, year);
        auto row = TargetRecord<fr::TRec_AAD_GNSUDBYTTEGRP>(AAD_GNSUDBYTTEGRP);
        row.DAGUG_EJDID = Context.EjdId;
        row.DAGUG_PLDAFGRGRP = r.NormNr;
        row.DAGUG_SUMUDBIAAR = RealToRavn(UndefMul(r.Areal, r.RealUdb));
        row.DAGUG_SUMNORMUDBIAAR = RealToRavn(UndefMul(r.Areal, r.VejetUdbNorm));
        row.DAGUG_SUMAREAL = RealToRavn(r.Areal);
        // No earlier year contributing: no unit either.
        row.DAGUG_UDBENHED = row.DAGUG_NORMENHED = RavnMissing;
        double average = MissingFloat;
        double normAverage = MissingFloat;
        int32_t n = 0;
        // For 2003 this runs over 1998 to 2002. Only years with a result count in n, so yearly
        // sums of 600, 500 and 700 average 600, not 360.
        for (int32_t y = year - 5; y <= year - 1; ++y) {
            const TntUdbGnsPLDResult e = earlier.Value(r.NormNr, y, year);
            if (IsMissingInt(e.NormNr))
                continue;
            ++n;
            average = UndefAdd(average, UndefMul(e.Areal, e.RealUdb));
            normAverage = UndefAdd(normAverage, UndefMul(e.Areal, e.VejetUdbNorm));
            // Years run upwards, so the unit kept is that of the latest contributing year.
            row.DAGUG_UDBENHED = row.DAGUG_NORMENHED = e.EnhedId;
        }
        // Without an earlier year both sums are missing, and so are their averages.
        row.DAGUG_GNSUDB = RealToRavn(UndefDiv(average, n));
        row.DAGUG_GNSNORMUDB = RealToRavn(UndefDiv(normAverage, n));
        InsertTargetRow(AAD_GNSUDBYTTEGRP, &row);
    }
}

void TRavnConversion::ConvertSilage() {
    const int32_t year = Context.HostAar;
    for (const auto& s : FieldRecords<fr::TRec_M_WMT_ENSILAGE>(M_WMT_ENSILAGE)) {
        if (s.DMENS_HOSTAAR != year)
            continue;
        auto row = TargetRecord<fr::TRec_AAD_ENSILAGE>(AAD_ENSILAGE);
        row.DAENS_EJDID = Context.EjdId;
        row.DAENS_TYPE = IntToRavn(s.DMENS_TYPE);
        row.DAENS_MAENGDE = RealToRavn(s.DMENS_MAENGDE);
        row.DAENS_FORTOERING = RavnJaNej(IsJa(s.DMENS_FORTOERRING[0]));
        row.DAENS_OPB_FORM = IntToRavn(s.DMENS_OPB_FORM);
        row.DAENS_OPB_STED = IntToRavn(s.DMENS_OPB_STED);
        row.DAENS_AFL_FORHOLD = IntToRavn(s.DMENS_AFL_FORHOLD);
        PutFieldText(row.DAENS_BEMAERK, WmtRemarkText(s.DMENS_BEMAERK_ID, year));
        InsertTargetRow(AAD_ENSILAGE, &row);
    }
}

// Inserts exactly one row per call, even when no point-source value is filled in.
void TRavnConversion::ConvertPointSources(const fr::TRec_M_WMT_EJENDOMINFO& info) {
    auto row = TargetRecord<fr::TRec_AAD_PUNKTKILDER>(AAD_PUNKTKILDER);
    row.DAPKL_EJDID = Context.EjdId;
    row.DAPKL_ANTAL_PERSONER = IntToRavn(info.DMEIF_ANTAL_PERSONER);
    row.DAPKL_TOILET = IntToRavn(info.DMEIF_TOILET);
    row.DAPKL_ANDET_HUS_SPILD = IntToRavn(info.DMEIF_ANDET_HUS_SPILD);
    row.DAPKL_BEFAEST_AREAL = IntToRavn(info.DMEIF_BEFAESTET_AREAL);
    row.DAPKL_AFL_MOEDDING = IntToRavn(info.DMEIF_AFL_MOEDDING);
    row.DAPKL_TAET_BUND_MOED = RavnJaNej(IsJa(info.DMEIF_TAET_BUND_MOED[0]));
    row.DAPKL_AFL_MALKERUM = IntToRavn(info.DMEIF_AFL_MALKERUM);
    row.DAPKL_MARK_MOEDDING = IntToRavn(info.DMEIF_MARK_MOEDDING);
    PutFieldText(row.DAPKL_BEMAERK, WmtRemarkText(info.DMEIF_PUNKTK_BEMAERK_ID, Context.HostAar));
    InsertTargetRow(AAD_PUNKTKILDER, &row);
}

void TRavnConversion::ConvertLivestockUnits() {
    for (int32_t group = 1; group <= 3; ++group) {
        const double units = LivestockUnits(group);
        // A group without units gets no row, so a herd of cattle alone leaves a single row.
        // Missing values stop here too, which is why units is stored below without RealToRavn.
        if (IsMissingFloat(units) || units <= 0)
            continue;
        auto row = TargetRecord<fr::TRec_AAD_DE>(AAD_DE);
        row.DADE_EJDID = Context.EjdId;
        row.DADE_DYR_GRP = RavnDyrGrp(group);
        row.DADE_DE = units;
        InsertTargetRow(AAD_DE, &row);
    }
}

// Turns the sums in Year, gathered by the sub-field conversion, into area rows 5 to 9. The balance
// carries from year to year: row 5 written here is what next year's conversion looks up.
void TRavnConversion::ConvertCatchCropBalance() {
    const int32_t year = Context.HostAar;
    if (Year.SumPct1Areal > 0) {
        InsertAreaRow(7, RealToRavn(Year.SumPct1Areal));
        InsertAreaRow(8, RealToRavn(Year.SumGRA));
        InsertAreaRow(9, RealToRavn(Year.SumBrakAreal));
    }
    // Stays 0 for harvest years up to 1998, when the property has no earlier year, or when that
    // year has no row of type 5; only the last case is logged.
    Year.SaldoAreal = 0;
    if (year > 1998) {
        const int32_t previous = LkEjendom(year - 1, Context.EjendomId);
        if (previous > 0) {
            TExDbBuffer& areas = Buffers.Existing(AAD_AREALSPECIFIKATION);
            bool found = false;
            // Buffer records are numbered from 1, and the search ends at the first match.
            for (int32_t i = 1; i <= areas.RecCount() && !found; ++i) {
                fr::TRec_AAD_AREALSPECIFIKATION r;
                areas.Get(i, &r);
                if (r.DAASP_EJDID == previous && r.DAASP_AREALTYPE == 5) {
                    // With SumPct1Areal 100, SumEAA 2 and 1.5 from last year, the balance is 6 -
                    // 3.5 = 2.5. With 5 and 3 it would be -2, which is raised to 0 below.
                    Year.SaldoAreal =
                        UndefSub(UndefMul(Year.SumPct1Areal, 0.06), UndefAdd(Year.SumEAA, r.DAASP_AREAL));
                    found = true;
                }
            }
            if (!found)
                WriteConvLog(2, "Kunne ikke finde 6% saldoareal for forrige år");
        }
        if (Year.SaldoAreal < 0)
            Year.SaldoAreal = 0;
    }
    // Both conditions must hold: more than 2 in SumPct1Areal, and SumBrakAreal under 90 percent of
    // it. Of 100, a SumBrakAreal of 50 gives rows 5 and 6, while 95 leads to the deletion.
    if (Year.SumPct1Areal > 2 && 0.9 * Year.SumPct1Areal > Year.SumBrakAreal) {
        InsertAreaRow(5, RealToRavn(Year.SaldoAreal));
        InsertAreaRow(6, RealToRavn(Year.SumEAA));
    } else {
        const int32_t ejdId = Context.EjdId;
        // The last two digits of mrkId number the row within its property, so 12030107 / 100 gives
        // 120301. The id is copied to a local so that the lambda captures a plain value.
        DeleteTargetRows(AAD_EFTERAFGROEDEAREAL, [ejdId](int32_t mrkId) { return mrkId / 100 == ejdId; });
        Year.NoEAAflag = true;
    }
}

} // namespace kv
