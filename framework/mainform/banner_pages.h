// What the module main form needs of its banner pages: the active page, a signal when it changes,
// and disabling a page. TTabBannerPages adapts a QTabWidget.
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
    // As a page book's pages: the forms of a page left become inactive before the next page is
    // shown, so that only the page in view has its menu merged into the main form's.
    void SetPageFormsActive(int index, bool active);

    QPointer<QTabWidget> tabs_;
    int current_ = -1;
    std::function<void(int)> handler_;
    QMetaObject::Connection connection_;
};

} // namespace kv
