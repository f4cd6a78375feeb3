// The application's show-hint hook.
#include "framework/mainform/hint_handler.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "framework/controls/kv_perform.h"
#include "framework/controls/page_hint.h"

namespace kv {

THintHandler::THintHandler() {
    qApp->installEventFilter(this);
}

THintHandler::~THintHandler() {
    qApp->removeEventFilter(this);
}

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
    if (!ShowHint(control, help->pos(), text, canShow, hintPos))
        return false;
    if (canShow && !text.isEmpty())
        QToolTip::showText(hintPos, text, control);
    else
        QToolTip::hideText();
    return true;
}

} // namespace kv
