// The edits of a page's figures beside its grid: labelled numeric edits in a panel above the
// grid, their values as the pages store them (empty: none), and a field's value shown in one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class QGridLayout;
class QWidget;

namespace kv {

class TField;
class TKvEdit;
class TKvInteger;
class TKvIntegerFix;
class TKvIntegerMax;
class TKvLabel;
class TKvReal;

// A panel of figures put into the page's detail panel at position index.
QGridLayout* FigurePanel(QWidget* panDetail, const char* name, int index);
// A caption wide enough for its text.
TKvLabel* FigureLabel(QGridLayout* grid, const char* caption, int row, int column);
// One figure of a panel: its caption, its edit and its unit (null when it has none).
struct TFigureRow {
    QWidget* label;
    QWidget* edit;
    QWidget* unit;
};
// Lays the figures into the panel's grid in groups of rowsPerGroup side by side, in their order,
// as many groups in a row as the panel's width holds (at least one) and the others below; again
// whenever the panel is resized, so that a narrow page never runs a caption over its edit.
void FlowFigures(QGridLayout* grid, std::vector<TFigureRow> figures, int rowsPerGroup);

// Edits with their decimals, digits in all and upper limit (hard and normal alike).
TKvReal* RealEdit(QWidget* parent, const char* name, int decimals, int precision, double max);
TKvIntegerFix* FixedEdit(QWidget* parent, const char* name, int decimals, int precision, std::int32_t max);
TKvIntegerMax* WholeEdit(QWidget* parent, const char* name, int precision, std::int32_t max);
TKvInteger* IntegerEdit(QWidget* parent, const char* name, int precision, std::int32_t max);

// The edit's number (a fixed-point edit's in its units); empty for the empty edit.
std::optional<double> EditValue(TKvEdit* edit);
// The typed value lies within the edit's hard limits (the empty edit does).
bool WithinLimits(TKvEdit* edit);
// Shows the number; null or no field empties the edit.
void ShowValue(TKvEdit* edit, std::optional<double> value);
void ShowField(TKvEdit* edit, const TField* field);

} // namespace kv
