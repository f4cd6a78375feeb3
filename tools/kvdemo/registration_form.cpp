// The demonstration's registration page.
#include "tools/kvdemo/registration_form.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "datalayer/general/missing_values.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_perform.h"
#include "framework/grids/consequence_table.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/grids/property_sheet_dialog.h"
#include "tools/kvdemo/key_figure_demo.h"

namespace kvdemo {

using namespace kv;

namespace {

// The unit table the grid shows units from: zero-terminated texts of 8 bytes.
constexpr char Units[2][8] = {"kg/ha", "t/ha"};

// Builds one record from plain values. snprintf cuts each text to its array and always ends it
// with a zero, so Field keeps at most 8 characters and Norm a single letter. The texts must
// already be Windows-1252, as the bytes are copied unchanged. unit is an index in Units: 0 is
// kg/ha and 1 is t/ha.
TApplicationRecord Application(const char* field, const char* crop, double area, double amount, int unit,
                               int manure, const char* norm, double normAmount, bool organic) {
    TApplicationRecord r{};
    std::snprintf(r.Field, sizeof r.Field, "%s", field);
    std::snprintf(r.Crop, sizeof r.Crop, "%s", crop);
    std::snprintf(r.Norm, sizeof r.Norm, "%s", norm);
    std::snprintf(r.Organic, sizeof r.Organic, "%s", organic ? "J" : "N");
    r.Area = area;
    r.Amount = amount;
    r.NormAmount = normAmount;
    r.Unit = unit;
    r.Manure = manure;
    return r;
}

} // namespace

// Builds the page's controls and hooks up the grid's callbacks; columns, data and drop-down lines
// are handed over only when the grid asks for them. The callbacks capture this, so they may run
// only while the page exists. The controls are made with the page as owner, but the property sheet
// is not and has to be deleted separately.
TRegistrationForm::TRegistrationForm(QWidget* owner) : TKvBasisForm(owner) {
    setObjectName("RegistrationForm");
    setWindowTitle(QStringLiteral("Korvane - gødningsregistrering"));
    resize(640, 500);
    header = new TKvHeader(this);
    header->setObjectName("hdrRegistration");
    header->setGeometry(10, 8, 620, 60);
    header->SetUpperLeftText(QStringLiteral("Tildelt gødning"));
    header->SetUpperRightText(QStringLiteral("2024"));
    header->SetLowerLeftText(QStringLiteral("Bedrift 12345678"));
    header->SetLowerRightText(QStringLiteral("Registrering"));

    // Texts in the records are Windows-1252, as the tables hold them.
    records = {
        Application("1-0", "V\xE5rbyg", 12.4, 110, 0, 1, "L", 115, false),
        Application("1-0", "V\xE5rbyg", 12.4, 25, 1, 2, "V", 30, false),
        Application("2-0", "Vinterhvede", 8.75, 175.5, 0, 1, "L", 180, false),
        Application("3-1", "Kl\xF8vergr\xE6s", 4.2, MissingFloat, 1, 3, "E", 20, true),
        Application("4-0", "Vinterraps", 15, 160, 0, 1, "L", 170, false),
        Application("5-2", "Havre", 3.5, 18, 1, 2, "L", 22, true),
    };

    grid = new TKvTableGrid(this);
    grid->setObjectName("grdApplications");
    grid->setGeometry(10, 78, 620, 220);
    grid->EditType = gridLine;
    grid->Whitening = true;
    grid->ResultLineText = "I alt";
    grid->SetShowUnits(true);
    grid->SetShowNormSymbols(true);
    grid->OnGetTypeDef = [this](TKvGridColumnArray& gca) { DefineColumns(gca); };
    keyFigures = new TKvConsequenceTable(this);
    keyFigures->setObjectName("ctbKeyFigures");
    keyFigures->setGeometry(10, 306, 620, 150);
    // The key figures are fixed sample texts, not worked out from the records, so editing the grid
    // does not change them.
    DefineDemoKeyFigures(*keyFigures);
    sheetButton = new TKvButton(this);
    sheetButton->setObjectName("btnSheet");
    sheetButton->SetCaption(QStringLiteral("&Egenskabsblok"));
    sheetButton->setGeometry(10, 466, 110, 22);
    sheetButton->SetKvExplosion(exLowerLeft);
    sheetButton->OnClick = [this](QObject*) { ShowSheet(); };

    grid->OnReadyData = [this](QObject*) {
        // Summed before total's address is handed over, so the result line has its figures from
        // the start.
        SumUp();
        // The table goes over as a raw address with its entry size and count: 8 bytes each and 2
        // entries, so "t/ha" starts at byte 8. A unit added to Units needs the count raised as
        // well.
        grid->SetUnitTable(&Units[0][0], sizeof Units[0], 2);
        grid->ResultData = &total;
        // The grid gets the address of the first record and steps by the record size of 68 bytes.
        // Adding to or replacing records can move them, after which SetData must be called again.
        grid->SetData(records.data(), sizeof(TApplicationRecord), true, static_cast<int>(records.size()));
    };
    // The number beside each text is the id kept in a record's Manure: the first record has 1 and
    // so shows Handelsgødning.
    grid->OnGetDropDownData = [](const void*, int, int, TKvDropDownList& list) {
        list = {{QStringLiteral("Handelsgødning"), 1},
                {QStringLiteral("Gylle"), 2},
                {QStringLiteral("Dybstrøelse"), 3},
                {QStringLiteral("Fast gødning"), 4}};
    };
    // The sheet follows the grid's current cell, as a main form's property sheet does.
    grid->OnNewEditField = [this](QObject*) {
        // The sheet is null until the button is first used. A hidden one is left alone, since
        // ShowSheet passes it the grid again when it reopens.
        if (sheet != nullptr && sheet->isVisible())
            CPerform(sheet, KV_PROPSHEET, 10, ToParam(static_cast<QWidget*>(grid)));
    };
    // Accepts each value it is asked about. A changed area alters the total, so that is summed
    // again, and the result row is refreshed by its own row number because it is not one of the
    // records.
    grid->OnEntityValue = [this](void*, const void*, int, bool& accept) {
        accept = true;
        SumUp();
        grid->RefreshRecord(TKvGrid::ResultRow);
    };
}

TRegistrationForm::~TRegistrationForm() {
    // The sheet is made without a parent, so Qt does not delete it along with the page. Deleting
    // null does nothing, which covers a page whose button was never used.
    delete sheet;
}

// Makes the sheet on the first call and reuses it later, so AfterConstruction runs once and a size
// the user has given it is not reset. The grid is passed each time, because the current row may
// have moved while the sheet was hidden.
void TRegistrationForm::ShowSheet() {
    if (sheet == nullptr) {
        sheet = new TPropertySheet();
        sheet->AfterConstruction();
        sheet->resize(280, 320);
    }
    sheet->show();
    CPerform(sheet, KV_PROPSHEET, 10, ToParam(static_cast<QWidget*>(grid)));
}

// Rewrites total in place, so the address given to the grid as ResultData stays valid. Only the
// area is summed: the amounts are in both kg/ha and t/ha and cannot be added, so they are set to
// missing, and -1 points at no entry in the unit table.
void TRegistrationForm::SumUp() {
    total = {};
    total.Amount = MissingFloat;
    total.NormAmount = MissingFloat;
    total.Unit = -1;
    // A field given two applications counts once in the total area.
    std::set<std::string> counted;
    // insert().second is true only the first time a field number is seen, so 1-0 adds its 12.4 ha
    // once. If two records of a field had different areas, the first would count.
    for (const TApplicationRecord& r : records)
        if (counted.insert(r.Field).second)
            total.Area += r.Area;
}

// Describes the seven columns in a table and copies each row to a grid column, then sets what only
// some columns have. The grid reads the records through these offsets, so base must suit the
// member: 'R' a double, 'L' a 32-bit integer, 'C' a zero-terminated text.
void TRegistrationForm::DefineColumns(TKvGridColumnArray& gca) {
    struct Column {
        const char* super;
        const char* caption;
        char base;
        int offset;
        int precision;
        int decimals;
        char edit;
        int width;
    };
    // A super caption of "-" joins the column to the group before it, so Type, Mængde and Norm all
    // stand under Gødning. Text precisions are one less than the arrays, 8 of 9 and 20 of 21,
    // leaving room for the closing zero. The widths add up to 596 in a grid 620 wide.
    const Column columns[] = {
        {"Mark", "", 'C', offsetof(TApplicationRecord, Field), 8, 0, ' ', 56},
        {"Afgrøde", "", 'C', offsetof(TApplicationRecord, Crop), 20, 0, 'C', 110},
        {"Areal", "ha", 'R', offsetof(TApplicationRecord, Area), 8, 2, 'R', 70},
        {"Gødning", "Type", 'L', offsetof(TApplicationRecord, Manure), 0, 0, 'L', 120},
        {"-", "Mængde", 'R', offsetof(TApplicationRecord, Amount), 8, 1, 'R', 110},
        {"-", "Norm", 'R', offsetof(TApplicationRecord, NormAmount), 8, 0, ' ', 60},
        {"Økologisk", "", 'B', offsetof(TApplicationRecord, Organic), 0, 0, 'B', 70},
    };
    // Grid columns are numbered from 1, so the first row of the table becomes item 1.
    int k = 1;
    for (const Column& c : columns) {
        TKvGridColumnApp& app = gca.GetItem(k++).App;
        app.SuperCaption = c.super;
        app.Caption = c.caption;
        app.BaseType = c.base;
        app.ShowOffset = app.EditOffset = c.offset;
        app.BasePrecision = app.EditPrecision = c.precision;
        app.BaseDecimal = app.EditDecimal = c.decimals;
        app.EditType = c.edit;
        app.DefWidth = c.width;
        // Texts and drop-down values get 0, the yes/no column 2 and the numbers 1.
        app.Alignment = c.base == 'C' || c.base == 'L' ? 0 : c.base == 'B' ? 2 : 1;
    }
    // These numbers follow the order of the table above; a column put in before them shifts them
    // all.
    TKvGridColumnApp& field = gca.GetItem(1).App;
    field.FixedDefault = true;
    field.Whitening = true;
    TKvGridColumnApp& crop = gca.GetItem(2).App;
    crop.Whitening = true;
    TKvGridColumnApp& manure = gca.GetItem(4).App;
    manure.EditDecimal = 4; // four lines in the drop-down
    TKvGridColumnApp& amount = gca.GetItem(5).App;
    amount.HasUnit = true;
    amount.ShowUnitDefault = true;
    // Unit and norm symbol are read from the same record as the amount, so each row can have its
    // own: 110 is shown with kg/ha and 25 with t/ha.
    amount.UnitOffset = offsetof(TApplicationRecord, Unit);
    amount.NormSymbolOffset = offsetof(TApplicationRecord, Norm);
}

} // namespace kvdemo
