// Summing the manure events of the holdings by days and classifying the operation type.
#include "fieldplan/keyfigures/husdyr_enheder.h"

#include <cstring>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/disp_areal.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// The year's holdings with their category; holdings whose type is not found are left out.
template <class F> void ForEachHolding(int32_t aar, F f) {
    auto& holdings = TableBuffer<TDBBHusdyrHold>(M_HUSDYRHOLD);
    auto& types = TableBuffer<TDBBHusdyrType>(M_HUSDYRTYPE);
    const int32_t n = holdings.RecCountForYear(aar);
    // Record numbers of a year count from 1 to n inclusive.
    for (int32_t i = 1; i <= n; ++i) {
        fr::TRec_M_HUSDYRHOLD h;
        holdings.Get(i, aar, &h);
        fr::TRec_M_HUSDYRTYPE t;
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_HUSDYRTYPE, &t);
        try {
            types.GetForYear(h.HDH_HUSDYRTYPE_ID, aar, &t);
        } catch (const EKvMissingData&) {
            // Only a type that is not found is passed over; other errors of the look-up leave the
            // loop and reach the caller.
            continue;
        }
        // The callers use the category less one as an index into arrays of five, so it must be
        // checked before f runs.
        if (t.HDT_KATEGORI < 1 || t.HDT_KATEGORI > 5)
            throw ERangeError("Range check error");
        f(h, t.HDT_KATEGORI);
    }
}

} // namespace

TnxGdnHusdyrHold::TnxGdnHusdyrHold(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    Subscribe(TableBuffer<TKvBuffer>(M_HUSDYRGDNHAEND));
}

// Only empties the list; the records come back one by one through FindOrAdd. References handed out
// earlier are invalid after this.
void TnxGdnHusdyrHold::Recalculate() {
    list_.clear();
    TNoegleTal::Recalculate();
}

// The list holds records of one year at a time: another year, or a dirty figure, empties it first.
// The three keys must match exactly, so a record for any store (MissingInt) is separate from one
// for a given store. The reference points into a vector, and a later call that adds a record may
// move it, so callers must take what they need before asking again.
const THusdyrHoldPost& TnxGdnHusdyrHold::FindOrAdd(int32_t holdId, int32_t lagerId, int32_t gdnType,
                                                   int32_t aar) {
    if (IsDirty() || aar != aar_) {
        aar_ = aar;
        Recalculate();
    }
    for (const THusdyrHoldPost& p : list_)
        if (p.HoldId == holdId && p.LagerId == lagerId && p.GdnType == gdnType)
            return p;
    // The record is computed before it is added, so an error in Compute leaves no half-finished
    // entry in the list.
    list_.push_back(Compute(holdId, lagerId, gdnType, aar));
    StampAfterComputing();
    return list_.back();
}

THusdyrHoldPost TnxGdnHusdyrHold::Compute(int32_t holdId, int32_t lagerId, int32_t gdnType, int32_t aar) {
    THusdyrHoldPost p{holdId, lagerId, gdnType, {}, 0};
    auto& events = TableBuffer<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND);
    const int32_t n = events.RecCountForYear(aar);
    for (int32_t i = 1; i <= n; ++i) {
        const auto& e = *static_cast<const fr::TRec_M_HUSDYRGDNHAEND*>(events.RecForYear(i, aar));
        if (e.GHN_REF_ID != holdId)
            continue;
        // Both end days count: 1 to 31 August is 30 + 1 = 31 days.
        const double days = DateRecToDateTime(e.GHN_SLUTDATO) - DateRecToDateTime(e.GHN_STARTDATO) + 1;
        std::vector<TGdnSummer*> targets;
        bool fradrag = false;
        const std::string extra = FieldText(e.GHN_EXTRADATA);
        if (e.GHN_HAENDTYPE == 0) {
            targets = {&p.Blokke[0]};
        } else if (e.GHN_HAENDTYPE == 7) {
            // A type-7 event goes into the block of all type-7 events and into exactly one of the
            // two marked blocks, so block 1 is the sum of blocks 2 and 3. The first character of
            // the extra data picks the block and the second makes the event a deduction; empty
            // data means block 2 and no deduction.
            targets = {&p.Blokke[1], &p.Blokke[!extra.empty() && IsJa(extra[0]) ? 3 : 2]};
            fradrag = extra.size() > 1 && IsJa(extra[1]);
        } else {
            throw EKvFatalErr(Format(Translate("¤0 THusdyrHoldList: Ulovlig GdnHaendtype (ID=%0:s)"),
                                     {std::to_string(e.GHN_ID)}));
        }
        // The store and manure type are tested after the event type, so an illegal event of the
        // holding raises the error even when it lies in a store that was not asked for.
        if ((!IsMissingInt(lagerId) && lagerId != e.GHN_GDNLAGER_ID) ||
            (!IsMissingInt(gdnType) && gdnType != e.GHN_GDNTYPE))
            continue;
        if (fradrag)
            UndefInc(p.Fradrag, UndefMul(days, e.GHN_DYREENHEDER));
        // The order is that of TGdnSummer; the livestock units must stay last, at
        // DyreEnhederIndex.
        const double values[10] = {e.GHN_MAENGDE, e.GHN_ORGN1, e.GHN_IMMOB, e.GHN_NH4_N, e.GHN_N,
                                   e.GHN_P,       e.GHN_K,     e.GHN_MG,    e.GHN_S,     e.GHN_DYREENHEDER};
        for (TGdnSummer* block : targets)
            for (size_t k = 0; k < 10; ++k)
                UndefInc((*block)[k], UndefMul(days, values[k]));
    }
    return p;
}

TnxGdnAar::TnxGdnAar(TKeyFigureEngine& engine, std::string name) : TNoegleTal(engine, std::move(name)) {
    Subscribe(engine.nxGdnHusdyrHold());
    // The holdings and their types are read here too: a new holding must not leave the sums stale.
    Subscribe(TableBuffer<TKvBuffer>(M_HUSDYRHOLD));
    Subscribe(TableBuffer<TKvBuffer>(M_HUSDYRTYPE));
}

double TnxGdnAar::Kategori(int32_t kategori, int32_t aar) {
    if (kategori < 1 || kategori > 5)
        throw ERangeError("Range check error");
    // The answer kept for a year is the whole array, so after one category the other four of that
    // year need no new calculation. Category 1 is entry 0.
    return answers_.Value(*this, aar, std::tie(aar_), enheder_)[static_cast<size_t>(kategori - 1)];
}

void TnxGdnAar::Recalculate() {
    // Summed in a local array and stored only at the end, so an error in a holding's look-up
    // leaves enheder_ as it was.
    std::array<double, 5> sum{};
    ForEachHolding(aar_, [&](const fr::TRec_M_HUSDYRHOLD& h, int32_t kategori) {
        UndefInc(sum[static_cast<size_t>(kategori - 1)],
                 UndefAdd(Engine().ntDEModtag().Value(h.HDH_ID, aar_),
                          Engine().ntDEPrHusdyrholdFradrag().Value(h.HDH_ID, aar_)));
    });
    enheder_ = sum;
    TNoegleTal::Recalculate();
}

template <int Kategori> double TntDEKategori<Kategori>::Value(int32_t aar) {
    return Engine().nxGdnAar().Kategori(Kategori, aar);
}
// The template's Value is defined in this source file, so other files can link only to the
// categories instantiated here.
template class TntDEKategori<1>;
template class TntDEKategori<2>;
template class TntDEKategori<3>;
template class TntDEKategori<4>;
template class TntDEKategori<5>;

double TntDEPrHusdyrHold::Value(int32_t holdId, int32_t aar) {
    return Engine()
        .nxGdnHusdyrHold()
        .FindOrAdd(holdId, MissingInt, MissingInt, aar)
        .Blokke[0][DyreEnhederIndex];
}

double TntDEPrHusdyrholdFradrag::Value(int32_t holdId, int32_t aar) {
    // Asks with the same keys as TntDEPrHusdyrHold, so both read one record and the events are
    // gone through once for the two.
    return Engine().nxGdnHusdyrHold().FindOrAdd(holdId, MissingInt, MissingInt, aar).Fradrag;
}

const TGdnSummer* TntOrgGdnPrHusdyrHold::Value(int32_t holdId, int32_t lagerId, int32_t eventType,
                                               int32_t gdnType, int32_t aar, const std::string& flag) {
    // Tested before the look-up, so another event type gives nil without computing a record.
    if (eventType != 0 && eventType != 7)
        return nullptr;
    // The pointer returned below leads into this record, so it holds only until the list of
    // nxGdnHusdyrHold grows or is emptied.
    const THusdyrHoldPost& p = Engine().nxGdnHusdyrHold().FindOrAdd(holdId, lagerId, gdnType, aar);
    if (eventType == 0)
        return &p.Blokke[0];
    if (flag == "J")
        return &p.Blokke[3];
    if (flag == "N")
        return &p.Blokke[2];
    return &p.Blokke[1];
}

TntBrugsType::TntBrugsType(TKeyFigureEngine& engine, std::string name) : TNoegleTal(engine, std::move(name)) {
    Subscribe(engine.nxGdnAar());
    Subscribe(engine.ntHarmoniGraesRoer());
    Subscribe(engine.nxDispAreal());
    // Read here as well; an organic number registered later must change the code of the year.
    for (ODBCTableNo t : {M_HUSDYRHOLD, M_EJENDOMINFO, M_REGLER, M_FASTETEKSTER})
        Subscribe(TableBuffer<TKvBuffer>(t));
}

int32_t TntBrugsType::Value(int32_t aar) {
    // The first function puts a kept answer back into the members and the second computes a new
    // one. Either way Tekst() afterwards belongs to the year last asked for, so Value must be
    // called before Tekst().
    answers_.Answer(
        *this, aar,
        [&](const TKode& kept) {
            aar_ = aar;
            kode_ = kept.Kode;
            tekst_ = kept.Tekst;
        },
        [&] {
            RecalculateForKey(aar, aar_);
            return TKode{kode_, tekst_};
        });
    return kode_;
}

void TntBrugsType::Recalculate() {
    kode_ = Compute(aar_);
    // Cleared before the look-up, so a code without a text does not keep the text of the year
    // before.
    tekst_.clear();
    try {
        char text[31] = {};
        TableBuffer<TDBBFasteTekster>(M_FASTETEKSTER).GetText(18, kode_, text);
        tekst_ = FieldText(text);
    } catch (const EKvMissingData&) {
        // A code without its text keeps the code.
    }
    TNoegleTal::Recalculate();
}

int32_t TntBrugsType::Compute(int32_t y) {
    TKeyFigureEngine& e = Engine();
    // The order is that of the categories 1 to 5, because the loop below indexes with the category
    // less one.
    std::array<double, 5> de = {e.ntDEKvaeg().Value(y), e.ntDESvin().Value(y), e.ntDEAndet().Value(y),
                                e.ntDEFjerPels().Value(y), e.ntDEFaarGeder().Value(y)};
    ForEachHolding(y, [&](const fr::TRec_M_HUSDYRHOLD& h, int32_t kategori) {
        // The category sums include the deductions, so they are taken out again here: 80 units
        // with a deduction of 5 arrive as 85 and count as 80.
        UndefInc(de[static_cast<size_t>(kategori - 1)],
                 UndefNeg(e.ntDEPrHusdyrholdFradrag().Value(h.HDH_ID, y)));
    });
    const double kvaeg = de[0], svin = de[1], andet = de[2], fjerPels = de[3], faarGeder = de[4];
    fr::TRec_M_REGLER rule;
    // The rule is the one valid on the first day of the harvest year, for 2003 that is 1 August
    // 2002.
    TableBuffer<TDBBRegler>(M_REGLER).GetValid(HostAarStart(y), &rule);
    if (y < 2003) {
        // Before 2003 fur animals, poultry, sheep and goats stay out of the total, so a property
        // with sheep alone gets code 1.
        const double total = UndefAdd(UndefAdd(kvaeg, svin), andet);
        if (total == 0)
            return 1;
        // The least number of units that makes cattle or pigs dominant. With a criterion of 0.5
        // and 100 units it is 50: 40 cattle and 45 pigs give 4, 30 cattle and 60 pigs give 3, and
        // 50 cattle go on to the cattle codes, since reaching the limit is enough.
        const double k = UndefMul(rule.RGL_BRUGKRITERIE, total);
        if (k > kvaeg && k > svin)
            return 4;
        if (k > kvaeg)
            return 3;
        if (y < 1999)
            return 2;
        // From 1999 to 2002 the share of grass and root crops in the harmony area splits the
        // cattle code: above the rule's limit gives 5, otherwise 2.
        return UndefPct(e.ntHarmoniGraesRoer().Value(y), e.ntArealHarmoni().Value(y)) > rule.RGL_BRUGKVAEG3
                   ? 5
                   : 2;
    }
    const double total = UndefAdd(UndefAdd(UndefAdd(UndefAdd(kvaeg, svin), andet), fjerPels), faarGeder);
    auto& info = TableBuffer<TDBBEjendomInfo>(M_EJENDOMINFO);
    fr::TRec_M_EJENDOMINFO eif;
    info.InitRec(&eif);
    eif.EIF_GYLDIGFRA = y;
    int32_t index = 0;
    if (info.FindValidFrom(&eif, index)) {
        info.InitRec(&eif);
        eif.EIF_GYLDIGFRA = y;
    }
    if (!IsMissingInt(eif.EIF_OKOAUTORISATIONSNR))
        return 9;
    if (IsJa(eif.EIF_KVAEGBRUG2[0]))
        return 5;
    // Must come before the next test, where no units at all would satisfy 0 >= 0 and give 8.
    if (total == 0)
        return 1;
    // With a criterion of 0.5 and 100 units, 50 of fur animals and poultry give 8. With 49, any
    // cattle, sheep or goats give 7, and otherwise the code is 6.
    if (fjerPels >= UndefMul(rule.RGL_BRUGKRITERIE, total))
        return 8;
    if (UndefAdd(kvaeg, faarGeder) > 0)
        return 7;
    return 6;
}

} // namespace kv
