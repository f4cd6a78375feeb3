// The conversion run from the conversion form, as the operator starts it: members 4711 (the
// conversion's minimal property-year), 4712 (no field database) and 4713 (field database at 17).
// The target is a SQLite file, and a PostgreSQL schema in the server build (label postgres).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "datalayer/normbuffers/norm_messages.h"
#include "datalayer/odbc/odbc_connection.h"
#include "fieldplan/ravn/ravn_expected_tables.h"
#include "fieldplan/ravnport/box_recorder_test_support.h"
#include "fieldplan/ravnport/ravn_setup_form.h"
#include "fieldplan/ravnport/ravnport_base_folder_test_support.h"
#include "fieldplan/ravnport/ravnport_form_fixture_test_support.h"
#include "fieldplan/ravnport/ravnport_main_form.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_double_radio_button.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_list_box.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/setups/installed_setups_test_support.h"
#include "framework/testing/layout_check.h"
#include "platform/date_time.h"
#include "platform/file_version.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"

namespace kv {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Drives whole conversion runs through the real form with mouse and keys, then checks the log
// lines, the target's rows and the field database files. SetUp gives three members, so one run
// meets a property that converts, one without a file and one with an old structure. A run works
// inside the click on the convert button, so the results can be read as soon as the click returns.
// To act in the middle of a run, tests connect to the result list's rowsInserted and wait for a
// certain log line. The close is played as ReleaseModule followed by form_.reset().
class ConversionRunTest : public RavnportFormFixture {
protected:
    void SetUp() override {
        RavnportFormFixture::SetUp();
        // A skip raised in the base SetUp leaves that function alone, so it has to be looked for
        // here before base_ is used.
        if (IsSkipped())
            return;
        // 4711's field database holds the minimal property-year; 4713's is one version behind.
        base_->Plant(std::string(KV_RAVN_TESTDATA_DIR) + "/minimal.txt", "4711");
        // Both plantings come before the copy for 4713 is taken, so its file holds the same rows
        // as 4711's and differs in the version number alone.
        base_->Plant(std::string(KV_RAVNPORT_TESTDATA_DIR) + "/run.txt", "4711");
        // copy_file makes no folders, so 4713's has to exist first.
        std::filesystem::create_directories(base_->PropertyMarkdb("4713").parent_path());
        std::filesystem::copy_file(base_->PropertyMarkdb("4711"), base_->PropertyMarkdb("4713"));
        kvtest::RavnportBaseFolder::Execute(base_->PropertyMarkdb("4713"),
                                            "UPDATE M_ADMEJDDATA SET AED_STRUKTUR_VERS = 17");
        // 4712 becomes a member with no file planted for it, which is what gives the run its "har
        // ikke markdata" case.
        for (const char* member : {"4711", "4712", "4713"})
            base_->AddMember(member, std::string("Gård ") + member);
    }

    // The harvest year is fixed at 2003, the year the checks below count on. The reference comes
    // from the main form, so it must not be used after form_.reset().
    TRAVN_Opsaetning& StartForm(TRavnportSwitches switches = {}) {
        return *StartMainForm(2003, switches).SetupForm();
    }

    // The log lines without their time or kind prefix.
    static std::vector<std::string> Texts(const TRAVN_Opsaetning& setup) {
        std::vector<std::string> texts;
        for (const std::string& line : setup.ResultLines())
            texts.push_back(
                line.substr(line.find(' ', line.rfind(':', 17) == std::string::npos ? 0 : 17) + 1));
        return texts;
    }

    // The target against the conversion's golden rows of the minimal property-year, read through
    // the connection the program's settings name. The run stamps the property row with the
    // program's own version and the source's RAVN version, which this source does not hold.
    static void ExpectMinimalYearInTarget() {
        // A new connection of its own, so the rows are read back from the target and not from
        // anything the form still holds.
        const auto target = std::make_unique<ODBCdbCl>("wmt_til", "", "");
        ASSERT_TRUE(target->Succeeded());
        // Columns whose expected value differs from the golden file, by name. The version parts
        // are added below.
        std::map<std::string, std::string> columns{{"DAEJD_RAVN_VERSION", "-1"}};
        std::istringstream version(ProgramVersion());
        std::string part;
        for (int i = 1; std::getline(version, part, '.'); ++i)
            columns["DAEJD_PROG_VERSION" + std::to_string(i)] = part;
        // One RAVN version and four program version parts make five. A version with fewer or more
        // parts stops here, before it shows up as a puzzling difference in the rows.
        ASSERT_EQ(columns.size(), 5u) << ProgramVersion();
        test::ExpectRavnTables(&target, ODBCLayer(), "minimal", columns);
    }

    // Turns a fatal exit into a failed test that shows its code and text. The throw is needed so
    // that control does not go back to the code that asked for the exit. As a fixture member the
    // hook lives through SetUp and the whole test.
    TFatalExitHook fatalExit_{[](const std::string& text, int code) {
        ADD_FAILURE() << "fatal exit " << code << ": " << text;
        throw std::runtime_error(text);
    }};
};

TEST_F(ConversionRunTest, AllPropertiesFromStartToEnd) {
    // The form has to exist before its clock can be set, and the clock has to be set before the
    // click that starts the run.
    TRAVN_Opsaetning& setup = StartForm();
    // The golden rows' entry date.
    form_->Conversion().Log.Clock = [] { return EncodeDate(2003, 11, 5) + EncodeTime(14, 7, 0, 0); };
    EXPECT_EQ(form_->HarvestYear(), 2003);
    EXPECT_EQ(setup.Header()->UpperRightText().toStdString(), "2003");
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    const std::vector<std::string> lines = setup.ResultLines();
    // front() and back() on an empty vector are undefined, so the test has to stop here if nothing
    // was logged.
    ASSERT_FALSE(lines.empty());
    const std::string version = ProgramVersion();
    EXPECT_THAT(lines.front(), ::testing::EndsWith("Konvertering START! Version: " + version));
    EXPECT_THAT(lines, Contains("*** Ejendom: 4712 har ikke markdata"));
    EXPECT_THAT(lines, Contains("*** Ejendom: 4713 forkert DB-version - KØR Zuzi-programmet"));
    EXPECT_THAT(lines, Contains("*** Ejendom: 4713 IKKE konverteret"));
    EXPECT_THAT(lines, Not(Contains("*** Ejendom: 4711 IKKE konverteret")));
    // size() is unsigned: with a single line, size() - 2 would wrap round to a huge index.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_THAT(lines[lines.size() - 2], ::testing::EndsWith("Konvertering SLUT! Version: " + version));
    // The log file's name comes after the closing line, which is why SLUT is looked for in the
    // last line but one.
    EXPECT_EQ(lines.back(), "--- LOGFIL: " + form_->Conversion().Log.FileName());
    // 4711's year is in the target as the conversion writes it, and every member is a farm
    // manager there.
    ExpectMinimalYearInTarget();
    {
        // The helper's connection is gone when it returns, so the farm managers are read through
        // another, closed again at the end of this block.
        const auto target = std::make_unique<ODBCdbCl>("wmt_til", "", "");
        // The menu database's members, as AddMember wrote them: the empty second address line is
        // left out and the remark is missing.
        EXPECT_THAT(
            test::DumpRavnTable(&target, KO_BEDRLEDER, ODBCLayer()),
            ElementsAre("DKBDR_BEDRL_ID\tDKBDR_NAVN\tDKBDR_ADRESSE\tDKBDR_POSTNR\tDKBDR_TLFNR\tDKBDR_BEMAERK",
                        "4711\tGård 4711\tVejen 1, Byen\t7000\t75123456\t-99",
                        "4712\tGård 4712\tVejen 1, Byen\t7000\t75123456\t-99",
                        "4713\tGård 4713\tVejen 1, Byen\t7000\t75123456\t-99"));
    }
    // 4711 was converted, but other members came after it, so the close has nothing left to copy
    // back. A run that stops right after 4711 leaves "4711" here, as the next test shows.
    EXPECT_EQ(setup.MemberToSave(), "");
    // Idle again: KONVERTÉR and LUK live, AFBRYD not.
    EXPECT_TRUE(setup.ConvertButton()->isEnabled());
    EXPECT_TRUE(setup.CloseButton()->isEnabled());
    EXPECT_FALSE(setup.AbortButton()->isEnabled());
    kvtest::SaveCheckedPicture(form_.get(), KV_RAVNPORT_RENDER_DIR, "ravnport_run.png");
}

TEST_F(ConversionRunTest, AfbrydDuringAPropertyStopsBeforeTheNext) {
    TRAVN_Opsaetning& setup = StartForm();
    // The slot runs for every line added to the list. The flag keeps the click to one, and shows
    // afterwards that the checks inside the slot were reached at all.
    bool clicked = false;
    // The slot is called in the middle of the run, while the mouseClick further down has not yet
    // returned. That makes it possible to look at the buttons and press one during a run.
    QObject::connect(setup.Results()->model(), &QAbstractItemModel::rowsInserted, &setup, [&] {
        const std::vector<std::string> lines = setup.ResultLines();
        // The row that set off the signal is already in the list, so back() is the line just
        // logged.
        if (!clicked && lines.back().find("START RAVN Konvertering af ejendom: 4711") != std::string::npos) {
            clicked = true;
            EXPECT_TRUE(setup.AbortButton()->isEnabled());
            // Only AFBRYD is live while the run goes on.
            EXPECT_FALSE(setup.ConvertButton()->isEnabled());
            EXPECT_FALSE(setup.CloseButton()->isEnabled());
            EXPECT_FALSE(form_->YearBox()->isEnabled());
            // Afslut is taken once the property is done.
            EXPECT_TRUE(form_->ExitItem()->isEnabled());
            QTest::mouseClick(setup.AbortButton(), Qt::LeftButton);
        }
    });
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    // Without this the test could pass with the expected line missing, as the checks in the slot
    // would then not have run.
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(form_->isVisible());
    const std::vector<std::string> lines = setup.ResultLines();
    EXPECT_THAT(lines, Contains("*** Konvertering afbrudt af operatøren!"));
    // 4712 and 4713 would leave lines of their own even when not converted, so their absence shows
    // that the run did not get to them.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("4712"))));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("4713"))));
    // One row means that 4711 was finished in spite of the click during its conversion.
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_MARKER"), "1");
    // The run ended with 4711 as its last property, so its working copy is still to be brought
    // home at the close.
    EXPECT_EQ(setup.MemberToSave(), "4711");
    EXPECT_TRUE(form_->YearBox()->isEnabled());
}

TEST_F(ConversionRunTest, ClosingTheWindowDuringARunCountsAsAfbryd) {
    TRAVN_Opsaetning& setup = StartForm();
    bool closed = false;
    QObject::connect(setup.Results()->model(), &QAbstractItemModel::rowsInserted, &setup, [&] {
        // The small "e" matters: it fits "Konvertering af ejendom: 4711" but not the result lines,
        // which begin with "*** Ejendom:".
        if (!closed && setup.ResultLines().back().find("ejendom: 4711") != std::string::npos) {
            // Set before close() is called, so that a line logged because of the close does not
            // come back in here and close once more.
            closed = true;
            // close() gives false when the window refuses: the request is taken as an abort, and
            // the window stays up.
            EXPECT_FALSE(form_->close());
        }
    });
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_THAT(setup.ResultLines(), Contains("*** Konvertering afbrudt af operatøren!"));
    EXPECT_THAT(setup.ResultLines(), Not(Contains(HasSubstr("4712"))));
}

TEST_F(ConversionRunTest, ACorruptFieldDatabaseFailsItsPropertyAndTheRunGoesOn) {
    // trunc empties the planted file first, so nothing but this text is left and SQLite can't read
    // it as a database. It has to be done before the run opens the file.
    std::ofstream(base_->PropertyMarkdb("4711"), std::ios::binary | std::ios::trunc) << "ikke en database";
    TRAVN_Opsaetning& setup = StartForm();
    std::vector<std::string> boxes;
    {
        // Here to click away a box that would otherwise hold up the run; what it records is not
        // checked in this test.
        kvtest::BoxRecorder recorder(boxes);
        QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    }
    const std::vector<std::string> lines = setup.ResultLines();
    // Gives the place of the first line equal to the text, or end() when there is none. Places can
    // be compared with <, which is how the order of the lines is checked.
    const auto at = [&lines](const std::string& text) { return std::find(lines.begin(), lines.end(), text); };
    // rfind with position 0 can match at the start alone, so this is a test for the prefix "### ",
    // whatever the error text after it says.
    const auto failed = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& line) { return line.rfind("### ", 0) == 0; });
    ASSERT_NE(failed, lines.end());
    EXPECT_LT(failed, at("*** Ejendom: 4711 IKKE konverteret"));
    // end() is not less than any place, so with the 4711 line on the left this also proves that
    // the line is there, which the comparison above does not do by itself.
    EXPECT_LT(at("*** Ejendom: 4711 IKKE konverteret"), at("*** Ejendom: 4712 har ikke markdata"));
    // 4713 comes last, so its line shows that the run went through the remaining members.
    EXPECT_NE(at("*** Ejendom: 4713 IKKE konverteret"), lines.end());
    // The failed property's file is left byte for byte as it was, not repaired or replaced.
    EXPECT_EQ(kvtest::RavnportBaseFolder::Bytes(base_->PropertyMarkdb("4711")), "ikke en database");
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_MARKER"), "0");
}

TEST_F(ConversionRunTest, AFieldDatabaseAnotherProgramIsWritingFailsItsPropertyAndTheRunGoesOn) {
    const std::string before = kvtest::RavnportBaseFolder::Bytes(base_->PropertyMarkdb("4711"));
    TRAVN_Opsaetning& setup = StartForm();
    // Another program is half-way through a write of 4711's field database: a plain copy of the
    // file would succeed and could hold half of it.
    SqliteDatabase other(base_->PropertyMarkdb("4711"), SqliteOpenMode::ExistingOnly, 0);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, and the open transaction keeps it through
    // the whole run.
    other.Exec("BEGIN IMMEDIATE; UPDATE M_ADMEJDDATA SET AED_REDIGERETAF = 'XX'");
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    // Comes after the click, so the lock is held from start to end of the run, and before the
    // bytes are compared, so the change is withdrawn.
    other.Exec("ROLLBACK");
    const std::vector<std::string> lines = setup.ResultLines();
    const auto at = [&lines](const std::string& text) { return std::find(lines.begin(), lines.end(), text); };
    const auto locked = at("### Ejendom: 4711 markdata er låst af et andet program");
    // Prints the whole log on failure, as the line may be there with another wording.
    ASSERT_NE(locked, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_LT(locked, at("*** Ejendom: 4711 IKKE konverteret"));
    EXPECT_LT(at("*** Ejendom: 4711 IKKE konverteret"), at("*** Ejendom: 4712 har ikke markdata"));
    EXPECT_NE(at("*** Ejendom: 4713 IKKE konverteret"), lines.end());
    // The lock is found before the conversion of the year begins, so not even its START line is
    // logged.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("START RAVN Konvertering af ejendom: 4711"))));
    // The run ends in the ordinary way, with SLUT followed by the line naming the log file.
    EXPECT_THAT(lines[lines.size() - 2], HasSubstr("Konvertering SLUT!"));
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_MARKER"), "0");
    EXPECT_EQ(kvtest::RavnportBaseFolder::Bytes(base_->PropertyMarkdb("4711")), before);
    EXPECT_EQ(setup.MemberToSave(), "");
}

TEST_F(ConversionRunTest, AFieldDatabaseLeftHalfWrittenByAProgramThatDiedIsConvertedAsLastCommitted) {
    namespace fs = std::filesystem;
    const fs::path markdb = base_->PropertyMarkdb("4711");
    // SQLite looks for a rollback journal under the database's full name with "-journal" added, so
    // the copy made below must have exactly this name.
    const fs::path journal = markdb.string() + "-journal";
    // The file and its journal as a program leaves them that dies half-way through a write whose
    // pages have already gone into the file.
    const fs::path scratch = base_->Home() / "skrives.mdb";
    // The write is played on a scratch copy, so that the unfinished state can be copied over the
    // property's file while the transaction is still open.
    fs::copy_file(markdb, scratch);
    {
        SqliteDatabase writer(scratch, SqliteOpenMode::ExistingOnly, 0);
        // With room for so few pages SQLite has to write changed ones into the file before the
        // commit. With the usual cache they could stay in memory, and the copied file would show
        // nothing of the write.
        writer.Exec("PRAGMA cache_size = 1; BEGIN IMMEDIATE; UPDATE M_ADMEJDDATA SET AED_REDIGERETAF = 'XX'");
        writer.Exec("CREATE TABLE KV_HALVT (x BLOB)");
        // 200 rows of 2000 random bytes are 400,000 bytes, far more than the small cache holds, so
        // pages do spill into the file.
        for (int i = 0; i < 200; ++i)
            writer.Exec("INSERT INTO KV_HALVT VALUES (randomblob(2000))");
        // Both copies are taken before the ROLLBACK: the file then has uncommitted pages in it,
        // and the journal has what is needed to undo them. No one holds a lock on the copied pair,
        // so SQLite takes it as left behind by a dead program.
        fs::copy_file(scratch, markdb, fs::copy_options::overwrite_existing);
        fs::copy_file(scratch.string() + "-journal", journal);
        // Affects the scratch file alone; the pair copied above stays half-written.
        writer.Exec("ROLLBACK");
    }
    TRAVN_Opsaetning& setup = StartForm();
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    // Searched as a part of any line, so the message is found whatever prefix it might have.
    EXPECT_THAT(setup.ResultLines(), Not(Contains(HasSubstr("Ejendom: 4711 IKKE konverteret"))));
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_MARKER"), "1");
    // What came back is the last committed state, whole, with no journal to be played onto it.
    EXPECT_FALSE(fs::exists(journal));
    // Reads through all pages and answers "ok" when the structure is sound, which a mix of old and
    // new pages would hardly pass.
    EXPECT_EQ(kvtest::RavnportBaseFolder::Scalar(markdb, "PRAGMA integrity_check"), "ok");
    // The table was created inside the unfinished transaction, so it must be gone. The same goes
    // for the 'XX' values checked next.
    EXPECT_EQ(kvtest::RavnportBaseFolder::Scalar(
                  markdb, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'KV_HALVT'"),
              "0");
    EXPECT_EQ(kvtest::RavnportBaseFolder::Scalar(
                  markdb, "SELECT COUNT(*) FROM M_ADMEJDDATA WHERE AED_REDIGERETAF = 'XX'"),
              "0");
}

TEST_F(ConversionRunTest, AReadOnlyFieldDatabaseIsNotConverted) {
    const std::string before = kvtest::RavnportBaseFolder::Bytes(base_->PropertyMarkdb("4711"));
    // replace sets the mode to exactly these two bits, 0440: the file can still be read, but there
    // is no write bit for anyone.
    std::filesystem::permissions(base_->PropertyMarkdb("4711"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::replace);
    TRAVN_Opsaetning& setup = StartForm();
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    EXPECT_THAT(setup.ResultLines(), Contains("### Ejendom: 4711 markdata er skrivebeskyttet"));
    EXPECT_THAT(setup.ResultLines(), Contains("*** Ejendom: 4711 IKKE konverteret"));
    // The refusal of 4711 does not end the run; 4713 gets its turn as well.
    EXPECT_THAT(setup.ResultLines(), Contains("*** Ejendom: 4713 IKKE konverteret"));
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_MARKER"), "0");
    EXPECT_EQ(kvtest::RavnportBaseFolder::Bytes(base_->PropertyMarkdb("4711")), before);
}

TEST_F(ConversionRunTest, NoOtherProgramWritesAFieldDatabaseWhileItsPropertyIsConverted) {
    TRAVN_Opsaetning& setup = StartForm();
    // Counts refusals by lock and not mere attempts, so that 1 means both that the slot got its
    // line and that the write was turned away.
    int refused = 0;
    QObject::connect(setup.Results()->model(), &QAbstractItemModel::rowsInserted, &setup, [&] {
        if (setup.ResultLines().back().find("START RAVN Konvertering af ejendom: 4711") == std::string::npos)
            return;
        // Opened anew in the slot and closed when it returns, so this connection does not stay
        // open into the rest of the run.
        SqliteDatabase other(base_->PropertyMarkdb("4711"), SqliteOpenMode::ExistingOnly, 0);
        try {
            other.Exec("BEGIN IMMEDIATE");
            // Reached if the lock was given after all. It is handed back at once so that the run
            // can go on, and refused stays 0.
            other.Exec("ROLLBACK");
        } catch (const SqliteError& e) {
            // Another kind of SQLite error adds 0, so it can't pass for the expected refusal.
            refused += e.LockedByOther() ? 1 : 0;
        }
    });
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    EXPECT_EQ(refused, 1);
    // The attempted write did not disturb the conversion itself.
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_MARKER"), "1");
    // Let go of once the property is done.
    SqliteDatabase after(base_->PropertyMarkdb("4711"), SqliteOpenMode::ExistingOnly, 0);
    // Would throw if the run still held its lock on the file.
    EXPECT_NO_THROW(after.Exec("BEGIN IMMEDIATE; ROLLBACK"));
}

TEST_F(ConversionRunTest, APropertyWhoseCopyBackFailsIsNotConvertedAndNotSavedAtTheClose) {
    const std::filesystem::path markdb = base_->PropertyMarkdb("4711");
    const std::string before = kvtest::RavnportBaseFolder::Bytes(markdb);
    TRAVN_Opsaetning& setup = StartForm();
    // The property's file turns read-only while its year is converted.
    QObject::connect(setup.Results()->model(), &QAbstractItemModel::rowsInserted, &setup, [&] {
        // This line comes when the year is done but before the file is copied back, so the
        // conversion succeeds and the copying alone is hit. The two blanks after SLUT are part of
        // the logged text.
        if (setup.ResultLines().back().find("SLUT  RAVN Konvertering af ejendom: 4711") != std::string::npos)
            std::filesystem::permissions(markdb, std::filesystem::perms::owner_read,
                                         std::filesystem::perm_options::replace);
    });
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    const std::vector<std::string> lines = setup.ResultLines();
    const auto at = [&lines](const std::string& text) { return std::find(lines.begin(), lines.end(), text); };
    // The conversion went well up to here, yet the property counts as not converted, because its
    // field database could not be brought up to date.
    const auto failed = at("### Kunne ikke kopiere markdata tilbage til ejendom 4711");
    ASSERT_NE(failed, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_LT(failed, at("*** Ejendom: 4711 IKKE konverteret"));
    EXPECT_NE(at("*** Ejendom: 4713 IKKE konverteret"), lines.end());
    // With no member left to save, the close makes no second attempt at the copy that has just
    // failed.
    EXPECT_EQ(setup.MemberToSave(), "");
    std::vector<std::string> boxes;
    {
        // Set up around the close so that a box would be recorded and not block it; the list must
        // still be empty afterwards.
        kvtest::BoxRecorder recorder(boxes);
        form_->ReleaseModule();
    }
    form_.reset();
    EXPECT_THAT(boxes, ::testing::IsEmpty());
    std::filesystem::permissions(markdb, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(kvtest::RavnportBaseFolder::Bytes(markdb), before);
}

TEST_F(ConversionRunTest, AFailureThatEndsTheRunNeverCopiesOnePropertysWorkingCopyToAnother) {
    // 4714 converts like 4711, and the disk fills while it does.
    std::filesystem::create_directories(base_->PropertyMarkdb("4714").parent_path());
    // Copied from 4711's file, which has the right version, so that 4714 gets past the version
    // check.
    std::filesystem::copy_file(base_->PropertyMarkdb("4711"), base_->PropertyMarkdb("4714"));
    for (const char* column :
         {"ADMEJDDATA.AED", "BONITET.BON", "DELMARK.DMK", "DELMARKAAR.DMA", "EJENDOMINFO.EIF", "MARK.MAR",
          "MARKAAR.MAA", "MARKAFGR.MAF", "WMT_EJENDOMINFO.DMEIF"}) {
        const std::string c = column;
        // Each entry is a table and a column prefix: "MARK.MAR" becomes UPDATE M_MARK SET
        // MAR_EJENDOM_ID = '4714'. The copied rows would otherwise still carry 4711's id, and the
        // counts at the end could not tell the two properties apart.
        kvtest::RavnportBaseFolder::Execute(base_->PropertyMarkdb("4714"),
                                            "UPDATE M_" + c.substr(0, c.find('.')) + " SET " +
                                                c.substr(c.find('.') + 1) + "_EJENDOM_ID = '4714'");
    }
    base_->AddMember("4714", "Gård 4714");
    const std::filesystem::path full = base_->Home() / "fuld";
    std::filesystem::create_directories(full / "ZUZI");
    // On Linux a write to /dev/full fails as if the disk had no room left, so a log opened through
    // this link can be opened but not written.
    std::filesystem::create_symlink("/dev/full", full / "ZUZI" / "Ravnport.log");
    TRAVN_Opsaetning& setup = StartForm();
    std::vector<std::string> errors;
    // exchange puts the test's handler in place and returns the one that was there, to be put back
    // after the run. The handler keeps the text of an exception that leaves the click, so it can
    // be checked.
    auto previous = std::exchange(FrameworkHooks().applicationException, [&errors](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& error) {
            errors.push_back(error.what());
        }
    });
    // 4711 alone first: it is converted and to be saved at the close.
    QTest::mouseClick(setup.PropertyChoice()->LeftButton(), Qt::LeftButton);
    // Home chooses the first entry of the focused list, 4711; End further down chooses the last,
    // 4714.
    setup.Properties()->setFocus();
    QTest::keyClick(setup.Properties(), Qt::Key_Home);
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    // The test rests on this: with 4711 waiting to be saved, a later failure could send the wrong
    // working copy to it.
    ASSERT_EQ(setup.MemberToSave(), "4711");
    // Then 4714 alone, and the disk fills once its year has begun.
    setup.Properties()->setFocus();
    QTest::keyClick(setup.Properties(), Qt::Key_End);
    // Makes sure that End landed on 4714 before the run is started.
    ASSERT_EQ(setup.Properties()->Text().toStdString(), "4714");
    QObject::connect(setup.Results()->model(), &QAbstractItemModel::rowsInserted, &setup, [&] {
        // Moves the log to the full disk when 4714's year has begun. By then the working copy
        // belongs to 4714, and the next line to be logged ends the run.
        if (setup.ResultLines().back().find("START RAVN Konvertering af ejendom: 4714") != std::string::npos)
            form_->Conversion().Log.Open(full.string());
    });
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    // The handler refers to the local errors, so it has to be out of the global hook before that
    // goes out of scope.
    FrameworkHooks().applicationException = std::move(previous);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(setup.ResultLines());
    EXPECT_THAT(errors[0], HasSubstr("Kunne ikke skrive i logfilen"));
    // The earlier "4711" was withdrawn when 4714 took over the working copy, and 4714 was not
    // finished, so neither is to be saved.
    EXPECT_EQ(setup.MemberToSave(), "");
    // The working copy is 4714's now: the close leaves 4711's field database alone.
    form_->ReleaseModule();
    form_.reset();
    const std::string rows4714 = "SELECT COUNT(*) FROM M_ADMEJDDATA WHERE AED_EJENDOM_ID = '4714'";
    EXPECT_EQ(kvtest::RavnportBaseFolder::Scalar(base_->PropertyMarkdb("4711"), rows4714), "0");
    // The two rows prove that the working copy really was 4714's at the close. Without that, the 0
    // found in 4711's file would say nothing.
    EXPECT_EQ(kvtest::RavnportBaseFolder::Scalar(base_->WorkingMarkdb(), rows4714), "2");
}

TEST_F(ConversionRunTest, AWrongFieldDatabaseVersionKeepsThePropertysEarlierConversion) {
    TRAVN_Opsaetning& setup = StartForm();
    // The first run puts the one row into the target that the second run must leave there.
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    ASSERT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_MARKER"), "1");
    // Changes the property's own file between the runs, so the second run meets an old version of
    // something already converted.
    kvtest::RavnportBaseFolder::Execute(base_->PropertyMarkdb("4711"),
                                        "UPDATE M_ADMEJDDATA SET AED_STRUKTUR_VERS = 17");
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    EXPECT_THAT(setup.ResultLines(), Contains("*** Ejendom: 4711 forkert DB-version - KØR Zuzi-programmet"));
    EXPECT_THAT(setup.ResultLines(), Contains("*** Ejendom: 4711 IKKE konverteret"));
    // The version is checked before the earlier rows are cleared: still 1, where clearing first
    // would have given 0.
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM AAD_MARKER"), "1");
}

TEST_F(ConversionRunTest, TheCloseCopiesTheLastConvertedPropertyBackAndDropsItsBackup) {
    const std::filesystem::path backup = base_->PropertyMarkdb("4711").parent_path() / "markdb.idb";
    // A stand-alone text file is enough, as the test looks at whether the backup is there and not
    // at what it holds.
    std::ofstream(backup) << "backup";
    TRAVN_Opsaetning& setup = StartForm();
    // Converting one property alone makes 4711 the last one handled, so it stays to be saved. A
    // run over all members would end with an empty MemberToSave.
    QTest::mouseClick(setup.PropertyChoice()->LeftButton(), Qt::LeftButton);
    setup.Properties()->setFocus();
    QTest::keyClick(setup.Properties(), Qt::Key_Home);
    ASSERT_EQ(setup.Properties()->Text().toStdString(), "4711");
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    ASSERT_EQ(setup.MemberToSave(), "4711");
    // The working copy changed after the run: the close brings that copy home.
    kvtest::RavnportBaseFolder::Execute(base_->WorkingMarkdb(),
                                        "UPDATE M_ADMEJDDATA SET AED_REDIGERETAF = 'ZZ'");
    // The copying home belongs to this step; the form is destroyed after it, and the files are
    // looked at last.
    form_->ReleaseModule();
    form_.reset();
    EXPECT_FALSE(std::filesystem::exists(backup));
    // The UPDATE had no WHERE and the table has two rows, so 2 means that the whole change came
    // over.
    EXPECT_EQ(
        kvtest::RavnportBaseFolder::Scalar(base_->PropertyMarkdb("4711"),
                                           "SELECT COUNT(*) FROM M_ADMEJDDATA WHERE AED_REDIGERETAF = 'ZZ'"),
        "2");
}

// How the property's field database can refuse the copy at the close, also to root.
enum class CopyBackFailure { ReadOnlyFile, FolderInItsPlace, PropertyFolderGone, AnotherProgramWrites };

// Runs on the same planted members as ConversionRunTest, set up anew for each way of failing.
class CopyBackAtCloseTest : public ConversionRunTest,
                            public ::testing::WithParamInterface<CopyBackFailure> {};

TEST_P(CopyBackAtCloseTest, AFailedCopyIsToldAndLeavesTheFieldDatabaseAndItsBackup) {
    const std::filesystem::path markdb = base_->PropertyMarkdb("4711");
    const std::filesystem::path backup = markdb.parent_path() / "markdb.idb";
    std::ofstream(backup) << "backup";
    TRAVN_Opsaetning& setup = StartForm();
    QTest::mouseClick(setup.PropertyChoice()->LeftButton(), Qt::LeftButton);
    setup.Properties()->setFocus();
    QTest::keyClick(setup.Properties(), Qt::Key_Home);
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    ASSERT_EQ(setup.MemberToSave(), "4711");
    // Marks the working copy with a value the property's file does not have, so the two can be
    // told apart after the failed close.
    kvtest::RavnportBaseFolder::Execute(base_->WorkingMarkdb(),
                                        "UPDATE M_ADMEJDDATA SET AED_REDIGERETAF = 'ZZ'");
    // Taken after the run and not at the start, because the run may itself have changed the file.
    // What must survive is its state just before the close.
    const std::string saved = kvtest::RavnportBaseFolder::Bytes(markdb);
    // Declared outside the switch so that the lock taken in one of the cases lasts until after the
    // close.
    std::optional<SqliteDatabase> other;
    switch (GetParam()) {
    case CopyBackFailure::ReadOnlyFile:
        std::filesystem::permissions(markdb, std::filesystem::perms::owner_read,
                                     std::filesystem::perm_options::replace);
        break;
    case CopyBackFailure::FolderInItsPlace:
        std::filesystem::remove(markdb);
        // The folder inside makes this one non-empty, so it can't simply be removed or replaced by
        // a file.
        std::filesystem::create_directories(markdb / "x");
        break;
    case CopyBackFailure::PropertyFolderGone:
        std::filesystem::remove_all(markdb.parent_path());
        break;
    case CopyBackFailure::AnotherProgramWrites:
        other.emplace(markdb, SqliteOpenMode::ExistingOnly, 0);
        // The lock makes the copy fail although the file's permissions and folder are in order.
        other->Exec("BEGIN IMMEDIATE; UPDATE M_ADMEJDDATA SET AED_REDIGERETAF = 'XX'");
        break;
    }
    std::vector<std::string> boxes;
    {
        kvtest::BoxRecorder recorder(boxes);
        form_->ReleaseModule();
    }
    // Ends the other program's write before the file is compared, so its 'XX' is gone again.
    if (other)
        other->Exec("ROLLBACK");
    const std::string log = kvtest::RavnportBaseFolder::Bytes(base_->ConversionLog());
    form_.reset();
    // Exactly one box for one failure; the ASSERT also guards the boxes[0] below.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0],
                HasSubstr("Markdata er desværre ikke gemt, da der er opstået en fejl. Der ligger en "
                          "kopi i "));
    EXPECT_THAT(boxes[0], HasSubstr("markdb.mdb, som skal kopieres til "));
    EXPECT_THAT(log, HasSubstr("### Kunne ikke kopiere markdata tilbage til ejendom 4711"));
    // The working copy must still be whole, as the box points the operator to it as the one to
    // copy by hand.
    EXPECT_EQ(kvtest::RavnportBaseFolder::Scalar(
                  base_->WorkingMarkdb(), "SELECT COUNT(*) FROM M_ADMEJDDATA WHERE AED_REDIGERETAF = 'ZZ'"),
              "2");
    switch (GetParam()) {
    case CopyBackFailure::AnotherProgramWrites:
        EXPECT_THAT(boxes[0], HasSubstr("Fejltekst: Ejendom: 4711 markdata er låst af et andet program"));
        // The locked file has to pass the same checks as the read-only one: content and backup
        // both untouched.
        [[fallthrough]];
    case CopyBackFailure::ReadOnlyFile:
        // Gives the read-only file its write bit back; add leaves the bits that are already there.
        std::filesystem::permissions(markdb, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        EXPECT_EQ(kvtest::RavnportBaseFolder::Bytes(markdb), saved);
        EXPECT_EQ(kvtest::RavnportBaseFolder::Bytes(backup), "backup");
        break;
    case CopyBackFailure::FolderInItsPlace:
        // The inner folder is still there, so the close did not clear the way for its copy by
        // deleting.
        EXPECT_TRUE(std::filesystem::is_directory(markdb / "x"));
        EXPECT_EQ(kvtest::RavnportBaseFolder::Bytes(backup), "backup");
        break;
    case CopyBackFailure::PropertyFolderGone:
        // The close does not make the property's folder anew to have somewhere to copy to.
        EXPECT_FALSE(std::filesystem::exists(markdb.parent_path()));
        break;
    }
}

// Gives each case a readable name in place of a number, such as Failures/CopyBackAtCloseTest.(test
// name)/ReadOnlyFile. GoogleTest needs these names to be unique and made of letters, digits and
// underscores.
std::string CopyBackFailureName(const ::testing::TestParamInfo<CopyBackFailure>& tested) {
    static const char* const names[] = {"ReadOnlyFile", "FolderInItsPlace", "PropertyFolderGone",
                                        "AnotherProgramWrites"};
    // The enum value is the index, so the names must stand in the order of CopyBackFailure:
    // FolderInItsPlace is 1 and gives the second.
    return names[static_cast<int>(tested.param)];
}

// A new failure has to be added here as well as in the enum, in the names and in both switches of
// the test.
INSTANTIATE_TEST_SUITE_P(Failures, CopyBackAtCloseTest,
                         ::testing::Values(CopyBackFailure::ReadOnlyFile, CopyBackFailure::FolderInItsPlace,
                                           CopyBackFailure::PropertyFolderGone,
                                           CopyBackFailure::AnotherProgramWrites),
                         CopyBackFailureName);

TEST_F(ConversionRunTest, OnePropertyWithoutAChoiceHasNoFieldDatabase) {
    TRAVN_Opsaetning& setup = StartForm();
    QTest::mouseClick(setup.PropertyChoice()->LeftButton(), Qt::LeftButton);
    EXPECT_TRUE(setup.Properties()->isEnabled());
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    // The two blanks are right: the empty member number stands between them.
    EXPECT_THAT(setup.ResultLines(), Contains("*** Ejendom:  har ikke markdata"));
    EXPECT_THAT(setup.ResultLines(), Not(Contains(HasSubstr("4711"))));
}

TEST_F(ConversionRunTest, ASourceOfAnotherStructureStopsBeforeAnyMember) {
    // Done before the form is started, so that the run finds the changed structure number in the
    // source.
    kvtest::RavnportBaseFolder::Execute(
        base_->Source(), "UPDATE KO_RAVN_PARAMETER SET DKRAVN_I_VAL = 4 WHERE DKRAVN_KODE = 0");
    TRAVN_Opsaetning& setup = StartForm();
    QTest::mouseClick(setup.ConvertButton(), Qt::LeftButton);
    EXPECT_THAT(setup.ResultLines(), Contains("!!! Konvertering afbrudt pga versionsfejl i WMT-data"));
    EXPECT_THAT(setup.ResultLines(), Contains(HasSubstr("   WMT_Til StrukVers=")));
    // A full run writes every member to this table, so 0 shows that the check comes before even
    // that.
    EXPECT_EQ(base_->TargetScalar("SELECT COUNT(*) FROM KO_BEDRLEDER"), "0");
}

TEST_F(ConversionRunTest, TheHiddenSwitchShowsTheDeleteButtonsAndYearZeroIsAllYears) {
    TRavnportSwitches switches;
    switches.ShowMaintenanceButtons = true;
    TRAVN_Opsaetning& setup = StartForm(switches);
    EXPECT_TRUE(setup.DeleteDatabaseButton()->isVisible());
    EXPECT_TRUE(setup.DeleteLinkTablesButton()->isVisible());
    form_->YearBox()->setFocus();
    // Home chooses the first entry of the year box, which stands for year 0 and is shown in the
    // header as all years.
    QTest::keyClick(form_->YearBox(), Qt::Key_Home);
    EXPECT_EQ(form_->HarvestYear(), 0);
    EXPECT_EQ(setup.Header()->UpperRightText().toStdString(), "Alle høstår");
}

TEST_F(ConversionRunTest, TheStoreResetWarnsWhileItsYearIsTheHarvestYear) {
    TRAVN_Opsaetning& setup = StartForm();
    // A reference to the live field, so each check below sees the value as it is at that moment.
    bool& flag = form_->Conversion().ResetStoresFlag;
    // As designed the reset is not offered.
    EXPECT_FALSE(setup.StoreResetBox()->isVisible());
    EXPECT_FALSE(setup.StoreResetYear()->isVisible());
    EXPECT_FALSE(setup.StoreResetYear()->isEnabled());
    EXPECT_FALSE(setup.StoreResetWarning()->isVisible());
    EXPECT_FALSE(flag);
    // A version that offers it.
    for (QWidget* w : std::initializer_list<QWidget*>{setup.StoreResetBox(), setup.StoreResetYear()}) {
        w->setVisible(true);
    }
    // Being visible is not enough: Qt gives no mouse clicks to a disabled widget.
    setup.StoreResetBox()->setEnabled(true);
    QTest::mouseClick(setup.StoreResetBox(), Qt::LeftButton);
    EXPECT_TRUE(setup.StoreResetYear()->isEnabled());
    // Ticking the box fills in the current harvest year, so the warning and the flag come on at
    // once.
    EXPECT_EQ(setup.StoreResetYear()->text().toStdString(), "2003");
    EXPECT_TRUE(setup.StoreResetWarning()->isVisible());
    EXPECT_TRUE(flag);
    // Types a year as an operator would. selectAll makes the digits replace the old year and not
    // join it, and Tab leaves the field, so the year is complete when it is judged.
    const auto typeYear = [&setup](const char* year) {
        setup.StoreResetYear()->setFocus();
        setup.StoreResetYear()->selectAll();
        QTest::keyClicks(setup.StoreResetYear(), year);
        QTest::keyClick(setup.StoreResetYear(), Qt::Key_Tab);
    };
    // 2002 against harvest year 2003: the years differ, so warning and flag both go off. Typing
    // 2003 again brings them back.
    typeYear("2002");
    EXPECT_FALSE(setup.StoreResetWarning()->isVisible());
    EXPECT_FALSE(flag);
    typeYear("2003");
    EXPECT_TRUE(setup.StoreResetWarning()->isVisible());
    EXPECT_TRUE(flag);
    // Another harvest year on the main form: the stores of 2003 are not reset in 2002.
    QTest::mouseClick(form_->PrevYearButton(), Qt::LeftButton);
    EXPECT_EQ(form_->HarvestYear(), 2002);
    // The same rule seen from the other side: the reset year still says 2003, and it is the
    // harvest year that has moved.
    EXPECT_FALSE(setup.StoreResetWarning()->isVisible());
    EXPECT_FALSE(flag);
    // A year beyond the hard limits is refused with its box; one beyond the usual years is not.
    std::vector<std::string> boxes;
    {
        // The box for 2150 appears while typeYear is still at work, so the recorder has to be
        // waiting before the first year is typed.
        kvtest::BoxRecorder recorder(boxes);
        typeYear("2150");
        typeYear("2050");
    }
    // A list of exactly one text: 2150 lies above 2100 and is refused, while 2050 lies within the
    // limits and brings no box.
    EXPECT_THAT(boxes, ElementsAre("Gødningslagre kan kun nulstilles i mellem år 1998 og 2100"));
    QTest::mouseClick(setup.StoreResetBox(), Qt::LeftButton);
    EXPECT_FALSE(setup.StoreResetYear()->isEnabled());
    // Taking the tick away empties the year, so no old year is left to match the harvest year
    // later.
    EXPECT_EQ(setup.StoreResetYear()->text().toStdString(), "");
    EXPECT_FALSE(setup.StoreResetWarning()->isVisible());
    EXPECT_FALSE(flag);
}

// The counterpart to the test with the switch: StartForm gets no argument, so the switches keep
// their defaults.
TEST_F(ConversionRunTest, WithoutTheSwitchTheDeleteButtonsStayHidden) {
    TRAVN_Opsaetning& setup = StartForm();
    EXPECT_FALSE(setup.DeleteDatabaseButton()->isVisible());
    EXPECT_FALSE(setup.DeleteLinkTablesButton()->isVisible());
}

} // namespace
} // namespace kv
