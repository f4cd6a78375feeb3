// Qt's translations, loaded once into the application.
#include "platform/qttexts/qt_danish_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <iostream>

namespace kv {

bool InstallQtDanishTexts(QCoreApplication& application) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Qt's base module holds the texts of its widgets and dialogs.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_da"), folder)) {
        delete translator;
        std::cerr << "Qt's Danish texts (qtbase_da.qm) are not in " << folder.toStdString()
                  << ": Qt's own dialogs speak English. Install qt6-translations-l10n (tools/setup.sh).\n";
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace kv
