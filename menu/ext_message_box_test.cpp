// The extended message box: its button row, its answers, and batch mode.
#include "menu/ext_message_box.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <fstream>
#include <sstream>

#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/test_application.h"
#include "framework/forms/help_viewer.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/show_active.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Checks the box in three ways: by its geometry and flags straight after construction, by showing
// it or running it modally with a press, and through the two free functions in batch mode. The
// expected positions repeat the layout's numbers (520, 64, 8 and the margin of 13) as literals, so
// a change to the layout has to be made here as well. The batch and help tests alter settings
// shared by the whole process and put them back before they check the outcome.
TEST(ExtMessageBox, ButtonsLineUpFromTheRightAndAThirdOrHelpMovesTheRowLeft) {
    TExtMessageBox two("Spørgsmål", "Slette medlem?", "Ja", "Nej", "", false, 2, 2, 0);
    // The box is not shown here, so isVisible would be false for every button; isHidden tells
    // which ones the constructor left out.
    EXPECT_FALSE(two.Button(1)->isHidden());
    EXPECT_TRUE(two.Button(3)->isHidden());
    EXPECT_TRUE(two.HelpButton()->isHidden());
    // QRect::right() is the last pixel inside, hence the + 1. The edge is 443 + 64 = 507, which is
    // the margin of 5 plus the gap of 8 that follows the last button too.
    EXPECT_EQ(two.Button(2)->geometry().right() + 1, 520 - 13);
    EXPECT_EQ(two.Button(2)->x() - two.Button(1)->x(), 64 + 8);
    EXPECT_TRUE(two.Button(2)->Cancel());
    EXPECT_FALSE(two.Button(1)->Cancel());

    TExtMessageBox help("Spørgsmål", "Slette medlem?", "Ja", "Nej", "", false, 1, 0, 42);
    // Help joins the row last and takes one standard width and gap, so button 1 moves from 371 to
    // 299.
    EXPECT_EQ(help.Button(1)->x(), two.Button(1)->x() - (64 + 8));
    EXPECT_FALSE(help.HelpButton()->isHidden());
    EXPECT_FALSE(help.Button(2)->Cancel());

    TExtMessageBox longText("x", std::string(2000, 'a') + " slut", "OK", "", "", true, 1, 0, 0);
    // The buttons' top is the text height plus 36, so more than 60 means a text taller than 24
    // pixels.
    EXPECT_GT(longText.Button(1)->y(), 60) << "a long text makes the box taller, the buttons stay below it";
    // Holds by the 2 pixels the check box is set below the top of the buttons.
    EXPECT_GT(longText.CheckBox()->y(), longText.Button(1)->y());
}

// A caption wider than the standard button widens its own button alone; the row still ends at the
// right margin, eight pixels between buttons, and every caption fits.
TEST(ExtMessageBox, ALongCaptionWidensItsButtonAndTheRowStillEndsAtTheRightMargin) {
    TExtMessageBox box("Programopdatering", "Installationen findes ikke.", "OK", "Spring over", "Afbryd",
                       false, 1, 3, 0);
    // The short caption keeps the standard width although its neighbour grows.
    EXPECT_EQ(box.Button(1)->width(), 64);
    EXPECT_GT(box.Button(2)->width(), 64);
    EXPECT_EQ(box.Button(3)->geometry().right() + 1, 520 - 13);
    EXPECT_EQ(box.Button(2)->x() - box.Button(1)->geometry().right() - 1, 8);
    EXPECT_EQ(box.Button(3)->x() - box.Button(2)->geometry().right() - 1, 8);
    EXPECT_TRUE(kvtest::LayoutProblems(&box).empty());
}

// The box as the member list and the program update show it: the question is drawn above the
// buttons, and every caption fits.
TEST(ExtMessageBox, TheTextIsDrawnAndEveryCaptionFits) {
    struct Case {
        const char* picture;
        const char* text;
        const char* btn1;
        const char* btn2;
    };
    const Case cases[] = {
        {"ext_message_box_member.png",
         "Du er ved at slette ejendom: 1001, Demogården. Ved sletning af ejendom slettes ALLE data for den "
         "pågældende ejendom i alle fagområder. Vil du fortsætte?",
         "Ja", "Nej"},
        {"ext_message_box_update.png", "Programmet kan ikke finde installation til Korvane under: /mnt/opdatering",
         "Prøv igen", "Afbryd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        TExtMessageBox box("Spørgsmål", c.text, c.btn1, c.btn2, "", false, 1, 2, 0);
        kvtest::ShowAndWaitActive(&box);
        // Found by the object name the constructor gives it, as the box has no accessor for its
        // label. Renaming it there breaks this lookup.
        const auto* text = box.findChild<TKvLabel*>("txtCnt");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Caption().toStdString(), c.text);
        const QImage picture = kvtest::SaveCheckedPicture(&box, KV_MENU_RENDER_DIR, c.picture);
        // Dark text pixels in the text's area, above the buttons.
        int dark = 0;
        // Cutting the area to the picture keeps every pixel read inside the image.
        const QRect area = text->geometry() & QRect(QPoint(0, 0), picture.size());
        // bottom() and right() belong to the rectangle, hence <= in both loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
        // Asks for more than 100 pixels with a grey value below 100, so a few stray dark ones do
        // not pass for text.
        EXPECT_GT(dark, 100) << "the text is drawn";
    }
}

TEST(ExtMessageBox, ThePressedButtonsNumberAndNoneWhenClosed) {
    TExtMessageBox box("Opdatering", "Prøv igen?", "Prøv igen", "Afbryd", "", false, 1, 2, 0);
    // Queued before ShowModal, which does not return until the box ends; the timer fires once the
    // modal event loop runs.
    QTimer::singleShot(0, [&] { box.Button(2)->click(); });
    box.ShowModal();
    EXPECT_EQ(box.Result(), 2);

    TExtMessageBox closed("Opdatering", "Prøv igen?", "Prøv igen", "Afbryd", "", false, 1, 2, 0);
    QTimer::singleShot(0, [&] { closed.close(); });
    closed.ShowModal();
    // No answer handler ran, so result_ still has its initial 0.
    EXPECT_EQ(closed.Result(), 0);
}

TEST(ExtMessageBox, TheHelpButtonShowsTheBoxsHelpPageAndLeavesTheBoxOpen) {
    kvtest::TempFolder temp{"kv_extbox_help_"};
    std::filesystem::create_directories(temp.Path() / "HELP" / "menu");
    // The page's place follows from the help file's name and the context: menu.HLP and 4711 lead
    // to menu/4711.html beside it.
    std::ofstream(temp.Path() / "HELP" / "menu" / "4711.html") << "<p>Hjælp til medlemmer</p>";
    SetApplicationHelpFile((temp.Path() / "HELP" / "menu.HLP").string());
    TExtMessageBox box("Medlem", "Slette?", "Ja", "Nej", "", false, 2, 2, 4711);
    // Shown without a modal loop, so the test can press help itself and go on.
    box.show();
    box.HelpButton()->click();
    // Reset before the assertion below, which leaves the test at once when it fails and would
    // otherwise keep the path set for later tests.
    SetApplicationHelpFile("");
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_EQ(HelpWindow()->Page(), temp.Path() / "HELP" / "menu" / "4711.html");
    EXPECT_EQ(box.Result(), 0) << "help answers nothing";
    HelpWindow()->close();
}

TEST(ExtMessageBox, BatchModeLogsAndAnswersTheDefaultButton) {
    kvtest::TempFolder temp{"kv_extbox_"};
    const std::string log = (temp.Path() / "batch.log").string();
    setenv("KORVANE_BATCH_LOG", log.c_str(), 1);
    InitProgramSwitches({"-C"});
    EXPECT_EQ(ExtMessageDlg("Medlem", "Slette?", "Ja", "Nej", "", 2, 2, 0), 2);
    EXPECT_EQ(ExtMessageDlg("Medlem", "Slette?", "Ja", "Nej", "", 7, 2, 0), 1) << "7 counts as 1";
    // With the flag already set the call returns before the batch branch, which is why its text
    // must be absent from the log.
    bool dontShow = true;
    EXPECT_EQ(ExtMessageBox("Advarsel", "Ikke igen", "OK", "", "", dontShow, 1, 0, 0), 1);
    FinishProgramSwitches();
    ResetProgramSwitches();
    unsetenv("KORVANE_BATCH_LOG");
    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Message <Medlem: Slette?> : Svar = Nej"), std::string::npos) << text.str();
    // This line comes from the call with default 7, which was answered and logged as button 1.
    EXPECT_NE(text.str().find("Message <Medlem: Slette?> : Svar = Ja"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("Ikke igen"), std::string::npos) << "an answer not shown again is not logged";
}

} // namespace
} // namespace kv
