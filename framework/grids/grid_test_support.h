// For the grids' tests: a fixed record with a field per type letter, a data grid over rows of it
// described by a column list, and a form to show it on (fonts and 96 dpi pinned offscreen).
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datalayer/general/date_records.h"
#include "datalayer/general/missing_values.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/test_application.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/grids/grid_column.h"
#include "framework/grids/kv_base_grid.h"

namespace kvtest {

#pragma pack(push, 4)
// Columns reach these fields by byte offset, not by name. The packing caps alignment at four
// bytes, so R need not start on an 8-byte boundary.
struct TestRecord {
    char C[21];
    char M[5];
    char Norm[2];
    kv::TKvGRID_TextAttr Attr;
    std::int32_t B;
    std::int32_t I;
    std::int32_t N;
    std::int32_t U;
    std::int32_t L;
    // An index into the grid's units; a negative one means no unit.
    std::int32_t Unit;
    double R;
    kv::TDateRec D;
    kv::TTimeRec T;
    kv::TTimeStampRec S;
};
#pragma pack(pop)

inline TestRecord MissingRecord() {
    // Zeroing comes first, so the texts are empty and B is 0. Unit needs -1 because 0 would pick
    // the first unit.
    TestRecord r{};
    r.I = r.N = r.U = r.L = kv::MissingInt;
    r.Unit = -1;
    r.R = kv::MissingFloat;
    r.D = kv::MissingDate;
    r.T = kv::MissingTime;
    r.S = kv::MissingTimestamp;
    return r;
}

// One column per field: its type letter, offset and display format.
struct ColumnSpec {
    char type;
    int offset;
    int precision = 1;
    int decimals = 0;
    int width = 70;
};

inline const std::vector<ColumnSpec>& RecordColumns() {
    // Entries that leave out values take the defaults above: C gets precision 1, no decimals and
    // width 70, while S spells them out to reach width 120.
    static const std::vector<ColumnSpec> columns = {
        {'C', offsetof(TestRecord, C)},       {'I', offsetof(TestRecord, I), 6, 2},
        {'N', offsetof(TestRecord, N), 6, 2}, {'R', offsetof(TestRecord, R), 8, 2},
        {'U', offsetof(TestRecord, U), 4},    {'D', offsetof(TestRecord, D), 0},
        {'T', offsetof(TestRecord, T)},       {'S', offsetof(TestRecord, S), 1, 0, 120},
        {'B', offsetof(TestRecord, B), 1, 1}, {'M', offsetof(TestRecord, M)},
        {'L', offsetof(TestRecord, L), 0},
    };
    return columns;
}

// A grid over rows of TestRecord; column k (0-based) is the column list's item k + 1.
template <class Base> class RecordGrid : public Base {
public:
    using Base::Base;
    using Base::ResultRow;

    // Replaces the whole column list. Set hasResult before the call, since its value goes into the
    // dimensions here. The 11 record columns with fixedCols 1 give 1 and 10 as the last two
    // arguments.
    void Define(const std::vector<ColumnSpec>& specs, int fixedCols = 1) {
        columns.Clear();
        for (std::size_t i = 0; i < specs.size(); ++i) {
            kv::TKvGridColumn& c = columns.GetItem(static_cast<int>(i) + 1);
            c.App.BaseType = specs[i].type;
            c.App.ShowOffset = specs[i].offset;
            c.App.EditOffset = specs[i].offset;
            c.App.BasePrecision = specs[i].precision;
            c.App.BaseDecimal = specs[i].decimals;
            c.Usr.Width = specs[i].width;
        }
        this->Dimensions(1, hasResult ? 1 : 0, fixedCols, static_cast<int>(specs.size()) - fixedCols);
    }
    void SetRows(std::vector<TestRecord> records) {
        // The records go in before the count is announced, so a cell asked for from then on finds
        // its data.
        rows = std::move(records);
        this->SetRowCount(static_cast<int>(rows.size()));
    }

    kv::KvParam Perform(int msg, kv::KvParam wParam, kv::KvParam lParam) override {
        // Noted before the base handles it, so a message sent during the handling is listed after
        // the one that caused it.
        messages.push_back({msg, wParam});
        return Base::Perform(msg, wParam, lParam);
    }
    // The framework messages that reached the grid, in order, with their wParam.
    std::vector<std::pair<int, kv::KvParam>> messages;
    int Count(int msg) const {
        int n = 0;
        for (const auto& m : messages)
            n += m.first == msg ? 1 : 0;
        return n;
    }

    // The bound matters beyond the answer 0, because GetItem past the count would append a column.
    int ColWidth(int col) override { return col < columns.Count() ? columns.GetItem(col + 1).Usr.Width : 0; }
    void RepaintNormSymbolColumns() override { this->InvalidateAll(); }
    void RepaintUnitColumns() override { this->InvalidateAll(); }
    bool ColumnWhitening(int col) override { return columns.GetItem(col + 1).App.Whitening; }
    bool HasResultLine() override { return hasResult; }
    // Only recorded, so a test can check the direction and cell the grid asked with.
    void CheckAutoSkip(bool forward, int row, int col) override { autoSkips.push_back({forward, row, col}); }
    void CellIntegerMaxMin(int, int, std::int32_t& absMax, std::int32_t&, std::int32_t& normMax,
                           std::int32_t&, bool&) override {
        // With 0 the caller's limits pass through untouched. With 500, absMax becomes 500 and a
        // normMax of 800 drops to 500, but one of 300 stays; the lower limits are not changed.
        if (integerAbsMax != 0) {
            absMax = integerAbsMax;
            normMax = std::min(normMax, integerAbsMax);
        }
    }
    void CellIntegerFixMaxMin(int row, int col, std::int32_t& absMax, std::int32_t& absMin,
                              std::int32_t& normMax, std::int32_t& normMin, bool& check) override {
        CellIntegerMaxMin(row, col, absMax, absMin, normMax, normMin, check);
    }
    void CellRealMaxMin(int, int, double&, double&, double&, double&, bool&) override {}
    void CellSpinMaxMin(int, int, std::int32_t& step, std::int32_t& maxValue,
                        std::int32_t& minValue) override {
        if (spinMax != 0) {
            step = 1;
            maxValue = spinMax;
            minValue = 0;
        }
    }
    std::int32_t spinMax = 0; // 0: the range the pool gives
    void CellDropDownList(int, int, std::vector<std::pair<QString, int>>& list) override {
        list = dropDown;
        ++dropDownRequests;
    }
    std::vector<std::pair<QString, int>> dropDown{{"12\t*Hvede\tx", 12}, {"Byg\t13", 13}, {"Rug", 14}};
    int dropDownRequests = 0;
    bool RowStartsGroup(int row) override { return groupStarts.count(row) != 0; }
    bool SameCellValue(int row1, int row2, int col) override {
        const kv::TKvGridColumnApp& app = columns.GetItem(col + 1).App;
        // Both fields are compared as zero-terminated text, which fits the char array columns C
        // and M. A row outside the records makes at throw.
        const char* a = reinterpret_cast<const char*>(&rows.at(row1)) + app.ShowOffset;
        const char* b = reinterpret_cast<const char*>(&rows.at(row2)) + app.ShowOffset;
        return std::strcmp(a, b) == 0;
    }
    void CellBaseFieldType(int row, int col, kv::TKvCellField& field) override {
        // field keeps what the caller put in when the column or row is unknown. The column is
        // checked before GetItem, which would append one past the count.
        if (col < 0 || col >= columns.Count())
            return;
        const TestRecord* record = row == ResultRow                                  ? &result
                                   : row >= 0 && row < static_cast<int>(rows.size()) ? &rows[row]
                                                                                     : nullptr;
        if (record == nullptr)
            return;
        const kv::TKvGridColumnApp& app = columns.GetItem(col + 1).App;
        const char* base = reinterpret_cast<const char*>(record);
        // Points into rows or result, so it holds only until the records are replaced.
        field.Value = base + app.ShowOffset;
        field.BaseType = app.BaseType;
        field.Precision = app.BasePrecision;
        field.Decimals = app.BaseDecimal;
        field.Alignment = app.Alignment;
        field.ThousandSep = app.ShowThousandSeparator;
        field.TxtAttr = &record->Attr;
        field.NormSymbol = record->Norm;
        // Unit 1 gives hkg/ha; -1 or an index past the list leaves UnitText as it came.
        if (this->ShowUnits() && record->Unit >= 0 && record->Unit < static_cast<int>(units.size()))
            field.UnitText = units[static_cast<std::size_t>(record->Unit)];
    }

    kv::TKvGridColumnArray columns;
    std::vector<TestRecord> rows;
    TestRecord result = MissingRecord();
    std::vector<std::string> units{"kg", "hkg/ha"};
    std::set<int> groupStarts;
    bool hasResult = false;
    struct AutoSkip {
        bool forward;
        int row, col;
    };
    std::vector<AutoSkip> autoSkips;
    std::int32_t integerAbsMax = 0; // 0: the limits the pool gives
};

// The base data grid over the records, with a current cell the test sets.
class TestDataGrid : public RecordGrid<kv::TKvBaseGrid> {
public:
    using RecordGrid::RecordGrid;
    // Does nothing, so the current cell stays where the test put it.
    void ResetPosition() override {}
    int CurrentRow() override { return currentRow; }
    int CurrentCol() override { return currentCol; }
    void ReloadEditField() override { ++reloads; }
    // A blank edit type marks a column as read-only.
    bool CellEditable(int, int col) override { return columns.GetItem(col + 1).App.EditType != ' '; }

    int currentRow = -1;
    int currentCol = -1;
    int reloads = 0;
};

inline void Flush() {
    // Handling one event can post another, so several rounds are run. Three is a fixed bound, not
    // a wait until the queue is empty.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A shown form holding one grid of type Grid at the given bounds.
template <class Grid> class GridOnForm {
public:
    explicit GridOnForm(QRect bounds = {0, 0, 600, 240}) {
        form = std::make_unique<kv::TKvBasisForm>();
        form->setObjectName("Form1");
        // QRect's right and bottom are one less than x plus width and y plus height, so the
        // default 600 by 240 gives a form of 639 by 279.
        form->resize(bounds.right() + 40, bounds.bottom() + 40);
        // The form is the parent and deletes the grid with itself; the pointer kept here owns
        // nothing.
        grid = new Grid(form.get());
        grid->setObjectName("G");
        grid->setGeometry(bounds);
        bounds_ = bounds;
    }
    ~GridOnForm() {
        // The form is destroyed by hand first: as a member it would otherwise outlive this body
        // and go only after the hooks were reset.
        form.reset();
        kv::ResetFrameworkHooks();
    }
    // The form's first show loads the grid (which resets its dimensions); define then gives the
    // grid its columns and rows.
    void Show(const std::function<void()>& define) {
        form->AfterConstruction();
        form->show();
        Flush();
        grid->setGeometry(bounds_); // as the test placed it, whatever the form's layout did
        define();
        grid->TypeDefDone();
        // repaint paints at once, where update would only queue the painting, so a visible grid
        // has been drawn before Show returns.
        grid->repaint();
        Flush();
    }

    std::unique_ptr<kv::TKvBasisForm> form;
    Grid* grid = nullptr;

private:
    QRect bounds_;
};

} // namespace kvtest
