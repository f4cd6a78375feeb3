// The accelerator search over captions.
#include "framework/controls/accelerators.h"

#include <QVariant>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/exe_short_cut.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/host_services.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/kv_perform.h"

namespace kv {

namespace {

// isHidden is true for a child only when that child itself was hidden, so controls on a form that
// is not shown yet still count. isEnabled is also false when a parent is disabled.
bool ShownAndEnabled(const QWidget* w) {
    return !w->isHidden() && w->isEnabled();
}

// A widget without a Caption property gives an empty string, which matches no key.
QString CaptionOf(const QWidget* w) {
    return w->property("Caption").toString();
}

// True means that a page carries the key, even if the focus could not leave and nothing was
// selected; the caller then stops searching.
bool SelectAccelPage(QWidget* pageBook, int virtualKey) {
    TKvControl* book = AsKvControl(pageBook);
    const int page = book != nullptr ? book->AccelPage(virtualKey) : -1;
    if (page < 0)
        return false;
    if (CanLeaveCurrent(nullptr) && CanLeaveCurrent(pageBook)) {
        book->SelectPage(page);
        // The flag must be on only during the CSetFocus call. The hosted form is read after
        // SelectPage, not before it.
        SetFocusIntoPage(true);
        CSetFocus(book->HostedForm(), true);
        SetFocusIntoPage(false);
    }
    return true;
}

bool SearchChildren(QWidget* control, int virtualKey) {
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        if ((IsIdentifier(child, "TKvButton") || IsIdentifier(child, "TKvRCBox")) && ShownAndEnabled(child) &&
            CaptionMatchesKey(CaptionOf(child), virtualKey)) {
            ExeShortCut(child);
            return true;
        }
        // CSetFocus comes last in the condition because it moves the focus. If it fails, the label
        // does not count as found and the search goes on with the later children.
        if (IsIdentifier(child, "TKvLabel") && ShownAndEnabled(child) &&
            CaptionMatchesKey(CaptionOf(child), virtualKey) &&
            CSetFocus(child->property("FocusControl").value<QWidget*>(), false)) {
            ExeShortCut(child);
            return true;
        }
        if (IsWindowed(child) && HandleAccelKey(child, virtualKey))
            return true;
    }
    return false;
}

} // namespace

// Only the first "&" is looked at. In "R&&D &Ny" it is followed by another "&", so the caption has
// no accelerator, although an N is marked later.
bool CaptionMatchesKey(const QString& caption, int virtualKey) {
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= caption.size())
        return false;
    const QChar c = caption.at(amp + 1).toUpper();
    const bool letterOrDigit =
        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    return letterOrDigit && c.unicode() == virtualKey;
}

// The inner ++i steps over the mark, so the character after it is copied unseen. "A&&B&" gives
// "A&B": the second "&" is copied, and the last one ends the loop.
QString ShownCaption(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && ++i == caption.size())
            break;
        shown += caption.at(i);
    }
    return shown;
}

bool HandleAccelKey(QWidget* control, int virtualKey) {
    if (control == nullptr || !ShownAndEnabled(control))
        return false;
    if (IsIdentifier(control, "TKvPageBook")) {
        if (SelectAccelPage(control, virtualKey))
            return true;
        return HandleAccelKey(HostedFormOf(control), virtualKey);
    }
    // A control that hosts a form is searched through that form alone; its other children are not
    // visited.
    if (QWidget* hosted = HostedFormOf(control))
        return HandleAccelKey(hosted, virtualKey);
    if (SearchChildren(control, virtualKey))
        return true;
    // Without an open dialog the argument is null, and the call returns false at the first check.
    if (IsIdentifier(control, "TKvBasisForm"))
        return HandleAccelKey(KvasiModalDialogOf(control), virtualKey);
    return false;
}

} // namespace kv
