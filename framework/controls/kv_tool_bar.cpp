// The tool bar of a form and the merging of tool controls.
#include "framework/controls/kv_tool_bar.h"

#include <QEvent>

#include <algorithm>

#include "framework/controls/host_link.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_perform.h"

namespace kv {

// Keeps a panel along the top of its parent and moves the tool controls of forms into it and back.
// MergeTool records a control's x before and after the move in tools_, and UnmergeTool looks that
// record up to undo it. Outside a local application both first ask the host's main form through
// KV_TOOLMERGE, with 0 to merge, 1 to take back and 2 to find a control, and do the work here when
// it gives no result. Controls are held by QPointer, so a record can outlive its control and has
// to be tested for null.
TKvToolBar::TKvToolBar(QWidget* parent) : TKvCustomPanel(parent) {
    SetBevelInner(bvLowered);
    SetBevelOuter(bvNone);
    setFocusPolicy(Qt::NoFocus);
    resize(parent != nullptr ? parent->width() : 100, 28);
    if (parent != nullptr)
        parent->installEventFilter(this);
}

void TKvToolBar::FollowParent() {
    if (parentWidget() != nullptr)
        setGeometry(0, 0, parentWidget()->width(), height());
}

bool TKvToolBar::eventFilter(QObject* watched, QEvent* event) {
    // A widget gets no event for its parent's resize, hence the filter installed on the parent.
    // The event still goes on to the base class.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FollowParent();
    return TKvCustomPanel::eventFilter(watched, event);
}

void TKvToolBar::AddTool(const std::string& name, QWidget* control) {
    if (auto* combo = qobject_cast<TKvComboBox*>(control))
        CPerform(combo, KV_SCALED);
    // The position is read after KV_SCALED has been sent, so it is the one the combo box has after
    // handling it; both places start out equal.
    tools_.push_back({name, control->x(), control->x(), control, false});
}

void TKvToolBar::RestoreToolPositions() {
    for (const KvToolList& tool : tools_) {
        if (tool.control != nullptr && tool.control->x() != tool.leftAfter)
            tool.control->move(tool.leftAfter, tool.control->y());
    }
}

int TKvToolBar::GroupOffset(TKvToolBar* toolBar, const std::string& name) {
    int offset = 0;
    for (const KvToolList& tool : toolBar->tools_) {
        // The group's own controls are left out so that they keep their spacing: if another group
        // ends at 145, controls at 10 and 40 go to 155 and 185, whichever is merged first.
        if (tool.name != name && tool.control != nullptr)
            offset = std::max(offset, tool.control->x() + tool.control->width());
    }
    return offset;
}

void TKvToolBar::MergeTool(TKvToolBar* toolBar, const std::string& name, QWidget* control, bool own,
                           QWidget* oldParent) {
    if (toolBar == nullptr || control == nullptr)
        return;
    KvToolList record;
    record.name = name;
    if (!own && !IsLocalApplication()) {
        // The record points to locals and to the caller's name, so it is valid only while this
        // call runs.
        const KvToolInfo info{control, control->x(), &name};
        if (auto* copy = FromParam<QWidget>(PerformOnHostMainForm(KV_TOOLMERGE, 0, ToParam(&info)))) {
            record.createdByHost = true;
            record.control = copy;
            record.leftBefore = control->x();
            record.leftAfter = GroupOffset(toolBar, name) + record.leftBefore;
            control->hide();
            copy->show();
            toolBar->tools_.push_back(record);
            return;
        }
    }
    record.control = control;
    record.leftBefore = control->x();
    // Worked out before the control changes its parent, while x() is still its place in the old
    // form.
    const int left = GroupOffset(toolBar, name) + record.leftBefore;
    record.leftAfter = left;
    if (own) {
        control->move(left, control->y());
        toolBar->tools_.push_back(record);
        return;
    }
    (void)oldParent;
    auto* combo = qobject_cast<TKvComboBox*>(control);
    // Moving a combo box must not count as the user's choice: its Change is held off.
    if (combo != nullptr)
        combo->SetSuppressChange(true);
    // The selection is remembered by its text and looked up again after KV_SCALED, before changes
    // are let through again.
    const QString text = combo != nullptr ? combo->currentText() : QString();
    control->hide();
    control->setParent(toolBar);
    control->move(left, control->y());
    toolBar->tools_.push_back(record);
    if (combo != nullptr) {
        combo->show();
        CPerform(combo, KV_SCALED);
        combo->SetItemIndex(combo->findText(text));
        combo->SetSuppressChange(false);
    } else {
        // setParent leaves a widget hidden, so it has to be shown explicitly.
        control->show();
    }
}

void TKvToolBar::UnmergeTool(TKvToolBar* toolBar, const std::string& name, QWidget* control, bool own,
                             QWidget* newParent) {
    if (toolBar == nullptr || control == nullptr)
        return;
    auto& tools = toolBar->tools_;
    // Matched by group and object name rather than by pointer, because the record may hold the
    // host's copy instead of control.
    const auto found = std::find_if(tools.begin(), tools.end(), [&](const KvToolList& tool) {
        return tool.name == name && tool.control != nullptr &&
               tool.control->objectName() == control->objectName();
    });
    if (found == tools.end())
        return;
    // Copied because erase destroys the record, whose old position is needed below.
    const KvToolList record = *found;
    tools.erase(found);
    if (!IsLocalApplication()) {
        const KvToolInfo info{control, control->x(), &name};
        if (PerformOnHostMainForm(KV_TOOLMERGE, 1, ToParam(&info)) != 0) {
            control->move(record.leftBefore, control->y());
            return;
        }
    }
    if (own)
        return;
    auto* combo = qobject_cast<TKvComboBox*>(control);
    QStringList items;
    QList<QVariant> ids;
    int index = -1;
    if (combo != nullptr) {
        combo->SetSuppressChange(true);
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
            ids << combo->itemData(i);
        }
        index = combo->currentIndex();
    }
    control->hide();
    control->setParent(newParent);
    control->move(record.leftBefore, control->y());
    control->show();
    if (combo != nullptr) {
        // The items are filled in again only if their number changed with the parent; the index
        // saved above then fits the list again, and -1 stands for no selection.
        if (combo->count() != items.size()) {
            combo->clear();
            for (int i = 0; i < items.size(); ++i)
                combo->addItem(items[i], ids[i]);
        }
        combo->SetItemIndex(index);
        combo->SetSuppressChange(false);
    }
}

QWidget* TKvToolBar::FindMergedTool(TKvToolBar*, const std::string&, QWidget* control) {
    if (auto* host = FromParam<QWidget>(PerformOnHostMainForm(KV_TOOLMERGE, 2, ToParam(control))))
        return host;
    return control;
}

KvParam TKvToolBar::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_FOCUSENTRY:
        return -1;
    case KV_BEGINHIDE:
        // The base class goes first, so that hiding has the last word.
        TKvCustomPanel::Perform(msg, wParam, lParam);
        // Shown by whoever owns it (the main form); the form's own showing leaves it hidden.
        SetVisible(false);
        return 0;
    default:
        return TKvCustomPanel::Perform(msg, wParam, lParam);
    }
}

} // namespace kv
