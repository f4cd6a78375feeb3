// The conversion page's form "RAVN Opsætning": one property or all, the harvest year of the main
// form (0: every year of the monitoring data), and the run that checks the RAVN target, copies the
// members into KO_BEDRLEDER and converts property after property, year after year.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datalayer/normbuffers/field_records.h"
#include "framework/forms/kv_child_form.h"

namespace kv {

class TKvButton;
class TKvCheckBox;
class TKvComboBox;
class TKvDoubleRadioButton;
class TKvHeader;
class TKvInteger;
class TKvLabel;
class TKvListBox;
class TmfrMarkHoved;

// The KO_BEDRLEDER record of a member.
fr::TRec_KO_BEDRLEDER MemberLeaderRecord(const fr::TRec_MENUDB_MEDLEM& member);

class TRAVN_Opsaetning : public TKvChildForm {
    Q_OBJECT

public:
    TRAVN_Opsaetning(TmfrMarkHoved& mainForm, QWidget* page);
    ~TRAVN_Opsaetning() override;

    void btnKonverterClick();
    // The property whose working copy the close copies back: the last one the run converted.
    const std::string& MemberToSave() const { return memberToSave_; }
    bool Running() const { return running_; }
    // AFBRYD: the run stops before the next property.
    void RequestAbort() { abortRequested_ = true; }
    // "Afslut" during the run: it stops as AFBRYD stops it, the log says so, and the program
    // ends once the run has ended.
    void EndAfterRun();

    TKvHeader* Header() const { return NormHeader; }
    TKvDoubleRadioButton* PropertyChoice() const { return drbEjendomme; }
    TKvComboBox* Properties() const { return cmbEjendomme; }
    TKvListBox* Results() const { return lbResult; }
    TKvButton* ConvertButton() const { return btnKonverter; }
    TKvButton* AbortButton() const { return btnAfbryd; }
    TKvButton* CloseButton() const { return btnLuk; }
    TKvButton* DeleteDatabaseButton() const { return btnSletDB; }
    TKvButton* DeleteLinkTablesButton() const { return btnSletKonvTab2; }
    // The store reset, hidden and disabled as the form is designed.
    TKvCheckBox* StoreResetBox() const { return cbNulstilGdn; }
    TKvInteger* StoreResetYear() const { return iNulAar; }
    TKvLabel* StoreResetWarning() const { return lbAdvarsel1; }
    std::vector<std::string> ResultLines() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void ReadMembers();
    void HarvestYearNewValue(int32_t year);
    // "Nulstilles!" exactly while the reset year is the harvest year; the stores flag follows it.
    void ShowStoreResetWarning();
    void cbNulstilGdnChange();
    void AddResultLine(const std::string& text);
    void CopyMembersToTarget();
    void ConvertProperty(const std::string& member);
    // The first M_ADMEJDDATA row's structure version of the open field database; MissingInt without.
    int32_t GetPropertyDbVersion();
    void SetRunning(bool running);
    // The pause after a property the tests ask for (PauseAfterPropertyMs), the window answering.
    void PauseAfterProperty();

    TmfrMarkHoved& main_;
    std::vector<fr::TRec_MENUDB_MEDLEM> members_;
    bool allProperties_ = true;
    bool abortRequested_ = false;
    bool endAfterRun_ = false;
    bool running_ = false;
    bool firstRunDone_ = false;
    std::string memberToSave_;

    TKvHeader* NormHeader;
    TKvDoubleRadioButton* drbEjendomme;
    TKvComboBox* cmbEjendomme;
    TKvCheckBox* cbNulstilGdn;
    TKvInteger* iNulAar;
    TKvLabel* lbAdvarsel1;
    TKvListBox* lbResult;
    TKvButton* btnKonverter;
    TKvButton* btnAfbryd;
    TKvButton* btnLuk;
    TKvButton* btnSletDB;
    TKvButton* btnSletKonvTab2;
};

} // namespace kv
