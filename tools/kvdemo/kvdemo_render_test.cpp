// Renders the demonstration form and a message box to PNG files for a person to look at, and
// checks that the pictures show something.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/controls/test_application.h"
#include "framework/forms/kv_message_box.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/grids/prop_sheet_grid.h"
#include "framework/grids/property_sheet_dialog.h"
#include "framework/testing/when_shown.h"
#include "tools/kvdemo/demo_forms.h"
#include "tools/kvdemo/gallery_form.h"
#include "tools/kvdemo/registration_form.h"

namespace {

using namespace kv;

// The suite's texts measure alike everywhere only at 96 dpi.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

// Runs the event loop a few rounds, since handling one event may queue others, such as a layout
// followed by a paint.
void ProcessPosted() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The folder comes from the build as a macro. create_directories accepts a folder that is already
// there and throws when it cannot make one, which fails the test before a file is written.
std::filesystem::path OutputFolder() {
    std::filesystem::path folder = KV_DEMO_OUTPUT_DIR;
    std::filesystem::create_directories(folder);
    return folder;
}

// A picture that is not one flat colour: the form's background, its texts and buttons.
int ColourCount(const QImage& image) {
    std::set<QRgb> colours;
    // Looks at every second pixel both ways, a quarter of the picture: 640 by 500 gives 320 * 250
    // = 80,000 samples. A one-pixel line on an odd row or column goes unseen, so the count is a
    // lower bound.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

// Saves a widget's picture after checking that it has more than leastColours colours, so the
// default of 8 asks for at least 9. The ASSERT lines need a void function and leave only this one:
// the calling test carries on after a failure here.
void Save(QWidget* window, const char* name, int leastColours = 8) {
    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // grab() gives device pixels while size() is in logical ones, so the two agree only at a
    // device pixel ratio of 1.
    EXPECT_EQ(image.size(), window->size());
    EXPECT_GT(ColourCount(image), leastColours) << name << " looks blank";
    const std::filesystem::path file = OutputFolder() / name;
    // The format is named outright, so it does not depend on the file name's ending.
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
    std::cout << "rendered " << file.string() << '\n';
}

TEST(KvDemoRender, TheDemoFormAndAMessageBoxAsAUserSeesThem) {
    // Stops here if the environment variable could not be set, rather than saving pictures with
    // texts of other sizes.
    ASSERT_TRUE(fontDpiPinned);
    kvdemo::TDemoForm form;
    form.show();
    ProcessPosted();
    ASSERT_TRUE(form.Initialised());
    EXPECT_TRUE(form.messageButton->isVisible());
    Save(&form, "kvdemo_form.png");

    // The boxes and the dialog are opened with show(), which returns at once, so the test can take
    // their pictures without anyone having to answer them.
    TKvMessageBox box("Spørgsmål", kbQuestion,
                      "Skal ændringerne i markplanen gemmes, før programmet lukkes? Svarer du nej, går "
                      "ændringerne tabt.");
    box.show();
    ProcessPosted();
    ASSERT_TRUE(box.CanBut->isVisible());
    Save(&box, "kvdemo_message_box.png");

    TKvMessageBox onceBox("Information", kbInformationOnce, "Husk at gemme markplanen, før du lukker.");
    onceBox.show();
    ProcessPosted();
    // This kind of box is told from the question above by its option check box, so that is what
    // must be visible before the picture is taken.
    ASSERT_TRUE(onceBox.chkOption->isVisible());
    Save(&onceBox, "kvdemo_once_box.png");

    kvdemo::TDemoDialog dialog(&form);
    dialog.show();
    ProcessPosted();
    Save(&dialog, "kvdemo_dialog.png");
}

// Returns the picture as a QImage because its comparison looks at size and pixels, which the
// checks of control states below rely on.
QImage Picture(QWidget* control) {
    return control->grab().toImage();
}

TEST(KvDemoRender, TheControlGalleryAsAUserSeesIt) {
    ASSERT_TRUE(fontDpiPinned);
    kvdemo::TDemoForm form;
    form.show();
    ProcessPosted();
    QTest::mouseClick(form.galleryButton, Qt::LeftButton);
    ProcessPosted();
    kvdemo::TGalleryForm* gallery = nullptr;
    // The test has no pointer to the gallery, so it looks among the application's top-level
    // windows. The cast picks the class, and isVisible() passes over an instance that is hidden or
    // closed.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<kvdemo::TGalleryForm*>(window); found != nullptr && found->isVisible())
            gallery = found;
    }
    ASSERT_NE(gallery, nullptr) << "the button opens the gallery";
    ProcessPosted();
    // The note book, banner and buttons are looked at only once the form reports that it is
    // initialised, as their pages are read through pointers.
    ASSERT_TRUE(gallery->Initialised());
    EXPECT_NE(gallery->noteBook->ActivePageForm(), nullptr) << "a page form in the note book";
    EXPECT_NE(gallery->banner->ActivePageForm(), nullptr) << "a page form in the banner pages";
    EXPECT_TRUE(gallery->latched->Down());
    // The forms made on the way place their focus; the gallery shows its focused edit.
    ASSERT_TRUE(CSetFocus(gallery->focusedEdit, true));
    ProcessPosted();
    EXPECT_EQ(CurrentControl(), gallery->focusedEdit);
    Save(gallery, "kvdemo_gallery.png");
    for (QWidget* sample : gallery->samples) {
        const std::string className = sample->metaObject()->className();
        // Names the file by the class without its namespace: in "kv::TKvCheckBox" the last colon
        // is at 3, so the name starts at 4 and gives "gallery_TKvCheckBox.png". Without a colon
        // rfind gives npos, npos + 1 wraps to 0 and the whole name is used. Two samples of one
        // class would write the same file.
        const std::string name = "gallery_" + className.substr(className.rfind(':') + 1) + ".png";
        // A single control has few colours, so three are enough here instead of the nine asked of
        // a whole window.
        Save(sample, name.c_str(), 2);
    }

    // Each pair shows one kind of control in two states; equal pictures would mean that the state
    // is not drawn.
    EXPECT_NE(Picture(gallery->checkedBox), Picture(gallery->uncheckedBox)) << "checked and unchecked";
    EXPECT_NE(Picture(gallery->latched), Picture(gallery->up)) << "latched and up";
    EXPECT_NE(Picture(gallery->enabledEdit), Picture(gallery->disabledEdit)) << "enabled and disabled";
    gallery->close();
    ProcessPosted();
}

TEST(KvDemoRender, TheRegistrationPageWithAnEditorOpen) {
    ASSERT_TRUE(fontDpiPinned);
    kvdemo::TDemoForm form;
    form.show();
    ProcessPosted();
    QTest::mouseClick(form.registrationButton, Qt::LeftButton);
    ProcessPosted();
    kvdemo::TRegistrationForm* page = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<kvdemo::TRegistrationForm*>(window);
            found != nullptr && found->isVisible())
            page = found;
    }
    ASSERT_NE(page, nullptr) << "the button opens the registration page";
    TKvTableGrid& grid = *page->grid;
    // repaint() paints at once, where update() would only queue it, so the grid has been through a
    // paint before Started() is checked.
    grid.repaint();
    ProcessPosted();
    ASSERT_TRUE(grid.Started());
    // The expected layout follows from DefineColumns: a super caption above a caption makes two
    // title rows, and Mark alone has FixedDefault.
    EXPECT_EQ(grid.TitleRows(), 2);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_TRUE(grid.HasResultLine());
    bool symbolFont = false;
    // CellText takes row, then column, both from 0. Row 1 is the second record of field 1-0, so
    // its Mark is blanked; row 3 is the record with MissingFloat as its amount, and column 4 is
    // Mængde.
    EXPECT_EQ(grid.CellText(1, 0, symbolFont), "") << "whitened under the same field";
    EXPECT_EQ(grid.CellText(3, 4, symbolFont), "") << "a missing amount";
    EXPECT_EQ(grid.CellText(2, 3, symbolFont), "Handelsgødning");
    // 12,4 + 8,75 + 4,2 + 15 + 3,5 = 43,85; counting both records of field 1-0 would give 56,25.
    EXPECT_EQ(grid.CellText(TKvGrid::ResultRow, 2, symbolFont), "43,85") << "field 1-0 counted once";
    // An editor open on the amount of the third row.
    ASSERT_EQ(grid.MoveCell(TKvEditGrid::mkGoto, 2, 4), 1);
    ASSERT_TRUE(CSetFocus(&grid, true));
    ProcessPosted();
    // The editor is fetched only after the move, the focus and a round of events, and may be null,
    // so it is checked before use.
    QWidget* editor = grid.CurrentEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_GE(editor->x(), 0);
    Save(page, "kvdemo_table_grid.png");

    // The page's property sheet shows the current row and follows the grid to another row.
    QTest::mouseClick(page->sheetButton, Qt::LeftButton);
    ProcessPosted();
    ASSERT_NE(page->sheet, nullptr);
    // One property for each of the seven columns that DefineColumns sets up.
    EXPECT_EQ(page->sheet->PropertyCount(), 7);
    TKvPropertySheet* rows = page->sheet->PropSheet();
    // Finds a value by its title, because the sheet sorts its rows and their order is not that of
    // the columns. An unknown title gives "?", which shows up as a failed comparison instead of a
    // read outside the sheet.
    auto valueOf = [&](const std::string& title) {
        for (int r = 0; r < page->sheet->PropertyCount(); ++r)
            if (rows->TitleText(r) == title)
                return rows->CellValue(r).Value;
        return std::string("?");
    };
    EXPECT_EQ(valueOf("Afgrøde"), "Vinterhvede");
    EXPECT_EQ(valueOf("Gødning, Type"), "Handelsgødning");
    // Moving from row 2 to row 3 makes the grid call OnNewEditField, which passes the grid to the
    // open sheet again. The values below therefore change without another click on the button.
    ASSERT_EQ(grid.MoveCell(TKvEditGrid::mkDown), 1);
    ProcessPosted();
    EXPECT_EQ(valueOf("Afgrøde"), "Kløvergræs");
    EXPECT_EQ(valueOf("Areal, ha"), "4,20");
    Save(page->sheet, "kvdemo_registration_sheet.png");
    page->close();
    ProcessPosted();
}

// The yes/no column Økologisk is filtered by the letters the filter page accepts.
TEST(KvDemoRender, TheRegistrationPagesOrganicColumnFiltersByItsLetters) {
    // No picture is saved in this test, so the font resolution is not asserted.
    kvdemo::TDemoForm form;
    form.show();
    ProcessPosted();
    QTest::mouseClick(form.registrationButton, Qt::LeftButton);
    ProcessPosted();
    kvdemo::TRegistrationForm* page = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<kvdemo::TRegistrationForm*>(window);
            found != nullptr && found->isVisible())
            page = found;
    }
    ASSERT_NE(page, nullptr);
    TKvTableGrid& grid = *page->grid;
    grid.repaint();
    ProcessPosted();
    ASSERT_TRUE(grid.Started());
    // Makes sure that item 7 is still the yes/no column, since the filters below are set by
    // number.
    ASSERT_EQ(grid.Columns().GetItem(7).App.SuperCaption, "Økologisk");
    // Two of the six records are organic, 3-1 and 5-2, so "J" leaves 2 rows and "n" the other 4,
    // in small letters too. A semicolon joins alternatives, an unknown letter matches nothing and
    // an empty filter lets all 6 through. The result line is not in the count.
    for (const auto& [filter, rows] : {std::pair{"J", 2}, {"n", 4}, {"J;N", 6}, {"?", 0}, {"", 6}}) {
        grid.Columns().GetItem(7).Usr.Filter = filter;
        // Filter is a plain field, so setting it changes nothing on the screen until the display
        // is rebuilt.
        grid.RebuildDisplay();
        EXPECT_EQ(grid.RowCount(), rows) << filter;
    }
    page->close();
    ProcessPosted();
}

TEST(KvDemoRender, TheDialogButtonOpensTheDialogAndEnterAnswersOk) {
    kvdemo::TDemoForm form;
    form.show();
    ProcessPosted();
    // Handed over before the click, so that it is in place when the click brings up the dialog.
    kvtest::WhenShown("TDemoDialog", [](QWidget* dialog) {
        // focusWidget() is null when no child has been given the focus; the key then goes to the
        // dialog itself.
        QWidget* focused = dialog->focusWidget();
        QTest::keyClick(focused != nullptr ? focused : dialog, Qt::Key_Return);
    });
    QTest::mouseClick(form.dialogButton, Qt::LeftButton);
    ProcessPosted();
    EXPECT_EQ(form.lastAnswer, QStringLiteral("OK"));
}

} // namespace
