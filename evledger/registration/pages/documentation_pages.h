// The documentation pages: data basis and accounting practice, base information, waste and
// technical installations. Each copies its lists from the previous connected period.
#pragma once

#include <memory>

#include "evledger/registration/pages/subject_page.h"
#include "framework/grids/consequence_table.h"

namespace kv {

class TdmAffald;
class TdmDatagrundlagRegnskabspraksis;
class TdmGrundoplysninger;
class TdmNormerAndet;
class TdmTekniskeAnlaeg;
class TDAODatabase;
class TValgtDataSet;

class TfrmDatagrundlag : public TSubjectPage {
    Q_OBJECT

public:
    TfrmDatagrundlag(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                     TdmDatagrundlagRegnskabspraksis& dm, TdmNormerAndet& norms);
    void CopyFromPreviousPeriod() override;
    // The texts of every subject's lines, one group per subject, whichever subject is shown.
    TKvConsequenceTable* grdKonsTabel;
    // The texts of a subject's lines (0-based), as the consequence table lists them.
    std::vector<std::string> SubjectTexts(int subject);

protected:
    void ShowSubject(int subject) override;

private:
    TdmDatagrundlagRegnskabspraksis& dm_;
    TdmNormerAndet& norms_;
};

class TfrmGrundoplysninger : public TSubjectPage {
    Q_OBJECT

public:
    TfrmGrundoplysninger(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, TdmGrundoplysninger& dm,
                         TDAODatabase& dbEvEjendom, TdmNormerAndet& norms);
    void CopyFromPreviousPeriod() override;

protected:
    void ShowSubject(int subject) override;

private:
    TClientDataSet* List(int subject) const;
    TdmGrundoplysninger& dm_;
    TDAODatabase& db_;
    TdmNormerAndet& norms_;
};

class TfrmRegistreringAffald : public TKvChildDetailForm {
    Q_OBJECT

public:
    TfrmRegistreringAffald(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, TdmAffald& dm,
                           TdmNormerAndet& norms);
    void CopyFromPreviousPeriod() override;

private:
    TdmAffald& dm_;
    TdmNormerAndet& norms_;
};

class TfrmTekniskeAnlaeg : public TSubjectPage {
    Q_OBJECT

public:
    TfrmTekniskeAnlaeg(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, TdmTekniskeAnlaeg& dm,
                       TdmNormerAndet& norms);
    ~TfrmTekniskeAnlaeg() override;
    void CopyFromPreviousPeriod() override;
    // The filter the drop-down of a visible column (1-based) sets on the norm texts.
    std::string ColumnFilter(int column) const;

protected:
    void ShowSubject(int subject) override;

private:
    TdmTekniskeAnlaeg& dm_;
    TdmNormerAndet& norms_;
    std::unique_ptr<TValgtDataSet> valgt_;
};

} // namespace kv
