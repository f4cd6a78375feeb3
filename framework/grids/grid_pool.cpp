// A grid's pool of in-cell editors.
#include "framework/grids/grid_pool.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/yes_no.h"
#include "framework/controls/field_format.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/number_format.h"
#include "framework/forms/kv_message_box.h"
#include "framework/grids/grid_custom_editors.h"
#include "framework/grids/grid_drop_down.h"
#include "framework/grids/grid_text_editors.h"
#include "framework/grids/kv_grid.h"
#include "platform/code_page.h"

namespace kv {

namespace {

// 10^p - 1 in 64 bits, clamped to what a field may hold beside its missing marker.
std::int32_t IntegerLimit(int precision) {
    std::int64_t limit = 1;
    // The bound is tested before each multiplication, so the product stays far inside 64 bits:
    // 10^9 still passes, becomes 10^10 and ends the loop.
    for (int i = 0; i < precision && limit <= 2147483646; ++i)
        limit *= 10;
    // Precision 0 gives 0, 4 gives 9999, and 10 or more gives 2147483646.
    return static_cast<std::int32_t>(std::min<std::int64_t>(limit - 1, 2147483646));
}

// Puts an editor at ParkedLeft in both directions instead of hiding it, so it remains a live child
// of the form.
void Park(QWidget* control, int width, int height) {
    control->setGeometry(ParkedLeft, ParkedLeft, width, height);
}

// The editor classes each carry their own Link, so they are tried in turn; the custom control
// entry covers check box, radio button, modal popup and spin editor. The pointer leads into the
// control and lives as long as it does. Null means a control without a link.
TGridLink* LinkOf(QWidget* control) {
    if (auto* e = qobject_cast<TKvGridFreeText*>(control))
        return &e->Link;
    if (auto* e = qobject_cast<TKvGridIntegerFix*>(control))
        return &e->Link;
    if (auto* e = qobject_cast<TKvGridIntegerMax*>(control))
        return &e->Link;
    if (auto* e = qobject_cast<TKvGridReal*>(control))
        return &e->Link;
    if (auto* e = qobject_cast<TKvGridCustomControl*>(control))
        return &e->Link;
    if (auto* e = qobject_cast<TKvGridDropDownListBox*>(control))
        return &e->Link;
    if (auto* e = qobject_cast<TKvGridDate*>(control))
        return &e->Link;
    if (auto* e = qobject_cast<TKvGridTime*>(control))
        return &e->Link;
    if (auto* e = qobject_cast<TKvGridTimeStamp*>(control))
        return &e->Link;
    return nullptr;
}

} // namespace

bool ClassMatches(const QWidget* control, char editType, int subKind) {
    // The exact class name is compared because a cast would not do: a radio button derives from
    // the check box and would pass as one. The names include the namespace, as Qt's meta-object
    // gives them.
    const char* name = control->metaObject()->className();
    auto is = [name](const char* cls) { return std::strcmp(name, cls) == 0; };
    switch (editType) {
    case 'C':
    case 'M':
        return is("kv::TKvGridFreeText");
    case 'I':
        return is("kv::TKvGridIntegerMax");
    case 'N':
        return is("kv::TKvGridIntegerFix");
    case 'R':
        return is("kv::TKvGridReal");
    case 'U':
        return is("kv::TKvGridSpinInteger");
    case 'P':
        return is("kv::TKvGridModalPopup");
    case 'D':
        return is("kv::TKvGridDate");
    case 'T':
        return is("kv::TKvGridTime");
    case 'S':
        return is("kv::TKvGridTimeStamp");
    case 'B':
        // A sub-kind that Create does not know matches whatever editor the cell has; the same
        // holds for L and for unknown letters.
        return subKind == 0 ? is("kv::TKvGridCheckBox") : subKind == 1 ? is("kv::TKvGridRadioButton") : true;
    case 'L':
        return subKind == 0 ? is("kv::TKvGridDropDownListBox") : true;
    default:
        return true;
    }
}

// An editor's life runs through two lists. Get adds it to entries_, tied to one cell by Row and
// Col and marked InUse. Release, or Match on a change of type, clears that mark; Purge then moves
// the control to discarded_, and FreeDiscarded frees it when the form allows. Positions in
// entries_ are therefore good until the next Purge.
GridPool::GridPool(TKvGrid* grid) : grid_(grid) {}

// Both lists must be emptied here, since an editor waiting in discarded_ no longer has an entry.
// Deleting a null pointer does nothing, so controls that are already gone do no harm.
GridPool::~GridPool() {
    for (const auto& entry : entries_)
        delete entry->Control.data();
    for (const auto& control : discarded_)
        delete control.data();
}

QWidget* GridPool::Create(char editType, int subKind) {
    // The editors are children of the form, not of the grid, so their geometry is in the form's
    // coordinates.
    QWidget* form = grid_->window();
    switch (editType) {
    case 'C':
    case 'M':
        return new TKvGridFreeText(form);
    case 'I':
        return new TKvGridIntegerMax(form);
    case 'N':
        return new TKvGridIntegerFix(form);
    case 'R':
        return new TKvGridReal(form);
    case 'B':
        if (subKind == 0)
            return new TKvGridCheckBox(form);
        if (subKind == 1)
            return new TKvGridRadioButton(form);
        // An unknown sub-kind is reported and gives no editor, which Get turns into -1.
        KvShowException("Unknown Boolean type in pool.Get : " + std::to_string(subKind), grid_);
        return nullptr;
    case 'U':
        return new TKvGridSpinInteger(form);
    case 'L':
        if (subKind == 0)
            return new TKvGridDropDownListBox(form);
        KvShowException("Unknown Combo type in pool.Get : " + std::to_string(subKind), grid_);
        return nullptr;
    case 'D':
        return new TKvGridDate(form);
    case 'T':
        return new TKvGridTime(form);
    case 'S':
        return new TKvGridTimeStamp(form);
    case 'P':
        return new TKvGridModalPopup(form);
    default:
        KvShowException(std::string("Unknown type in pool.Get: ") + editType, grid_);
        return nullptr;
    }
}

// Looks for the cell's editor and, on the way, retires one of the wrong class: it is parked and
// loses InUse, but its entry stays until the next Purge. Returns the index in entries_, or -1.
int GridPool::Match(char editType, int col, int row, int subKind) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        PoolEntry& e = *entries_[i];
        if (!e.InUse || e.Row != row || e.Col != col)
            continue;
        // An entry made without a control is never taken as an editor.
        if (e.Control && ClassMatches(e.Control, editType, subKind)) {
            // An editor parked far to the left is brought to ReservedLeft, which marks it as taken
            // again; its y is kept.
            if (e.Control->x() < -100)
                e.Control->move(ReservedLeft, e.Control->y());
            return static_cast<int>(i);
        }
        if (e.Control)
            Park(e.Control, 100, 20);
        e.InUse = false;
    }
    return -1;
}

// Like Get but makes nothing: null when the cell has no fitting editor. It still goes through
// Match, so an editor of another class in that cell is retired.
QWidget* GridPool::Find(char editType, bool force, int col, int row, int subKind) {
    // A blank letter means a cell without an editor; a disabled grid gives one out when force is
    // set.
    if (editType == ' ' || (!grid_->isEnabled() && !force))
        return nullptr;
    const int index = Match(editType, col, row, subKind);
    return index < 0 ? nullptr : entries_[static_cast<std::size_t>(index)]->Control.data();
}

// Finds or makes the cell's editor, renews its link, colours and format, and loads value when
// there is one. Returns the index in entries_, or -1 when no editor is to be had.
int GridPool::Get(char editType, bool force, const void* value, int col, int row, bool showThousandSeparator,
                  int editDecimal, int editPrecision) {
    if (editType == ' ' || (!grid_->isEnabled() && !force))
        return -1;
    // For B and L the precision number carries the sub-kind, so it is what Match and Create
    // receive.
    int found = Match(editType, col, row, editPrecision);
    if (found < 0) {
        auto entry = std::make_unique<PoolEntry>();
        entry->EditType = editType;
        QWidget* control = Create(editType, editPrecision);
        // Left before the entry is stored, so a failed creation leaves no entry behind.
        if (control == nullptr)
            return -1;
        if (auto* list = qobject_cast<TKvGridDropDownListBox*>(control)) {
            // The low six bits hold the number of visible rows, 0 standing for 8: 74 is 64 + 10
            // and gives 10 rows.
            const int dropDownCount = editDecimal & 0x3F;
            list->setMaxVisibleItems(dropDownCount == 0 ? 8 : dropDownCount);
        }
        if (auto* date = qobject_cast<TKvGridDate*>(control)) {
            // The number holds a date as year, month and day digits: 20240315 is split into 2024,
            // 3 and 15. Zero means that no parts are set.
            if (editDecimal != 0)
                date->SetFixedParts(TDateRec{static_cast<std::int16_t>(editDecimal / 10000),
                                             static_cast<std::uint16_t>(editDecimal % 10000 / 100),
                                             static_cast<std::uint16_t>(editDecimal % 100)});
            date->SetKvDateFormat(editPrecision == 1 ? dpDayMonth : dpDayMonthYear);
        }
        // Parked at first; placing the editor over its cell is left to others.
        Park(control, 100, 20);
        entry->Control = control;
        entry->Inserted = true;
        CPerform(control, KV_SCALED);
        entry->InUse = true;
        entry->Row = row;
        entry->Col = col;
        entries_.push_back(std::move(entry));
        found = static_cast<int>(entries_.size()) - 1;
    }
    QWidget* control = entries_[static_cast<std::size_t>(found)]->Control;
    // The editor takes the focus by a click or by code, but the Tab key does not stop at it.
    control->setFocusPolicy(Qt::ClickFocus);
    // Renewed on each call, also for an editor that already existed, since keys and clicks are
    // sent to the grid through this link.
    if (TGridLink* link = LinkOf(control)) {
        link->GridWindow = grid_;
        link->GridName = grid_->objectName().toStdString();
    }
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, Qt::white);
    control->setPalette(palette);
    // Set before InitEditor, so that the text loaded there meets the right separator setting.
    if (auto* e = qobject_cast<TKvIntegerMax*>(control))
        e->SetShowThousandSeparator(showThousandSeparator);
    if (auto* e = qobject_cast<TKvReal*>(control))
        e->SetShowThousandSeparator(showThousandSeparator);
    InitEditor(control, editType, value, col, row, editDecimal, editPrecision);
    return found;
}

// Prepares the editor in a fixed order: cell, format, default limits, the program's limits, value.
// ReadValue comes through here too, with a null value, so everything before the last step must
// leave the user's entry in place.
void GridPool::InitEditor(QWidget* control, char editType, const void* value, int col, int row,
                          int editDecimal, int editPrecision) {
    TGridLink* link = LinkOf(control);
    if (link != nullptr) {
        // Written before the grid is asked for limits or a list, so that whoever answers can see
        // from the editor which cell it serves.
        link->Row = row;
        link->Col = col;
    }
    if (auto* text = qobject_cast<TKvGridFreeText*>(control)) {
        // A text editor takes at most 255 characters; a larger precision throws before anything is
        // set.
        if (editPrecision >= 256)
            throw std::out_of_range("Range check error");
        text->SetMaxNumberChar(editPrecision);
    } else if (auto* integer = qobject_cast<TKvIntegerMax*>(control)) {
        // Until the matching call with false the limits are in transition; all four and the
        // program's own come between the two calls.
        integer->SetLimitUpdate(true);
        integer->SetKvPrecision(editPrecision);
        integer->SetKvNoOfDecimals(editDecimal);
        const std::int32_t limit = IntegerLimit(editPrecision);
        integer->SetKvAbsMax(limit);
        integer->SetKvNormMax(limit);
        integer->SetKvAbsMin(-limit);
        integer->SetKvNormMin(-limit);
        // Without a real row and column there is no cell to ask about, so the defaults stand.
        // WriteText works this way, with row -1.
        if (row != -1 && col != -1)
            CPerform(grid_, KV_GRIDLIMITS, static_cast<KvParam>(editType),
                     reinterpret_cast<KvParam>(control));
        integer->SetLimitUpdate(false);
    } else if (auto* list = qobject_cast<TKvGridDropDownListBox*>(control)) {
        // The list is requested when a value will be loaded. Reading back must not empty
        // PendingList, and WriteText fills it by its own message.
        if (value != nullptr) {
            list->PendingList.clear();
            CPerform(grid_, KV_GRIDDROPDOWN, 0, reinterpret_cast<KvParam>(control));
        }
    } else if (auto* spin = qobject_cast<TKvGridSpinInteger*>(control)) {
        // Up to 9 the range is a full power of ten, so 2 gives -100 to 100; from 10 on it is the
        // clamped limit.
        const std::int32_t range = IntegerLimit(editDecimal) + (editDecimal < 10 ? 1 : 0);
        spin->Step = editDecimal;
        spin->Max = range;
        spin->Min = -range;
        if (row != -1 && col != -1)
            CPerform(grid_, KV_GRIDLIMITS, 'U', reinterpret_cast<KvParam>(control));
    } else if (auto* real = qobject_cast<TKvReal*>(control)) {
        real->SetLimitUpdate(true);
        real->SetKvPrecision(editPrecision);
        real->SetKvNoOfDecimals(editDecimal);
        // Computed as a double and not clamped: precision 5 gives 99999.
        const double limit = std::pow(10.0, editPrecision) - 1;
        real->SetKvAbsMax(limit);
        real->SetKvNormMax(limit);
        real->SetKvAbsMin(-limit);
        real->SetKvNormMin(-limit);
        if (row != -1 && col != -1)
            CPerform(grid_, KV_GRIDLIMITS, 'R', reinterpret_cast<KvParam>(control));
        real->SetLimitUpdate(false);
    }
    // Comes last, so that the value is shown with the final format and limits.
    if (value != nullptr)
        LoadEditorValue(control, editType, value, editDecimal, editPrecision);
}

// Shows a field in an editor that InitEditor has already set up. value must not be null, since
// each branch reads from it. The bytes are copied out with memcpy because a field in a row record
// need not be aligned for its type.
void LoadEditorValue(QWidget* control, char editType, const void* value, int editDecimal, int editPrecision) {
    if (auto* text = qobject_cast<TKvGridFreeText*>(control)) {
        text->SetText(QString::fromStdString(FormatCharField(static_cast<const char*>(value))));
    } else if (auto* integer = qobject_cast<TKvIntegerMax*>(control)) {
        std::int32_t v;
        std::memcpy(&v, value, sizeof v);
        // Both integer letters come here; the letter decides which format the text gets.
        integer->SetText(QString::fromStdString(editType == 'I'
                                                    ? FormatIntegerField(v, editPrecision, editDecimal)
                                                    : FormatNumberField(v, editPrecision, editDecimal)));
    } else if (auto* list = qobject_cast<TKvGridDropDownListBox*>(control)) {
        std::int32_t id;
        std::memcpy(&id, value, sizeof id);
        // PendingList must already hold this cell's entries, which InitEditor asked for just
        // before.
        list->LoadList(id);
    } else if (auto* date = qobject_cast<TKvGridDate*>(control)) {
        // Raised while the value is set, so that the editor can tell loading from typing; the time
        // editor does the same.
        date->Loading = true;
        TDateRec d;
        std::memcpy(&d, value, sizeof d);
        date->SetODBCDate(d);
        date->Loading = false;
    } else if (auto* time = qobject_cast<TKvGridTime*>(control)) {
        time->Loading = true;
        TTimeRec t;
        std::memcpy(&t, value, sizeof t);
        time->SetODBCTime(t);
        time->Loading = false;
    } else if (auto* stamp = qobject_cast<TKvGridTimeStamp*>(control)) {
        TTimeStampRec t;
        std::memcpy(&t, value, sizeof t);
        stamp->SetODBCDateTime(t);
    } else if (auto* popup = qobject_cast<TKvGridModalPopup*>(control)) {
        popup->SetText(QString::fromStdString(FormatPCharField(static_cast<const char*>(value))));
    } else if (auto* box = qobject_cast<TKvGridCheckBox*>(control)) {
        // Without this, showing a stored value would be reported and accepted as a click by the
        // user.
        box->Notify = false;
        // A nonzero editDecimal selects one bit of a 32-bit field; otherwise the field is a
        // character, and J or j is checked.
        if (editDecimal != 0) {
            std::int32_t bits;
            std::memcpy(&bits, value, sizeof bits);
            box->SetChecked(IsBitSet(bits, editDecimal));
        } else {
            const char c = *static_cast<const char*>(value);
            box->SetChecked(c == 'J' || c == 'j');
        }
        box->Notify = true;
    } else if (auto* spin = qobject_cast<TKvGridSpinInteger*>(control)) {
        std::int32_t v;
        std::memcpy(&v, value, sizeof v);
        // The marker is no number to show: the spin editor then looks empty, and reading it gives
        // the marker back.
        if (v == MissingInt)
            spin->SetMissing();
        else
            spin->SetValue(v);
    } else if (auto* real = qobject_cast<TKvReal*>(control)) {
        double v;
        std::memcpy(&v, value, sizeof v);
        real->SetText(QString::fromStdString(FormatRealField(v, editPrecision, editDecimal)));
    }
}

QWidget* GridPool::GetControl(char editType, bool force, const void* value, int col, int row,
                              bool showThousandSeparator, int editDecimal, int editPrecision) {
    const int index =
        Get(editType, force, value, col, row, showThousandSeparator, editDecimal, editPrecision);
    return index < 0 ? nullptr : entries_[static_cast<std::size_t>(index)]->Control.data();
}

// Stores the cell's editor into dest. The null value leaves the entry alone while format and
// limits are renewed, so the checks use current limits. Get makes an editor where the cell has
// none, so this is meant for a cell whose editor has been loaded.
bool GridPool::ReadValue(char editType, bool reportLimits, bool reformat, bool force, void* dest, int col,
                         int row, bool showThousandSeparator, int editDecimal, int editPrecision) {
    QWidget* control =
        GetControl(editType, force, nullptr, col, row, showThousandSeparator, editDecimal, editPrecision);
    // With no editor there is nothing to store, and the caller may go on.
    if (control == nullptr)
        return true;
    return StoreEditorValue(control, reportLimits, reformat, dest, editDecimal);
}

// Checks the editor and writes its value to dest; false means the value was refused and dest is
// unchanged. A kind of editor not handled here, such as the modal popup, writes nothing and
// returns true.
bool StoreEditorValue(QWidget* control, bool reportLimits, bool reformat, void* dest, int editDecimal) {
    if (auto* e = qobject_cast<TKvGridFreeText*>(control)) {
        // Converted to the record's code page first, so that the length counted is the length
        // stored.
        const std::string bytes = Utf8ToCp1252(e->text().toStdString());
        // The terminating zero is copied too, so dest needs one byte more than the text.
        std::memcpy(dest, bytes.c_str(), bytes.size() + 1);
        return true;
    }
    if (auto* e = qobject_cast<TKvGridDropDownListBox*>(control)) {
        // CellId and not the current item, so that a stored Id the list does not offer survives a
        // read.
        const std::int32_t id = e->CellId();
        std::memcpy(dest, &id, sizeof id);
        return true;
    }
    if (auto* e = qobject_cast<TKvGridDate*>(control)) {
        if (!e->CheckDate(reformat))
            return false;
        TDateRec d;
        e->GetODBCDate(d);
        std::memcpy(dest, &d, sizeof d);
        return true;
    }
    if (auto* e = qobject_cast<TKvGridTime*>(control)) {
        if (!e->CheckTime(reformat))
            return false;
        TTimeRec t;
        e->GetODBCTime(t);
        std::memcpy(dest, &t, sizeof t);
        return true;
    }
    if (auto* e = qobject_cast<TKvGridTimeStamp*>(control)) {
        if (!e->CheckTimeStamp())
            return false;
        TTimeStampRec t;
        e->GetODBCDateTime(t);
        std::memcpy(dest, &t, sizeof t);
        return true;
    }
    if (auto* e = qobject_cast<TKvGridCheckBox*>(control)) {
        if (editDecimal != 0) {
            // The whole field is fetched from dest and written back, which keeps the bits that
            // other check boxes show.
            std::int32_t bits;
            std::memcpy(&bits, dest, sizeof bits);
            SetBit(bits, editDecimal, e->Checked());
            std::memcpy(dest, &bits, sizeof bits);
        } else {
            // Writes the letter and a terminating zero, two bytes in all.
            std::memcpy(dest, e->Checked() ? "J" : "N", 2);
        }
        return true;
    }
    if (auto* e = qobject_cast<TKvGridSpinInteger*>(control)) {
        const std::int32_t v = e->Value();
        std::memcpy(dest, &v, sizeof v);
        return true;
    }
    if (auto* e = qobject_cast<TKvIntegerMax*>(control)) {
        if (!e->CheckLimits(reportLimits))
            return false;
        const std::int32_t v = e->GetValue();
        std::memcpy(dest, &v, sizeof v);
        return true;
    }
    if (auto* e = qobject_cast<TKvReal*>(control)) {
        if (!e->CheckLimits(reportLimits))
            return false;
        const double v = e->GetValue();
        std::memcpy(dest, &v, sizeof v);
        return true;
    }
    return true;
}

// Puts a text into a field of a row buffer by way of a temporary editor, so that it is parsed and
// checked as if it had been typed. The editor sits at row -1, which no cell uses and for which no
// limits are asked. A text that the editor refuses leaves the field unchanged.
void GridPool::WriteText(char typeLetter, const QString& text, int offset, void* rowBuffer, int col,
                         int dataNo, bool showThousandSeparator, int decimals, int precision) {
    char* dest = static_cast<char*>(rowBuffer) + offset;
    // Character fields need no parsing and are copied straight in with their terminating zero.
    if (typeLetter == 'C' || typeLetter == 'M') {
        const std::string bytes = Utf8ToCp1252(text.toStdString());
        std::memcpy(dest, bytes.c_str(), bytes.size() + 1);
        return;
    }
    // Gives up all editors in the pool, the user's included, before the temporary one is made.
    Release(-1, -1);
    QWidget* control =
        GetControl(typeLetter, true, nullptr, col, -1, showThousandSeparator, decimals, precision);
    if (auto* box = qobject_cast<TKvGridCheckBox*>(control)) {
        const QString upper = text.toUpper();
        // The first letter decides, in either case; an empty text unchecks the box.
        box->SetChecked(!upper.isEmpty() && IsJa(upper.at(0).toLatin1()));
    } else if (auto* date = qobject_cast<TKvGridDate*>(control)) {
        date->Loading = true;
        date->SetText(text);
        date->Loading = false;
    } else if (auto* time = qobject_cast<TKvGridTime*>(control)) {
        time->Loading = true;
        time->SetText(text);
        time->Loading = false;
    } else if (auto* spin = qobject_cast<TKvGridSpinInteger*>(control)) {
        spin->SetValue(text.trimmed().toInt());
    } else if (auto* list = qobject_cast<TKvGridDropDownListBox*>(control)) {
        // InitEditor has just set the row to -1; the list request needs the real record number.
        list->Link.Row = dataNo;
        list->PendingList.clear();
        CPerform(grid_, KV_GRIDCOLUMNLIST, 0, reinterpret_cast<KvParam>(control));
        const int id = list->IdOfName(text);
        // A name that is not in the list is loaded as the missing marker.
        list->LoadList(id >= 0 ? id : MissingInt);
    } else if (auto* other = qobject_cast<TKvEdit*>(control)) {
        other->SetText(text);
    }
    // Renewing the limits, as reading does first, clears a text that cannot be a value; read
    // that as the empty (missing) value and the field would be lost.
    GetControl(typeLetter, true, nullptr, col, -1, showThousandSeparator, decimals, precision);
    auto* edit = qobject_cast<TKvEdit*>(control);
    // "abc" in a number field that came back empty counts as lost and is not stored; a text that
    // was blank from the start is stored as the empty value.
    const bool textLost = edit != nullptr && edit->text().trimmed().isEmpty() && !text.trimmed().isEmpty();
    // The result is not needed: on a refusal dest simply keeps its old content.
    if (control != nullptr && !textLost)
        ReadValue(typeLetter, true, true, true, dest, col, -1, showThousandSeparator, decimals, precision);
    Release(-1, -1);
}

// The arguments name what is kept, not what goes: (5, -1) keeps the editors of row 5, (-1, 3)
// those of column 3, (5, 3) that one cell, and (-1, -1) none.
void GridPool::Release(int row, int col) {
    for (const auto& entry : entries_) {
        if (!entry->InUse)
            continue;
        const bool keep =
            !(row == -1 && col == -1) && (row == -1 || entry->Row == row) && (col == -1 || entry->Col == col);
        if (!keep) {
            // Moved out of sight at once, since freeing may have to wait.
            if (entry->Control && entry->Inserted)
                Park(entry->Control, 10, 10);
            entry->InUse = false;
        }
    }
    Purge();
}

// Removes the entries that are no longer in use, including those that Match retired. Later entries
// move up, so an index from Get must not be kept across this call.
void GridPool::Purge() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if ((*it)->InUse) {
            ++it;
            continue;
        }
        if ((*it)->Control)
            discarded_.push_back((*it)->Control);
        it = entries_.erase(it);
    }
    FreeDiscarded();
}

// A control that still has the focus waits: freeing it would leave the form without a focus.
void GridPool::FreeDiscarded() {
    // A grid that starts at its first paint moves its editors while Qt paints the form's
    // children: the discarded ones wait for a later call.
    QWidget* form = grid_->window();
    // While the form is missing, disabled, being destroyed or painting, the whole list waits for
    // the next Purge.
    if (form == nullptr || !form->isEnabled() || IsDestroying(form) || grid_->InPaint())
        return;
    for (auto it = discarded_.begin(); it != discarded_.end();) {
        // The control has already gone by another way; just its place in the list is dropped.
        if (!*it) {
            it = discarded_.erase(it);
        } else if (QApplication::focusWidget() != it->data()) {
            CFree(it->data());
            it = discarded_.erase(it);
        } else {
            ++it;
        }
    }
}

// Has the grid accept the cell when its editor is a drop-down list or a check box, the radio
// button included. For other editors, or none, nothing is posted.
void GridPool::CommitNow(int row, int col) {
    QWidget* editor = EditorAt(row, col);
    if (qobject_cast<TKvGridDropDownListBox*>(editor) != nullptr ||
        qobject_cast<TKvGridCheckBox*>(editor) != nullptr)
        CPost(grid_, KV_GRIDACCEPTCELL);
}

// Takes the editor's content as the user sees it, unchecked, so that SetEditorValue can put it
// back. Null or another kind of editor gives an invalid QVariant, which SetEditorValue ignores.
QVariant EditorValue(QWidget* editor) {
    if (auto* edit = qobject_cast<TKvEdit*>(editor))
        return edit->text();
    if (auto* box = qobject_cast<TKvGridCheckBox*>(editor))
        return box->Checked();
    if (auto* spin = qobject_cast<TKvGridSpinInteger*>(editor))
        return spin->Value();
    if (auto* list = qobject_cast<TKvGridDropDownListBox*>(editor))
        return list->CellId();
    return {};
}

void SetEditorValue(QWidget* editor, const QVariant& value) {
    if (editor == nullptr || !value.isValid())
        return;
    if (auto* edit = qobject_cast<TKvEdit*>(editor)) {
        edit->SetText(value.toString());
    } else if (auto* box = qobject_cast<TKvGridCheckBox*>(editor)) {
        box->SetChecked(value.toBool());
    } else if (auto* spin = qobject_cast<TKvGridSpinInteger*>(editor)) {
        // A spin editor saved while empty holds the marker and must become empty again.
        if (value.toInt() == MissingInt)
            spin->SetMissing();
        else
            spin->SetValue(value.toInt());
    } else if (auto* list = qobject_cast<TKvGridDropDownListBox*>(editor)) {
        list->SelectId(value.toInt());
    }
}

// Calls may nest, and the outermost one does the saving. There is a single saved value for the
// whole pool, so nested calls must concern the same cell.
void GridPool::SaveValue(int row, int col) {
    if (++saveDepth_ != 1)
        return;
    savedValue_ = EditorValue(EditorAt(row, col));
}

// Puts the saved value back at each level, but forgets it at the outermost: after two saves, the
// first restore leaves the depth at 1 and the value in place, the second drops it. Without a save
// before it, the value is invalid and the editor stays as it is.
void GridPool::RestoreValue(int row, int col) {
    if (saveDepth_ > 0)
        --saveDepth_;
    SetEditorValue(EditorAt(row, col), savedValue_);
    if (saveDepth_ == 0)
        savedValue_ = QVariant();
}

// A plain search without the side effects of Match: nothing is moved, retired or checked for
// class. Null when the cell has no editor in use.
QWidget* GridPool::EditorAt(int row, int col) const {
    for (const auto& entry : entries_)
        if (entry->InUse && entry->Row == row && entry->Col == col)
            return entry->Control;
    return nullptr;
}

// The rectangle is in the form's coordinates, as the editors are its children; it is empty when
// the cell has no editor.
QRect GridPool::EditorRect(int row, int col) const {
    QWidget* editor = EditorAt(row, col);
    return editor != nullptr ? editor->geometry() : QRect();
}

void GridPool::ActivateEditor(int row, int col) {
    // Tells the editor that it is now on show; a drop-down list answers by opening.
    if (QWidget* editor = EditorAt(row, col))
        CPerform(editor, KV_EDITORSHOWN);
}

} // namespace kv
