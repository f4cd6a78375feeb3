// The own production branches replaced by what the economy library reports (its test double).
#include <gtest/gtest.h>

#include <cstdlib>

#include "datalayer/bufferregistry/norm_buffer_fixture.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/production_branches.h"
#include "datalayer/normbuffers/zuvuroza_loader.h"
#include "datalayer/odbc/dyn_sql.h"

namespace kv::test {
namespace {

using TBranch = fr::TRec_M_PRODUKTIONSGRENE;

// The tests run the import that the first RecCount on the branch buffer starts at the own level E.
// SetUp stores a national branch 150 and an own branch 300, writes the files for levels L and V,
// and loads the library's double, which is steered by environment variables. A test sets those
// variables before it calls Create and RecCount, and then compares OwnRows with what should be
// left. Row 300 is the marker: it is gone after a completed replacement and still there when the
// import failed or did not run.
class ProductionBranchTest : public NormBufferTest {
protected:
    void SetUp() override {
        NormBufferTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one must ask for
        // itself before it uses the connections.
        if (IsSkipped())
            return;
        SetKilde("QV", "ABC03", "1234");
        auto set = NullRec<fr::TRec_M_NORMSAET>(M_NORMSAET);
        PutFieldText(set.NST_VEJLEDER, "ABC");
        set.NST_VEJL_NR = 3;
        set.NST_LOKALT_NR = 7;
        PutNorm(M_NORMSAET, set);
        // PutNorm stores the national row, while PutMark stores the own row in the property's
        // database, where OwnRows looks for it.
        PutNorm(M_PRODUKTIONSGRENE, Branch('L', "QV", 150, "Svin"));
        PutMark(M_PRODUKTIONSGRENE, Branch('E', "1234", 300, "Gammel"));
        // The national and adviser files the own level reads first.
        Create('L');
        WriteOpenNorms('L', "QV");
        // The buffers of one level are freed before Create builds those of the next.
        FreeDBBuffers();
        Create('V');
        WriteOpenNorms('V', "ABC03");
        FreeDBBuffers();
        NormEnv().UserLevel = 'E';
        NormEnv().MemberNo = "1234";
        NormEnv().UserInitials = "KV";
        std::string error;
        ASSERT_TRUE(LoadZuvuroza(KV_ECONOMY_DOUBLE_DIR, error)) << error;
        ASSERT_NE(ZuvurozaBinding().FindProdgreneEntry(), nullptr);
        ::setenv("KV_ECONOMY_FILE", (folder / "prodgrene.bin").c_str(), 1);
        ::unsetenv("KV_ECONOMY_COUNT");
    }
    void TearDown() override {
        // The library is released before the base class takes down what the test ran on.
        UnloadZuvuroza();
        NormBufferTest::TearDown();
    }

    static TBranch Branch(char level, const char* source, int32_t no, const std::string& text) {
        auto b = NullRec<TBranch>(M_PRODUKTIONSGRENE);
        b.PDG_NIVEAU[0] = level;
        PutFieldText(b.PDG_KILDE, source);
        b.PDG_PRODNR = no;
        PutFieldText(b.PDG_PRODTEKST, text);
        b.PDG_OPTID = {2004, 1, 1, 0, 0, 0, 0};
        return b;
    }

    // The own level's rows as the property's database holds them: number and text.
    std::vector<std::pair<int32_t, std::string>> OwnRows() {
        std::vector<std::pair<int32_t, std::string>> rows;
        ODBCSTMT stmt(*connections->MarkdbConn);
        TBranch r;
        // SQLSelect already delivers the first row, so the loop tests Succeeded before it fetches.
        // Each fetch overwrites r, which is why the values are copied out. The ORDER BY lets the
        // tests compare whole lists.
        for (stmt.SQLSelect(M_PRODUKTIONSGRENE, &r, "WHERE PDG_NIVEAU = 'E' ORDER BY PDG_PRODNR"); stmt.Succeeded();
             stmt.SQLFetch())
            rows.emplace_back(r.PDG_PRODNR, FieldText(r.PDG_PRODTEKST));
        return rows;
    }

    // The slot is looked up on every call, because a pointer kept across FreeDBBuffers and Create
    // would point to a buffer that is gone.
    TDBBProduktionsgrene* Branches() { return BufferOf<TDBBProduktionsgrene>(SlotOfTable(M_PRODUKTIONSGRENE)); }
};

TEST_F(ProductionBranchTest, OnlyNewNumbersInTheRangeAreInsertedOnceAndTextsAreCut) {
    const std::string long35(35, 'x');
    ::setenv("KV_ECONOMY_BRANCHES", ("50=Lav;150=Svin;6000=Høj;100=Kvæg;5899=" + long35 + ";100=Igen").c_str(), 1);
    Create('E');
    Branches()->RecCount();
    // Of the six reported branches, 50 and 6000 fall outside the range, 150 already exists
    // nationally and the second 100 is a repeat. That leaves 100 with its first text and 5899 with
    // its 35 characters cut to 30. The old row 300 is gone.
    EXPECT_EQ(OwnRows(), (std::vector<std::pair<int32_t, std::string>>{{100, "Kvæg"}, {5899, std::string(30, 'x')}}));
    int own = 0;
    // The buffer also holds rows of other levels, such as the national 150, so only those marked E
    // are counted.
    for (int32_t i = 1; i <= Branches()->RecCount(); ++i)
        own += static_cast<const TBranch*>(Branches()->GetRecPtr(i))->PDG_NIVEAU[0] == 'E';
    EXPECT_EQ(own, 2) << "memory holds what the database holds";
}

TEST_F(ProductionBranchTest, NoBranchesStillReplaceTheOwnRows) {
    ::setenv("KV_ECONOMY_BRANCHES", "", 1);
    Create('E');
    Branches()->RecCount();
    // A report without branches is still an answer, so row 300 is deleted, unlike in the failures
    // below.
    EXPECT_TRUE(OwnRows().empty());
}

TEST_F(ProductionBranchTest, AFileWithFewerBranchesThanReportedChangesNothing) {
    ::setenv("KV_ECONOMY_BRANCHES", "100=A;200=B", 1);
    ::setenv("KV_ECONOMY_COUNT", "3", 1);
    Create('E');
    try {
        // Two branches are listed but three are reported, so the import asks for an entry that is
        // not there. The exception must leave the database as it was.
        Branches()->RecCount();
        ADD_FAILURE();
    } catch (const EKvMissingData& e) {
        EXPECT_STREQ(e.what(), "TProdGrenBuf indexeret uden for lovligt område");
    }
    EXPECT_EQ(OwnRows(), (std::vector<std::pair<int32_t, std::string>>{{300, "Gammel"}}));
}

TEST_F(ProductionBranchTest, AFailedInsertRollsTheReplacementBack) {
    if (Postgres())
        GTEST_SKIP() << "the refusal is an SQLite trigger";
    {
        ODBCSTMT stmt(*connections->MarkdbConn);
        // The trigger lets 100 through and stops 200, so the failure comes in the middle of the
        // replacement. Without a common rollback, row 300 would be missing or 100 would be left
        // behind.
        stmt.SQLExecDirect("CREATE TRIGGER refuse_200 BEFORE INSERT ON M_PRODUKTIONSGRENE WHEN NEW.PDG_PRODNR = 200 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        ASSERT_TRUE(stmt.Succeeded());
    }
    // The database error is expected here, so its display is switched off.
    layer.ShowODBCErrors = false;
    ::setenv("KV_ECONOMY_BRANCHES", "100=A;200=B", 1);
    Create('E');
    EXPECT_THROW(Branches()->RecCount(), EKvFatalErr);
    EXPECT_EQ(OwnRows(), (std::vector<std::pair<int32_t, std::string>>{{300, "Gammel"}}));
    EXPECT_FALSE(Branches()->IsLoaded()) << "read again on its next use";
}

TEST_F(ProductionBranchTest, NoImportInBatchModeAtOtherLevelsOrWithoutTheLibrary) {
    ::setenv("KV_ECONOMY_BRANCHES", "100=A", 1);
    for (int variant = 0; variant < 3; ++variant) {
        // Variant 0 sets batch mode, variant 1 level V, and variant 2 unloads the library. Each
        // sets the other conditions back, but the library is not loaded again, so that variant
        // must come last.
        NormEnv().BatchMode = variant == 0;
        NormEnv().UserLevel = variant == 1 ? 'V' : 'E';
        if (variant == 2)
            UnloadZuvuroza();
        Create('E');
        Branches()->RecCount();
        EXPECT_EQ(OwnRows(), (std::vector<std::pair<int32_t, std::string>>{{300, "Gammel"}})) << variant;
        FreeDBBuffers();
    }
    // The library is still unloaded from the last variant, so a direct call must throw.
    EXPECT_THROW({
        int32_t count;
        char buffer[256];
        CallFindProdgrene(1234, buffer, 255, count);
    }, EKvKanIkkeKaldes);
}

} // namespace
} // namespace kv::test
