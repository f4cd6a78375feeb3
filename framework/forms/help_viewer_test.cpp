// Help: the pages a help file stands for, the form's help contexts and the help-context hints.
#include "framework/forms/help_viewer.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <fstream>
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_group_panel.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/test_application.h"
#include "framework/controls/virtual_keys.h"
#include "framework/forms/forms_test_doubles.h"
#include "framework/forms/kv_basis_form.h"

namespace kvtest {
namespace {

using namespace kv;

// Runs the help calls against a temporary folder. SetUp writes 532.html and names the help file; a
// test adds pages with Page, asks for help by function or through a form, and reads from
// HelpWindow() or HelpPageFor what was found. The help file and the program switches outlive a
// single test, so TearDown puts them back.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is in lower case and the file name below in capitals, so finding it needs a
        // match without regard to case.
        folder_ = std::filesystem::path(temp_.Path()) / "HELP" / "mark";
        std::filesystem::create_directories(folder_);
        Page("532.html", "<p>Emne 532</p>");
        // The part from ">" on must be cut off before the name is used.
        SetApplicationHelpFile((temp_.Path() / "HELP" / "MARK.HLP").string() + ">CONTSEC");
    }
    void TearDown() override {
        SetApplicationHelpFile("");
        ResetProgramSwitches();
    }
    // The temporary stream closes at the end of the statement, so the page is complete on disk
    // when a test looks for it.
    void Page(const char* name, const char* html) { std::ofstream(folder_ / name) << html; }

    TempFolder temp_;
    std::filesystem::path folder_;
};

TEST_F(HelpTest, AContextShowsItsPageOrTheIndexOrNothing) {
    EXPECT_EQ(ApplicationHelpFile(), (temp_.Path() / "HELP" / "MARK.HLP").string());
    EXPECT_EQ(HelpFolderOf(ApplicationHelpFile()), folder_) << "found without regard to case";
    EXPECT_EQ(HelpPageFor(ApplicationHelpFile(), 532), folder_ / "532.html");
    // Neither 7.html nor index.html is there yet.
    EXPECT_EQ(HelpPageFor(ApplicationHelpFile(), 7), std::filesystem::path());
    Page("index.html", "<p>Indhold</p>");
    EXPECT_EQ(HelpPageFor(ApplicationHelpFile(), 7), folder_ / "index.html");
    EXPECT_EQ(HelpPageFor("", 532), std::filesystem::path());
}

TEST_F(HelpTest, TheContentsShowTheIndexPageAndTheFinderEveryPageByItsTitle) {
    // Would be shown if the contents were taken for context 0.
    Page("0.html", "<p>Ikke indholdet</p>");
    Page("index.html", "<html><head><title>Indhold</title></head><p>Indhold</p></html>");
    Page("7.html", "<html><head><TITLE> Gødning &amp; kalk </TITLE></head></html>");
    Page("notes.txt", "no page");
    ShowHelpCommand(THelpCommand::Contents);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->Page(), folder_ / "index.html");

    ShowHelpCommand(THelpCommand::Finder);
    EXPECT_EQ(HelpWindow()->Page(), std::filesystem::path());
    const std::string shown = HelpWindow()->toPlainText().toStdString();
    // 0 and 532 come from file names, the other two from titles; notes.txt is left out for its
    // extension, and digits sort before letters.
    const std::vector<std::string> expected = {"0", "532", "Gødning & kalk", "Indhold"};
    std::vector<std::string> titles;
    for (const auto& [title, page] : HelpTopics(ApplicationHelpFile()))
        titles.push_back(title);
    EXPECT_EQ(titles, expected);
    for (const char* title : {"Emner", "532", "Gødning & kalk", "Indhold"})
        EXPECT_NE(shown.find(title), std::string::npos) << title;
    const QString html = HelpWindow()->toHtml();
    EXPECT_TRUE(html.contains(QUrl::fromLocalFile(QString::fromStdString((folder_ / "7.html").string()))
                                  .toString(QUrl::FullyEncoded)));

    // A help file without pages: both commands say so.
    SetApplicationHelpFile((temp_.Path() / "HELP" / "NONE.HLP").string());
    // There is no folder for NONE, so the finder has no topics and takes the same way as the
    // contents.
    for (THelpCommand command : {THelpCommand::Contents, THelpCommand::Finder}) {
        ShowHelpCommand(command);
        EXPECT_EQ(HelpWindow()->toPlainText().toStdString(),
                  "Ingen hjælp til dette emne.\nHjælpesiderne følger ikke med systemet.");
    }
}

TEST_F(HelpTest, AControlsContextIsAnOffsetInItsFormsRange) {
    TKvBasisForm form;
    form.setObjectName("HelpForm");
    form.SetHelpContext(512);
    auto* edit = new TestControl(&form, "Edit");
    auto* panel = MakeNamed<TKvGroupPanel>(&form, "Panel");
    auto* inPanel = new TestControl(panel, "InPanel");
    // Added to the form's 512 this gives 532, the page from SetUp.
    edit->SetHelpContext(20);
    panel->SetHelpContext(5);
    form.show();
    ProcessPosted();

    form.HelpRequest(edit);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_EQ(HelpWindow()->Page(), folder_ / "532.html");

    form.HelpRequest(inPanel); // no context of its own: its panel's, 5 + 512
    // 517 has no page yet and the folder no index page, so nothing is found until 517.html is
    // written.
    EXPECT_EQ(HelpWindow()->Page(), std::filesystem::path());
    Page("517.html", "<p>Panelet</p>");
    form.HelpRequest(inPanel);
    EXPECT_EQ(HelpWindow()->Page(), folder_ / "517.html");

    // Out of range: 256 is refused too, in the last test. The message gives 300 in hexadecimal,
    // $12C.
    edit->SetHelpContext(300);
    try {
        form.HelpRequest(edit);
        FAIL() << "no exception";
    } catch (const EKvNonFatalErr& e) {
        EXPECT_STREQ(e.what(), "Component Edit in Form HelpForm has illegal HelpContext: $12C");
    }
    edit->SetHelpContext(20);
    edit->setFocus();
    EXPECT_EQ(CPerform(&form, KV_FORMKEY, VK_F1, 0), 0) << "F1 asks for help";
}

TEST_F(HelpTest, InHelpContextModeHintsShowTheContexts) {
    // Must come before AfterConstruction, which makes the hints when the switch is on.
    InitProgramSwitches({"-H"});
    TKvBasisForm form;
    form.SetHelpContext(512);
    auto* edit = new TestControl(&form, "Edit");
    edit->SetHelpContext(20);
    form.AfterConstruction();
    EXPECT_EQ(form.toolTip().toStdString(), "512 - $200");
    // The control's own 20 is $14, and 512 + 20 = 532 is $214.
    EXPECT_EQ(edit->toolTip().toStdString(), "20 / 532 - $14 / $214");

    TKvBasisForm bad;
    bad.setObjectName("Bad");
    auto* wrong = new TestControl(&bad, "Wrong");
    wrong->SetHelpContext(256);
    EXPECT_THROW(bad.AfterConstruction(), EKvNonFatalErr);
}

} // namespace
} // namespace kvtest
