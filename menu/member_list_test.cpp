// The member list on the demo menu database: the selection file by installation kind, the order
// of the numbers, and the deletion of a member with its property folder.
#include "menu/member_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "datalayer/buffers/db_buffer.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/core/member_lookups.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/testing/when_shown.h"
#include "menu/admin_test_support.h"
#include "menu/demo_base_folder.h"
#include "menu/lock_register.h"
#include "menu/member_details.h"
#include "menu/member_rows.h"
#include "menu/member_selection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs the member list as a modal dialog on a demo menu database and checks what it leaves behind.
// The fixture's members are 1001, which is also the start dialog's member, then 9, 10 and 2002. A
// case sets its options, files and prepared answers first, acts on the open list through Run, and
// afterwards checks the selection file, the table buffer, the database row or the property folder.
// That order matters, because a workstation's selection file is written as the list closes.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MemberList : public AdminFixture {
protected:
    void SetUp() override {
        AdminFixture::SetUp();
        // The base SetUp can skip or fail without leaving this function, so its outcome is tested
        // before the database is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        db_ = std::make_unique<ODBCdbCl>("menudb", "admin", "", ODBCLayer());
        ASSERT_TRUE(db_->Succeeded());
        // Inserted before the buffer below is read, so that it holds all four rows. The insertion
        // order is the one the rewritten selection files are expected to have.
        for (const char* number : {"9", "10", "2002"})
            ASSERT_NO_FATAL_FAILURE(AddMember(number, "G\xE5rd"));
        table_ = std::make_unique<TDBBuffer>(&db_, MENUDB_MEDLEM, "medlem", 100, ODBCLayer());
        table_->ReadODBC("", 100);
        // GetRecPtr counts from 1, so this copies the first row; the next check stops the case if
        // that is not the demo member.
        std::memcpy(static_cast<void*>(&current_), table_->GetRecPtr(1), sizeof current_);
        ASSERT_STREQ(current_.medlemnummer, DemoMemberNumber);
        selection_ = base_ / "bruger" / "DEM.sel";
    }

    void TearDown() override {
        // The buffer was given the address of db_, so it goes before the connection.
        table_.reset();
        db_.reset();
        AdminFixture::TearDown();
    }

    // Writes to the database only: a buffer that has already been read does not get the row until
    // it is read again. Number and name are Windows-1252 bytes and must fit their fields with the
    // terminating zero.
    void AddMember(const char* number, const char* name) {
        TMEMedlem member{};
        InitEmptyMember(member);
        std::strcpy(member.medlemnummer, number);
        std::strcpy(member.navn, name);
        member.optid = {2026, 1, 1, 12, 0, 0, 0};
        ASSERT_EQ(ODBCSTMT(*db_).SQLInsert(MENUDB_MEDLEM, &member), 0);
    }

    // Shows the list and runs work while it is open; the list is closed and freed afterwards.
    void Run(std::function<void(TTMedlemliste&)> work) {
        auto list = std::make_unique<TTMedlemliste>(nullptr, *table_, db_.get(), "DEM", current_);
        // Registered before ShowModal, which does not return until the modal result is set. A
        // failed ASSERT inside work leaves only work itself, so the result is still set and the
        // dialog closes.
        kvtest::WhenShown("TTMedlemliste", [&](QWidget*) {
            work(*list);
            list->SetModalResult(mrOk);
        });
        list->ShowModal();
        // Destroying the list runs its ExitForm, so the selection file is in its final state when
        // Run returns.
        list.reset();
    }

    // The member numbers the grid shows, in its order.
    static std::vector<std::string> Shown(TTMedlemliste& list) {
        std::vector<std::string> numbers;
        for (int row = 0; row < list.Grid()->RowCount(); ++row) {
            // Rows() has its own order; RowToData turns a grid row into an index there, so the
            // numbers come out as the user sees them.
            const int data = list.Grid()->RowToData(row);
            numbers.emplace_back(list.Rows()[static_cast<std::size_t>(data)].Member.medlemnummer);
        }
        return numbers;
    }

    std::unique_ptr<ODBCdbCl> db_;
    std::unique_ptr<TDBBuffer> table_;
    TMEMedlem current_{};
    fs::path selection_;
};

TEST_F(MemberList, NumbersSortAsTextAndAnOrdinaryInstallationHidesTheSelection) {
    kvtest::AtEachScale([&](int percent) {
        Run([&](TTMedlemliste& list) {
            // Compared as text, character by character: "10" is a prefix of "1001" and comes
            // first, and "9" comes last because '9' is greater than '1' and '2'.
            EXPECT_EQ(Shown(list), (std::vector<std::string>{"10", "1001", "2002", "9"}));
            EXPECT_EQ(list.UdvalgtColumn(), 0) << "no Udvalgt column";
            EXPECT_EQ(list.Grid()->Columns().Count(), 18);
            EXPECT_TRUE(list.Button("btnVisUdvalgte")->isHidden());
            EXPECT_EQ(list.CurrentMemberNo(), DemoMemberNumber) << "starts on the start dialog's member";
            EXPECT_FALSE(list.Button("btnOpret")->isEnabled()) << "opretmedlem is not J";
            EXPECT_FALSE(list.Button("btnSlet")->isEnabled());
            Render(&list, kvtest::PictureAtScale("tmedlemliste.png", percent));
        });
    });
    EXPECT_FALSE(fs::exists(selection_)) << "no selection file at kind 0";
}

TEST_F(MemberList, AWorkstationWithoutASelectionFileWritesEveryMemberAtClose) {
    SetInstallationKind(3);
    Run([](TTMedlemliste& list) {
        EXPECT_EQ(list.Grid()->RowCount(), 4) << "every member starts selected";
        EXPECT_TRUE(list.Button("btnVisUdvalgte")->isEnabled());
        EXPECT_EQ(list.Grid()->Columns().GetItem(list.UdvalgtColumn()).App.EditType, 'B') << "editable";
    });
    // The numbers follow the table's rows, 1001 first and then the three in the order SetUp
    // inserted them, not the grid's text order 10, 1001, 2002, 9.
    EXPECT_EQ(Read(selection_), "; Udvalgte medlemmer\r\n1001\r\n9\r\n10\r\n2002\r\n");
}

TEST_F(MemberList, AWorkstationShowsTheSelectedAndKeepsTheFilesFirstLine) {
    SetInstallationKind(3);
    // The first line differs from the one the program writes itself, so the check at the end can
    // tell a kept line from a new one. The temporary stream closes with this statement, before the
    // list is opened.
    std::ofstream(selection_, std::ios::binary) << "; mine\r\n9\r\n";
    Run([](TTMedlemliste& list) {
        EXPECT_EQ(Shown(list), (std::vector<std::string>{"9"}));
        list.btnVisUdvalgteClick();
        EXPECT_EQ(list.Button("btnVisUdvalgte")->Caption(), "&Vis udvalgte");
        EXPECT_EQ(list.Grid()->RowCount(), 4);
        // Only 9 was selected by the file; with the filter off this selects the other three too,
        // so closing writes four numbers.
        list.SelectAll(true);
    });
    EXPECT_EQ(Read(selection_), "; mine\r\n1001\r\n9\r\n10\r\n2002\r\n");
}

TEST_F(MemberList, ALaptopKeepsItsSelectionFileButACreatedMemberIsAppended) {
    SetInstallationKind(2);
    Configure("SETUP", "opretmedlem", "J");
    std::ofstream(selection_, std::ios::binary) << "; Udvalgte medlemmer\r\n9\r\n";
    Run([&](TTMedlemliste& list) {
        EXPECT_EQ(Shown(list), (std::vector<std::string>{"9"}));
        EXPECT_FALSE(list.Button("btnVisUdvalgte")->isEnabled()) << "the filter stays on";
        ASSERT_EQ(list.UdvalgtColumn(), 2);
        EXPECT_EQ(list.Grid()->Columns().GetItem(2).App.EditType, ' ') << "Udvalgt is read-only";
        // Has to be registered before btnOpretClick, because the details dialog is filled in and
        // closed while that call is running.
        kvtest::WhenShown("TMedlemsdetaljer", [](QWidget* w) {
            auto* details = static_cast<TMedlemsdetaljer*>(w);
            details->Field("ftMEDLEMNUMMER")->setText(QStringLiteral("3003"));
            details->Field("ftNAVN")->setText(QStringLiteral("Nyholm"));
            details->btnOKClick();
        });
        list.btnOpretClick();
        // The filter is still on, so the new member appears only because it counts as selected;
        // "3003" sorts before "9" as text.
        EXPECT_EQ(Shown(list), (std::vector<std::string>{"3003", "9"}));
        // Leaves no member selected. If closing rewrote the file on a laptop, both 9 and 3003
        // would be lost from it.
        list.SelectAll(false);
    });
    EXPECT_EQ(Read(selection_), "; Udvalgte medlemmer\r\n9\r\n3003\r\n") << "appended, not rewritten";
    EXPECT_GT(FindMemberRow(*table_, "3003"), 0);
}

TEST_F(MemberList, NejAtEitherQuestionDeletesNothingAndTheLockGoes) {
    Configure("SETUP", "flerbruger", "J");
    Configure("SETUP", "sletmedlem", "J");
    fs::create_directories(base_ / "ejendom" / "2002");
    // Answer 1 is Ja and 2 is Nej: the first pass refuses at once, the second accepts the first
    // question and refuses the second.
    for (const std::vector<int>& answers : {std::vector<int>{2}, std::vector<int>{1, 2}}) {
        // Questions() keeps growing over both passes, so the count before the run is the index of
        // this pass's first question. The first pass must add one question and the second two.
        const std::size_t asked = Questions().size();
        AnswerQuestions(answers);
        Run([](TTMedlemliste& list) {
            ASSERT_NO_FATAL_FAILURE(GoToMember(list, "2002"));
            list.btnSletClick();
        });
        ASSERT_EQ(Questions().size() - asked, answers.size());
        EXPECT_EQ(Questions()[asked],
                  "Du er ved at slette ejendom: 2002, Gård. Ved sletning af ejendom slettes ALLE data "
                  "for den pågældende ejendom i alle fagområder. Vil du fortsætte?");
        EXPECT_GT(FindMemberRow(*table_, "2002"), 0);
        EXPECT_TRUE(fs::exists(base_ / "ejendom" / "2002"));
        EXPECT_TRUE(ReadAllLocks(*db_).empty()) << "the own lock row is removed";
    }
}

TEST_F(MemberList, JaTwiceDeletesThePropertyFolderWithReadOnlyFilesAndTheRow) {
    Configure("SETUP", "sletmedlem", "J");
    const fs::path folder = base_ / "ejendom" / "2002";
    fs::create_directories(folder / "mark" / "gammel");
    std::ofstream(folder / "mark" / "markdb.mdb") << "data";
    std::ofstream(folder / "mark" / "gammel" / "kopi.mdb") << "data";
    fs::permissions(folder / "mark" / "markdb.mdb", fs::perms::owner_read);
    // On a POSIX system removing a file needs write permission on its folder, so kopi.mdb cannot
    // be removed until "gammel" is made writable. The files are created first because this would
    // also stop their creation.
    fs::permissions(folder / "mark" / "gammel", fs::perms::owner_read | fs::perms::owner_exec);
    // Lies beside the member's folder and must survive, which shows that the deletion stays inside
    // "2002".
    std::ofstream(base_ / "ejendom" / "keep.txt") << "another member's";
    AnswerQuestions({1, 1});
    Run([&](TTMedlemliste& list) {
        ASSERT_NO_FATAL_FAILURE(GoToMember(list, "2002"));
        list.btnSletClick();
        EXPECT_EQ(Shown(list), (std::vector<std::string>{"10", "1001", "9"}));
    });
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(base_ / "ejendom" / "keep.txt"));
    // The shared buffer and the database are checked separately, since a row could be gone from
    // one and remain in the other.
    EXPECT_EQ(FindMemberRow(*table_, "2002"), 0);
    TMEMedlem gone{};
    EXPECT_FALSE(ReadMemberRecord(*db_, gone, "2002")) << "the row is gone from the database";
}

TEST_F(MemberList, AFolderThatCannotBeMovedAsideKeepsItsFilesAndTheRow) {
    Configure("SETUP", "sletmedlem", "J");
    const fs::path folder = base_ / "ejendom" / "2002";
    fs::create_directories(folder / "EvLedger");
    std::ofstream(folder / "EvLedger" / "Ev.MDB") << "data";
    std::ofstream(folder / "noter.txt") << "noter";
    // The name the folder would be moved to is taken by a folder that is not empty.
    const fs::path aside = base_ / "ejendom" / (".2002.slettes" + std::to_string(::getpid()));
    // A rename may replace an empty directory, so it is the folder inside that makes the move
    // fail. The process id in the name matches because the list runs in the test's own process.
    fs::create_directories(aside / "optaget");
    AnswerQuestions({1, 1});
    AnswerBoxes({true});
    Run([](TTMedlemliste& list) {
        ASSERT_NO_FATAL_FAILURE(GoToMember(list, "2002"));
        list.btnSletClick();
    });
    ASSERT_FALSE(Boxes().empty());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with this text; what follows the path is left open.
    EXPECT_EQ(Boxes().back().rfind("Ejendommens mappe kunne ikke slettes: " + folder.string(), 0), 0u)
        << Boxes().back();
    EXPECT_NE(Boxes().back().find("Medlemmet og mappen er uændrede."), std::string::npos) << Boxes().back();
    EXPECT_TRUE(fs::exists(folder / "EvLedger" / "Ev.MDB")) << "no file of the folder is gone";
    EXPECT_TRUE(fs::exists(folder / "noter.txt"));
    EXPECT_GT(FindMemberRow(*table_, "2002"), 0);
    TMEMedlem kept{};
    EXPECT_TRUE(ReadMemberRecord(*db_, kept, "2002")) << "the row stays in the database";
}

TEST_F(MemberList, TheCurrentMemberAndANumberThatNamesNoFolderAreNotDeleted) {
    Configure("SETUP", "sletmedlem", "J");
    ASSERT_NO_FATAL_FAILURE(AddMember("..", "Ond"));
    // SetUp has already read the table, so the buffer is read anew to include the member "..".
    table_->Clear();
    table_->ReadODBC("", 100);
    std::ofstream(base_ / "ejendom" / "keep.txt") << "x";
    AnswerBoxes({true});
    Run([](TTMedlemliste& list) {
        ASSERT_NO_FATAL_FAILURE(GoToMember(list, DemoMemberNumber));
        list.btnSletClick();
    });
    EXPECT_EQ(Boxes().back(), "Den aktuelt valgte medlem kan IKKE slettes");
    // Both questions would be answered Ja, so it is not a refusal by the user that keeps the
    // member. As a folder name, ".." under "ejendom" means the base folder itself, and deleting
    // that would take every property with it.
    AnswerQuestions({1, 1});
    AnswerBoxes({true});
    Run([](TTMedlemliste& list) {
        ASSERT_NO_FATAL_FAILURE(GoToMember(list, ".."));
        list.btnSletClick();
    });
    EXPECT_TRUE(fs::exists(base_ / "ejendom" / "keep.txt")) << "the properties' folder stays whole";
    EXPECT_GT(FindMemberRow(*table_, ".."), 0);
    EXPECT_GT(FindMemberRow(*table_, DemoMemberNumber), 0);
}

} // namespace
} // namespace kv
