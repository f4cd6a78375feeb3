// A registration page over one area's lines and its period totals: the lines in the grid, the
// totals in the consequence table below, refreshed after every stored or deleted line.
#pragma once

#include <functional>
#include <string>

#include "evledger/shell/forms/child_detail_form.h"

namespace kv {

// The design help context of the registration pages; a page adds 100 per tree node.
inline constexpr std::uint32_t RegistrationHelpContext = 11200000;
std::uint32_t AreaHelpContext(std::uint32_t design, int treeNode);

class TAreaKonsPage : public TKvChildDetailKonsForm {
    Q_OBJECT

public:
    // updateKons recomputes the area's totals (its module's actUpdateKons).
    TAreaKonsPage(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, const std::string& name,
                  TClientDataSet& detail, TClientDataSet& kons, std::function<void()> updateKons,
                  int treeNode);

    // The follow-up of a deleted line: the totals recomputed and shown.
    void ExtraDeleteAction() override;

protected:
    // Closes the dataset when it is open; a failure is shown, not raised, so the next one still closes.
    void CloseShowingFailure(TClientDataSet& c);

    TClientDataSet& detailCds_;
    TClientDataSet& konsCds_;
    std::function<void()> updateKons_;
};

} // namespace kv
