/*
 * Prepares a grid's column definitions for layout: fills in defaults, measures widths, and keeps
 * the display order and the fixed columns consistent. CheckTypeDef comes first, since the width
 * and fixing steps rely on the SuperGroup it assigns. The order is held twice in Usr: DisplayPos
 * is a definition's own position, while ColumnAtPos, stored in the item numbered by the position,
 * names the definition shown there. NormalizePositions rebuilds the second from the first, and
 * NormalizeFixedColumns finds its columns through it.
 */
#include "framework/grids/title_grid_columns.h"

#include <algorithm>

#include <QFontMetrics>

#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/column_width.h"
#include "framework/controls/scaling.h"

namespace kv {
namespace {

int TextWidth(const QFontMetrics& metrics, const std::string& text) {
    return metrics.horizontalAdvance(QString::fromStdString(text));
}

// The definition shown at 1-based display position pos.
TKvGridColumn& AtPosition(TKvGridColumnArray& columns, int pos) {
    // The inner item serves only as the slot for pos: with 3 in item 1's ColumnAtPos, position 1
    // shows definition 3. pos must be a displayed position, since NormalizePositions leaves 0 in
    // the slots beyond them.
    return columns.GetItem(columns.GetItem(pos).Usr.ColumnAtPos);
}

// Gives every displayed definition that no position names yet the next position from pos on.
void PlaceUnmapped(TKvGridColumnArray& columns, int pos) {
    for (int k = 1; k <= columns.Count(); ++k) {
        TKvGridColumnUsr& usr = columns.GetItem(k).Usr;
        if (!usr.Visible)
            continue;
        bool mapped = false;
        // Only slots below pos are filled. With DisplayPos 1, 1, 2 the caller has mapped
        // definitions 1 and 3, so definition 2 is placed at position 3.
        for (int i = 1; i < pos && !mapped; ++i)
            mapped = columns.GetItem(i).Usr.ColumnAtPos == k;
        if (!mapped) {
            usr.DisplayPos = pos;
            columns.GetItem(pos++).Usr.ColumnAtPos = k;
        }
    }
}

// A group of several designed widths narrower than its super caption widens evenly, as a group
// of computed widths does.
void WidenDesignedGroups(TKvGridColumnArray& columns, const QFontMetrics& metrics) {
    int n = 1;
    while (n <= columns.Count()) {
        const int group = columns.GetItem(n).App.SuperGroup;
        int last = n;
        int total = columns.GetItem(n).Usr.Width;
        while (last < columns.Count() && columns.GetItem(last + 1).App.SuperGroup == group)
            total += columns.GetItem(++last).Usr.Width;
        const int members = last - n + 1;
        const int needed = TextWidth(metrics, columns.GetItem(n).App.SuperCaption) + TitleCaptionMargin;
        if (members > 1 && columns.GetItem(n).App.DefWidth != 0 && needed > total) {
            // Rounds up so that the members together reach the needed width: 10 missing over 3
            // members adds 4 to each.
            const int more = (needed - total + members - 1) / members;
            for (int k = n; k <= last; ++k)
                columns.GetItem(k).Usr.Width += more;
        }
        n = last + 1;
    }
}

} // namespace

void CheckTypeDef(TKvGridColumnArray& columns, const std::string& gridName) {
    if (columns.Count() == 0) {
        KvError("You must fill in column data in the OnGetTypeDef\nevent for the grid " + gridName);
        return;
    }
    // A "-" joins the group of the definition before it, and the first definition has none to
    // join.
    if (columns.GetItem(1).App.SuperCaption == "-") {
        KvError("The first super caption can't be a repetition ('-')");
        columns.GetItem(1).App.SuperCaption = "comtitle1";
    }
    for (int n = 1; n <= columns.Count(); ++n) {
        TKvGridColumn& column = columns.GetItem(n);
        TKvGridColumnApp& app = column.App;
        TKvGridColumnUsr& usr = column.Usr;
        if (app.SuperCaption.empty()) {
            KvError(std::to_string(n) + ". column definition: \na super caption must be specified");
            app.SuperCaption = "comtitle" + std::to_string(n);
        }
        // Runs after the super caption is repaired, so the name includes any substitute. The
        // number keeps generated names apart: "-" and "Fast" in definition 3 give "-Fastname3".
        if (app.Name.empty())
            app.Name = app.SuperCaption + app.Caption + "name" + std::to_string(n);
        // Puts the user's settings back to the defaults, so a stored layout has to be applied
        // after this call.
        usr.Visible = true;
        usr.ColumnAtPos = n;
        usr.DisplayPos = n;
        usr.SortDirection = true;
        usr.Fixed = app.FixedDefault;
        usr.Filter.clear();
        usr.ShowUnit = app.HasUnit && app.ShowUnitDefault;
        // A group is known by the number of its first definition, and each "-" copies the number
        // just set on its predecessor, which needs the ascending loop. Super captions "Mark",
        // "Tal", "-", "Real" give 1, 2, 2, 4.
        app.SuperGroup = (n > 1 && app.SuperCaption == "-") ? columns.GetItem(n - 1).App.SuperGroup : n;
    }
}

void ComputeColumnWidths(TKvGridColumnArray& columns, const QFont& font) {
    const QFontMetrics metrics(font);
    const int xWidth = XWidth(font);
    int n = 1;
    while (n <= columns.Count()) {
        TKvGridColumn& first = columns.GetItem(n);
        if (first.App.DefWidth != 0) {
            // A designed width never cuts the column's own caption, nor the super caption of a
            // column that stands alone under it.
            const bool alone = n == columns.Count() || columns.GetItem(n + 1).App.SuperGroup != first.App.SuperGroup;
            // The last member of a larger group also has no follower in it, but its own super
            // caption is only "-"; the leader is the one that carries the group's text.
            const bool leader = first.App.SuperGroup == n;
            int width = std::max(ScaleSize(first.App.DefWidth), TextWidth(metrics, first.App.Caption) + TitleCaptionMargin);
            if (alone && leader)
                width = std::max(width, TextWidth(metrics, first.App.SuperCaption) + TitleCaptionMargin);
            first.Usr.Width = width;
            ++n;
            continue;
        }
        const int group = first.App.SuperGroup;
        // A group is a run of neighbouring definitions, so the scan can stop at the first one with
        // another SuperGroup.
        int last = n;
        while (last < columns.Count() && columns.GetItem(last + 1).App.SuperGroup == group)
            ++last;
        int total = 0;
        for (int k = n; k <= last; ++k) {
            TKvGridColumnApp& app = columns.GetItem(k).App;
            if (app.DefWidth == 0) {
                const int content = FieldDisplayWidth(xWidth, app.BaseType, app.EditType, ScalePercent(),
                                                      app.EditPrecision, app.BasePrecision);
                app.DefWidth = std::max(content + 4, TextWidth(metrics, app.Caption) + TitleCaptionMargin);
                columns.GetItem(k).Usr.Width = app.DefWidth;
            }
            total += app.DefWidth;
        }
        const int super = TextWidth(metrics, first.App.SuperCaption);
        const int members = last - n + 1;
        // A single column takes the whole shortfall itself, while several members share it below.
        if (members == 1 && first.App.DefWidth < super + TitleCaptionMargin) {
            first.App.DefWidth = super + TitleCaptionMargin;
            first.Usr.Width = first.App.DefWidth;
        } else if (members > 1 && super + TitleCaptionMargin > total) {
            for (int k = n; k <= last; ++k) {
                TKvGridColumn& column = columns.GetItem(k);
                // The division drops the remainder, and the 5 added to each member makes up for
                // it: a super caption of 100 over three members totalling 70 adds 10 + 5 to each,
                // 115 in all.
                column.App.DefWidth += (super - total) / members + 5;
                column.Usr.Width = column.App.DefWidth;
            }
        }
        n = last + 1;
    }
    // Runs last because it sums the Usr.Width values set in the loop above; it widens those and
    // leaves DefWidth alone.
    WidenDesignedGroups(columns, metrics);
}

void NormalizePositions(TKvGridColumnArray& columns) {
    const int count = columns.Count();
    for (int k = 1; k <= count; ++k) {
        TKvGridColumnUsr& usr = columns.GetItem(k).Usr;
        // The old map is dropped and visibility is derived from DisplayPos, where zero or less
        // means hidden. This must be finished before DisplayedCount, which counts the Visible
        // flags.
        usr.ColumnAtPos = 0;
        usr.Visible = usr.DisplayPos > 0;
    }
    const int displayed = DisplayedCount(columns);
    int i = 1;
    while (i <= displayed) {
        int found = 0;
        int highest = 0;
        for (int k = 1; k <= count; ++k) {
            const int pos = columns.GetItem(k).Usr.DisplayPos;
            // Of several definitions with the same position the first keeps it; the others stay
            // unmapped until PlaceUnmapped gives them the last positions.
            if (pos == i && found == 0)
                found = k;
            highest = std::max(highest, pos);
        }
        if (found != 0) {
            columns.GetItem(i).Usr.ColumnAtPos = found;
            ++i;
            continue;
        }
        if (highest < i) { // duplicate positions (a damaged stored text): the rest go last
            PlaceUnmapped(columns, i);
            return;
        }
        // Nothing claims position i but higher ones exist, so all of those move down by one and i
        // is tried again. Positions 1 and 4 become 1 and 3, then 1 and 2. The loop ends because
        // the highest position falls on each such pass.
        for (int k = 1; k <= count; ++k) {
            TKvGridColumnUsr& usr = columns.GetItem(k).Usr;
            if (usr.DisplayPos > i)
                --usr.DisplayPos;
        }
    }
}

void NormalizeFixedColumns(TKvGridColumnArray& columns) {
    const int displayed = DisplayedCount(columns);
    if (displayed == 0)
        return;
    const int fixed = FixedDisplayedCount(columns);
    // With every displayed column fixed, the group at the end is released as a whole, so a super
    // caption is not split between fixed and free columns. If that group fills the grid, no column
    // stays fixed.
    if (fixed == displayed) {
        const int group = AtPosition(columns, displayed).App.SuperGroup;
        // The test on pos comes first, so AtPosition is not asked for position 0.
        for (int pos = displayed; pos >= 1 && AtPosition(columns, pos).App.SuperGroup == group; --pos)
            AtPosition(columns, pos).Usr.Fixed = false;
    } else if (fixed == 0) {
        const int group = AtPosition(columns, 1).App.SuperGroup;
        int end = 1;
        while (end < displayed && AtPosition(columns, end + 1).App.SuperGroup == group)
            ++end;
        if (end == displayed) // one group: fixing it would unfix it again at the next layout
            return;
        for (int pos = 1; pos <= end; ++pos)
            AtPosition(columns, pos).Usr.Fixed = true;
    }
}

int DisplayedCount(TKvGridColumnArray& columns) {
    int count = 0;
    for (int k = 1; k <= columns.Count(); ++k)
        count += columns.GetItem(k).Usr.Visible ? 1 : 0;
    return count;
}

int FixedDisplayedCount(TKvGridColumnArray& columns) {
    int count = 0;
    for (int k = 1; k <= columns.Count(); ++k) {
        const TKvGridColumnUsr& usr = columns.GetItem(k).Usr;
        count += usr.Visible && usr.Fixed ? 1 : 0;
    }
    return count;
}

int TitleRowCount(TKvGridColumnArray& columns) {
    for (int k = 1; k <= columns.Count(); ++k) {
        const TKvGridColumn& column = columns.GetItem(k);
        // The super captions take one title row; a second is needed once a displayed column has a
        // caption of its own. Hidden columns do not count.
        if (column.Usr.Visible && !column.App.Caption.empty())
            return 2;
    }
    return 1;
}

} // namespace kv
