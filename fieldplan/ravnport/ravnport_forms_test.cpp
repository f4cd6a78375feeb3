// Ravnport's main form and sign-on dialog in the test's own process, on a fresh base folder, driven
// as the user drives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLayout>
#include <QMouseEvent>
#include <QTest>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/norm_messages.h"
#include "fieldplan/ravnport/box_recorder_test_support.h"
#include "fieldplan/ravnport/exception_handler.h"
#include "fieldplan/ravnport/ravnport_base_folder_test_support.h"
#include "fieldplan/ravnport/ravnport_form_fixture_test_support.h"
#include "fieldplan/ravnport/ravnport_main_form.h"
#include "fieldplan/ravnport/signon_dialog.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_edit.h"
#include "framework/controls/kv_global_var.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/forms/kv_message_box.h"
#include "framework/mainform/current_records.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/setups/installed_setups_test_support.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/when_shown.h"
#include "platform/file_version.h"
#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_folder.h"

namespace kv {
namespace {

using ::testing::ElementsAre;

using kvtest::BoxRecorder;

// Drives the main form and the sign-on dialog with simulated keys and clicks, then checks form
// state, message texts and files on disk. What a start reads (start file, norm files, backup) is
// arranged on the fresh base folder before the form is started. Most tests then go through
// StartForm, which returns once the year box is filled and the toolbar is visible; those that need
// another start call StartMainForm or StartRavnport themselves. Message texts are gathered while a
// BoxRecorder is in scope and compared afterwards. A fatal exit is turned into a test failure by a
// hook that the fixture holds.
class RavnportFormTest : public RavnportFormFixture {
protected:
    TmfrMarkHoved& StartForm(TRavnportSwitches switches = {}) {
        // The condition reads form_ only when it is polled, after StartMainForm has set it. A
        // start whose settings hide the toolbar would wait out the ten seconds here and fail.
        TmfrMarkHoved& form = StartMainForm(2004, switches, [this] { return form_->ToolBarVisible(); });
        // Carries out a pending layout at once, so that clicks and the picture meet the final
        // geometry.
        form.layout()->activate();
        return form;
    }

    // Shown as ShowModal shows it, the controls' visibility applied once the form is created.
    static void ShowDialog(TStartup_P_signon& dialog) {
        dialog.show();
        // A failed ASSERT leaves only this helper, which must return void for that; the calling
        // test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.UserInit()->isVisible(); }, 10000));
    }

    std::vector<std::string> YearItems() const {
        std::vector<std::string> items;
        for (int i = 0; i < form_->YearBox()->count(); ++i)
            items.push_back(form_->YearBox()->itemText(i).toStdString());
        return items;
    }

    // A start that ends the process fails the test instead.
    TFatalExitHook fatalExit_{[](const std::string& text, int code) {
        // ADD_FAILURE only records the failure and carries on, so the throw below is what keeps
        // control from returning to the code that asked for the exit.
        ADD_FAILURE() << "fatal exit " << code << ": " << text;
        throw std::runtime_error(text);
    }};
};

TEST_F(RavnportFormTest, TheYearBoxHoldsTwentyYearsAroundTodayAndAllYearsWhileTheConversionFormIsActive) {
    TmfrMarkHoved& form = StartForm();
    EXPECT_EQ(form.HarvestYear(), 2004);
    std::vector<std::string> years;
    // With today's harvest year 2004 the range runs from nine years before (1995) to ten years
    // after (2014), which makes twenty entries.
    for (int y = 1995; y <= 2014; ++y)
        years.push_back(std::to_string(y));
    std::vector<std::string> withAll = years;
    // The all-years entry stands first, which is why the Home key below reaches it.
    withAll.insert(withAll.begin(), "Alle høstår");
    // The conversion form is the active page: all years are offered.
    EXPECT_EQ(YearItems(), withAll);
    EXPECT_EQ(form.YearBox()->Text().toStdString(), "2004");
    EXPECT_TRUE(form.YearBox()->isEnabled());
    kvtest::SaveCheckedPicture(&form, KV_RAVNPORT_RENDER_DIR, "ravnport_main.png");

    // Choosing "Alle høstår" in the box: year 0, and the year buttons have nothing to step.
    form.YearBox()->setFocus();
    QTest::keyClick(form.YearBox(), Qt::Key_Home);
    EXPECT_EQ(form.HarvestYear(), 0);
    EXPECT_FALSE(form.PrevYearButton()->isEnabled());
    EXPECT_FALSE(form.NextYearButton()->isEnabled());
    // Twenty years plus the all-years entry: choosing year 0 leaves the list as it was.
    EXPECT_EQ(form.YearBox()->count(), 21);

    // Year 0 outside the all-years mode is today's harvest year.
    form.FillYearList(false);
    EXPECT_EQ(form.HarvestYear(), 2004);
    EXPECT_EQ(YearItems(), years);
}

TEST_F(RavnportFormTest, TheYearButtonsStopAtTheEndsOfTheRange) {
    TmfrMarkHoved& form = StartForm();
    struct Case {
        int32_t year;
        bool previous;
        bool next;
    };
    // 1902 and 2102 are the ends of the range. Their inner neighbours 1903 and 2101 show that the
    // last step towards each end is still offered, so a limit that is off by one fails on one side
    // or the other.
    for (const Case c :
         {Case{1903, true, true}, Case{1902, false, true}, Case{2101, true, true}, Case{2102, true, false}}) {
        form.SetHarvestYear(c.year);
        EXPECT_EQ(form.PrevYearButton()->isEnabled(), c.previous) << c.year;
        EXPECT_EQ(form.NextYearButton()->isEnabled(), c.next) << c.year;
    }
    // Traced through the clicks: 1903 back to 1902, where the previous button goes dead, then
    // forward twice over 1903 to 1904.
    form.SetHarvestYear(1903);
    QTest::mouseClick(form.PrevYearButton(), Qt::LeftButton);
    EXPECT_EQ(form.HarvestYear(), 1902);
    EXPECT_EQ(form.YearBox()->Text().toStdString(), "1902");
    EXPECT_FALSE(form.PrevYearButton()->isEnabled());
    QTest::mouseClick(form.NextYearButton(), Qt::LeftButton);
    // Two clicks in a row would be a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(form.NextYearButton(), Qt::LeftButton);
    EXPECT_EQ(form.HarvestYear(), 1904);
}

struct UserSettingsCase {
    const char* name;
    std::vector<kvtest::StartFileEntry> user; // section BRUGER of the start file
    // The values expected in gliRefSymbol, gliToolbar and gliListSortNiveau once the form has
    // started.
    int32_t refSymbol, toolbar, listSort;
};

// WithParamInterface is added by itself because the fixture already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class RavnportUserSettingsTest : public RavnportFormTest, public ::testing::WithParamInterface<UserSettingsCase> {};

TEST_P(RavnportUserSettingsTest, TheFirstActivationPutsTheUsersSettingsIntoTheGlobalVariables) {
    const UserSettingsCase& c = GetParam();
    // Must come before the form is started, since the start takes the user's settings from this
    // file.
    base_->WriteStartFile(c.user);
    // StartMainForm and not StartForm: the case with "toolbar" set to "N" never shows the toolbar
    // that StartForm waits for.
    TmfrMarkHoved& form = StartMainForm(2004, {});
    // The variables are found as children of the form by object name. A missing one gives -1,
    // which no case expects, so it fails the comparison instead of crashing the test.
    const auto value = [&form](const char* name) {
        const auto* var = form.findChild<TKvGlobalInteger*>(name);
        return var != nullptr ? var->GetValue() : -1;
    };
    EXPECT_EQ(value("gliRefSymbol"), c.refSymbol);
    EXPECT_EQ(value("gliToolbar"), c.toolbar);
    EXPECT_EQ(form.ToolBarVisible(), c.toolbar == 1);
    EXPECT_EQ(value("gliUnits"), 1);
    EXPECT_EQ(value("gliListSortNiveau"), c.listSort);
    EXPECT_EQ(value("gliEnableToolbarContents"), 1);
    EXPECT_TRUE(form.YearBox()->isEnabled());
    EXPECT_EQ(value("gliEgenskabsblok"), 0);
    // The field program's bookkeeping buffers are there; "MarkX" goes at the close.
    ASSERT_NE(form.ExistingFields(), nullptr);
    EXPECT_EQ(form.ExistingFields()->GetName(), "MarkX");
    EXPECT_EQ(form.ExistingFields()->GetRecSize(), 24);
    ASSERT_NE(form.ExistingCrops(), nullptr);
    EXPECT_EQ(form.ExistingCrops()->GetName(), "MarkAfgrX");
    EXPECT_EQ(form.ExistingCrops()->GetRecSize(), 36);
    ASSERT_NE(form.FieldChange(), nullptr);
    EXPECT_EQ(form.FieldChange()->GetName(), "FIELDCHANG") << "a table name holds ten characters";
    form.ReleaseModule();
    EXPECT_EQ(form.ExistingFields(), nullptr);
    // TearDown releases the module of a form that is still held; dropping the form here keeps the
    // release from running twice.
    form_.reset();
}

// Without entries the symbols are off (0) and the toolbar and list sort on (1). "listeoption"
// works the other way round from "normsymboler": its "J" gives 0 in gliListSortNiveau, while "J"
// for the symbols gives 1. The case names become part of the test names, so they hold letters
// only.
INSTANTIATE_TEST_SUITE_P(
    StartFiles, RavnportUserSettingsTest,
    ::testing::Values(UserSettingsCase{"Defaults", {}, 0, 1, 1},
                      UserSettingsCase{"SymbolsListOptionNoToolbar",
                                       {{"BRUGER", "normsymboler", "J"},
                                        {"BRUGER", "listeoption", "J"},
                                        {"BRUGER", "toolbar", "N"}},
                                       1, 0, 0}),
    [](const ::testing::TestParamInfo<UserSettingsCase>& tested) { return std::string(tested.param.name); });

TEST_F(RavnportFormTest, TheAboutBoxCarriesTheProgramFilesVersion) {
    TmfrMarkHoved& form = StartForm();
    std::string version;
    // The version is read from the Ravnport program file, as the test runs in an executable of its
    // own.
    ASSERT_TRUE(GetFileVersionText(KV_RAVNPORT_PROGRAM, version));
    std::vector<std::string> boxes;
    {
        BoxRecorder recorder(boxes);
        form.AboutItem()->trigger();
    }
    // ElementsAre also demands that this was the only box.
    EXPECT_THAT(boxes, ElementsAre("Korvane " + version + " RAVN Konvertering / 4.31 / KV"));
}

TEST_F(RavnportFormTest, WithoutTheStartFileTheSignOnGivesTheIdentity) {
    // Removed before the start, so that the identity has to come from the sign-on dialog.
    std::filesystem::remove(base_->StartFile());
    TRavnportSwitches switches;
    switches.PCPAloneMode = true;
    // Has to be set up before StartForm: the dialog comes up during the start and must be answered
    // there for the start to go on.
    kvtest::WhenShown("TStartup_P_signon", [](QWidget* window) {
        auto* dialog = static_cast<TStartup_P_signon*>(window);
        QTest::keyClicks(dialog->UserInit(), "jkl");
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    StartForm(switches);
    // Typed as "jkl": the initials arrive in upper case.
    EXPECT_EQ(CurrentUserInitials(), "JKL");
    // A start without the menu's start file leaves the menu's files alone.
    EXPECT_FALSE(std::filesystem::exists(base_->Base() / "Arbejd" / "mark" / "pl_ns.tmp"));
}

TEST_F(RavnportFormTest, TheInitialsTakeOnlyTheLettersAToÅInUpperCase) {
    TStartup_P_signon dialog;
    ShowDialog(dialog);
    std::vector<std::string> boxes;
    {
        BoxRecorder recorder(boxes);
        dialog.UserInit()->setFocus();
        // The digit is refused with a box while the letters on both sides of it are kept, so "a1b"
        // leaves "AB".
        QTest::keyClicks(dialog.UserInit(), "a1b");
    }
    EXPECT_EQ(dialog.UserInit()->text().toStdString(), "AB");
    EXPECT_THAT(boxes, ElementsAre("Kun bogstaverne A til Å er tilladt som bruger-initialer"));
    dialog.UserInit()->clear();
    QTest::keyClicks(dialog.UserInit(), QString::fromUtf8("æøå"));
    EXPECT_EQ(dialog.UserInit()->text().toStdString(), "ÆØÅ");
    // The position counts characters: the three letters take six bytes in UTF-8, and a byte count
    // would put the cursor at 6.
    EXPECT_EQ(dialog.UserInit()->cursorPosition(), 3);
}

TEST_F(RavnportFormTest, TheSignOnAsksForWhatTheLevelNeeds) {
    TStartup_P_signon dialog;
    ShowDialog(dialog);
    EXPECT_FALSE(dialog.Fagcenter()->isVisible());
    EXPECT_FALSE(dialog.Ejendom()->isVisible());
    kvtest::SaveCheckedPicture(&dialog, KV_RAVNPORT_RENDER_DIR, "ravnport_login.png");
    std::vector<std::string> boxes;
    {
        BoxRecorder recorder(boxes);
        // The initials are still empty: the click brings the first box, puts the focus on the
        // missing field and leaves the dialog open.
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.focusWidget(), dialog.UserInit());
        QTest::keyClicks(dialog.UserInit(), "abc");
        // "Ejendom" from the real drop-down: both fields with their defaults.
        dialog.NormLevel()->setFocus();
        // End picks the last level in the list; Home, further down, picks the first, "Land".
        QTest::keyClick(dialog.NormLevel(), Qt::Key_End);
        EXPECT_TRUE(dialog.Fagcenter()->isVisible());
        EXPECT_EQ(dialog.Fagcenter()->text().toStdString(), "VEJL");
        EXPECT_EQ(dialog.Ejendom()->text().toStdString(), "TESTEJD");
        // Clears the default, since with "TESTEJD" in place the question for the property would
        // not come.
        dialog.Ejendom()->clear();
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.focusWidget(), dialog.Ejendom());
        // The leading blank is deliberate: MemberNo must give "4711" without it.
        QTest::keyClicks(dialog.Ejendom(), " 4711");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    }
    // Exactly two boxes in this order, so the third click on OK was accepted without a question.
    EXPECT_THAT(boxes, ElementsAre("Bruger initialer skal angives", "Ejendoms ID skal angives"));
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_EQ(dialog.Initials(), "ABC");
    EXPECT_EQ(dialog.Level(), "E");
    EXPECT_EQ(dialog.MemberNo(), "4711");
    // "Land" again hides and clears both.
    QTest::keyClick(dialog.NormLevel(), Qt::Key_Home);
    EXPECT_FALSE(dialog.Fagcenter()->isVisible());
    EXPECT_EQ(dialog.Fagcenter()->text().toStdString(), "");
}

// A widget whose click raises, as a control's handler can.
class RaisingWidget : public QWidget {
public:
    // The object name is what the log line is expected to show in its brackets.
    explicit RaisingWidget(QWidget* parent) : QWidget(parent) { setObjectName("btnFejl"); }

protected:
    // A mouse click starts with the press, so the exception arises while Qt is delivering the
    // event, and nothing in this widget catches it.
    void mousePressEvent(QMouseEvent*) override { throw EKvNonFatalErr("Noget gik galt"); }
};

TEST_F(RavnportFormTest, AnExceptionIsLoggedWithTheComponentAndAWarningGoesOn) {
    const std::filesystem::path logFile = base_->Home() / "zm.log";
    // Written before the form starts, so that the start finds the log level.
    base_->WriteStartFile({{"START", "LogLevel", "1"}});
    ipc::ChildProcess server(KV_KVLOGGER, {logFile.string()});
    // The logger is a process of its own and takes time to come up; the form is started only once
    // its window can be found by caption.
    ASSERT_TRUE(QTest::qWaitFor([] { return ipc::FindWindowByCaption(LogServerCaption) != 0; }, 20000));
    TmfrMarkHoved& form = StartForm();
    const TExceptionHandler handler(form, log_);
    // The page owns the widget as its parent, so it needs no delete.
    auto* widget = new RaisingWidget(form.ConversionPage());
    widget->setGeometry(0, 0, 40, 20);
    widget->show();
    std::vector<std::string> boxes;
    {
        BoxRecorder recorder(boxes);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // The logger is ended and waited for before its file is read, so that nothing can be written
    // to it during the comparison.
    server.Kill(SIGKILL);
    server.WaitForExit(10000);
    EXPECT_THAT(boxes, ElementsAre(::testing::HasSubstr("Noget gik galt")));
    // Only the end of the file is compared, since the start may have logged lines before it.
    EXPECT_THAT(kvtest::RavnportBaseFolder::Bytes(logFile),
                ::testing::EndsWith("\r\n*** Fejl (btnFejl)***\tNoget gik galt\r\n"));
    // A non-fatal error must leave the form usable and not marked as failed.
    EXPECT_FALSE(form.Failed());
}

} // namespace
} // namespace kv

namespace kv {
namespace {

TEST_F(RavnportFormTest, StartsAfterRebuildingTheNationalOpenNorms) {
    // With the file gone before the start, its presence afterwards shows that the start made it.
    // The contents are not compared.
    std::filesystem::remove(base_->NationalOpenNorms());
    StartForm();
    EXPECT_TRUE(std::filesystem::exists(base_->NationalOpenNorms()));
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// A backup m_norm.idb that an earlier upgrade left: the first question answered Ja, the second
// keeps m_norm.mdb (Ja) or puts the backup in its place (Nej).
struct BackupCase {
    const char* name;
    // The answer to the second question: true for Ja, false for Nej.
    bool useDatabase;
    // Makes the backup a folder, which cannot be copied over the database as a file.
    bool backupIsFolder;
};

class NormBackupQuestionTest : public RavnportFormTest, public ::testing::WithParamInterface<BackupCase> {};

TEST_P(NormBackupQuestionTest, TheSecondQuestionKeepsTheDatabaseOrRestoresTheBackup) {
    const BackupCase& c = GetParam();
    namespace fs = std::filesystem;
    const fs::path database = base_->NormDatabase();
    const fs::path backup = base_->NormFolder() / "m_norm.idb";
    if (c.backupIsFolder) {
        // The inner folder keeps the backup from being empty, so a plain remove cannot delete it
        // either.
        fs::create_directories(backup / "x");
        std::ofstream(database, std::ios::binary | std::ios::trunc) << "halvt opgraderet";
    } else if (c.useDatabase) {
        std::ofstream(backup) << "gammel backup";
    } else {
        // The upgrade was broken off half-way: the backup is the whole database.
        fs::copy_file(database, backup);
        // Comes after the copy: in the other order the backup would hold the broken text too.
        std::ofstream(database, std::ios::binary | std::ios::trunc) << "halvt opgraderet";
    }
    // Taken after the preparation, so in the folder case it is the half-upgraded text that must
    // survive.
    const std::string before = kvtest::RavnportBaseFolder::Bytes(database);
    // Made by hand because StartMainForm expects StartRavnport to succeed, and one case here must
    // fail.
    form_ = std::make_unique<TmfrMarkHoved>(TRavnportSwitches{}, log_);
    form_->TodayHarvestYear = [] { return 2004; };
    std::vector<std::string> boxes;
    bool started = false;
    int exitCode = 0;
    {
        // A failed start ends the program.
        const TFatalExitHook ends([&exitCode](const std::string&, int code) {
            exitCode = code;
            throw std::runtime_error("ende");
        });
        // The answers in the order the questions come: Ja to the first, then the case's own
        // answer.
        BoxRecorder recorder(boxes, {true, c.useDatabase});
        try {
            // If the hook throws, the assignment never happens and started stays false.
            started = form_->StartRavnport();
        } catch (const std::runtime_error&) {
        }
    }
    // Guards the two index accesses below.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_THAT(boxes[0], ::testing::HasSubstr("Der forefindes allerede en backup-fil m_norm.idb"));
    EXPECT_EQ(boxes[1],
              "Skal m_norm.mdb bruges som den er (JA), eller skal den erstattes af backup-filen (NEJ)");
    if (c.backupIsFolder) {
        EXPECT_FALSE(started);
        EXPECT_NE(exitCode, 0);
        EXPECT_THAT(boxes, ElementsAre(::testing::_, ::testing::_,
                                       "Retablering ud fra sikkerhedskopi af m_norm fejlede"));
        // The failed restore must leave the database byte for byte as it was.
        EXPECT_EQ(kvtest::RavnportBaseFolder::Bytes(database), before);
        EXPECT_TRUE(fs::is_directory(backup));
        return;
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    // In the Nej case only the backup still held a real database, so reading version 8 here shows
    // that it was put in place.
    EXPECT_EQ(kvtest::RavnportBaseFolder::Scalar(database, "SELECT STV_STRUKVERS FROM M_STRUKVERS"), "8");
    if (c.useDatabase) {
        // Ja uses up the backup, so the next start has nothing to ask about.
        EXPECT_FALSE(fs::exists(backup));
        EXPECT_EQ(kvtest::RavnportBaseFolder::Bytes(database), before);
    } else {
        // Nej copies and does not move: the backup is still there afterwards to compare with.
        EXPECT_EQ(kvtest::RavnportBaseFolder::Bytes(database), kvtest::RavnportBaseFolder::Bytes(backup));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, NormBackupQuestionTest,
                         ::testing::Values(BackupCase{"JaUsesTheDatabaseAndDropsTheBackup", true, false},
                                           BackupCase{"NejPutsTheBackupInItsPlace", false, false},
                                           BackupCase{"NejWithABackupThatCannotBeCopied", false, true}),
                         [](const ::testing::TestParamInfo<BackupCase>& tested) {
                             return tested.param.name;
                         });

} // namespace
} // namespace kv
