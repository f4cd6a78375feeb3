// The three pages of the work-block setup: columns ("Søjle"), filters ("Filter") and key figures
// ("Nøgletal"), each a child form over the copy the dialog hands it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "framework/forms/kv_child_form.h"
#include "framework/setups/column_choice.h"
#include "framework/setups/key_figure_choice.h"

class QTreeWidgetItem;

namespace kv {

class TKvButton;
class TKvCheckBox;
class TKvFreeText;
class TKvIntegerFix;
class TKvReal;
class TKvLabel;
class TKvListBox;
class TKvTreeView;

// Two trees with the choose buttons between them and the move buttons beside "Valgte".
class TChoicePage : public TKvChildForm {
    Q_OBJECT

public:
    TChoicePage(QWidget* owner, QWidget* handle);

    TKvTreeView* tvwMulige;
    TKvTreeView* tvwValgte;
    TKvButton* btnVaelgEen;
    TKvButton* btnVaelgAlle;
    TKvButton* btnFravaelgEen;
    TKvButton* btnFravaelgAlle;
    TKvButton* btnFlytop;
    TKvButton* btnFlytned;

    // The page is never freed by the resource timer.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    // The selected node of a tree: top-level index and child index (-1 for a top-level node).
    static std::pair<int, int> Selected(TKvTreeView* tree);
    static void Select(TKvTreeView* tree, int node, int child);
    virtual void Fill() = 0;
    virtual void UpdateButtons() = 0;
    // The six buttons between the trees act on choice and fill the page again; a moved entry
    // stays selected, at the node and child that place gives of it.
    template <class Choice, class Place> void WireChoiceButtons(Choice& choice, Place place);
};

class TEditColsDlg : public TChoicePage {
    Q_OBJECT

public:
    TEditColsDlg(QWidget* owner, QWidget* handle, TKvGridColumnArray& columns);
    TColumnChoice& Choice() { return choice_; }
    TKvFreeText* iSojleBredde;
    // The norm limits of a column with its own limits: real columns in real edits, fixed-point
    // columns ('N', 'I') in integer edits of their scaled value.
    TKvReal* rNormMax;
    TKvReal* rNormMin;
    TKvIntegerFix* ifNormMax;
    TKvIntegerFix* ifNormMin;
    TKvCheckBox* chbVisEnhed;
    TKvCheckBox* chbOmitField;
    // The column whose details the panel shows; 0 for none.
    int DetailColumn() const { return detail_; }
    // The trees into the columns.
    void BuildColInfoFromTree() { choice_.WriteBack(); }

private:
    void Fill() override;
    void UpdateButtons() override;
    void ShowDetail();
    // Stores a norm limit the user left; the refusal's text when it may not be left.
    std::string TakeLimit(bool max, std::optional<double> value);
    TColumnChoice choice_;
    int detail_ = 0;
};

class TEditKeysDlg : public TChoicePage {
    Q_OBJECT

public:
    TEditKeysDlg(QWidget* owner, QWidget* handle, TKvKeyNumberArray& numbers);
    TKeyFigureChoice& Choice() { return choice_; }
    void BuildKeyInfoFromTree() { choice_.WriteBack(); }
    bool KeysChanged() const { return choice_.Changed(); }

private:
    void Fill() override;
    void UpdateButtons() override;
    TKeyFigureChoice choice_;
};

class TFilterDlg : public TKvChildForm {
    Q_OBJECT

public:
    TFilterDlg(QWidget* owner, QWidget* handle, TKvGridColumnArray& columns);

    TKvTreeView* tvwAlleSojler;
    TKvFreeText* ftFilter;
    TKvListBox* lbSojlerMedFilter;
    TKvLabel* lblSojlenavn;

    // The text being edited must keep the filter rule: a fault is shown once (an error box) and
    // keeps the focus in the edit until the text changes.
    bool CheckFilterText();
    // The texts into the columns' filters; whether any changed.
    bool ApplyFilters();
    // Picks the column of definition j for editing (false when the current text is refused).
    bool SelectColumn(int definition);

    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

private:
    void FillList();
    TKvGridColumnArray& columns_;
    std::vector<std::string> filters_; // by definition, UTF-8
    int editing_ = 0;
    bool validated_ = true;
    bool valid_ = true;
};

} // namespace kv
