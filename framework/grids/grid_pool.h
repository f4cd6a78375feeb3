// A grid's pool of in-cell editors: one per cell in use, created on demand as children of the
// grid's form, loaded with the cell's value and limits, read back with validation, parked and
// freed. An editor's left position is its state: -1000 parked, -900 reserved, 0 or more placed.
#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

namespace kv {

class TKvGrid;

inline constexpr int ParkedLeft = -1000;
inline constexpr int ReservedLeft = -900;

class GridPool {
public:
    explicit GridPool(TKvGrid* grid);
    ~GridPool();
    GridPool(const GridPool&) = delete;
    GridPool& operator=(const GridPool&) = delete;

    // The index of the cell's entry; -1 for a blank edit type, for a disabled grid without force,
    // and for a letter or sub-kind without an editor. value (may be nullptr) points at the field
    // in the row record; without one the editor keeps its text and only its limits are renewed.
    int Get(char editType, bool force, const void* value, int col, int row, bool showThousandSeparator,
            int editDecimal, int editPrecision);
    QWidget* GetControl(char editType, bool force, const void* value, int col, int row,
                        bool showThousandSeparator, int editDecimal, int editPrecision);
    // The cell's editor of a matching class, without creating or loading one (copy, cut, paste).
    // A mismatching editor of the cell is parked and dropped.
    QWidget* Find(char editType, bool force, int col, int row, int subKind);
    // Converts a text into the stored field at rowBuffer + offset through a scratch editor; an
    // invalid text leaves the field as it was.
    void WriteText(char typeLetter, const QString& text, int offset, void* rowBuffer, int col, int dataNo,
                   bool showThousandSeparator, int decimals, int precision);
    // Validates the cell's editor and writes its value to dest; false (dest unchanged) when the
    // value is invalid, true when the cell has no editor.
    bool ReadValue(char editType, bool reportLimits, bool reformat, bool force, void* dest, int col, int row,
                   bool showThousandSeparator, int editDecimal, int editPrecision);
    // Releases every entry in use outside the cell (-1: any row or column), then Purge.
    void Release(int row, int col);
    void Purge();
    void FreeDiscarded();
    QWidget* EditorAt(int row, int col) const;
    // The cell's editor in its form's coordinates; empty without one.
    QRect EditorRect(int row, int col) const;
    // The cell was just clicked into: its editor takes the click (a list drops down, a date or
    // time selects its text).
    void ActivateEditor(int row, int col);
    // A drop-down list, check box or radio button has its value accepted at once (posted).
    void CommitNow(int row, int col);
    // Keep what the user typed into the cell's editor while the grid reloads or scrolls; nested
    // calls save at the first level and free the copy after the last restore.
    void SaveValue(int row, int col);
    void RestoreValue(int row, int col);
    int DiscardedCount() const { return static_cast<int>(discarded_.size()); }

private:
    struct PoolEntry {
        bool InUse = false;
        bool Inserted = false;
        int Row = -1;
        int Col = -1;
        char EditType = ' ';
        QPointer<QWidget> Control;
    };

    QWidget* Create(char editType, int subKind);
    // The in-use entry of the cell whose control matches; a mismatching one is parked and
    // marked not in use. -1 when none.
    int Match(char editType, int col, int row, int subKind);
    void InitEditor(QWidget* control, char editType, const void* value, int col, int row, int editDecimal,
                    int editPrecision);

    TKvGrid* grid_;
    std::vector<std::unique_ptr<PoolEntry>> entries_;
    std::vector<QPointer<QWidget>> discarded_;
    QVariant savedValue_;
    int saveDepth_ = 0;
};

// What an editor holds (its text, check mark, spin value or list item), and putting it back;
// invalid for an editor of another kind.
QVariant EditorValue(QWidget* editor);
void SetEditorValue(QWidget* editor, const QVariant& value);

// Loads an editor with the field at value by its edit letter (a drop-down list selects the item
// of the field's id among the items it holds already). Nothing for an editor of another kind.
void LoadEditorValue(QWidget* editor, char editType, const void* value, int editDecimal, int editPrecision);
// Validates the editor and writes its value to dest; false (dest unchanged) when the value is
// invalid. A modal-popup editor writes nothing.
bool StoreEditorValue(QWidget* editor, bool reportLimits, bool reformat, void* dest, int editDecimal);

// The control is of the class that serves the letter (B by its sub-kind, L only sub-kind 0).
bool ClassMatches(const QWidget* control, char editType, int subKind);

} // namespace kv
