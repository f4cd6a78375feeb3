// The export of the property banner page as the user gives it in Evledger's main form: there are no
// diskette drives, so "Diskettedrev A" is a folder the user chooses in "Vælg placering", the
// drive's own folder of evledger.ini offered first; a cancelled export says nothing was exported.
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "evledger/import/pages/frm_ejendom.h"
#include "evledger/import/pages/frm_ejendom_udlaes.h"
#include "evledger/import/pages/frm_ejendom_udlaes_dest.h"
#include "evledger/reports/main_road/evledger_on_demo_base_test_support.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/testing/grid_user.h"
#include "framework/testing/when_shown.h"
#include "menu/demo_base_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class PropertyExport : public EvledgerOnDemoBase {
protected:
    // Drive A is a folder of the machine's, as evledger.ini names it.
    void PrepareBase() override {
        fs::create_directories(drive);
        std::ofstream ini(base / "evledger" / "evledger.ini", std::ios::binary);
        ini << "[Udlaes]\r\ndrevA=" << drive.string() << "\r\n";
    }
    // The export page of the banner page "Ejendom", the property data ticked and "Diskettedrev A"
    // chosen with the keys.
    TfrmEjendomUdlaes* ExportToDriveA() {
        form->BannerPages()->setCurrentIndex(2);
        kvtest::GridUser::Settle();
        auto* ejendom = qobject_cast<TfrmEjendom*>(form->PageForm(2));
        if (!ejendom) {
            ADD_FAILURE() << "no Ejendom page";
            return nullptr;
        }
        ejendom->nbEjendom->SelectByKvIndex(3);
        kvtest::GridUser::Settle();
        TfrmEjendomUdlaes* page = ejendom->ExportPage();
        if (!page->chkUdlaesEjendom->Checked()) {
            QTest::mouseClick(page->chkUdlaesEjendom, Qt::LeftButton);
        }
        TKvComboBox& destination = *page->cbxUdlaesDestination;
        destination.setFocus();
        while (destination.ItemIndex() < 1) {
            QTest::keyClick(&destination, Qt::Key_Down);
        }
        kvtest::GridUser::Settle();
        EXPECT_EQ(destination.currentText(), "Diskettedrev A");
        return page;
    }
    // "Udlæs" clicked; the folder dialog answered by answer.
    void Export(TfrmEjendomUdlaes& page, const std::function<void(TfrmEjendomUdlaesDest&)>& answer) {
        ASSERT_TRUE(page.btnUdfoer->isEnabled());
        kvtest::WhenShown("TfrmEjendomUdlaesDest",
                          [&](QWidget* window) { answer(*static_cast<TfrmEjendomUdlaesDest*>(window)); });
        QTest::mouseClick(page.btnUdfoer, Qt::LeftButton);
        kvtest::GridUser::Settle();
    }
    bool Logged(const std::string& start) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    }

    fs::path drive = root / "usb";
};

TEST_F(PropertyExport, ADriveIsAFolderChosenWithTheDrivesFolderOffered) {
    TfrmEjendomUdlaes* page = ExportToDriveA();
    ASSERT_NE(page, nullptr);
    const fs::path archive = drive / ("Ev_" + std::string(DemoMemberNumber) + ".zip");
    fs::path offered;
    ASSERT_NO_FATAL_FAILURE(Export(*page, [&](TfrmEjendomUdlaesDest& dialog) {
        offered = dialog.Folder();
        dialog.btnOK->click();
    }));
    EXPECT_EQ(offered, drive);
    EXPECT_TRUE(fs::is_regular_file(archive));
    EXPECT_FALSE(Logged("spørgsmål: Indsæt formatteret diskette")) << "there is no drive A:";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "info: Valgte data er udlæst");

    fs::remove(archive);
    log.clear();
    ASSERT_NO_FATAL_FAILURE(
        Export(*page, [](TfrmEjendomUdlaesDest& dialog) { dialog.btnAnnuller->click(); }));
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(log, std::vector<std::string>{"info: Ingen af de valgte data er udlæst."});
    EXPECT_EQ(Errors(), "");
}

} // namespace
} // namespace kv
