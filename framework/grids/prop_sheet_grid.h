// The property-sheet grid: one property a row, its title beside its value, everything given by
// the program through events, and the value edited in one in-cell editor made when the field
// opens and freed when it closes.
#pragma once

#include <QPointer>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <string>

#include "framework/grids/kv_base_grid.h"
#include "framework/grids/kv_grid.h"

namespace kv {

// What a value cell shows.
struct TKvPropSheetCellValue {
    std::string NormSymbol;
    std::string Value;
    std::string Units;
    bool UseKvFont = false;
    TKvGRID_TextAttr TxtAttr;
};

class TKvPropertySheet : public TKvGrid {
    Q_OBJECT

public:
    // Rows are numbered from 0 in the events.
    using TKvPropSheetTitle = std::function<void(int rowNo, std::string& s)>;
    using TKvPropSheetValue =
        std::function<void(int rowNo, std::string& normSymbol, std::string& val, std::string& units,
                           bool& useKvFont, TKvGRID_TextAttr& txtAttr)>;
    using TKvPropSheetWriteField = std::function<void(QWidget* win, int rowNo, bool& accept)>;
    using TKvPropSheetGetEditInfo = std::function<void(int rowNo, char& dtp, int& tp1, int& tp2)>;
    using TKvPropSheetInitField = std::function<void(QWidget* win, int rowNo)>;
    using TKvPropSheetGetMaxMin =
        std::function<void(char fieldType, QWidget* field, int rowNo, std::int32_t& absMax,
                           std::int32_t& absMin, std::int32_t& normMax, std::int32_t& normMin)>;
    using TKvPropSheetRealGetMaxMin =
        std::function<void(char fieldType, QWidget* field, int rowNo, double& absMax, double& absMin,
                           double& normMax, double& normMin)>;
    using TKvPropSheetSpinGetMaxMin =
        std::function<void(char fieldType, QWidget* field, int rowNo, std::int32_t& spin,
                           std::int32_t& maxVal, std::int32_t& minVal)>;
    // The rectangle is the open editor's, in the sheet's coordinates.
    using TKvPropSheetModalPopup = std::function<void(int rowNo, const QRect& cRect)>;

    explicit TKvPropertySheet(QWidget* parent = nullptr);
    ~TKvPropertySheet() override;

    TKvPropSheetTitle OnGetTitle;
    TKvPropSheetValue OnGetValue;
    TKvPropSheetWriteField OnWriteField;
    TKvPropSheetGetEditInfo OnGetEditInfo;
    TKvPropSheetInitField OnInitField;
    TKvPropSheetGetMaxMin OnGetMaxMin;
    TKvPropSheetRealGetMaxMin OnRealGetMaxMin;
    TKvPropSheetSpinGetMaxMin OnSpinGetMaxMin;
    TKvPropSheetModalPopup OnModalPopup;

    // The title column's share of the width, in thousandths.
    int TitleWidthPermille = 500;

    QWidget* Editor() const { return editor_; }
    // The open field: its data row (-1 none) and column (0 title, 1 value, -1 none).
    int CurrentRow() const { return currentRow_; }
    int CurrentCol() const { return currentCol_; }
    bool IsEditing() const { return currentRow_ >= 0 && currentCol_ >= 0; }

    int ColWidth(int col) override;
    void StoreColWidth(int col, int width) override;
    bool SuperCaptionSpan(int& first, int& last, int col) override;
    void SetRowCount(int count) override;
    void ResetPosition() override {}
    void Reload() override;
    void RecalcLayout() override;
    void BeforeScroll() override;
    void AfterScroll() override;
    void ColumnResized(int col, int width) override;
    void CellClick(bool right, int x, int y) override;
    void PaintTitleCell(int titleRow, int col, const QRect& rect) override;
    void PaintDataCell(int row, int col, bool notEmptyLine, const QRect& rect) override;
    void Loaded() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    // rowNo is 1-based here.
    bool EditField(int rowNo, int colNo) { return SetEditField(rowNo - 1, colNo, true); }
    // Closes the open field, asking the program first when write is set; a refusal keeps it open.
    void CloseEditField(bool write) { SetEditField(-1, -1, write); }
    // Hands the open editor to OnWriteField.
    void WriteEditField();
    // rowNo is 1-based; -1 or the open row reloads the editor, another row repaints its value.
    void RefreshRow(int rowNo);
    // The values may be another record's now: all are repainted and the open editor is loaded
    // again, or closed unwritten when its row no longer takes that editor.
    void ReloadValues();
    // Opens the field (row, col), closing the open one first (written first when writeFirst);
    // false when the program refuses the open value, which then stays open.
    bool SetEditField(int row, int col, bool writeFirst);
    // The open editor takes back the value it was loaded with.
    void UndoEditor();
    // The focus goes into the open editor; without one the sheet takes it and, with no open
    // field, opens the value of the first row shown.
    void SetFocus();

    // A row's title and value as painted: the program's, or without its event "Titel <row>" and
    // "V", "Unknown", "??".
    std::string TitleText(int row);
    TKvPropSheetCellValue CellValue(int row);

    void DoGetEditInfo(int row, char& dtp, int& tp1, int& tp2);
    void DoInitField(QWidget* editor, int row);
    void DoGetMaxMin(char fieldType, QWidget* field, int row, std::int32_t& absMax, std::int32_t& absMin,
                     std::int32_t& normMax, std::int32_t& normMin);
    void DoRealGetMaxMin(char fieldType, QWidget* field, int row, double& absMax, double& absMin,
                         double& normMax, double& normMin);
    void DoSpinGetMaxMin(char fieldType, QWidget* field, int row, std::int32_t& spin, std::int32_t& maxVal,
                         std::int32_t& minVal);
    bool DoWriteField(QWidget* editor, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The moves of the keys and the editors' messages.
    void MoveLeft();
    void MoveUp();
    void MoveRight();
    void MoveDown();
    void MovePage(int direction);
    void MoveHome(bool first);
    void MoveEnd(bool last);
    int LastRow() const { return DataRows() - 1; }
    int RowsPerPage() const;
    bool MoveKey(int key, Qt::KeyboardModifiers modifiers);
    void InvalidateAround(int row);
    void CreateEditor(int row);
    void PlaceEditor();
    void HideEditor();
    void FreeEditor();
    // Closes the open field without a word to the program.
    void DiscardEditField();
    void ModalPopupActivate();
    // The program's limits for the open editor.
    void EditorLimits(char letter, QWidget* editor);
    void PaintTitle(int row, const QRect& rect, bool current);
    void PaintValue(int row, const QRect& rect, bool current);
    void PaintCurrentRowFrame(int row, const QRect& rect);

    QPointer<QWidget> editor_;
    int currentRow_ = -1;
    int currentCol_ = -1;
    // The open row's editor letter: its value cell is white while it takes input.
    char currentDtp_ = ' ';
    // The value the open editor was loaded with.
    QVariant undoValue_;
    // The sheet takes the focus from an editor it frees: no field opens then.
    bool keepingFocus_ = false;
};

} // namespace kv
