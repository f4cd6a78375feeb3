// The edits of a page's figures.
#include "evledger/registration/pages/figure_edits.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "datalayer/general/missing_values.h"
#include "framework/controls/kv_custom_panel.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_real.h"
#include "framework/controls/scaling.h"
#include "platform/dataset/field.h"

namespace kv {

namespace {

// Builds the numeric edits and captions of a figure panel, keeps them laid out to the panel's
// width, and moves numbers in and out of the edits. The edit makers go through one template that
// sets decimals, digits and limits and then the width: 6 digits with 2 decimals are measured as
// "0000,00", and the maximum width never falls below the minimum. A panel's grid comes first, then
// its captions and edits, and last the flow, which takes over their cells and follows the panel's
// resizing. Values travel as optional doubles, empty standing for an empty edit.
template <class Edit, class Limit>
Edit* Limited(QWidget* parent, const char* name, int decimals, int precision, Limit max) {
    auto* e = new Edit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->SetLimitUpdate(true);
    e->SetKvNoOfDecimals(decimals);
    e->SetKvPrecision(precision);
    e->SetKvAbsMax(max);
    e->SetKvNormMax(max);
    e->SetLimitUpdate(false);
    // Room for the widest value it takes at its font, as wide as designed where that is more.
    const QString widest = QString(std::max(1, precision - decimals), QLatin1Char('0')) +
                           (decimals > 0 ? QStringLiteral(",") + QString(decimals, QLatin1Char('0')) : QString());
    const int needed = e->fontMetrics().horizontalAdvance(widest) + ScaleSize(10);
    e->setMinimumWidth(needed);
    e->setMaximumWidth(std::max(ScaleSize(70), needed));
    return e;
}

// Re-lays a panel's figures when its width changes the number of groups that fit.
class TFigureFlow : public QObject {
public:
    // The panel is the parent and so deletes this object; the grid must already sit on a widget.
    // At least one row per group is enforced because the row count is a divisor below.
    TFigureFlow(QGridLayout* grid, std::vector<TFigureRow> figures, int rowsPerGroup)
        : QObject(grid->parentWidget()), grid_(grid), figures_(std::move(figures)),
          rowsPerGroup_(std::max(1, rowsPerGroup)) {
        grid->parentWidget()->installEventFilter(this);
        Place(Groups());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Figures move only when the group count changes, not at every pixel of a resize. The
        // event is passed on, so the panel still handles it itself.
        if (watched == grid_->parentWidget() && event->type() == QEvent::Resize && Groups() != side_) {
            Place(Groups());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static int Width(const QWidget* w) {
        return w ? std::max(w->minimumWidth(), w->minimumSizeHint().width()) : 0;
    }
    // Rounds up, so a last, partly filled group counts: 7 figures in groups of 3 give (7 + 2) / 3
    // = 3.
    int GroupCount() const { return (int(figures_.size()) + rowsPerGroup_ - 1) / rowsPerGroup_; }
    // The groups side by side that the panel's width holds.
    int Groups() const {
        // The widest caption, edit and unit of all figures are taken, since any figure may share a
        // column with any other.
        int label = 0, edit = 0, unit = 0;
        for (const TFigureRow& f : figures_) {
            label = std::max(label, Width(f.label));
            edit = std::max(edit, Width(f.edit));
            unit = std::max(unit, Width(f.unit));
        }
        const QMargins m = grid_->contentsMargins();
        const int spacing = grid_->horizontalSpacing();
        const int group = label + edit + unit + 3 * spacing;
        // One spacing is added because the last group needs none after it. With widths 80, 70 and
        // 20, spacing 6 and side margins 4, a group takes 188; a panel of 400 has room 398 and
        // holds 2.
        const int room = grid_->parentWidget()->width() - m.left() - m.right() + spacing;
        // Both inner maxima matter when there are no figures: the divisor stays above zero and the
        // upper bound of the clamp does not fall below its lower one.
        return std::clamp(room / std::max(1, group), 1, std::max(1, GroupCount()));
    }
    // All widgets leave their cells before any is placed again; they remain children of the panel
    // meanwhile.
    void Place(int side) {
        side_ = side;
        for (const TFigureRow& f : figures_) {
            for (QWidget* w : {f.label, f.edit, f.unit}) {
                if (w) {
                    grid_->removeWidget(w);
                }
            }
        }
        for (int i = 0; i < int(figures_.size()); ++i) {
            const int group = i / rowsPerGroup_;
            // With 3 rows per group and 2 groups side by side, figure 7 is in group 2, which wraps
            // below: row 1 * 3 + 1 = 4, column 0.
            const int row = (group / side) * rowsPerGroup_ + i % rowsPerGroup_;
            const int column = (group % side) * 3;
            const TFigureRow& f = figures_[std::size_t(i)];
            grid_->addWidget(f.label, row, column);
            grid_->addWidget(f.edit, row, column + 1);
            // Without a unit the third column stays empty, so the next group still starts three
            // columns on.
            if (f.unit) {
                grid_->addWidget(f.unit, row, column + 2);
            }
        }
        // The grid keeps its earlier columns and their stretch. Going from 2 groups to 3, column 6
        // turns from the spare column into a caption column and must stop stretching. The spare
        // column after the last group takes the surplus width.
        for (int c = 0; c < grid_->columnCount(); ++c) {
            grid_->setColumnStretch(c, 0);
        }
        grid_->setColumnStretch(side * 3, 1);
    }

    QGridLayout* grid_;
    std::vector<TFigureRow> figures_;
    int rowsPerGroup_;
    // The groups side by side at the last placing, compared with Groups() at each resize.
    int side_ = 0;
};

} // namespace

// The object is not kept here because the panel owns it.
void FlowFigures(QGridLayout* grid, std::vector<TFigureRow> figures, int rowsPerGroup) {
    new TFigureFlow(grid, std::move(figures), rowsPerGroup);
}

QGridLayout* FigurePanel(QWidget* panDetail, const char* name, int index) {
    // A suite container, so that Tab moves on out of its edits and asks them first.
    auto* pan = new TKvCustomPanel(panDetail);
    pan->SetBevelOuter(bvNone);
    pan->setObjectName(QString::fromUtf8(name));
    auto* grid = new QGridLayout(pan);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // Only a vertical box layout takes the panel at index, and a negative index appends it.
    if (auto* layout = qobject_cast<QVBoxLayout*>(panDetail->layout())) {
        layout->insertWidget(index, pan);
    }
    return grid;
}

TKvLabel* FigureLabel(QGridLayout* grid, const char* caption, int row, int column) {
    auto* label = new TKvLabel(grid->parentWidget());
    const QString text = QString::fromUtf8(caption);
    label->SetCaption(text);
    // This minimum width is what the flow counts for the caption when it works out how many groups
    // fit.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 6);
    label->setMinimumHeight(label->fontMetrics().height() + 2);
    grid->addWidget(label, row, column);
    return label;
}

TKvReal* RealEdit(QWidget* parent, const char* name, int decimals, int precision, double max) {
    return Limited<TKvReal>(parent, name, decimals, precision, max);
}

TKvIntegerFix* FixedEdit(QWidget* parent, const char* name, int decimals, int precision, std::int32_t max) {
    return Limited<TKvIntegerFix>(parent, name, decimals, precision, max);
}

TKvIntegerMax* WholeEdit(QWidget* parent, const char* name, int precision, std::int32_t max) {
    return Limited<TKvIntegerMax>(parent, name, 0, precision, max);
}

TKvInteger* IntegerEdit(QWidget* parent, const char* name, int precision, std::int32_t max) {
    return Limited<TKvInteger>(parent, name, 0, precision, max);
}

std::optional<double> EditValue(TKvEdit* edit) {
    if (auto* real = qobject_cast<TKvReal*>(edit)) {
        return real->IsEmpty() ? std::nullopt : std::optional<double>(real->GetValue());
    }
    // An edit of neither kind gives empty, just as an empty edit does.
    auto* whole = qobject_cast<TKvIntegerMax*>(edit);
    if (!whole || whole->IsEmpty()) {
        return std::nullopt;
    }
    return double(whole->GetValue());
}

bool WithinLimits(TKvEdit* edit) {
    if (auto* real = qobject_cast<TKvReal*>(edit)) {
        return real->CheckLimits(false);
    }
    auto* whole = qobject_cast<TKvIntegerMax*>(edit);
    return !whole || whole->CheckLimits(false);
}

void ShowValue(TKvEdit* edit, std::optional<double> value) {
    if (auto* real = qobject_cast<TKvReal*>(edit)) {
        real->SetValue(value ? *value : MissingFloat);
    } else if (auto* whole = qobject_cast<TKvIntegerMax*>(edit)) {
        // The cast drops decimals, 12.9 becoming 12, and the number must fit 32 bits.
        whole->SetValue(value ? std::int32_t(*value) : TKvIntegerMax::MissingIntValue);
    }
}

void ShowField(TKvEdit* edit, const TField* field) {
    ShowValue(edit, field && !field->IsNull() ? std::optional<double>(field->AsFloat()) : std::nullopt);
}

} // namespace kv
