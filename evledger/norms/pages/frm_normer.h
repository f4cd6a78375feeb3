// The "Tabeller" banner page: a note book of the crop, livestock and other norm pages and the
// translation tables, on which users keep the norm tables.
#pragma once

#include <functional>
#include <memory>

#include "evledger/norms/norm_page.h"
#include "framework/forms/kv_child_form.h"

namespace kv {

class TKvComboBox;
class TKvBasisForm;
class TKvHeader;
class TKvLabel;
class TKvNoteBook;
class TdmEvMain;

struct TNormerHost {
    // The tool bar's period buttons and period box.
    std::function<void(bool enabled)> SetPeriodControlsEnabled;
    // The tool bar's work-block setup box.
    std::function<void(bool enabled)> SetSetupChooserEnabled;
    // The grid page that shows the page's table; empty: the page shows its chooser alone.
    std::function<QWidget*(TNormPage& page, QWidget* parent)> GridPage;
    // Another table was chosen: the grid page shows it from now on.
    std::function<void(QWidget* grid, TNormPage& page)> TableChanged;
    // The translation tables' page (TfrmOversaetTabel) in the note book owner; empty: the page
    // stays empty.
    std::function<QWidget*(QWidget* owner, QWidget* parent)> TranslationPage;
    // Gives a page form its menu of the main form's actions, by the menu's name
    // ("mnuIndtastData"); the form merges it into the main menu while it is active.
    std::function<void(TKvBasisForm& form, const char* menuName)> BuildMenu;
};

// One norm page: the table chooser above the grid page of the chosen table.
class TfrmNormerSide : public TKvChildForm {
    Q_OBJECT

public:
    TfrmNormerSide(QWidget* owner, QWidget* parentWindow, TNormPageKind kind, TNormModuleSet norms,
                   TEvSession& session, TdmEvMain& dm, TNormerHost& host);

    TKvLabel* lblGruppe;
    TKvComboBox* cbxNormer;
    QWidget* Grid() const { return grid_; }
    TNormPage& Page() { return page_; }

    // The chooser's choice: a refused switch puts the chooser back.
    void ChooserChanged();
    void Activated(bool active, bool first) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The grid page fills the page below the chooser.
    void PlaceGrid();

    TNormPage page_;
    TNormerHost& host_;
    QWidget* grid_ = nullptr;
};

class TfrmNormer : public TKvChildForm {
    Q_OBJECT

public:
    TfrmNormer(QWidget* owner, QWidget* parentWindow, TEvSession& session, TNormModuleSet norms,
               TdmEvMain& dm, TNormerHost& host);
    ~TfrmNormer() override;

    TKvHeader* hdrNormer;
    TKvNoteBook* nbNormer;

    TfrmNormerSide* CropPage() const { return pages_[0]; }
    TfrmNormerSide* LivestockPage() const { return pages_[1]; }
    TfrmNormerSide* OtherPage() const { return pages_[2]; }

    void FormShow();
    void FormHide();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TEvSession& session_;
    TdmEvMain& dm_;
    TNormerHost& host_;
    TfrmNormerSide* pages_[3] = {nullptr, nullptr, nullptr};
};

} // namespace kv
