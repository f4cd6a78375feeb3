// Mendkit's main form: it presents itself as the field module, shows the member dialog at once
// and ends the program when that dialog closes.
#pragma once

#include <QAction>

#include <memory>
#include <string>

#include "framework/mainform/kv_basis_main_form.h"
#include "maintenance/tidyup/rydop.h"

class QMenu;

namespace kv {

class TKvMainMenu;

class TKvRepair : public TKvBasisMainForm {
    Q_OBJECT

public:
    TKvRepair();
    ~TKvRepair() override;

    void Activated(bool active, bool first) override;
    int ModuleNumber() override;
    void ReleaseModule() override;
    void CloseModule() override;
    bool CheckStart() override;

    // The item of "Hoved&menu" named by the module key of index 0..6; nullptr for none.
    QAction* FindMainMenu(int index) const;
    // After an error box that ends the program: the end with exit code 1, which the end of the
    // member dialog that follows does not undo.
    void EndAfterError();
    // "Korvane v<version> VUVUDOZAVAV Databasereparationsværktøj - C".
    static std::string CaptionText();

    TKvMainMenu* MainMenu() const { return MenuMainMenu; }
    TRydop& Rydop() { return rydop_; }

private:
    void FormCreate();
    void ShowMemberDialog();

    TKvMainMenu* MenuMainMenu;
    QMenu* Hovedmenu1;
    TRydop rydop_;
    bool memberDialogShown_ = false;
};

} // namespace kv
