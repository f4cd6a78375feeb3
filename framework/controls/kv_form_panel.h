// The form panel: hosts a whole form, made on demand by the program, kept sized to a per-cent
// rectangle of the panel's client area. The rubber form panel stretches with its form's layout.
#pragma once

#include <functional>

#include "framework/controls/kv_custom_panel.h"

namespace kv {

class TKvFormPanel : public TKvCustomPanel {
    Q_OBJECT

public:
    explicit TKvFormPanel(QWidget* parent = nullptr);
    ~TKvFormPanel() override;

    // ownerComponent the panel's form; handle the panel, which the form lies in.
    std::function<void(QObject* ownerComponent, QWidget*& frm, QWidget* handle)> OnCreated;

    // The program's form becomes the hosted form, laid out and shown (a form panel without
    // OnCreated stays empty).
    virtual void DoCreated();
    void RecreateForm();
    // The form's bounds: the per-cent rectangle of the client area.
    void LayoutForm();
    void SetFormRect(int leftPct, int topPct, int rightPct, int bottomPct);

    // Each panel hosting a form passes the state to the form; inside other controls the search
    // goes on, and a page book hears only of the deactivation.
    static void SetPanelFormsActive(QWidget* control, bool active);

    // KV_FORMCREATED lays the form out.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int leftPct_ = 0;
    int topPct_ = 0;
    int rightPct_ = 100;
    int bottomPct_ = 100;
};

class TKvRubberFormPanel : public TKvFormPanel {
    Q_OBJECT

public:
    using TKvFormPanel::TKvFormPanel;
    // KV_ISSUITECONTROL 3.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;
};

} // namespace kv
