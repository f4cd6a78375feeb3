// The PDF file of a print job is chosen in Qt's save dialog, which speaks Danish and opens in the
// user's documents folder: Evledger in the test's own process on the stand-in menu, the print
// ordered through its menu and the PDF "printer" chosen in the ordering dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <string>
#include <vector>

#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"
#include "evledger/reports/main_road/evledger_program_test_support.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/controls/test_application.h"
#include "framework/testing/when_shown.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class SaveDialog : public EvledgerProgramTest {
protected:
    // The desktop names the documents folder in the user's language.
    void PrepareBase() override {
        const fs::path config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
        fs::create_directories(config);
        std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenter\"\n";
        fs::create_directories(documents_);
    }
    const fs::path documents_ = fs::path(QDir::homePath().toStdString()) / "Dokumenter";
};

TEST_F(SaveDialog, ThePdfFilesDialogSpeaksDanishAndOpensInTheDocumentsFolder) {
    std::vector<std::string> texts;
    std::string folder;
    // The save dialog, as soon as it is up: its texts read, then cancelled as the user does.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !folder.empty())
            return;
        folder = dialog->directory().absolutePath().toStdString();
        QDir().mkpath(QStringLiteral(KV_EV_PROGRAM_RENDER_DIR));
        dialog->grab().save(QStringLiteral(KV_EV_PROGRAM_RENDER_DIR "/pdf_save_dialog.png"));
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (const auto* label = dialog->findChild<QLabel*>(name))
                texts.push_back(label->text().toStdString());
        if (const auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox"))
            for (const QAbstractButton* button : box->buttons())
                texts.push_back(button->text().toStdString());
        dialog->reject();
    });
    watch.start(20);
    bool ordered = false;
    kvtest::WhenShown(
        "TfrmUdskriftBestilBasis",
        [&](QWidget* window) {
            auto& order = *static_cast<TfrmUdskriftBestilBasis*>(window);
            // The PDF file, the last of the printers.
            order.cbxPrinter->setFocus();
            QTest::keyClick(order.cbxPrinter, Qt::Key_End);
            // The first section of the accounts chosen with Space.
            order.trvUdskriftBestil->setFocus();
            QTest::keyClick(order.trvUdskriftBestil, Qt::Key_Home);
            QTest::keyClick(order.trvUdskriftBestil, Qt::Key_Space);
            QTest::mouseClick(order.btnUdskriv, Qt::LeftButton);
            ordered = true;
            if (order.isVisible())
                QTest::mouseClick(order.btnAnnuller, Qt::LeftButton);
        },
        std::chrono::seconds(60));
    form->Action("actMainHovedmenuUdskriv")->trigger();
    ASSERT_TRUE(ordered);
    EXPECT_EQ(folder, documents_.string());
    EXPECT_EQ(texts, (std::vector<std::string>{"Kig i:", "&Filnavn:", "Filer af type:", "&Gem", "Annuller"}))
        << "Qt's Danish texts come from qt6-translations-l10n (tools/setup.sh)";
    ExitEvledger();
}

} // namespace
} // namespace kv
