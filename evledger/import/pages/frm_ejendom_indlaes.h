// The import page of the property banner page: the property data of the current member whole,
// or the norm tables whole or by level, read back from the export's archives; the program then
// starts again on the new data.
#pragma once

#include "evledger/import/pages/ejendom_host.h"
#include "framework/forms/kv_child_form.h"

namespace kv {

class TKvButton;
class TKvCheckBox;
class TKvComboBox;
class TKvGroupPanel;
struct TEvSession;

class TfrmEjendomIndlaes : public TKvChildForm {
    Q_OBJECT

public:
    TfrmEjendomIndlaes(QWidget* owner, QWidget* parentWindow, TEvSession& session, TEjendomHost& host);

    TKvGroupPanel* grpIndlaesFra;
    TKvComboBox* cbxIndlaesSource;
    TKvButton* btnIndlaes;
    TKvGroupPanel* grpIndlaesTabeller;
    TKvCheckBox* chkLandsniveau;
    TKvCheckBox* chkVejlederniveau;
    TKvGroupPanel* grpIndlaesBesaetning;
    TKvCheckBox* chkBesaetning;

    void actEnableDisableIndlaesExecute();
    bool IndlaesEnabled() const { return indlaesEnabled_; }
    void actIndlaesExecute();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<std::filesystem::path> Source();

    TEvSession& session_;
    TEjendomHost& host_;
    bool indlaesEnabled_ = false;
};

} // namespace kv
