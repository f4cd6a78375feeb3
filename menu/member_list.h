// The member list: the members of the menu database in a table grid, created, copied, edited and
// deleted through the start dialog's member table, and on a workstation the members selected
// for the user.
#pragma once

#include <string>
#include <vector>

#include "framework/core/me_records.h"
#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

class ODBCdbCl;
class TDBBuffer;
class TKvGridColumnArray;
class TKvButton;
class TKvMenuItem;
class TKvPopupMenu;
class TKvTableGrid;
class TModuleManager;

// A display row: the member's table row and whether it is selected ("J" or "N").
#pragma pack(push, 4)
struct TMemberDisplayRow {
    TMEMedlem Member;
    char Udvalgt[2];
};
#pragma pack(pop)

class TTMedlemliste : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // memberTable is the start dialog's; initials are the user's (UTF-8); currentMember is the
    // start dialog's member (CurrentMemberExchange), replaced when it is edited; menuDb holds the
    // lock register (nullptr: no locks); modules are the ones the menu started (nullptr: none).
    TTMedlemliste(QWidget* owner, TDBBuffer& memberTable, ODBCdbCl* menuDb, const std::string& initials,
                  TMEMedlem& currentMember, const TModuleManager* modules = nullptr);
    // Ends the form's life here, so that ExitForm runs while the list is whole.
    ~TTMedlemliste() override;

    bool CurrentMemberEdited() const { return currentMemberEdited_; }
    // The member number of the current row (UTF-8); empty without one.
    std::string CurrentMemberNo();

    TKvTableGrid* Grid() const { return grid_; }
    TKvButton* Button(const char* name) const;
    TKvMenuItem* PopupItem(const char* name) const;
    const std::vector<TMemberDisplayRow>& Rows() const { return rows_; }
    bool ShowSelectedOnly() const { return showSelectedOnly_; }
    int UdvalgtColumn() const { return udvalgtColumn_; }

    void Activated(bool active, bool first) override;
    // The member selection file is written when the dialog goes.
    void ExitForm() override;

    void btnOpretClick() { CreateOrCopy(false); }
    void btnKopierClick() { CreateOrCopy(true); }
    void btnRedigerClick();
    void btnSletClick();
    void btnVisUdvalgteClick();
    void SelectAll(bool selected);

private:
    void FillRows();
    void DefineColumns(TKvGridColumnArray& gca);
    void ReadyData();
    void CreateOrCopy(bool copy);
    // Inserts memberEdit_ into the table and the display; false after the table's error.
    bool Insert();
    void Resort();
    TMemberDisplayRow* CurrentRow();
    void WriteMemberSelection();

    TDBBuffer& memberTable_;
    ODBCdbCl* menuDb_;
    const TModuleManager* modules_;
    std::string initials_;
    TMEMedlem& currentMember_;
    bool currentMemberEdited_ = false;
    bool showSelectedOnly_ = true;
    bool noSelectionFile_ = false;
    int currentIndex_ = 0;
    TMEMedlem memberEdit_{};
    std::vector<TMemberDisplayRow> rows_;
    TKvTableGrid* grid_ = nullptr;
    TKvPopupMenu* popup_ = nullptr;
    int udvalgtColumn_ = 0; // its definition number; 0 when the column is left out
};

} // namespace kv
