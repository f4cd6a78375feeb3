// The main form's hints for library controls.
#include "framework/mainform/library_hints.h"

#include <QGuiApplication>
#include <QScreen>

namespace kv {

TLibraryHints::TLibraryHints() : window_(nullptr, Qt::ToolTip) {
    window_.setObjectName("HintWindow");
    window_.setWordWrap(true);
    window_.setTextFormat(Qt::PlainText);
    window_.setMargin(1);
    window_.setAutoFillBackground(true);
    window_.setBackgroundRole(QPalette::ToolTipBase);
    window_.setForegroundRole(QPalette::ToolTipText);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

// Stopping the timer first keeps a pause that is still running from ending in Tick after the hint
// was withdrawn. control_ stays set, and only a null record clears it.
void TLibraryHints::Hide() {
    timer_.stop();
    window_.hide();
    state_ = Idle;
}

void TLibraryHints::HintMouse(const THintMouseMessageRecord* record) {
    if (record == nullptr) {
        Hide();
        control_ = nullptr;
        return;
    }
    // Repeated records for the same control neither restart the pause nor change the text. Once
    // the hide pause has ended, state_ is Idle again, so the next record for that control starts a
    // new hint.
    if (record->Control == control_ && state_ != Idle)
        return;
    Hide();
    control_ = record->Control;
    text_ = record->Hint;
    mouse_ = QPoint(record->X, record->Y);
    state_ = Waiting;
    timer_.start(HintPauseMs + 1);
}

// One timer serves both pauses and state_ tells which has ended: in Waiting the hint is shown and
// the timer restarted for 10001 ms, in Shown it is hidden. control_ turns null by itself if the
// widget is destroyed meanwhile.
void TLibraryHints::Tick() {
    if (state_ == Shown || control_ == nullptr) {
        Hide();
        return;
    }
    if (text_.empty() || !control_->isVisible()) {
        Hide();
        return;
    }
    const QScreen* screen =
        control_->screen() != nullptr ? control_->screen() : QGuiApplication::primaryScreen();
    const int maxWidth = screen != nullptr ? screen->geometry().width() : 1024;
    window_.setText(QString::fromStdString(text_));
    window_.setMaximumWidth(maxWidth);
    const QSize size = window_.sizeHint() + QSize(6, 2);
    // Only the width is limited: 1924 by 22 on a screen 1920 wide becomes 1920 by 22.
    window_.resize(size.boundedTo(QSize(maxWidth, size.height())));
    // Below the control: its origin plus its height plus 6 pixels.
    window_.move(control_->mapToGlobal(QPoint(0, control_->height() + 6)));
    window_.show();
    state_ = Shown;
    timer_.start(HintHidePauseMs + 1);
}

} // namespace kv
