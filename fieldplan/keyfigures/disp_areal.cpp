// Summing the sub-fields of a year into the disposable area by the rules of the year.
#include "fieldplan/keyfigures/disp_areal.h"

#include <cstddef>
#include <cstring>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "platform/platform_errors.h"

namespace kv {

// The tables that Compute reads are all sources here. Crops are among them although only the link
// to the first one is looked up, because a new crop changes HarAfgroede and Dyrket.
TnxDelmarkInfo::TnxDelmarkInfo(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    for (ODBCTableNo t : {M_MARKAAR, M_DELMARKAAR, M_DELMARK, M_MARKAFGR, M_ORDNING})
        Subscribe(TableBuffer<TKvBuffer>(t));
}

// Drops the held facts of all sub-fields and years at once. Nothing is computed here; Info fills
// the list again as it is asked.
void TnxDelmarkInfo::Recalculate() {
    list_.Clear();
    TNoegleTal::Recalculate();
}

TDelmarkInfo TnxDelmarkInfo::Info(int32_t delmarkId, int32_t aar) {
    // The dirty check comes before the lookup, so that facts held from before a change are not
    // handed out.
    if (IsDirty())
        Recalculate();
    if (const TDelmarkInfo* held = list_.Find({delmarkId, aar}))
        return *held;
    const TDelmarkInfo added = list_.Add({delmarkId, aar}, Compute(delmarkId, aar));
    StampAfterComputing();
    return added;
}

TDelmarkInfo TnxDelmarkInfo::Compute(int32_t delmarkId, int32_t aar) {
    TDelmarkInfo r;
    r.Aar = aar;
    r.DelmarkId = delmarkId;
    auto& subFieldYears = TableBuffer<TDBBDelmarkAar>(M_DELMARKAAR);
    fr::TRec_M_DELMARKAAR dma{};
    dma.DMA_DELMARK_ID = delmarkId;
    dma.DMA_HOSTAAR = aar;
    int32_t pos = 0;
    // Find answers true when there is no such row. Position 0 then stands for no row this year and
    // chooses the branch below.
    if (subFieldYears.Find(&dma, pos))
        pos = 0;
    r.DelmarkAarPos = pos;
    fr::TRec_M_DELMARK dmk;
    TableBuffer<TDBBDelmark>(M_DELMARK).GetById(delmarkId, &dmk);
    r.MarkId = dmk.DMK_MARK_ID;
    fr::TRec_M_MARKAAR maa;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_MARKAAR, &maa);
    // The search runs backwards from aar, so the field facts may be older than the year asked for:
    // with a single row of 1994, that row gives status and permissions for 2003 as well.
    SkafMarkAar(maa, r.MarkId, aar, TableBuffer<TDBBMarkAar>(M_MARKAAR).FirstYear());
    r.Status = maa.MAA_STATUS;
    r.JBGruppe = maa.MAA_JB_GRUPPE;
    r.GroenMark = IsJa(maa.MAA_GRONMARK[0]);
    r.GdnPlan = IsJa(maa.MAA_GDNPLAN[0]);
    r.GdnTilladt = IsJa(maa.MAA_GDNTILLADT[0]);
    if (pos == 0) {
        // No row this year: the area of the latest earlier one, else unknown for the year.
        r.DelmarkAarAar = aar;
        int32_t earlier = 0;
        fr::TRec_M_DELMARKAAR before{};
        before.DMA_DELMARK_ID = delmarkId;
        // The search begins the year before, as this year is known to have no row. Asked for 2003
        // with a row of 2001 holding 2.5 ha, it gives area 2.5 and DelmarkAarAar 2001. Without an
        // earlier row the area stays MissingFloat and DelmarkAarAar stays 2003.
        if (!subFieldYears.FindBackward(&before, earlier, aar - 1, subFieldYears.FirstYear())) {
            r.DelmarkAarPos = earlier;
            r.Areal = before.DMA_AREAL;
            r.DelmarkAarAar = before.DMA_HOSTAAR;
        }
        // Leaving here keeps HarAfgroede and Dyrket false: an older row lends its area but does
        // not make the sub-field cultivated this year.
        return r;
    }
    r.Vanding = IsJa(dma.DMA_VANDING[0]);
    r.Areal = dma.DMA_AREAL;
    r.DelmarkAarAar = dma.DMA_HOSTAAR;
    // One crop is enough, so only the first son is asked for. Status 3 still keeps a sub-field
    // with a crop from counting as cultivated.
    r.HarAfgroede = !IsMissingInt(subFieldYears.GetSon(SlotOfTable(M_MARKAFGR), pos, 1, aar));
    r.Dyrket = r.HarAfgroede && r.Status != 3;
    return r;
}

TnxDispAreal::TnxDispAreal(TKeyFigureEngine& engine, std::string name) : TNoegleTal(engine, std::move(name)) {
    Subscribe(engine.nxDelmarkInfo());
    // Its own reading and the crop list's, whose rows and norm needs it asks.
    for (ODBCTableNo t :
         {M_DELMARKAAR, M_MARKAFGR, M_ORDNING, M_MARKAAR, M_DELMARK, M_MARK, M_STDAFGR, M_PLDBEKENDTGORELSE})
        Subscribe(TableBuffer<TKvBuffer>(t));
}

double TnxDispAreal::Value(int32_t aar) {
    // The members already hold this year's sums, so the kept answers need not be consulted.
    if (!IsDirty() && aar == aar_)
        return DispAreal;
    answers_.Answer(
        *this, aar,
        [&](const TKept& kept) {
            // Computing may leave the shared crop list on this year. A kept answer repeats that
            // step, otherwise the state of the list would depend on whether the year had been
            // asked for before.
            if (kept.ListYear)
                Engine().MarkAfgrListe().SetAar(aar);
            aar_ = aar;
            DispAreal = kept.Sums.DispAreal;
            UdtagetAreal = kept.Sums.UdtagetAreal;
            ArealPrReformType = kept.Sums.ArealPrReformType;
            BrakAreal = kept.Sums.BrakAreal;
        },
        [&] {
            // Compute takes its year from aar_, which is why that member is handed over as the
            // key.
            RecalculateForKey(aar, aar_);
            return TKept{Sums(), listYear_};
        });
    return DispAreal;
}

void TnxDispAreal::Recalculate() {
    listYear_ = false;
    // The base call comes after Compute, so a range error thrown there skips it.
    Compute();
    TNoegleTal::Recalculate();
}

// The rule follows the year. Up to 2002 a permitted sub-field counts whole unless a crop on it has
// main type 5. From 2003 it counts through a term-one crop that has a norm need and is permitted.
// The set-aside sum comes from the crops before 1996 and from the scheme row afterwards.
void TnxDispAreal::Compute() {
    const int32_t y = aar_;
    DispAreal = UdtagetAreal = BrakAreal = 0;
    ArealPrReformType.fill(0);
    auto& subFieldYears = TableBuffer<TDBBDelmarkAar>(M_DELMARKAAR);
    auto& crops = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    const int32_t cropSlot = SlotOfTable(M_MARKAFGR);
    const int32_t n = subFieldYears.RecCountForYear(y);
    for (int32_t i = 1; i <= n; ++i) {
        fr::TRec_M_DELMARKAAR dma;
        subFieldYears.Get(i, y, &dma);
        const TDelmarkInfo r = Engine().nxDelmarkInfo().Info(dma.DMA_DELMARK_ID, y);
        // A sub-field without a crop, or on a field with status 3, is left out of all the sums,
        // also those per reform type.
        if (!r.Dyrket)
            continue;
        bool type5 = false, udtaget = false;
        int32_t reformType = MissingInt, reformSub = MissingInt;
        // Sons are numbered from 1 without gaps, so the first missing position ends the crops; the
        // upper bound is only a stop.
        for (int32_t s = 1; s <= 99999; ++s) {
            const int32_t pos = subFieldYears.GetSon(cropSlot, i, s, y);
            if (IsMissingInt(pos))
                break;
            fr::TRec_M_MARKAFGR c;
            crops.Get(pos, y, &c);
            const int32_t main = c.MAF_REFORMHOVEDTYPENR, sub = c.MAF_REFORMUNDERTYPENR;
            if (y > 2002 && c.MAF_TERMIN == 1) {
                TMarkAfgrList& list = Engine().MarkAfgrListe();
                // The list must stand on year y before it is asked, since it is shared and may
                // have been left on another year.
                list.SetAar(y);
                listYear_ = true;
                // The crop's buffer position is translated to the list's own row number; a result
                // below 1 means that the list has no row for it.
                const int32_t row = list.IndexOfMaf(pos);
                if (row >= 1 && list.HarNormBehov(row) && list.GdnTilladt(row))
                    UndefInc(DispAreal, r.Areal);
            }
            if (y <= 2002 && main == 5)
                type5 = true;
            // Main type 5 counts with sub type -1 or -2, main type 6 with any negative sub type.
            // The missing mark is ruled out first so that an unset sub type is not taken for a
            // negative one. In 1995, 4 ha with 5/-1 and 3 ha with 6/-3 give 7, while 5/0 adds
            // nothing.
            if (y < 1996 &&
                ((main == 5 && (sub == -1 || sub == -2)) || (main == 6 && !IsMissingInt(sub) && sub < 0)))
                udtaget = true;
            // The first crop with a main type that is neither missing nor 0 decides the type of
            // the whole sub-field, so its area enters one slot of ArealPrReformType.
            if (IsMissingInt(reformType) && main != 0 && !IsMissingInt(main)) {
                reformType = main;
                reformSub = sub;
            }
        }
        if (y <= 2002 && r.GdnTilladt && !type5)
            UndefInc(DispAreal, r.Areal);
        if (udtaget)
            UndefInc(UdtagetAreal, r.Areal);
        const int32_t t = IsMissingInt(reformType) ? 0 : reformType;
        // The type is used as an index into an array of eight, so it is checked first; a main type
        // of 8 ends the computation here.
        if (t < 0 || t > 7)
            throw ERangeError("Range check error");
        UndefInc(ArealPrReformType[static_cast<size_t>(t)], r.Areal);
        if (t == 5 && reformSub == 0)
            UndefInc(BrakAreal, r.Areal);
    }
    // This has to wait until the loop is done, because BrakAreal is complete only then. With 4 ha
    // allowed and 3 ha set aside, the year 2002 gives 4 + 3/12 = 4.25.
    if (y == 2002)
        DispAreal = UndefAdd(DispAreal, UndefDiv(BrakAreal, 12));
    if (y > 1995) {
        fr::TRec_M_ORDNING ord;
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_ORDNING, &ord);
        ord.ORD_HOSTAAR = y;
        int32_t index = 0;
        // From 1996 the loop leaves UdtagetAreal at 0, so a scheme row marked "M" supplies the
        // whole figure and any other mark, or no row, leaves 0.
        if (!TableBuffer<TDBBOrdning>(M_ORDNING).Find(&ord, index) && FieldText(ord.ORD_OVERFORT) == "M")
            UdtagetAreal = ord.ORD_AREAL;
    }
}

// This asks the shared figure rather than computing, so the sums on TnxDispAreal move to this year
// too.
double TntArealHarmoni::Value(int32_t aar) {
    return Engine().nxDispAreal().Value(aar);
}

TntHarmoniGraesRoer::TntHarmoniGraesRoer(TKeyFigureEngine& engine, std::string name)
    : TNoegleTalDouble(engine, std::move(name)) {
    // The sub-field, field and field-year buffers are read too, so they are sources as well.
    for (ODBCTableNo t : {M_DELMARKAAR, M_MARKAFGR, M_DELMARK, M_MARK, M_MARKAAR})
        Subscribe(TableBuffer<TKvBuffer>(t));
}

double TntHarmoniGraesRoer::Value(int32_t aar) {
    return answers_.Value(*this, aar, std::tie(FKey), FValue);
}

// Adds the areas of sub-fields whose last crop of the year is marked as grass or beet. A crop
// whose chain to field and field year is broken is passed over without an error.
void TntHarmoniGraesRoer::Recalculate() {
    const int32_t y = FKey;
    if (y < 1999) {
        FValue = MissingFloat;
        TNoegleTal::Recalculate();
        return;
    }
    double sum = 0;
    auto& crops = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    auto& subFields = TableBuffer<TDBBDelmark>(M_DELMARK);
    auto& fields = TableBuffer<TDBBMark>(M_MARK);
    auto& fieldYears = TableBuffer<TDBBMarkAar>(M_MARKAAR);
    auto& subFieldYears = TableBuffer<TDBBDelmarkAar>(M_DELMARKAAR);
    const int32_t n = crops.RecCountForYear(y);
    for (int32_t i = 1; i <= n; ++i) {
        fr::TRec_M_MARKAFGR c;
        crops.Get(i, y, &c);
        // Only a crop with no higher term on the same sub-field counts. Grass in term 1 followed
        // by another crop in term 2 adds nothing, even if the second crop is unmarked.
        bool later = false;
        for (const int32_t j :
             crops.RecordsWithIntForYear(offsetof(fr::TRec_M_MARKAFGR, MAF_DELMARK_ID), c.MAF_DELMARK_ID, y))
            later = later ||
                    (j != i && static_cast<const fr::TRec_M_MARKAFGR*>(crops.RecForYear(j, y))->MAF_TERMIN >
                                   c.MAF_TERMIN);
        if (later || !IsJa(c.MAF_GRAESROER[0]))
            continue;
        int32_t index = 0;
        fr::TRec_M_DELMARK dmk{};
        dmk.DMK_ID = c.MAF_DELMARK_ID;
        if (subFields.Find(&dmk, index))
            continue;
        fr::TRec_M_MARK mar{};
        mar.MAR_ID = dmk.DMK_MARK_ID;
        if (fields.Find(&mar, index))
            continue;
        fr::TRec_M_MARKAAR maa{};
        maa.MAA_MARK_ID = mar.MAR_ID;
        // The field year is sought backwards from y, but not beyond the year the field was
        // created. A field with status 3 is left out, as it is from the disposable area.
        if (fieldYears.FindBackward(&maa, index, y, mar.MAR_OPRETTET) || maa.MAA_STATUS == 3)
            continue;
        // The father of the crop is the sub-field's row of the same year, which holds the area;
        // the crop record is not where the area is read.
        const int32_t father = crops.GetFather(crops.FatherRef(), i, y);
        if (IsMissingInt(father))
            continue;
        fr::TRec_M_DELMARKAAR dma;
        subFieldYears.Get(father, y, &dma);
        UndefInc(sum, dma.DMA_AREAL);
    }
    FValue = sum;
    TNoegleTal::Recalculate();
}

} // namespace kv
