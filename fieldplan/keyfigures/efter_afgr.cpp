// Counting a field's sub-fields and working out a sub-field's catch-crop area.
#include "fieldplan/keyfigures/efter_afgr.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/key_figure_engine.h"

namespace kv {

namespace {

// Turns an absent buffer into a fatal error that names the table, so callers can use the reference
// without a null test.
template <class T> T& Buf(ODBCTableNo table) {
    T* b = BufferOf<T>(SlotOfTable(table));
    if (b == nullptr)
        throw EKvFatalErr(std::string("Efterafgrøder: tabellen ") + ODBCTableNames[table] +
                          " er ikke indlæst");
    return *b;
}

// The cast is unchecked: TRec has to be the record type of the table that the buffer holds.
template <class TRec> const TRec* YearRec(TDBBYear& buffer, int32_t i, int32_t year) {
    return static_cast<const TRec*>(buffer.RecForYear(i, year));
}

// Returns a pointer into the buffer, or null when no sub-field has the id.
const fr::TRec_M_DELMARK* SubField(int32_t id) {
    auto& subFields = Buf<TDBBDelmark>(M_DELMARK);
    const auto found = subFields.RecordsWithInt(offsetof(fr::TRec_M_DELMARK, DMK_ID), id);
    return found.empty() ? nullptr
                         : static_cast<const fr::TRec_M_DELMARK*>(subFields.GetRecPtr(found.front()));
}

// The positions of the year's crops of a sub-field, ascending.
std::span<const int32_t> CropsOfSubField(int32_t delmarkId, int32_t year) {
    // The span is a view and owns nothing, so use it before the buffer changes.
    return Buf<TDBBMarkAfgr>(M_MARKAFGR)
        .RecordsWithIntForYear(offsetof(fr::TRec_M_MARKAFGR, MAF_DELMARK_ID), delmarkId, year);
}

// No value means that the year has no record; a record whose area is empty still returns a value,
// the missing one.
std::optional<double> DelmarkAarAreal(int32_t delmarkId, int32_t year) {
    fr::TRec_M_DELMARKAAR dma{};
    dma.DMA_DELMARK_ID = delmarkId;
    dma.DMA_HOSTAAR = year;
    int32_t index = 0;
    if (Buf<TDBBDelmarkAar>(M_DELMARKAAR).Find(&dma, index))
        return std::nullopt;
    return dma.DMA_AREAL;
}

// Exists by CompareInt: a missing creation year is not yet created, a missing abolition never.
bool ExistsByCompare(const fr::TRec_M_DELMARK& d, int32_t year) {
    // Both ends count: a sub-field created in 2000 and abolished in 2004 exists in 2000 and in
    // 2004.
    return CompareInt(d.DMK_OPRETTET, year) <= 0 && CompareInt(d.DMK_NEDLAGT, year) >= 0;
}

// The sub-field of s's field that stands for s in the year.
const fr::TRec_M_DELMARK* DelmarkIAar(const fr::TRec_M_DELMARK& s, int32_t year) {
    if (ExistsByCompare(s, year))
        return &s;
    auto& subFields = Buf<TDBBDelmark>(M_DELMARK);
    const auto siblings = SubFieldsOfField(s.DMK_MARK_ID);
    // From the last sub-field of s's number backwards, the first that exists in the year.
    auto at = siblings.end();
    while (at != siblings.begin() &&
           static_cast<const fr::TRec_M_DELMARK*>(subFields.GetRecPtr(*(at - 1)))->DMK_DELMARKNR !=
               s.DMK_DELMARKNR)
        --at;
    while (at != siblings.begin()) {
        const auto* d = static_cast<const fr::TRec_M_DELMARK*>(subFields.GetRecPtr(*--at));
        if (ExistsByCompare(*d, year))
            return d;
    }
    return nullptr;
}

const fr::TRec_M_MARKAFGR* NaesteAarsAfgroede(const fr::TRec_M_DELMARK& s, int32_t year) {
    const fr::TRec_M_DELMARK* next = DelmarkIAar(s, year + 1);
    return next == nullptr ? nullptr : FirstCrop(year + 1, next->DMK_ID, 1);
}

// The treated area of the crop's earliest yield treatment whose line is a product, else of the
// last yield consumption with a yield line.
double EfterAfgrArealFraForbrug(const fr::TRec_M_MARKAFGR& crop, int32_t year) {
    std::vector<int32_t> yieldLines;
    try {
        SkafMFBListe(crop.MAF_ID, MissingInt, MaskUdbytte, year, yieldLines);
    } catch (const EKvMissingData&) {
        return MissingFloat;
    }
    auto& consumptions = Buf<TDBBMarkForbrug>(M_MARKFORBRUG);
    auto& lines = Buf<TDBBStdUdbLinie>(M_STDUDBLINIE);
    double result = MissingFloat;
    bool jFound = false;
    TDateRec best = MissingDate;
    for (int32_t c : yieldLines) {
        const auto* mfb = YearRec<fr::TRec_M_MARKFORBRUG>(consumptions, c, year);
        try {
            fr::TRec_M_MARKFORBRUGSPAKKE mfp;
            fr::TRec_M_BEHANDLING bhd;
            SkafMFPogBHD(mfb->MFB_ID, c, year, mfp, bhd);
            // Once a product has been found, only a strictly earlier treatment can replace it; on
            // equal dates the first one stays. Before that no date is compared.
            if (jFound && CompareDate(bhd.BHD_DATO, best) >= 0)
                continue;
            fr::TRec_M_STDAFGR saf;
            const std::string ref(mfb->MFB_FORBRUGSTYPEREF,
                                  strnlen(mfb->MFB_FORBRUGSTYPEREF, sizeof mfb->MFB_FORBRUGSTYPEREF));
            Buf<TDBBStdAfgr>(M_STDAFGR).FindNorm(ref, HostAarStart(year), &saf);
            // Record positions start at 1, so the last one equals the count.
            const int32_t nl = lines.RecCount();
            for (int32_t l = 1; l <= nl; ++l) {
                const auto* sul = static_cast<const fr::TRec_M_STDUDBLINIE*>(lines.GetRecPtr(l));
                // A line belongs to the consumption when the crop reference, the start date of the
                // standard crop's norm and the yield type all agree. Comparing the date keeps
                // lines of other norm periods out.
                if (std::strncmp(sul->SUL_STDAFGRREF, mfb->MFB_FORBRUGSTYPEREF, sizeof sul->SUL_STDAFGRREF) != 0 ||
                    !(sul->SUL_STDAFGRTID == saf.SAF_NORMTID) || sul->SUL_UDBTYPENR != mfb->MFB_FORBRUGSSPEC)
                    continue;
                const bool product = IsJa(sul->SUL_PRODUKTTYPE[0]);
                // Example: a non-product of 8 ha gives 8, a later product of 6 ha dated 10 August
                // replaces it, and a product of 5 ha dated 1 August replaces that. A further
                // non-product dated July changes nothing, because a product is already found.
                if (product || !jFound) {
                    best = bhd.BHD_DATO;
                    jFound = product;
                    result = bhd.BHD_AREAL;
                }
                // The first matching line decides; further matches for the same consumption are
                // not looked at.
                break;
            }
        } catch (const EKvMissingData&) {
            // A consumption without its package, treatment or standard crop counts for nothing.
        }
    }
    return result;
}

// Takes the area from the yield treatments, or from the sub-field's year when they give none, and
// uses it as a ceiling for the area entered on the crop: with a ceiling of 6 ha an entered 4 stays
// 4, while 8 becomes 6.
double EgenEfterAfgrAreal(const fr::TRec_M_MARKAFGR& crop) {
    double a = EfterAfgrArealFraForbrug(crop, crop.MAF_HOSTAAR);
    if (IsMissingFloat(a))
        if (auto area = DelmarkAarAreal(crop.MAF_DELMARK_ID, crop.MAF_HOSTAAR))
            a = *area;
    if (IsMissingFloat(crop.MAF_EFTERAFGRAREAL) || crop.MAF_EFTERAFGRAREAL > a)
        return a;
    return crop.MAF_EFTERAFGRAREAL;
}

// The catch-crop type of the crop's standard crop on the first day of the year; MissingInt
// when that standard crop does not exist.
int32_t StdEfterAfgrType(const fr::TRec_M_MARKAFGR& crop, int32_t year) {
    fr::TRec_M_STDAFGR saf;
    try {
        Buf<TDBBStdAfgr>(M_STDAFGR).FindNorm(
            std::string(crop.MAF_STDAFGRREF, strnlen(crop.MAF_STDAFGRREF, sizeof crop.MAF_STDAFGRREF)),
            HostAarStart(year), &saf);
    } catch (const EKvMissingData&) {
        return MissingInt;
    }
    return saf.SAF_EFTAFGRTYPE;
}

} // namespace

// Holds what the two counting figures share, namely sources and kept answers; the derived classes
// supply Count.
TntDelmarkTaeller::TntDelmarkTaeller(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    for (ODBCTableNo t : {M_MARK, M_DELMARK, M_MARKAFGR})
        Subscribe(Buf<TKvBuffer>(t));
}

int32_t TntDelmarkTaeller::Antal(int32_t markId, int32_t aar) {
    // The tied members receive the key, because Recalculate takes no arguments and reads field and
    // year from them.
    return answers_.Value(*this, {markId, aar}, std::tie(markId_, aar_), antal_);
}

void TntDelmarkTaeller::Recalculate() {
    antal_ = Count(markId_, aar_);
    TNoegleTal::Recalculate();
}

int32_t TntDelmarkAntal::Count(int32_t markId, int32_t aar) {
    auto& subFields = Buf<TDBBDelmark>(M_DELMARK);
    int32_t count = 0;
    for (const int32_t i : SubFieldsOfField(markId)) {
        const auto* d = static_cast<const fr::TRec_M_DELMARK*>(subFields.GetRecPtr(i));
        // The year of abolition still counts, and an empty one means that the sub-field is still
        // in use.
        if (aar >= d->DMK_OPRETTET && (aar <= d->DMK_NEDLAGT || IsMissingInt(d->DMK_NEDLAGT)))
            ++count;
    }
    return count;
}

// Counts by crop alone: a sub-field with a first crop in the year counts without a look at its
// years of creation and abolition.
int32_t TntDelmarkAntalWithAfgr::Count(int32_t markId, int32_t aar) {
    auto& subFields = Buf<TDBBDelmark>(M_DELMARK);
    int32_t count = 0;
    for (const int32_t i : SubFieldsOfField(markId))
        if (FirstCrop(aar, static_cast<const fr::TRec_M_DELMARK*>(subFields.GetRecPtr(i))->DMK_ID, 1) !=
            nullptr)
            ++count;
    return count;
}

// Compute reads all these tables directly or through helpers; a new source used there must be
// subscribed to here, or kept answers would outlive a change in it.
TntEfterAfgrDelmark::TntEfterAfgrDelmark(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    for (ODBCTableNo t : {M_MARK, M_MARKAAR, M_DELMARK, M_DELMARKAAR, M_MARKAFGR, M_BEHANDLING,
                          M_MARKFORBRUGSPAKKE, M_MARKFORBRUG, M_STDAFGR, M_STDUDBLINIE})
        Subscribe(Buf<TKvBuffer>(t));
    Subscribe(engine.ntDelmarkAntal());
    Subscribe(engine.ntDelmarkAntalWithAfgr());
    Subscribe(Buf<TKvBuffer>(M_REGLERAFGR));
}

TEfterAfgrResultat TntEfterAfgrDelmark::Value(int32_t delmarkId, int32_t aar) {
    // Both members must be set before the answer is fetched, since Recalculate works from them.
    delmarkId_ = delmarkId;
    aar_ = aar;
    return answers_.ValueOrCleared(*this, {delmarkId, aar}, result_);
}

void TntEfterAfgrDelmark::Recalculate() {
    // Starts from an empty result, so nothing from the previous key survives when Compute gives
    // up. Years before 1999 end with this empty result without computing, and the base call is
    // left out when Compute returns false.
    result_ = {};
    if (aar_ < 1999 || Compute())
        TNoegleTal::Recalculate();
}

// Returns false when needed records are absent or a lookup throws. A crop that merely has no
// catch-crop area returns true with a missing area, which is a finished answer.
bool TntEfterAfgrDelmark::Compute() {
    const int32_t y = aar_;
    const fr::TRec_M_DELMARK* found = SubField(delmarkId_);
    if (found == nullptr)
        return false;
    // Copied by value, so s keeps its contents whatever the later lookups do to the buffer.
    const fr::TRec_M_DELMARK s = *found;
    fr::TRec_M_MARK field{};
    field.MAR_ID = s.DMK_MARK_ID;
    int32_t index = 0;
    if (Buf<TDBBMark>(M_MARK).Find(&field, index))
        return false;
    fr::TRec_M_MARKAAR maa;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_MARKAAR, &maa);
    try {
        SkafMarkAar(maa, field.MAR_ID, y, field.MAR_OPRETTET);
    } catch (const EKvFatalErr&) {
        return false;
    }
    // With status 3 the crops are not evaluated: area and type both stay missing, yet the method
    // completes and returns true.
    const bool status3 = maa.MAA_STATUS == 3;
    double q = MissingFloat;
    const fr::TRec_M_MARKAFGR* highest = nullptr;
    {
        auto& crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
        for (const int32_t i : CropsOfSubField(s.DMK_ID, y)) {
            const auto* c = YearRec<fr::TRec_M_MARKAFGR>(crops, i, y);
            // The strict comparison keeps the first crop when two share the highest value.
            if (highest == nullptr || c->MAF_TERMIN > highest->MAF_TERMIN)
                highest = c;
        }
    }
    if (!status3) {
        if (highest == nullptr || highest->MAF_TERMIN <= 0)
            return false;
        const fr::TRec_M_MARKAFGR c = *highest;
        try {
            // A type entered on the crop takes precedence over the type of its standard crop.
            const int32_t ownType =
                IsMissingInt(c.MAF_EFTERAFGRTYPE) ? StdEfterAfgrType(c, y) : c.MAF_EFTERAFGRTYPE;
            // Crops without this mark, and those of type 9, fall through with a missing area.
            if (IsJa(c.MAF_BEVOKSET_I_AAR[0]) && ownType != 9) {
                // When the field ends this year there is no next year to compare with, so the
                // crop's own area is used directly.
                if (CompareInt(field.MAR_NEDLAGT, y) == 0) {
                    q = EgenEfterAfgrAreal(c);
                } else {
                    const int32_t d = Engine().ntDelmarkAntal().Antal(field.MAR_ID, y + 1);
                    const fr::TRec_M_MARKAFGR* next = NaesteAarsAfgroede(s, y);
                    // False both when there is no next crop and when the next one is marked as
                    // laid out in spring; the branches below treat these two cases alike.
                    const bool nextNotSpring = next != nullptr && !IsJa(next->MAF_UDLAGT_FORAAR[0]);
                    // With fewer than two sub-fields next year it is all or nothing: a next crop
                    // not laid out in spring leaves the area missing, otherwise the crop's own
                    // area counts.
                    if (d < 2) {
                        if (!nextNotSpring)
                            q = EgenEfterAfgrAreal(c);
                    } else if (Engine().ntDelmarkAntalWithAfgr().Antal(field.MAR_ID, y) == 1) {
                        // One cropped sub-field this year meets several next year, so the areas of
                        // all next-year crops not laid out in spring are summed in p. It starts as
                        // missing and stays so when no such crop has an area.
                        double p = MissingFloat;
                        auto& subFields = Buf<TDBBDelmark>(M_DELMARK);
                        const auto siblings = SubFieldsOfField(field.MAR_ID);
                        for (auto at = siblings.rbegin(); at != siblings.rend(); ++at) {
                            const auto* o = static_cast<const fr::TRec_M_DELMARK*>(subFields.GetRecPtr(*at));
                            const fr::TRec_M_MARKAFGR* oc = FirstCrop(y + 1, o->DMK_ID, 1);
                            if (oc == nullptr || IsJa(oc->MAF_UDLAGT_FORAAR[0]))
                                continue;
                            if (auto area = DelmarkAarAreal(o->DMK_ID, y + 1))
                                UndefInc(p, *area);
                        }
                        // Example: 10 ha treated less 3 and 2 ha taken next year leaves 5; an
                        // entered area of 4 lowers that to 4. With 12 ha taken the result would be
                        // -2 and is turned into missing.
                        q = UndefAdd(EfterAfgrArealFraForbrug(c, y), UndefNeg(p));
                        if (!IsMissingFloat(c.MAF_EFTERAFGRAREAL) && c.MAF_EFTERAFGRAREAL < q)
                            q = c.MAF_EFTERAFGRAREAL;
                        if (!IsMissingFloat(q) && q < 0)
                            q = MissingFloat;
                    } else if (CompareInt(s.DMK_NEDLAGT, y) <= 0 && DelmarkIAar(s, y) == nullptr) {
                        // Abolished with nothing in its place: no area.
                    } else if (nextNotSpring) {
                        const std::optional<double> nextArea = DelmarkAarAreal(next->MAF_DELMARK_ID, y + 1);
                        // Without a sub-field record for next year the remainder cannot be worked
                        // out, so the computation is given up.
                        if (!nextArea)
                            return false;
                        const double p = UndefAdd(EfterAfgrArealFraForbrug(c, y), -*nextArea);
                        // Only a negative remainder is discarded; exactly 0 is kept as an area of
                        // 0. With 10 ha less 7 the remainder is 3, and an entered area of 2 gives
                        // 2.
                        if (IsMissingFloat(p) || p < 0)
                            q = MissingFloat;
                        else
                            q = !IsMissingFloat(c.MAF_EFTERAFGRAREAL) && c.MAF_EFTERAFGRAREAL < p
                                    ? c.MAF_EFTERAFGRAREAL
                                    : p;
                    } else {
                        // No crop takes the land before spring, so nothing is subtracted.
                        q = EgenEfterAfgrAreal(c);
                    }
                }
            }
        } catch (const std::exception&) {
            // The area has not been stored yet, so result_ is still empty when a lookup throws.
            return false;
        }
    }
    result_.EfterAfgrAreal = q;

    int32_t type = MissingInt;
    if (!status3 && highest != nullptr)
        type = IsMissingInt(highest->MAF_EFTERAFGRTYPE) ? StdEfterAfgrType(*highest, y)
                                                        : highest->MAF_EFTERAFGRTYPE;
    auto& rules = Buf<TDBBReglerAfgr>(M_REGLERAFGR);
    // Searches backwards for the newest rule dated 1 August: for 2004 it tries 2003, then 2002 and
    // so on down to 1998. The year 1999 is thus the first with a rule year to try.
    for (int32_t ruleYear = y - 1; ruleYear >= 1998; --ruleYear) {
        fr::TRec_M_REGLERAFGR rule;
        // Initialised afresh for each year, so nothing from the previous search is carried into
        // the next key.
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_REGLERAFGR, &rule);
        rule.RGA_EFTERAFGRTYPE = type;
        rule.RGA_NORMTID = {static_cast<int16_t>(ruleYear), 8, 1};
        int32_t ruleIndex = 0;
        if (rules.Find(&rule, ruleIndex))
            continue;
        // The rule's effect is a percentage: 5 ha at 40 percent gives 2.
        const double effect = UndefMul(q, UndefDivInt(rule.RGA_VIRKNING, 100.0));
        if (type == 1)
            result_.VirkningType1 = effect;
        else if (type == 2)
            result_.VirkningType2 = effect;
        // The newest rule ends the search for other types too, though they store no effect.
        break;
    }
    // Finding no rule is no failure: the area stands and the effects keep their cleared values.
    return true;
}

} // namespace kv
