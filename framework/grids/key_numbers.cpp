/*
 * Keeps the list of key numbers, grouped under title items, and lays the visible ones out in a
 * grid of cells. Groups and numbers are defined in order, each number joining the group defined
 * last. CheckKeyNumberTypeDef then gives them starting positions and visibility, which a setup
 * text can save and restore. TKvKeyNumberFlow reads those two fields to build its cells row by
 * row, each group starting on a new row.
 */
#include "framework/grids/key_numbers.h"

#include <algorithm>
#include <optional>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/core/translate.h"
#include "framework/grids/grid_setup_text.h"

namespace kv {
namespace {

// Cell returns a reference, so places outside the grid need an object that outlives the call.
const TKvKeyNumberCell NoCell;

// Items of a group in the order of their positions (the definition order among equals).
std::vector<TKvKeyNumber*> Ordered(std::vector<TKvKeyNumber*> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const TKvKeyNumber* a, const TKvKeyNumber* b) { return a->Position < b->Position; });
    return items;
}

// Reads the digits up to the next separator and moves pos past it. On failure pos stays where it
// was.
std::optional<int> ReadNumber(std::string_view text, size_t& pos) {
    const size_t end = text.find(SetupSeparator, pos);
    // Nine digits give at most 999999999, which fits an int, so the loop below cannot overflow. An
    // empty field or a missing separator is refused too.
    if (end == std::string_view::npos || end == pos || end - pos > 9)
        return std::nullopt;
    int value = 0;
    for (size_t i = pos; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    pos = end + 1;
    return value;
}

} // namespace

TKvKeyNumberDat& TKvKeyNumberDatArray::GetItem(int index) {
    if (index < 1)
        throw EKvFatalErr("TKvKeyNumberDatArray.GetItem, index<1");
    // Asking past the end grows the list, so a loop that only wants to read must stop at Count().
    if (index > Count())
        items_.resize(static_cast<size_t>(index));
    return items_[static_cast<size_t>(index - 1)];
}

TKvKeyNumber& TKvKeyNumberArray::GetItem(int index) {
    if (index < 1)
        throw EKvFatalErr("TKvKeyNumberArray.GetItem, index<1");
    // Each item is allocated on its own, so references to earlier items stay valid while the list
    // grows.
    while (Count() < index)
        items_.push_back(std::make_unique<TKvKeyNumber>());
    return *items_[static_cast<size_t>(index - 1)];
}

void TKvKeyNumberArray::Clear() {
    items_.clear();
    // The group index goes with the items; a number defined next without a new group is reported.
    CurrentGroup = -1;
}

void TKvKeyNumberArray::DefineGroup(int grpIdx, const std::string& title) {
    for (const auto& item : items_)
        if (item->App.GrpIdx == grpIdx) {
            KvError("Duplicate keynumber group index: " + std::to_string(grpIdx));
            break;
        }
    TKvKeyNumber& group = GetItem(Count() + 1);
    // KeyNo -1 is what marks an item as a group title.
    group.App.KeyNo = -1;
    group.App.GrpIdx = grpIdx;
    group.App.Title = title;
    CurrentGroup = grpIdx;
}

void TKvKeyNumberArray::DefineKeyNumber(int keyNo, const std::string& title) {
    if (CurrentGroup == -1)
        KvError("KeyNumber group must be defined before defining individual numbers");
    TKvKeyNumber& number = GetItem(Count() + 1);
    number.App.KeyNo = keyNo;
    number.App.GrpIdx = CurrentGroup;
    number.App.Title = title;
}

// The definition order becomes the starting layout. Title, two numbers, title, one number get the
// positions 1, 1, 2, 2, 1: titles count among themselves, and numbers count from 1 within their
// group.
void CheckKeyNumberTypeDef(TKvKeyNumberArray& numbers, const std::string& tableName) {
    if (numbers.Count() == 0) {
        KvError("You must specify keynumber in OnGetTypeDef event\\nin TKvConsequenceTable " + tableName);
        return;
    }
    int group = 0;
    int i = 1;
    while (i <= numbers.Count()) {
        TKvKeyNumber& title = numbers.GetItem(i);
        // A number with no title directly before its group is reported and given position 0. The
        // walk then moves on by one item, so each such number gets its own report.
        if (!title.IsTitle()) {
            KvError("The first element in the group " + std::to_string(title.App.GrpIdx) +
                    " must be the title specified by KeyNo = -1");
            title.Position = 0;
            title.Visible = title.App.DefaultVisible;
            ++i;
            continue;
        }
        title.Position = ++group;
        bool anyVisible = false;
        int position = 0;
        int k = i + 1;
        for (; k <= numbers.Count(); ++k) {
            TKvKeyNumber& number = numbers.GetItem(k);
            // A group ends at the next title or where the group index changes; the outer loop
            // resumes at that item.
            if (number.IsTitle() || number.App.GrpIdx != title.App.GrpIdx)
                break;
            number.Visible = number.App.DefaultVisible;
            number.Position = ++position;
            anyVisible = anyVisible || number.App.DefaultVisible;
        }
        if (position == 0)
            KvError("There must be an element in the group " + std::to_string(title.App.GrpIdx) +
                    " which specifies a keynumber; KeyNo >= 0");
        // The flow leaves out every figure under a hidden title, so a title must be shown as soon
        // as one of its figures is.
        title.Visible = title.App.DefaultVisible || anyVisible;
        i = k;
    }
}

// Writes the count, then a position and a flag for each item in definition order. With S for the
// separator, two items at position 1, the second hidden, give 2S1SY1SN. No separator follows the
// flag.
std::string BuildKeyNumberSetupText(TKvKeyNumberArray& numbers) {
    std::string text = std::to_string(numbers.Count()) + SetupSeparator;
    for (int i = 1; i <= numbers.Count(); ++i) {
        const TKvKeyNumber& number = numbers.GetItem(i);
        text += std::to_string(number.Position) + SetupSeparator;
        text += number.Visible ? 'Y' : 'N';
    }
    return text;
}

bool ReadKeyNumberSetupText(TKvKeyNumberArray& numbers, std::string_view text) {
    // A lone star is accepted and leaves positions and visibility as they are.
    if (text == "*")
        return true;
    size_t pos = 0;
    const auto count = ReadNumber(text, pos);
    bool ok = count && *count == numbers.Count();
    // Everything is read into this list first, so a text that fails halfway leaves the numbers
    // untouched.
    std::vector<std::pair<int, bool>> read;
    for (int i = 1; ok && i <= numbers.Count(); ++i) {
        const auto position = ReadNumber(text, pos);
        // The flag is a single character after the separator; the length test makes sure it is
        // there before it is read. A flag other than Y means hidden.
        ok = position && pos < text.size();
        if (ok)
            read.emplace_back(*position, text[pos++] == 'Y');
    }
    if (!ok) {
        KvError(Translate("¤0 Inkompatible opsætninger"));
        return false;
    }
    for (int i = 1; i <= numbers.Count(); ++i) {
        numbers.GetItem(i).Position = read[static_cast<size_t>(i - 1)].first;
        numbers.GetItem(i).Visible = read[static_cast<size_t>(i - 1)].second;
    }
    return true;
}

// At least one column is kept, since the padding below divides by the column count.
TKvKeyNumberFlow::TKvKeyNumberFlow(TKvKeyNumberArray& numbers, int columns) : columns_(std::max(1, columns)) {
    std::vector<TKvKeyNumber*> titles;
    for (int i = 1; i <= numbers.Count(); ++i)
        if (numbers.GetItem(i).IsTitle() && numbers.GetItem(i).Visible)
            titles.push_back(&numbers.GetItem(i));
    for (TKvKeyNumber* title : Ordered(titles)) {
        TKvKeyNumberCell head;
        head.Empty = false;
        head.KeyNo = -1;
        head.GrpIdx = title->App.GrpIdx;
        head.Title = title->App.Title;
        cells_.push_back(head);
        std::vector<TKvKeyNumber*> figures;
        for (int i = 1; i <= numbers.Count(); ++i) {
            TKvKeyNumber& number = numbers.GetItem(i);
            // A figure without data gets no cell, while its group's title cell is still placed.
            if (!number.IsTitle() && number.Visible && number.App.GrpIdx == title->App.GrpIdx && number.Data)
                figures.push_back(&number);
        }
        // A figure takes one cell for each of its value records, so one with three records fills
        // three cells.
        for (TKvKeyNumber* figure : Ordered(figures))
            for (int v = 1; v <= figure->Data->Count(); ++v) {
                TKvKeyNumberCell cell;
                cell.Empty = false;
                cell.IsData = true;
                cell.KeyNo = figure->App.KeyNo;
                cell.GrpIdx = figure->App.GrpIdx;
                cell.Title = figure->App.Title;
                cell.Dat = figure->Data->GetItem(v);
                cells_.push_back(std::move(cell));
            }
        // Rounds up to whole rows. With 3 columns and 4 cells, (4 + 2) / 3 * 3 = 6, so two default
        // cells are added and the next group starts in column 0.
        cells_.resize((cells_.size() + static_cast<size_t>(columns_) - 1) / static_cast<size_t>(columns_) *
                      static_cast<size_t>(columns_));
    }
}

// Columns and rows count from 0, unlike the items. With 3 columns, column 1 of row 2 is cell 2 * 3
// + 1 = 7.
const TKvKeyNumberCell& TKvKeyNumberFlow::Cell(int col, int row) const {
    if (col < 0 || col >= columns_ || row < 0 || row >= RowCount())
        return NoCell;
    return cells_[static_cast<size_t>(row * columns_ + col)];
}

std::vector<int> KeyNumberColumnWidths(int available, int itemWidth) {
    // Too little room for one item gives a single column with all the space, or 0 when the space
    // is negative. The test on itemWidth also keeps the division below from dividing by zero.
    if (itemWidth <= 0 || available < itemWidth)
        return {std::max(0, available)};
    // With 700 available and items of 150, n is 4 and each column gets 700 / 4 - 2 = 173.
    const int n = available / itemWidth;
    return std::vector<int>(static_cast<size_t>(n), available / n - 2);
}

} // namespace kv
