// Loading a field of a row record into an in-cell editor and reading the editor back into it: the
// pool does it for the grid's cells, the title grid for the editors of a property sheet.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

namespace kv {

// 10^p - 1 in 64 bits, clamped to what a field may hold beside its missing marker.
std::int32_t IntegerLimit(int precision);

// What an editor asks of its program while it is loaded; either may be empty.
struct TEditorRequests {
    // Narrows a numeric (I, N, R) or spin (U) editor's limits.
    std::function<void(char letter, QWidget* editor)> limits;
    // Fills a drop-down editor's PendingList.
    std::function<void(QWidget* editor)> list;
};

// Sets the editor's format and limits by its letter and, with a value, shows the field.
void LoadEditorValue(QWidget* control, char editType, const void* value, int editDecimal, int editPrecision,
                     const TEditorRequests& requests);

// Validates the editor's value and writes it to dest; false (dest unchanged) when it is invalid,
// true for an editor that holds no value of its own (a modal popup).
bool ReadEditorValue(QWidget* control, bool reportLimits, bool reformat, void* dest, int editDecimal);

} // namespace kv
