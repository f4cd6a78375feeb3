// Pocksync: keeps a docked handheld and the properties it carries in step, from the tray (no
// argument) or by hand ("/M"); "/C" edits which handheld carries which properties.
#include <QApplication>
#include <QSystemTrayIcon>

#include "platform/qttexts/qt_danish_texts.h"
#include "platform/session/session_end.h"
#include "transfer/pocksync/config_folders.h"
#include "transfer/pocksync/dtm_main.h"
#include "transfer/pocksync/forms/extraction_window.h"
#include "transfer/pocksync/forms/main_form.h"
#include "transfer/pocksync/forms/progress_window.h"
#include "transfer/pocksync/forms/sync_box.h"
#include "transfer/pocksync/forms/term_list.h"
#include "transfer/pocksync/handheld_extraction.h"
#include "transfer/pocksync/single_instance.h"
#include "transfer/pocksync/util_messages.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    kv::InstallQtDanishTexts(app);
    if (!kv::pocksync::singleInstanceGuard())
        return 0;
    // A session that ends closes the window as the user would: the run's log is kept.
    kv::TSessionEnd sessionEnd;
    // The helpers' messages are boxes like every other of the program's.
    kv::pocksync::TUtilMessageHook messages([](const std::string& text) {
        kv::pocksync::SyncBox(nullptr, "Pocksync", QString::fromStdString(text),
                              kv::pocksync::TSyncButtons::Ok);
    });
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]).toUpper() : QString();
    int exitCode = 0;
    try {
        std::string ejendomdir, normerdir, arbejddir, markdir;
        kv::pocksync::readConfigDirectories(ejendomdir, normerdir, arbejddir, markdir);
        if (mode == "/C") {
            QApplication::setApplicationDisplayName("Korvane opdatering af Marvik");
            kv::pocksync::TdtmMain dtm;
            kv::pocksync::TfrmProgress progressWindow;
            kv::pocksync::TExtractionWindow progress(progressWindow);
            kv::pocksync::TfrmUdtraek udtraek(dtm, progress);
            std::vector<std::string> properties;
            udtraek.GetEjendomsListe(properties);
            kv::pocksync::TfrmTermList editor(dtm.SettingsFile(), std::move(properties));
            QObject::connect(&sessionEnd, &kv::TSessionEnd::Ended, &editor, &QDialog::reject);
            editor.exec();
            kv::pocksync::releaseSingleInstanceGuard();
            return 0;
        }
        kv::pocksync::TfrmMain main(mode == "/M", QCoreApplication::applicationDirPath().toStdString());
        std::unique_ptr<QSystemTrayIcon> tray;
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            tray = std::make_unique<QSystemTrayIcon>(app.windowIcon());
            tray->setToolTip("Marvik opdatering");
            QObject::connect(tray.get(), &QSystemTrayIcon::activated, &main, [&main] {
                main.showNormal();
                main.raise();
                main.activateWindow();
            });
            tray->show();
        }
        // The boxes a tray run showed at its end stay up until closed, each on its own; the next
        // docking does not wait for them.
        QObject::connect(&main, &kv::pocksync::TfrmMain::RunFinished, &app, [&main] {
            kv::pocksync::releaseSingleInstanceGuard();
            if (kv::pocksync::OpenSyncNotices() == 0) {
                QApplication::quit();
                return;
            }
            main.hide();
            kv::pocksync::WhenSyncNoticesClosed([] { QApplication::quit(); });
        });
        QObject::connect(&sessionEnd, &kv::TSessionEnd::Ended, &main, [&main] {
            main.close();
            QApplication::quit();
        });
        main.Start();
        exitCode = app.exec();
    } catch (const std::exception& e) {
        kv::pocksync::SyncBox(nullptr, "Pocksync", QString::fromStdString(e.what()),
                              kv::pocksync::TSyncButtons::Ok);
        exitCode = 1;
    }
    kv::pocksync::releaseSingleInstanceGuard();
    return exitCode;
}
