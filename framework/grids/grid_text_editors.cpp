// The in-cell text editors.
#include "framework/grids/grid_text_editors.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "datalayer/general/text_helpers.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/kv_perform.h"
#include "framework/core/translate.h"
#include "framework/forms/property_sheet_grid.h"
#include "platform/delphi_format.h"
#include "platform/format_settings.h"

namespace kv {

// Escape is both posted to the grid and reported as not consumed, so the editor's own handling
// still sees it. The other posted keys are swallowed here.
bool EditorKeyToGrid(QWidget* editor, QWidget* grid, const QKeyEvent& key, bool atEdge) {
    const bool keypad = key.modifiers().testFlag(Qt::KeypadModifier);
    switch (key.key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // The keypad modifier decides, not the key code: Enter or Return without it stays with the
        // editor. For the keypad key, Shift picks the direction and is then stripped, because a
        // Shift+Left reaching the line edit would extend the selection. The event queue owns the
        // posted event and deletes it.
        if (!keypad)
            return false;
        // The posted arrow arrives with all the text selected, so it leaves the editor.
        QCoreApplication::postEvent(
            editor, new QKeyEvent(QEvent::KeyPress,
                                  key.modifiers().testFlag(Qt::ShiftModifier) ? Qt::Key_Left : Qt::Key_Right,
                                  key.modifiers() & ~Qt::ShiftModifier));
        return true;
    case Qt::Key_Escape:
        CPost(grid, KV_GRIDESCAPE);
        return false;
    case Qt::Key_PageUp:
        CPost(grid, KV_GRIDPAGEUP);
        return true;
    case Qt::Key_PageDown:
        CPost(grid, KV_GRIDPAGEDOWN);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // While only part of the text is selected or the caret stands in it, Home and End move
        // inside the editor. They go to the grid only when atEdge is true.
        if (!atEdge)
            return false;
        CPost(grid, key.key() == Qt::Key_Home ? KV_GRIDHOME : KV_GRIDEND);
        return true;
    case Qt::Key_Left:
        // The arrows are posted without a look at atEdge: keyPressEvent has already held back a
        // Left or Right that can still move the caret inside the text.
        CPost(grid, KV_GRIDLEFT);
        return true;
    case Qt::Key_Up:
        CPost(grid, KV_GRIDUP);
        return true;
    case Qt::Key_Right:
        CPost(grid, KV_GRIDRIGHT);
        return true;
    case Qt::Key_Down:
        CPost(grid, KV_GRIDDOWN);
        return true;
    default:
        return false;
    }
}

// Only the exact length counts. With two decimals and a comma as separator, "12,50" has its
// separator at index 2 and 5 - 2 - 1 = 2 digits after it, so it is complete; "12,5" and "12" are
// not. With no decimals and a precision of 3, "-123" is complete because the minus sign is cut off
// first.
bool NumberTextComplete(const QString& text, int decimals, int precision, QChar decimalSeparator) {
    if (decimals > 0) {
        const int sep = text.indexOf(decimalSeparator);
        return sep >= 0 && text.size() - sep - 1 == decimals;
    }
    const QString digits = text.startsWith('-') ? text.mid(1) : text;
    return digits.size() == precision;
}

template <class Base> KvParam TKvGridTextEditor<Base>::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_GETGRID:
    case KV_POPUPMENU:
    case KV_SHORTCUT:
        return CPerform(Link.GridWindow, msg, wParam, lParam);
    case KV_GETGRIDWINDOW:
        // The QPointer turns null when the grid window is destroyed, so a late question gets a
        // null window and not a dangling one.
        return reinterpret_cast<KvParam>(Link.GridWindow.data());
    case KV_GETTABPARENT:
        return Link.GridWindow ? reinterpret_cast<KvParam>(Link.GridWindow->parentWidget()) : 0;
    default:
        return Base::Perform(msg, wParam, lParam);
    }
}

// Row and column travel in one parameter: row 3, column 5 gives 3 * 256 + 5 = 773. The column has
// to stay below 256 for the two to be told apart again.
template <class Base> void TKvGridTextEditor<Base>::SendAutoSkip(bool complete) {
    CPerform(Link.GridWindow, KV_GRIDAUTOSKIP, complete ? 1 : 0, Link.Row * 256 + Link.Col);
}

template <class Base> void TKvGridTextEditor<Base>::keyPressEvent(QKeyEvent* event) {
    // The text is remembered before the key acts, and both flags are armed. keyReleaseEvent and
    // ChangeNotice compare against this copy to see whether the key changed anything.
    keyText_ = this->text();
    skipPending_ = true;
    changePending_ = true;
    const int length = static_cast<int>(this->text().size());
    // An empty text counts as fully selected (0 == 0), so in an empty editor the arrows, Home and
    // End go straight to the grid.
    const bool allSelected = static_cast<int>(this->selectedText().size()) == length;
    const int key = event->key();
    if (key == Qt::Key_F2) {
        // F2 toggles between the whole text selected and the caret at the end with nothing
        // selected. It returns before the routing, so neither the grid nor the inherited handling
        // sees it.
        if (allSelected)
            this->end(false);
        else
            this->selectAll();
        return;
    }
    const bool keypadEnter =
        (key == Qt::Key_Enter || key == Qt::Key_Return) && event->modifiers().testFlag(Qt::KeypadModifier);
    // The arrow that EditorKeyToGrid posts comes back through this method. Selecting everything
    // now makes allSelected true for it, so it is routed to the grid and does not just move the
    // caret.
    if (keypadEnter && !allSelected)
        this->selectAll();
    // allSelected was read before the selectAll above, so the keypad Enter has to be counted in
    // separately.
    const bool atEdge = keypadEnter || allSelected;
    const bool noSelection = !this->hasSelectedText();
    // Left and Right are offered to the grid only when they have nowhere to go in the text. In
    // "123" with nothing selected, Right leaves from caret position 3 but moves the caret from
    // position 2. Other keys are always offered.
    const bool route = atEdge || (key != Qt::Key_Left && key != Qt::Key_Right) ||
                       (key == Qt::Key_Left && noSelection && this->cursorPosition() == 0) ||
                       (key == Qt::Key_Right && noSelection && this->cursorPosition() == length);
    if (route && EditorKeyToGrid(this, Link.GridWindow, *event, atEdge))
        return;
    // The inherited handling has to run first so that AutoSkipTest reads the text with the new
    // character in it. A test that returns true clears skipPending_, which keeps the key-up from
    // sending it again; false leaves it for the key-up.
    Base::keyPressEvent(event);
    // The character step: typed text makes the auto-skip test.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && AutoSkipTest())
        skipPending_ = false;
}

// At most one notice goes out for each armed key press: the flag is cleared whether or not the
// text had changed.
template <class Base> void TKvGridTextEditor<Base>::ChangeNotice() {
    if (this->text() != keyText_ && changePending_ && Link.GridWindow)
        CPost(Link.GridWindow, KV_GRIDCELLMODIFIED);
    changePending_ = false;
}

template <class Base> void TKvGridTextEditor<Base>::keyReleaseEvent(QKeyEvent* event) {
    // A held key produces releases marked as auto-repeat. They are passed on without a notice or a
    // skip test, which wait for the real release.
    if (event->isAutoRepeat()) {
        Base::keyReleaseEvent(event);
        return;
    }
    // By default the notice comes after the inherited key-up handling, so a change made there is
    // part of the comparison. TKvGridIntegerMax asks for it before.
    if (NoticeBeforeKeyUp())
        ChangeNotice();
    Base::keyReleaseEvent(event);
    if (!NoticeBeforeKeyUp())
        ChangeNotice();
    // Second chance for a test that was refused at key-down, or never made because the key typed
    // no printable character, such as Backspace.
    if (this->text() != keyText_ && skipPending_ && AutoSkipTest())
        skipPending_ = false;
    skipPending_ = false;
}

// The grid moves or resizes the editor when it places it in another cell: a change notice
// pending from the key that made it move belongs to the old cell.
template <class Base> void TKvGridTextEditor<Base>::resizeEvent(QResizeEvent* event) {
    Base::resizeEvent(event);
    changePending_ = false;
}

// Moving between cells of equal size gives a move but no resize, so both handlers have to clear
// the flag.
template <class Base> void TKvGridTextEditor<Base>::moveEvent(QMoveEvent* event) {
    Base::moveEvent(event);
    changePending_ = false;
}

template <class Base> void TKvGridTextEditor<Base>::mousePressEvent(QMouseEvent* event) {
    Base::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        // Each parameter packs two numbers: column 2, row 15 becomes 2000015, and the point (30,
        // 8) becomes 30000008. The row and the y value must stay below 1000000 to be separable.
        // The point is relative to the editor, not to the grid.
        CPerform(Link.GridWindow, KV_GRIDCLICK, Link.Col * 1000000 + Link.Row, p.x() * 1000000 + p.y());
    }
}

template <class Base> void TKvGridTextEditor<Base>::mouseReleaseEvent(QMouseEvent* event) {
    // A right-button release goes to the grid in screen coordinates and is withheld from the base
    // class.
    if (event->button() == Qt::RightButton) {
        const QPoint p = event->globalPosition().toPoint();
        CPerform(Link.GridWindow, KV_GRIDPOPUP, p.x(), p.y());
        return;
    }
    Base::mouseReleaseEvent(event);
}

// The member templates are defined in this source file, so each base class needs its instantiation
// here. An editor over a new base fails to link without one.
template class TKvGridTextEditor<TKvDate>;
template class TKvGridTextEditor<TKvTime>;
template class TKvGridTextEditor<TKvTimeStamp>;
template class TKvGridTextEditor<TKvFreeText>;
template class TKvGridTextEditor<TKvIntegerFix>;
template class TKvGridTextEditor<TKvIntegerMax>;
template class TKvGridTextEditor<TKvReal>;

// Two paths reach the validity check. Typing goes through textChanged to Change, which sets
// quietCheck_ so that this handler stays silent; a check made from elsewhere finds the flag clear,
// shows the warning and then takes the focus back.
template <class Base>
TKvGridDateTimeEditor<Base>::TKvGridDateTimeEditor(QWidget* parent) : TKvGridTextEditor<Base>(parent) {
    // The base's warning, kept quiet while the text is only checked as it is typed.
    this->OnInvalidInput = [this](QObject*, const QString& input) {
        if (quietCheck_ || !MessageHooks().warning)
            return;
        MessageHooks().warning(Translate("¤0 Advarsel"),
                               Format(Translate(this->InvalidText()), {input.toStdString()}));
        SetFocusWindow(this);
    };
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

template <class Base> void TKvGridDateTimeEditor<Base>::Change() {
    // A value put in by the program also fires textChanged; without this test, loading a cell
    // could send an auto-skip.
    if (Loading)
        return;
    // Half-typed text is normally invalid, so the handler set in the constructor must be silent
    // during the check. The flag is cleared at once so that later checks can warn.
    quietCheck_ = true;
    const bool valid = this->Check(false);
    quietCheck_ = false;
    if (valid)
        this->SendAutoSkip(!this->text().contains(' '));
}

template <class Base> KvParam TKvGridDateTimeEditor<Base>::Perform(int msg, KvParam wParam, KvParam lParam) {
    // With everything selected, the first arrow, Home or End after the editor appears goes to the
    // grid.
    if (msg == KV_EDITORSHOWN) {
        this->selectAll();
        return 0;
    }
    return TKvGridTextEditor<Base>::Perform(msg, wParam, lParam);
}

template class TKvGridDateTimeEditor<TKvDate>;
template class TKvGridDateTimeEditor<TKvTime>;

KvParam TKvGridTimeStamp::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_EDITORSHOWN) {
        selectAll();
        return 0;
    }
    return TKvGridTextEditor::Perform(msg, wParam, lParam);
}

namespace {

// The column's caption as the user sees it over the cell: its head line and its own line. A
// head line of "-" is the one of the column before, which spans both.
std::string ColumnName(const TGridLink& link) {
    // The cast gives null when the grid is gone or does not implement the interface. The name is
    // then empty, and the caller falls back to a text without a column.
    auto* grid = dynamic_cast<IPropertySheetGrid*>(link.GridWindow.data());
    std::string superCaption;
    std::string caption;
    const int colNo = grid == nullptr ? 0 : grid->CurrentIdxNo();
    if (grid == nullptr || !grid->GetColumnTitles(colNo, superCaption, caption))
        return std::string();
    std::string ignored;
    // Walks left to the column that owns the shared head line. With heads "A", "-", "-" and column
    // 3 current, column 2 still gives "-" and column 1 gives "A". Columns count from 1, so the
    // walk stops there, and a "-" left over is dropped below.
    for (int before = colNo - 1; superCaption == "-" && before >= 1; --before)
        grid->GetColumnTitles(before, superCaption, ignored);
    if (superCaption == "-")
        superCaption.clear();
    TrimBlanks(superCaption);
    TrimBlanks(caption);
    // With one part empty, the plain concatenation returns the other without a stray blank.
    if (superCaption.empty() || caption.empty())
        return superCaption + caption;
    return superCaption + " " + caption;
}

void ReportColumnTooManyDecimals(const TGridLink& link, int decimals) {
    const std::string column = ColumnName(link);
    if (column.empty()) {
        KvError(TKvEditText::TooManyDecimalsText(decimals));
    } else if (decimals == 0) {
        KvError(Format(Translate("¤0 Kolonnen \"%0:s\" tager kun hele tal"), {column}));
    } else if (decimals == 1) {
        KvError(Format(Translate("¤0 Kolonnen \"%0:s\" tager højst én decimal"), {column}));
    } else {
        KvError(Format(Translate("¤0 Kolonnen \"%0:s\" tager højst %1:d decimaler"), {column, decimals}));
    }
}

QChar DecimalSeparator() {
    return QChar::fromLatin1(DefaultFormatSettings().decimalSeparator);
}

} // namespace

// Every test sends the message, with complete set only at the full length. Returning true keeps
// the key-up from repeating it.
bool TKvGridFreeText::AutoSkipTest() {
    SendAutoSkip(text().size() == MaxNumberChar());
    return true;
}

bool TKvGridIntegerFix::AutoSkipTest() {
    // An empty field passes even when the limit check fails. Other text outside the limits sends
    // nothing, and the test stays pending for the key-up.
    if (!CheckLimits(false) && !IsEmpty())
        return false;
    SendAutoSkip(NumberTextComplete(text(), KvNoOfDecimals(), KvPrecision(), DecimalSeparator()));
    return true;
}

// A value outside the hard limits is always refused with its box (or the program's event): a
// silent refusal left the user with a cell that would not be written and no word why.
void TKvGridIntegerFix::DoAbsExceed(bool aboveMax, std::int32_t currentValue, std::int32_t border) {
    // The inherited report runs before the focus call, so the editor gets the focus back after any
    // box has closed.
    TKvIntegerFix::DoAbsExceed(aboveMax, currentValue, border);
    SetFocusWindow(this);
}

// Replaces the inherited report, so that the message can name the column.
void TKvGridIntegerFix::DoTooManyDecimals() {
    ReportColumnTooManyDecimals(Link, KvNoOfDecimals());
    SetFocusWindow(this);
}

void TKvGridIntegerFix::DoNormExceed(bool aboveMax, std::int32_t currentValue, std::int32_t border) {
    // ReportLimits silences only the report of a passed normal limit; the focus returns to the
    // editor either way.
    if (ReportLimits)
        TKvIntegerFix::DoNormExceed(aboveMax, currentValue, border);
    SetFocusWindow(this);
}

// A value outside the hard limits is always refused with its box (or the program's event): a
// silent refusal left the user with a cell that would not be written and no word why.
void TKvGridIntegerMax::DoAbsExceed(bool aboveMax, std::int32_t currentValue, std::int32_t border) {
    TKvIntegerMax::DoAbsExceed(aboveMax, currentValue, border);
    SetFocusWindow(this);
}

void TKvGridIntegerMax::DoTooManyDecimals() {
    ReportColumnTooManyDecimals(Link, KvNoOfDecimals());
    SetFocusWindow(this);
}

void TKvGridIntegerMax::DoNormExceed(bool aboveMax, std::int32_t currentValue, std::int32_t border) {
    if (ReportLimits)
        TKvIntegerMax::DoNormExceed(aboveMax, currentValue, border);
    SetFocusWindow(this);
}

bool TKvGridReal::AutoSkipTest() {
    // Same gate as in TKvGridIntegerFix: empty text passes, and other text outside the limits
    // waits for the key-up.
    if (!CheckLimits(false) && !IsEmpty())
        return false;
    SendAutoSkip(NumberTextComplete(text(), KvNoOfDecimals(), KvPrecision(), DecimalSeparator()));
    return true;
}

// A value outside the hard limits is always refused with its box (or the program's event): a
// silent refusal left the user with a cell that would not be written and no word why.
void TKvGridReal::DoAbsExceed(bool aboveMax, double currentValue, double border) {
    TKvReal::DoAbsExceed(aboveMax, currentValue, border);
    SetFocusWindow(this);
}

void TKvGridReal::DoTooManyDecimals() {
    ReportColumnTooManyDecimals(Link, KvNoOfDecimals());
    SetFocusWindow(this);
}

void TKvGridReal::DoNormExceed(bool aboveMax, double currentValue, double border) {
    if (ReportLimits)
        TKvReal::DoNormExceed(aboveMax, currentValue, border);
    SetFocusWindow(this);
}

} // namespace kv
