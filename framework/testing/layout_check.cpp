// The layout check of the windows the tests render.
#include "framework/testing/layout_check.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "framework/controls/accelerators.h"
#include "framework/controls/font_property.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_disabled_window.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_list_box.h"
#include "framework/controls/kv_real.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_fonts.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/grids/kv_grid.h"
#include "framework/grids/kv_title_grid.h"
#include "framework/grids/title_grid_columns.h"

namespace kvtest {

namespace {

// Qt's own parts, and the suite's focus stand-in, which lies out of sight on purpose.
bool QtInternal(const QWidget* widget) {
    // Qt gives names with this prefix to its inner widgets, such as the viewport of a scroll area.
    // Visit skips the text checks of such a widget but still goes into its children.
    return widget->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QSizeGrip*>(widget) ||
           widget->inherits("kv::TKvFocusOneLevelDown");
}

std::string Name(const QWidget* widget) {
    // An unnamed widget is reported by its class name, but LayoutExceptions looks it up by its
    // empty object name.
    const QString name = widget->objectName();
    return (name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name).toStdString();
}

// Climbs from the widget to the window and puts each parent in front, which gives a path such as
// Form/Page/btnOK.
std::string PathOf(const QWidget* widget, const QWidget* window) {
    std::string path = Name(widget);
    for (const QWidget* w = widget; w != window && w->parentWidget() != nullptr;) {
        w = w->parentWidget();
        path = Name(w) + "/" + path;
    }
    return path;
}

std::string Rect(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

std::string Text(const QString& text) {
    return "\"" + text.toStdString() + "\"";
}

bool Inherits(const QWidget* widget, const char* className) {
    // Compares with the name in the meta-object, so the namespace belongs to className.
    return widget->inherits(className);
}

// One of the grid pool's in-cell editors (the TKvGrid... controls, children of the form).
bool IsInCellEditor(const QWidget* widget) {
    // The prefix also fits the grid class itself, so grids are ruled out first.
    return !Inherits(widget, "kv::TKvGrid") &&
           QLatin1String(widget->metaObject()->className()).startsWith(QLatin1String("kv::TKvGrid"));
}

// The caption and the width it has to fit in, or nothing for a widget that shows none.
struct Captioned {
    bool applies = false;
    QString caption;
    int room = 0;        // the width the text has
    bool measure = true; // false: rich or drawn by Qt's style in its own way
    bool wraps = false;  // the text wraps at word boundaries: it must fit the height
    int tall = -1;       // the height the text has; -1: the widget's
};

// Tries label, button, the suite's box and group box in turn, and the first kind that fits
// decides. A widget of another kind comes back with applies false, and CheckCaption then leaves it
// alone.
Captioned CaptionOf(const QWidget* widget) {
    Captioned c;
    const QVariant property = widget->property("Caption");
    const bool hasCaption = property.isValid() && property.canConvert<QString>();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // A label with a picture or a film shows no text, so it needs no caption.
        if (!label->pixmap().isNull() || label->movie() != nullptr)
            return c;
        c.applies = true;
        c.caption = hasCaption ? property.toString() : label->text();
        // Contents 100 wide with margin 2 and indent 5 leave 100 - 4 - 5 = 91. A negative indent
        // means automatic in Qt; the clamp keeps it from adding room.
        c.room =
            label->contentsRect().width() - 2 * std::max(0, label->margin()) - std::max(0, label->indent());
        c.tall = label->contentsRect().height() - 2 * std::max(0, label->margin());
        // The suite's label draws its caption wrapped at words.
        c.wraps = label->wordWrap() || Inherits(widget, "kv::TKvLabel");
        // Rich text would be measured with its tags, so its size is not checked.
        c.measure = label->textFormat() != Qt::RichText &&
                    !(label->textFormat() == Qt::AutoText && Qt::mightBeRichText(c.caption));
        return c;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        const auto* tool = qobject_cast<const QToolButton*>(widget);
        // An icon or an arrow stands in for the caption of a tool button.
        if (tool != nullptr && (!tool->icon().isNull() || tool->arrowType() != Qt::NoArrow))
            return c;
        c.applies = true;
        c.caption = hasCaption ? property.toString() : button->text();
        const bool box = Inherits(widget, "QCheckBox") || Inherits(widget, "QRadioButton");
        // A check box or radio button loses 20 pixels to its mark and the space around it, another
        // button 4 to its edges.
        c.room = widget->width() - (box ? 20 : 4);
        // An icon takes room that is not deducted above, so a caption beside one is not measured.
        c.measure = button->icon().isNull();
        return c;
    }
    if (Inherits(widget, "kv::TKvRCBox")) {
        c.applies = true;
        c.caption = property.toString();
        c.room = widget->width() - widget->height() - 6; // beside the mark
        return c;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        c.applies = true;
        c.caption = group->title();
        c.room = widget->width() - 16;
        return c;
    }
    return c;
}

// Goes through the shown widgets depth first. Visit runs the checks on one widget, compares its
// children with each other and then visits each child; the checks report through Add. The
// exceptions are held by reference and must outlive the walk.
class Walk {
public:
    Walk(const QWidget* window, const LayoutExceptions& allowed) : window_(window), allowed_(allowed) {}

    std::vector<LayoutProblem> Run() {
        Visit(window_);
        return problems_;
    }

private:
    void Add(const QWidget* widget, LayoutRule rule, const std::string& what) {
        // Exceptions are dropped here for the reporting widget. Overlaps concern two widgets, so
        // CheckSiblings asks for both before it reports.
        if (!allowed_.Allows(widget, rule))
            problems_.push_back({rule, PathOf(widget, window_), what});
    }

    bool Shows(const QWidget* widget) const {
        // isVisibleTo tells whether the widget would show if the window did, so a window that is
        // not on the screen can be checked too. Child windows are left out here; hints have
        // VisitHintWindows.
        return widget == window_ || (!widget->isWindow() && widget->isVisibleTo(window_));
    }

    std::vector<const QWidget*> ShownChildren(const QWidget* parent) const {
        std::vector<const QWidget*> children;
        for (const QObject* o : parent->children()) {
            const auto* child = qobject_cast<const QWidget*>(o);
            // A widget without an area cannot be seen, so it can neither overlap nor stick out.
            if (child != nullptr && !child->isWindow() && Shows(child) && !child->size().isEmpty())
                children.push_back(child);
        }
        return children;
    }

    void Visit(const QWidget* widget) {
        if (!QtInternal(widget)) {
            CheckCaption(widget);
            CheckComboText(widget);
            CheckOverlayText(widget);
            CheckHeader(widget);
            CheckTreeItems(widget);
            CheckListItems(widget);
            CheckNumberText(widget);
            CheckMenuBar(widget);
        }
        // Stands outside the test above because the tab bar of a QTabWidget has a "qt_" name
        // itself and would be skipped there.
        if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            CheckTabs(tabs);
        // The grid checks call methods that are not const, and CheckCellTexts even makes the grid
        // paint.
        if (auto* grid = const_cast<kv::TKvTitleGrid*>(qobject_cast<const kv::TKvTitleGrid*>(widget)))
            CheckColumnCaptions(*grid);
        if (auto* grid = const_cast<kv::TKvGrid*>(qobject_cast<const kv::TKvGrid*>(widget)))
            CheckCellTexts(*grid);
        const std::vector<const QWidget*> children = ShownChildren(widget);
        CheckSiblings(widget, children);
        for (const QWidget* child : children)
            Visit(child);
        VisitHintWindows(widget);
    }

    // A hint a control shows beside itself is a window of its own, seen together with this one.
    void VisitHintWindows(const QWidget* owner) {
        for (const QObject* o : owner->children()) {
            const auto* hint = qobject_cast<const QWidget*>(o);
            if (hint == nullptr || !hint->isWindow() || hint->windowType() != Qt::ToolTip ||
                hint->isHidden() || hint->size().isEmpty())
                continue;
            const std::string prefix = PathOf(owner, window_) + "/";
            // The hint is the window of its own walk, so its paths start at the hint; the prefix
            // puts the owner's path in front. The same exceptions hold there.
            for (LayoutProblem p : Walk(hint, allowed_).Run()) {
                p.where = prefix + p.where;
                problems_.push_back(std::move(p));
            }
        }
    }

    // The text a combo box shows fits the box beside its drop-down button.
    void CheckComboText(const QWidget* widget) {
        const auto* combo = qobject_cast<const QComboBox*>(widget);
        if (combo == nullptr)
            return;
        // The suite's box shows one column of a tabbed item.
        const auto* kvCombo = qobject_cast<const kv::TKvComboBox*>(widget);
        // For a box that cannot be edited, currentText would give the whole tabbed item and so too
        // great a width.
        const QString text = kvCombo != nullptr && !combo->isEditable()
                                 ? kvCombo->ItemDisplayText(combo->currentIndex())
                                 : combo->currentText();
        if (text.isEmpty())
            return;
        int room = 0;
        if (combo->isEditable() && combo->lineEdit() != nullptr) {
            // The edit keeps two pixels free on each side of its text.
            room = combo->lineEdit()->contentsRect().width() - 4;
        } else {
            // The style is asked for the text field, since the width of the drop-down button
            // depends on it; 2 pixels more come off.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = false;
            option.frame = combo->hasFrame();
            option.currentText = text;
            room = combo->style()
                       ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                       .width() -
                   2;
        }
        const int needed = QFontMetrics(combo->font()).horizontalAdvance(text);
        if (needed > room)
            Add(widget, TextTooWide,
                Text(text) + " needs " + std::to_string(needed) + " px, has " + std::to_string(room));
    }

    // A number edit shows its whole value: a figure cut at the edge reads as another figure.
    void CheckNumberText(const QWidget* widget) {
        // The cast below to QLineEdit relies on both of these classes being line edits.
        if (qobject_cast<const kv::TKvReal*>(widget) == nullptr &&
            qobject_cast<const kv::TKvIntegerMax*>(widget) == nullptr)
            return;
        const auto* edit = static_cast<const QLineEdit*>(widget);
        if (edit->text().isEmpty())
            return;
        const QMargins margins = edit->textMargins();
        // The edit keeps two pixels free on each side of its text.
        const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
        if (needed > room)
            Add(widget, TextTooWide,
                Text(edit->text()) + " needs " + std::to_string(needed) + " px, has " + std::to_string(room));
    }

    // Each item a tree shows, in its column, whole: the tree elides what does not fit.
    void CheckTreeItems(const QWidget* widget) {
        const auto* tree = qobject_cast<const QTreeWidget*>(widget);
        if (tree == nullptr)
            return;
        // The focus margin plus one pixel, on both sides: a style margin of 2 gives 6. Text of 50
        // pixels beside a 16 pixel icon then needs 50 + 6 + 16 + 6 = 78.
        const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it != nullptr; ++it) {
            // An item inside a collapsed branch has an empty rectangle and is passed over.
            const QRect shown = tree->visualItemRect(*it);
            if (shown.isEmpty() || (*it)->isHidden())
                continue;
            const QString text = (*it)->text(0);
            const int iconWidth = (*it)->icon(0).isNull() ? 0 : tree->iconSize().width() + margin;
            // An item with a font of its own, bold for instance, can be wider than the tree's font
            // would make it.
            const QFont font = (*it)->data(0, Qt::FontRole).isValid() ? (*it)->font(0) : tree->font();
            const int needed = QFontMetrics(font).horizontalAdvance(text) + margin + iconWidth;
            if (needed > shown.width())
                Add(widget, TextTooWide,
                    "item " + Text(text) + " needs " + std::to_string(needed) + " px, has " +
                        std::to_string(shown.width()));
        }
    }

    // A list box's lines can be read whole: one wider than the list needs the sideways scroll bar.
    void CheckListItems(const QWidget* widget) {
        auto* list = const_cast<kv::TKvListBox*>(qobject_cast<const kv::TKvListBox*>(widget));
        // With the sideways scroll bar shown, a wide line can still be read to its end.
        if (list == nullptr || list->count() == 0 || list->horizontalScrollBar()->isVisible())
            return;
        const int needed = list->WidestItem();
        const int room = list->viewport()->width();
        if (needed > room)
            Add(widget, TextTooWide,
                "its widest item needs " + std::to_string(needed) + " px, has " + std::to_string(room) +
                    " and no scroll bar");
    }

    // A form's header draws its large upper texts and below them its lower ones: each line
    // within the header's height, the left and the right text of a line side by side.
    void CheckHeader(const QWidget* widget) {
        const auto* header = qobject_cast<const kv::TKvHeader*>(widget);
        if (header == nullptr)
            return;
        const QFontMetrics large(kv::FontOfProperty(kv::kvLargeFontBold, true));
        // The font of the upper right text depends on the text, so the header class is asked for
        // it.
        const QFontMetrics right(kv::FontOfProperty(kv::TKvHeader::UpperRightFont(header->UpperRightText()), true));
        const QFontMetrics medium(kv::FontOfProperty(kv::kvMediumFontBold, true));
        // Checks one header line, where bottom is the height used down to the lower edge of that
        // line. With both texts present 8 pixels are kept between them: 120 and 60 need 188. A
        // line without text is not drawn and needs nothing.
        const auto line = [&](const QString& left, const QFontMetrics& leftFont, const QString& rightText,
                              const QFontMetrics& rightFont, int bottom) {
            if (left.isEmpty() && rightText.isEmpty())
                return;
            if (bottom > header->height())
                Add(widget, TextTooWide,
                    Text(left + rightText) + " needs " + std::to_string(bottom) + " px of height, has " +
                        std::to_string(header->height()));
            const int needed = leftFont.horizontalAdvance(left) + rightFont.horizontalAdvance(rightText) +
                               (left.isEmpty() || rightText.isEmpty() ? 0 : 8);
            if (needed > header->width())
                Add(widget, TextTooWide,
                    Text(left) + " and " + Text(rightText) + " need " + std::to_string(needed) + " px, have " +
                        std::to_string(header->width()));
        };
        // The second line starts below the first with a scaled gap: font heights of 20 and 14 with
        // a gap of 4 need 38 pixels, so a header of 36 is reported.
        line(header->UpperLeftText(), large, header->UpperRightText(), right, large.height());
        line(header->LowerLeftText(), medium, header->LowerRightText(), medium,
             large.height() + kv::ScaleSize(4) + medium.height());
    }

    // The overlay that shows a disabled control's text draws it in its own font, one line.
    void CheckOverlayText(const QWidget* widget) {
        const auto* overlay = qobject_cast<const kv::TKvDisabledWindow*>(widget);
        if (overlay == nullptr || overlay->MultiLine())
            return;
        const QString text = kv::TKvDisabledWindow::SingleLineText(overlay->Text());
        // The font height may carry a sign; its size alone is used.
        const QFontMetrics metrics(kv::SuiteFont(overlay->FontName().toStdString(), std::abs(overlay->FontHeight())));
        const int needed = metrics.horizontalAdvance(text);
        const int room = overlay->width() - kv::ScaleSize(2);
        if (!text.isEmpty() && needed > room)
            Add(widget, TextTooWide,
                Text(text) + " needs " + std::to_string(needed) + " px, has " + std::to_string(room));
    }

    void CheckCaption(const QWidget* widget) {
        const Captioned c = CaptionOf(widget);
        if (!c.applies)
            return;
        // Measured without the mark of the access key, which takes no room on the screen.
        const QString shown = kv::ShownCaption(c.caption);
        if (shown.trimmed().isEmpty()) {
            // Nothing is left to measure after this. A caption of blanks alone counts as empty
            // too.
            Add(widget, EmptyCaption, "has no caption");
            return;
        }
        // QFontInfo gives the pixel size really used, also for a font set in points. This comes
        // before the measure test, so rich text and captions beside icons must be large enough as
        // well.
        if (const int pixels = QFontInfo(widget->font()).pixelSize(); pixels < LeastReadablePixels)
            Add(widget, TextTooSmall,
                Text(shown) + " is drawn " + std::to_string(pixels) + " px high, under " +
                    std::to_string(LeastReadablePixels));
        if (!c.measure)
            return;
        const QFontMetrics metrics(widget->font());
        if (c.wraps) {
            // The height of 100000 leaves the width as the one limit, so the result tells how tall
            // the wrapped text gets. A single word wider than the room still sticks out and shows
            // in the width. The rectangle is kept at least 1 wide in case the margins use up the
            // room.
            const QRect needed =
                metrics.boundingRect(QRect(0, 0, std::max(c.room, 1), 100000), Qt::TextWordWrap, shown);
            const int tall = c.tall >= 0 ? c.tall : widget->height();
            if (needed.width() > c.room || needed.height() > tall + 1)
                Add(widget, TextTooWide,
                    Text(shown) + " wrapped needs " + std::to_string(needed.width()) + "x" +
                        std::to_string(needed.height()) + " px, has " + std::to_string(c.room) + "x" +
                        std::to_string(tall));
            return;
        }
        int widest = 0;
        // A caption that does not wrap can still hold line breaks: its widest line must fit the
        // width, and all its lines together the height.
        const QStringList lines = shown.split(QLatin1Char('\n'));
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (widest > c.room)
            Add(widget, TextTooWide,
                Text(shown) + " needs " + std::to_string(widest) + " px, has " + std::to_string(c.room));
        // One pixel too many is let pass: three lines of 16 need 48, which a widget 47 high still
        // satisfies.
        const int tall = metrics.height() * static_cast<int>(lines.size());
        if (tall > widget->height() + 1)
            Add(widget, TextTooWide,
                Text(shown) + " needs " + std::to_string(tall) + " px of height, has " +
                    std::to_string(widget->height()));
    }

    void CheckTabs(const QTabBar* tabs) {
        for (int i = 0; i < tabs->count(); ++i) {
            // A hidden tab is not seen, so it may lack a caption.
            if (!tabs->isTabVisible(i))
                continue;
            if (tabs->tabText(i).trimmed().isEmpty())
                Add(tabs, EmptyCaption, "tab " + std::to_string(i) + " has no caption");
        }
    }

    // Each column's caption fits its column, each super caption the columns of its group, at the
    // grid's font.
    void CheckColumnCaptions(kv::TKvTitleGrid& grid) {
        const QFontMetrics metrics(grid.font());
        const auto check = [&](const std::string& caption, int room) {
            const QString text = QString::fromStdString(caption);
            const int needed = metrics.horizontalAdvance(text) + kv::TitleCaptionMargin;
            // A caption of just "-" may be wider than its column.
            if (caption != "-" && needed > room)
                Add(&grid, TextTooWide,
                    "column " + Text(text) + " needs " + std::to_string(needed) + " px, has " +
                        std::to_string(room));
        };
        // Adds up the widths of neighbouring columns with the same SuperGroup. Where the group
        // ends, the sum is the room for its super caption: columns of 40, 60 and 50 give 150.
        int groupWidth = 0;
        for (int col = 0; col < grid.ColCount(); ++col) {
            // A negative index means that no column definition belongs here, so there is no
            // caption to check.
            const int k = grid.IdxOfCol(col);
            if (k < 0)
                continue;
            const kv::TKvGridColumnApp& app = grid.Column(k).App;
            const int width = grid.ColWidth(col);
            check(app.Caption, width);
            groupWidth += width;
            // -1 after the last column, or before one without a definition, closes the group as a
            // change of SuperGroup does.
            const int next = col + 1 < grid.ColCount() ? grid.IdxOfCol(col + 1) : -1;
            if (next < 0 || grid.Column(next).App.SuperGroup != app.SuperGroup) {
                // SuperGroup is the number of the column that holds the super caption. The clamp
                // keeps it within 1..Count, so 0 reads column 1.
                const int leader = std::clamp(app.SuperGroup, 1, grid.Columns().Count());
                check(grid.Columns().GetItem(leader).App.SuperCaption, groupWidth);
                groupWidth = 0;
            }
        }
    }

    // Every text the grid paints in its visible cells (titles, row titles, values, units) fits the
    // room its cell gives it; the grid notes each one that does not while it paints.
    void CheckCellTexts(kv::TKvGrid& grid) {
        std::vector<kv::TKvGridCutText> cut;
        grid.SetCutTextSink(&cut);
        // Grabbing makes the grid paint, and the painting fills the list.
        grid.grab();
        // The list is local to this method; a later paint must not write to it.
        grid.SetCutTextSink(nullptr);
        // Holds the messages without their cell, so the same text with the same measures is
        // reported once, with the first place it was found.
        std::set<std::string> told;
        for (const kv::TKvGridCutText& c : cut) {
            const std::string what = "cell " + Text(QString::fromStdString(c.Text)) + " needs " +
                                     std::to_string(c.Needed) + " px, has " + std::to_string(c.Room);
            // A text over several cells is painted once in each.
            if (told.insert(what).second)
                Add(&grid, TextTooWide,
                    what + " (column " + std::to_string(c.Col) + ", row " + std::to_string(c.Row) + ")");
        }
    }

    // A form that merges its menu into the main form's must not draw it itself.
    void CheckMenuBar(const QWidget* widget) {
        if (qobject_cast<const QMenuBar*>(widget) == nullptr || widget == window_)
            return;
        const QWidget* parent = widget->parentWidget();
        // A parent that is no window is a form hosted in a page, where a menu bar should not
        // appear at all.
        if (!parent->isWindow()) {
            Add(widget, MenuBarInPage, "menu bar drawn inside " + Name(parent));
            return;
        }
        auto* form = const_cast<kv::TKvBasisForm*>(qobject_cast<const kv::TKvBasisForm*>(parent));
        // In a window of its own a form may draw its menu unless that menu is merged. The main
        // form is left out, since the others merge into it.
        if (form != nullptr && !form->inherits("kv::TKvBasisMainForm") && form->MergeMenus())
            Add(widget, MenuBarInPage,
                "menu bar drawn by " + Name(parent) + ", whose menu merges into the main form's");
    }

    // An in-cell editor lies over its grid's cell on purpose, whatever the siblings it covers
    // there; one that lies over no shown grid was left behind.
    bool OverItsGrid(const QWidget* editor) const {
        if (!IsInCellEditor(editor))
            return false;
        // The centre decides, so an editor that reaches a little over the grid's edge still
        // belongs to it.
        const QPoint centre = editor->mapTo(window_, editor->rect().center());
        for (const QWidget* grid : window_->findChildren<const QWidget*>()) {
            // The grid must itself be shown; an editor left over a hidden grid gets no excuse and
            // its overlaps are reported.
            if (Inherits(grid, "kv::TKvGrid") && Shows(grid) &&
                QRect(grid->mapTo(window_, QPoint(0, 0)), grid->size()).contains(centre))
                return true;
        }
        return false;
    }

    // Compares each child with the parent's area and each pair of children once, as j starts
    // behind i.
    void CheckSiblings(const QWidget* parent, const std::vector<const QWidget*>& children) {
        const QAbstractScrollArea* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        // Children of a scroll area's viewport may lie outside it, since scrolling brings them
        // into view.
        const bool scrolls = area != nullptr && area->viewport() == parent;
        const QRect client = parent->rect();
        for (std::size_t i = 0; i < children.size(); ++i) {
            const QWidget* a = children[i];
            if (QtInternal(a))
                continue;
            const QRect r = a->geometry();
            if (!scrolls && !client.contains(r))
                Add(a, OutsideParent,
                    Rect(r) + (client.intersects(r) ? " lies partly outside " : " lies wholly outside ") +
                        Name(parent) + " " + Rect(client));
            for (std::size_t j = i + 1; j < children.size(); ++j) {
                // Overlap is judged on the parts inside the parent. With a parent 100 wide,
                // widgets at 90..119 and 110..139 meet only beyond its edge: each is reported as
                // outside, but not as overlapping.
                const QWidget* b = children[j];
                // What lies outside the parent is not seen; a scrolled parent shows all of it.
                const QRect seenA = scrolls ? r : r & client;
                const QRect seenB = scrolls ? b->geometry() : b->geometry() & client;
                if (QtInternal(b) || !seenA.intersects(seenB) || OverItsGrid(a) || OverItsGrid(b))
                    continue;
                // An exception on either widget is enough. Add would ask for the first one alone.
                if (allowed_.Allows(a, Overlap) || allowed_.Allows(b, Overlap))
                    continue;
                Add(a, Overlap, Rect(r) + " overlaps " + Name(b) + " " + Rect(b->geometry()));
            }
        }
    }

    const QWidget* window_;
    const LayoutExceptions& allowed_;
    std::vector<LayoutProblem> problems_;
};

const char* RuleName(LayoutRule rule) {
    switch (rule) {
    case EmptyCaption:
        return "empty caption";
    case Overlap:
        return "overlap";
    case OutsideParent:
        return "outside its parent";
    case TextTooWide:
        return "text does not fit";
    case MenuBarInPage:
        return "menu bar in a hosted form";
    case TextTooSmall:
        return "text too small to read";
    default:
        return "layout";
    }
}

} // namespace

bool LayoutExceptions::Allows(const QWidget* widget, LayoutRule rule) const {
    const auto it = allowed_.find(widget->objectName().toStdString());
    // The rules are bits, so one name can be excused from several of them at once. A name that is
    // not listed is excused from none.
    return it != allowed_.end() && (it->second & rule) != 0;
}

std::vector<LayoutProblem> LayoutProblems(const QWidget* window, const LayoutExceptions& allowed) {
    return Walk(window, allowed).Run();
}

void ExpectLayoutOk(const QWidget* window, const std::string& picture, const LayoutExceptions& allowed) {
    // ADD_FAILURE does not stop the test, so one run tells all the problems of a window, each with
    // the scale it was found at.
    for (const LayoutProblem& p : LayoutProblems(window, allowed))
        ADD_FAILURE() << picture << " at " << kv::ScalePercent() << " %: " << RuleName(p.rule) << ": "
                      << p.where << " " << p.what;
}

// Grabs the window, makes sure that the picture is not blank, saves it and then checks the layout.
// The picture is saved first so that it can be looked at when the layout check fails.
QImage SaveCheckedPicture(const QWidget* window, const std::string& folder, const std::string& picture,
                          const LayoutExceptions& allowed, int leastColours) {
    const QImage image = const_cast<QWidget*>(window)->grab().toImage();
    EXPECT_FALSE(image.isNull()) << picture;
    std::set<QRgb> colours;
    // Every second pixel in both directions is enough to tell a drawn window from a blank one and
    // reads a quarter of them.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(static_cast<int>(colours.size()), leastColours) << picture << " looks blank";
    std::error_code error;
    // With an error code this does not throw; if the folder cannot be made, the save below fails
    // and is reported.
    std::filesystem::create_directories(folder, error);
    EXPECT_TRUE(image.save(QString::fromStdString(folder + "/" + picture), "PNG"))
        << folder << "/" << picture;
    ExpectLayoutOk(window, picture, allowed);
    return image;
}

void AtScale(int percent, const std::function<void()>& body) {
    // Reads the current scale when it is created and sets it back when it is destroyed, also when
    // body throws. It therefore has to stand before the new scale is set.
    struct Restore {
        int percent = kv::ScalePercent();
        ~Restore() { kv::SetScalePercent(percent); }
    } restore;
    // Adds the scale to each failure that body reports.
    SCOPED_TRACE(std::to_string(percent) + " %");
    kv::SetScalePercent(percent);
    body();
}

void AtEachScale(const std::function<void(int percent)>& body) {
    for (const int percent : {100, 125})
        AtScale(percent, [&] { body(percent); });
}

std::string PictureAtScale(const std::string& picture, int percent) {
    if (percent == 100)
        return picture;
    // "grid.png" at 125 becomes "grid_125.png", while at 100 the name stays as it is. The name
    // needs an extension, because substr throws when no dot is found.
    const std::size_t dot = picture.rfind('.');
    return picture.substr(0, dot) + "_" + std::to_string(percent) + picture.substr(dot);
}

} // namespace kvtest
