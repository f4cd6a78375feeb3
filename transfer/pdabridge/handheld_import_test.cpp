// The handheld import's treatment pass through a whole PDAtoMark run: the decisions with the
// user's answers, a created treatment saved, stamped and tidied, and every failed or cancelled
// import leaving the member's field database as it was.
#include "transfer/pdabridge/handheld_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/child_process.h"
#include "testing/file_size_limit.h"
#include "transfer/pdabridge/pda_codes.h"
#include "transfer/pdabridge/pda_run_test_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::MemberBaseFolder;
using test::FileBytes;

// A treatment row of the transfer database: id, crop, harvest year, registered.
std::string Treatment(int id, int crop, int year, const char* registered = "N") {
    return "insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_OPTID, BHD_REDIGERETAF, BHD_EJENDOM_ID, "
           "BHD_HOSTAAR, BHD_DATO, BHD_AREAL, BHD_REGISTRERET) values (" +
           std::to_string(id) + ", " + std::to_string(crop) + ", '2005-01-01 00:00:00', 'HH', '1234', " +
           std::to_string(year) + ", '" + std::to_string(year) + "-06-01', 3.5, '" + registered + "');";
}
std::string Sync(const char* kind, int id, int status) {
    return std::string("insert into M_SYNC values ('") + kind + "', " + std::to_string(id) + ", " +
           std::to_string(status) + ");";
}

// The box that names the handheld's treatments the tidy-up after the save will remove.
std::string NotKeptBox(const std::string& labels) {
    return "PDA -> Zuzi | Disse behandlinger fra Marvik gemmes ikke i Zuzi, da de ikke indeholder noget "
           "markforbrug:" +
           labels + " | Ok";
}

class HandheldImportTest : public test::PdaRunTest {
protected:
    void SetUp() override {
        MakeTransfer();
        before = FileBytes(folder.PropertyMarkdb());
    }
    // One value of the member's saved field database.
    std::string Saved(const std::string& sql) {
        SqliteDatabase db(folder.PropertyMarkdb(), SqliteOpenMode::ExistingOnly, 5000);
        SqliteStatement stmt(db, sql);
        return stmt.Step() ? std::string(stmt.ColumnText(0)) : std::string("<no row>");
    }
    std::string before;
};

TEST_F(HandheldImportTest, CreatedTreatmentIsSavedMarkedAndTidied) {
    OnTransfer(Treatment(77, 2, 2004) + Sync("BHD", 77, 2));
    fs::create_directories(Lnorm().parent_path());
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT | PDA_FLAG_LNORM_XML);
    ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
    // Without a package the created treatment goes in the tidy-up, and the user hears so.
    EXPECT_EQ(boxes, std::vector<std::string>{NotKeptBox("\r\n   [1-1, 1.6.2004]")});
    // The demo property's highest treatment id is 3: the handheld's 77 is not kept.
    EXPECT_TRUE(Logged("Behandling oprettet med BHDid 4 ", 50));
    EXPECT_EQ(Saved("select count(*) from M_BEHANDLING where BHD_ID = 77"), "0");
    EXPECT_EQ(Saved("select DVP_TEKST || '|' || DVP_VAERDI || '|' || DVP_REDIGERETAF from M_DIVERSEPARAMETRE "
                    "where DVP_PARAMETERGRUPPE = 11 and DVP_PARAMETERNR = 2 and DVP_PLANNR = 0"),
              "Marvik|0.0|PD1");
    EXPECT_TRUE(Logged("Gemmer ejendomsdata", 60));
    EXPECT_TRUE(Logged("Checker ejendomsdata for fejl", 60));
    // The tidy-up ran on the saved file and reported at level 50: the created treatment (1 June
    // 2004) has no package and goes; the demo's treatments have theirs and stay.
    EXPECT_TRUE(Logged("Behandling slettet i 2004. Dato: 01-06-2004.", 50));
    EXPECT_TRUE(Logged("Ialt: 1 behandling slettet", 50));
    EXPECT_EQ(Saved("select count(*) from M_BEHANDLING where BHD_ID = 4"), "0");
    EXPECT_EQ(
        Saved("select group_concat(BHD_ID, ' ') from (select BHD_ID from M_BEHANDLING order by BHD_ID)"),
        "1 2 3");
    EXPECT_NE(FileBytes(Lnorm()).find("<MARKDB>"), std::string::npos);
}

struct TDecisionCase {
    const char* name;
    std::string transfer; // rows of the transfer database
    std::string field;    // rows added to the field database first ("" none)
    std::vector<int> answers;
    int32_t code;
    std::vector<std::string> boxStarts; // the start of each box's text, in order
    const char* logged;                 // a line at level 90 or 100 ("" none)
};

TEST_F(HandheldImportTest, DecisionsLeaveTheFieldDatabaseAsItWas) {
    const std::string locked2003 =
        "insert into M_DIVERSEPARAMETRE (DVP_OPTID, DVP_EJENDOM_ID, DVP_PARAMETERGRUPPE, "
        "DVP_PARAMETERNR, DVP_PLANNR, DVP_VAERDI) values "
        "('2004-01-01 00:00:00', '1234', 8, 0, 0, 2003)";
    const TDecisionCase cases[] = {
        {"deleted on the handheld, not in the field database",
         Treatment(999, 2, 2004) + Sync("BHD", 999, 3),
         "",
         {},
         PDA_OK,
         {},
         ""},
        {"changed, the field database newer, Nej; its package is skipped",
         Treatment(2, 2, 2004) + Sync("BHD", 2, 1) +
             "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_HOSTAAR) values (50, 2, "
             "2004);" +
             Sync("MFP", 50, 1),
         "",
         {2},
         PDA_OK,
         {"Der er oplysninger i Zuzi om behandlingen"},
         ""},
        {"crop gone",
         Treatment(80, 55, 2004) + Sync("BHD", 80, 2),
         "",
         {},
         PDA_OK,
         {"Behandlingen fra Marvik vedrørende\r\n   [Ukendt mark, 1.6.2004] \r\nkan ikke indlæses, da "
          "afgrøden"},
         ""},
        {"locked year, Ok",
         Treatment(81, 1, 2003) + Sync("BHD", 81, 2),
         locked2003,
         {1},
         PDA_OK,
         {"Behandlingen fra Marvik vedrørende"},
         ""},
        {"locked year, Ok: its package and consumption are skipped, no box of their own",
         Treatment(81, 1, 2003) + Sync("BHD", 81, 2) +
             "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_HOSTAAR, "
             "MFP_FORBRUGSTYPENR, MFP_LOBENR) values (86, 81, 1, 2003, 30, 1);" +
             Sync("MFP", 86, 2) +
             "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
             "MFB_LOBENR, MFB_MAENGDE) values (87, 86, 1, 2003, 1, 10);" +
             Sync("MFB", 87, 2),
         locked2003,
         {1},
         PDA_OK,
         {"Behandlingen fra Marvik vedrørende"},
         ""},
        {"created, then a locked year, Annuller",
         Treatment(82, 2, 2004) + Sync("BHD", 82, 2) + Treatment(83, 1, 2003) + Sync("BHD", 83, 2),
         locked2003,
         {2},
         PDA_USER_ABORT,
         {"Behandlingen fra Marvik vedrørende"},
         "Ændrede ejendomsdata gemmes ikke pga afbrydelse af overførsel"},
        {"a consumption without its package",
         "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_HOSTAAR) "
         "values (53, 9999, 2004);" +
             Sync("MFB", 53, 2),
         "",
         {},
         PDA_OK,
         {"Markforbrug mangler oplysning om tilhørende markforbrugspakke"},
         ""},
    };
    for (const TDecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Transfer());
        MakeTransfer();
        OnTransfer(c.transfer);
        if (!c.field.empty())
            OnField(c.field);
        const std::string fieldBefore = FileBytes(folder.PropertyMarkdb());
        log.clear();
        boxes.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
        EXPECT_EQ(r.Code, c.code) << r.Msg;
        ASSERT_EQ(boxes.size(), c.boxStarts.size()) << (boxes.empty() ? "" : boxes.front());
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i].rfind(std::string("PDA -> Zuzi | ") + c.boxStarts[i], 0), 0u) << boxes[i];
        if (*c.logged != '\0') {
            EXPECT_TRUE(Logged(c.logged, c.code == PDA_USER_ABORT ? 90 : 100));
        }
        if (c.code == PDA_USER_ABORT) {
            EXPECT_TRUE(Logged("Overførsel afbrydes", 90));
        }
        EXPECT_TRUE(FileBytes(folder.PropertyMarkdb()) == fieldBefore) << "the file changed";
        EXPECT_FALSE(Logged("Gemmer ejendomsdata", 60));
    }
}

// A child the handheld created under a parent that it left unchanged but the field database
// lacks has nowhere to go: the import ends and nothing is saved, no orphan row.
TEST_F(HandheldImportTest, AChildUnderAParentTheFieldDatabaseLacksEndsTheImport) {
    const struct {
        const char* name;
        std::string transfer;
        const char* error;
    } cases[] = {
        {"a package under treatment 84",
         Treatment(84, 2, 2004) + Sync("BHD", 84, 0) +
             "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_HOSTAAR, MFP_FORBRUGSTYPENR) "
             "values (60, 84, 2004, 30);" +
             Sync("MFP", 60, 2),
         "Databasefejl. Behandling:84 kan ikke lokaliseres"},
        {"a consumption under package 61 of treatment 2",
         "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_HOSTAAR, MFP_FORBRUGSTYPENR) "
         "values (61, 2, 2004, 30);" +
             Sync("MFP", 61, 0) +
             "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
             "MFB_MAENGDE) "
             "values (62, 61, 2, 2004, 10);" +
             Sync("MFB", 62, 2),
         "Databasefejl. ForbrugsPakke:61 kan ikke lokaliseres"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Transfer());
        MakeTransfer();
        OnTransfer(c.transfer);
        log.clear();
        const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
        EXPECT_EQ(r.Msg, c.error);
        EXPECT_GE(r.Code, 0);
        EXPECT_TRUE(FileBytes(folder.PropertyMarkdb()) == before) << "nothing saved";
        EXPECT_FALSE(Logged("Gemmer ejendomsdata", 60));
    }
}

TEST_F(HandheldImportTest, AConsumptionWhoseReferenceIsNoNormIsNamedByItsReference) {
    OnField("insert into M_DIVERSEPARAMETRE (DVP_OPTID, DVP_EJENDOM_ID, DVP_PARAMETERGRUPPE, DVP_PARAMETERNR, "
            "DVP_PLANNR, DVP_VAERDI) values ('2004-01-01 00:00:00', '1234', 8, 0, 0, 2003);"
            "update M_MARKFORBRUGSPAKKE set MFP_FORBRUGSTYPENR = 30 where MFP_ID = 1");
    before = FileBytes(folder.PropertyMarkdb());
    OnTransfer("insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
               "MFB_FORBRUGSTYPEREF) values (54, 1, 1, 2003, 'N1');" +
               Sync("MFB", 54, 2));
    answers = {1};
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(", N1] \r\nkan ikke indlæses da høståret"), std::string::npos) << boxes[0];
    EXPECT_TRUE(FileBytes(folder.PropertyMarkdb()) == before) << "the locked year keeps its rows";
}

TEST_F(HandheldImportTest, ChangedTreatmentOverwritesTheFieldDatabaseAfterJa) {
    OnTransfer(Treatment(2, 2, 2004, "J") + Sync("BHD", 2, 1));
    answers = {1};
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("[1-1, 1.6.2004, registreret]"), std::string::npos) << boxes[0];
    EXPECT_EQ(Saved("select BHD_AREAL || '|' || BHD_REGISTRERET || '|' || BHD_REDIGERETAF from M_BEHANDLING "
                    "where BHD_ID = 2"),
              "3.5|J|PD1");
}

TEST_F(HandheldImportTest, DeletedTreatmentGoesWithItsPackagesAndConsumptions) {
    OnField(
        "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_EJENDOM_ID, "
        "MFP_HOSTAAR, MFP_FORBRUGSTYPENR, MFP_LOBENR) values (60, 2, 2, '1234', 2004, 30, 1);"
        "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, MFB_LOBENR, "
        "MFB_EJENDOM_ID) values (70, 60, 2, 2004, 1, '1234')");
    // A last synchronisation after the field database's change: no question.
    OnField(
        "insert into M_DIVERSEPARAMETRE (DVP_OPTID, DVP_EJENDOM_ID, DVP_PARAMETERGRUPPE, DVP_PARAMETERNR, "
        "DVP_PLANNR) values ('2030-01-01 00:00:00', '1234', 14, 2, 1)");
    OnTransfer(Treatment(2, 2, 2004) + Sync("BHD", 2, 3));
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Saved("select count(*) from M_BEHANDLING where BHD_ID = 2"), "0");
    EXPECT_EQ(Saved("select count(*) from M_MARKFORBRUGSPAKKE where MFP_ID = 60"), "0");
    EXPECT_EQ(Saved("select count(*) from M_MARKFORBRUG where MFB_ID = 70"), "0");
}

// A new treatment from the handheld with a new package of two consumptions: every child points
// to its new parent, in the handheld's order.
TEST_F(HandheldImportTest, CreatedChildrenFollowTheirNewParents) {
    OnTransfer(
        Treatment(90, 2, 2004) + Sync("BHD", 90, 2) +
        "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_HOSTAAR, "
        "MFP_FORBRUGSTYPENR, MFP_LOBENR) values (91, 90, 2, 2004, 30, 1);" +
        Sync("MFP", 91, 2) +
        "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, MFB_LOBENR, "
        "MFB_MAENGDE, MFB_FORBRUGSTYPEREF) values (92, 91, 2, 2004, 1, 150, 'N1'), "
        "(93, 91, 2, 2004, 1, 40, 'N2');" +
        Sync("MFB", 92, 2) + Sync("MFB", 93, 2));
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The demo property's packages end at 3.
    EXPECT_TRUE(Logged("Markforbrugspakke oprettet med MFPid 4 ", 100));
    EXPECT_EQ(
        Saved("select MFP_ID || '|' || MFP_LOBENR from M_MARKFORBRUGSPAKKE where MFP_BEHANDLING_ID = 4"),
        "4|1");
    // The second consumption asked for position 1: the first moved to 2.
    EXPECT_EQ(Saved("select group_concat(MFB_FORBRUGSTYPEREF || '@' || MFB_LOBENR, ' ') from (select * from "
                    "M_MARKFORBRUG where MFB_FORBRUGSPAKKE_ID = 4 order by MFB_LOBENR)"),
              "N2@1 N1@2");
    EXPECT_EQ(
        Saved("select count(*) from M_MARKFORBRUG where MFB_REDIGERETAF = 'PD1' and MFB_EJENDOM_ID = '1234'"),
        "2");
}

// Every row of the database file becomes the member's.
void MoveToMember(const fs::path& database, const std::string& member) {
    SqliteDatabase db(database, SqliteOpenMode::ExistingOnly, 5000);
    std::vector<std::string> updates;
    SqliteStatement columns(db, "select m.name, p.name from sqlite_master m, pragma_table_info(m.name) p "
                                "where m.type = 'table' and p.name like '%\\_EJENDOM\\_ID' escape '\\'");
    while (columns.Step())
        updates.push_back("update " + std::string(columns.ColumnText(0)) + " set " +
                          std::string(columns.ColumnText(1)) + " = '" + member + "'");
    for (const std::string& sql : updates)
        db.Exec(sql);
}

// A second run of the same load on another property counts ids from that property's own rows and
// knows no last synchronisation of the first.
TEST_F(HandheldImportTest, ASecondRunServesItsOwnPropertyOnly) {
    const fs::path other = folder.Base() / "Ejendom" / "5678";
    fs::create_directories(other / "ZUZI");
    OnField(
        "insert into M_DIVERSEPARAMETRE (DVP_OPTID, DVP_EJENDOM_ID, DVP_PARAMETERGRUPPE, DVP_PARAMETERNR, "
        "DVP_PLANNR) values ('2030-01-01 00:00:00', '1234', 14, 2, 1)");
    fs::copy_file(folder.PropertyMarkdb(), other / "ZUZI" / "markdb.mdb");
    MoveToMember(other / "ZUZI" / "markdb.mdb", "5678");
    MemberBaseFolder::Execute(other / "ZUZI" / "markdb.mdb",
                              "delete from M_DIVERSEPARAMETRE where DVP_PARAMETERGRUPPE = 14");
    OnTransfer(Treatment(2, 2, 2004) + Sync("BHD", 2, 1) + Treatment(95, 2, 2004) + Sync("BHD", 95, 2));
    ASSERT_EQ(Run(PDA_FLAG_IMPORT).Code, PDA_OK);
    // 1234 was synchronised after its change: no question, only the new treatment without a
    // package is named as not kept.
    EXPECT_EQ(boxes, std::vector<std::string>{NotKeptBox("\r\n   [1-1, 1.6.2004]")});
    EXPECT_TRUE(Logged("Behandling oprettet med BHDid 4 ", 50));
    log.clear();
    boxes.clear();

    fs::copy_file(Transfer(), other / "ZUZI" / "Pocksync.mdb");
    MemberBaseFolder::Execute(other / "ZUZI" / "Pocksync.mdb",
                              "update M_ADMEJDDATA set AED_EJENDOM_ID = '5678';"
                              "update M_BEHANDLING set BHD_EJENDOM_ID = '5678';");
    TPdaRunRequest request;
    request.User = "PD1";
    request.Member = "5678";
    request.Flags = PDA_FLAG_IMPORT;
    request.PlanNo = 1;
    request.LockWaitMs = 0;
    answers = {1};
    const TPdaRunResult second = PDAtoMarkRun(library, request);
    ASSERT_EQ(second.Code, PDA_OK) << second.Msg;
    ASSERT_EQ(boxes.size(), 2u) << "5678 has no last synchronisation: its field data counts as newer";
    EXPECT_EQ(boxes[0].rfind("PDA -> Zuzi | Der er oplysninger i Zuzi om behandlingen", 0), 0u) << boxes[0];
    EXPECT_EQ(boxes[1], NotKeptBox("\r\n   [1-1, 1.6.2004]"));
    EXPECT_TRUE(Logged("Behandling oprettet med BHDid 4 ", 50)) << "5678 counts from its own highest id, 3";
}

TEST_F(HandheldImportTest, SaveThatCannotBeMadeLeavesThePropertyFile) {
    OnTransfer(Treatment(77, 2, 2004) + Sync("BHD", 77, 2));
    // The field program still holds the working copy.
    fs::create_directories(folder.WorkingFolder() / "ZUZI");
    std::ofstream(folder.WorkingFolder() / "ZUZI" / "markdb.ldb") << "";
    const std::string original = FileBytes(folder.PropertyMarkdb());
    TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    EXPECT_EQ(r.Code, PDA_ERROR);
    EXPECT_EQ(r.Msg, "Ændrede ejendomsdata kunne ikke gemmes, da markdatabasen stadig er i brug");
    EXPECT_TRUE(Logged("Der opstod en fejl 0 " + r.Msg, 110));
    EXPECT_TRUE(FileBytes(folder.PropertyMarkdb()) == original) << "the file changed";

    // A property file the copy may not replace.
    fs::remove(folder.WorkingFolder() / "ZUZI" / "markdb.ldb");
    fs::permissions(folder.PropertyMarkdb(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (geteuid() != 0)
        GTEST_SKIP() << "the working copy of a read-only file is writable for root only";
    r = Run(PDA_FLAG_IMPORT);
    EXPECT_EQ(r.Code, PDA_ERROR);
    EXPECT_EQ(r.Msg.rfind("Kunne ikke kopiere ", 0), 0u) << r.Msg;
    EXPECT_TRUE(FileBytes(folder.PropertyMarkdb()) == original) << "the file changed";
}

// The disk fills as the changed field database is copied back: the run fails with the copy's
// text and the property keeps its file, with no half copy beside it.
TEST_F(HandheldImportTest, ADiskThatFillsDuringTheSaveLeavesThePropertyFile) {
    OnTransfer(Treatment(77, 2, 2004) + Sync("BHD", 77, 2));
    const fs::path zuzi = folder.PropertyMarkdb().parent_path();
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(zuzi))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> namesBefore = names();
    std::optional<kvtest::FileSizeLimit> full;
    TPdaHooks filling = PdaHooks();
    filling.Log = [&, logged = filling.Log](const std::string& text, int level) {
        logged(text, level);
        if (text == "Gemmer ejendomsdata")
            full.emplace(4096);
    };
    TPdaRunResult r;
    {
        TPdaHooksScope diskFills(filling);
        r = Run(PDA_FLAG_IMPORT);
        full.reset();
    }
    ASSERT_TRUE(Logged("Gemmer ejendomsdata", 60)) << r.Msg;
    EXPECT_EQ(r.Code, PDA_ERROR);
    EXPECT_EQ(r.Msg, "Kunne ikke kopiere " + (folder.WorkingFolder() / "ZUZI" / "markdb.mdb").string() + " til " +
                         folder.PropertyMarkdb().string());
    EXPECT_TRUE(Logged("Der opstod en fejl 0 " + r.Msg, 110));
    EXPECT_FALSE(Logged("Checker ejendomsdata for fejl", 60));
    EXPECT_TRUE(FileBytes(folder.PropertyMarkdb()) == before) << "the file changed";
    EXPECT_EQ(names(), namesBefore) << "no half copy beside it";
}

// Store 1 from harvest year 2003 (closed after 2003 with closed set) and its supplies, for
// withdrawals booked through the import.
std::string Store(const char* closed = "null") {
    return std::string("insert into M_GDNLAGER (GLG_ID, GLG_OPTID, GLG_EJENDOM_ID, GLG_OPRETTET, GLG_NEDLAGT, "
                       "GLG_NAVN) values (1, '2004-01-05 08:00:00', '1234', 2003, ") +
           closed + ", 'Gyllebeholder');";
}
// A one-day event of store 1 in harvest year 2004 under its own utilisation: id, type, date,
// amount, N, P, utilisation and the consumption of a withdrawal.
std::string StoreEvent(int id, int type, const char* date, const char* amount, const char* n, const char* p,
                       const char* udnKrav, const char* consumption = "null") {
    return "insert into M_HUSDYRGDNHAEND (GHN_ID, GHN_OPTID, GHN_EJENDOM_ID, GHN_GDNLAGER_ID, GHN_HAENDTYPE, "
           "GHN_STARTDATO, GHN_SLUTDATO, GHN_AAR, GHN_MAENGDE, GHN_N, GHN_P, GHN_UDNKRAV, GHN_MINFAKTOR, "
           "GHN_REF_ID, GHN_LOVKRAVNR) values (" +
           std::to_string(id) + ", '2004-01-05 08:00:00', '1234', 1, " + std::to_string(type) + ", '" + date +
           "', '" + date + "', 2004, " + amount + ", " + n + ", " + p + ", " + udnKrav + ", 0.5, " + consumption +
           ", -1);";
}
// Two supplies: 60 t with 300 kg N at 50 % and 40 t with 100 kg N at 100 %, so the store holds
// 100 t, 400 kg N, 80 kg P at a utilisation of (50 × 300 + 100 × 100) / 400 = 62.5 %.
std::string Supplies() {
    return StoreEvent(1001, 1, "2003-09-01", "60", "300", "60", "50") +
           StoreEvent(1002, 1, "2003-10-01", "40", "100", "20", "100");
}
// A new treatment on crop 2 (1 June 2004, 3.5 ha) with a store package and a consumption of
// amount t/ha from store 1.
std::string NewStoreConsumption(const char* amount) {
    return Treatment(84, 2, 2004) + Sync("BHD", 84, 2) +
           "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_HOSTAAR, "
           "MFP_FORBRUGSTYPENR, MFP_LOBENR) values (51, 84, 2, 2004, 40, 1);" +
           Sync("MFP", 51, 2) +
           "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, MFB_LOBENR, "
           "MFB_MAENGDE, MFB_FORBRUGSSPEC) values (52, 51, 2, 2004, 1, " +
           amount + ", 1);" + Sync("MFB", 52, 2);
}

const char* const WithdrawalColumns =
    "select GHN_GDNLAGER_ID || '|' || GHN_HAENDTYPE || '|' || GHN_STARTDATO || '|' || GHN_SLUTDATO || '|' || "
    "GHN_AAR || '|' || GHN_MAENGDE || '|' || GHN_N || '|' || GHN_P || '|' || GHN_GDNTYPE || '|' || "
    "GHN_LOVKRAVNR || '|' || GHN_LOVEFTVIRKKRAVNR || '|' || coalesce(GHN_UDNKRAV, 'null') || '|' || "
    "GHN_REDIGERETAF || '|' || GHN_EJENDOM_ID from M_HUSDYRGDNHAEND ";

const char* const OpeningColumns =
    "select GHN_GDNLAGER_ID || '|' || GHN_HAENDTYPE || '|' || GHN_STARTDATO || '|' || GHN_SLUTDATO || '|' || "
    "GHN_AAR || '|' || GHN_MAENGDE || '|' || GHN_N || '|' || GHN_P || '|' || GHN_UDNKRAV || '|' || "
    "GHN_EFTVIRKKRAV || '|' || GHN_EXTRADATA || '|' || GHN_REDIGERETAF || '|' || GHN_EJENDOM_ID "
    "from M_HUSDYRGDNHAEND ";

struct TWithdrawalCase {
    const char* name;
    std::string field;  // the store's rows in the field database
    const char* amount; // t/ha of the handheld's consumption
    const char* event;  // the booked event, WithdrawalColumns
};

// The demo property's highest consumption id is 4: the booked one is 5.
TEST_F(HandheldImportTest, StoreConsumptionBooksTheStoresShareOfItsContent) {
    const TWithdrawalCase cases[] = {
        {"share of the content: 14 t of 100 t", Store() + Supplies(), "4",
         "1|3|2004-06-01|2004-06-01|2004|-14.0|-56.0|-11.2|0|-2|-2|62|PD1|1234"},
        {"an empty store: no nutrients, the amount kept", Store(), "4",
         "1|3|2004-06-01|2004-06-01|2004|-14.0|0.0|0.0|0|-2|-2|0|PD1|1234"},
        {"no amount: the whole content goes out", Store() + Supplies(), "null",
         "1|3|2004-06-01|2004-06-01|2004|-100.0|-400.0|-80.0|0|-2|-2|62|PD1|1234"},
    };
    for (const TWithdrawalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = FileBytes(folder.PropertyMarkdb());
        OnField(c.field);
        fs::remove(Transfer());
        MakeTransfer();
        OnTransfer(NewStoreConsumption(c.amount));
        boxes.clear();
        const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
        ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(Saved(std::string(WithdrawalColumns) + "where GHN_REF_ID = 5"), c.event);
        // The consumption names its event; the event's id follows the property's highest.
        EXPECT_EQ(
            Saved("select count(*) from M_HUSDYRGDNHAEND, M_MARKFORBRUG where GHN_REF_ID = 5 and MFB_ID = 5 "
                  "and MFB_FORBRUGSTYPEREF = cast(GHN_ID as text) and GHN_ID > 1"),
            "1");
        std::ofstream(folder.PropertyMarkdb(), std::ios::binary | std::ios::trunc) << original;
    }
}

// A store consumption brings its store's machine into the treatment, as a consumption made in
// the field program does; the handheld's other inputs bring none.
TEST_F(HandheldImportTest, StoreConsumptionBringsItsStoresMachine) {
    OnField(Store() + Supplies() + "update M_GDNLAGER set GLG_MASKINFORBRUGREF = 'Gyllevogn' where GLG_ID = 1");
    OnTransfer(NewStoreConsumption("4"));
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
    EXPECT_EQ(Saved("select group_concat(MFP_FORBRUGSTYPENR || '/' || coalesce(MFP_MASKINPAKKE, '') || '@' || "
                    "MFP_LOBENR, ' ') from (select * from M_MARKFORBRUGSPAKKE where MFP_BEHANDLING_ID = 4 "
                    "order by MFP_LOBENR)"),
              "40/@1 25/J@2");
    EXPECT_EQ(Saved("select MFB_FORBRUGSTYPEREF || '|' || MFB_MAENGDE || '|' || MFB_REDIGERETAF from M_MARKFORBRUG "
                    "join M_MARKFORBRUGSPAKKE on MFP_ID = MFB_FORBRUGSPAKKE_ID where MFP_FORBRUGSTYPENR = 25"),
              "Gyllevogn|4.0|PD1");
}

struct TStoreMachineCase {
    const char* name;
    std::vector<int> machineConsumptions; // the handheld's consumptions of the store machine, by id
    bool machineFirst;                    // listed in M_SYNC before the store consumption
    const char* packages;                 // type/machine package@position of the new treatment
    const char* machines;                 // the treatment's machine consumptions, reference=amount
};

// The handheld may send the spreader of a store consumption itself, in a machine package 53 of
// its own (3 t/ha each): whatever the order of its list, the treatment then holds the handheld's
// machine consumptions and no automatic one beside them.
TEST_F(HandheldImportTest, AStoreMachineTheHandheldSendsIsNotMadeTwice) {
    const TStoreMachineCase cases[] = {
        {"none sent: the automatic one", {}, false, "40/@1 25/J@2", "Gyllevogn=4.0"},
        {"sent after the store consumption", {55}, false, "40/@1 25/J@2", "GYLLEVOGN=3.0"},
        {"sent before the store consumption", {55}, true, "40/@1 25/J@2", "GYLLEVOGN=3.0"},
        {"two sent: both kept", {55, 56}, false, "40/@1 25/J@2", "GYLLEVOGN=3.0 GYLLEVOGN=3.0"},
    };
    for (const TStoreMachineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = FileBytes(folder.PropertyMarkdb());
        OnField(Store() + Supplies() + "update M_GDNLAGER set GLG_MASKINFORBRUGREF = 'Gyllevogn' where GLG_ID = 1");
        fs::remove(Transfer());
        MakeTransfer();
        std::string machines;
        if (!c.machineConsumptions.empty())
            machines = "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_HOSTAAR, "
                       "MFP_FORBRUGSTYPENR, MFP_MASKINPAKKE, MFP_LOBENR) values (53, 84, 2, 2004, 25, 'J', 2);" +
                       Sync("MFP", 53, 2);
        for (size_t i = 0; i < c.machineConsumptions.size(); ++i)
            machines += "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
                        "MFB_LOBENR, MFB_MAENGDE, MFB_FORBRUGSTYPEREF) values (" +
                        std::to_string(c.machineConsumptions[i]) + ", 53, 2, 2004, " + std::to_string(i + 1) +
                        ", 3, 'GYLLEVOGN');" + Sync("MFB", c.machineConsumptions[i], 2);
        // The passes take treatments, then packages, then consumptions: only the consumptions'
        // order in the list counts.
        OnTransfer(c.machineFirst ? machines + NewStoreConsumption("4") : NewStoreConsumption("4") + machines);
        boxes.clear();
        const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
        ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(Saved("select count(*) from M_BEHANDLING where BHD_REDIGERETAF = 'PD1'"), "1");
        EXPECT_EQ(Saved("select group_concat(MFP_FORBRUGSTYPENR || '/' || coalesce(MFP_MASKINPAKKE, '') || '@' || "
                        "MFP_LOBENR, ' ') from (select * from M_MARKFORBRUGSPAKKE where MFP_BEHANDLING_ID = "
                        "(select BHD_ID from M_BEHANDLING where BHD_REDIGERETAF = 'PD1') order by MFP_LOBENR)"),
                  c.packages);
        EXPECT_EQ(Saved("select group_concat(MFB_FORBRUGSTYPEREF || '=' || MFB_MAENGDE, ' ') from (select * from "
                        "M_MARKFORBRUG join M_MARKFORBRUGSPAKKE on MFP_ID = MFB_FORBRUGSPAKKE_ID where "
                        "MFP_FORBRUGSTYPENR = 25 order by MFB_ID)"),
                  c.machines);
        std::ofstream(folder.PropertyMarkdb(), std::ios::binary | std::ios::trunc) << original;
    }
}

TEST_F(HandheldImportTest, LaterWithdrawalsOfTheStoreSeeTheBookedOne) {
    // 10 t taken out on 1 July: before the import it saw the full store.
    OnField(Store() + Supplies() + StoreEvent(1003, 3, "2004-07-01", "-10", "-40", "-8", "62", "3"));
    OnTransfer(NewStoreConsumption("4"));
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
    // 86 t with 344 kg N and 68.8 kg P are left; the utilisation is that of the remainder,
    // (25000 + 62 × -56) / 344 = 62.58 %.
    EXPECT_EQ(Saved(std::string(WithdrawalColumns) + "where GHN_ID = 1003"),
              "1|3|2004-07-01|2004-07-01|2004|-10.0|-40.0|-8.0|0|-2|-2|63|PD1|1234");
    // The next year opens with what is left after both: 76 t, 304 kg N, 60.8 kg P.
    EXPECT_EQ(Saved(std::string(OpeningColumns) + "where GHN_HAENDTYPE = 5"),
              "1|5|2004-07-31|2004-07-31|2005|76.0|304.0|60.8|62|0|625000|PD1|1234");
}

// The same withdrawal made on the handheld, taken in as the synchroniser does it: pdabridge.so
// loaded by kvhost, the field database saved with the booked withdrawal, the later one booked
// again and the next year's opening stock.
TEST_F(HandheldImportTest, StoreConsumptionThroughKvhostArrivesBooked) {
    OnField(Store() + Supplies() + StoreEvent(1003, 3, "2004-07-01", "-10", "-40", "-8", "62", "3"));
    OnTransfer(NewStoreConsumption("4"));
    const kvtest::ChildResult r =
        kvtest::RunChild(KVHOST_PROGRAM,
                         {"pdabridge", KV_PDABRIDGE_LIBRARY, "--user", "PD1", "--member", "1234", "--flags",
                          std::to_string(PDA_FLAG_IMPORT), "--plan", "1"},
                         {{"HOME", folder.Home().string()}});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("Resultat: -1\n"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("Boks: "), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("60\tGemmer ejendomsdata\n"), std::string::npos) << r.Out;
    EXPECT_EQ(Saved(std::string(WithdrawalColumns) + "where GHN_REF_ID = 5"),
              "1|3|2004-06-01|2004-06-01|2004|-14.0|-56.0|-11.2|0|-2|-2|62|PD1|1234");
    EXPECT_EQ(Saved(std::string(WithdrawalColumns) + "where GHN_ID = 1003"),
              "1|3|2004-07-01|2004-07-01|2004|-10.0|-40.0|-8.0|0|-2|-2|63|PD1|1234");
    EXPECT_EQ(Saved(std::string(OpeningColumns) + "where GHN_HAENDTYPE = 5"),
              "1|5|2004-07-31|2004-07-31|2005|76.0|304.0|60.8|62|0|625000|PD1|1234");
    EXPECT_EQ(
        Saved("select MFB_FORBRUGSPAKKE_ID || '|' || MFB_FORBRUGSTYPEREF || '|' || MFB_REDIGERETAF from "
              "M_MARKFORBRUG where MFB_ID = 5"),
        "4|1004|PD1");
}

TEST_F(HandheldImportTest, StoreClosedBeforeTheTreatmentIgnoresTheConsumption) {
    OnField(Store("2003") + Supplies());
    OnTransfer(NewStoreConsumption("4"));
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("PDA -> Zuzi | Behandlingen fra Marvik vedrørende:\r\n   [1-1, 1.6.2004, ", 0), 0u)
        << boxes[0];
    // Its treatment is left without a consumption.
    EXPECT_EQ(boxes[1], NotKeptBox("\r\n   [1-1, 1.6.2004]"));
    // The consumption goes by its norm name: the store's.
    EXPECT_NE(boxes[0].find(", Gyllebeholder] \r\n kan ikke indlæses da gødningslageret er nedlagt eller slettet i "
                            "Zuzi. | Ok"),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(Saved("select count(*) from M_MARKFORBRUG where MFB_FORBRUGSSPEC = 1"), "0");
    EXPECT_EQ(Saved("select count(*) from M_HUSDYRGDNHAEND where GHN_HAENDTYPE = 3"), "0");
}

// Treatment 10 of crop 2 holds a store package (one consumption, event 5) and its spreading
// machine package; the handheld deleted the consumption after the last synchronisation.
std::string StoreTreatmentInField() {
    return "insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_OPTID, BHD_EJENDOM_ID, BHD_HOSTAAR, "
           "BHD_DATO, BHD_AREAL) values (10, 2, '2004-01-05 08:00:00', '1234', 2004, '2004-06-01', 3.5);"
           "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_OPTID, "
           "MFP_EJENDOM_ID, MFP_HOSTAAR, MFP_FORBRUGSTYPENR, MFP_LOBENR) values "
           "(20, 10, 2, '2004-01-05 08:00:00', '1234', 2004, 40, 1), "
           "(21, 10, 2, '2004-01-05 08:00:00', '1234', 2004, 25, 2);"
           "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, MFB_LOBENR, "
           "MFB_OPTID, MFB_EJENDOM_ID, MFB_MAENGDE, MFB_FORBRUGSTYPEREF, MFB_FORBRUGSSPEC) values "
           "(30, 20, 2, 2004, 1, '2004-01-05 08:00:00', '1234', 4, '5', 1), "
           "(31, 21, 2, 2004, 1, '2004-01-05 08:00:00', '1234', 4, 'GYLLEVOGN', null);" +
           Store() + Supplies() + StoreEvent(5, 3, "2004-06-01", "-14", "-56", "-11.2", "62", "30") +
           "insert into M_DIVERSEPARAMETRE (DVP_OPTID, DVP_EJENDOM_ID, DVP_PARAMETERGRUPPE, DVP_PARAMETERNR, "
           "DVP_PLANNR) values ('2030-01-01 00:00:00', '1234', 14, 2, 1);";
}

// Treatment 10 of StoreTreatmentInField as the handheld changed it: its date and area.
std::string ChangedStoreTreatment(const std::string& date, const char* area) {
    return "insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_EJENDOM_ID, BHD_HOSTAAR, BHD_DATO, BHD_AREAL, "
           "BHD_REGISTRERET) values (10, 2, '1234', 2004, '" +
           date + "', " + area + ", 'N');" + Sync("BHD", 10, 1);
}

TEST_F(HandheldImportTest, DeletingTheOnlyStoreConsumptionTakesItsTreatment) {
    OnField(StoreTreatmentInField());
    OnTransfer("insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
               "MFB_FORBRUGSSPEC) values (30, 20, 2, 2004, 1);" +
               Sync("MFB", 30, 3));
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Saved("select count(*) from M_HUSDYRGDNHAEND where GHN_ID = 5"), "0");
    EXPECT_EQ(Saved("select count(*) from M_MARKFORBRUG where MFB_ID in (30, 31)"), "0");
    EXPECT_EQ(Saved("select count(*) from M_MARKFORBRUGSPAKKE where MFP_BEHANDLING_ID = 10"), "0");
    EXPECT_EQ(Saved("select count(*) from M_BEHANDLING where BHD_ID = 10"), "0");
    // The store's analysis and its supplies stay; the next year opens with all that was supplied,
    // at their mean utilisation (62.5 % to even), carried over as 10000 × 62.5.
    EXPECT_EQ(Saved("select group_concat(GHN_ID, ' ') from M_HUSDYRGDNHAEND where GHN_GDNLAGER_ID = 1"),
              "1 1001 1002 1003");
    EXPECT_EQ(Saved(std::string(OpeningColumns) + "where GHN_ID = 1003"),
              "1|5|2004-07-31|2004-07-31|2005|100.0|400.0|80.0|62|0|625000|PD1|1234");
}

TEST_F(HandheldImportTest, DeletedTreatmentTakesTheWithdrawalsOfItsStorePackage) {
    // The later withdrawal was booked after the one that goes.
    OnField(StoreTreatmentInField() + StoreEvent(1003, 3, "2004-07-01", "-10", "-44.186", "-8.837", "62", "3"));
    OnTransfer(Treatment(10, 2, 2004) + Sync("BHD", 10, 3));
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Saved("select count(*) from M_BEHANDLING where BHD_ID = 10"), "0");
    EXPECT_EQ(Saved("select group_concat(GHN_ID, ' ') from M_HUSDYRGDNHAEND where GHN_HAENDTYPE = 3"), "1003");
    // The later withdrawal sees the full store again: 10 of 100 t.
    EXPECT_EQ(Saved("select GHN_N || '|' || GHN_REDIGERETAF from M_HUSDYRGDNHAEND where GHN_ID = 1003"),
              "-40.0|PD1");
}

struct TChangedStoreConsumptionCase {
    const char* name;
    const char* store; // of the handheld's consumption
    const char* date;  // of treatment 10 when the handheld changed it too, else ""
    const char* withdrawals; // store, day, harvest year, amount, N and P of the type-3 events after the import
    const char* consumptions; // id and event reference of the treatment's store consumptions
};

// The handheld changed consumption 30 (4 t/ha from store 1) to 2 t/ha.
TEST_F(HandheldImportTest, ChangedStoreConsumptionBooksItsWithdrawalAgain) {
    const TChangedStoreConsumptionCase cases[] = {
        {"the same store: the event is filled again", "1", "", "5:1|2004-06-01|2004|-7.0|-28.0|-5.6", "30|5"},
        // The new consumption follows the highest id 31, its event the highest event 1002.
        {"another store: consumption and event made anew", "2", "", "1003:2|2004-06-01|2004|-7.0|0.0|0.0",
         "32|1003"},
        {"the treatment moved into the next harvest year: the event goes with it", "1", "2004-08-02",
         "5:1|2004-08-02|2005|-7.0|-28.0|-5.6", "30|5"},
    };
    for (const TChangedStoreConsumptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = FileBytes(folder.PropertyMarkdb());
        OnField(StoreTreatmentInField() +
                "insert into M_GDNLAGER (GLG_ID, GLG_OPTID, GLG_EJENDOM_ID, GLG_OPRETTET, GLG_NAVN) values "
                "(2, '2004-01-05 08:00:00', '1234', 2004, 'Ny beholder')");
        fs::remove(Transfer());
        MakeTransfer();
        OnTransfer(std::string("insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, "
                               "MFB_HOSTAAR, MFB_LOBENR, MFB_MAENGDE, MFB_FORBRUGSTYPEREF, MFB_FORBRUGSSPEC) "
                               "values (30, 20, 2, 2004, 1, 2, '5', ") +
                   c.store + ");" + Sync("MFB", 30, 1) +
                   (*c.date == '\0' ? std::string() : ChangedStoreTreatment(c.date, "3.5")));
        boxes.clear();
        const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
        ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(Saved("select group_concat(GHN_ID || ':' || GHN_GDNLAGER_ID || '|' || GHN_STARTDATO || '|' || "
                        "GHN_AAR || '|' || GHN_MAENGDE || '|' || GHN_N || '|' || GHN_P, ' ') from M_HUSDYRGDNHAEND "
                        "where GHN_HAENDTYPE = 3"),
                  c.withdrawals);
        EXPECT_EQ(Saved("select group_concat(MFB_ID || '|' || MFB_FORBRUGSTYPEREF, ' ') from M_MARKFORBRUG "
                        "where MFB_FORBRUGSPAKKE_ID = 20"),
                  c.consumptions);
        std::ofstream(folder.PropertyMarkdb(), std::ios::binary | std::ios::trunc) << original;
    }
}

// The handheld moved treatment 10 to 2 August 2004 on 5 ha and left its store consumption (4 t/ha)
// alone: the withdrawal follows the treatment into harvest year 2005 with 20 t.
TEST_F(HandheldImportTest, AMovedTreatmentTakesItsWithdrawalAlong) {
    OnField(StoreTreatmentInField());
    OnTransfer(ChangedStoreTreatment("2004-08-02", "5"));
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    ASSERT_EQ(r.Code, PDA_OK) << r.Msg;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Saved("select GHN_STARTDATO || '|' || GHN_AAR || '|' || GHN_MAENGDE || '|' || GHN_N || '|' || GHN_P "
                    "from M_HUSDYRGDNHAEND where GHN_ID = 5"),
              "2004-08-02|2005|-20.0|-80.0|-16.0");
}

// The highest treatment id cannot be read (a row of another year whose id is no number): the
// handheld's treatment is not made under a guessed id; the run ends with the counter's text and
// saves nothing.
TEST_F(HandheldImportTest, AnIdThatCannotBeCountedEndsTheRun) {
    OnField("insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_EJENDOM_ID, BHD_HOSTAAR) values "
            "('x', 1, '1234', 1990)");
    before = FileBytes(folder.PropertyMarkdb());
    OnTransfer(Treatment(77, 2, 2004) + Sync("BHD", 77, 2) + Treatment(78, 2, 2004) + Sync("BHD", 78, 2));
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    EXPECT_EQ(r.Code, PDA_ERROR);
    EXPECT_EQ(r.Msg, "DBfejl i GET_UNIK_BHD_ID");
    EXPECT_EQ(boxes, std::vector<std::string>{"PDA -> Zuzi | DBfejl i GET_UNIK_BHD_ID | Ok"});
    EXPECT_TRUE(Logged("Der opstod en fejl 0 DBfejl i GET_UNIK_BHD_ID", 110));
    EXPECT_FALSE(Logged("BHDid 78 Status nyoprettet ", 50)) << "the import went on";
    EXPECT_FALSE(Logged("Gemmer ejendomsdata", 60));
    EXPECT_TRUE(FileBytes(folder.PropertyMarkdb()) == before) << "the file changed";
}

TEST_F(HandheldImportTest, FailureAfterABookedWithdrawalSavesNothing) {
    OnField(Store() + Supplies());
    // The withdrawal is booked, then the deletion of a store consumption fails: in the field
    // database it lost its package.
    OnField("insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, MFB_LOBENR, "
            "MFB_OPTID, MFB_EJENDOM_ID, MFB_FORBRUGSTYPEREF) values (40, 999, 2, 2004, 1, "
            "'2004-01-05 08:00:00', '1234', '7')");
    const std::string fieldBefore = FileBytes(folder.PropertyMarkdb());
    OnTransfer(NewStoreConsumption("4") +
               "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
               "MFB_FORBRUGSSPEC) values (40, 51, 2, 2004, 1);" +
               Sync("MFB", 40, 3));
    answers = {1, 1};
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    EXPECT_NE(r.Code, PDA_OK);
    EXPECT_NE(r.Code, PDA_USER_ABORT);
    EXPECT_TRUE(Logged("Ændrede ejendomsdata gemmes ikke pga fejl ved overførsel", 100)) << r.Msg;
    EXPECT_TRUE(FileBytes(folder.PropertyMarkdb()) == fieldBefore) << "the file changed";
}

} // namespace
} // namespace kv
