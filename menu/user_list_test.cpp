// The user list and the user edit dialog on the demo base folder: the initials' rule, a new user
// from the template, copy, delete, the locks, and the current user's file always back in the
// working settings database.
#include "menu/user_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_list_box.h"
#include "framework/testing/when_shown.h"
#include "menu/admin_test_support.h"
#include "menu/lock_register.h"
#include "menu/user_edit_dialog.h"
#include "menu/user_settings_database.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A connection of the test's own to a settings file.
class SettingsFile {
public:
    // layer_ is declared before db_, so it exists when db_ is built on it and is destroyed after
    // it. Raised errors are switched off before the file is opened, so the helpers below work from
    // return codes.
    explicit SettingsFile(const fs::path& file) : db_(ODBCdbCl::Unconnected{}, layer_) {
        layer_.RaiseODBCErrors = false;
        db_.DriverConnect(SQLiteConnectString(file));
    }
    // The row starts zeroed and the return code is not looked at, so a missing row shows up in a
    // test as empty initials rather than as an error here.
    TRec_OPSDB_BRUGER User() {
        TRec_OPSDB_BRUGER row{};
        ODBCSTMT(db_).SQLSelect(OPSDB_BRUGER, &row, "");
        return row;
    }
    // Steps through the result while the code is 0 or 1, the two ODBC success codes; 100, no more
    // rows, ends the loop. The select has no ORDER BY, so with several setups a test must not rely
    // on their order.
    std::vector<std::string> SetupOwners() {
        std::vector<std::string> owners;
        ODBCSTMT stmt(db_);
        TRec_OPSDB_OPSAET row{};
        for (RETCODE rc = stmt.SQLSelect(OPSDB_OPSAET, &row, ""); rc == 0 || rc == 1; rc = stmt.SQLFetch())
            owners.emplace_back(row.OPS_BRUGER);
        return owners;
    }
    // ASSERT_EQ returns from this helper alone, so the calling test runs on after a failed insert,
    // though it is marked as failed. The owner has to fit OPS_BRUGER with its terminator, as
    // strcpy knows no bound.
    void AddSetup(const char* owner) {
        TRec_OPSDB_OPSAET row{};
        std::strcpy(row.OPS_BRUGER, owner);
        row.OPS_ID = 1;
        ASSERT_EQ(ODBCSTMT(db_).SQLInsert(OPSDB_OPSAET, &row), 0);
    }

private:
    TODBCLayer layer_;
    ODBCdbCl db_;
};

// Each test starts with DEM's file in the working settings database and DEM's record in current_,
// as after a sign-on. WorkingUser then tells whether an operation has put that file back.
class UserList : public AdminFixture {
protected:
    void SetUp() override {
        AdminFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone. Without
        // this test the steps below would run on a folder that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string error;
        // The load must come before the read: ReadUserRecord takes no file but reads the working
        // database that LoadUserDatabase has just filled.
        ASSERT_TRUE(LoadUserDatabase("DEM", error)) << error;
        std::string message;
        ASSERT_TRUE(ReadUserRecord(current_, "DEM", message));
        // A setup with an empty owner is put in the template, so that the new user test can follow
        // it into the new file and see its owner change there. The temporary closes its connection
        // at the end of the statement.
        SettingsFile(base_ / "bruger" / "nybruger.mdb").AddSetup("");
    }

    // Answers the next user edit dialog: initials (when editable), then OK.
    void WhenEditing(const char* initials, std::function<void(TBruger_MP_Rediger&)> more = {}) {
        // The callback runs later, inside the list's modal call, when this function has long
        // returned; hence the capture by value. WhenEditing must therefore be called before the
        // operation that opens the dialog.
        kvtest::WhenShown("TBruger_MP_Rediger", [=](QWidget* w) {
            auto& dialog = *static_cast<TBruger_MP_Rediger*>(w);
            if (initials != nullptr)
                dialog.Initials()->setText(QString::fromUtf8(initials));
            if (more)
                more(dialog);
            dialog.btnOKClick();
            // When OK is refused the modal result stays mrNone and the dialog would remain open,
            // blocking the test in its modal loop. Cancelling lets the operation return, so the
            // refusal can be checked afterwards.
            if (dialog.ModalResult() == mrNone)
                dialog.btnAnnulerClick();
        });
    }

    std::vector<std::string> Items(TTBrugerListe& list) {
        std::vector<std::string> items;
        for (int i = 0; i < list.List()->count(); ++i)
            items.push_back(list.List()->item(i)->text().toStdString());
        return items;
    }

    // Reads the working file through a fresh connection, so the answer is what lies on disk now,
    // whatever the list itself shows.
    std::string WorkingUser() { return SettingsFile(base_ / "admin" / "opsdb.mdb").User().BRU_INITIALER; }

    // An exact match is asked for, so that one user's initials cannot select another's that merely
    // contain them.
    void Select(TTBrugerListe& list, const char* initials) {
        const auto found = list.List()->findItems(QString::fromUtf8(initials), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << initials;
        list.List()->setCurrentItem(found[0]);
    }

    TMEBruger current_{};
};

// The checks run in the callback while ShowModal is active. Every refusal opens a message box, so
// an answer is queued before each one.
TEST_F(UserList, InitialsOfLettersAndDigitsOnlyAreAccepted) {
    TMEBruger record{};
    TBruger_MP_Rediger dialog(nullptr, record, true);
    kvtest::WhenShown("TBruger_MP_Rediger", [&](QWidget*) {
        EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "no initials yet";
        // Danish letters in both cases, digits and a mixed-case pair, from two to three characters
        // long.
        for (const char* good : {"æ1", "ØÅ9", "Ab"}) {
            dialog.Initials()->setText(QString::fromUtf8(good));
            EXPECT_TRUE(dialog.ftINITIALERCanExit()) << good;
        }
        EXPECT_TRUE(dialog.OkButton()->isEnabled());
        for (const char* bad : {"a-b", "a b", "a'"}) {
            AnswerBoxes({true});
            dialog.Initials()->setText(QString::fromUtf8(bad));
            EXPECT_FALSE(dialog.ftINITIALERCanExit()) << bad;
        }
        // The field still holds "a'" from the loop's last round, so OK meets the same refusal as
        // leaving the field did.
        AnswerBoxes({true});
        dialog.btnOKClick();
        EXPECT_EQ(dialog.ModalResult(), mrNone) << "OK checks the initials too";
        AnswerBoxes({true});
        // Typed in lower case, yet it collides with DEM, so the test for an existing user
        // disregards case. The message shows the initials as typed.
        dialog.Initials()->setText(QStringLiteral("dem"));
        dialog.btnOKClick();
        EXPECT_EQ(dialog.ModalResult(), mrNone) << "a user who exists";
        dialog.btnAnnulerClick();
    });
    dialog.ShowModal();
    // Three bad initials, one refused OK and one existing user make five boxes; the first four
    // share the same text.
    ASSERT_EQ(Boxes().size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Boxes()[i], "Bruger initialier skal bestå af alfanumeriske tegn, dvs. a-Å eller 0-9.");
    EXPECT_EQ(Boxes()[4], "Brugeren med initialer dem er allerede oprettet");
    EXPECT_FALSE(dialog.UserChanged());
}

TEST_F(UserList, LukClosesWithOkAndHjaelpStandsBelowIt) {
    TTBrugerListe list(nullptr, nullptr, current_);
    TKvButton* luk = list.Button("btnLuk");
    TKvButton* help = list.Button("KvHelp");
    ASSERT_NE(luk, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(luk->Default());
    EXPECT_TRUE(luk->Cancel());
    EXPECT_EQ(luk->ModalResult(), mrOk);
    EXPECT_EQ(luk->Caption(), QStringLiteral("&Luk"));
    EXPECT_EQ(help->Caption(), QStringLiteral("&Hjælp"));
    // Translating a rectangle keeps its size, so this pins the width, height and left edge as well
    // as the distance of 32.
    EXPECT_EQ(help->geometry(), luk->geometry().translated(0, 32));
}

TEST_F(UserList, ANewUserComesFromTheTemplateWithItsSetups) {
    TTBrugerListe list(nullptr, nullptr, current_);
    // The template lies in the same folder as the users' files but must not be listed as a user.
    list.FillUserList("DEM");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"DEM"}));
    // The initials are typed in lower case; the file name, the stored row and the list item are
    // all expected with a capital Æ.
    WhenEditing("æ1", [](TBruger_MP_Rediger& d) {
        d.UserName()->setText(QStringLiteral("Ærlig Ørsted"));
        d.Scaling()->SetId(125);
    });
    list.CreateOrCopyUser({});
    const fs::path file = base_ / "bruger" / "brug_Æ1.mdb";
    ASSERT_TRUE(fs::exists(file)) << "a UTF-8 file name";
    SettingsFile created(file);
    const TRec_OPSDB_BRUGER row = created.User();
    // The literal is split because a hex escape takes every hex digit that follows: "\xC61" would
    // be read as one character. C6 is Æ in Windows-1252, the code page of the record.
    EXPECT_STREQ(row.BRU_INITIALER, "\xC6"
                                    "1");
    EXPECT_STREQ(row.BRU_BRUGERNAVN, "\xC6rlig \xD8rsted");
    EXPECT_EQ(row.BRU_SKALERING, 125);
    EXPECT_STREQ(row.BRU_DEFAULTNIVEAU, "E");
    EXPECT_STREQ(row.BRU_REDIG3_0, "J");
    EXPECT_EQ(created.SetupOwners(), (std::vector<std::string>{"\xC6"
                                                               "1"}))
        << "the template's setups are the new user's";
    // The template's setup still has the empty owner, so the new initials were written to the copy
    // and not to the template.
    EXPECT_EQ(SettingsFile(base_ / "bruger" / "nybruger.mdb").SetupOwners(), (std::vector<std::string>{""}));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"DEM", "Æ1"}));
    EXPECT_EQ(list.List()->currentItem()->text(), "Æ1");
    EXPECT_EQ(WorkingUser(), "DEM") << "the current user's file is back";
}

TEST_F(UserList, CopyingWithUnchangedInitialsMakesNothingAndDeleteRemovesTheFile) {
    TTBrugerListe list(nullptr, nullptr, current_);
    WhenEditing("XY");
    list.CreateOrCopyUser({});
    ASSERT_TRUE(fs::exists(base_ / "bruger" / "brug_XY.mdb"));
    list.FillUserList("XY");

    // The copy keeps the source's initials: OK refuses them, and the dialog is cancelled.
    AnswerBoxes({true});
    WhenEditing(nullptr);
    list.CreateOrCopyUser("XY");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Brugeren med initialer XY er allerede oprettet");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"DEM", "XY"}));
    EXPECT_EQ(WorkingUser(), "DEM");

    // With fresh initials the same copy goes through, and the row inside the new file must carry
    // ZZ, not the XY it was copied from.
    WhenEditing("ZZ");
    list.CreateOrCopyUser("XY");
    EXPECT_EQ(SettingsFile(base_ / "bruger" / "brug_ZZ.mdb").User().BRU_INITIALER, std::string("ZZ"));

    // For the current user a single box appears, the refusal, and no question about deleting.
    Select(list, "DEM");
    AnswerBoxes({true});
    list.DeleteUser();
    EXPECT_EQ(Boxes().back(), "Den aktuelt valgte bruger kan IKKE slettes");

    Select(list, "XY");
    AnswerBoxes({false});
    list.DeleteUser();
    EXPECT_TRUE(fs::exists(base_ / "bruger" / "brug_XY.mdb")) << "Nej deletes nothing";
    AnswerBoxes({true});
    list.DeleteUser();
    EXPECT_EQ(Boxes().back(), "Er du SIKKER på at Brugeren XY skal slettes permanent?");
    EXPECT_FALSE(fs::exists(base_ / "bruger" / "brug_XY.mdb"));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"DEM", "ZZ"}));
    // Of DEM, XY and ZZ the middle one went, and the selection moves to its predecessor DEM, not
    // on to ZZ.
    EXPECT_EQ(list.List()->currentItem()->text(), "DEM") << "the first before the deletion";
    EXPECT_EQ(WorkingUser(), "DEM");
}

TEST_F(UserList, OwnRecordIsEditedUnderTheSignOnLockAnotherUsersLockRefuses) {
    Configure("SETUP", "flerbruger", "J");
    auto menuDb = std::make_unique<ODBCdbCl>("menudb", "admin", "", ODBCLayer());
    ASSERT_TRUE(menuDb->Succeeded());
    TAdgang signOn(*menuDb, {true, false}, MenuLockModule, 'B', "DEM", "DEM", "Aktiv",
                   {2026, 1, 1, 8, 0, 0, 0});
    // False means that the lock was obtained: this call and the one for OT account for the two
    // rows counted below.
    ASSERT_FALSE(signOn.LaasFag());
    TTBrugerListe list(nullptr, menuDb.get(), current_);
    WhenEditing("OT");
    // OT is created through the list before its lock is taken. The later count of two also shows
    // that creating a user leaves no lock row behind.
    list.CreateOrCopyUser({});
    TAdgang other(*menuDb, {true, false}, MenuLockModule, 'B', "OT", "OT", "Aktiv", {2026, 1, 1, 9, 0, 0, 0});
    ASSERT_FALSE(other.LaasFag());
    list.FillUserList("DEM");

    WhenEditing(nullptr, [](TBruger_MP_Rediger& d) { d.UserName()->setText(QStringLiteral("Ny Demo")); });
    list.EditUser();
    EXPECT_TRUE(list.CurrentUserEdited());
    // The list holds current_ by reference, so an edit of the signed-on user is seen here without
    // reading the file again.
    EXPECT_STREQ(current_.brugernavn, "Ny Demo");
    EXPECT_EQ(SettingsFile(base_ / "bruger" / "brug_DEM.mdb").User().BRU_BRUGERNAVN, std::string("Ny Demo"));
    ASSERT_EQ(ReadAllLocks(*menuDb).size(), 2u) << "the sign-on locks stand, no row was added or removed";

    Select(list, "OT");
    // One answer for each refusal. No edit dialog is prepared, as the lock must stop EditUser
    // before one opens.
    AnswerBoxes({true, true});
    list.EditUser();
    list.DeleteUser();
    // Comparing the whole list of boxes also proves that DeleteUser put no confirmation question
    // before its refusal.
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Brugeren kan ikke redigeres, da den er låst af en anden bruger",
                                        "Brugeren kan ikke slettes, da den er låst af en anden bruger"}));
    EXPECT_TRUE(fs::exists(base_ / "bruger" / "brug_OT.mdb"));
    EXPECT_EQ(ReadAllLocks(*menuDb).size(), 2u);
    EXPECT_EQ(WorkingUser(), "DEM");
}

TEST_F(UserList, RenderedWithDemoRows) {
    // Both files are byte copies of the same template, so AB and KLM can have reached the list
    // from the file names alone.
    for (const char* initials : {"AB", "KLM"})
        ASSERT_TRUE(fs::copy_file(base_ / "bruger" / "nybruger.mdb",
                                  base_ / "bruger" / ("brug_" + std::string(initials) + ".mdb")));
    kvtest::AtEachScale([&](int percent) {
        TTBrugerListe list(nullptr, nullptr, current_);
        list.FillUserList("DEM");
        EXPECT_EQ(Items(list), (std::vector<std::string>{"AB", "DEM", "KLM"}));
        ASSERT_NO_FATAL_FAILURE(Render(&list, kvtest::PictureAtScale("tbrugerliste.png", percent)));
        // False opens the dialog for an existing user: the initials are shown but locked, where
        // the true of the initials test leaves them open to typing.
        TBruger_MP_Rediger edit(nullptr, current_, false);
        kvtest::WhenShown("TBruger_MP_Rediger", [&](QWidget*) {
            EXPECT_EQ(edit.Initials()->text(), "DEM");
            EXPECT_FALSE(edit.Initials()->isEnabled());
            EXPECT_EQ(edit.Scaling()->Text(), "100");
            Render(&edit, kvtest::PictureAtScale("tbruger_mp_rediger.png", percent));
            // Cancelling ends ShowModal below, so the loop can go on to the next scale.
            edit.btnAnnulerClick();
        });
        edit.ShowModal();
    });
}

} // namespace
} // namespace kv
