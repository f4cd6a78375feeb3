// The start dialog ("Administration"): sign-on of a user, the work level and the member, the two
// start-up options, and the doors to the administration dialogs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "datalayer/buffers/db_buffer.h"
#include "framework/forms/kv_popup_dialogs.h"
#include "menu/popup_data.h"

namespace kv {

class TKvButton;
class TKvCheckBox;
class TKvComboBox;
class TKvFreeText;
class TKvGroupPanel;
class TKvLabel;
class TKvMainMenu;
class TKvMenu;
class TKvRadioButton;
class TAdgang;
struct TAdminDialogs;

// The dialog's answers: something was changed, nothing was. "Luk" without a complete sign-on
// ends the dialog with neither (EndRequested).
inline constexpr int StartChanged = 1;
inline constexpr int StartUnchanged = 5;

// The focus requests of the callers (the mode value mod 100).
enum TStartFocus : int { sfNone = 0, sfUser = 1, sfLevel = 2, sfMember = 3 };

class TStart_Popup : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // Edits data in place; reads every member of the menu database at once.
    TStart_Popup(TKvMenu& menu, int focusRequest, TPopupData& popupData);
    ~TStart_Popup() override;

    void Activated(bool active, bool first) override;

    int FocusRequest() const { return focusRequest_; }
    TKvMenu& Menu() const { return menu_; }
    TPopupData& CallerData() const { return callerData_; }
    // Every MENUDB_MEDLEM row, in the order read; the member list edits the members through it.
    TDBBuffer& MemberBuffer() { return *memberBuffer_; }
    // "Luk" was pressed without a complete sign-on, or a restore replaced the files the menu's
    // records came from: the menu is to end.
    bool EndRequested() const { return endRequested_; }
    bool UserDirty() const { return userDirty_; }

    TKvComboBox* cmbBruger = nullptr;
    TKvFreeText* ftBrugernavn = nullptr;
    TKvRadioButton* rbMedlemsniveau = nullptr;
    TKvComboBox* cmbMedlem = nullptr;
    TKvComboBox* cmbMedlemsnavn = nullptr;
    TKvRadioButton* rbVejlederniveau = nullptr;
    TKvRadioButton* rbLandsniveau = nullptr;
    TKvButton* btnadgang = nullptr;
    TKvButton* btnBruger = nullptr;
    TKvButton* btnMedlem = nullptr;
    TKvButton* btnIndlaes = nullptr;
    TKvButton* btnUdlaes = nullptr;
    TKvCheckBox* chbLogin = nullptr;
    TKvCheckBox* chbHovedmenu = nullptr;
    TKvButton* btnLuk = nullptr;
    TKvButton* KvHelp = nullptr;
    TKvMainMenu* mmnuAdministation = nullptr;

    // The handlers, public so that a test or the menu can run them as a click does.
    void cmbBrugerChange();
    void cmbMedlemChange();
    void cmbMedlemsnavnChange();
    void rbMedlemsniveauChange();
    void rbVejlederniveauChange();
    void rbLandsniveauChange();
    void btnBrugerClick();
    void btnMedlemClick();
    void btnIndlaesClick();
    void btnUdlaesClick();
    void btnadgangClick();
    void btnLukClick();

private:
    void BuildForm();
    const TAdminDialogs& Dialogs() const;
    void FillUserCombo();
    void FillMemberCombos();
    void ShowUserSettings();
    void EnableLevelControls(bool signedOn);
    void EnableButtons(bool signedOn);
    void SaveUserRecord();
    void StoreUserDatabase();
    // The cmbMedlem item of a member number (compared ignoring case); -1 when none.
    int FindMemberItem(const std::string& memberNo) const;
    void SelectDefaultMember();
    bool TakeMemberRow(int row);
    void RunUnderDatabaseLock(const char* type, const char* refusedText, const std::function<void()>& dialog);
    // True, after saying so, while a module the menu started still runs.
    bool RefusedWhileAModuleRuns(const char* refusal) const;
    std::unique_ptr<TAdgang> MenuLock(char subject, const char* type) const;

    TKvMenu& menu_;
    int focusRequest_;
    TPopupData& callerData_;
    TPopupData snapshot_;
    bool userDirty_ = false;
    bool loading_ = false;
    bool endRequested_ = false;
    std::unique_ptr<TDBBuffer> memberBuffer_;
};

// The member number of a member combo's item text: the part before the first TAB, empty when
// there is none.
std::string NumberPart(const std::string& itemText);

} // namespace kv
