// The application's show-hint hook.
#include "framework/mainform/hint_handler.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

#include "framework/controls/kv_perform.h"
#include "framework/controls/page_hint.h"

namespace kv {

namespace {

// Qt's own timings until a program sets the pauses.
int hidePause = -1;

// The hint pause is a style's answer to the tool tips.
class THintPauseStyle : public QProxyStyle {
public:
    THintPauseStyle(const QString& baseStyle, int pause) : QProxyStyle(baseStyle), pause_(pause) {}
    void SetPause(int pause) { pause_ = pause; }

    // Answers the wake-up delay itself and passes each other hint on to the base style, so the
    // look of the program stays as it was.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return pause_;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int pause_;
};

} // namespace

void THintHandler::SetPauses(int pauseMs, int hidePauseMs) {
    // A second call finds the style already in place and changes its pause, so proxies do not pile
    // up. The first call builds the proxy from the current style's name, because setStyle may
    // delete the style it replaces.
    if (auto* style = dynamic_cast<THintPauseStyle*>(QApplication::style()))
        style->SetPause(pauseMs);
    else
        QApplication::setStyle(new THintPauseStyle(QApplication::style()->name(), pauseMs));
    hidePause = hidePauseMs;
}

int THintHandler::Pause() {
    return QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
}

int THintHandler::HidePause() {
    return hidePause;
}

THintHandler::THintHandler() {
    qApp->installEventFilter(this);
}

THintHandler::~THintHandler() {
    qApp->removeEventFilter(this);
}

// Sends the control a record filled with the proposed hint and copies its answer back. The record
// lives on this stack frame, so the control must not keep its address. On a zero answer the
// caller's values stay untouched.
bool THintHandler::ShowHint(QWidget* control, QPoint pos, QString& text, bool& canShow, QPoint& hintPos) {
    if (control == nullptr)
        return false;
    TKvPageHintRecord record;
    record.cursorPos = pos;
    record.hintText = text;
    record.canShow = canShow;
    record.hintPos = hintPos;
    if (CPerform(control, KV_PAGEHINT, 0, ToParam(&record)) == 0)
        return false;
    text = record.hintText;
    canShow = record.canShow;
    hintPos = record.hintPos;
    return true;
}

bool THintHandler::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* control = static_cast<QWidget*>(watched);
    const auto* help = static_cast<QHelpEvent*>(event);
    QString text = control->toolTip();
    bool canShow = true;
    QPoint hintPos = help->globalPos();
    // Qt may show an unchanged hint itself while no hide pause is set. With a pause of 5000, say,
    // even an unchanged hint is shown from here, so that it stays for 5000 ms.
    if (!ShowHint(control, help->pos(), text, canShow, hintPos) && hidePause < 0)
        return false;
    if (canShow && !text.isEmpty())
        QToolTip::showText(hintPos, text, control, {}, hidePause);
    else
        QToolTip::hideText();
    // True stops the event here; otherwise the control would go on to handle its own tool tip as
    // well.
    return true;
}

} // namespace kv
