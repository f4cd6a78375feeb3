// A message box with up to three buttons of the caller's captions, an optional help button and
// an optional "Vis ikke denne besked igen" check box; it answers the number of the button
// pressed. In batch mode it shows nothing and answers its default button.
#pragma once

#include <string>

#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

class TKvButton;
class TKvCheckBox;
class TKvLabel;

class TExtMessageBox : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // An empty caption means no such button; cancelButton 1..3 is pressed by Escape (0: none);
    // helpContext 0: no help button.
    TExtMessageBox(const std::string& caption, const std::string& text, const std::string& btn1,
                   const std::string& btn2, const std::string& btn3, bool showCheckBox, int defaultButton,
                   int cancelButton, unsigned helpContext);

    // The number of the button pressed, 0 until one is.
    int Result() const { return result_; }
    bool DontShowAgain() const;
    TKvButton* Button(int number) const;
    TKvButton* HelpButton() const { return help_; }
    TKvCheckBox* CheckBox() const { return check_; }

    bool NoScrollBars() override { return false; }

protected:
    void Activated(bool active, bool first) override;

private:
    TKvLabel* text_ = nullptr;
    TKvButton* buttons_[3]{};
    TKvButton* help_ = nullptr;
    TKvCheckBox* check_ = nullptr;
    int defaultButton_ = 1;
    int result_ = 0;
};

int ExtMessageDlg(const std::string& caption, const std::string& text, const std::string& btn1,
                  const std::string& btn2, const std::string& btn3, int defaultButton, int cancelButton,
                  unsigned helpContext);
// With the check box; when dontShowAgain is set already the default button answers at once.
int ExtMessageBox(const std::string& caption, const std::string& text, const std::string& btn1,
                  const std::string& btn2, const std::string& btn3, bool& dontShowAgain, int defaultButton,
                  int cancelButton, unsigned helpContext);

} // namespace kv
