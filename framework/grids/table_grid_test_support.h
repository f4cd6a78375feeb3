// For the table grid's tests: a shown form with one TKvTableGrid over a vector of TestRecord,
// whose columns the program defines in OnGetTypeDef and whose rows it hands over in OnReadyData.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/grids/grid_test_support.h"
#include "framework/grids/kv_table_grid.h"

namespace kvtest {

// Definition k (1-based) is RecordColumns item k - 1 under super captions: "Mark" (C, fixed),
// "Tal" (I and N, a group with captions), then one group each; C, I, N, R, U and B are editable.
inline void DefineRecordColumns(kv::TKvGridColumnArray& gca) {
    const char* supers[] = {"Mark", "Tal",     "-",     "Real", "Spin",   "Dato",
                            "Tid",  "Stempel", "Valgt", "Note", "Afgrøde"};
    const char* captions[] = {"", "Heltal", "Fast", "", "", "", "", "", "", "", ""};
    const char* edits = "CINRU   B  ";
    const std::vector<ColumnSpec>& specs = RecordColumns();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        kv::TKvGridColumnApp& app = gca.GetItem(static_cast<int>(i) + 1).App;
        app.SuperCaption = supers[i];
        app.Caption = captions[i];
        app.BaseType = specs[i].type;
        app.ShowOffset = specs[i].offset;
        app.EditOffset = specs[i].offset;
        app.BasePrecision = specs[i].precision;
        app.BaseDecimal = specs[i].decimals;
        app.EditType = edits[i];
        app.EditPrecision = i == 0 ? 20 : specs[i].precision;
        app.EditDecimal = specs[i].decimals;
        app.DefWidth = specs[i].width;
    }
    gca.GetItem(1).App.FixedDefault = true;
    gca.GetItem(9).App.EditPrecision = 0; // a check box of bit 1
}

inline TestRecord NumberedRecord(int i) {
    TestRecord r = MissingRecord();
    std::snprintf(r.C, sizeof r.C, "Mark %d", i);
    r.I = i * 100;
    r.N = i * 10;
    r.R = i + 0.5;
    r.D = {2004, 5, 7};
    return r;
}

class TableGridOnForm {
public:
    explicit TableGridOnForm(QRect bounds = {0, 0, 760, 260}) : bounds_(bounds) {
        form = std::make_unique<kv::TKvBasisForm>();
        form->setObjectName("Form1");
        form->resize(bounds.right() + 40, bounds.bottom() + 40);
        grid = new kv::TKvTableGrid(form.get());
        grid->setObjectName("TableGrid");
        grid->setGeometry(bounds);
        grid->OnGetTypeDef = [this](kv::TKvGridColumnArray& gca) { columns(gca); };
        grid->OnReadyData = [this](QObject*) { HandOver(); };
    }
    ~TableGridOnForm() {
        form.reset();
        kv::ResetFrameworkHooks();
    }
    TableGridOnForm(const TableGridOnForm&) = delete;
    TableGridOnForm& operator=(const TableGridOnForm&) = delete;

    void HandOver() {
        grid->SetData(rows.empty() ? nullptr : rows.data(), sizeof(TestRecord), true,
                      static_cast<int>(rows.size()));
    }
    // Shows the form: its initialisation asks the grid for columns and data; the first paint
    // starts the grid.
    void Show() {
        form->AfterConstruction();
        form->show();
        Flush();
        grid->setGeometry(bounds_);
        Start();
    }
    void Start() {
        grid->repaint();
        Flush();
    }
    void Numbered(int count) {
        rows.clear();
        for (int i = 0; i < count; ++i)
            rows.push_back(NumberedRecord(i));
    }

    std::function<void(kv::TKvGridColumnArray&)> columns = DefineRecordColumns;
    std::vector<TestRecord> rows;
    std::unique_ptr<kv::TKvBasisForm> form;
    kv::TKvTableGrid* grid = nullptr;

private:
    QRect bounds_;
};

} // namespace kvtest
