// The member details dialog: one member's number, names, addresses, telephone numbers and
// administrative numbers entered or changed in the caller's record. The caller writes the table.
#pragma once

#include <string>
#include <vector>

#include "framework/core/me_records.h"
#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

class TDBBuffer;
class TKvButton;
class TKvComboBox;
class TKvFreeText;
class TKvInteger;

class TMedlemsdetaljer : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // record is the member edited (MemberEditRecord); clearRecord empties it first. The member
    // table serves the duplicate check and, through its connection, the post numbers' towns.
    TMedlemsdetaljer(QWidget* owner, TDBBuffer& memberTable, TMEMedlem& record, const std::string& initials,
                     bool clearRecord, bool numberEditable);

    // OK closed the dialog and at least one field changed.
    bool MemberChanged() const { return memberChanged_; }

    TKvFreeText* Field(const char* name) const;
    TKvInteger* PostNumber() const { return postnr_; }
    TKvComboBox* PlanNumber() const { return plan_; }
    TKvButton* OkButton() const { return ok_; }

    void Activated(bool active, bool first) override;
    // Digits only in the numeric text fields; OK needs a member number.
    void KvIntIFreeText(TKvFreeText* sender);
    void ftPOSTNRExitWithNormalValue();
    void btnOKClick();
    void btnAnnullerClick();

private:
    struct TextField {
        TKvFreeText* edit;
        std::size_t offset; // of the field in the record
        std::size_t size;   // the field's bytes, its terminating zero included
    };

    TDBBuffer& memberTable_;
    TMEMedlem& record_;
    TMEMedlem backup_{};
    std::string initials_;
    bool numberEditable_;
    bool memberChanged_ = false;
    std::vector<TextField> texts_; // in the order OK compares them, Økonomi last
    TKvInteger* postnr_ = nullptr;
    TKvComboBox* plan_ = nullptr;
    TKvButton* ok_ = nullptr;
    TKvButton* cancel_ = nullptr;
    TKvButton* help_ = nullptr;
};

} // namespace kv
