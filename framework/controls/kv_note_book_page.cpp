// One page of a page book.
#include "framework/controls/kv_note_book_page.h"

#include <QVariant>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/kv_perform.h"

namespace kv {

// Hidden explicitly, because Qt shows the other children of a widget along with it; an explicitly
// hidden child stays hidden when the book is shown.
TKvNoteBookPage::TKvNoteBookPage(QWidget* book) : TKvCustomPanel(book) {
    setVisible(false);
}

void TKvNoteBookPage::SetKvPageName(const QString& name) {
    pageName_ = name;
    CPerform(parentWidget(), KV_REPAINTTABS);
}

// A page outside a page book just stores the value. Inside one, the book answers 1 when it took
// the change, 0 when it refused, as for its active page, and -1 before it is built; a refusal
// leaves pageEnabled_ as it was.
void TKvNoteBookPage::SetKvPageEnabled(bool value) {
    QWidget* book = parentWidget();
    if (book == nullptr || !IsIdentifier(book, "TKvPageBook")) {
        pageEnabled_ = value;
        return;
    }
    const KvParam answer = CPerform(book, KV_SETPAGEENABLED, kvIndex_, value ? 1 : 0);
    // -1: the book has not built its pages and reads the page's state when it does.
    if (answer != 0)
        pageEnabled_ = value;
}

void TKvNoteBookPage::DoNbkCreate(QObject* tabComponent, QWidget*& frm, QWidget* handle) {
    GuardedEvent(this,
                 {">> DoNbkCreate. FOnNbkCreate", "<< DoNbkCreate. FOnNbkCreate",
                  "***** DoNbkCreate. FOnNbkCreate, Unhandled App Exception: "},
                 OnNbkCreate, tabComponent, frm, handle);
}

bool TKvNoteBookPage::DoInclude() {
    bool include = true;
    GuardedEvent(this,
                 {">> DoInclude. FOnIncludeMe", "<< DoInclude. FOnIncludeMe",
                  "***** DoInclude. FOnIncludeMe, Unhandled App Exception: "},
                 OnIncludeMe, static_cast<QObject*>(this), include);
    return include;
}

// A form under destruction counts as agreeing and is not sent KV_CANCLOSE.
bool TKvNoteBookPage::FormCanClose() {
    QWidget* form = Frm();
    return form == nullptr || IsDestroying(form) || CPerform(form, KV_CANCLOSE) != 0;
}

// When the handler sets no form, the page is left with a null form, and the book makes a new
// attempt at the next selection.
void TKvNoteBookPage::CreatePageForm(QWidget* book, QWidget* handle) {
    QWidget* form = nullptr;
    DoNbkCreate(book, form, handle);
    SetFrm(form);
}

KvParam TKvNoteBookPage::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_ENDHIDE) {
        // The panel still does its work for the message; just its answer is replaced by 0.
        TKvCustomPanel::Perform(msg, wParam, lParam);
        return 0;
    }
    return TKvCustomPanel::Perform(msg, wParam, lParam);
}

} // namespace kv
