// Pocksync's message box.
#include "transfer/pocksync/forms/sync_box.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>

#include <cstdlib>

namespace kv::pocksync {

namespace {

// The next unread line of the answer file: the log's line count says how many were taken.
QString NextAnswer(const QString& file) {
    QFile log(file + ".log");
    int taken = 0;
    if (log.open(QIODevice::ReadOnly))
        taken = static_cast<int>(log.readAll().count("\n-> "));
    QFile answers(file);
    if (!answers.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(answers.readAll()).split('\n');
    return taken < lines.size() ? lines[taken].trimmed() : QString();
}

QString ButtonWords(TSyncButtons buttons) {
    switch (buttons) {
    case TSyncButtons::YesNo:
        return "Ja/Nej";
    case TSyncButtons::OkCancel:
        return "OK/Annuller";
    case TSyncButtons::Ok:
        break;
    }
    return "OK";
}

} // namespace

int SyncBox(QWidget* parent, const QString& title, const QString& text, TSyncButtons buttons) {
    if (const char* file = std::getenv("KORVANE_TEST_ANSWERS"); file != nullptr && *file != '\0') {
        const QString answer = NextAnswer(QString::fromLocal8Bit(file));
        const bool second =
            buttons != TSyncButtons::Ok && (answer == "Nej" || answer == "Annuller" || answer == "2");
        const QString word = ButtonWords(buttons).split('/')[second ? 1 : 0];
        QFile log(QString::fromLocal8Bit(file) + ".log");
        if (log.open(QIODevice::Append)) {
            QTextStream out(&log);
            out << title << " | " << QString(text).replace("\n", "\\n").replace("\r", "\\r") << " | "
                << ButtonWords(buttons) << "\n-> " << word << "\n";
        }
        return second ? 2 : 1;
    }
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    if (buttons == TSyncButtons::YesNo)
        standard = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == TSyncButtons::OkCancel)
        standard = QMessageBox::Ok | QMessageBox::Cancel;
    // The texts break their lines as Windows boxes took them ("\n\r", "\r\n"): one break each.
    const QString shown = QString(text).replace("\r\n", "\n").replace("\n\r", "\n").replace('\r', '\n');
    QMessageBox box(QMessageBox::NoIcon, title, shown, standard, parent);
    if (buttons == TSyncButtons::YesNo) {
        box.button(QMessageBox::Yes)->setText("Ja");
        box.button(QMessageBox::No)->setText("Nej");
    } else if (buttons == TSyncButtons::OkCancel) {
        box.button(QMessageBox::Cancel)->setText("Annuller");
    }
    const int pressed = box.exec();
    return pressed == QMessageBox::Ok || pressed == QMessageBox::Yes ? 1 : 2;
}

} // namespace kv::pocksync
