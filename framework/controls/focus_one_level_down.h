// The hidden focus panel that stands last in a child form's tab order and moves the tab focus out
// of the form, to the control after (or before) the one that hosts it.
#pragma once

#include "framework/controls/kv_custom_panel.h"

namespace kv {

// It never keeps the focus. It takes no part in the layout (KV_ISSUITECONTROL 0) and is a plain
// tab stop (KV_FOCUSENTRY 0). The forms insert it (WantOneLevelDown) at tab order 999.
class TKvFocusOneLevelDown : public TKvCustomPanel {
    Q_OBJECT

public:
    explicit TKvFocusOneLevelDown(QWidget* form);

    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void PassFocusOn();
};

} // namespace kv
