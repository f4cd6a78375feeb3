// Banner pages on a tab widget.
#include "framework/mainform/banner_pages.h"

#include "framework/controls/control_tree.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_perform.h"

namespace kv {

// Follows a tab widget's page changes and tells the forms on its pages which of them are in view.
// On a change the page left is made inactive, then the handler runs, then the new page is made
// active. The signal gives only the new index, so current_ remembers the page being left. Once the
// tab widget is gone the page methods do nothing, and the active page is -1.
TTabBannerPages::TTabBannerPages(QTabWidget* tabs) : tabs_(tabs), current_(tabs->currentIndex()) {
    connection_ = QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this](int index) {
        if (current_ != index)
            SetPageFormsActive(current_, false);
        // Set before the handler runs: if the handler calls ShowPage, this lambda is entered again
        // and must see index as the page being left.
        current_ = index;
        if (handler_)
            handler_(index);
        // A handler that sent the user to another page has made that one active already.
        if (tabs_ != nullptr && tabs_->currentIndex() == index)
            SetPageFormsActive(index, true);
    });
}

TTabBannerPages::~TTabBannerPages() {
    // The connection belongs to the tab widget, which may outlive this object, and its lambda uses
    // this.
    QObject::disconnect(connection_);
}

int TTabBannerPages::ActivePageIndex() const {
    return tabs_ != nullptr ? tabs_->currentIndex() : -1;
}

void TTabBannerPages::ShowPage(int index) {
    if (tabs_ != nullptr && index >= 0 && index < tabs_->count() && tabs_->isTabEnabled(index))
        tabs_->setCurrentIndex(index);
}

void TTabBannerPages::SetPageDisabled(int index, bool disabled) {
    if (tabs_ != nullptr && index >= 0 && index < tabs_->count())
        tabs_->setTabEnabled(index, !disabled);
}

void TTabBannerPages::SetPageFormsActive(int index, bool active) {
    if (tabs_ == nullptr || index < 0 || index >= tabs_->count())
        return;
    for (QWidget* child : tabs_->widget(index)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (IsForm(child))
            CPerform(child, KV_FORMSETACTIVE, active ? 1 : 0);
}

void TTabBannerPages::SetPageChangedHandler(std::function<void(int)> handler) {
    handler_ = std::move(handler);
}

} // namespace kv
