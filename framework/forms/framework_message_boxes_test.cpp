// The forms take over the lower layers' hooks: boxes, exceptions, help, menu commands, queries.
#include "framework/forms/framework_message_boxes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/module_keys.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_layer.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/test_application.h"
#include "framework/forms/forms_test_doubles.h"
#include "framework/forms/help_viewer.h"
#include "platform/code_page.h"

namespace kvtest {
namespace {

using namespace kv;

// Checks the installed hooks by calling them as the lower layers would and reading what comes out:
// lines in a batch log, trace lines, a help window or a click count. The fixture starts the
// program switches with "-c", under which the boxes are written to the log with their answer.
// Hooks and switches are shared by the whole program, so TearDown puts them back after each test.
// The main form double here notes the menu items offered to it and takes them or not as the test
// chooses.
class MenuTakingMainForm : public TestMainForm {
public:
    bool HandleMenuCommand(QAction* item) override {
        taken.push_back(item);
        return take;
    }
    bool take = false;
    std::vector<QAction*> taken;
};

class FrameworkHooksTest : public ::testing::Test {
protected:
    // The log's path goes into the environment first, so that whatever opens the log later finds
    // the one in this test's own folder.
    void SetUp() override {
        log_ = folder_.Path() / "batch.log";
        setenv("KORVANE_BATCH_LOG", log_.c_str(), 1);
        InitProgramSwitches({"-c"});
        InstallFrameworkMessageBoxes();
    }
    void TearDown() override {
        ResetProgramSwitches();
        ResetMessageHooks();
        ResetFrameworkHooks();
        ResetMainFormQueries();
        // The ODBC layer has no reset of its own in use here, so its two members are set back one
        // by one.
        ODBCLayer().Translate = StripTranslationPrefix;
        ODBCLayer().GetODBCConnectString = nullptr;
        unsetenv("KORVANE_BATCH_LOG");
    }
    std::string Log() const {
        // Binary mode keeps the \r\n that the expected texts contain. The log is in code page 1252
        // and is turned into UTF-8 to compare with the literals here.
        std::ifstream in(log_, std::ios::binary);
        return Cp1252ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    TempFolder folder_;
    std::filesystem::path log_;
};

TEST_F(FrameworkHooksTest, TheLowerLayersMessagesBecomeTheSuitesBoxes) {
    KvError("Databasen er låst.");
    MessageHooks().warning("ODBC", "Driveren mangler.");
    FrameworkHooks().information("Det er ikke tilladt.");
    // The application's name becomes the caption of the exception box, as the line "Mark: Original
    // error: x" shows. It is cleared again below because it outlives the test.
    QCoreApplication::setApplicationName("Mark");
    FrameworkHooks().applicationException(std::make_exception_ptr(EKvFatalErr("Original error: x")));
    QCoreApplication::setApplicationName(QString());
    // The system error throws and adds no line to the log; the expected text ends with the box
    // before it.
    EXPECT_THROW(KvSysError("Tabel mangler"), EKvFatalErr);
    EXPECT_EQ(Log(), ">>> Start\r\n"
                     "Message <Fejl: Databasen er låst.> : Svar = OK/Ja/Fortsæt\r\n"
                     "Message <ODBC: Driveren mangler.> : Svar = OK/Ja/Fortsæt\r\n"
                     "Message <Information: Det er ikke tilladt.> : Svar = OK/Ja/Fortsæt\r\n"
                     "Message <Mark: Original error: x> : Svar = OK/Ja/Fortsæt\r\n");
}

TEST_F(FrameworkHooksTest, SysErrorsAreTracedAndTheOdbcLayerTranslates) {
    TraceCapture trace;
    EXPECT_THROW(KvSysError("Tabel mangler"), EKvFatalErr);
    EXPECT_TRUE(trace.Has("KvSysError: Tabel mangler"));
    EXPECT_EQ(ODBCLayer().Translate("¤0 ODBC fejl"), "ODBC fejl");
    // Checks only that a function is installed. Calling it would need a configuration to read.
    EXPECT_TRUE(static_cast<bool>(ODBCLayer().GetODBCConnectString));
}

TEST_F(FrameworkHooksTest, HelpRequestsOfTheControlsOpenTheHelpWindow) {
    FrameworkHooks().help(17, "Liste");
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    // The help window does not belong to the test, so it is closed here rather than left open for
    // the next one.
    HelpWindow()->close();
}

TEST_F(FrameworkHooksTest, AMainMenuCommandIsOfferedToTheMainFormBeforeItClicks) {
    MenuTakingMainForm mainForm;
    TKvMenuItem item("Gem");
    item.setObjectName("mnuGem");
    int clicks = 0;
    item.OnClick = [&](QObject*) { ++clicks; };
    struct Case {
        bool take;
        int clicks;
        bool clickLine;
    };
    // When the main form declines, the item clicks once and the trace says so; when it takes the
    // item, there is neither click nor line. The item counts as done both times.
    const Case cases[] = {{false, 1, true}, {true, 0, false}};
    for (const Case& c : cases) {
        clicks = 0;
        mainForm.take = c.take;
        TraceCapture trace;
        EXPECT_TRUE(FrameworkHooks().menuCommand(&item));
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(trace.Has("MenuItem Click"), c.clickLine);
        EXPECT_TRUE(trace.Has("End MenuItem"));
        EXPECT_TRUE(trace.Has("L " + std::to_string(item.Command()) + " mnuGem"));
    }
    // Both rounds reached the main form, the declined one included.
    EXPECT_EQ(mainForm.taken.size(), 2u);
}

// Before connecting and after disconnecting, the module key is eight question marks and a start
// option is empty. In between, module number 3 gives "mark" and option 2 gives the double's
// "option2".
TEST_F(FrameworkHooksTest, TheMainFormAnswersTheGeneralLibrarysQuestionsWhileConnected) {
    EXPECT_EQ(CurrentModuleKey(), "????????");
    {
        TestMainForm mainForm;
        mainForm.moduleNumber = 3;
        ConnectMainFormQueries();
        EXPECT_EQ(CurrentModuleKey(), "mark");
        EXPECT_EQ(GetMainFormText(2), "option2");
        // Disconnected before the block ends, so the queries are gone before the main form is
        // destroyed.
        DisconnectMainFormQueries();
    }
    EXPECT_EQ(CurrentModuleKey(), "????????");
    EXPECT_EQ(GetMainFormText(2), "");
}

} // namespace
} // namespace kvtest
