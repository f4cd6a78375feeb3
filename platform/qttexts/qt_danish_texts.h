// Qt's own texts in Danish: the labels and buttons of its file dialogs, its message boxes and the
// context menus of its edits, from the Danish translations of Qt that Debian ships
// (qt6-translations-l10n, installed by tools/setup.sh).
#pragma once

class QCoreApplication;

namespace kv {

// Installs Qt's Danish texts in the application; false (Qt then speaks English, and a line on
// standard error says why) when the translations are not installed.
bool InstallQtDanishTexts(QCoreApplication& application);

} // namespace kv
