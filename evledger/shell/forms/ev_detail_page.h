// What the main form asks of the grid page that has the user's focus (its ActiveDetailForm): the
// line commands, storing, the view switches and the page's own extra commands.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class IEvDetailPage {
public:
    virtual ~IEvDetailPage() = default;
    // The page has a dataset and a grid.
    virtual bool HasDatasetAndGrid() const = 0;
    // Writes the open editor and stores the grid's pending row; false when refused.
    virtual bool PostRow() = 0;
    // Posts the row and applies the dataset; true when everything was stored.
    virtual bool SaveDetail() = 0;
    // Deletes the current line after the question; false when the database kept it (shown).
    virtual bool DeleteCurrentLine() = 0;
    virtual void UndoCurrentRow() = 0;
    virtual void NewNormFromCurrentRow() = 0;
    virtual void ApplyBasisValue() = 0;
    // The page's area module has a basis value for the current line ("&Basisværdi" enabled).
    virtual bool OffersBasisValue() const = 0;
    virtual void CopyFromPreviousPeriod() = 0;
    virtual void SetShowNormSymbols(bool show) = 0;
    virtual void SetShowUnits(bool show) = 0;
    // The drop-down lists are built again (their order follows the list option).
    virtual void ResetDropDownCache() = 0;
    // The field clipboard of the grid: whether the current cell allows it, and the operation.
    virtual bool CanCutField() = 0;
    virtual bool CanCopyField() = 0;
    virtual bool CanPasteField() = 0;
    virtual void CutField() = 0;
    virtual void CopyField() = 0;
    virtual void PasteField() = 0;
    // The page's own delete action run after DeleteCurrentLine; nothing by default.
    virtual void ExtraDeleteAction() {}
    // The hint windows the page shows beside its controls are closed (before a menu or one of the
    // main form's commands takes the user elsewhere); nothing by default.
    virtual void HideHints() {}
    // A main-form command that only some pages carry out ("actOvfFoderIndkTilOpfodret"): whether
    // this page offers it now, and running it.
    virtual bool OffersCommand(const std::string& action) const {
        (void)action;
        return false;
    }
    virtual void RunCommand(const std::string& action) { (void)action; }
    // The page's datasets are closed and opened again (around printing).
    virtual void CloseDatasets() = 0;
    virtual void OpenDatasets() = 0;
    virtual std::uint32_t PageHelpContext() const = 0;
    // The page's form name ("frmRegistreringBesaetning").
    virtual std::string PageName() const = 0;
};

} // namespace kv
