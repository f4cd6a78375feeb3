// The suite's tree view.
#include "framework/controls/kv_tree_view.h"

#include <QHeaderView>

#include "framework/controls/focus_machinery.h"

namespace kv {

// A tree without a header that reports its layout class through KV_ISSUITECONTROL and hands a
// focus event on to Qt only when SetFocusWindow returns true; Loaded puts it back to the small
// font.
TKvTreeView::TKvTreeView(QWidget* parent) : QTreeWidget(parent), TKvControl(this) {
    header()->hide();
    SetFontProperty(kvSmallFont, kvFont_, this);
}

void TKvTreeView::Loaded() {
    SetKvFont(kvSmallFont);
}

KvParam TKvTreeView::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_ISSUITECONTROL)
        return rubber_ ? 3 : 1;
    return TKvControl::Perform(msg, wParam, lParam);
}

void TKvTreeView::focusInEvent(QFocusEvent* event) {
    if (SetFocusWindow(this))
        QTreeWidget::focusInEvent(event);
}

} // namespace kv
