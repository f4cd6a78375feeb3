// A documentation page that shows one of its lists at a time, chosen in a combo box above the
// grid; a line that cannot be stored keeps the list shown.
#pragma once

#include <string>
#include <vector>

#include "evledger/shell/forms/child_detail_form.h"

namespace kv {

class TKvComboBox;

class TSubjectPage : public TKvChildDetailForm {
    Q_OBJECT

public:
    TSubjectPage(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, const std::string& name,
                 const std::string& comboName, const std::vector<std::string>& subjects, int first,
                 const std::string& caption = "Emne");

    TKvComboBox* Combo() const { return combo_; }
    // The subject last shown.
    int Subject() const { return subject_; }
    // Chooses a subject as the user would: the shown list's line is stored first.
    void ChooseSubject(int index);
    // The page's setup actions are left to the page's own kinds.
    void Activated(bool active, bool first) override;

protected:
    // Makes subject the grid's list.
    virtual void ShowSubject(int subject) = 0;
    // Sets the norm texts' filter (filtering off while the text changes, then on).
    static void FilterTexts(TClientDataSet& texts, const std::string& filter);
    void SetSetupActionsEnabled(bool on);

private:
    TKvComboBox* combo_;
    int subject_;
};

} // namespace kv
