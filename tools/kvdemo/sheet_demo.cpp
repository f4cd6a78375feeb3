// The demonstration's property sheet and key-figure table.
#include "tools/kvdemo/sheet_demo.h"

#include "framework/controls/kv_edit.h"
#include "framework/grids/consequence_table.h"
#include "framework/grids/grid_custom_editors.h"
#include "framework/grids/kv_base_grid.h"

namespace kvdemo {

using namespace kv;

// Keeps one row of sample field values in memory and lets a caller read, edit and limit them by
// column number. The field methods that look up a column go through At, which turns a number
// counted from 1 into an entry or null. A value travels from columns through FieldInit into an
// editor and back through FieldWrite, and FieldValue turns it into what is displayed. The file
// also fills a key-figure table with fixed sample texts, which is independent of the row.
TDemoFieldRow::TDemoFieldRow(QWidget* parent) : QWidget(parent), TKvControl(this) {
    setObjectName("FieldRow");
    setFocusPolicy(Qt::StrongFocus);
    columns = {
        {"Mark", "nr.", 'C', 8, 0, "", "12-0", ""},
        {"-", "Areal", 'R', 7, 2, "ha", "4,52", ""},
        {"Afgrøde", "", 'C', 30, 0, "", "Vårbyg", ""},
        {"Gødning", "N-kvote", 'I', 3, 0, "kg N/ha", "128", "L"},
        {"-", "Husdyrgødning", 'I', 3, 0, "kg N/ha", "", ""},
        {"Afgrøde", "Sået", 'D', 0, 0, "", "15-04-2026", ""},
        {"Mark", "Økologisk", 'B', 0, 0, "", "J", ""},
        {"Mark", "Jordtype", ' ', 0, 0, "", "JB 4", ""},
    };
}

// Answers the question whether this is a suite control with 1 and leaves the other messages to
// TKvControl.
KvParam TDemoFieldRow::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_ISSUITECONTROL)
        return 1;
    return TKvControl::Perform(msg, wParam, lParam);
}

// Columns count from 1: 1 gives the first entry and 8 the last, while 0 and 9 give null, so
// callers must check. The pointer is into the vector and holds only until columns is resized.
TDemoFieldRow::Column* TDemoFieldRow::At(int colNo) {
    if (colNo < 1 || colNo > static_cast<int>(columns.size()))
        return nullptr;
    return &columns[static_cast<size_t>(colNo - 1)];
}

// For an unknown column it returns false and leaves both texts as they were.
bool TDemoFieldRow::GetColumnTitles(int colNo, std::string& superCaption, std::string& caption) {
    const Column* c = At(colNo);
    if (c == nullptr)
        return false;
    superCaption = c->superCaption;
    caption = c->caption;
    return true;
}

// Changes only what the column calls for; an unknown column leaves all the outputs as the caller
// set them, so they need sensible values beforehand.
void TDemoFieldRow::FieldValue(int colNo, std::string& normSymbol, TKvGRID_TextAttr& txtAttr, bool& useKvFont,
                               std::string& units, std::string& value) {
    const Column* c = At(colNo);
    if (c == nullptr)
        return;
    normSymbol = c->normSymbol;
    units = c->units;
    if (c->editType == 'B') {
        // A Boolean shows its check mark in the symbol font.
        useKvFont = true;
        // These letters pick signs in the symbol font, so they make sense only with useKvFont set.
        // Økologisk holds "J" and gives "i"; anything else gives "o".
        value = c->value == "J" ? "i" : "o";
        return;
    }
    value = c->value;
    // A missing amount is shown in red.
    if (value.empty() && c->editType == 'I') {
        // Only whole-number columns count as missing: the empty Husdyrgødning shows "?" with its
        // unit, while an empty text or decimal number stays empty. The stored value is not
        // changed.
        value = "?";
        txtAttr.Colour = 1;
    }
}

// An unknown column leaves the three outputs untouched, as in FieldValue.
void TDemoFieldRow::FieldEditInfo(int colNo, char& editType, int& precision, int& decimals) {
    if (const Column* c = At(colNo)) {
        editType = c->editType;
        precision = c->precision;
        decimals = c->decimals;
    }
}

void TDemoFieldRow::FieldInit(QWidget* control, int colNo) {
    const Column* c = At(colNo);
    if (c == nullptr)
        return;
    if (auto* box = qobject_cast<TKvGridCheckBox*>(control)) {
        // Notify is off while the stored value is put in, so that loading is not taken for a
        // change by the user. It is set to true afterwards, whatever it was before.
        box->Notify = false;
        box->SetChecked(c->value == "J");
        box->Notify = true;
    } else if (auto* edit = qobject_cast<TKvEdit*>(control)) {
        edit->SetText(QString::fromStdString(c->value));
    }
}

// Puts the editor's content back in the row. It returns true in every case, also for an unknown
// column or another kind of control, where nothing is stored. Text loses its outer blanks, so "
// 130 " is kept as "130", and a cleared N-kvote is shown as "?" by FieldValue.
bool TDemoFieldRow::FieldWrite(QWidget* control, int colNo) {
    Column* c = At(colNo);
    if (c == nullptr)
        return true;
    if (auto* box = qobject_cast<TKvGridCheckBox*>(control))
        c->value = box->Checked() ? "J" : "N";
    else if (auto* edit = qobject_cast<TKvEdit*>(control))
        c->value = edit->text().trimmed().toStdString();
    return true;
}

// The same limits for every column. 300 lies within the absolute range of 0 to 400 but above the
// norm's 250.
void TDemoFieldRow::FieldGetMaxMin(int, int, std::int32_t& absMax, std::int32_t& absMin,
                                   std::int32_t& normMax, std::int32_t& normMin) {
    absMax = 400;
    absMin = 0;
    normMax = 250;
    normMin = 0;
}

// The decimal counterpart, also the same for every column. Both lower limits are 0.01, so zero is
// outside; the sample area 4,52 lies within both ranges.
void TDemoFieldRow::FieldRealGetMaxMin(int, int, double& absMax, double& absMin, double& normMax,
                                       double& normMin) {
    absMax = 999.99;
    absMin = 0.01;
    normMax = 100;
    normMin = 0.01;
}

// The key numbers declared in the first callback are the ones the second is asked about, so the
// two must be changed together.
void DefineDemoKeyFigures(TKvConsequenceTable& table) {
    table.OnGetTypeDef = [](TKvKeyNumberArray& kna) {
        kna.DefineGroup(1, "Kvælstof");
        kna.DefineKeyNumber(1, "Kvote");
        kna.DefineKeyNumber(2, "Tilført");
        kna.DefineGroup(2, "Areal");
        kna.DefineKeyNumber(3, "Afgrøder");
        kna.DefineGroup(3, "Husdyr");
        kna.DefineKeyNumber(4, "Dyreenheder");
    };
    table.OnGetData = [](int keyNo, int, TKvKeyNumberDatArray& data) {
        // Cleared first, so that lines from an earlier key number do not stay behind: 2 has three
        // lines and 4 only one.
        data.Clear();
        switch (keyNo) {
        case 1:
            data.GetItem(1) = {"N-kvote", "12.480", "kg N"};
            data.GetItem(2) = {"Pr. ha", "128,4", "kg N/ha"};
            break;
        case 2:
            data.GetItem(1) = {"Handelsgødning", "7.215,5", "kg N"};
            data.GetItem(2) = {"Husdyrgødning", "4.870", "kg N"};
            data.GetItem(3) = {"Udnyttelse", "75", "%"};
            break;
        case 3:
            data.GetItem(1) = {"Vårbyg", "42,15", "ha"};
            data.GetItem(2) = {"Vinterhvede", "38,6", "ha"};
            data.GetItem(3) = {"Græs", "16,42", "ha"};
            break;
        default:
            data.GetItem(1) = {"Malkekøer", "112,5", "DE"};
            break;
        }
    };
}

} // namespace kvdemo
