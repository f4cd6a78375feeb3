// The export page of the property banner page: the norm tables and the property data, each as a
// compacted database in its own archive, into a folder the user chooses (for a drive its own folder
// or a removable medium offered first).
#pragma once

#include "evledger/import/pages/ejendom_host.h"
#include "framework/forms/kv_child_form.h"

namespace kv {

class TKvButton;
class TKvCheckBox;
class TKvComboBox;
class TKvGroupPanel;
class TKvLabel;
struct TEvSession;

class TfrmEjendomUdlaes : public TKvChildForm {
    Q_OBJECT

public:
    TfrmEjendomUdlaes(QWidget* owner, QWidget* parentWindow, TEvSession& session, TEjendomHost& host);

    TKvGroupPanel* grpUdlaes;
    TKvCheckBox* chkUdlaesTabeller;
    TKvCheckBox* chkUdlaesEjendom;
    TKvGroupPanel* GrpUdlaesTil;
    TKvComboBox* cbxUdlaesDestination;
    TKvButton* btnUdfoer;
    TKvLabel* lblMeddelelse;

    // "Udlæs" is enabled exactly when a box is checked and a destination chosen.
    void actEnableDisableUdlaesExecute();
    bool UdlaesEnabled() const { return udlaesEnabled_; }
    // Exports what is checked; the databases are open again afterwards.
    void actUdlaesExecute();
    void FormShow();

    // How often a failed archive is tried again at most.
    static constexpr int MaxTries = 5;
    // Said when the folder dialog was cancelled or no archive could be written.
    static constexpr const char* NothingExported = "Ingen af de valgte data er udlæst.";

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The folder the user chooses for the chosen item; nothing when he gives up.
    std::optional<std::filesystem::path> Destination();
    bool ExportOne(int kind, const std::filesystem::path& folder);
    void Message(const QString& text);

    TEvSession& session_;
    TEjendomHost& host_;
    bool udlaesEnabled_ = false;
};

} // namespace kv
