// The tool bar of a form. While a child form is active its tool controls are merged into the top
// form's tool bar, after the groups already merged, and taken back when it is deactivated.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "framework/controls/kv_custom_panel.h"

namespace kv {

// One merged control: its group's name (the form's), its Left before and in the tool bar.
struct KvToolList {
    std::string name;
    int leftBefore = 0;
    int leftAfter = 0;
    QPointer<QWidget> control;
    bool createdByHost = false;
};

// What a hosted module sends the host's main form with KV_TOOLMERGE.
struct KvToolInfo {
    QWidget* control = nullptr;
    int left = 0;
    const std::string* name = nullptr;
};

class TKvToolBar : public TKvCustomPanel {
    Q_OBJECT

public:
    // Along the top of its parent, 28 high; a tab move never stops on it.
    explicit TKvToolBar(QWidget* parent = nullptr);

    void AddTool(const std::string& name, QWidget* control);
    void RestoreToolPositions();
    const std::vector<KvToolList>& Tools() const { return tools_; }

    // The largest right edge of the controls of the other groups; 0 when there are none.
    static int GroupOffset(TKvToolBar* toolBar, const std::string& name);
    // Moves control (of the group name) from oldParent into the tool bar, right of the other
    // groups; own: the control already lies in it. A combo box keeps its selection.
    static void MergeTool(TKvToolBar* toolBar, const std::string& name, QWidget* control, bool own,
                          QWidget* oldParent);
    // Takes the control back into newParent at its old place; a combo box keeps its items and
    // selection. A control without a record is left alone.
    static void UnmergeTool(TKvToolBar* toolBar, const std::string& name, QWidget* control, bool own,
                            QWidget* newParent);
    // The host's control of the same name in a hosted module, else control itself.
    static QWidget* FindMergedTool(TKvToolBar* toolBar, const std::string& name, QWidget* control);

    // KV_FOCUSENTRY -1; KV_BEGINHIDE keeps the tool bar hidden.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowParent();

    std::vector<KvToolList> tools_;
};

} // namespace kv
