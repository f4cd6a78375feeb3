// Walking a harvest year's field plan into postings.
#include "transfer/mark/build_postings.h"

#include <cmath>
#include <type_traits>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/business_model_classes.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/norm_data.h"
#include "fieldplan/keyfigures/priser.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "platform/date_time.h"
#include "platform/delphi_format.h"
#include "transfer/common/article_number.h"
#include "transfer/common/economy_library.h"
#include "transfer/common/int_dbl_map.h"
#include "transfer/common/std_udb_linie.h"
#include "transfer/common/units.h"
#include "transfer/mark/ovf_list.h"

namespace kv {

namespace {

// Walks the crops of a harvest year and the consumptions of their treatments, and turns each
// consumption that passes the filters into a posting with two quantities and an amount. Yields are
// posted with the sign they have, consumption with the sign turned. Missing values are carried
// through the arithmetic and become 0 just before posting. With branchSums the same walk gathers
// area, yield and sales per branch, which are added to the list after the last posting.
constexpr int32_t YieldType = 100;
// Machine and labour work, priced by the hour (unit 12).
constexpr int32_t HourUnit = 12;
// Decides which fields a posting is made from: these types use the consumption's hours and hourly
// price, the others its quantity and unit price.
bool PricedByHour(int32_t g) {
    for (const int32_t t : {5, 35, 55, 65, 75, 85, 95, 115, 120, 125})
        if (g == t)
            return true;
    return false;
}

double ZeroIfMissing(double x) {
    return IsMissingFloat(x) ? 0 : x;
}

// Converts where the units share a base unit. Otherwise the letters '-' and 'E' take the number as
// it is, and any other letter gives a missing value, which the callers turn into 0. That is also
// the way without a look-up, when the unit is missing and the letter blank.
double ConvertOrKeep(int32_t from, int32_t to, char letter, double x) {
    if (SameBaseUnit(from, to))
        return ConvertUnit(from, to, x);
    if (letter == '-' || letter == 'E')
        return x;
    return MissingFloat;
}

// Works for a whole-number or a floating field. A missing whole number has to be translated, since
// a plain cast would make the missing mark a number of hours.
template <class T> double Hours(T value) {
    if constexpr (std::is_integral_v<T>)
        return IsMissingInt(value) ? MissingFloat : double(value);
    else
        return value;
}

// Machines of these kinds carry quantities to the economy program.
bool MachineWithQuantities(int32_t aktId) {
    fr::TRec_M_BMAKTIV akt;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_BMAKTIV, &akt);
    akt.AKT_ID = aktId;
    int32_t index = 0;
    // A true answer is taken as no such machine, which then carries no quantities.
    if (TableBuffer<TDBBBMAktiv>(M_BMAKTIV).Find(&akt, index))
        return false;
    return akt.AKT_AKTIVTYPE == 60 || akt.AKT_AKTIVTYPE == 90 || akt.AKT_AKTIVTYPE == 100;
}

// Keyed by branch. The walk relies on the values in braces for a branch not yet put: 0 to add to,
// -1 for no unit chosen yet, and 1 for a second yield that can still be summed.
struct TBranchSums {
    TIntDblMap Area{0};
    TIntDblMap Yield{0};
    TIntDblMap Sales{0};
    TIntDblMap Yield2{0};
    TIntDblMap YieldUnit{-1};
    TIntDblMap Yield2Unit{-1};
    TIntDblMap Yield2Valid{1};
};

// A posting whose amount or quantity is no finite number (an area of 1e308 ha times its amount)
// would reach the economy program as a good one: the fetch is refused, naming the consumption,
// and no file is written.
void RequireNumbers(const fr::TRec_M_MARKFORBRUG& mfb, const fr::TRec_M_BEHANDLING& beh, TMarkAfgrList& crops,
                    int32_t row, double m1, double m2, double a) {
    // Catches NaN as well as infinity.
    if (std::isfinite(m1) && std::isfinite(m2) && std::isfinite(a))
        return;
    throw EKvFatalErr(
        Format("Markforbruget %0:d i behandlingen %1:d af mark %2:d-%3:d den %4:s giver %5:s, der "
               "ikke er et endeligt tal. Der skrives ingen fil",
               {mfb.MFB_ID, beh.BHD_ID, crops.MarkNr(row), crops.DelmarkNr(row),
                DateToStr(DateRecToDateTime(beh.BHD_DATO)), std::isfinite(a) ? "en mængde" : "et beløb"}));
}

// SlutFindVareKonto once after the walk, however it ended.
struct TFindVareKontoSeries {
    TFindVareKontoSeries(const std::string& member) { StartFindVareKonto(member, 3); }
    // Runs after a normal end and while an exception passes. A destructor is noexcept by default,
    // so an error escaping from here would end the program.
    ~TFindVareKontoSeries() {
        try {
            SlutFindVareKonto();
        } catch (...) {
            // The walk's own failure, if any, is the one to report.
        }
    }
};

} // namespace

// prodgren 0 takes all branches. Without economyLookup only yields are posted, on account 0.
// Errors from the look-ups and conversions pass to the caller and end the walk, and postings
// already added stay in the list.
void BuildPostings(TKeyFigureEngine& engine, TOvfList& list, const std::string& member, int32_t prodgren,
                   int32_t hostAar, bool economyLookup, bool branchSums) {
    const bool kontrol = list.Kind() == TOvfKind::Kontrol;
    // Without a look-up a yield posting has no account and no units, so both quantities are 0.
    int32_t kontoNr = 0;
    char letterA = ' ';
    char letterB = ' ';
    int32_t unitA = MissingInt;
    int32_t unitB = MissingInt;
    TBranchSums sums;
    TMarkAfgrList& crops = engine.MarkAfgrListe();
    // The list must hold the year before Count and Get are used. Its rows are numbered from 1, and
    // the same number is used for status, branch and posts.
    crops.Load(hostAar);
    auto& cropBuffer = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    auto& subYears = TableBuffer<TDBBDelmarkAar>(M_DELMARKAAR);
    auto& treatments = TableBuffer<TDBBBehandling>(M_BEHANDLING);
    auto& packages = TableBuffer<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE);
    auto& consumptions = TableBuffer<TDBBMarkForbrug>(M_MARKFORBRUG);
    const TDateRec start = HostAarStart(hostAar);
    {
        // The enclosing block ends the look-up series before the sums are added.
        TFindVareKontoSeries series(member);
        const int32_t n = crops.Count();
        for (int32_t i = 1; i <= n; ++i) {
            // A crop without an id has a row of the list with no other record behind it: it is
            // skipped before any of them is read.
            const TMarkAfgrRow& row = crops.Get(i);
            fr::TRec_M_MARKAFGR crop;
            cropBuffer.Get(row.MafNo, hostAar, &crop);
            if (crop.MAF_ID <= 0)
                continue;
            if (crops.MarkStatus(i) == 3)
                continue;
            const int32_t rowBranch = crops.Prodgren(i);
            // Filters on the crop's own branch, before a treatment may be moved to 910 below.
            if (prodgren != 0 && rowBranch != prodgren)
                continue;
            // Done once per crop row, outside the loop over posts, so a crop counts once however
            // many consumptions it has, also with none.
            if (branchSums) {
                fr::TRec_M_DELMARKAAR dma;
                subYears.Get(row.DelmarkAarIndex, hostAar, &dma);
                sums.Area.Put(rowBranch, UndefAdd(sums.Area.Get(rowBranch), dma.DMA_AREAL));
            }
            TMarkAfgrPost post;
            // NextPost is the loop's step, so the continue statements below still move on to the
            // next post.
            for (bool more = crops.FirstPost(i, post); more; more = crops.NextPost(i, post)) {
                fr::TRec_M_BEHANDLING beh;
                treatments.Get(post.Behandling, hostAar, &beh);
                fr::TRec_M_MARKFORBRUGSPAKKE mfp;
                packages.Get(post.Pakke, hostAar, &mfp);
                fr::TRec_M_MARKFORBRUG mfb;
                consumptions.Get(post.Forbrug, hostAar, &mfb);
                // A control list takes registered treatments only.
                if (kontrol && beh.BHD_REGISTRERET[0] != 'J')
                    continue;
                const int32_t branch = beh.BHD_OMKTILMARKBRUG[0] == 'J' ? 910 : rowBranch;
                const int32_t g = mfp.MFP_FORBRUGSTYPENR;
                const std::string ref = FieldText(mfb.MFB_FORBRUGSTYPEREF);
                fr::TRec_M_STDUDBLINIE line;
                fr::TRec_M_UDBTYPE udbType;
                // A failed look-up leaves udbType as it was, so it needs defined contents before
                // the tests below.
                InitRecord(TCatalogueGeneration{FieldGeneration}, M_UDBTYPE, &udbType);
                bool lineFound = false;
                if (g == YieldType) {
                    lineFound = StdUdbLinieOpslag(ref, mfb.MFB_FORBRUGSSPEC, hostAar, line, udbType);
                    // Leaves before the sums, so these yield types count in neither sums nor
                    // postings.
                    if (lineFound && (udbType.UDB_PRODBUD[0] != 'J' || udbType.UDB_BEHANDLING[0] == 'N'))
                        continue;
                }
                // Accepts 5 to 129: 129 / 5 is 25 in whole numbers, 130 / 5 is 26.
                if (IsMissingInt(g) || g < 5 || g / 5 > 25)
                    continue;
                if (economyLookup) {
                    const std::string article =
                        LavVareNr(engine, post.Behandling, post.Pakke, hostAar, post.Forbrug);
                    FindVareKontoMS(member, article, kontoNr, letterA, letterB);
                    // A letter that UnitOfLetter does not know raises here and stops the walk.
                    unitA = UnitOfLetter(letterA);
                    unitB = UnitOfLetter(letterB);
                }
                double q = mfb.MFB_MAENGDE;
                int32_t unit = MissingInt;
                int32_t price = mfb.MFB_PRISPRENHED;
                if (!PricedByHour(g)) {
                    const TNormData norm =
                        SkafNormData(engine, 100, q, mfp.MFP_MASKINPAKKE[0] == 'J', g, start,
                                     mfb.MFB_FORBRUGSSPEC, ref, FieldText(crop.MAF_STDAFGRREF));
                    unit = norm.Enhed;
                    char niveau = ' ';
                    SkafPris(engine, 'E', price, niveau, ref, mfb.MFB_FORBRUGSSPEC, beh.BHD_DATO, g,
                             row.MafNo, hostAar);
                    // From the quantity per area unit to the whole treated area: 5 on an area of
                    // 12 gives 60.
                    q = UndefMul(beh.BHD_AREAL, q);
                }
                if (branchSums && g == YieldType && lineFound) {
                    const bool product = line.SUL_PRODUKTTYPE[0] == 'J';
                    // Prices are in hundredths: 1250 and a quantity of 60 add 12.5 × 60 = 750 to
                    // the sales.
                    if (product)
                        sums.Sales.Put(branch,
                                       UndefAdd(UndefMul(UndefScale(price, 2), q), sums.Sales.Get(branch)));
                    if (product && udbType.UDB_BEHANDLING[0] == 'J') {
                        // The branch's first yield settles the unit of the sum, its base unit.
                        // Later yields are converted to it, and one with another base unit makes
                        // ConvertUnit raise.
                        if (sums.YieldUnit.Get(branch) < 0)
                            sums.YieldUnit.Put(branch, BaseUnit(unit));
                        sums.Yield.Put(
                            branch,
                            UndefAdd(ConvertUnit(unit, static_cast<int32_t>(sums.YieldUnit.Get(branch)), q),
                                     sums.Yield.Get(branch)));
                    } else if (udbType.UDB_NORMNR % 1000 == 100) {
                        // The second yield takes norm numbers ending in 100, such as 2100. It is
                        // more lenient than the first: a yield with another base unit does not
                        // raise but marks the branch's sum invalid, and nothing sets it valid
                        // again.
                        if (sums.Yield2Valid.Get(branch) > 0 && sums.Yield2Unit.Get(branch) < 0)
                            sums.Yield2Unit.Put(branch, BaseUnit(unit));
                        const int32_t unit2 = static_cast<int32_t>(sums.Yield2Unit.Get(branch));
                        if (sums.Yield2Valid.Get(branch) > 0 && SameBaseUnit(unit2, unit))
                            sums.Yield2.Put(branch,
                                            UndefAdd(ConvertUnit(unit, unit2, q), sums.Yield2.Get(branch)));
                        else
                            sums.Yield2Valid.Put(branch, -1);
                    }
                }
                // A missing value keeps its sign, or it would no longer be recognised as missing.
                if (g != YieldType && !IsMissingFloat(q))
                    q = -q;
                // Without a look-up this leaves only yields. A yield also needs its standard line,
                // so beyond this point line is filled whenever g is YieldType.
                if ((!economyLookup || g == YieldType) &&
                    !(g == YieldType && lineFound && udbType.UDB_PRODBUD[0] == 'J'))
                    continue;
                double m1 = 0;
                double m2 = 0;
                double a = 0;
                if (PricedByHour(g)) {
                    // Replaces the quantity set above. 2.5 hours at 20000 hundredths cost 200 ×
                    // 2.5 = 500, posted as -500.
                    q = Hours(mfb.MFB_TID);
                    m1 = -ZeroIfMissing(ConvertOrKeep(HourUnit, unitA, letterA, q));
                    m2 = -ZeroIfMissing(ConvertOrKeep(HourUnit, unitB, letterB, q));
                    a = -ZeroIfMissing(UndefMul(UndefScale(mfb.MFB_TIMEPRIS, 2), q));
                    // Other machines and labour are posted with their amount alone.
                    if (!MachineWithQuantities(mfb.MFB_FORBRUGSSPEC))
                        m1 = m2 = 0;
                } else {
                    // The sign comes with q: a consumption of 60 at 1250 hundredths gives -60 and
                    // -750.
                    m1 = ZeroIfMissing(ConvertOrKeep(unit, unitA, letterA, q));
                    m2 = ZeroIfMissing(ConvertOrKeep(unit, unitB, letterB, q));
                    a = ZeroIfMissing(UndefMul(UndefScale(price, 2), q));
                }
                // The minus signs above can give -0.0, which compares equal to 0 and is left out
                // too.
                if (m1 == 0 && m2 == 0 && a == 0)
                    continue;
                int32_t kind = PostForbrug;
                if (g == YieldType) {
                    if (line.SUL_PRODUKTTYPE[0] == 'J' && udbType.UDB_BEHANDLING[0] == 'F') {
                        // Products with treatment 'F' are posted by amount only, so without an
                        // amount nothing is left to post.
                        m1 = m2 = 0;
                        if (a == 0)
                            continue;
                    }
                    kind = PostUdbytte;
                }
                // The article number's last digit and the first 29 characters of its text.
                const std::string article =
                    LavVareNr(engine, post.Behandling, post.Pakke, hostAar, post.Forbrug);
                // The length is tested first because substr throws when it starts beyond the end.
                const std::string text = article.size() > 15 ? article.substr(15, 30) : "";
                // Comes after quantities have been set to 0, so only numbers that would be posted
                // can refuse the fetch.
                RequireNumbers(mfb, beh, crops, i, m1, m2, a);
                list.AddPost(kontoNr, hostAar, branch, kind, beh.BHD_DATO, beh.BHD_DATO, text, m1, m2, a);
            }
        }
    }
    if (branchSums) {
        // The branches are taken from Area, so sums are added for those under which a crop row was
        // counted.
        for (int index = 0; index < sums.Area.Count(); ++index) {
            const int32_t k = sums.Area.Pair(index).Key;
            list.AddSum(hostAar, k, SumAreal, sums.Area.Get(k));
            list.AddSum(hostAar, k, SumUdbytte, sums.Yield.Get(k));
            // A yield of 300 on an area of 50 gives 6 per area unit; below, sales of 45000 for the
            // same 300 give a price of 150.
            list.AddSum(hostAar, k, SumUdbyttePrHa, UndefDiv(sums.Yield.Get(k), sums.Area.Get(k)));
            list.AddSum(hostAar, k, SumPrisPrEnhed, UndefDiv(sums.Sales.Get(k), sums.Yield.Get(k)));
            // Left out when the second yields had different base units; a branch without any
            // second yield gets 0.
            if (sums.Yield2Valid.Get(k) > 0)
                list.AddSum(hostAar, k, SumUdbytte2, sums.Yield2.Get(k));
        }
    }
}

} // namespace kv
