// What the module main form needs of its banner pages: the active page, a signal when it changes,
// and disabling a page. A page book implements it; TTabBannerPages adapts a QTabWidget.
#pragma once

#include <QPointer>
#include <QTabWidget>

#include <functional>

namespace kv {

class IBannerPages {
public:
    virtual ~IBannerPages() = default;
    // -1 when no page is active.
    virtual int ActivePageIndex() const = 0;
    virtual void ShowPage(int index) = 0;
    virtual void SetPageDisabled(int index, bool disabled) = 0;
    // Called after every change of the active page (one handler; a later one replaces it).
    virtual void SetPageChangedHandler(std::function<void(int index)> handler) = 0;
};

class TTabBannerPages : public IBannerPages {
public:
    explicit TTabBannerPages(QTabWidget* tabs);
    ~TTabBannerPages() override;
    TTabBannerPages(const TTabBannerPages&) = delete;
    TTabBannerPages& operator=(const TTabBannerPages&) = delete;
    int ActivePageIndex() const override;
    void ShowPage(int index) override;
    void SetPageDisabled(int index, bool disabled) override;
    void SetPageChangedHandler(std::function<void(int index)> handler) override;

private:
    QPointer<QTabWidget> tabs_;
    std::function<void(int)> handler_;
    QMetaObject::Connection connection_;
};

} // namespace kv
