// Page books, banner pages and note books.
#include "framework/controls/kv_page_book.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "framework/controls/accelerators.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/form_color.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/host_services.h"
#include "framework/controls/hourglass.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/page_hint.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_palette.h"
#include "framework/controls/tab_navigation.h"

namespace kv {

// The book starts without slots. Tabs appear only when InitPages has collected the pages.
TKvPageBook::TKvPageBook(QWidget* parent) : QWidget(parent), TKvControl(this) {
    setFocusPolicy(Qt::StrongFocus);
    SetFontProperty(kvSmallFont, kvFont_, this);
}

// The pages are child widgets, which Qt deletes after this body has run, so their forms can still
// be freed through them here.
TKvPageBook::~TKvPageBook() {
    for (TKvPageRecord& record : slots_) {
        if (record.page != nullptr)
            record.page->FreePanelForm();
    }
}

void TKvPageBook::SetPageSize(TKvPageSizeStrategi value) {
    pageSize_ = value;
    update();
}

void TKvPageBook::SetOrientation(TKvPageOrientation value) {
    orientation_ = value;
    update();
}

void TKvPageBook::SetKvFont(TFontProperty value) {
    SetFontProperty(value, kvFont_, this);
    update();
}

// The page becomes a direct child of the book, which is where InitPages looks for pages. Add pages
// before that call: the slots are filled once, and a later page gets no tab.
TKvNoteBookPage* TKvPageBook::AddPage(int kvIndex, const QString& name) {
    auto* page = new TKvNoteBookPage(this);
    page->setObjectName(QStringLiteral("Page%1").arg(kvIndex));
    page->SetKvIndex(kvIndex);
    page->SetKvPageName(name);
    return page;
}

// The first call turns the child pages into slots and selects the start page. Later calls keep the
// slots and at most make the active page's form anew.
void TKvPageBook::InitPages() {
    if (built_) {
        if (activeSlot_ >= 0 && PageForm(activeSlot_) == nullptr) {
            const int slot = activeSlot_;
            // SelectPage returns early for the slot that is already active, so the selection goes
            // to none first; the second call then creates the missing form.
            SelectPage(-1, true);
            SelectPage(slot, true);
        }
        return;
    }
    std::vector<TKvNoteBookPage*> pages;
    for (TKvNoteBookPage* page : findChildren<TKvNoteBookPage*>(Qt::FindDirectChildrenOnly)) {
        const int index = page->KvIndex();
        const bool taken = std::any_of(pages.begin(), pages.end(),
                                       [index](TKvNoteBookPage* p) { return p->KvIndex() == index; });
        // With a repeated index the first child found wins. Children with the indexes 3, 1, 3 and
        // 10000 give two slots: 1, then 3.
        if (index >= 0 && index <= 9999 && !taken)
            pages.push_back(page);
    }
    std::stable_sort(pages.begin(), pages.end(),
                     [](TKvNoteBookPage* a, TKvNoteBookPage* b) { return a->KvIndex() < b->KvIndex(); });
    slots_.clear();
    // The enabled state is copied and OnIncludeMe asked once, here. From now on the slot's copy
    // decides, and SetPageEnabled changes it.
    for (TKvNoteBookPage* page : pages)
        slots_.push_back({page, 0, page->KvPageEnabled(), page->DoInclude()});
    // Set before the first selection, so that a handler which calls InitPages again during it does
    // not rebuild the slots.
    built_ = true;
    activeSlot_ = -1;
    int start = SlotOfKvIndex(defaultPageIndex_);
    if (start < 0)
        start = 0;
    // A start page that is disabled or left out gives way to the first selectable slot. When there
    // is none, as in an empty book, start stays -1 and no page is selected.
    if (!Selectable(start)) {
        start = -1;
        for (int slot = 0; slot < static_cast<int>(slots_.size()) && start < 0; ++slot) {
            if (Selectable(slot))
                start = slot;
        }
    }
    defaultPageIndex_ = start;
    if (start >= 0)
        SelectPage(start, true);
    update();
}

// The test for moves the book makes by itself: the start page and the steps of NextPage and
// PrevPage. A click skips it and goes straight to SelectPage, which beeps at a disabled page.
bool TKvPageBook::Selectable(int slot) const {
    return slot >= 0 && slot < static_cast<int>(slots_.size()) && slots_[slot].page != nullptr &&
           slots_[slot].enabled && slots_[slot].included;
}

int TKvPageBook::SlotOfKvIndex(int kvIndex) const {
    for (int slot = 0; slot < static_cast<int>(slots_.size()); ++slot) {
        if (slots_[slot].page != nullptr && slots_[slot].page->KvIndex() == kvIndex)
            return slot;
    }
    return -1;
}

// With bySlot, index is a slot, and -1 means no page; the forms may refuse, OnSelectPage runs and
// the new form is shown. Without it, index is a KvIndex: the switch asks nobody, skips
// OnSelectPage and leaves the showing of the form to others.
void TKvPageBook::SelectPage(int index, bool bySlot) {
    int slot = index;
    if (bySlot) {
        // Asks the forms of all slots, not just the one being left, so a hidden form can also stop
        // the change.
        if (index != activeSlot_ && !PagesCanClose())
            return;
        TKvNoteBookPage* target = index >= 0 ? Page(index) : nullptr;
        // The handler gets the target's KvIndex, or the given index when there is no such page. It
        // runs before the checks below, so it is also called for the page already active and for a
        // disabled one.
        GuardedEvent(this,
                     {">> SelectPage. OnSelectPage", "<< SelectPage. OnSelectPage",
                      "***** SelectPage. OnSelectPage, Unhandled App Exception: "},
                     OnSelectPage, static_cast<QObject*>(this),
                     target != nullptr ? target->KvIndex() : index);
    } else {
        slot = SlotOfKvIndex(index);
        if (slot < 0)
            return;
    }
    if (slot == activeSlot_)
        return;
    if (slot >= static_cast<int>(slots_.size()))
        return;
    if (slot >= 0 && !slots_[slot].enabled) {
        MessageBeep();
        return;
    }
    THourglass hourglass;
    if (TKvNoteBookPage* old = Page(activeSlot_); old != nullptr && old->Frm() != nullptr) {
        QWidget* form = old->Frm();
        // A form that answers 1 is put to sleep and hidden even when the book goes to no page.
        // Otherwise going to no page frees the form, and going to another page keeps it hidden for
        // the next visit.
        if (CPerform(form, KV_WASACTIVATED) == 1) {
            CPerform(form, KV_FORMSETACTIVE, 0);
            form->hide();
        } else if (bySlot && index < 0) {
            old->FreePanelForm();
        } else {
            CPerform(form, KV_FORMSETACTIVE, 0);
            form->hide();
        }
        // Comes after the form was deactivated and hidden, and frees it whichever way it was left,
        // so such a page gets a new form at each visit.
        if (old->AllowFree())
            old->FreePanelForm();
    }
    // Changed before the new form is made, so that handlers called from here on see the new page
    // as the active one.
    activeSlot_ = slot;
    QWidget* shown = nullptr;
    if (TKvNoteBookPage* page = Page(slot)) {
        // The form is made on the first visit and reused while it lives. It can still be null
        // afterwards, when the program's handler supplied none; the help context is then cleared.
        if (page->Frm() == nullptr)
            page->CreatePageForm(this, this);
        if (QWidget* form = page->Frm()) {
            // Sized while still hidden, so that the form does not appear first at another size.
            SizePageForm(slot);
            const bool active = pagesActive_ || CPerform(OwnerForm(this), KV_ISFORMACTIVE) != 0;
            CPerform(form, KV_FORMSETACTIVE, active ? 1 : 0);
            if (const TKvControl* control = AsKvControl(form))
                SetHelpContext(control->HelpContext());
            if (bySlot)
                shown = form;
        } else {
            SetHelpContext(0);
        }
    } else {
        SetHelpContext(0);
    }
    // OnChanged runs before the form is shown, so what the handler changes in it is in place when
    // it appears.
    DoChanged();
    if (shown != nullptr)
        shown->show();
    update();
}

void TKvPageBook::DoChanged() {
    GuardedEvent(this,
                 {">> DoChanged. OnChanged", "<< DoChanged. OnChanged",
                  "***** DoChanged. OnChanged, Unhandled App Exception: "},
                 OnChanged, static_cast<QObject*>(this));
}

// Goes by slot, so the forms are asked and OnSelectPage runs, unlike SelectPage with bySlot false.
// An unknown index changes no selection.
void TKvPageBook::SelectByKvIndex(int kvIndex) {
    const int slot = SlotOfKvIndex(kvIndex);
    if (slot >= 0)
        SelectPage(slot, true);
    update();
}

// Skips pages that are disabled or left out and does not wrap round: from slot 1 with slot 2
// disabled it goes to slot 3, and from the last selectable slot it stays.
void TKvPageBook::NextPage() {
    if (activeSlot_ < 0)
        return;
    for (int slot = activeSlot_ + 1; slot < static_cast<int>(slots_.size()); ++slot) {
        if (Selectable(slot)) {
            SelectPage(slot, true);
            break;
        }
    }
    update();
}

void TKvPageBook::PrevPage() {
    if (activeSlot_ < 0)
        return;
    for (int slot = activeSlot_ - 1; slot >= 0; --slot) {
        if (Selectable(slot)) {
            SelectPage(slot, true);
            break;
        }
    }
    update();
}

// False for an unknown page and for the active one, whose state cannot be changed here; the page
// then keeps its own flag as well.
bool TKvPageBook::SetPageEnabled(int kvIndex, bool enabled) {
    const int slot = SlotOfKvIndex(kvIndex);
    if (slot < 0 || slot == activeSlot_)
        return false;
    slots_[slot].enabled = enabled;
    update();
    return true;
}

// Stops at the first form that refuses, so the forms after it are not asked. Pages without a form
// agree.
bool TKvPageBook::PagesCanClose() {
    for (const TKvPageRecord& record : slots_) {
        if (record.page != nullptr && !record.page->FormCanClose())
            return false;
    }
    return true;
}

void TKvPageBook::FreePageForms() {
    // Going to no page deals just with the page being left; the loop then reaches the hidden forms
    // kept from earlier visits.
    SelectPage(-1, true);
    for (int slot = 0; slot < static_cast<int>(slots_.size()); ++slot)
        FreePageForm(slot);
}

void TKvPageBook::FreePageForm(int slot) {
    if (TKvNoteBookPage* page = Page(slot))
        page->FreePanelForm();
}

// The active form hears of a change, not of a repeated value. The stored state is what SelectPage
// gives to forms that come up later.
void TKvPageBook::SetPagesActive(bool active) {
    if (active != pagesActive_) {
        if (QWidget* form = ActivePageForm())
            CPerform(form, KV_FORMSETACTIVE, active ? 1 : 0);
    }
    pagesActive_ = active;
}

void TKvPageBook::SizePageForm(int slot) {
    QWidget* form = PageForm(slot);
    if (form == nullptr)
        return;
    const int band = BandSize();
    // The form lies inside the frame below the band, or to the left of a vertical one. With 400 by
    // 300 pixels and a band of 20, that is 397 by 277 from (1, 21), or 380 by 300 from (0, 0).
    const QRect area = orientation_ == pageHorizontal ? QRect(1, band + 1, width() - 3, height() - band - 3)
                                                      : QRect(0, 0, width() - band, height());
    // This also runs at each paint, so the geometry is left alone when it already fits.
    if (form->geometry() != area)
        form->setGeometry(area);
}

int TKvPageBook::ActivePageIndex() const {
    const TKvNoteBookPage* page = Page(activeSlot_);
    return page != nullptr ? page->KvIndex() : -1;
}

QWidget* TKvPageBook::ActivePageForm() const {
    return PageForm(activeSlot_);
}

QWidget* TKvPageBook::PageForm(int slot) const {
    const TKvNoteBookPage* page = Page(slot);
    return page != nullptr ? page->Frm() : nullptr;
}

// Takes an index outside the slots and answers null, which lets callers pass activeSlot_ while it
// is -1.
TKvNoteBookPage* TKvPageBook::Page(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(slots_.size()))
        return nullptr;
    return slots_[slot].page;
}

// Works out the band's thickness and each tab's length afresh. Font, scaling, captions and size
// can change in between, so painting, hit tests and the size queries call this before they read
// the results.
void TKvPageBook::ComputeTabs() {
    const QFontMetrics metrics(FontOfProperty(kvFont_, true));
    bandSize_ = metrics.height() + 6;
    const int bandLength = orientation_ == pageHorizontal ? width() : height();
    int included = 0;
    for (const TKvPageRecord& record : slots_)
        included += record.included ? 1 : 0;
    int sum = 0;
    for (TKvPageRecord& record : slots_) {
        if (!record.included || record.page == nullptr) {
            // A page left out keeps its slot with length 0, so slot numbers stay the same as
            // positions in slots_.
            record.extent = 0;
        } else if (pageSize_ == psEqual) {
            // Whole pixels: 400 for three tabs gives 133 each and leaves one over. The divisor is
            // at least 1, since this slot is itself included.
            record.extent = bandLength / included;
        } else {
            // The caption's width plus 16 pixels of air, which grow with the scaling: 24 at 150
            // percent.
            record.extent = metrics.horizontalAdvance(ShownCaption(record.page->KvPageName())) +
                            16 * ScalePercent() / 100;
        }
        sum += record.extent;
    }
    if (pageSize_ != psProp || included == 0)
        return;
    // Shares the difference equally. Three tabs of 310 pixels in a band of 300 lose 10 / 3 + 1 = 4
    // each and end at 298; without the extra 1 they would end at 301 and stick out. At 290 they
    // gain 3 each and end at 299.
    const int change =
        sum > bandLength ? -((sum - bandLength) / included + 1) : (bandLength - sum) / included;
    for (TKvPageRecord& record : slots_) {
        if (record.included)
            record.extent += change;
    }
}

int TKvPageBook::TabExtent(int slot) {
    ComputeTabs();
    return slot >= 0 && slot < static_cast<int>(slots_.size()) ? slots_[slot].extent : 0;
}

int TKvPageBook::BandSize() {
    ComputeTabs();
    return bandSize_;
}

// Walks the tabs and takes each length off the distance. With lengths 80, 0 and 60, a point at 100
// leaves 20 after the first, passes the empty second and falls in slot 2. Outside the band or past
// the last tab the answer is -1.
int TKvPageBook::TabAt(QPoint point) {
    ComputeTabs();
    const bool horizontal = orientation_ == pageHorizontal;
    if (horizontal ? point.y() >= bandSize_ : point.x() < width() - bandSize_)
        return -1;
    int along = horizontal ? point.x() : point.y();
    for (int slot = 0; slot < static_cast<int>(slots_.size()); ++slot) {
        if (along < slots_[slot].extent)
            return slots_[slot].included ? slot : -1;
        along -= slots_[slot].extent;
    }
    return -1;
}

// The enabled state is not looked at: a disabled page is also found by its key. The first matching
// slot wins.
int TKvPageBook::AccelPage(int virtualKey) const {
    for (int slot = 0; slot < static_cast<int>(slots_.size()); ++slot) {
        if (slots_[slot].page != nullptr && slots_[slot].included &&
            CaptionMatchesKey(slots_[slot].page->KvPageName(), virtualKey))
            return slot;
    }
    return -1;
}

KvParam TKvPageBook::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_ISSUITECONTROL:
        return 3;
    case KV_SETPAGEENABLED:
        // Tells the page that there is no slot yet; it then stores the value itself, and InitPages
        // reads it from there.
        if (!built_)
            return -1;
        return SetPageEnabled(static_cast<int>(wParam), lParam != 0) ? 1 : 0;
    case KV_NEXTPAGE:
        NextPage();
        CSetFocus(this, true);
        return 0;
    case KV_PREVPAGE:
        PrevPage();
        CSetFocus(this, true);
        return 0;
    case KV_REPAINTTABS:
        update();
        return 0;
    case KV_PAGEHINT:
        if (auto* record = FromParam<TKvPageHintRecord>(lParam))
            PageHint(*record);
        return 1;
    case KV_FOCUSNEXT:
        if (!FocusDone())
            CPerform(parentWidget(), KV_FOCUSNEXT, TabOrder(this));
        return 0;
    case KV_FOCUSPREV:
        // Such a move is handed on into the active page's form, again with 9999; without a form it
        // ends on the tabs.
        if (wParam >= 9999) {
            if (QWidget* form = ActivePageForm())
                CPerform(form, KV_FOCUSPREV, 9999);
            else
                CSetFocus(this, true);
        } else if (!FocusDone() && CanLeaveCurrent(this)) {
            // The move comes back out of the page's form: it stops on the tabs.
            CSetFocus(this, true);
        }
        return 0;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

void TKvPageBook::PageHint(TKvPageHintRecord& record) {
    const int slot = TabAt(record.cursorPos);
    if (slot < 0) {
        record.canShow = false;
        return;
    }
    const TKvNoteBookPage* page = slots_[slot].page;
    // A hint of nothing but spaces counts as missing, and the tab's caption stands in for it.
    record.hintText = page->Hint().trimmed().isEmpty() ? ShownCaption(page->KvPageName()) : page->Hint();
    record.tabExtent = slots_[slot].extent;
    int start = 0;
    for (int s = 0; s < slot; ++s)
        start += slots_[s].extent;
    // Below a horizontal band by half its thickness: a band of 20 gives y = 30. For a vertical
    // band, the hint moves left of the mouse by the tab's length and starts a third of the way
    // down the tab.
    const QPoint position = orientation_ == pageHorizontal ? QPoint(start, bandSize_ * 3 / 2)
                                                           : QPoint(record.cursorPos.x() - record.tabExtent,
                                                                    start + record.tabExtent / 3);
    record.hintPos = mapToGlobal(position);
    // Remembered so that mouseMoveEvent can take the hint away once the mouse leaves this tab.
    hintSlot_ = slot;
}

void TKvPageBook::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    // Off the tab whose hint shows: the hint goes.
    if (hintSlot_ >= 0 && TabAt(event->position().toPoint()) != hintSlot_) {
        QToolTip::hideText();
        hintSlot_ = -1;
    }
}

void TKvPageBook::PaintTab(QPainter& painter, int slot, const QRect& tab) {
    const TKvNoteBookPage* page = slots_[slot].page;
    painter.setPen(slots_[slot].enabled ? PaletteColor(PalText) : QColor(0xC0, 0xC0, 0xC0));
    if (orientation_ == pageHorizontal) {
        painter.drawText(tab, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                         page->KvPageName());
        return;
    }
    painter.save();
    // After the turn, x runs down the tab and y from its right edge to the left. The rectangle
    // therefore has the tab's height as its width and is centred on the origin, and the text reads
    // downwards.
    painter.translate(tab.right() - 2, tab.center().y());
    painter.rotate(90);
    const QRect rotated(-tab.height() / 2, 0, tab.height(), tab.width() - 2);
    painter.drawText(rotated, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic,
                     page->KvPageName());
    // The caller goes on to draw the focus frame and further tabs in the book's own coordinates,
    // so the turn must not stay.
    painter.restore();
}

void TKvPageBook::paintEvent(QPaintEvent*) {
    ComputeTabs();
    QPainter painter(this);
    painter.setFont(FontOfProperty(kvFont_, true));
    painter.fillRect(rect(), FormColor(this));
    const bool horizontal = orientation_ == pageHorizontal;
    const QColor frame = PaletteColor(PalPanelForm);
    const QColor dark = PaletteColor(PalTitle);
    QWidget* activeForm = ActivePageForm();
    // The active tab takes the background colour of its form, so that the two look like one sheet.
    const QColor activeColor =
        PaletteColor(CPerform(activeForm, KV_ISPANELFORM) != 0 ? PalPanelForm : PalFormBackground);
    const QRect pageArea = horizontal ? QRect(0, bandSize_, width(), height() - bandSize_)
                                      : QRect(0, 0, width() - bandSize_, height());
    painter.setPen(frame);
    // One pixel less each way, because drawRect puts its right and bottom lines just outside the
    // rectangle it is given.
    painter.drawRect(pageArea.adjusted(0, 0, -1, -1));
    int along = 0;
    for (int slot = 0; slot < static_cast<int>(slots_.size()); ++slot) {
        const int extent = slots_[slot].extent;
        if (extent <= 0)
            continue;
        const QRect tab = horizontal ? QRect(along, 0, extent, bandSize_)
                                     : QRect(width() - bandSize_, along, bandSize_, extent);
        along += extent;
        const bool active = slot == activeSlot_;
        // A slanted corner over the tab's last seven pixels.
        QPolygon shape;
        if (horizontal)
            shape << tab.bottomLeft() << tab.topLeft() << QPoint(tab.right() - 7, tab.top())
                  << QPoint(tab.right(), tab.top() + 7) << tab.bottomRight();
        else
            shape << tab.topLeft() << tab.topRight() << QPoint(tab.right(), tab.bottom() - 7)
                  << QPoint(tab.right() - 7, tab.bottom()) << tab.bottomLeft();
        painter.setBrush(active ? activeColor : PaletteColor(PalInactiveTab));
        painter.setPen(active ? PaletteColor(PalText) : dark);
        painter.drawPolygon(shape);
        PaintTab(painter, slot, tab);
        if (active && hasFocus()) {
            painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // The right side is drawn in by 8 pixels to keep the dots clear of the slanted corner.
            painter.drawRect(tab.adjusted(3, 3, -8, -3));
        }
    }
    // A new font changes the band's thickness without a resize event, so the form is fitted again
    // here.
    SizePageForm(activeSlot_);
}

void TKvPageBook::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SizePageForm(activeSlot_);
}

void TKvPageBook::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int slot = TabAt(event->position().toPoint());
        if (slot >= 0)
            SelectPage(slot, true);
        update();
    }
    // The flag lasts for this one focus change: focusInEvent sees it and passes the focus on into
    // the page's form. Cleared afterwards, it lets the focus stay on the tabs when it comes by
    // keyboard. The selection comes first, so it is the new page's form that gets the focus.
    SetFocusIntoPage(true);
    CSetFocus(this, true);
    SetFocusIntoPage(false);
}

// The arrow keys work alike for both orientations and are not passed on to Qt.
void TKvPageBook::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        PrevPage();
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        NextPage();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TKvPageBook::focusInEvent(QFocusEvent* event) {
    // When the focus is declined, nothing more happens: no repaint and no move into the page's
    // form.
    if (!SetFocusWindow(this))
        return;
    QWidget::focusInEvent(event);
    update();
    if (FocusIntoPage()) {
        if (QWidget* form = ActivePageForm())
            CSetFocus(form, true);
    }
}

void TKvPageBook::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

TKvBannerPages::TKvBannerPages(QWidget* parent) : TKvPageBook(parent) {
    Loaded();
}

// Tabs down the right edge, stretched or shrunk by ComputeTabs to fill the height.
void TKvBannerPages::Loaded() {
    SetKvFont(kvMediumFontBold);
    SetPageSize(psProp);
    SetOrientation(pageVertical);
}

TKvNoteBook::TKvNoteBook(QWidget* parent) : TKvPageBook(parent) {
    Loaded();
}

// Tabs along the top, as wide as their captions need; they are not fitted to the book's width.
void TKvNoteBook::Loaded() {
    SetKvFont(kvSmallFontBold);
    SetPageSize(psText);
    SetOrientation(pageHorizontal);
}

} // namespace kv
