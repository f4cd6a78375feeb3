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
    // Each logged box ends in a "\n-> " line, so the number of those marks is the index of the
    // next answer: after two boxes the count is 2 and lines[2], the third line, is taken. Without
    // a log yet, taken stays 0. Keeping the place in the log lets it carry over from one process
    // to the next.
    QFile log(file + ".log");
    int taken = 0;
    if (log.open(QIODevice::ReadOnly))
        taken = static_cast<int>(log.readAll().count("\n-> "));
    QFile answers(file);
    if (!answers.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(answers.readAll()).split('\n');
    // Trimming drops a '\r' left by a CRLF answer file. Past the last line the answer is empty,
    // which TestAnswer takes as the first button.
    return taken < lines.size() ? lines[taken].trimmed() : QString();
}

// The words stand in the order of the results, first 1 and then 2, because TestAnswer splits them
// at '/' and picks by index.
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

// The texts break their lines as Windows boxes took them ("\n\r", "\r\n"): one break each.
QString Shown(const QString& text) {
    // The order of the passes matters when breaks follow each other: "\n\r\n\r" becomes "\n\n\r"
    // and then "\n\n", two breaks as meant. A lone '\r' left over becomes a break of its own.
    return QString(text).replace("\r\n", "\n").replace("\n\r", "\n").replace('\r', '\n');
}

// Answered from the test's file: the answer, logged with the box.
int TestAnswer(const QString& file, const QString& title, const QString& text, TSyncButtons buttons) {
    const QString answer = NextAnswer(file);
    // An OK box has one word only, so it must not get here as second, or the index into the split
    // words would run past the end.
    const bool second =
        buttons != TSyncButtons::Ok && (answer == "Nej" || answer == "Annuller" || answer == "2");
    const QString word = ButtonWords(buttons).split('/')[second ? 1 : 0];
    QFile log(file + ".log");
    if (log.open(QIODevice::Append)) {
        QTextStream out(&log);
        // Breaks in the text are written out as \n and \r, so that a text cannot add a "\n-> "
        // mark and upset the count in NextAnswer.
        out << title << " | " << QString(text).replace("\n", "\\n").replace("\r", "\\r") << " | "
            << ButtonWords(buttons) << "\n-> " << word << "\n";
    }
    return second ? 2 : 1;
}

const char* TestAnswers() {
    const char* file = std::getenv("KORVANE_TEST_ANSWERS");
    return file != nullptr && *file != '\0' ? file : nullptr;
}

// Counted up by ShowSyncNotice and down when a box is destroyed.
int& NoticesUp() {
    static int up = 0;
    return up;
}

std::function<void()>& NoticesClosed() {
    static std::function<void()> closed;
    return closed;
}

} // namespace

void ShowSyncNotice(const QString& title, const QString& text) {
    if (const char* file = TestAnswers()) {
        TestAnswer(QString::fromLocal8Bit(file), title, text, TSyncButtons::Ok);
        return;
    }
    // The box has no parent and frees itself on closing; that destruction is what brings the count
    // down again.
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, Shown(text), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    ++NoticesUp();
    QObject::connect(box, &QObject::destroyed, [] {
        // An empty std::function would throw when called, so it is tested first.
        if (--NoticesUp() == 0 && NoticesClosed())
            NoticesClosed()();
    });
    box->show();
}

int OpenSyncNotices() {
    return NoticesUp();
}

void WhenSyncNoticesClosed(std::function<void()> closed) {
    // A later callback replaces the earlier one. It is not called here even when no notice is up,
    // so a caller has to ask OpenSyncNotices for that case.
    NoticesClosed() = std::move(closed);
}

int SyncBox(QWidget* parent, const QString& title, const QString& text, TSyncButtons buttons) {
    if (const char* file = TestAnswers())
        return TestAnswer(QString::fromLocal8Bit(file), title, text, buttons);
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    if (buttons == TSyncButtons::YesNo)
        standard = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == TSyncButtons::OkCancel)
        standard = QMessageBox::Ok | QMessageBox::Cancel;
    QMessageBox box(QMessageBox::NoIcon, title, Shown(text), standard, parent);
    if (buttons == TSyncButtons::YesNo) {
        box.button(QMessageBox::Yes)->setText("Ja");
        box.button(QMessageBox::No)->setText("Nej");
    } else if (buttons == TSyncButtons::OkCancel) {
        box.button(QMessageBox::Cancel)->setText("Annuller");
    }
    const int pressed = box.exec();
    // Whatever is neither OK nor Yes counts as 2.
    return pressed == QMessageBox::Ok || pressed == QMessageBox::Yes ? 1 : 2;
}

} // namespace kv::pocksync
