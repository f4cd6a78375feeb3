// The generic pages of the areas without a page of their own: the Detail lines or the Sum lines
// of the area with its Kons row, picked by the area number from the areas' table, and the
// two-page container of the areas that have both.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "evledger/shell/forms/child_detail_form.h"

namespace kv {

class TKvNoteBook;

// A norm list of a page's drop-downs in its two orders: by name when the main form's
// "Lister sorteret alfabetisk" is on, else by norm level.
struct TListOrder {
    TClientDataSet* Norms = nullptr;
    // The column whose list it is ("lf_kfd_kode_parti"); empty: every column.
    std::string Field;
    std::string Alfa = "idx_alfa";
    std::string Niveau = "idx_niveau";
};

// What an area gives the generic pages; an area registers itself as it comes.
struct TDetailSumArea {
    TClientDataSet* Detail = nullptr;
    TClientDataSet* Sum = nullptr;
    TClientDataSet* Kons = nullptr;
    // Run after a line was deleted on the page; empty: the area recomputes by itself.
    std::function<void()> UpdateKons;
    // The module's basis value of the Detail line being edited; empty: the area has none.
    std::function<void()> BasisVaerdi;
    // Run as the Detail page opens its datasets (a once-per-period notice).
    std::function<void()> OnDetailOpen;
    // The Detail page closes its lines and totals before it opens them, so that it reads them on
    // the current period even when another part left them open.
    bool ReadDetailAgain = false;
    // Run before each drop-down of the Sum page (narrows a norm list).
    std::function<void()> BeforeSumDropDown;
    // The norm lists the Detail and the Sum page order before each drop-down.
    std::vector<TListOrder> DetailLists, SumLists;
    // The main form's command that replaces the area's lines by those of its purchases, offered
    // while either page shows the area; the take-over answers true when it was done.
    std::string TakeOverAction;
    std::function<bool()> TakeOver;
};

class TDetailSumAreas {
public:
    void Register(int areaNo, TDetailSumArea area) { areas_[areaNo] = std::move(area); }
    // Null for an area that has not registered.
    const TDetailSumArea* Find(int areaNo) const;

private:
    std::map<int, TDetailSumArea> areas_;
};

// The Detail (sum false) or Sum page of an area; an unknown area shows the empty placeholder.
class TfrmDetailSumKons : public TKvChildDetailKonsForm {
    Q_OBJECT

public:
    TfrmDetailSumKons(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, const TDetailSumAreas& areas,
                      int areaNo, bool sum, int treeNode);
    void ExtraDeleteAction() override;
    bool OffersCommand(const std::string& action) const override;
    void RunCommand(const std::string& action) override;

private:
    // Puts the area's norm lists behind column idxNo in the order the list option asks for.
    void OrderLists(int idxNo);

    const TDetailSumArea* area_;
    bool sum_;
};

class TfrmDetailKons : public TfrmDetailSumKons {
    Q_OBJECT

public:
    TfrmDetailKons(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, const TDetailSumAreas& areas,
                   int areaNo, int treeNode)
        : TfrmDetailSumKons(main, owner, parentWindow, areas, areaNo, false, treeNode) {}
};

class TfrmSumKons : public TfrmDetailSumKons {
    Q_OBJECT

public:
    TfrmSumKons(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, const TDetailSumAreas& areas,
                int areaNo, int treeNode)
        : TfrmDetailSumKons(main, owner, parentWindow, areas, areaNo, true, treeNode) {}
};

class TfrmRegistreringDetailSum : public TKvChildForm {
    Q_OBJECT

public:
    TfrmRegistreringDetailSum(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                              const TDetailSumAreas& areas, int areaNo, int treeNode);

    TKvNoteBook* nbpDetailSum;
    // "Sum" (1) when the area has no lines but has group sums, else "Detail" (0).
    static int FirstSubPage(const TDetailSumArea* area);
    TfrmDetailKons* DetailPage() const { return detail_; }
    TfrmSumKons* SumPage() const { return sum_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TfrmDetailKons* detail_ = nullptr;
    TfrmSumKons* sum_ = nullptr;
};

} // namespace kv
