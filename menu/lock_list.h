// The lock list: every row of the lock register, which a super user may delete.
#pragma once

#include <vector>

#include "framework/forms/kv_popup_dialogs.h"
#include "menu/lock_register.h"

namespace kv {

class ODBCdbCl;
class TKvButton;
class TKvGridColumnArray;
class TKvMenuItem;
class TKvPopupMenu;
class TKvTableGrid;

// A display row: the register's row, its module's name and its subject's text.
#pragma pack(push, 4)
struct TLockDisplayRow {
    TLockRow Lock;
    char ModuleName[21];
    char SubjectText[11];
};
#pragma pack(pop)

// The translated name of a subject letter; empty for a letter of none of the six subjects.
std::string LockSubjectText(char subject);
// The module key of a lock's module number; the number itself outside the module table.
std::string LockModuleName(int32_t module);

class TTAdgangliste : public TKvModalPopupDialog {
    Q_OBJECT

public:
    TTAdgangliste(QWidget* owner, ODBCdbCl& menuDb);
    // Ends the form's life here, so that ExitForm runs while the list is whole.
    ~TTAdgangliste() override;

    TKvTableGrid* Grid() const { return grid_; }
    TKvButton* Button(const char* name) const;
    TKvMenuItem* PopupItem(const char* name) const;
    const std::vector<TLockDisplayRow>& Rows() const { return rows_; }

    void Activated(bool active, bool first) override;
    // The setups of the grid go back to the user's settings file.
    void ExitForm() override;
    void btnSletClick();
    void btnRefreshClick();

private:
    void ReadRegister();
    void DefineColumns(TKvGridColumnArray& gca);

    ODBCdbCl& menuDb_;
    std::vector<TLockDisplayRow> rows_;
    TKvTableGrid* grid_ = nullptr;
    TKvPopupMenu* popup_ = nullptr;
};

} // namespace kv
