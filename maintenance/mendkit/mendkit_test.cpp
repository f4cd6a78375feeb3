// Tests of Mendkit: its forms driven as the user drives them, on member 1234's real files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

#include "datalayer/general/program_switches.h"
#include "datalayer/odbc/connect_string.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_list_box.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/scaling.h"
#include "framework/controls/test_application.h"
#include "framework/core/translate.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/forms/help_viewer.h"
#include "framework/forms/kv_message_box.h"
#include "framework/mainform/hint_handler.h"
#include "framework/testing/boxes_answered.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/when_shown.h"
#include "framework/testing/window_cases.h"
#include "maintenance/mendkit/exception_handler.h"
#include "maintenance/mendkit/member_dialog.h"
#include "maintenance/mendkit/progress_dialog.h"
#include "maintenance/mendkit/repair_main_form.h"
#include "maintenance/tidyup/tidy_fixture_test_support.h"

namespace kv {
namespace {

using ::testing::ElementsAre;

class MendkitTest : public test::TidyFixture {
protected:
    void SetUp() override {
        TidyFixture::SetUp();
        InstallFrameworkMessageBoxes();
        scale_ = ScalePercent();
    }

    void TearDown() override {
        SetScalePercent(scale_);
        ResetTranslationDictionary();
        TidyFixture::TearDown();
    }

    // Starts Mendkit's main form and answers its member dialog; the program's end ends the loop.
    void RunMendkit(const std::function<void(TKvModalPopupDialog1& dialog)>& answer, int exitCode = 0) {
        TKvRepair form;
        const TExceptionHandler exceptions(form);
        ASSERT_TRUE(form.Start());
        bool answered = false;
        kvtest::WhenShown("TKvModalPopupDialog1", [&](QWidget* window) {
            answer(*static_cast<TKvModalPopupDialog1*>(window));
            answered = true;
        });
        // The application's own loop, as in the program: the end of the program ends it.
        QTimer::singleShot(30000, &form, [] { QCoreApplication::exit(2); });
        form.show();
        EXPECT_EQ(QApplication::exec(), exitCode) << "2: Mendkit did not end by itself";
        EXPECT_TRUE(answered);
        caption_ = form.windowTitle().toStdString();
    }

    // Types the member and clicks "Reparér"; the progress dialog's list once the run is over.
    std::vector<std::string> Repair(TKvModalPopupDialog1& dialog, const char* member,
                                    const std::function<void(TRydOp&)>& whileShown = {}) {
        std::vector<std::string> lines;
        kvtest::WhenShown("TRydOp", [&](QWidget* window) {
            WhenFinished(*static_cast<TRydOp*>(window), [&](TRydOp& progress) {
                lines = ListedLines(progress);
                if (whileShown)
                    whileShown(progress);
                QTest::mouseClick(progress.CloseButton(), Qt::LeftButton);
            });
        });
        dialog.MemberEdit()->setFocus();
        dialog.MemberEdit()->selectAll();
        QTest::keyClicks(dialog.MemberEdit(), member);
        QTest::mouseClick(dialog.RepairButton(), Qt::LeftButton);
        return lines;
    }

    // Runs then once the repair is over. The window answers its events while the repair runs, so
    // it may be shown in the middle of it: nothing may wait for the end in here.
    static void WhenFinished(TRydOp& progress, std::function<void(TRydOp&)> then) {
        auto* timer = new QTimer(&progress);
        QObject::connect(timer, &QTimer::timeout, &progress, [timer, &progress, then] {
            if (!progress.Finished())
                return;
            timer->stop();
            then(progress);
        });
        timer->start(10);
    }

    static std::vector<std::string> ListedLines(const TRydOp& progress) {
        std::vector<std::string> lines;
        for (int i = 0; i < progress.List()->count(); ++i)
            lines.push_back(progress.List()->item(i)->text().toStdString());
        return lines;
    }

    // The field module's help file named, as the menu's start file would, with the folder of its
    // pages: the folder.
    std::filesystem::path NameHelpFile() const {
        SetApplicationHelpFile((root_ / "base" / "mark" / "HELP" / "mark.HLP").string());
        const std::filesystem::path folder = root_ / "base" / "mark" / "HELP" / "mark";
        std::filesystem::create_directories(folder);
        return folder;
    }

    // The item of the main form's menu that the member dialog's owner carries.
    static TKvMenuItem* MenuItem(const TKvModalPopupDialog1& dialog, const char* name) {
        return dialog.parentWidget()->findChild<TKvMenuItem*>(name);
    }

    std::string caption_;

private:
    int scale_ = 100;
};

TEST_F(MendkitTest, RepairsAMemberAndStaysOpenForTheNext) {
    Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
    Plant(M_MARKFORBRUG, test::ConsumptionRow(5, 2, 2, 2004, 5));
    RunMendkit([&](TKvModalPopupDialog1& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Reparation af database for mark-modul");
        EXPECT_EQ(dialog.VersionLabel()->Caption().toStdString(), "Version, Lnorm: 14 Anorm: 9 Markdb: 19 Udv: 4.31");
        EXPECT_FALSE(dialog.HelpButton()->isEnabled());
        kvtest::SaveCheckedPicture(&dialog, KV_MENDKIT_RENDER_DIR, "mendkit_member.png");
        const std::vector<std::string> lines = Repair(dialog, "1234", [](TRydOp& progress) {
            EXPECT_EQ(progress.windowTitle().toStdString(), "Databaserettelse under udførelse");
            EXPECT_FALSE(progress.HelpButton()->isEnabled());
            EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
            EXPECT_FALSE(progress.windowFlags() & Qt::WindowSystemMenuHint);
            kvtest::SaveCheckedPicture(&progress, KV_MENDKIT_RENDER_DIR, "mendkit_progress.png");
        });
        EXPECT_THAT(lines, ElementsAre("Afgrøde slettet i 2004.", "Ialt: 1 afgrøde slettet",
                                       "Ialt: 1 forbrugsløbenummer justeret", "2 fejl fundet i databasen"));
        // Copied back to the member, and the dialog waits for the next member.
        EXPECT_THAT(Rows("select count(*) from M_MARKAFGR where MAF_ID = 9"), ElementsAre("0"));
        EXPECT_THAT(Rows("select MFB_ID, MFB_LOBENR from M_MARKFORBRUG where MFB_FORBRUGSPAKKE_ID = 2 "
                         "order by MFB_LOBENR"),
                    ElementsAre("2|1", "3|2", "5|3"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_THAT(Repair(dialog, "1234"), ElementsAre("0 fejl fundet i databasen"));
        QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    });
}

// The member's number stored with a trailing blank by another program: the orphan of 2003 goes,
// its sound twin of 2004 on the same crop and day stays, in the member's own file.
TEST_F(MendkitTest, ARepairDeletesTheOrphanAndKeepsItsTwinWithThePaddedKey) {
    Plant(M_N_DELING, test::NDistributionRow(2, 2003, test::D(2004, 3, 15)));
    Execute("update M_N_DELING set NDL_EJENDOM_ID = '1234 ' where NDL_HOSTAAR = 2003");
    Plant(M_N_DELING, test::NDistributionRow(2, 2004, test::D(2004, 3, 15)));
    RunMendkit([&](TKvModalPopupDialog1& dialog) {
        EXPECT_THAT(Repair(dialog, "1234"),
                    ElementsAre("NDeling slettet i 2003. Dato: 15-03-2004.", "Ialt: 1 NDdeling slettet",
                                "1 fejl fundet i databasen"));
        QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    });
    EXPECT_THAT(Rows("select NDL_HOSTAAR, '[' || NDL_EJENDOM_ID || ']', NDL_DATO from M_N_DELING"),
                ElementsAre("2004|[1234]|2004-03-15"));
}

// Whether or not the next run has anything to copy back.
TEST_F(MendkitTest, ACopyBackKilledInAnEarlierRunLeavesNothingAfterTheNext) {
    for (const bool faulty : {true, false}) {
        SCOPED_TRACE(faulty ? "a fault to repair" : "nothing to repair");
        // What a kill in the middle of the copy back leaves: a full-size temporary file of a
        // process that is gone.
        const pid_t gone = ::fork();
        if (gone == 0)
            ::_exit(0);
        ::waitpid(gone, nullptr, 0);
        const std::filesystem::path leftover =
            MemberFile().parent_path() / (".markdb.mdb." + std::to_string(gone) + "-2.tmp");
        std::filesystem::copy_file(MemberFile(), leftover);
        if (faulty)
            Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
        RunMendkit([&](TKvModalPopupDialog1& dialog) {
            EXPECT_THAT(Repair(dialog, "1234"), ::testing::Contains(faulty ? "Afgrøde slettet i 2004."
                                                                           : "0 fejl fundet i databasen"));
            QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
        });
        EXPECT_FALSE(std::filesystem::exists(leftover));
        EXPECT_THAT(Rows("select count(*) from M_MARKAFGR where MAF_ID = 9"), ElementsAre("0"));
    }
}

TEST_F(MendkitTest, ARunThatIsRolledBackSaysTheDatabaseIsUnchanged) {
    Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
    Plant(M_MARKFORBRUG, test::ConsumptionRow(9, 99, 1, 2003, 1));
    Execute("create trigger keep before delete on M_MARKFORBRUG begin select raise(abort, 'låst af test'); end");
    const std::string before = Bytes(MemberFile());
    // The data layer's box with the refusal comes in the middle of the run, and the progress
    // dialog does not get the activation back from it offscreen: both are answered as they show.
    std::vector<std::string> boxes;
    std::vector<std::string> lines;
    std::string heading;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<TKvMessageBox*>(window); box != nullptr && box->isVisible()) {
                boxes.push_back(box->txtCnt->Caption().toStdString());
                box->OkBut->click();
            } else if (auto* progress = qobject_cast<TRydOp*>(window);
                       progress != nullptr && progress->isVisible() && progress->CloseButton()->isEnabled()) {
                heading = progress->Heading()->Caption().toStdString();
                for (int i = 0; i < progress->List()->count(); ++i)
                    lines.push_back(progress->List()->item(i)->text().toStdString());
                kvtest::SaveCheckedPicture(progress, KV_MENDKIT_RENDER_DIR, "mendkit_rolled_back.png");
                progress->CloseButton()->click();
            }
        }
    });
    answer.start(50);
    RunMendkit([&](TKvModalPopupDialog1& dialog) {
        QTest::keyClicks(dialog.MemberEdit(), "1234");
        QTest::mouseClick(dialog.RepairButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(heading, "Databasen er uændret: rettelserne nedenfor blev ikke udført.");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Afgrøde slettet i 2004.");
    EXPECT_EQ(lines.back(), "Rettelsen blev afbrudt, og databasen er ikke ændret.");
    ASSERT_FALSE(boxes.empty());
    EXPECT_THAT(boxes.front(), ::testing::HasSubstr("låst af test"));
    EXPECT_EQ(Bytes(MemberFile()), before);
}

// A big repair: the window answers while it runs, and "Afbryd" pressed in the middle of it stops
// it with nothing changed.
TEST_F(MendkitTest, AfbrydStopsARunningRepairAndNothingIsChanged) {
    PlantOrphanCrops(12);
    const std::string before = Bytes(MemberFile());
    std::vector<std::string> lines;
    std::string heading;
    bool pressedWhileRunning = false;
    // The user presses "Afbryd" as soon as the running window lets him.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<TRydOp*>(window);
                progress != nullptr && progress->isVisible() && progress->AbortButton()->isEnabled()) {
                press.stop();
                pressedWhileRunning = !progress->Finished() && !progress->CloseButton()->isEnabled();
                QTest::mouseClick(progress->AbortButton(), Qt::LeftButton);
            }
    });
    press.start(5);
    RunMendkit([&](TKvModalPopupDialog1& dialog) {
        kvtest::WhenShown("TRydOp", [&](QWidget* window) {
            WhenFinished(*static_cast<TRydOp*>(window), [&](TRydOp& progress) {
                lines = ListedLines(progress);
                heading = progress.Heading()->Caption().toStdString();
                EXPECT_FALSE(progress.AbortButton()->isEnabled());
                QTest::mouseClick(progress.CloseButton(), Qt::LeftButton);
            });
        });
        QTest::keyClicks(dialog.MemberEdit(), "1234");
        QTest::mouseClick(dialog.RepairButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(pressedWhileRunning);
    EXPECT_EQ(heading, "Databasen er uændret: rettelserne nedenfor blev ikke udført.");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Afbrudt af brugeren.");
    EXPECT_EQ(lines.back(), "Rettelsen blev afbrudt, og databasen er ikke ændret.");
    EXPECT_LT(lines.size(), 4096u) << "stopped before the end";
    EXPECT_TRUE(Bytes(MemberFile()) == before) << "the member's file changed";
    EXPECT_THAT(Rows("select count(*) from M_MARKAFGR"), ElementsAre("4099"));
}

// While the repair runs the window answers, but only "Afbryd" acts: Escape, a close, "Luk" and a
// second "Reparér" neither end the window nor start another repair, and the repair goes on to its end.
TEST_F(MendkitTest, WhileARepairRunsNothingButAfbrydActs) {
    PlantOrphanCrops(12);
    std::vector<std::string> lines;
    bool tried = false;
    bool stayed = false;
    int windows = 0;
    QTimer meddle;
    TKvModalPopupDialog1* member = nullptr;
    QObject::connect(&meddle, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<TRydOp*>(window);
                progress != nullptr && progress->isVisible() && progress->AbortButton()->isEnabled()) {
                meddle.stop();
                QTest::keyClick(progress, Qt::Key_Escape);
                progress->close();
                QTest::mouseClick(progress->CloseButton(), Qt::LeftButton);
                member->btnOKClick();
                tried = true;
                stayed = progress->isVisible() && !progress->Finished();
                for (QWidget* other : QApplication::topLevelWidgets())
                    windows += qobject_cast<TRydOp*>(other) != nullptr && other->isVisible() ? 1 : 0;
            }
    });
    meddle.start(5);
    RunMendkit([&](TKvModalPopupDialog1& dialog) {
        member = &dialog;
        lines = Repair(dialog, "1234");
        QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(tried);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(windows, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "4096 fejl fundet i databasen");
    EXPECT_THAT(Rows("select count(*) from M_MARKAFGR"), ElementsAre("3"));
}

TEST_F(MendkitTest, TheProgressDialogCannotCloseBeforeTheRunEnds) {
    Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
    TRydop rydop({});
    ASSERT_TRUE(rydop.OpenRydop("1234"));
    TRydOp progress(nullptr, rydop);
    EXPECT_FALSE(progress.CloseButton()->isEnabled());
    bool canClose = true;
    progress.FormCloseQuery(&progress, canClose);
    EXPECT_FALSE(canClose);
    progress.Activated(true, true);
    EXPECT_TRUE(progress.CloseButton()->isEnabled());
    canClose = true;
    progress.FormCloseQuery(&progress, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(progress.List()->count(), 3);
    rydop.CloseRydop("1234");
}

TEST_F(MendkitTest, TheCaptionAndTheAboutBoxCarryTheProgramsVersion) {
    const std::string expected = "Korvane v1.0.0.0 VUVUDOZAVAV Databasereparationsværktøj - C";
    std::string about;
    RunMendkit([&](TKvModalPopupDialog1& dialog) {
        auto* form = static_cast<TKvRepair*>(dialog.parentWidget());
        EXPECT_EQ(form->windowTitle().toStdString(), expected);
        kvtest::WhenShown("TKvMessageBox", [&](QWidget* window) {
            auto* box = static_cast<TKvMessageBox*>(window);
            about = box->txtCnt->Caption().toStdString();
            box->OkBut->click();
        });
        MenuItem(dialog, "mmnuHjaelpOm")->trigger();
        QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(caption_, expected);
    EXPECT_EQ(about, expected);
    EXPECT_EQ(THintHandler::Pause(), 0);
    EXPECT_EQ(THintHandler::HidePause(), 10000);
}

TEST_F(MendkitTest, TheHelpMenuOpensTheContentsAndTheFinder) {
    std::string contents;
    std::string finder;
    RunMendkit([&](TKvModalPopupDialog1& dialog) {
        // Without a start file from the menu the field module's help file is not named: name one.
        const std::filesystem::path folder = NameHelpFile();
        std::ofstream(folder / "index.html") << "<html><head><title>Indhold</title></head><p>Forside</p></html>";
        std::ofstream(folder / "12.html") << "<html><head><title>Reparation</title></head></html>";
        MenuItem(dialog, "mmnuHjaelpIndhold")->trigger();
        ASSERT_NE(HelpWindow(), nullptr);
        contents = HelpWindow()->toPlainText().toStdString();
        MenuItem(dialog, "mmnuHjaelpSoeg")->trigger();
        finder = HelpWindow()->toPlainText().toStdString();
        HelpWindow()->close();
        SetApplicationHelpFile("");
        QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(contents, "Forside");
    EXPECT_THAT(finder, ::testing::HasSubstr("Emner"));
    EXPECT_THAT(finder, ::testing::HasSubstr("Indhold"));
    EXPECT_THAT(finder, ::testing::HasSubstr("Reparation"));
}

TEST_F(MendkitTest, AMemberWithoutDatabaseIsToldAndNothingIsCopied) {
    std::string info;
    RunMendkit([&](TKvModalPopupDialog1& dialog) {
        kvtest::WhenShown("TKvMessageBox", [&](QWidget* window) {
            auto* box = static_cast<TKvMessageBox*>(window);
            info = box->txtCnt->Caption().toStdString();
            box->OkBut->click();
        });
        QTest::keyClicks(dialog.MemberEdit(), "4321");
        QTest::mouseClick(dialog.RepairButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(info, "Medlemsnr. 4321 findes ikke");
    EXPECT_FALSE(std::filesystem::exists(WorkingFile()));
}

// Every member number the edit takes is a normal one: leaving it with Tab shows no warning.
TEST_F(MendkitTest, AMemberNumberIsLeftWithoutAWarning) {
    const kvtest::BoxesAnswered boxes;
    RunMendkit([&](TKvModalPopupDialog1& dialog) {
        dialog.MemberEdit()->setFocus();
        QTest::keyClicks(dialog.MemberEdit(), "1234");
        QTest::keyClick(dialog.MemberEdit(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), dialog.MemberEdit()) << "the Tab moved on";
        QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
}

// A member's file that is no field database is refused with its reason before anything is
// copied; a data source that cannot be opened shows the driver's diagnostics first.
TEST_F(MendkitTest, AnUnopenableDataSourceIsAnErrorAndEndsTheProgramWithACode) {
    const std::string sound = Bytes(MemberFile());
    const std::string refused = "Fejl: | Kunne ikke åbne ODBC-forbindelsen markdb: " + MemberFile().string();
    const struct {
        const char* what;
        std::string file;               // the member's file
        bool dataSourceNowhere;         // the data source names a folder that does not exist
        std::vector<std::string> boxes; // each the start of a box's caption and text
    } cases[] = {
        {"a text file", "ikke en database\r\n", false, {refused + " er ikke en database."}},
        {"one byte", "S", false, {refused + " er ikke en database."}},
        {"a data source that cannot be opened",
         sound,
         true,
         {"Fejl | ODBC RETCODE: SQL_ERROR", "Fejl: | Kunne ikke åbne ODBC-forbindelsen markdb."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(MemberFile(), std::ios::binary | std::ios::trunc) << c.file;
        std::filesystem::remove(WorkingFile());
        if (c.dataSourceNowhere)
            WriteConfig(SQLiteConnectString(root_ / "nowhere" / "markdb.mdb"));
        const std::string before = Bytes(MemberFile());
        std::vector<std::string> boxes;
        std::function<void()> answerBoxes = [&] {
            kvtest::WhenShown("TKvMessageBox", [&](QWidget* window) {
                auto* box = static_cast<TKvMessageBox*>(window);
                boxes.push_back(box->windowTitle().toStdString() + " | " +
                                box->txtCnt->Caption().toStdString());
                box->OkBut->click();
                if (boxes.size() < c.boxes.size())
                    answerBoxes();
            });
        };
        RunMendkit(
            [&](TKvModalPopupDialog1& dialog) {
                answerBoxes();
                QTest::keyClicks(dialog.MemberEdit(), "1234");
                QTest::mouseClick(dialog.RepairButton(), Qt::LeftButton);
            },
            1);
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i].substr(0, c.boxes[i].size()), c.boxes[i]);
        EXPECT_TRUE(Bytes(MemberFile()) == before) << "the member's file changed";
        if (!c.dataSourceNowhere) {
            EXPECT_FALSE(std::filesystem::exists(WorkingFile())) << "copied";
        }
        WriteConfig();
    }
}

TEST_F(MendkitTest, WithDashHF1PutsTheHelpContextOnTheClipboard) {
    InitProgramSwitches({"-H"});
    QApplication::clipboard()->clear();
    RunMendkit([&](TKvModalPopupDialog1& dialog) {
        dialog.MemberEdit()->setFocus();
        QTest::keyClick(dialog.MemberEdit(), Qt::Key_F1);
        // The edit has no page of its own: its dialog's.
        EXPECT_NE(dialog.HelpContext(), 0u);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), std::to_string(dialog.HelpContext()));
        QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    });
    FinishProgramSwitches();
}

// Every window and box Mendkit can show, on member 1234 with faults to repair: shown as the
// program shows it, layout-checked and pictured.
TEST_F(MendkitTest, EveryWindowIsLegible) {
    using kvtest::WindowCheck;
    Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
    Plant(M_MARKFORBRUG, test::ConsumptionRow(5, 2, 2, 2004, 5));
    // The framework boxes that show next, one a check, each answered with its first button.
    std::function<void(std::vector<WindowCheck>)> checkBoxes =
        [&checkBoxes](std::vector<WindowCheck> checks) {
            kvtest::WhenShown("TKvMessageBox", [&checkBoxes, checks](QWidget* window) {
                checks.front()(window);
                if (checks.size() > 1)
                    checkBoxes(std::vector<WindowCheck>(checks.begin() + 1, checks.end()));
                static_cast<TKvMessageBox*>(window)->OkBut->click();
            });
        };
    const auto checkBox = [&](const WindowCheck& check) { checkBoxes({check}); };
    // A box that is answered without a check.
    const WindowCheck pass = [](QWidget*) {};
    // A data source that cannot be opened: the data layer's box with the driver's diagnostics,
    // then the program's error box, which ends the program. A member's file that is no database:
    // the error box with the reason. Both are put back afterwards.
    const auto checkUnopenable = [&](const WindowCheck& diagnostics, const WindowCheck& error) {
        WriteConfig(SQLiteConnectString(root_ / "nowhere" / "markdb.mdb"));
        RunMendkit(
            [&](TKvModalPopupDialog1& dialog) {
                checkBoxes({diagnostics, error});
                QTest::keyClicks(dialog.MemberEdit(), "1234");
                QTest::mouseClick(dialog.RepairButton(), Qt::LeftButton);
            },
            1);
        WriteConfig();
    };
    const auto checkNoDatabase = [&](const WindowCheck& error) {
        const std::string bytes = Bytes(MemberFile());
        std::ofstream(MemberFile(), std::ios::binary | std::ios::trunc) << "ikke en database\r\n";
        RunMendkit(
            [&](TKvModalPopupDialog1& dialog) {
                checkBox(error);
                QTest::keyClicks(dialog.MemberEdit(), "1234");
                QTest::mouseClick(dialog.RepairButton(), Qt::LeftButton);
            },
            1);
        std::ofstream(MemberFile(), std::ios::binary | std::ios::trunc) << bytes;
    };
    // The progress dialog over a tidy-up of member 1234, checked once the run is over.
    const auto checkProgress = [](const WindowCheck& check) {
        TRydop rydop({});
        ASSERT_TRUE(rydop.OpenRydop("1234"));
        {
            TRydOp progress(nullptr, rydop);
            progress.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return progress.Finished(); }, 20000));
            check(&progress);
        }
        rydop.CloseRydop("1234");
    };
    const std::vector<kvtest::WindowCase> cases{
        {"mendkit_window_main.png",
         [&](const WindowCheck& check) {
             RunMendkit([&](TKvModalPopupDialog1& dialog) {
                 check(dialog.parentWidget());
                 QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
             });
         }},
        {"mendkit_window_member.png",
         [&](const WindowCheck& check) {
             RunMendkit([&](TKvModalPopupDialog1& dialog) {
                 check(&dialog);
                 QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
             });
         }},
        {"mendkit_window_progress.png", checkProgress},
        {"mendkit_window_rolled_back.png",
         [&](const WindowCheck& check) {
             Plant(M_MARKFORBRUG, test::ConsumptionRow(9, 99, 1, 2003, 1));
             Execute(
                 "create trigger keep before delete on M_MARKFORBRUG begin select raise(abort, 'låst'); end");
             // The data layer's box with the refusal comes in the middle of the run.
             checkBox(pass);
             checkProgress(check);
             Execute("drop trigger keep");
         }},
        {"mendkit_window_about.png",
         [&](const WindowCheck& check) {
             RunMendkit([&](TKvModalPopupDialog1& dialog) {
                 checkBox(check);
                 MenuItem(dialog, "mmnuHjaelpOm")->trigger();
                 QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
             });
         }},
        {"mendkit_window_no_member.png",
         [&](const WindowCheck& check) {
             RunMendkit([&](TKvModalPopupDialog1& dialog) {
                 checkBox(check);
                 QTest::keyClicks(dialog.MemberEdit(), "4321");
                 QTest::mouseClick(dialog.RepairButton(), Qt::LeftButton);
                 QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
             });
         }},
        {"mendkit_window_help.png",
         [&](const WindowCheck& check) {
             RunMendkit([&](TKvModalPopupDialog1& dialog) {
                 std::ofstream(NameHelpFile() / "index.html")
                     << "<html><head><title>Indhold</title></head><p>Reparation af databasen</p></html>";
                 MenuItem(dialog, "mmnuHjaelpSoeg")->trigger();
                 check(HelpWindow());
                 HelpWindow()->close();
                 SetApplicationHelpFile("");
                 QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
             });
         }},
        {"mendkit_window_database_diagnostics.png",
         [&](const WindowCheck& check) { checkUnopenable(check, pass); }},
        {"mendkit_window_database_error.png",
         [&](const WindowCheck& check) { checkUnopenable(pass, check); }},
        {"mendkit_window_no_database.png", checkNoDatabase},
    };
    kvtest::CheckEachWindow(cases, std::string(KV_MENDKIT_RENDER_DIR) + "/windows");
}

} // namespace
} // namespace kv
