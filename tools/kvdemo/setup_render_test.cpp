// Renders the setup dialog and each page of the work-block setup on the demonstration's
// registration grid to PNG files for a person to look at.
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "framework/controls/kv_page_book.h"
#include "framework/controls/test_application.h"
#include "framework/grids/consequence_table.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/setups/setup_dialog.h"
#include "framework/testing/layout_check.h"
#include "framework/setups/work_block_setup.h"
#include "platform/code_page.h"
#include "tools/kvdemo/registration_form.h"

namespace {

using namespace kv;

// Renders two setup dialogs at each scale that AtEachScale runs through and saves a picture of
// each. The first test fills a setup database in memory and opens the dialog in its save-as mode;
// the second shows a registration page and steps through the pages of the work-block setup made
// for its grid and key figures. Both pin the font resolution, let queued events run after each
// change and only then save.
const bool dpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

void ProcessPosted() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void SavePicture(QWidget* window, const std::string& name, const kvtest::LayoutExceptions& allowed = {}) {
    kvtest::SaveCheckedPicture(window, KV_DEMO_OUTPUT_DIR, name, allowed, 8);
}

TEST(KvDemoRender, TheSetupDialogWithTheFormsSetups) {
    ASSERT_TRUE(dpiPinned);
    // The user's setups held in memory, as the setup database would give them.
    TSetupDatabase database;
    database.CreateSetupBuffers(10, "DEM");
    // A reference into database, which the store below also points to, so database must outlive
    // both.
    TDBBSysOps& rows = *database.SysOps();
    rows.ReleaseStatement();
    for (const char* name : {"Standard", "Gødning", "Min oversigt"}) {
        TSetupRow row{};
        // The ids 77, 3 and 10 are the same as in the store's key {10, 3, 77} below; change them
        // together.
        row.OPS_ID = 77;
        row.OPS_KONTEKST = 3;
        row.OPS_FAG = 10;
        row.OPS_LOBENR = 1;
        // Converted to Windows-1252 first, which makes "Gødning" 7 bytes instead of 8. strcpy does
        // not check the length, so a name must fit the field with its closing zero.
        std::strcpy(row.OPS_NAVN, Utf8ToCp1252(name).c_str());
        rows.AddRec(&row);
    }
    TSetupStore store({10, 3, 77}, &rows);
    store.Mode = TSetupStore::ModeSaveAs;
    kvtest::AtEachScale([&](int percent) {
        // A new dialog for each scale, so that it is built and laid out at that scale, while the
        // store is shared.
        TSetupDialog dialog(nullptr, store);
        dialog.show();
        ProcessPosted();
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Gem opsætning som");
        SavePicture(&dialog, kvtest::PictureAtScale("kvdemo_setup_dialog.png", percent));
    });
}

TEST(KvDemoRender, EachPageOfTheWorkBlockSetupOnTheRegistrationGrid) {
    ASSERT_TRUE(dpiPinned);
    kvdemo::TRegistrationForm page;
    page.show();
    ProcessPosted();
    // Painted once before a dialog is made for it, so the setup does not meet a grid that has
    // never been drawn.
    page.grid->repaint();
    ProcessPosted();
    kvtest::AtEachScale([&](int percent) {
        TKvWorkBlockSetup dialog(nullptr, page.grid, page.keyFigures, true);
        dialog.show();
        ProcessPosted();
        const std::pair<int, const char*> pages[] = {{0, "column"}, {1, "filter"}, {2, "key_figures"}};
        for (const auto& [index, name] : pages) {
            dialog.KvNoteBook1->SelectByKvIndex(index);
            // The new page needs its events handled before its index is checked and its picture
            // taken.
            ProcessPosted();
            EXPECT_EQ(dialog.KvNoteBook1->ActivePageIndex(), index);
            SavePicture(&dialog, kvtest::PictureAtScale(std::string("kvdemo_work_block_") + name + ".png", percent));
        }
    });
}

} // namespace
