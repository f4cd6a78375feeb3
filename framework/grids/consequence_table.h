// The key-figure table: the program's groups of key figures, their values lined up on the
// decimal separator and flowed over as many columns as the table's width allows, the user's
// choice of groups and figures as a setup text, and double and right clicks on a figure.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/grids/key_number_widths.h"
#include "framework/grids/key_numbers.h"
#include "framework/grids/kv_grid.h"

namespace kv {

class TKvConsequenceTable : public TKvGrid {
    Q_OBJECT

public:
    using TKvConsequenceTableGetTypeDefEvent = std::function<void(TKvKeyNumberArray& kna)>;
    using TKvConsequenceTableOnGetDataEvent =
        std::function<void(int keyNo, int grpIdx, TKvKeyNumberDatArray& data)>;
    using TKvConsequenceTableOnDblClickEvent = std::function<void(int grpIdx, int keyNo, bool isData)>;
    using TKvConsequenceTableOnRightClickEvent =
        std::function<void(int x, int y, int grpIdx, int keyNo, bool isData)>;

    explicit TKvConsequenceTable(QWidget* parent = nullptr);
    ~TKvConsequenceTable() override;

    TKvConsequenceTableGetTypeDefEvent OnGetTypeDef;
    TKvConsequenceTableOnGetDataEvent OnGetData;
    TKvConsequenceTableOnDblClickEvent OnDblClick;
    TKvConsequenceTableOnRightClickEvent OnRightClick;

    virtual void DoGetTypeDef();
    // Asks the program for the values of every visible key figure, then lays the table out.
    virtual void DoGetData();
    virtual void DoConsDblClick(int grpIdx, int keyNo, bool isData);
    virtual void DoRightClick(int x, int y, int grpIdx, int keyNo, bool isData);

    // The values anew, while the table's form is active and the type is defined; programs call
    // it after every recalculation.
    void RefreshData();
    // The definitions anew, then the values.
    void Redefine();
    // Copies of the definitions with their values, and back.
    void GetKeyNumbers(TKvKeyNumberArray& kna);
    void SetKeyNumbers(TKvKeyNumberArray& kna);
    // The setup text and a terminating zero go into buf only when both fit into maxLen bytes;
    // the text's length in every case.
    int GetSetupText(char* buf, int maxLen);
    std::string SetupText() { return BuildKeyNumberSetupText(numbers_); }
    // "*" brings back the program's own places and visibility. A setup for another number of definitions shows "Inkompatible
    // opsætninger", answers false and changes nothing.
    bool ApplySetupText(std::string_view text);

    int ColWidth(int col) override;
    void ResetPosition() override {}
    void TypeDefDone() override;
    void Reload() override;
    void CellClick(bool right, int x, int y) override;
    void DblClick(int x, int y) override;
    void PaintDataCell(int row, int col, bool notEmptyLine, const QRect& rect) override;
    void Loaded() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    TKvKeyNumberArray& KeyNumbers() { return numbers_; }
    const TKvKeyNumberWidths& Widths() const { return widths_; }
    bool SingleColumn() const { return singleColumn_; }
    bool LayoutDone() const { return layoutDone_; }
    // What the cell at the column and data row shows; an empty cell outside the flow.
    const TKvKeyNumberCell& CellContent(int col, int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void RebuildLayout();
    // The content under the mouse; nullptr when none or before the layout.
    const TKvKeyNumberCell* ContentAt(int x, int y);

    TKvKeyNumberArray numbers_;
    // Each definition's place and visibility as the type definition gave them.
    std::vector<std::pair<int, bool>> design_;
    TKvKeyNumberWidths widths_;
    // One entry per display column, as many as the width allows.
    std::vector<int> columnWidths_;
    std::unique_ptr<TKvKeyNumberFlow> flow_;
    bool singleColumn_ = false;
    bool layoutDone_ = false;
    int wheelDelta_ = 0;
};

} // namespace kv
