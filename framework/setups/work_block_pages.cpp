// The work-block setup's pages.
#include "framework/setups/work_block_pages.h"

#include <QTreeWidgetItem>

#include <algorithm>
#include <cmath>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_list_box.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/kv_real.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/controls/number_format.h"
#include "framework/core/translate.h"
#include "framework/setups/column_filter_check.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// The std::string texts of the choices and columns are UTF-8, so they pass through here on their
// way to a control, and toStdString gives UTF-8 back.
QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The new control belongs to parent through Qt's ownership, so the pages keep plain pointers and
// delete nothing themselves.
template <class T> T* Make(QWidget* parent, const char* name, QRect bounds) {
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(bounds);
    control->setVisible(true);
    return control;
}

TKvButton* Button(QWidget* parent, const char* name, const char* caption, QRect bounds, int help) {
    auto* button = Make<TKvButton>(parent, name, bounds);
    button->SetCaption(QString::fromUtf8(caption));
    button->SetHelpContext(static_cast<std::uint32_t>(help));
    return button;
}

// A limit in the fixed-point edit's units, held within what the edit can take.
std::int32_t Scaled(double value, double scale) {
    // Rounding comes before the cast, which would otherwise cut 1249.9999 to 1249. With two
    // decimals the scale is 100, so 12.5 becomes 1250. The clamp keeps a very wide column limit
    // from overflowing the 32-bit result.
    const double scaled = std::round(value * scale);
    return static_cast<std::int32_t>(std::clamp(scaled, -2147483646.0, 2147483647.0));
}

// The interval is shown lowest first.
void OutsideRange(const std::string& lowest, const std::string& highest) {
    KvError(Format(Translate("¤0 Værdien ligger udenfor det gyldige interval: %0:s..%1:s"), {lowest, highest}));
}

} // namespace

// ---- the two trees

TChoicePage::TChoicePage(QWidget* owner, QWidget* handle) : TKvChildForm(owner, handle) {
    resize(602, 325);
    auto* mulige = Make<TKvLabel>(this, "lblMulige", {8, 4, 200, 16});
    mulige->SetCaption(QStringLiteral("Mulige:"));
    auto* valgte = Make<TKvLabel>(this, "lblValgte", {330, 4, 200, 16});
    valgte->SetCaption(QStringLiteral("Valgte:"));
    tvwMulige = Make<TKvTreeView>(this, "tvwMulige", {8, 22, 240, 200});
    tvwValgte = Make<TKvTreeView>(this, "tvwValgte", {330, 22, 240, 200});
    // The lists and their labels hold their designed places together: on a page with nothing
    // below them the form layout would take the lists for lower-half controls, and "Valgte:"
    // for a right-half one, and part them (at 125 % too, where the page is not quite 5/4 of its
    // design).
    for (TKvLabel* label : {mulige, valgte})
        label->SetKvExplosion(exUpperLeft);
    for (TKvTreeView* tree : {tvwMulige, tvwValgte}) {
        tree->SetKvExplosion(exUpperLeft);
        tree->setHeaderHidden(true);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    tvwMulige->SetHelpContext(1);
    tvwValgte->SetHelpContext(2);
    btnVaelgEen = Button(this, "btnVaelgEen", ">", {264, 50, 50, 25}, 3);
    btnVaelgAlle = Button(this, "btnVaelgAlle", ">>", {264, 80, 50, 25}, 4);
    btnFravaelgEen = Button(this, "btnFravaelgEen", "<", {264, 120, 50, 25}, 5);
    btnFravaelgAlle = Button(this, "btnFravaelgAlle", "<<", {264, 150, 50, 25}, 6);
    btnFlytop = Button(this, "btnFlytop", "^", {576, 80, 22, 25}, 7);
    btnFlytned = Button(this, "btnFlytned", "v", {576, 110, 22, 25}, 8);
    // The buttons between and beside the lists keep their places with the lists.
    for (TKvButton* button : {btnVaelgEen, btnVaelgAlle, btnFravaelgEen, btnFravaelgAlle, btnFlytop, btnFlytned})
        button->SetKvExplosion(exUpperLeft);
    // Nothing is selected yet, so neither move is possible; UpdateButtons enables them from the
    // selection in "Valgte".
    btnFlytop->setEnabled(false);
    btnFlytned->setEnabled(false);
    // UpdateButtons is pure virtual here, so it must not run before the derived page is
    // constructed. The trees stay empty until then, which is why each derived constructor calls
    // its own Fill last.
    connect(tvwValgte, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
}

KvParam TChoicePage::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_HIDDENSECONDS)
        return 0;
    return TKvChildForm::Perform(msg, wParam, lParam);
}

// Gives the current item's position, for example {1, 2} for the third child of the second
// top-level node, {1, -1} for that node itself and {-1, -1} when nothing is current. It counts on
// trees of two levels at most, since the parent is looked up among the top-level items.
std::pair<int, int> TChoicePage::Selected(TKvTreeView* tree) {
    QTreeWidgetItem* item = tree->currentItem();
    if (item == nullptr)
        return {-1, -1};
    if (QTreeWidgetItem* parent = item->parent())
        return {tree->indexOfTopLevelItem(parent), parent->indexOfChild(item)};
    return {tree->indexOfTopLevelItem(item), -1};
}

// A node outside the tree leaves the selection as it is, while a child outside the node selects
// the node itself.
void TChoicePage::Select(TKvTreeView* tree, int node, int child) {
    if (node < 0 || node >= tree->topLevelItemCount())
        return;
    QTreeWidgetItem* item = tree->topLevelItem(node);
    if (child >= 0 && child < item->childCount())
        item = item->child(child);
    tree->setCurrentItem(item);
}

// ---- columns

template <class Choice, class Place> void TChoicePage::WireChoiceButtons(Choice& choice, Place place) {
    // Wraps a change of the choice so that both trees are rebuilt from it afterwards. The handlers
    // hold choice by reference, so it has to live as long as the buttons; both pages pass their
    // own choice_ member.
    const auto after = [this](auto move) {
        return [this, move](QObject*) {
            move();
            Fill();
        };
    };
    // The selection is read when the button is clicked. With nothing selected the choice is handed
    // {-1, -1}.
    btnVaelgEen->OnClick = after([this, &choice] {
        const auto [node, child] = Selected(tvwMulige);
        choice.Choose({node, child});
    });
    btnVaelgAlle->OnClick = after([&choice] { choice.ChooseAll(); });
    btnFravaelgEen->OnClick = after([this, &choice] {
        const auto [node, child] = Selected(tvwValgte);
        choice.Unchoose({node, child});
    });
    btnFravaelgAlle->OnClick = after([&choice] { choice.UnchooseAll(); });
    // Fill clears the tree and deletes its items, so the selection cannot be kept as an item
    // pointer. The move returns the entry's new position, place turns that into a node and child
    // pair, and Select finds the entry again after the refill.
    const auto moveBy = [this, &choice, place](auto move) {
        return [this, &choice, place, move](QObject*) {
            const auto [node, child] = Selected(tvwValgte);
            const auto [toNode, toChild] = place(move(choice, node, child));
            Fill();
            Select(tvwValgte, toNode, toChild);
        };
    };
    btnFlytop->OnClick = moveBy([](Choice& c, int node, int child) { return c.MoveUp({node, child}); });
    btnFlytned->OnClick = moveBy([](Choice& c, int node, int child) { return c.MoveDown({node, child}); });
}

// The page edits choice_, built over the caller's columns, and BuildColInfoFromTree writes the
// result back. The detail controls report their changes to choice_ for the column in detail_,
// where 0 means that changes are ignored. Fill comes last because it leads to ShowDetail, which
// touches every detail control.
TEditColsDlg::TEditColsDlg(QWidget* owner, QWidget* handle, TKvGridColumnArray& columns)
    : TChoicePage(owner, handle), choice_(columns) {
    setObjectName(QStringLiteral("EditColsDlg"));
    setWindowTitle(QStringLiteral("Søjleopsætning"));
    SetHelpContext(0xF0F10000u);
    choice_.InternalError = [](const std::string& text) { KvError(text); };
    auto* width = Make<TKvLabel>(this, "lblSojlenavn", {330, 232, 100, 16});
    width->SetCaption(Q(Translate("¤1 Søjlebredde:")));
    iSojleBredde = Make<TKvFreeText>(this, "iSojleBredde", {436, 230, 50, 21});
    // Three characters make 999 the largest width that can be typed.
    iSojleBredde->SetMaxNumberChar(3);
    iSojleBredde->setMaxLength(3);
    iSojleBredde->SetHelpContext(9);
    // Each change of the text goes to the choice at once. While ShowDetail fills the edit detail_
    // is 0, so text set by the program is not taken for the user's.
    connect(iSojleBredde, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (detail_ > 0)
            choice_.SetWidthText(detail_, text.toStdString());
    });
    // A norm limit that is missing or on the wrong side of the other keeps the focus.
    const auto limit = [this](const char* name, int y, int help, bool max) {
        auto* label = Make<TKvLabel>(this, max ? "lblNormMax" : "lblNormMin", {330, y + 2, 100, 16});
        label->SetCaption(Q(Translate(max ? "¤1 NormMax:" : "¤1 NormMin:")));
        auto* edit = Make<TKvReal>(this, name, {436, y, 80, 21});
        edit->SetHelpContext(static_cast<std::uint32_t>(help));
        // The column is read from detail_ when the edit is left, not when the handler is made. An
        // empty detail or a hidden edit returns early and leaves accept as the caller set it. A
        // missing value is passed on as nullopt, so that the choice decides whether the limit may
        // be missing.
        edit->OnCanExit = [this, edit, max](bool& accept, QObject*) {
            if (detail_ <= 0 || !edit->isVisible())
                return;
            const double value = edit->GetValue();
            const std::string error =
                TakeLimit(max, IsMissingFloat(value) ? std::nullopt : std::optional<double>(value));
            accept = error.empty();
        };
        edit->OnAbsExceed = [edit](QObject*, bool, double, double) {
            // The digits before the decimal point, at least one: precision 8 with 2 decimals gives
            // 6, and precision 2 with 2 decimals gives 1 instead of 0.
            const int whole = std::max(edit->KvPrecision() - edit->KvNoOfDecimals(), 1);
            OutsideRange(FormatFloatFixed(whole, edit->KvNoOfDecimals(), edit->KvAbsMin()),
                         FormatFloatFixed(whole, edit->KvNoOfDecimals(), edit->KvAbsMax()));
        };
        return edit;
    };
    rNormMax = limit("rNormMax", 256, 11, true);
    rNormMin = limit("rNormMin", 280, 12, false);
    // The stored limit is the value shown, not the edit's scaled integer.
    const auto fixedLimit = [this](const char* name, int y, int help, bool max) {
        auto* edit = Make<TKvIntegerFix>(this, name, {436, y, 80, 21});
        edit->SetHelpContext(static_cast<std::uint32_t>(help));
        edit->OnCanExit = [this, edit, max](bool& accept, QObject*) {
            if (detail_ <= 0 || !edit->isVisible())
                return;
            // The missing marker is tested before the division, which would turn it into an
            // ordinary number. Otherwise the integer is scaled back, so 1250 with two decimals is
            // stored as 12.5.
            const std::int32_t value = edit->GetValue();
            const std::string error =
                TakeLimit(max, value == TKvIntegerMax::MissingIntValue
                                   ? std::nullopt
                                   : std::optional<double>(value / std::pow(10.0, edit->KvNoOfDecimals())));
            accept = error.empty();
        };
        edit->OnAbsExceed = [edit](QObject*, bool, std::int32_t, std::int32_t) {
            const int room = edit->KvPrecision() + 1;
            OutsideRange(FormatIntegerField(edit->KvAbsMin(), room, edit->KvNoOfDecimals()),
                         FormatIntegerField(edit->KvAbsMax(), room, edit->KvNoOfDecimals()));
        };
        return edit;
    };
    // These edits lie exactly on top of the real ones and share their labels. ShowDetail shows one
    // pair at most, since a column's EditType is either 'R' or one of 'N' and 'I'.
    ifNormMax = fixedLimit("ifNormMax", 256, 11, true);
    ifNormMin = fixedLimit("ifNormMin", 280, 12, false);
    chbVisEnhed = Make<TKvCheckBox>(this, "chbVisEnhed", {8, 232, 150, 20});
    chbVisEnhed->SetCaption(QStringLiteral("Vis enhed"));
    chbVisEnhed->SetHelpContext(10);
    chbVisEnhed->OnChange = [this](QObject*) {
        if (detail_ > 0)
            choice_.SetShowUnit(detail_, chbVisEnhed->Checked());
    };
    chbOmitField = Make<TKvCheckBox>(this, "chbOmitField", {8, 256, 150, 20});
    chbOmitField->SetCaption(QStringLiteral("Overspringsfelt"));
    chbOmitField->OnChange = [this](QObject*) {
        if (detail_ > 0)
            choice_.SetOmit(detail_, chbOmitField->Checked());
    };
    // A second handler on the same signal: the base page's updates the move buttons, this one the
    // detail panel.
    connect(tvwValgte, &QTreeWidget::currentItemChanged, this, [this] { ShowDetail(); });
    WireChoiceButtons(choice_, [](const TColumnRef& moved) { return std::pair{moved.node, moved.child}; });
    Fill();
}

// Rebuilds both trees from choice_. The children are column definitions, whose texts are looked
// up, while a top-level node carries its own text.
void TEditColsDlg::Fill() {
    const auto fill = [this](TKvTreeView* tree, const TColumnTree& nodes) {
        tree->clear();
        for (const TColumnNode& node : nodes) {
            auto* item = new QTreeWidgetItem(tree, {Q(node.Text)});
            for (int j : node.Children)
                new QTreeWidgetItem(item, {Q(choice_.ColumnText(j))});
            item->setExpanded(true);
        }
    };
    fill(tvwMulige, choice_.Mulige());
    fill(tvwValgte, choice_.Valgte());
    // Called outright instead of being left to the selection signal, so that buttons and panel
    // match the rebuilt tree in any case.
    UpdateButtons();
    ShowDetail();
}

void TEditColsDlg::UpdateButtons() {
    const auto [node, child] = Selected(tvwValgte);
    btnFlytop->setEnabled(choice_.CanMoveUp({node, child}));
    btnFlytned->setEnabled(choice_.CanMoveDown({node, child}));
}

// Finds the definition behind the selection in "Valgte" and fits the panel to it. The tree was
// filled from Valgte() in the same order, so the selected positions serve directly as indexes into
// it.
void TEditColsDlg::ShowDetail() {
    const auto [node, child] = Selected(tvwValgte);
    // Stays 0 with no selection and for a top-level node that is not itself a column, as such a
    // node has no width or limits to edit.
    detail_ = 0;
    if (node >= 0) {
        const TColumnNode& n = choice_.Valgte()[static_cast<size_t>(node)];
        if (child >= 0)
            detail_ = n.Children[static_cast<size_t>(child)];
        else if (n.Kind == TColumnNode::Column)
            detail_ = n.Definition;
    }
    // The definition is kept aside while detail_ is 0 and is put back at the end. A return in
    // between would leave the panel showing a column whose edits are no longer stored.
    const int shown = detail_;
    detail_ = 0; // the edits below are filled, not changed by the user
    iSojleBredde->setVisible(shown > 0);
    iSojleBredde->SetText(shown > 0 ? QString::number(choice_.Detail(shown).Width) : QStringLiteral("0"));
    // Null when no column is shown. The tests below look at app first, so limits and fixed can be
    // true only when app may be dereferenced.
    const TKvGridColumnApp* app = shown > 0 ? &choice_.App(shown) : nullptr;
    const bool own = app != nullptr && app->OwnLimits;
    const bool limits = own && app->EditType == 'R';
    for (TKvReal* edit : {rNormMax, rNormMin}) {
        edit->setVisible(limits);
        if (!limits)
            continue;
        // The edits are reused from column to column, so number format and range are set anew each
        // time. The edit's norm range is opened to the whole absolute range, because the value
        // typed here is itself the norm limit.
        edit->SetKvPrecision(app->EditPrecision);
        edit->SetKvNoOfDecimals(app->EditDecimal);
        edit->SetKvAbsMin(app->AbsMin);
        edit->SetKvAbsMax(app->AbsMax);
        edit->SetKvNormMin(app->AbsMin);
        edit->SetKvNormMax(app->AbsMax);
    }
    if (limits) {
        rNormMax->SetValue(choice_.Detail(shown).NormMax);
        rNormMin->SetValue(choice_.Detail(shown).NormMin);
    }
    const bool fixed = own && (app->EditType == 'N' || app->EditType == 'I');
    for (TKvIntegerFix* edit : {ifNormMax, ifNormMin}) {
        edit->setVisible(fixed);
        if (!fixed)
            continue;
        // Ten to the number of decimals: two decimals give 100, so an absolute maximum of 99.99
        // becomes 9999 in the edit. Without decimals the scale is 1.
        const double scale = std::pow(10.0, app->EditDecimal);
        // Format and limits change together between the two SetLimitUpdate calls. The value
        // follows after them, so it is never set against the limits of the column shown before.
        edit->SetLimitUpdate(true);
        edit->SetKvPrecision(app->EditPrecision);
        edit->SetKvNoOfDecimals(app->EditDecimal);
        edit->SetKvAbsMin(Scaled(app->AbsMin, scale));
        edit->SetKvAbsMax(Scaled(app->AbsMax, scale));
        edit->SetKvNormMin(Scaled(app->AbsMin, scale));
        edit->SetKvNormMax(Scaled(app->AbsMax, scale));
        edit->SetLimitUpdate(false);
        edit->SetValue(Scaled(edit == ifNormMax ? choice_.Detail(shown).NormMax : choice_.Detail(shown).NormMin,
                              scale));
    }
    // The check boxes are hidden for columns that do not offer the setting. SetChecked may set off
    // OnChange, which does nothing while detail_ is 0.
    chbVisEnhed->setVisible(app != nullptr && app->HasUnit);
    chbVisEnhed->SetChecked(shown > 0 && choice_.Detail(shown).ShowUnit);
    chbOmitField->setVisible(app != nullptr && app->OmitAllowed);
    chbOmitField->SetChecked(shown > 0 && choice_.Detail(shown).Omit);
    // From here on the handlers store again, now for the column on display.
    detail_ = shown;
}

// The choice judges the value, and nullopt stands for a missing limit. The refusal is shown here,
// so the exit handlers only need to see whether the returned text is empty.
std::string TEditColsDlg::TakeLimit(bool max, std::optional<double> value) {
    const std::string error = max ? choice_.SetNormMax(detail_, value) : choice_.SetNormMin(detail_, value);
    if (!error.empty())
        KvError(error);
    return error;
}

// ---- key figures

TEditKeysDlg::TEditKeysDlg(QWidget* owner, QWidget* handle, TKvKeyNumberArray& numbers)
    : TChoicePage(owner, handle), choice_(numbers) {
    setObjectName(QStringLiteral("EditKeysDlg"));
    setWindowTitle(QStringLiteral("Nøgletalsopsætning"));
    SetHelpContext(0xF0F30000u);
    // A moved key figure is found again by its group and its place in that group.
    WireChoiceButtons(choice_, [](const TKeyNodeRef& moved) { return std::pair{moved.group, moved.figure}; });
    Fill();
}

void TEditKeysDlg::Fill() {
    const auto fill = [](TKvTreeView* tree, const TKeyTree& groups) {
        tree->clear();
        for (const TKeyGroupNode& group : groups) {
            auto* item = new QTreeWidgetItem(tree, {Q(group.Title)});
            for (const TKeyFigureNode& figure : group.Figures)
                new QTreeWidgetItem(item, {Q(figure.Title)});
            item->setExpanded(true);
        }
    };
    fill(tvwMulige, choice_.Mulige());
    tvwMulige->sortItems(0, Qt::AscendingOrder);
    // The chosen tree is not sorted, since its order is the user's own and is what the move
    // buttons change.
    fill(tvwValgte, choice_.Valgte());
    UpdateButtons();
}

// Asks the choice about the selected position; with nothing selected that is {-1, -1}.
void TEditKeysDlg::UpdateButtons() {
    const auto [node, child] = Selected(tvwValgte);
    btnFlytop->setEnabled(choice_.CanMoveUp({node, child}));
    btnFlytned->setEnabled(choice_.CanMoveDown({node, child}));
}

// ---- filters

TFilterDlg::TFilterDlg(QWidget* owner, QWidget* handle, TKvGridColumnArray& columns)
    : TKvChildForm(owner, handle), columns_(columns) {
    setObjectName(QStringLiteral("FilterDlg"));
    setWindowTitle(QStringLiteral("Filterspecificering"));
    SetHelpContext(0xF0F20000u);
    resize(602, 325);
    auto* all = Make<TKvLabel>(this, "lblAlleSojler", {8, 4, 200, 16});
    all->SetCaption(QStringLiteral("Alle søjler:"));
    auto* with = Make<TKvLabel>(this, "lblSojlerMedFilter", {300, 4, 200, 16});
    with->SetCaption(QStringLiteral("Søjler med filter:"));
    tvwAlleSojler = Make<TKvTreeView>(this, "tvwAlleSojler", {8, 22, 280, 250});
    tvwAlleSojler->setHeaderHidden(true);
    tvwAlleSojler->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwAlleSojler->SetHelpContext(1);
    lblSojlenavn = Make<TKvLabel>(this, "lblSojlenavn", {8, 278, 280, 16});
    lblSojlenavn->setVisible(false); // until a column is chosen
    ftFilter = Make<TKvFreeText>(this, "ftFilter", {8, 296, 280, 21});
    ftFilter->SetMaxNumberChar(255);
    ftFilter->setMaxLength(255);
    ftFilter->SetHelpContext(3);
    ftFilter->setVisible(false);
    lbSojlerMedFilter = Make<TKvListBox>(this, "lbSojlerMedFilter", {300, 22, 294, 250});
    lbSojlerMedFilter->setSortingEnabled(true);
    lbSojlerMedFilter->SetHelpContext(2);
    // Working copies of the filter texts, with definition j at index j - 1. Typing changes only
    // these; the columns keep their filters until ApplyFilters.
    for (int j = 1; j <= columns_.Count(); ++j)
        filters_.push_back(columns_.GetItem(j).Usr.Filter);
    // One node per column, under its super caption.
    QTreeWidgetItem* group = nullptr;
    int groupOf = -1;
    for (int j = 1; j <= columns_.Count(); ++j) {
        const TKvGridColumnApp& app = columns_.GetItem(j).App;
        // A column goes under a group node only if a direct neighbour has the same SuperGroup.
        // With groups 1, 2, 2, 3 the second and third columns share a node while the first and
        // last stand alone at the top level. The tests on j come first and keep GetItem within
        // 1..Count.
        const bool run = (j > 1 && columns_.GetItem(j - 1).App.SuperGroup == app.SuperGroup) ||
                         (j < columns_.Count() && columns_.GetItem(j + 1).App.SuperGroup == app.SuperGroup);
        QTreeWidgetItem* item;
        if (run) {
            // The first column of a run creates the node and gives it its caption; the following
            // ones join it.
            if (group == nullptr || groupOf != app.SuperGroup) {
                group = new QTreeWidgetItem(tvwAlleSojler, {Q(app.SuperCaption)});
                groupOf = app.SuperGroup;
            }
            item = new QTreeWidgetItem(group, {Q(app.Caption.empty() ? app.Name : app.Caption)});
            group->setExpanded(true);
        } else {
            // Ends the run. With groups 2, 2, 3, 2, 2 the last two columns get a node of their own
            // instead of joining the first.
            group = nullptr;
            item = new QTreeWidgetItem(tvwAlleSojler, {Q(ColumnTitle(app))});
        }
        // The definition is stored on the item because the sorting below breaks the link between
        // position and definition. Group nodes carry no number and read as 0.
        item->setData(0, Qt::UserRole, j);
    }
    tvwAlleSojler->sortItems(0, Qt::AscendingOrder);
    connect(tvwAlleSojler, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                const int j = current != nullptr ? current->data(0, Qt::UserRole).toInt() : 0;
                // Nothing to do when the item stands for the column already being edited, or when
                // a group node is picked while none is.
                if (j == editing_)
                    return;
                if (!SelectColumn(j)) {
                    // The refused text stays in the edit, so the tree steps back to the item it
                    // belongs to. The blocker keeps that step from calling this handler again.
                    const QSignalBlocker block(tvwAlleSojler);
                    tvwAlleSojler->setCurrentItem(previous);
                }
            });
    connect(ftFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only a real change by the user voids the earlier verdict. SelectColumn sets the text
        // while editing_ is 0, so loading a column's filter neither stores anything nor asks for a
        // new check.
        if (editing_ > 0 && text.toStdString() != filters_[static_cast<size_t>(editing_ - 1)]) {
            filters_[static_cast<size_t>(editing_ - 1)] = text.toStdString();
            validated_ = valid_ = false;
        }
    });
    // Qt sends this on Enter and when the edit loses the focus. The result is not needed here, as
    // a refusal shows its own message and takes the focus back.
    connect(ftFilter, &QLineEdit::editingFinished, this, [this] { CheckFilterText(); });
    FillList();
}

KvParam TFilterDlg::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_HIDDENSECONDS)
        return 0;
    return TKvChildForm::Perform(msg, wParam, lParam);
}

// The order matters: the current text is checked while editing_ still names its column, then
// editing_ goes to 0 so that the SetText calls are not stored, and only at the end does it name
// the new column. Without the 0, clearing the edit would erase the filter of the column just left.
bool TFilterDlg::SelectColumn(int definition) {
    if (!CheckFilterText())
        return false;
    editing_ = 0;
    // A group node, arriving as 0, or a column that cannot be filtered is an accepted choice too:
    // the edit is emptied and hidden and the answer is true.
    if (definition < 1 || definition > columns_.Count() || !columns_.GetItem(definition).App.Filterable) {
        lblSojlenavn->SetCaption(QString());
        lblSojlenavn->setVisible(false);
        ftFilter->setVisible(false);
        ftFilter->SetText(QString());
        return true;
    }
    const TKvGridColumnApp& app = columns_.GetItem(definition).App;
    lblSojlenavn->SetCaption(Q(Format(Translate("¤1 Filter for %0:s:"), {ColumnTitle(app)})));
    lblSojlenavn->setVisible(true);
    ftFilter->SetText(Q(filters_[static_cast<size_t>(definition - 1)]));
    ftFilter->setVisible(true);
    editing_ = definition;
    return true;
}

// Works from two flags. A valid text passes at once, a text already found faulty is refused
// without a second message, and a changed text, with both flags false, is checked now.
bool TFilterDlg::CheckFilterText() {
    if (editing_ <= 0 || valid_)
        return valid_;
    if (!validated_) {
        // Set before the message is shown, so that a further call while the box takes the focus
        // does not check again and open another.
        validated_ = true;
        const TKvGridColumnApp& app = columns_.GetItem(editing_).App;
        const std::string error = FilterTextError(filters_[static_cast<size_t>(editing_ - 1)], app.BaseType,
                                                  app.BasePrecision, app.BaseDecimal);
        valid_ = error.empty();
        if (!valid_)
            KvError(error);
        else
            FillList();
    }
    if (!valid_)
        ftFilter->setFocus();
    return valid_;
}

// Rebuilds the whole list from the working texts, so it shows filters that are not yet in the
// columns. A caption "Netto" under "Pris" with the filter ">5" gives "Pris, Netto", a tab and
// ">5".
void TFilterDlg::FillList() {
    lbSojlerMedFilter->clear();
    for (int j = 1; j <= columns_.Count(); ++j) {
        const TKvGridColumnApp& app = columns_.GetItem(j).App;
        const std::string& filter = filters_[static_cast<size_t>(j - 1)];
        if (filter.empty() || !app.Filterable)
            continue;
        const std::string caption = app.Caption.empty() ? app.Name : app.Caption;
        lbSojlerMedFilter->AddItem(
            Q(app.SuperCaption + (caption.empty() ? "" : ", " + caption) + "\t" + filter), j);
    }
}

// Does not check the texts, so CheckFilterText has to accept the current one first. Columns that
// cannot be filtered keep their filter and do not count as changed.
bool TFilterDlg::ApplyFilters() {
    bool changed = false;
    for (int j = 1; j <= columns_.Count(); ++j) {
        TKvGridColumn& c = columns_.GetItem(j);
        if (!c.App.Filterable)
            continue;
        // The comparison must come before the assignment below, which makes the two texts equal.
        // Once true, changed stays true for the remaining columns.
        changed = changed || c.Usr.Filter != filters_[static_cast<size_t>(j - 1)];
        c.Usr.Filter = filters_[static_cast<size_t>(j - 1)];
    }
    return changed;
}

} // namespace kv
