// The answers the figures keep per key: each kind of source change recomputes exactly the figures
// that read it, and every answer afterwards is the one a cold engine gives on the same data.
#include "fieldplan/keyfigures/kept_answers.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "datalayer/general/norm_reference.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/be_index_middel.h"
#include "fieldplan/keyfigures/beregn_behov.h"
#include "fieldplan/keyfigures/disp_areal.h"
#include "fieldplan/keyfigures/dyrk_mark_afgr.h"
#include "fieldplan/keyfigures/efter_afgr.h"
#include "fieldplan/keyfigures/husdyr_enheder.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/source_buffer_fixture.h"
#include "fieldplan/keyfigures/udb_norm.h"

namespace kv {
namespace {

// A keyed figure that keeps its answers; each answer is the key times ten plus what it asks of the
// figure below it, and every computation is counted.
class TKeepingFigure : public TNoegleTal {
public:
    // below is borrowed, not owned: it must outlive this figure, and null marks the lowest figure
    // of a chain.
    TKeepingFigure(TKeyFigureEngine& engine, std::string name, TKeepingFigure* below = nullptr)
        : TNoegleTal(engine, std::move(name)), below_(below) {}
    // Writes out the steps of TKeptAnswers::Answer by hand, so the tests reach Find and Keep
    // directly. A hit returns without touching key_ or value_, so those fields still describe the
    // last computation and not the last answer.
    double Value(int32_t key) {
        if (const double* kept = answers_.Find(*this, key))
            return *kept;
        // Recalculate takes no argument and reads the key from this field, so the key must be set
        // before the call.
        key_ = key;
        try {
            Recalculate();
        } catch (...) {
            // The failed computation leaves the figure dirty, and the rethrow skips Keep, so the
            // failed key gets no answer.
            SetDirty();
            throw;
        }
        // Keep runs after the computation because it records the stamp the figure has then. Taken
        // earlier, the stamp would not match at the next Find and the answer would be dropped.
        answers_.Keep(*this, key, value_);
        return value_;
    }
    // Called by Value for a key with no kept answer, and directly by a test that recalculates from
    // outside. Such a direct call repeats the last key_. Before any Value call key_ equals the
    // default FailingKey, so a direct call then throws.
    void Recalculate() override {
        // Counted before the failure check, so a computation that throws counts too.
        ++Computed;
        if (key_ == FailingKey)
            throw std::runtime_error("kan ikke");
        // Key 2 gives 20 in the lower figure, and 20 + 20 = 40 in the upper one. Asking below_
        // through Value lets the lower figure answer from its own kept answers.
        value_ = key_ * 10.0 + (below_ != nullptr ? below_->Value(key_) : 0);
        // The base call comes last, so a computation that throws, here or in the figure below,
        // never reaches it. Keep takes the answer only if the figure is no longer dirty after
        // this.
        TNoegleTal::Recalculate();
    }
    int Computed = 0;
    // The key whose computation throws. A test sets it to make one key fail while the others still
    // work.
    int32_t FailingKey = MissingInt;

private:
    TKeepingFigure* below_;
    int32_t key_ = MissingInt;
    double value_ = MissingFloat;
    TKeptAnswers<int32_t, double> answers_;
};

// A chain of source, lower figure and upper figure. The upper one subscribes only to the lower
// one, so a change of the source can reach its answers only through the figure between them.
class KeptAnswersMechanismTest : public ::testing::Test {
protected:
    // Each test starts with keys 1 and 2 kept in both figures and the counters at zero, so what it
    // counts comes from its own change.
    void SetUp() override {
        below.Subscribe(source);
        above.Subscribe(below);
        // Asking the upper figure is enough to fill both, since its computation asks the lower one
        // for the same key. Key 2 comes last and stays in key_, which a later direct Recalculate
        // uses.
        for (int32_t key : {1, 2})
            above.Value(key);
        above.Computed = below.Computed = 0;
    }
    // The subscriptions are undone from the top down while the source and both figures still
    // exist. Member destruction follows after TearDown.
    void TearDown() override {
        above.CancelSubscriptions();
        below.CancelSubscriptions();
    }
    // How many keys each figure computed when both keys are asked of the upper one again.
    std::pair<int, int> ComputedOnAskingAgain() {
        // Zeroed here as well as in SetUp, so the pair covers just this round even when a test
        // asks several times.
        above.Computed = below.Computed = 0;
        // The expected values are fixed by the keys: 10 + 10 for key 1 and 20 + 20 for key 2. A
        // round answered from kept answers must give the same numbers as a computed one.
        EXPECT_EQ(above.Value(1), 20.0);
        EXPECT_EQ(above.Value(2), 40.0);
        return {above.Computed, below.Computed};
    }

    // The order of declaration matters: the figures take the engine in their constructors, and the
    // upper one takes the address of the lower one.
    TKeyFigureEngine engine;
    test::TSourceBuffer source;
    TKeepingFigure below{engine, "ntUnder"};
    TKeepingFigure above{engine, "ntOver", &below};
};

// Computing key 3 changes the lower figure's state but none of its sources. The upper figure's
// answers must therefore not depend on whether the lower one has computed since, or two figures
// asked in turn would keep throwing away each other's work.
TEST_F(KeptAnswersMechanismTest, AnotherKeyOfTheFigureBelowKeepsTheAnswersAbove) {
    EXPECT_EQ(below.Value(3), 30.0);
    EXPECT_EQ(ComputedOnAskingAgain(), std::make_pair(0, 0));
}

// The changes run one after another on the same figures. The round that recomputes after one
// change also refills the answers that the next change must drop.
TEST_F(KeptAnswersMechanismTest, EveryKindOfChangeBeneathForgetsTheAnswersAbove) {
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a write", [&] { source.Write(); }},
        {"a write with notifications locked",
         [&] {
             // The write happens while notifications are held back, so the kept answers must be
             // dropped on the state of the source and not on a message arriving during the write.
             source.LockNotifications();
             source.Write();
             source.UnlockNotifications();
         }},
        {"an invalidation below", [&] { below.Invalidate(nullptr); }},
        {"a harvest year the figure below belongs to",
         [&] {
             // Only the lower figure joins the host. The upper one is not told of the year itself
             // and must lose its answers through the figure it reads.
             engine.Host().Add(below);
             engine.Host().SetAar(engine.Host().Aar() + 1);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        // Both keys are computed again in both figures. One computation each would mean that an
        // answer from before the change had survived for the other key.
        EXPECT_EQ(ComputedOnAskingAgain(), std::make_pair(2, 2));
        EXPECT_EQ(ComputedOnAskingAgain(), std::make_pair(0, 0)) << "kept again";
    }
}

// Recalculating directly gives the upper figure a stamp that Keep has not recorded, so Hold finds
// a mismatch and Find clears its answers. The lower figure is not recalculated and keeps its own.
TEST_F(KeptAnswersMechanismTest, ARecalculationFromOutsideForgetsOnlyThatFiguresAnswers) {
    // Runs for key 2, the last key SetUp computed. The lower figure answers it from its kept
    // answers.
    above.Recalculate();
    EXPECT_EQ(ComputedOnAskingAgain(), std::make_pair(2, 0)) << "both keys again, nothing below";
}

// The throw comes before the lower figure is asked, so key 9 leaves no trace there either. The
// second throw shows that the key is computed anew, and the final round shows that keys 1 and 2
// survived both failures.
TEST_F(KeptAnswersMechanismTest, AKeyThatFailsKeepsNothingAndTheOtherKeysStay) {
    above.FailingKey = 9;
    EXPECT_THROW(above.Value(9), std::runtime_error);
    EXPECT_THROW(above.Value(9), std::runtime_error) << "nothing kept for the failed key";
    EXPECT_EQ(ComputedOnAskingAgain(), std::make_pair(0, 0));
}

constexpr int Fields = 3;
// The harvest year of the rows and of the questions. Cases that need a row to start too late use
// Year + 1.
constexpr int32_t Year = 2004;

// Holds a small property, a fixed series of questions about it and helpers that edit one row
// through the buffers. Tests compare whole series of answers, so a figure that goes stale shows up
// without a check of its own.
class KeptAnswersTest : public test::KeyFigureDataTest {
protected:
    // Three fields of one sub-field each, with a spring barley crop, four soil layers, a herbicide
    // treatment and the norm rows the BI dose and the catch-crop effect need.
    void PutProperty() {
        // The rows hang together by equal values in their link columns. The property is tied to
        // its municipality by 791, and the rows below repeat the property id 1234.
        auto info = test::NullRec<fr::TRec_M_EJENDOMINFO>(M_EJENDOMINFO);
        PutFieldText(info.EIF_EJENDOM_ID, "1234");
        info.EIF_GYLDIGFRA = 2000;
        info.EIF_KOMMUNENR = 791;
        PutMark(M_EJENDOMINFO, info);
        auto kommune = test::NullRec<fr::TRec_M_STDKOMMUNE>(M_STDKOMMUNE);
        kommune.SKM_KOMMUNENR = 791;
        PutFieldText(kommune.SKM_KOMMUNETEKST, "Viborg");
        kommune.SKM_GRIDELEMENT = 14;
        PutNorm(M_STDKOMMUNE, kommune);

        // The last argument, 5, is the number that ties the crop to the PCP row put next and to
        // the dose row further down.
        PutStdCrop(101, "Vårbyg", 5);
        auto pcp = test::NullRec<fr::TRec_M_PCPAFGR>(M_PCPAFGR);
        pcp.PCP_ID = 5;
        PutFieldText(pcp.PCP_BEREGNBI, "J");
        PutNorm(M_PCPAFGR, pcp);
        // The dose is reached through equal numbers: dosing type 2 here matches the BIHSPEC row,
        // whose problem 7 matches the dose row, which also names the product and PCP crop 5. Cases
        // below break one link at a time, for example with dosing type 9 or problem 8.
        auto product = test::NullRec<fr::TRec_M_MIDDELHANDNAVN>(M_MIDDELHANDNAVN);
        test::OpenHead(product, 501, 0, 'L', "QV", test::D(2000, 1, 1), test::D(2099, 12, 31));
        product.MHN_MAENGDE = 4;
        product.MHN_ANBMAENGDE = 3;
        product.MHN_MIDDELGRUPPENR = 10;
        product.MHN_DOSERINGSTYPE = 2;
        PutNorm(M_MIDDELHANDNAVN, product);
        auto spec = test::NullRec<fr::TRec_M_BIHSPEC>(M_BIHSPEC);
        spec.BHS_NORMDOSISTYPE = 2;
        spec.BHS_SPTRNR_PROBL_ID = 7;
        PutNorm(M_BIHSPEC, spec);
        auto dose = test::NullRec<fr::TRec_M_BI_UKRUDT>(M_BI_UKRUDT);
        PutFieldText(dose.BIU_MIDDELHANDNAVNREF, Product());
        // The same date as the start of the product's period above.
        dose.BIU_MIDDELHANDNAVNTID = test::D(2000, 1, 1);
        dose.BIU_PCPAFGR_ID = 5;
        dose.BIU_SPRTID_ID = 7;
        dose.BIU_BIDOS = 2.5;
        PutNorm(M_BI_UKRUDT, dose);
        auto brug = test::NullRec<fr::TRec_M_REGLER>(M_REGLER);
        brug.RGL_NORMTID = test::D(1990, 1, 1);
        brug.RGL_SLUTTID = test::D(2099, 12, 31);
        brug.RGL_BRUGKRITERIE = 0.5;
        brug.RGL_BRUGKVAEG3 = 50;
        PutNorm(M_REGLER, brug);
        // Type 1 is the type PutStdCrop gives a crop, so this rule applies to the fields' crops
        // until a case changes the crop's type to 2. Its period begins in August 2003 and covers
        // harvest year 2004.
        auto rule = test::NullRec<fr::TRec_M_REGLERAFGR>(M_REGLERAFGR);
        rule.RGA_NORMTID = test::D(2003, 8, 1);
        rule.RGA_SLUTTID = test::D(2099, 12, 31);
        rule.RGA_EFTERAFGRTYPE = 1;
        rule.RGA_VIRKNING = 40;
        PutNorm(M_REGLERAFGR, rule);

        // Ids are derived from the field number, each table with its own offset. Field 2 has
        // sub-field 12, crop 102, treatment 202, package 302 and consumption 402.
        for (int i = 1; i <= Fields; ++i) {
            PutField(i, i);
            PutSubField(SubField(i), i, 1, 2000, MissingInt);
            // The field's first year too: its history is read down to it.
            for (int32_t y : {2000, Year}) {
                PutFieldYear(i, y);
                PutSubFieldYear(SubField(i), y, 5.0);
            }
            // Each layer starts with JB number 4, so a case that changes one row shows up against
            // an even background.
            for (int soilLayer = 1; soilLayer <= 4; ++soilLayer) {
                auto b = test::NullRec<fr::TRec_M_BONITET>(M_BONITET);
                b.BON_MARK_ID = i;
                b.BON_JORDLAG = soilLayer;
                b.BON_HOSTAAR = Year;
                b.BON_JB_NUMMER = 4;
                PutFieldText(b.BON_EJENDOM_ID, "1234");
                PutMark(M_BONITET, b);
            }
            auto maf = test::NullRec<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
            maf.MAF_ID = Crop(i);
            maf.MAF_DELMARK_ID = SubField(i);
            maf.MAF_TERMIN = 1;
            maf.MAF_HOSTAAR = Year;
            // Norm number 101 is the standard crop. It is unrelated to crop id 101, which Crop(1)
            // happens to give as well.
            PutFieldText(maf.MAF_STDAFGRREF, MakeNormRef(101, 0, 'L', "QV"));
            PutFieldText(maf.MAF_BEVOKSET_I_AAR, "J");
            // Only the first field has the mark, so the figures that look at it meet both values.
            PutFieldText(maf.MAF_GRAESROER, i == 1 ? "J" : "N");
            PutFieldText(maf.MAF_EJENDOM_ID, "1234");
            PutMark(M_MARKAFGR, maf);
            // The chain from crop to product runs through three rows: the treatment names the
            // crop, the package names the treatment, and the consumption names the package. The
            // consumption also names the crop directly, so both links must agree here.
            auto bhd = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
            bhd.BHD_ID = 200 + i;
            bhd.BHD_MARKAFGR_ID = Crop(i);
            bhd.BHD_HOSTAAR = Year;
            bhd.BHD_DATO = test::D(Year, 5, 1);
            bhd.BHD_AREAL = 5.0;
            PutFieldText(bhd.BHD_EJENDOM_ID, "1234");
            PutMark(M_BEHANDLING, bhd);
            auto mfp = test::NullRec<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
            mfp.MFP_ID = 300 + i;
            mfp.MFP_BEHANDLING_ID = 200 + i;
            mfp.MFP_HOSTAAR = Year;
            mfp.MFP_FORBRUGSTYPENR = 50;
            PutFieldText(mfp.MFP_MASKINPAKKE, "N");
            PutFieldText(mfp.MFP_EJENDOM_ID, "1234");
            PutMark(M_MARKFORBRUGSPAKKE, mfp);
            auto mfb = test::NullRec<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
            mfb.MFB_ID = Consumption(i);
            mfb.MFB_FORBRUGSPAKKE_ID = 300 + i;
            mfb.MFB_MARKAFGR_ID = Crop(i);
            mfb.MFB_HOSTAAR = Year;
            mfb.MFB_LOBENR = 1;
            mfb.MFB_MAENGDE = 2.0;
            PutFieldText(mfb.MFB_FORBRUGSTYPEREF, Product());
            PutFieldText(mfb.MFB_EJENDOM_ID, "1234");
            PutMark(M_MARKFORBRUG, mfb);
        }
    }
    // A standard crop of catch-crop type 1 and the plant-protection crop pcp.
    void PutStdCrop(int32_t normNr, const char* name, int32_t pcp) {
        auto saf = test::NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
        test::OpenHead(saf, normNr, 0, 'L', "QV", test::D(2000, 1, 1), test::D(2099, 12, 31));
        PutFieldText(saf.SAF_NAVN, name);
        PutFieldText(saf.SAF_SOGETEKST, name);
        saf.SAF_PCPAFGR_ID = pcp;
        saf.SAF_EFTAFGRTYPE = 1;
        PutNorm(M_STDAFGR, saf);
    }
    // The ids of the three tables lie in separate ranges, so an id used against the wrong table
    // finds nothing instead of another field's row.
    static int32_t SubField(int i) { return 10 + i; }
    static int32_t Crop(int i) { return 100 + i; }
    static int32_t Consumption(int i) { return 400 + i; }
    static std::string Product() { return MakeNormRef(501, 0, 'L', "QV"); }

    // Every figure's answers for every field, in one order.
    std::vector<double> AskAll() {
        TKeyFigureEngine& e = *engine;
        // Set on each pass, since one case moves the host to another year. This call brings it
        // back, and the answers are then compared for the same year.
        e.Host().SetAar(Year);
        std::vector<double> a;
        // Each field adds ten numbers and the property five more, so three fields give 35. The
        // order is fixed, because two passes are compared position by position.
        for (int i = 1; i <= Fields; ++i) {
            a.push_back(e.ntJBGruppe_lov().ValueForYear(SubField(i), Year));
            a.push_back(e.ntJBGruppe_MaxN().Value(SubField(i), 1000, Year));
            a.push_back(e.ntJBGruppe_GeoNMin().Value(SubField(i), Year));
            const TEfterAfgrResultat r = e.ntEfterAfgrDelmark().Value(SubField(i), Year);
            a.insert(a.end(), {r.EfterAfgrAreal, r.VirkningType1, r.VirkningType2});
            a.push_back(e.ntBeIndexMiddel().Value(Consumption(i), Year));
            // Reads what the Value call just before it left in the figure, so the two must stay
            // together. For a kept answer this checks that the figure's other fields were set from
            // it too, and not just the returned value.
            a.push_back(e.ntBeIndexMiddel().BehandlingsIndeks());
            a.push_back(e.ntDelmarkAntal().Antal(i, Year));
            a.push_back(e.ntPrognoseBetingelser().Value(Crop(i), Year) ? 1 : 0);
        }
        const TEjendomOmraade& area = e.ntEjendomOmraade().Value(Year);
        a.insert(a.end(), {double(area.GridElement), double(area.PrognoseOmraade)});
        a.push_back(e.ntBrugsType().Value(Year));
        a.push_back(e.ntHarmoniGraesRoer().Value(Year));
        a.push_back(e.ntDEKvaeg().Value(Year));
        return a;
    }

    // The figures asked; one that computed anything has a new stamp.
    std::vector<TNoegleTal*> Figures() {
        // The order here decides the order of Stamps, and the first test pairs the two lists by
        // index. The figures are fetched anew on each call, since that test resets the engine
        // between its cases.
        TKeyFigureEngine& e = *engine;
        return {&e.ntJBGruppe_lov(),        &e.ntJBGruppe_MaxN(),  &e.ntJBGruppe_GeoNMin(),
                &e.ntEfterAfgrDelmark(),    &e.ntBeIndexMiddel(),  &e.ntDelmarkAntal(),
                &e.ntPrognoseBetingelser(), &e.ntEjendomOmraade(), &e.ntBrugsType(),
                &e.ntHarmoniGraesRoer(),    &e.nxGdnAar()};
    }
    // Fetching the stamps asks the figures for no value, so it does not itself cause a
    // computation.
    std::vector<int32_t> Stamps() {
        std::vector<int32_t> s;
        for (TNoegleTal* f : Figures())
            s.push_back(f->GetChangeStamp());
        return s;
    }

    // Row n of a field table's year, changed by edit and written through the buffer.
    template <class TRec>
    void ChangeYearRow(ODBCTableNo table, int32_t n, const std::function<void(TRec&)>& edit) {
        // The buffer is looked up for each edit and not held, so the helper also works after a
        // test has freed the buffers and created them again. Rows count from 1 within the year.
        auto* buffer = BufferOf<TDBBYear>(SlotOfTable(table));
        // A failed ASSERT leaves this helper only, which is why it returns void. The test goes on,
        // and its check that the answers changed then fails as well.
        ASSERT_NE(buffer, nullptr);
        TRec rec;
        // Get fills a local record. The edit reaches the buffer only through the update below.
        buffer->Get(n, Year, &rec);
        edit(rec);
        ASSERT_TRUE(buffer->UpdateForYear(&rec, n, Year)) << ODBCTableNames[table];
    }
    // Row n of a property table, changed by edit and written through the buffer.
    template <class TRec>
    void ChangeRow(ODBCTableNo table, int32_t n, const std::function<void(TRec&)>& edit) {
        // The same steps as ChangeYearRow, for tables whose rows are not divided by year.
        auto* buffer = BufferOf<TExDbBuffer>(SlotOfTable(table));
        ASSERT_NE(buffer, nullptr);
        TRec rec;
        buffer->Get(n, &rec);
        edit(rec);
        ASSERT_TRUE(buffer->Update(&rec, n)) << ODBCTableNames[table];
    }
    // Row 1 of a norm table, changed in memory and announced, as an editing page does.
    template <class TRec> void ChangeNormRow(ODBCTableNo table, const std::function<void(TRec&)>& edit) {
        auto* buffer = BufferOf<TExDbBuffer>(SlotOfTable(table));
        ASSERT_NE(buffer, nullptr);
        TRec rec;
        buffer->Get(1, &rec);
        edit(rec);
        // The record is put in place before Notify, so a subscriber that reads the buffer when
        // told sees the new row.
        buffer->PutRec(&rec, 1);
        buffer->Notify();
    }
};

// Each case warms the figures, shows that a second pass computes nothing, makes its change and
// compares the stamps with the list of figures expected to recompute. It then resets the figures
// and asks again for the cold answers.
TEST_F(KeptAnswersTest, EachSourceChangeRecomputesWhatReadsItAndAnswersAsACold) {
    if (IsSkipped())
        return;
    // The rows are put before the engine is created. Later changes go through its buffers, as they
    // would while a plan is open.
    PutProperty();
    CreateAtE();
    // Recomputed is an exact list of names as Name() gives them: a listed figure that stays put
    // fails, and so does an unlisted one that computes. A figure that comes to read a new table
    // must be added to that table's cases.
    struct TCase {
        const char* Source;
        std::function<void()> Change;
        std::set<std::string> Recomputed;
        // A change that leaves every answer as it was shows only that nothing stale is kept.
        bool ChangesAnAnswer = true;
    };
    // The changes are not undone, so each case starts from the data the earlier ones left. Moving
    // a case can therefore change whether its edit still reaches an answer.
    const TCase cases[] = {
        {"a field's area",
         [&] { ChangeYearRow<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR, 2, [](auto& r) { r.DMA_AREAL = 3.5; }); },
         {"ntJBGruppe_lov", "ntJBGruppe_MaxN", "ntJBGruppe_GeoNMin", "ntEfterAfgrDelmark",
          "ntPrognoseBetingelser", "ntBrugsType", "ntHarmoniGraesRoer"}},
        {"a harvest",
         [&] {
             ChangeYearRow<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG, 2, [](auto& r) { r.MFB_MAENGDE = 6.0; });
         },
         {"ntEfterAfgrDelmark", "ntBeIndexMiddel"}},
        {"a soil layer",
         [&] { ChangeYearRow<fr::TRec_M_BONITET>(M_BONITET, 1, [](auto& r) { r.BON_JB_NUMMER = 1; }); },
         {"ntJBGruppe_lov", "ntJBGruppe_MaxN", "ntJBGruppe_GeoNMin"}},
        {"a crop",
         [&] {
             ChangeYearRow<fr::TRec_M_MARKAFGR>(M_MARKAFGR, 3, [](auto& r) { r.MAF_EFTERAFGRAREAL = 1.5; });
         },
         {"ntEfterAfgrDelmark", "ntBeIndexMiddel", "ntDelmarkAntal", "ntPrognoseBetingelser", "ntBrugsType",
          "ntHarmoniGraesRoer"}},
        {"a field year",
         [&] { ChangeYearRow<fr::TRec_M_MARKAAR>(M_MARKAAR, 1, [](auto& r) { r.MAA_STATUS = 3; }); },
         {"ntJBGruppe_MaxN", "ntJBGruppe_GeoNMin", "ntEfterAfgrDelmark", "ntPrognoseBetingelser",
          "ntBrugsType", "ntHarmoniGraesRoer"}},
        {"a BI norm row",
         [&] { ChangeNormRow<fr::TRec_M_BI_UKRUDT>(M_BI_UKRUDT, [](auto& r) { r.BIU_BIDOS = 1.25; }); },
         {"ntBeIndexMiddel"}},
        {"a BI problem row (M_BIHSPEC)",
         [&] { ChangeNormRow<fr::TRec_M_BIHSPEC>(M_BIHSPEC, [](auto& r) { r.BHS_SPTRNR_PROBL_ID = 8; }); },
         {"ntBeIndexMiddel"}},
        {"a PCP crop",
         [&] {
             // PutProperty stores this row with J, so the edit takes the crop out of the index
             // without touching the crop itself.
             ChangeNormRow<fr::TRec_M_PCPAFGR>(M_PCPAFGR, [](auto& r) { PutFieldText(r.PCP_BEREGNBI, "N"); });
         },
         {"ntBeIndexMiddel"}},
        {"a product norm",
         [&] {
             // Type 9 matches no BIHSPEC row that PutProperty stores, which breaks the chain at
             // its first link.
             ChangeNormRow<fr::TRec_M_MIDDELHANDNAVN>(M_MIDDELHANDNAVN,
                                                      [](auto& r) { r.MHN_DOSERINGSTYPE = 9; });
         },
         {"ntBeIndexMiddel"}},
        {"a catch-crop rule",
         [&] { ChangeNormRow<fr::TRec_M_REGLERAFGR>(M_REGLERAFGR, [](auto& r) { r.RGA_VIRKNING = 60; }); },
         {"ntEfterAfgrDelmark"}},
        {"a standard crop",
         [&] { ChangeNormRow<fr::TRec_M_STDAFGR>(M_STDAFGR, [](auto& r) { r.SAF_EFTAFGRTYPE = 2; }); },
         // The operation type reads the disposable area, which asks the crops' norm needs.
         {"ntEfterAfgrDelmark", "ntBeIndexMiddel", "ntPrognoseBetingelser", "ntBrugsType"}},
        {"a municipality",
         [&] { ChangeNormRow<fr::TRec_M_STDKOMMUNE>(M_STDKOMMUNE, [](auto& r) { r.SKM_GRIDELEMENT = 2; }); },
         {"ntEjendomOmraade"}},
        {"a sub-field",
         [&] { ChangeRow<fr::TRec_M_DELMARK>(M_DELMARK, 1, [](auto& r) { r.DMK_OPRETTET = 2005; }); },
         {"ntJBGruppe_lov", "ntJBGruppe_MaxN", "ntJBGruppe_GeoNMin", "ntEfterAfgrDelmark", "ntDelmarkAntal",
          "ntPrognoseBetingelser", "ntBrugsType", "ntHarmoniGraesRoer"}},
        {"a field",
         [&] { ChangeRow<fr::TRec_M_MARK>(M_MARK, 2, [](auto& r) { r.MAR_OPRETTET = Year + 1; }); },
         {"ntEfterAfgrDelmark", "ntDelmarkAntal", "ntBrugsType", "ntHarmoniGraesRoer"}},
        {"another harvest year and back",
         [&] { engine->Host().SetAar(Year - 1); },
         {"ntJBGruppe_lov", "ntJBGruppe_GeoNMin", "ntPrognoseBetingelser", "ntEjendomOmraade"},
         false},
        {"the property's info",
         [&] {
             ChangeRow<fr::TRec_M_EJENDOMINFO>(M_EJENDOMINFO, 1,
                                               [](auto& r) { PutFieldText(r.EIF_KVAEGBRUG2, "J"); });
         },
         {"ntEjendomOmraade", "ntBrugsType"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        const std::vector<double> before = AskAll();
        // Taken after a full pass, when the figures have settled, so a later difference can only
        // come from another computation.
        const std::vector<int32_t> stamps = Stamps();
        EXPECT_EQ(AskAll(), before);
        EXPECT_EQ(Stamps(), stamps) << "an unchanged pass computes nothing";

        c.Change();
        // The stamps below must wait for this pass. Until the figures are asked, the change has
        // not made them compute.
        const std::vector<double> after = AskAll();
        const std::vector<int32_t> afterStamps = Stamps();
        const std::vector<TNoegleTal*> figures = Figures();
        // Compares both ways: the stamp moved exactly when the figure is on the case's list.
        for (size_t f = 0; f < figures.size(); ++f)
            EXPECT_EQ(afterStamps[f] != stamps[f], c.Recomputed.count(figures[f]->Name()) == 1)
                << figures[f]->Name();

        // The figures are dropped and registered again while the buffers stay, so the next pass
        // starts with no kept answers on the changed data. The pointers in figures belong to the
        // time before the reset and are not used after it.
        engine->ResetNoegleTal();
        engine->CreateRegistry();
        const std::vector<double> cold = AskAll();
        // The stamps show that the right figures computed. This shows that they computed the right
        // thing, and that those left alone had nothing to change.
        EXPECT_EQ(after, cold);
        // Without this a case could pass on an edit that no figure notices. The change of harvest
        // year is exempt, since AskAll sets the year back.
        if (c.ChangesAnAnswer) {
            EXPECT_NE(after, before) << "the change must reach an answer to show anything";
        }
    }
}

// The look-ups behind the figures find records by their link columns; an edit that moves a
// record to another father, or adds or removes one, must reach the answers exactly as a fresh read
// of the property gives them.
TEST_F(KeptAnswersTest, EditsOfTheLinksBetweenRecordsAnswerAsAFreshRead) {
    if (IsSkipped())
        return;
    PutProperty();
    // The third field grows a crop without a treatment-index dose, so that a record moved from it
    // changes an answer.
    PutStdCrop(102, "Vinterhvede", 6);
    CreateAtE();
    // Made before the cases take their first answers, so it is part of the starting point and not
    // an edit under test.
    ChangeYearRow<fr::TRec_M_MARKAFGR>(
        M_MARKAFGR, 3, [](auto& r) { PutFieldText(r.MAF_STDAFGRREF, MakeNormRef(102, 0, 'L', "QV")); });
    // The edits add up, as they are written to the property and survive the fresh read. The third
    // crop has lost nothing yet when the treatment is moved, but the first crop has already
    // changed sub-field.
    const struct {
        const char* Edit;
        std::function<void()> Change;
    } cases[] = {
        {"a crop moved to another sub-field",
         [&] {
             // Sub-field 11 is left without a crop and sub-field 12 gets two, so both the old and
             // the new father must give a changed answer.
             ChangeYearRow<fr::TRec_M_MARKAFGR>(M_MARKAFGR, 1,
                                                [](auto& r) { r.MAF_DELMARK_ID = SubField(2); });
         }},
        {"a treatment moved to another crop",
         [&] {
             // The treatment moves from the crop without a dose to one that has a dose, which
             // makes the move visible in the index.
             ChangeYearRow<fr::TRec_M_BEHANDLING>(M_BEHANDLING, 3,
                                                  [](auto& r) { r.BHD_MARKAFGR_ID = Crop(1); });
         }},
        {"a soil layer added",
         [&] {
             // Field 3 already has a layer 1 for this year with JB number 4. The new row with
             // number 1 joins it under the same link.
             auto b = test::NullRec<fr::TRec_M_BONITET>(M_BONITET);
             b.BON_MARK_ID = 3;
             b.BON_JORDLAG = 1;
             b.BON_HOSTAAR = Year;
             b.BON_JB_NUMMER = 1;
             PutFieldText(b.BON_EJENDOM_ID, "1234");
             ASSERT_TRUE(BufferOf<TDBBBonitet>(SlotOfTable(M_BONITET))->InsertForYear(&b, Year));
         }},
        {"a sub-field moved to another field",
         [&] { ChangeRow<fr::TRec_M_DELMARK>(M_DELMARK, 3, [](auto& r) { r.DMK_MARK_ID = 1; }); }},
        {"a crop deleted",
         [&] { ASSERT_TRUE(BufferOf<TDBBMarkAfgr>(SlotOfTable(M_MARKAFGR))->DeleteForYear(2, Year)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Edit);
        const std::vector<double> before = AskAll();
        c.Change();
        // Asked from the live buffers, whose look-ups must have followed the edit. The fresh read
        // comes afterwards, or there would be nothing left to compare it with.
        const std::vector<double> after = AskAll();
        // Resetting the figures would not do here, since the look-ups under test sit behind them.
        // The buffers are freed and created again, so the second set of answers comes from the
        // stored rows.
        FreeDBBuffers();
        Create('E');
        EXPECT_EQ(after, AskAll());
        EXPECT_NE(after, before) << "the edit must reach an answer to show anything";
    }
}

// Two fields of spring wheat with a harvest, a manure application and last year's crop, and the
// norm rows a fertiliser-need load reads for them.
class KeptLoadTest : public KeptAnswersTest {
protected:
    // The values are chosen so that the cases have something to change: a second municipality to
    // move to, a unit with a factor other than 1, and two fields with different areas.
    void PutFarm() {
        PutLoadBasics();
        // The property does not use this municipality at first. One case moves the property to
        // 792, and the next one changes the grid element from here.
        PutKommune(792, "Skive", 15);
        PutUnit(2, 2, 1, "kg");
        PutUnit(5, 2, 100, "hkg");
        auto saf = test::NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
        test::OpenHead(saf, 30, 0, 'L', "QV", test::D(1990, 1, 1), test::D(2099, 12, 31));
        PutFieldText(saf.SAF_NAVN, "Vårhvede");
        PutFieldText(saf.SAF_SOGETEKST, "Vårhvede");
        // Ties the crop to the regulation row put for crop 20 below. Unit 5 and N crop type 3 are
        // tied to their rows in the same way.
        saf.SAF_PLD_AFGRNR = 20;
        saf.SAF_UDBENHED_ID = 5;
        saf.SAF_N_AFGR_TYPE_ID = 3;
        saf.SAF_NOPMDSLUT = 7;
        PutNorm(M_STDAFGR, saf);
        auto type = test::NullRec<fr::TRec_M_N_AFGRTYPE>(M_N_AFGRTYPE);
        type.NAF_ID = 3;
        type.NAF_MAX_RODDYBDE = 4;
        PutNorm(M_N_AFGRTYPE, type);
        PutPld(20, 70, 5, 7, "Korn", 150);
        PutHarvestNorms(Ref(30));
        // Field 1 has sub-field 10 with area 10, and field 2 has sub-field 20 with area 8, the
        // same in each year from 2000 to 2004. Differing areas keep a mix-up of the two from going
        // unnoticed.
        for (int32_t n : {1, 2}) {
            PutField(n, n, 2000);
            PutFieldYear(n, 2000, "J");
            PutSubField(n * 10, n, 1, 2000, MissingInt);
            for (int32_t y = 2000; y <= Year; ++y)
                PutSubFieldYear(n * 10, y, n == 1 ? 10.0 : 8.0);
            // No year is given here. The case that edits a soil layer finds the rows under 1990.
            for (int32_t l = 1; l <= 4; ++l)
                PutSoil(n, l, 4);
        }
        // Only sub-field 10 gets a crop for the year before, so the load meets one crop with a
        // predecessor and one without.
        PutCropWithYield(91, 10, Year - 1, 30);
        PutCropWithYield(101, 10, Year, 30);
        PutCropWithYield(102, 20, Year, 30);
        PutTreatment(1, 101, Year, test::D(Year, 8, 1), 10.0, 100, Ref(30), 11, NormFloat);
        // Manure of an event the property does not hold yet.
        PutTreatment(2, 102, Year, test::D(Year, 4, 1), 8.0, 40, "77", MissingInt, 15);
    }

    // What a load of every field of the year makes and logs: its records as numbers, the
    // municipality's grid element it sets, and its log lines; then the yield norms of the crops,
    // their documentation groups and group 7, and the norm number the last look-up found; the
    // area sums of two years and the year they leave the shared crop list at; the grid element of
    // two years and what each sets.
    struct TLoadResult {
        std::vector<double> Records;
        int32_t GridElement;
        std::vector<std::string> Log;
        std::vector<double> YieldNorms;
        int32_t SidstFundneNormNr;
        std::vector<double> Areas;
        int32_t ListYear;
        std::vector<int32_t> GridElements;
        // Compares each member, the doubles exactly. That is fitting here, since a kept result and
        // a cold one come from the same calculation, and a member added later is compared without
        // further work.
        friend bool operator==(const TLoadResult&, const TLoadResult&) = default;
    };
    TLoadResult Load() {
        TBeregnBehov& bb = engine->BeregnBehov();
        // Cleared so that the load itself has to set it. A kept load that returned its records but
        // skipped this side effect would leave the value missing and differ from the first one.
        engine->KommuneGridElement = MissingInt;
        // The log is emptied for the same reason: a kept load must give the same lines again.
        log.clear();
        bb.LoadData(Year, 0);
        // The grid element is read here, before the look-ups at the end of this method clear and
        // set it again. The braces follow the order of the struct's members.
        TLoadResult r{{}, engine->KommuneGridElement, {}, {}, MissingInt, {}, MissingInt, {}};
        for (const auto& [name, text] : log)
            r.Log.push_back(text);
        // Must come before the yield norms are asked, since computing one can start a load of its
        // own and replace these records.
        Digest(r.Records);
        // A recognisable start value. If a computed look-up sets the number and a kept one does
        // not, 4711 stays and the two results differ.
        engine->SidstFundneNormNr = 4711;
        auto add = [&](const TntUdbGnsPLDResult& u) {
            r.YieldNorms.insert(r.YieldNorms.end(),
                                {double(u.NormNr), u.UdbNorm, double(u.DokGrpNr), u.RealUdb, u.VejetUdbNorm,
                                 double(u.EnhedId), u.Korrektion ? 1.0 : 0.0, u.UdbKorrektion, u.Areal,
                                 double(u.JBGruppe)});
        };
        for (int32_t crop : {101, 102})
            add(engine->ntUdbNorm().Value(crop, Year));
        const std::vector<int32_t> crops{101, 102};
        // Items count from 0, unlike the posts and buffer rows, which count from 1.
        for (int32_t g = 0; g < engine->ntUdbGnsPLD().Count(crops, Year); ++g)
            add(engine->ntUdbGnsPLD().Item(g, crops, Year));
        add(engine->ntUdbPLDAfgr().Value(7, Year, Year));
        r.SidstFundneNormNr = engine->SidstFundneNormNr;

        // Puts the shared list at 2002, a year that is not asked below. The year it stands at
        // afterwards shows what the area figure does to it, and a kept area must leave it at the
        // same place.
        engine->MarkAfgrListe().SetAar(Year - 2);
        TnxDispAreal& area = engine->nxDispAreal();
        for (int32_t y : {Year - 1, Year}) {
            // A braced list is evaluated from left to right, so Value runs before the two areas it
            // sets are read. As arguments of an ordinary call the order would not be fixed.
            r.Areas.insert(r.Areas.end(), {area.Value(y), area.UdtagetAreal, area.BrakAreal});
            r.Areas.insert(r.Areas.end(), area.ArealPrReformType.begin(), area.ArealPrReformType.end());
        }
        r.ListYear = engine->MarkAfgrListe().Aar();
        for (int32_t y : {Year - 1, Year}) {
            // Cleared for each year, so the value read after the look-up is the one that look-up
            // set and not what the year before left.
            engine->KommuneGridElement = MissingInt;
            r.GridElements.push_back(engine->ntGridNr().Value(y));
            r.GridElements.push_back(engine->KommuneGridElement);
        }
        return r;
    }
    // A list of its own, since these figures are not those of Figures(). It is compared as a
    // whole, so one figure that computes again is enough to fail.
    std::vector<int32_t> FigureStamps() {
        return {engine->ntUdbNorm().GetChangeStamp(), engine->ntUdbGnsPLD().GetChangeStamp(),
                engine->ntUdbPLDAfgr().GetChangeStamp(), engine->nxDispAreal().GetChangeStamp(),
                engine->ntGridNr().GetChangeStamp()};
    }
    // The records of the last load as numbers.
    void Digest(std::vector<double>& d) {
        // Turns the records into plain numbers because they hold pointers, whose addresses may
        // differ between two equal loads. A crop without a predecessor gives 0 and a post without
        // an area row gives -1.
        TBeregnBehov& bb = engine->BeregnBehov();
        for (int32_t i = 1; i <= bb.PostCount(); ++i) {
            const TBeregnPost& p = bb.Post(i);
            d.insert(d.end(), {double(p.Aar),
                               double(p.MarkId),
                               double(p.DelmarkId),
                               double(p.Termin),
                               double(p.MarkAfgr.MAF_ID),
                               p.MarkAfgr.MAF_FORVUDBGDN,
                               p.MarkAfgr.MAF_NORMUDB,
                               double(p.StdAfgr.SAF_NORMNR),
                               double(p.NAfgrType.NAF_MAX_RODDYBDE),
                               double(p.MarkAar.MAA_STATUS),
                               p.Areal,
                               double(p.JBGruppe),
                               double(p.JBNummerLag1),
                               double(p.RodLag),
                               p.PloejelagsFaktor,
                               double(p.NOptimeringSlutMaaned),
                               double(p.GruppeFoersteNr),
                               double(p.GruppeSidsteNr),
                               p.Forfrugt != nullptr ? double(p.Forfrugt->PostNr) : 0,
                               p.DelmarkAar != nullptr ? p.DelmarkAar->DMA_AREAL : -1});
            d.insert(d.end(), p.MarkKapacitet.begin(), p.MarkKapacitet.end());
            d.insert(d.end(), p.VisnePunkt.begin(), p.VisnePunkt.end());
        }
        d.push_back(bb.DelmarkAarCount());
        for (TKvBuffer* rows : {&bb.UdbytteTab(), &bb.HusdyrGdnTab()}) {
            // The row count goes in front of the rows, so a row that moves from one table to the
            // other shows even if its numbers stay the same.
            d.push_back(rows->RecCount());
            for (int32_t i = 1; i <= rows->RecCount(); ++i) {
                // The cast is unchecked, so the loop may only take tables whose rows are
                // TMarkForbrugPost.
                const auto& row = *static_cast<const TMarkForbrugPost*>(rows->GetRecPtr(i));
                d.insert(d.end(), {row.BehandlingsAreal, row.OrgN1, row.OrgN2, row.Immob1, row.Immob2,
                                   row.MarkForbrug.MFB_MAENGDE});
            }
        }
    }
    // The row of a field table's year for which pick answers true, changed by edit and written
    // through the buffer.
    template <class TRec>
    void ChangeYearRowWhere(ODBCTableNo table, int32_t year, const std::function<bool(const TRec&)>& pick,
                            const std::function<void(TRec&)>& edit) {
        // Finds its row by content, since these tables hold several rows and a fixed position
        // would say little. Only the first match is changed.
        auto* buffer = BufferOf<TDBBYear>(SlotOfTable(table));
        ASSERT_NE(buffer, nullptr);
        for (int32_t n = 1; n <= buffer->RecCountForYear(year); ++n) {
            TRec rec;
            buffer->Get(n, year, &rec);
            if (!pick(rec))
                continue;
            edit(rec);
            ASSERT_TRUE(buffer->UpdateForYear(&rec, n, year)) << ODBCTableNames[table];
            return;
        }
        // Reached when no row matched. It makes a wrong pick a failure instead of a change that
        // silently did nothing.
        FAIL() << ODBCTableNames[table] << " has no such row in " << year;
    }
    // The norm row of the table for which pick answers true, changed in memory and announced.
    template <class TRec>
    void ChangeNormRowWhere(ODBCTableNo table, const std::function<bool(const TRec&)>& pick,
                            const std::function<void(TRec&)>& edit) {
        auto* buffer = BufferOf<TExDbBuffer>(SlotOfTable(table));
        ASSERT_NE(buffer, nullptr);
        for (int32_t n = 1; n <= buffer->RecCount(); ++n) {
            TRec rec;
            buffer->Get(n, &rec);
            if (!pick(rec))
                continue;
            edit(rec);
            // The same order as in ChangeNormRow: the row is in place before the buffer announces
            // it.
            buffer->PutRec(&rec, n);
            buffer->Notify();
            return;
        }
        FAIL() << ODBCTableNames[table] << " has no such row";
    }
};

// Follows the pattern of the test for the single figures, but watches one stamp for the load as a
// whole. It does not list which figures compute again; it asks that any changed source makes the
// load run and that the result equals a cold one.
TEST_F(KeptLoadTest, EachSourceOfTheLoadMakesItAgainAsACold) {
    if (IsSkipped())
        return;
    PutFarm();
    CreateAtE();
    // Load does not set the host's year, unlike AskAll, so the test does it here and again after
    // each reset.
    engine->Host().SetAar(Year);
    struct TCase {
        const char* Source;
        std::function<void()> Change;
        // A change that reaches no record shows only that nothing stale is kept.
        bool ChangesTheLoad = true;
    };
    // The order carries meaning, as the changes stay. The manure event must exist before it can be
    // edited, and the property must have moved to 792 before that municipality's grid element
    // matters.
    const TCase cases[] = {
        {"a manure event written past the buffers", [&] { PutManureWithdrawal(77, Year); }},
        {"the manure event",
         [&] {
             // Event 77 is the one treatment 2 refers to. It exists only because the case before
             // this one wrote it.
             ChangeYearRowWhere<fr::TRec_M_HUSDYRGDNHAEND>(
                 M_HUSDYRGDNHAEND, Year, [](const auto& r) { return r.GHN_ID == 77; },
                 [](auto& r) { r.GHN_N = -120; });
         }},
        {"the property's municipality",
         [&] {
             ChangeRow<fr::TRec_M_EJENDOMINFO>(M_EJENDOMINFO, 1, [](auto& r) { r.EIF_KOMMUNENR = 792; });
         }},
        {"a municipality's grid element",
         [&] {
             ChangeNormRowWhere<fr::TRec_M_STDKOMMUNE>(
                 M_STDKOMMUNE, [](const auto& r) { return r.SKM_KOMMUNENR == 792; },
                 [](auto& r) { r.SKM_GRIDELEMENT = 16; });
         }},
        {"a field year",
         [&] {
             ChangeYearRowWhere<fr::TRec_M_MARKAAR>(
                 M_MARKAAR, 2000, [](const auto& r) { return r.MAA_MARK_ID == 1; },
                 [](auto& r) { r.MAA_KORRRODDYBDE = 30; });
         }},
        {"an N crop type",
         [&] {
             // The pick accepts any row, so the first one is changed. The same holds for the other
             // cases whose pick returns true.
             ChangeNormRowWhere<fr::TRec_M_N_AFGRTYPE>(
                 M_N_AFGRTYPE, [](const auto&) { return true; }, [](auto& r) { r.NAF_MAX_RODDYBDE = 1; });
         }},
        {"a standard crop",
         [&] {
             ChangeNormRowWhere<fr::TRec_M_STDAFGR>(
                 M_STDAFGR, [](const auto& r) { return r.SAF_NORMNR == 30; },
                 [](auto& r) { r.SAF_NOPMDSLUT = 5; });
         }},
        {"a regulation row",
         [&] {
             ChangeNormRowWhere<fr::TRec_M_PLDBEKENDTGORELSE>(
                 M_PLDBEKENDTGORELSE, [](const auto&) { return true; }, [](auto& r) { r.BKG_UDB = 65; });
         }},
        {"a yield line",
         [&] {
             ChangeNormRowWhere<fr::TRec_M_STDUDBLINIE>(
                 M_STDUDBLINIE, [](const auto& r) { return r.SUL_UDBTYPENR == 12; },
                 [](auto& r) { r.SUL_N_INDHOLD = 3; });
         }},
        {"a sub-field's area",
         [&] {
             ChangeYearRowWhere<fr::TRec_M_DELMARKAAR>(
                 M_DELMARKAAR, Year, [](const auto& r) { return r.DMA_DELMARK_ID == 10; },
                 [](auto& r) { r.DMA_AREAL = 12.5; });
         }},
        {"a crop",
         [&] {
             // Sets the month on the crop itself, after the standard crop's month was changed from
             // 7 to 5 two tables earlier.
             ChangeYearRowWhere<fr::TRec_M_MARKAFGR>(
                 M_MARKAFGR, Year, [](const auto& r) { return r.MAF_ID == 101; },
                 [](auto& r) { r.MAF_NOPTMDSLUT = 4; });
         }},
        {"a soil layer",
         [&] {
             // Looks under 1990, where PutFarm's soil rows are, and not under the harvest year.
             ChangeYearRowWhere<fr::TRec_M_BONITET>(
                 M_BONITET, 1990, [](const auto& r) { return r.BON_MARK_ID == 1 && r.BON_JORDLAG == 1; },
                 [](auto& r) { r.BON_JB_NUMMER = 7; });
         }},
        {"a treatment",
         [&] {
             ChangeYearRowWhere<fr::TRec_M_BEHANDLING>(
                 M_BEHANDLING, Year, [](const auto& r) { return r.BHD_ID == 1; },
                 [](auto& r) { r.BHD_AREAL = 6.0; });
         }},
        {"a consumption",
         [&] {
             ChangeYearRowWhere<fr::TRec_M_MARKFORBRUG>(
                 M_MARKFORBRUG, Year, [](const auto& r) { return r.MFB_ID == 2002; },
                 [](auto& r) { r.MFB_MAENGDE = 20; });
         }},
        {"a unit", // read for harvests before 2000 only
         [&] {
             ChangeNormRowWhere<fr::TRec_M_ENHEDER>(
                 M_ENHEDER, [](const auto& r) { return r.ENH_ID == 5; }, [](auto& r) { r.ENH_FAKTOR = 10; });
         },
         false},
        // The last ones take rows out of the load and the areas.
        {"a regulation row's N need",
         [&] {
             ChangeNormRowWhere<fr::TRec_M_PLDBEKENDTGORELSE>(
                 M_PLDBEKENDTGORELSE, [](const auto&) { return true; }, [](auto& r) { r.BKG_N_BEHOV = 0; });
         }},
        {"a yield type",
         [&] {
             ChangeNormRowWhere<fr::TRec_M_UDBTYPE>(
                 M_UDBTYPE, [](const auto&) { return true; },
                 [](auto& r) { PutFieldText(r.UDB_BEHANDLING, "J"); });
         }},
        {"a consumption package",
         [&] {
             ChangeYearRowWhere<fr::TRec_M_MARKFORBRUGSPAKKE>(
                 M_MARKFORBRUGSPAKKE, Year, [](const auto& r) { return r.MFP_ID == 1002; },
                 [](auto& r) { r.MFP_FORBRUGSTYPENR = 50; });
         }},
        {"a sub-field",
         [&] { ChangeRow<fr::TRec_M_DELMARK>(M_DELMARK, 2, [](auto& r) { r.DMK_OPRETTET = Year + 1; }); }},
        {"a field",
         [&] { ChangeRow<fr::TRec_M_MARK>(M_MARK, 1, [](auto& r) { r.MAR_OPRETTET = Year + 1; }); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        const TLoadResult before = Load();
        // Both kinds of stamp are taken after the whole of Load, since its later look-ups also
        // compute.
        const int32_t stamp = engine->BeregnBehov().Records().GetChangeStamp();
        const std::vector<int32_t> stamps = FigureStamps();
        EXPECT_EQ(Load(), before);
        EXPECT_EQ(engine->BeregnBehov().Records().GetChangeStamp(), stamp) << "an unchanged load is kept";
        EXPECT_EQ(FigureStamps(), stamps) << "unchanged figures are kept";

        c.Change();
        const TLoadResult after = Load();
        // Holds for the unit case as well: the load must run again because its source changed,
        // even though its result stays the same.
        EXPECT_NE(engine->BeregnBehov().Records().GetChangeStamp(), stamp) << "a changed source loads again";

        // As in the test for the single figures, the buffers keep the change and the figures start
        // empty. The year is set again before the cold load.
        engine->ResetNoegleTal();
        engine->CreateRegistry();
        engine->Host().SetAar(Year);
        EXPECT_EQ(after, Load());
        if (c.ChangesTheLoad) {
            EXPECT_NE(after, before) << "the change must reach the load to show anything";
        }
    }
}

// The yield norm computing for a crop starts a load that takes none of its answers; the load
// asked directly takes them, and neither is kept for the other.
TEST_F(KeptLoadTest, ALoadForTheYieldNormIsNotKeptForOneAskedDirectly) {
    if (IsSkipped())
        return;
    PutFarm();
    CreateAtE();
    engine->Host().SetAar(Year);
    TBeregnBehov& bb = engine->BeregnBehov();
    // Gives the expected yield that the latest load left on the crop's post. A crop without a post
    // gives -1, which also fails against 70.
    auto expected = [&](int32_t crop) {
        for (int32_t i = 1; i <= bb.PostCount(); ++i)
            if (bb.Post(i).MarkAfgr.MAF_ID == crop)
                return bb.Post(i).MarkAfgr.MAF_FORVUDBGDN;
        return -1.0;
    };
    // Asked first, while nothing is kept, so the figure has to compute and starts its own load on
    // the way.
    EXPECT_DOUBLE_EQ(engine->ntUdbNorm().Value(101, Year).UdbNorm, 70);
    EXPECT_EQ(expected(102), MissingFloat) << "loaded while the yield norm computed";
    // The year and arguments match a load that has just run, so only the way it was started tells
    // them apart. Taking over the kept records would leave crop 102 without its yield.
    bb.LoadData(Year, 0);
    EXPECT_DOUBLE_EQ(expected(102), 70);
    // Without this the yield norm would answer from what it kept and start no load, and the
    // records of the direct load would still stand.
    engine->ntUdbNorm().Invalidate(nullptr);
    EXPECT_DOUBLE_EQ(engine->ntUdbNorm().Value(101, Year).UdbNorm, 70);
    // The reverse direction: the complete records of the direct load were not reused, and the load
    // inside the yield norm made its own.
    EXPECT_EQ(expected(102), MissingFloat);
}

} // namespace
} // namespace kv
