// The base data grid: how a data cell looks (value by its display type, unit, norm symbol, text
// attribute, decimal alignment, whitening, group lines, the current-row frame, the result line
// and the focus rectangle), and the cell-level operations its descendants give.
#pragma once

#include <QColor>
#include <QFont>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "framework/grids/kv_grid.h"
#include "framework/grids/text_width_cache.h"

namespace kv {

// A cell's text attribute in a row record: styles (bold 1, italic 2), styles (underline 1,
// strike-out 2), colour code.
#pragma pack(push, 1)
struct TKvGRID_TextAttr {
    std::uint8_t Style1 = 0;
    std::uint8_t Style2 = 0;
    std::uint8_t Colour = 0;
};
#pragma pack(pop)
static_assert(sizeof(TKvGRID_TextAttr) == 3);

// The text colour of a colour code; palette colour 30 for 0 and unknown codes.
QColor TextAttrColor(std::uint8_t code);
// The font with the attribute's styles; unchanged without an attribute.
QFont AttrFont(QFont font, const TKvGRID_TextAttr* attr);

enum TKvBaseGridEditTypes : std::uint8_t { gridLine, gridField };

// What a cell shows, for a data row or the result line: pointers into the row record (nullptr
// when absent) and the display format. BaseType 'X' shows nothing.
struct TKvCellField {
    const TKvGRID_TextAttr* TxtAttr = nullptr;
    const char* NormSymbol = nullptr;
    std::string UnitText;
    const void* Value = nullptr;
    bool ThousandSep = false;
    int Decimals = 0;
    int Precision = 0;
    char BaseType = 'X';
    std::uint8_t Alignment = 0;
};

class TKvBaseGrid : public TKvGrid {
    Q_OBJECT

public:
    using TKvTableGridNoParam = std::function<void(QObject* sender)>;

    explicit TKvBaseGrid(QWidget* parent = nullptr);
    ~TKvBaseGrid() override;

    TKvTableGridNoParam OnInit;
    TKvTableGridNoParam OnReInit;
    TKvTableGridNoParam OnClose;
    bool Whitening = false;
    bool FlatWhitening = false;
    TKvBaseGridEditTypes EditType = gridField;
    std::string ResultLineText;

    bool ShowNormSymbols() const { return showNormSymbols_; }
    bool ShowUnits() const { return showUnits_; }

    virtual void SetShowNormSymbols(bool value);
    virtual void SetShowUnits(bool value);
    virtual void DoInit();
    virtual void DoReInit();
    virtual void DoClose();
    virtual int CurrentRow() = 0;
    virtual int CurrentCol() = 0;
    virtual void RepaintNormSymbolColumns() = 0;
    virtual void RepaintUnitColumns() = 0;
    virtual void ReloadEditField() = 0;
    virtual bool RowStartsGroup(int /*row*/) { return false; }
    virtual bool CellEditable(int row, int col) = 0;
    virtual void CellBaseFieldType(int row, int col, TKvCellField& field) = 0;
    virtual bool ColumnWhitening(int col) = 0;
    virtual bool SameCellValue(int /*row1*/, int /*row2*/, int /*col*/) { return false; }
    // The program's acceptance of a written field; oldRow is the row as last accepted.
    virtual bool CellWrite(int /*row*/, int /*col*/, const void* /*oldRow*/) { return true; }
    virtual void CheckAutoSkip(bool forward, int row, int col) = 0;
    // The program's limits of a numeric or spin editor; the values come in as the editor's.
    virtual void CellIntegerMaxMin(int row, int col, std::int32_t& absMax, std::int32_t& absMin,
                                   std::int32_t& normMax, std::int32_t& normMin, bool& checkLimits) = 0;
    virtual void CellIntegerFixMaxMin(int row, int col, std::int32_t& absMax, std::int32_t& absMin,
                                      std::int32_t& normMax, std::int32_t& normMin, bool& checkLimits) = 0;
    virtual void CellSpinMaxMin(int row, int col, std::int32_t& step, std::int32_t& maxValue,
                                std::int32_t& minValue) = 0;
    virtual void CellRealMaxMin(int row, int col, double& absMax, double& absMin, double& normMax,
                                double& normMin, bool& checkLimits) = 0;
    // The program fills a drop-down editor's list for the cell: item texts and their Ids.
    virtual void CellDropDownList(int row, int col, std::vector<std::pair<QString, int>>& list) = 0;

    bool CurrentCellEditable() override;
    void ReInit() override;
    void RecalcLayout() override;
    void PaintDataCell(int row, int col, bool notEmptyLine, const QRect& rect) override;
    void Loaded() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    void ClearUnitWidths();
    int UnitWidth(int col);
    int NormSymbolWidth();
    void UpdateUnitColumns();
    bool IsCellEmpty(int row, int col);
    void RepaintRow(int dataRow);
    void RepaintRowArea(int dataRow);
    void InvalidateDataCell(int dataRow, int col);
    void RepaintColumnCells(int col);
    bool IsWhitened(int row, int col);

    // The value text a cell shows (empty for a whitened cell, a Boolean on the result line and
    // base type X), and whether it is drawn in the symbol font.
    std::string CellText(int row, int col, bool& symbolFont);

protected:
    // The grid row of a data row on screen, -1 when it is scrolled out.
    int GridRowOf(int dataRow);

private:
    // The text of a drop-down (L) cell: its item's, from the cell's list; empty while the grid
    // is disabled, as no editor can then be had.
    std::string DropDownCellText(int row, int col, const TKvCellField& field);
    void GridLimits(char letter, QWidget* editor);
    template <class Editor> void Narrow(Editor& editor, bool integerMaxMin);
    bool PaintResultLineText(int col, const QRect& rect);
    void PaintCurrentRowFrame(int row, const QRect& rect);
    int MeasureUnitWidth(int col);

    TTextWidthCache textWidths_;
    bool showNormSymbols_ = false;
    bool showUnits_ = false;
    bool loading_ = false;
    std::vector<int> unitWidths_;
    int normSymbolWidth_ = -1;
};

} // namespace kv
