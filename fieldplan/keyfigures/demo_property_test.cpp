// The figures of the conversion on the demo member's field database and norm set.
#include <gtest/gtest.h>

#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normdemo/demo_set_fixture.h"
#include "fieldplan/keyfigures/beregn_behov.h"
#include "fieldplan/keyfigures/disp_areal.h"
#include "fieldplan/keyfigures/dyrk_mark_afgr.h"
#include "fieldplan/keyfigures/husdyr_enheder.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/udb_norm.h"

namespace kv {
namespace {

// The engine is built anew for each test on top of the base fixture's demo set, and log gathers
// the texts it reports so that a test can demand silence.
class DemoPropertyTest : public test::DemoSetTest {
protected:
    void SetUp() override {
        DemoSetTest::SetUp();
        engine = std::make_unique<TKeyFigureEngine>();
        engine->ConnectToBuffers();
        // The callback writes to log, which is declared after engine and would be destroyed before
        // it. TearDown therefore resets the engine explicitly while log is still alive.
        engine->LogMsg = [this](const std::string&, const std::string& text) { log.push_back(text); };
        SetNiveau('E');
        CreateDBBuffers();
        engine->Host().SetAar(2004);
    }
    void TearDown() override {
        // Teardown undoes SetUp backwards: the buffers go while the engine that was connected to
        // them still exists, and the base fixture goes last.
        FreeDBBuffers();
        engine.reset();
        DemoSetTest::TearDown();
    }

    std::unique_ptr<TKeyFigureEngine> engine;
    std::vector<std::string> log;
};

TEST_F(DemoPropertyTest, TheYearsFiguresOfTheDemoMember) {
    TBeregnBehov& bb = engine->BeregnBehov();
    bb.LoadData(2004, 0);
    // This must stop the test on failure, because posts 1 to 3 are read below.
    ASSERT_EQ(bb.PostCount(), 3) << "the crop of 2003 and the two of 2004";
    const TBeregnPost& vaarbyg = bb.Post(1);
    const TBeregnPost& hvede = bb.Post(2);
    EXPECT_EQ(vaarbyg.MarkAfgr.MAF_ID, 1);
    EXPECT_EQ(hvede.Forfrugt, &vaarbyg) << "last year's crop on the sub-field";
    EXPECT_EQ(bb.Post(3).Forfrugt, &vaarbyg);
    // Posts 2 and 3 form one group: its first number is read from post 2 and its last from post 3.
    EXPECT_EQ(hvede.GruppeFoersteNr, 2);
    EXPECT_EQ(bb.Post(3).GruppeSidsteNr, 3);
    EXPECT_EQ(hvede.JBGruppe, 2);
    EXPECT_DOUBLE_EQ(hvede.Areal, 4.5);
    EXPECT_EQ(engine->KommuneGridElement, 14);

    const TntUdbGnsPLDResult norm = engine->ntUdbNorm().Value(2, 2004);
    EXPECT_EQ(norm.NormNr, 4);
    EXPECT_DOUBLE_EQ(norm.UdbNorm, 72);
    EXPECT_EQ(norm.DokGrpTekst, "Korn");
    EXPECT_DOUBLE_EQ(norm.Areal, 4.5);
    EXPECT_DOUBLE_EQ(norm.RealUdb, 0) << "nothing harvested yet";

    // 2004 falls under the rule from 2003 on, so the 4.5 ha count because of the need of a
    // term-one crop.
    EXPECT_DOUBLE_EQ(engine->nxDispAreal().Value(2004), 4.5) << "winter wheat has an N need";
    EXPECT_DOUBLE_EQ(engine->ntHarmoniGraesRoer().Value(2004), 0);
    EXPECT_EQ(engine->ntBrugsType().Value(2004), 1) << "no livestock";
    EXPECT_EQ(engine->ntBrugsType().Tekst(), "Planteavl");
    EXPECT_EQ(engine->ntGridNr().Value(2004), 14);
    EXPECT_DOUBLE_EQ(engine->nxDyrkMarkAfgr().Info(2).Areal, 4.5);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.empty()) << log.front();
}

} // namespace
} // namespace kv
