// Loading a field into an in-cell editor and reading it back.
#include "framework/grids/grid_editor_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "datalayer/general/date_records.h"
#include "datalayer/general/missing_values.h"
#include "framework/controls/field_format.h"
#include "framework/controls/number_format.h"
#include "framework/grids/grid_custom_editors.h"
#include "framework/grids/grid_drop_down.h"
#include "framework/grids/grid_text_editors.h"
#include "platform/code_page.h"

namespace kv {

// Moves one field between a row record and its in-cell editor. LoadEditorValue finds the editor's
// kind by trying casts, sets format and limits, lets the program narrow them through
// TEditorRequests, and then shows the value; with a null value it stops after the set-up.
// ReadEditorValue goes the other way and checks dates, times and numbers before it writes to dest.
// IntegerLimit supplies the symmetric default range for the integer and spin editors.
std::int32_t IntegerLimit(int precision) {
    std::int64_t limit = 1;
    // The test stops the loop soon after the limit passes 32 bits, so a large precision cannot
    // overflow the product: 4 gives 9999, while 10 reaches 10000000000 and is clamped to
    // 2147483646.
    for (int i = 0; i < precision && limit <= 2147483646; ++i)
        limit *= 10;
    return static_cast<std::int32_t>(std::min<std::int64_t>(limit - 1, 2147483646));
}

void LoadEditorValue(QWidget* control, char editType, const void* value, int editDecimal, int editPrecision,
                     const TEditorRequests& requests) {
    if (auto* e = qobject_cast<TKvGridFreeText*>(control)) {
        // A text field holds at most 255 characters; a larger precision is refused before the
        // editor is touched.
        if (editPrecision >= 256)
            throw std::out_of_range("Range check error");
        e->SetMaxNumberChar(editPrecision);
        if (value != nullptr)
            e->SetText(QString::fromStdString(FormatCharField(static_cast<const char*>(value))));
        return;
    }
    if (auto* e = qobject_cast<TKvIntegerMax*>(control)) {
        // The limits change one by one between the two SetLimitUpdate calls, and the value is set
        // after the second, when the final limits stand.
        e->SetLimitUpdate(true);
        e->SetKvPrecision(editPrecision);
        e->SetKvNoOfDecimals(editDecimal);
        const std::int32_t limit = IntegerLimit(editPrecision);
        e->SetKvAbsMax(limit);
        e->SetKvNormMax(limit);
        e->SetKvAbsMin(-limit);
        e->SetKvNormMin(-limit);
        // Asked after the defaults are set, so that the program's own limits replace them.
        if (requests.limits)
            requests.limits(editType, control);
        e->SetLimitUpdate(false);
        if (value != nullptr) {
            std::int32_t v;
            std::memcpy(&v, value, sizeof v);
            e->SetText(QString::fromStdString(editType == 'I'
                                                  ? FormatIntegerField(v, editPrecision, editDecimal)
                                                  : FormatNumberField(v, editPrecision, editDecimal)));
        }
        return;
    }
    if (auto* e = qobject_cast<TKvGridDropDownListBox*>(control)) {
        if (value != nullptr) {
            // Emptied first so that entries of the cell loaded before do not mix with this cell's.
            // The list is requested before LoadList, which builds the items from it.
            e->PendingList.clear();
            if (requests.list)
                requests.list(control);
            std::int32_t id;
            std::memcpy(&id, value, sizeof id);
            e->LoadList(id);
        }
        return;
    }
    if (auto* e = qobject_cast<TKvGridDate*>(control)) {
        if (value != nullptr) {
            // Loading is raised around the set call so that the editor can tell a loaded date from
            // one the user typed.
            e->Loading = true;
            TDateRec d;
            std::memcpy(&d, value, sizeof d);
            e->SetODBCDate(d);
            e->Loading = false;
        }
        return;
    }
    if (auto* e = qobject_cast<TKvGridTime*>(control)) {
        if (value != nullptr) {
            e->Loading = true;
            TTimeRec t;
            std::memcpy(&t, value, sizeof t);
            e->SetODBCTime(t);
            e->Loading = false;
        }
        return;
    }
    if (auto* e = qobject_cast<TKvGridTimeStamp*>(control)) {
        if (value != nullptr) {
            TTimeStampRec t;
            std::memcpy(&t, value, sizeof t);
            e->SetODBCDateTime(t);
        }
        return;
    }
    if (auto* e = qobject_cast<TKvGridModalPopup*>(control)) {
        if (value != nullptr)
            e->SetText(QString::fromStdString(FormatPCharField(static_cast<const char*>(value))));
        return;
    }
    if (auto* e = qobject_cast<TKvGridCheckBox*>(control)) {
        if (value != nullptr) {
            // SetChecked is also what a user's click runs; with Notify off, loading the value is
            // not reported to the grid as a change.
            e->Notify = false;
            // A nonzero editDecimal names one bit of a 32-bit field; zero means a character field
            // in which J or j is checked.
            if (editDecimal != 0) {
                std::int32_t bits;
                std::memcpy(&bits, value, sizeof bits);
                e->SetChecked(IsBitSet(bits, editDecimal));
            } else {
                const char c = *static_cast<const char*>(value);
                e->SetChecked(c == 'J' || c == 'j');
            }
            e->Notify = true;
        }
        return;
    }
    if (auto* e = qobject_cast<TKvGridSpinInteger*>(control)) {
        // The range is a round power of ten: 3 gives 999 + 1, so -1000 to 1000. From 10 on the
        // limit is already clamped, and nothing is added.
        const std::int32_t range = IntegerLimit(editDecimal) + (editDecimal < 10 ? 1 : 0);
        e->Step = editDecimal;
        e->Max = range;
        e->Min = -range;
        if (requests.limits)
            requests.limits('U', control);
        if (value != nullptr) {
            std::int32_t v;
            std::memcpy(&v, value, sizeof v);
            // The missing marker lies outside the range and must not be shown as a number, so it
            // has its own call.
            if (v == MissingInt)
                e->SetMissing();
            else
                e->SetValue(v);
        }
        return;
    }
    if (auto* e = qobject_cast<TKvReal*>(control)) {
        e->SetLimitUpdate(true);
        e->SetKvPrecision(editPrecision);
        e->SetKvNoOfDecimals(editDecimal);
        // A double needs no clamp here: precision 3 gives -999 to 999.
        const double limit = std::pow(10.0, editPrecision) - 1;
        e->SetKvAbsMax(limit);
        e->SetKvNormMax(limit);
        e->SetKvAbsMin(-limit);
        e->SetKvNormMin(-limit);
        if (requests.limits)
            requests.limits('R', control);
        e->SetLimitUpdate(false);
        if (value != nullptr) {
            double v;
            std::memcpy(&v, value, sizeof v);
            e->SetText(QString::fromStdString(FormatRealField(v, editPrecision, editDecimal)));
        }
    }
}

bool ReadEditorValue(QWidget* control, bool reportLimits, bool reformat, void* dest, int editDecimal) {
    if (auto* e = qobject_cast<TKvGridFreeText*>(control)) {
        // The editor's text is Unicode while the record holds code page 1252, so the conversion
        // comes before the length is taken.
        const std::string bytes = Utf8ToCp1252(e->text().toStdString());
        // The extra byte is the terminating zero, so dest must have room for the text and one byte
        // more.
        std::memcpy(dest, bytes.c_str(), bytes.size() + 1);
        return true;
    }
    if (auto* e = qobject_cast<TKvGridDropDownListBox*>(control)) {
        const std::int32_t id = e->Id();
        std::memcpy(dest, &id, sizeof id);
        return true;
    }
    if (auto* e = qobject_cast<TKvGridDate*>(control)) {
        // Checked before dest is touched, so a refused date leaves the record as it was. Times,
        // time stamps and numbers follow the same order.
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
            // The field is read back first because its other bits belong to other values; one bit
            // is changed and the whole is written again.
            std::int32_t bits;
            std::memcpy(&bits, dest, sizeof bits);
            SetBit(bits, editDecimal, e->Checked());
            std::memcpy(dest, &bits, sizeof bits);
        } else {
            // Two bytes are written, the letter and its terminating zero.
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
    // A modal popup ends here: dest stays as it is, and the result lets the caller go on.
    return true;
}

} // namespace kv
