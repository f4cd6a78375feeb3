// The group panel: a panel that asks its program before the focus leaves the controls inside it.
#pragma once

#include <functional>

#include "framework/controls/kv_custom_panel.h"

namespace kv {

class TKvGroupPanel : public TKvCustomPanel {
    Q_OBJECT

public:
    explicit TKvGroupPanel(QWidget* parent = nullptr);

    // accept is preset true; false keeps the focus inside the group.
    std::function<void(QObject* sender, bool& accept)> OnLeaveGroupPanel;

    // KV_CANLEAVEGROUP (WParam the widget about to get the focus): 1 refuses. A move among the
    // panel's own children, or to nowhere, is never asked about.
    bool KvKillFocus(QWidget* target);

    // KV_ISSUITECONTROL 1, KV_CANLEAVEGROUP.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;
};

} // namespace kv
