// The extraction's progress on the progress window.
#include "transfer/pocksync/forms/extraction_window.h"

#include <QApplication>
#include <QString>

#include "transfer/pocksync/forms/progress_window.h"

namespace kv::pocksync {

// Passes the extraction's progress calls on to the progress window, converting UTF-8 text to
// QString, and keeps an application-wide wait cursor while the window shows. hourglass_ records
// whether this object set that cursor; closing on destruction restores it even when an exception
// ends the extraction.
TExtractionWindow::~TExtractionWindow() {
    Close();
}

void TExtractionWindow::Show() {
    // Qt stacks override cursors, so a second Show must not push another one that Close would
    // leave behind.
    if (!hourglass_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    hourglass_ = true;
    window_.show();
}

void TExtractionWindow::Close() {
    if (hourglass_)
        QApplication::restoreOverrideCursor();
    hourglass_ = false;
    window_.close();
}

void TExtractionWindow::SetMainText(const std::string& text) {
    window_.SetMainText(QString::fromStdString(text));
}

void TExtractionWindow::SetDetailText(const std::string& text) {
    window_.SetDetailText(QString::fromStdString(text));
}

void TExtractionWindow::SetMainMax(int n) {
    window_.SetMainMax(n);
}

void TExtractionWindow::SetDetailMax(int n) {
    window_.SetDetailMax(n);
}

void TExtractionWindow::SetMainPos(int n) {
    window_.SetMainPos(n);
}

void TExtractionWindow::SetDetailPos(int n) {
    window_.SetDetailPos(n);
}

int TExtractionWindow::MainPos() const {
    return window_.MainPos();
}

int TExtractionWindow::DetailPos() const {
    return window_.DetailPos();
}

bool TExtractionWindow::Cancelled() {
    // Delivers a button press queued while the extraction kept the thread busy.
    QCoreApplication::processEvents();
    return window_.Cancelled();
}

} // namespace kv::pocksync
