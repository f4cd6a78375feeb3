// Page books: one form per page behind tabs, made on demand, framework-active while its page is
// shown; banner pages stand on the right edge of a main form, note books have their tabs on top.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/kv_note_book_page.h"

namespace kv {

enum TKvPageSizeStrategi : int { psEqual, psText, psProp };
enum TKvPageOrientation : int { pageVertical = 0, pageHorizontal = 1 };

struct TKvPageRecord {
    QPointer<TKvNoteBookPage> page;
    int extent = 0; // the tab's length along the band, in pixels
    bool enabled = true;
    bool included = true;
};

class TKvPageBook : public QWidget, public TKvControl {
    Q_OBJECT

public:
    explicit TKvPageBook(QWidget* parent = nullptr);
    ~TKvPageBook() override;

    TKvPageSizeStrategi PageSize() const { return pageSize_; }
    void SetPageSize(TKvPageSizeStrategi value);
    TKvPageOrientation Orientation() const { return orientation_; }
    void SetOrientation(TKvPageOrientation value);
    // The KvIndex of the start page.
    int DefaultPageIndex() const { return defaultPageIndex_; }
    void SetDefaultPageIndex(int value) { defaultPageIndex_ = value; }
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value);

    std::function<void(QObject* sender)> OnChanged;
    // Also when the active page is chosen again.
    std::function<void(QObject* sender, int kvIndex)> OnSelectPage;

    // A new page of the book (the pages are its children).
    TKvNoteBookPage* AddPage(int kvIndex, const QString& name);

    // Builds the page table once, in ascending KvIndex, and shows the start page: the default
    // page when it is enabled and included, else the first that is. Later calls make the active
    // page's form anew when it is gone.
    void InitPages();
    // By slot (negative: no page) or by KvIndex. Refused while a page's form refuses to close; a
    // disabled page beeps.
    void SelectPage(int index, bool bySlot);
    void SelectPage(int slot) override { SelectPage(slot, true); }
    void SelectByKvIndex(int kvIndex);
    // The nearest enabled, included page after or before the active one; no wrap-around.
    void NextPage();
    void PrevPage();
    // False for the active page, which stays as it is.
    bool SetPageEnabled(int kvIndex, bool enabled);
    bool PagesCanClose();
    void FreePageForms();
    void FreePageForm(int slot);
    void SetPagesActive(bool active);
    void SizePageForm(int slot);

    // The KvIndex of the active page, -1 for none; its form, nullptr for none.
    int ActivePageIndex() const;
    int ActiveSlot() const { return activeSlot_; }
    QWidget* ActivePageForm() const;
    QWidget* HostedForm() const override { return ActivePageForm(); }
    // -1 before the table is built.
    int PageCount() const { return built_ ? static_cast<int>(slots_.size()) : -1; }
    QWidget* PageForm(int slot) const;
    TKvNoteBookPage* Page(int slot) const;
    // The tab geometry the next paint uses.
    int TabExtent(int slot);
    int BandSize();
    // The slot of the tab under a point, -1 for none.
    int TabAt(QPoint point);
    int AccelPage(int virtualKey) const override;
    // The tab whose hint shows, -1 for none.
    int HintSlot() const { return hintSlot_; }

    // KV_ISSUITECONTROL 3, KV_SETPAGEENABLED, KV_NEXTPAGE, KV_PREVPAGE, KV_REPAINTTABS,
    // KV_FOCUSNEXT, KV_FOCUSPREV, KV_PAGEHINT (a TKvPageHintRecord).
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int SlotOfKvIndex(int kvIndex) const;
    bool Selectable(int slot) const;
    void ComputeTabs();
    void DoChanged();
    void PaintTab(class QPainter& painter, int slot, const QRect& tab);
    void PageHint(struct TKvPageHintRecord& record);

    std::vector<TKvPageRecord> slots_;
    TKvPageSizeStrategi pageSize_ = psText;
    TKvPageOrientation orientation_ = pageHorizontal;
    int defaultPageIndex_ = 0;
    TFontProperty kvFont_ = kvSmallFont;
    int activeSlot_ = -1;
    bool pagesActive_ = false;
    bool built_ = false;
    int bandSize_ = 0;
    int hintSlot_ = -1;
};

// Banner pages: medium bold captions, tabs sized to fill the band, always down the right edge.
class TKvBannerPages : public TKvPageBook {
    Q_OBJECT

public:
    explicit TKvBannerPages(QWidget* parent = nullptr);
    void Loaded() override;
};

// A note book: small bold captions, tabs as wide as their text, on top.
class TKvNoteBook : public TKvPageBook {
    Q_OBJECT

public:
    explicit TKvNoteBook(QWidget* parent = nullptr);
    void Loaded() override;
};

} // namespace kv
