// Test doubles for the framework's tests: small suite widgets named like the suite's forms,
// panels, edits and radio buttons, answering the framework's protocol the way those will.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/controls/host_services.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/kv_custom_panel.h"
#include "framework/controls/kv_edit.h"
#include "framework/testing/message_log.h"
#include "framework/testing/show_active.h"
#include "framework/testing/trace_capture.h"

namespace kvtest {

using kv::KvParam;

// The program's main form: the host services, the requests the tests look at, and (like the main
// form's key routing) the accelerators of the current control's window for KV_MAINKEY with Alt.
class TestMainForm : public QWidget, public kv::TKvControl {
    Q_OBJECT

public:
    TestMainForm();
    ~TestMainForm() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;
    QWidget* KvasiModalDialog() const override { return kvasiModalDialog; }

    kv::TKvHostServices services;
    MessageLog log;
    std::vector<std::pair<KvParam, KvParam>> mainKeys;
    std::vector<std::pair<KvParam, KvParam>> popupItems;
    bool takeMenuItems = false;
    KvParam menuSetupAnswer = 0;
    QPointer<QWidget> kvasiModalDialog;
};

// A form: tab moves wrap around, KV_FOCUSFORM focuses its first control, Enter and Escape run
// its default and cancel buttons (KV_FORMKEY), KV_CANCLOSE answers canClose.
class TKvBasisForm : public QWidget, public kv::TKvControl {
    Q_OBJECT

public:
    explicit TKvBasisForm(QWidget* parent = nullptr);
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    MessageLog log;
    std::vector<QWidget*> controlsFocused;
    std::vector<KvParam> formKeys;
    bool canClose = true;
};

// A custom panel: the container protocol; its moves leave it for its parent.
class TKvCustomPanel : public kv::TKvCustomPanel {
    Q_OBJECT

public:
    explicit TKvCustomPanel(QWidget* parent = nullptr);
};

// A suite edit that logs its messages and refuses to be left for a target while refuseExit says
// so (KV_CANEXIT).
class TKvEdit : public kv::TKvEdit {
    Q_OBJECT

public:
    explicit TKvEdit(QWidget* parent = nullptr, const QString& name = QString());
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    MessageLog log;
    std::function<bool(QWidget* target)> refuseExit;
    std::vector<QWidget*> exitTargets;
    std::function<void()> onEnter;
    std::vector<int> clipboardAbilities; // KV_CANCUT, KV_CANCOPY and KV_CANPASTE answered with 1
    std::vector<int> keysPressed;        // Qt keys that reached the edit's own key handling
    int contextMenus = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent*) override { ++contextMenus; }
};

class TKvRadioButton : public QRadioButton, public kv::TKvControl {
    Q_OBJECT

public:
    explicit TKvRadioButton(QWidget* parent = nullptr, const QString& name = QString());
};

// Shows the window and waits until it is active, so that Qt's focus works.
void ShowActive(QWidget* window);

} // namespace kvtest
