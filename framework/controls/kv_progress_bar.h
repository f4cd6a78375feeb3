// The suite's progress bar: a stretching control of the framework's protocol.
#pragma once

#include <QProgressBar>

#include "framework/controls/kv_control.h"

namespace kv {

class TKvProgressBar : public QProgressBar, public TKvControl {
    Q_OBJECT

public:
    explicit TKvProgressBar(QWidget* parent = nullptr);

    // KV_ISSUITECONTROL 3: it stretches with the form.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace kv
