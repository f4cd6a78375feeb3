// The area-and-production page: crops, soil types or designated areas in the grid, and beside it
// the period's area balance, irrigable area and production key figures, each stored as it is
// typed and the balance checked as an edit is left.
#pragma once

#include <array>

#include "evledger/registration/areal_balance.h"
#include "evledger/registration/pages/subject_page.h"

namespace kv {

class TdmArealOgProduktion;
class TdmNormerAndet;
class TKvEdit;

class TfrmArealOgProduktion : public TSubjectPage {
    Q_OBJECT

public:
    TfrmArealOgProduktion(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, TdmArealOgProduktion& dm,
                          TdmNormerAndet& norms, int treeNode);

    // The edit of a figure of the balance (edtDyrketAreal ... edtMaelkeydelse).
    TKvEdit* Edit(TArealBalance::TEdit edit) const { return edits_[edit]; }
    TArealBalance& Balance() { return balance_; }
    // The area row's pending changes stored (the report asks before it reads the areas).
    void actOpdaterArealer();
    // The shown list's named setups: one per list, none for the designated areas.
    int SetupId() override { return list_; }
    void Activated(bool active, bool first) override;

    static constexpr int DesignatedAreas = 2;
    static constexpr std::uint32_t GridHelpContext = 13;

protected:
    void ShowSubject(int subject) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The panel of the edits.
    QWidget* BuildEdits();
    // The balance's value into its edit; the page's own text stores nothing.
    void ShowBalance(TArealBalance::TEdit edit);
    // The list's own setup, bound to the main form's setup box while the page is active.
    void BindListSetup();

    TdmArealOgProduktion& dm_;
    TdmNormerAndet& norms_;
    TArealBalance balance_;
    std::array<TKvEdit*, TArealBalance::EditCount> edits_{};
    // Values the page puts into its edits are not the user's: they store nothing.
    bool loading_ = false;
    bool active_ = false;
    int list_ = 0;
};

} // namespace kv
