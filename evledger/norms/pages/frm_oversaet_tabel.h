// The translation tables' page ("Oversættelses tabeller"), the fourth page of "Tabeller": the
// norm administrator pairs the field program's units, livestock types, pesticides and stable
// systems with Evledger's norms, one table at a time, in the generic grid page. The field
// program's norm databases are open only while the page is active.
#pragma once

#include "evledger/shell/forms/child_detail_form.h"

namespace kv {

class TKvComboBox;
class TKvLabel;
class TdmOversaettelse;

class TfrmOversaetTabel : public TKvChildDetailForm {
    Q_OBJECT

public:
    TfrmOversaetTabel(TfrmEvMain& main, TdmOversaettelse& dm, QWidget* owner, QWidget* parentWindow);

    TKvLabel* lblOversaettelsestabel;
    TKvComboBox* cbxOversaettelsestabel;

    // actAabnCds: the chosen table replaces the shown one (which is stored as it closes).
    void actAabnCds();
    void Activated(bool active, bool first) override;
    // Whether the field program's norm databases are open for the page.
    bool FieldNormsOpen() const { return fieldNormsOpen_; }

private:
    void ShownToGrid();

    TdmOversaettelse& dm_;
    bool fieldNormsOpen_ = false;
};

} // namespace kv
