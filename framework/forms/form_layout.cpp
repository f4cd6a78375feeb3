// The paper/rubber layout of a form's controls and the split bars between stretching panels.
#include "framework/forms/form_layout.h"

#include <QCursor>
#include <QLayout>
#include <QMenuBar>

#include <algorithm>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/scaling.h"
#include "framework/controls/split_bar_panel.h"
#include "framework/controls/tab_navigation.h"

namespace kv {

namespace {

// Turns the positions of a form's controls into records and recomputes the bounds from them when
// the form changes size. Capture shifts the controls to their margins, files each one as rubber,
// semi-rubber or paper, and makes split bars for the form panels; it appends to the lists, so it
// may run only once, and before Apply. Distances are scaled when they are stored, so Apply uses
// them as they are. ApplySplitBars sets the two sides of each divided panel and overrides bounds
// that Apply gave them, so it belongs after Apply. A drag passes through SplitDown, SplitMove and
// SplitUp, which share the dragging state and a temporary bar.
constexpr int ExOutsideAnswer = exOutside;

// Searches nested layouts too, because a control placed by an inner layout is not an item of the
// outer one.
bool InLayout(const QLayout* layout, const QWidget* control) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == control || (item->layout() != nullptr && InLayout(item->layout(), control)))
            return true;
    }
    return false;
}

// A control that a Qt layout of its parent places keeps the place that layout gives it: records
// of the form's own would fight the layout, and lose or win by the order of the resizes.
bool PlacedByQtLayout(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    return parent != nullptr && parent->layout() != nullptr && InLayout(parent->layout(), control);
}

bool IsGroupPanel(const QWidget* w) {
    return w != nullptr && IsIdentifier(w, "TKvGroupPanel");
}
bool IsToolBar(const QWidget* w) {
    return w != nullptr && IsIdentifier(w, "TKvToolBar");
}
bool IsFormPanel(const QWidget* w) {
    return w != nullptr && IsIdentifier(w, "TKvFormPanel");
}

// Tool-bar controls are reached with the mouse and the main form's keys, never by Tab.
void ClearTabStop(QWidget* control) {
    // Only the Tab bit is cleared, so a control that takes the focus by click keeps doing so.
    control->setFocusPolicy(static_cast<Qt::FocusPolicy>(control->focusPolicy() & ~Qt::TabFocus));
}

QList<QWidget*> DirectChildren(const QWidget* parent) {
    QList<QWidget*> children;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Dialogs and other windows owned by the widget are its children in Qt as well, but they
        // take no room inside it.
        if (!child->isWindow())
            children.append(child);
    }
    return children;
}

// Quadrant of a point: 0 upper left, 1 upper right, 2 lower left, 3 lower right.
int Quadrant(int x, int y, int halfW, int halfH) {
    // A point exactly on a middle line counts as right or lower: with halfW 200, x 199 is left and
    // x 200 is right.
    if (y < halfH)
        return x < halfW ? 0 : 1;
    return x < halfW ? 2 : 3;
}

bool RightHalf(int quadrant) {
    return quadrant == 1 || quadrant == 3;
}
bool LowerHalf(int quadrant) {
    return quadrant == 2 || quadrant == 3;
}

// Depth first, with a parent added before its children; Apply relies on that order. Widgets of no
// suite class are not added but are still searched, so suite controls inside them are found.
void CollectComponents(QWidget* parent, std::vector<QWidget*>& components) {
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        if (AsKvControl(child) != nullptr)
            components.push_back(child);
        // A hosted form can itself be a component, but the walk stops at it.
        if (!IsForm(child))
            CollectComponents(child, components);
    }
}

} // namespace

TLayoutKind LayoutKindOf(QWidget* control) {
    switch (CPerform(control, KV_ISSUITECONTROL)) {
    case 1:
        return TLayoutKind::Paper;
    case 2:
        return TLayoutKind::SemiRubber;
    case 3:
        return TLayoutKind::Rubber;
    default:
        return TLayoutKind::None;
    }
}

std::vector<QWidget*> FormComponents(QWidget* form) {
    std::vector<QWidget*> components;
    if (form != nullptr)
        CollectComponents(form, components);
    return components;
}

TFormLayout::TFormLayout(QWidget* form) : form_(form) {}

TFormLayout::~TFormLayout() = default;

int TFormLayout::ClampPerMille(int value) {
    return std::clamp(value, 1, 999);
}

namespace {

// Gives 0 when the form has a Qt layout, as that layout then makes room for the bar. The test is
// isHidden and not isVisible, because the children of a form not yet shown are never visible. A
// bar that has not been laid out may be lower than it will become, hence the size hint.
int OwnMenuBarHeight(const QWidget* form) {
    for (const QMenuBar* bar : form->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
        if (!bar->isHidden() && !form->layout())
            return bar->height() > 0 ? std::max(bar->height(), bar->sizeHint().height()) : bar->sizeHint().height();
    return 0;
}

} // namespace

// The distances taken in Capture are scaled afterwards, so the pixel size of a group panel is
// first brought back to unscaled units to match them.
TFormLayout::TArea TFormLayout::CaptureArea(const QWidget* control, TArea design) const {
    const QWidget* parent = control->parentWidget();
    if (IsGroupPanel(parent))
        return {UnscaleSize(parent->width()), UnscaleSize(parent->height())};
    return design;
}

// The counterpart of CaptureArea at resize time. It returns live pixel sizes without unscaling,
// because the records are already scaled.
TFormLayout::TArea TFormLayout::ApplyArea(const QWidget* control) const {
    const QWidget* parent = control->parentWidget();
    if (IsGroupPanel(parent))
        return {parent->width(), parent->height()};
    return {form_->width(), form_->height()};
}

// The order of the steps matters: the design area is found, the controls are shifted into it and
// the window is grown before any record is taken, since the records are measured from the shifted
// positions.
bool TFormLayout::Capture(const TFormLayoutOptions& options, bool createdByFormPanel) {
    options_ = options;
    components_ = FormComponents(form_);
    const bool panelForm =
        createdByFormPanel && std::none_of(components_.begin(), components_.end(),
                                           [](QWidget* c) { return IsIdentifier(c, "TKvPageBook"); });

    // The design area: the bounding box of the form's own layout controls, plus the margins.
    const QList<QWidget*> direct = DirectChildren(form_);
    std::vector<QWidget*> layoutChildren;
    for (QWidget* child : direct) {
        if (LayoutKindOf(child) != TLayoutKind::None && !PlacedByQtLayout(child))
            layoutChildren.push_back(child);
    }
    int minLeft = 10000, maxRight = 0, minTop = 10000, maxBottom = 0;
    for (QWidget* child : layoutChildren) {
        // Apply will not place these controls on such a form, so their positions are scaled here,
        // once.
        if (!options_.noScrollBars)
            child->move(ScaleSize(child->x()), ScaleSize(child->y()));
        // A control that answers this does not widen the design area, but it is still shifted
        // along with the others below.
        if (CPerform(child, KV_GETEXPLOSION) == ExOutsideAnswer)
            continue;
        minLeft = std::min(minLeft, child->x());
        maxRight = std::max(maxRight, child->x() + child->width());
        minTop = std::min(minTop, child->y());
        maxBottom = std::max(maxBottom, child->y() + child->height());
    }
    TArea design{0, 0};
    int offsetX = 0, offsetY = 0;
    if (options_.useMargins) {
        const int m14 = ScaleSize(14), m12 = ScaleSize(12);
        // With margins of 14 and controls reaching from x 10 to x 250, the width is 14 + 240 + 14
        // = 268, and the shift below moves the leftmost control from 10 to 14.
        design = {m14 + (maxRight - minLeft) + m14, m12 + (maxBottom - minTop) + m12};
        offsetX = m14;
        offsetY = m12;
    } else {
        design = {maxRight - minLeft, maxBottom - minTop};
    }
    // A menu bar the form draws itself (a popup dialog's) lies above the design area.
    const int bar = OwnMenuBarHeight(form_);
    offsetY += bar;
    // Offset and height grow by the same amount, so each control's distance to the lower edge
    // stays the same.
    design.h += bar;
    for (QWidget* child : layoutChildren)
        child->move(child->x() + offsetX - minLeft, child->y() + offsetY - minTop);
    // A window smaller than its design area would push its right and lower controls over the
    // others: it takes the design area, as its designer's form had it. (A window that a Qt layout
    // fills is sized by that layout.)
    if (form_->isWindow() && form_->layout() == nullptr && !layoutChildren.empty() &&
        (form_->width() < design.w || form_->height() < design.h)) {
        // Each dimension can only grow: a 300 by 400 window with a design area of 350 by 200
        // becomes 350 by 400.
        const QSize size(std::max(form_->width(), design.w), std::max(form_->height(), design.h));
        // Equal minimum and maximum mean a fixed size, which resize could not exceed; the limits
        // have to move with it.
        if (form_->minimumSize() == form_->maximumSize())
            form_->setFixedSize(size);
        else
            form_->resize(size);
    }

    for (QWidget* control : components_) {
        const TLayoutKind kind = LayoutKindOf(control);
        if (kind == TLayoutKind::None || PlacedByQtLayout(control))
            continue;
        const TArea area = CaptureArea(control, design);
        const int halfW = area.w / 2, halfH = area.h / 2;
        const int left = control->x(), top = control->y(), width = control->width(),
                  height = control->height();
        if (kind == TLayoutKind::Rubber) {
            // The upper left and lower right corners are tied to their own quadrants, so
            // neighbours share the growth. In an area 400 wide, a control from 20 to 190 stores x
            // 20 and dx 10, and one from 210 to 380 stores x 10 and dx 20. At width 600 they reach
            // from 20 to 290 and from 310 to 580, with the gap of 20 kept.
            TRubberRecord r{control, Quadrant(left, top, halfW, halfH), 0, 0, 0, 0, 0};
            r.x = RightHalf(r.q1) ? left - halfW : left;
            r.y = LowerHalf(r.q1) ? top - halfH : top;
            const int right = left + width, bottom = top + height;
            r.q2 = Quadrant(right, bottom, halfW, halfH);
            // The distance runs to the far end of the corner's own half: the outer edge for the
            // right half, the middle line for the left.
            r.dx = RightHalf(r.q2) ? area.w - right : halfW - right;
            r.dy = LowerHalf(r.q2) ? area.h - bottom : halfH - bottom;
            // Only the distances are scaled. The middle line is not stored, because Apply takes it
            // from the current size.
            r.x = ScaleSize(r.x);
            r.y = ScaleSize(r.y);
            r.dx = ScaleSize(r.dx);
            r.dy = ScaleSize(r.dy);
            rubber_.push_back(r);
        } else if (kind == TLayoutKind::Paper) {
            int corner = 0;
            // Controls in a tool bar keep to the upper left whatever corner they would ask for.
            if (IsToolBar(control->parentWidget())) {
                corner = 0;
            } else {
                // The control may name its corner; with any other answer the position of its
                // centre decides.
                switch (CPerform(control, KV_GETEXPLOSION)) {
                case exUpperLeft:
                    corner = 0;
                    break;
                case exUpperRight:
                    corner = 1;
                    break;
                case exLowerLeft:
                    corner = 2;
                    break;
                case exLowerRight:
                    corner = 3;
                    break;
                default:
                    // A centre exactly on the middle line counts as upper or left.
                    corner = (left + width / 2 > halfW ? 1 : 0) + (top + height / 2 > halfH ? 2 : 0);
                    break;
                }
            }
            // The distance runs from the control's near side to the edge of its corner. In an area
            // 400 wide, a control at 150 with width 120 has its centre at 210, so it goes to the
            // right with 400 - 150 - 120 = 130. Width and height were read before the resize
            // below, so they are still unscaled here.
            const int x = RightHalf(corner) ? area.w - left - width : left;
            const int y = LowerHalf(corner) ? area.h - top - height : top;
            control->resize(ScaleSize(width), ScaleSize(height));
            paper_.push_back({control, corner, ScaleSize(x), ScaleSize(y)});
        } else {
            // The shorter side is the thickness, which stays fixed while the other side stretches.
            TSemiRubberRecord s{control, 0, 0, 0, 0, 0, 0, height < width ? height : width};
            // In the upper left the shape decides: wider than high stretches sideways, and
            // anything else, a square included, stretches downwards. In the upper right a control
            // stretches downwards, and in the whole lower half sideways.
            if (top < halfH && left < halfW) {
                s.quadrant = 0;
                s.x = left;
                s.y = top;
                if (width > height) {
                    s.mode = 1;
                    s.dx = area.w - left - width;
                } else {
                    s.mode = 2;
                    s.dy = area.h - top - height;
                }
            } else if (top < halfH) {
                s.quadrant = 1;
                s.mode = 3;
                // Measured from the control's left side, not its right, so Apply needs no width to
                // place it: left 380 of 400 gives 20, and at width 600 the control stands at 580.
                s.x = area.w - left;
                s.y = top;
                s.dy = area.h - top - height;
            } else {
                s.quadrant = 2;
                s.mode = 3;
                s.x = left;
                s.y = area.h - top;
                s.dx = area.w - left - width;
            }
            s.x = ScaleSize(s.x);
            s.y = ScaleSize(s.y);
            s.dx = ScaleSize(s.dx);
            s.dy = ScaleSize(s.dy);
            s.thickness = ScaleSize(s.thickness);
            semiRubber_.push_back(s);
        }
        // Sent after the record is taken, so a size the control changes in reply does not enter
        // it.
        if (IsWindowed(control))
            CPerform(control, KV_SCALED);
        // Only an outermost form panel starts here. CreateSplitBars descends by itself, and
        // starting again at an inner panel could give it a second bar.
        if (IsFormPanel(control) && !IsFormPanel(control->parentWidget()))
            CreateSplitBars(control->objectName());
    }

    for (QWidget* control : components_) {
        if (IsWindowed(control) && IsToolBar(control->parentWidget()))
            ClearTabStop(control);
    }
    return panelForm;
}

void TFormLayout::Apply() {
    // When this is false, rubber and semi-rubber controls keep their bounds but are still told to
    // lay out their grids again.
    const bool setBounds = options_.noScrollBars;
    // The records follow the component walk, parents first, so a rubber group panel has its new
    // size before ApplyArea reads it for the rubber controls inside.
    for (const TRubberRecord& r : rubber_) {
        QWidget* control = r.control;
        // The pointer turns null when the control is destroyed, and its record is then passed
        // over.
        if (control == nullptr)
            continue;
        const TArea area = ApplyArea(control);
        const int halfW = area.w / 2, halfH = area.h / 2;
        QRect bounds;
        QWidget* parent = control->parentWidget();
        // An only child fills its form panel whatever its record says. A split bar counts as a
        // child too, so a divided panel does not come here.
        if (IsFormPanel(parent) && DirectChildren(parent).size() == 1) {
            bounds = QRect(0, 0, parent->width(), parent->height());
        } else {
            const int left = RightHalf(r.q1) ? r.x + halfW : r.x;
            const int top = LowerHalf(r.q1) ? r.y + halfH : r.y;
            // The right side is worked out from its own quadrant, and the left side is then
            // subtracted from it; the two may lie in different halves.
            const int width = (RightHalf(r.q2) ? area.w : halfW) - r.dx - left;
            const int height = (LowerHalf(r.q2) ? area.h : halfH) - r.dy - top;
            bounds = QRect(left, top, width, height);
        }
        if (setBounds)
            control->setGeometry(bounds);
        if (IsWindowed(control))
            CPerform(control, KV_GRIDRELAYOUT);
    }
    for (const TSemiRubberRecord& s : semiRubber_) {
        QWidget* control = s.control;
        if (control == nullptr)
            continue;
        const TArea area = ApplyArea(control);
        QRect bounds;
        if (s.quadrant == 0) {
            // The far side keeps its distance to the edge: x 20 and dx 20 give a length of 360 in
            // an area of 400 and 560 in one of 600.
            bounds = s.mode == 1 ? QRect(s.x, s.y, area.w - s.dx - s.x, s.thickness)
                                 : QRect(s.x, s.y, s.thickness, area.h - s.dy - s.y);
        } else if (s.quadrant == 1) {
            bounds = QRect(area.w - s.x, s.y, s.thickness, area.h - s.dy - s.y);
        } else {
            bounds = QRect(s.x, area.h - s.y, area.w - s.dx - s.x, s.thickness);
        }
        if (setBounds)
            control->setGeometry(bounds);
        if (IsWindowed(control))
            CPerform(control, KV_GRIDRELAYOUT);
    }
    for (const TPaperRecord& p : paper_) {
        QWidget* control = p.control;
        if (control == nullptr)
            continue;
        const TArea area = ApplyArea(control);
        // Uses the control's present width, so one that has changed size since Capture still keeps
        // its distance to the right edge.
        const int left = RightHalf(p.corner) ? area.w - p.x - control->width() : p.x;
        const int top = LowerHalf(p.corner) ? area.h - p.y - control->height() : p.y;
        const QWidget* parent = control->parentWidget();
        if (setBounds || IsGroupPanel(parent) || IsToolBar(parent))
            control->move(left, top);
        if (IsWindowed(control))
            CPerform(control, KV_GRIDRELAYOUT);
    }
}

// CreateSplitBars: the first two rubber controls inside the panel get a split bar between them,
// and the panels inside those get theirs.
void TFormLayout::CreateSplitBars(const QString& panelName) {
    QWidget* panel = nullptr;
    QWidget* a = nullptr;
    QWidget* b = nullptr;
    for (QWidget* control : components_) {
        if (panel == nullptr && control->objectName() == panelName)
            panel = control;
    }
    // Panels are found by name, so one without a name gets no bar. This also ends the descent at
    // unnamed controls.
    if (panel == nullptr || panelName.isEmpty())
        return;
    for (QWidget* control : components_) {
        // Children are matched by the name of their parent, not by pointer, so panel names have to
        // be unique within the form.
        if (LayoutKindOf(control) != TLayoutKind::Rubber || control->parentWidget() == nullptr ||
            control->parentWidget()->objectName() != panelName)
            continue;
        if (a == nullptr)
            a = control;
        else if (b == nullptr)
            b = control;
    }
    if (a == nullptr)
        return;
    // A single rubber control needs no bar, but it may be a panel that holds two of its own.
    if (b == nullptr) {
        CreateSplitBars(a->objectName());
        return;
    }
    // The components were collected before any bar was made, so the new child does not disturb the
    // loops over them.
    auto* bar = new TKvSplitBarPanel(panel);
    // Has to be the record's place in the list counted from 1, because Record finds the bar by
    // this number; hence it is set before the record is added.
    bar->SetSplitNumber(SplitbarCount() + 1);
    TSplitbarRecord record{panel, nullptr, nullptr, SplitHorizontal, 500, bar};
    const bool topInside = b->y() < a->y() && a->y() < b->y() + b->height();
    const bool bottomInside = b->y() < a->y() + a->height() && a->y() + a->height() < b->y() + b->height();
    if (topInside || bottomInside) {
        record.orientation = SplitVertical;
        bar->setCursor(Qt::SplitHCursor);
        record.first = a->x() < b->x() ? a : b;
        record.second = record.first == a ? b : a;
        // The bar goes to the middle of the gap. Half the sum of both sides times 1000 is the sum
        // times 500: sides at 198 and 202 in a panel 400 wide give 400 * 500 / 400 = 500. A panel
        // without width keeps the preset 500.
        if (panel->width() > 0)
            record.position =
                (record.first->x() + record.first->width() + record.second->x()) * 500 / panel->width();
    } else {
        record.orientation = SplitHorizontal;
        bar->setCursor(Qt::SplitVCursor);
        record.first = a->y() < b->y() ? a : b;
        record.second = record.first == a ? b : a;
        if (panel->height() > 0)
            record.position =
                (record.first->y() + record.first->height() + record.second->y()) * 500 / panel->height();
    }
    record.position = ClampPerMille(record.position);
    splitbars_.push_back(record);
    // The descent comes after the record is added, so an outer bar precedes the inner ones.
    // ApplySplitBars follows that order and thereby sizes a panel before it divides it.
    CreateSplitBars(a->objectName());
    CreateSplitBars(b->objectName());
}

void TFormLayout::PlaceSplitBar(TSplitbarRecord& record) {
    QWidget* panel = record.panel;
    TKvSplitBarPanel* bar = record.bar;
    QWidget* first = record.first;
    QWidget* second = record.second;
    if (panel == nullptr || bar == nullptr || first == nullptr || second == nullptr)
        return;
    // With one side hidden there is nothing to divide. isHidden tells whether a side itself was
    // hidden, so it also works before the form is shown.
    bar->setVisible(!first->isHidden() && !second->isHidden());
    if (record.orientation == SplitHorizontal) {
        const int h = 2;
        // The bar's own height is left out of the divided size. In a panel 502 high, position 500
        // puts the bar at 250, the upper side gets 250 and the lower one starts at 252 with 250.
        bar->setGeometry(0, (panel->height() - h) * record.position / 1000, panel->width(), h);
        first->setGeometry(0, 0, bar->width(), bar->y());
        second->setGeometry(0, bar->y() + bar->height(), bar->width(),
                            panel->height() - bar->y() - bar->height());
    } else {
        const int w = 2;
        bar->setGeometry((panel->width() - w) * record.position / 1000, 0, w, panel->height());
        first->setGeometry(0, 0, bar->x(), bar->height());
        second->setGeometry(bar->x() + bar->width(), 0, panel->width() - bar->x() - bar->width(),
                            bar->height());
    }
    CPerform(first, KV_GRIDRELAYOUT);
    CPerform(second, KV_GRIDRELAYOUT);
}

void TFormLayout::ApplySplitBars() {
    for (TSplitbarRecord& record : splitbars_)
        PlaceSplitBar(record);
}

int TFormLayout::SplitbarPosition(int index) const {
    if (index < 1 || index > SplitbarCount())
        return 0;
    return splitbars_[static_cast<size_t>(index - 1)].position;
}

void TFormLayout::SetSplitbarPosition(int index, int value) {
    if (index < 1 || index > SplitbarCount())
        return;
    splitbars_[static_cast<size_t>(index - 1)].position = ClampPerMille(value);
    // Lays out every bar, since moving an outer one changes the size of the panels inside it.
    ApplySplitBars();
}

// Turns a bar number into its record, and gives null for a number outside the list or when the
// panel or bar has been destroyed. The drag methods rely on this check before they use either.
const TFormLayout::TSplitbarRecord* TFormLayout::Record(int number) const {
    if (number < 1 || number > SplitbarCount())
        return nullptr;
    const TSplitbarRecord& record = splitbars_[static_cast<size_t>(number - 1)];
    if (record.panel == nullptr || record.bar == nullptr)
        return nullptr;
    return &record;
}

void TFormLayout::SplitDown(int number) {
    const TSplitbarRecord* record = Record(number);
    if (dragging_ || record == nullptr)
        return;
    // Qt keeps the mouse with the pressed split bar until the button is released.
    dragging_ = true;
    dragMoved_ = false;
    // The drag bar is a child of the form, so that it can lie above both sides. Its position is
    // therefore in form coordinates and has to be converted to and from the panel's.
    dragBar_ = new TKvSplitBarPanel(form_);
    dragBar_->SetDragBar(true);
    dragBar_->setGeometry(0, -10, record->bar->width(), record->bar->height());
    dragBar_->show();
    dragBar_->raise();
}

namespace {

// A packed coordinate above 30000 is a negative one.
int Coordinate(unsigned word) {
    // For example, 65531 becomes -5, a pointer left of or above the bar.
    return word > 30000 ? static_cast<int>(word) - 65536 : static_cast<int>(word);
}

} // namespace

void TFormLayout::SplitMove(int number, KvParam point) {
    const TSplitbarRecord* record = Record(number);
    if (!dragging_ || record == nullptr || dragBar_ == nullptr)
        return;
    const int y = Coordinate(static_cast<unsigned>(point & 0xFFFF));
    const int x = Coordinate(static_cast<unsigned>((point >> 16) & 0xFFFF));
    QWidget* panel = record->panel;
    const TKvSplitBarPanel* bar = record->bar;
    const QPoint origin = form_->mapFromGlobal(panel->mapToGlobal(QPoint(0, 0)));
    if (record->orientation == SplitVertical) {
        // The pointer is relative to the real bar, which stays put during the drag: with the bar
        // at 250, x -30 gives 220. The inner max keeps the upper limit from falling below 1 in a
        // very narrow panel, which std::clamp does not allow.
        const int place = std::clamp(x + bar->x(), 1, std::max(1, panel->width() - bar->width() - 1));
        dragBar_->move(origin.x() + place, origin.y());
    } else {
        const int place = std::clamp(y + bar->y(), 1, std::max(1, panel->height() - bar->height() - 1));
        dragBar_->move(origin.x(), origin.y() + place);
    }
    dragMoved_ = true;
    dragBar_->raise();
}

void TFormLayout::SplitUp(int number) {
    const TSplitbarRecord* record = Record(number);
    if (!dragging_ || record == nullptr)
        return;
    dragging_ = false;
    // Record hands out a const pointer; this is the same element, open to change, and its number
    // has already been checked.
    TSplitbarRecord& target = splitbars_[static_cast<size_t>(number - 1)];
    // A click without a move leaves the split where it was: the drag bar waits off the form
    // until the first move.
    if (dragBar_ != nullptr && dragMoved_) {
        QWidget* panel = record->panel;
        const QPoint place = panel->mapFromGlobal(dragBar_->mapToGlobal(QPoint(0, 0)));
        // A panel no larger than its bar keeps the position it had.
        if (record->orientation == SplitHorizontal) {
            // The same base as in PlaceSplitBar, so the bar lands where it was dropped: 220 in a
            // panel 502 high gives 220 * 1000 / 500 = 440, and 500 * 440 / 1000 is 220 again.
            const int span = panel->height() - record->bar->height();
            if (span > 0)
                target.position = ClampPerMille(place.y() * 1000 / span);
        } else {
            const int span = panel->width() - record->bar->width();
            if (span > 0)
                target.position = ClampPerMille(place.x() * 1000 / span);
        }
    }
    // Deleting also clears the guarded pointer, so a later SplitMove finds no drag bar.
    delete dragBar_.data();
    ApplySplitBars();
}

} // namespace kv
