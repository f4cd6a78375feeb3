// The suite's progress bar.
#include "framework/controls/kv_progress_bar.h"

#include "framework/controls/focus_machinery.h"

namespace kv {

// A progress bar without text that joins the suite's dispatch, answers the suite question itself
// and passes focus events on to Qt only when SetFocusWindow agrees.
TKvProgressBar::TKvProgressBar(QWidget* parent) : QProgressBar(parent), TKvControl(this) {
    setTextVisible(false);
}

KvParam TKvProgressBar::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_ISSUITECONTROL)
        return 3;
    return TKvControl::Perform(msg, wParam, lParam);
}

void TKvProgressBar::focusInEvent(QFocusEvent* event) {
    if (SetFocusWindow(this))
        QProgressBar::focusInEvent(event);
}

} // namespace kv
