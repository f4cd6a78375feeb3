// Banner pages on a tab widget.
#include "framework/mainform/banner_pages.h"

namespace kv {

TTabBannerPages::TTabBannerPages(QTabWidget* tabs) : tabs_(tabs) {
    connection_ = QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this](int index) {
        if (handler_)
            handler_(index);
    });
}

TTabBannerPages::~TTabBannerPages() {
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

void TTabBannerPages::SetPageChangedHandler(std::function<void(int)> handler) {
    handler_ = std::move(handler);
}

} // namespace kv
