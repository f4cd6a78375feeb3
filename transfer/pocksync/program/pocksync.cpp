// Pocksync: keeps a docked handheld and the properties it carries in step, from the tray (no
// argument) or by hand ("/M").
#include <QApplication>
#include <QSystemTrayIcon>

#include "transfer/pocksync/config_folders.h"
#include "transfer/pocksync/forms/main_form.h"
#include "transfer/pocksync/forms/sync_box.h"
#include "transfer/pocksync/single_instance.h"
#include "transfer/pocksync/util_error.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (!kv::pocksync::singleInstanceGuard())
        return 0;
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]).toUpper() : QString();
    int exitCode = 0;
    try {
        std::string ejendomdir, normerdir, arbejddir, markdir;
        kv::pocksync::readConfigDirectories(ejendomdir, normerdir, arbejddir, markdir);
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
        QObject::connect(&main, &kv::pocksync::TfrmMain::RunFinished, &app, &QApplication::quit);
        main.Start();
        exitCode = app.exec();
    } catch (const kv::pocksync::EKvUtilError& e) {
        kv::pocksync::SyncBox(nullptr, "Pocksync", QString::fromStdString(e.what()),
                              kv::pocksync::TSyncButtons::Ok);
        exitCode = 1;
    }
    kv::pocksync::releaseSingleInstanceGuard();
    return exitCode;
}
