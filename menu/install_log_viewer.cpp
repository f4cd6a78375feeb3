// The installation-log viewer.
#include "menu/install_log_viewer.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

#include <cstring>

#include "framework/controls/kv_button.h"
#include "platform/code_page.h"
#include "platform/file_bytes.h"

namespace kv {

// Reads a whole log file into a read-only text box with a Luk button that is both default and
// cancel, so Enter and Esc close the window too. The file is read once, here, so later changes to
// it are not seen. A failed read puts the system's reason in the box instead of text.
TInstallationLogViewer::TInstallationLogViewer(const std::filesystem::path& file, QWidget* owner)
    : TKvModalPopupDialog(owner) {
    setObjectName("InstallationLogViewer");
    setWindowTitle(QString::fromStdString(file.filename().string()));
    SetBorderStyle(bsSizeable);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("memLog");
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setGeometry(8, 8, 624, 400);
    text_->setVisible(true);
    std::string bytes;
    if (const int error = ReadWholeFile(file, bytes); error != 0)
        text_->setPlainText(
            QString::fromStdString("Kan ikke læse " + file.string() + ": " + std::strerror(error)));
    else
        text_->setPlainText(QString::fromStdString(Cp1252ToUtf8(bytes)));
    close_ = new TKvButton(this);
    close_->setObjectName("btnLuk");
    close_->SetCaption(QStringLiteral("&Luk"));
    close_->resize(86, 25);
    close_->SetKvExplosion(exOutside); // placed by the viewer itself
    close_->SetDefault(true);
    close_->SetCancel(true);
    close_->SetModalResult(mrOk);
    close_->setVisible(true);
    resize(640, 449);
}

void TInstallationLogViewer::resizeEvent(QResizeEvent* event) {
    TKvModalPopupDialog::resizeEvent(event);
    constexpr int margin = 8;
    // Worked from the bottom up: at 640 x 449 with an 86 x 25 button, its top is 449 - 8 - 25 =
    // 416 and its left 546. The log is then 416 - 16 = 400 high, which leaves 8 pixels between the
    // two.
    const int buttonTop = height() - margin - close_->height();
    close_->move(width() - margin - close_->width(), buttonTop);
    text_->setGeometry(margin, margin, width() - 2 * margin, buttonTop - 2 * margin);
}

} // namespace kv
