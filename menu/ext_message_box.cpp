// The extended message box: its layout, its answer and its batch-mode line.
#include "menu/ext_message_box.h"

#include <QFontMetrics>

#include <algorithm>
#include <vector>

#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"

namespace kv {

namespace {

// Builds a message box from up to three captions and turns the button pressed into a number from 1
// to 3. ExtMessageDlg and ExtMessageBox ask for batch mode first and then log and return the
// default without building a box. Otherwise they run the box modally and read its result
// afterwards. An answer button stores its number in result_ before it ends the modal run, so a box
// closed without an answer leaves 0.
constexpr int FormWidth = 520;
constexpr int ButtonWidth = 64;
constexpr int ButtonHeight = 22;
// The room a caption keeps on either side inside its button.
constexpr int CaptionPadding = 6;

// A button as wide as its caption needs, never narrower than the standard one.
int ButtonWidthFor(const QFont& font, const QString& caption) {
    // The mnemonic flag keeps the & out of the measure, so "&Hjælp" counts as "Hjælp". A caption
    // 70 pixels wide gives 70 + 2 * 6 = 82, while one of 40 gives 52 and the button stays at 64.
    const int needed = QFontMetrics(font).size(Qt::TextShowMnemonic, caption).width() + 2 * CaptionPadding;
    return std::max(ButtonWidth, needed);
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

int BatchAnswer(const std::string& caption, const std::string& text, const std::string* captions,
                int defaultButton) {
    // Keeps the index into captions within 0..2; 0 or 7 becomes button 1.
    if (defaultButton < 1 || defaultButton > 3)
        defaultButton = 1;
    WriteBatchLog("Message <" + caption + ": " + text + "> : Svar = " + captions[defaultButton - 1]);
    return defaultButton;
}

} // namespace

TExtMessageBox::TExtMessageBox(const std::string& caption, const std::string& text, const std::string& btn1,
                               const std::string& btn2, const std::string& btn3, bool showCheckBox,
                               int defaultButton, int cancelButton, unsigned helpContext)
    : defaultButton_(defaultButton) {
    setObjectName("ExtMessageBox");
    setWindowTitle(Q(caption));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    text_ = new TKvLabel(this);
    text_->setObjectName("txtCnt");
    text_->setWordWrap(true);
    text_->setText(Q(text));
    text_->setFixedWidth(FormWidth - 28);
    text_->move(14, 12);
    text_->adjustSize();
    text_->setVisible(true);
    // Read after adjustSize, which sets the wrapped text's height. A text 40 high ends at 52, and
    // the buttons start at 76.
    const int y = text_->height() + 36;

    check_ = new TKvCheckBox(this);
    check_->setObjectName("chkOption");
    check_->SetCaption(Q(Translate("¤0 Vis ikke denne besked igen")));
    check_->setGeometry(8, y + 2, 200, 17);
    check_->setVisible(showCheckBox);

    // The row of the buttons that have a caption, help last, ending at the right margin.
    std::vector<TKvButton*> row;
    const std::string captions[3] = {btn1, btn2, btn3};
    for (int i = 0; i < 3; ++i) {
        // A button without a caption is created too but stays hidden, so Button(1) to Button(3)
        // return an object whichever captions were given.
        auto* button = new TKvButton(this);
        button->setObjectName(QStringLiteral("Btn%1").arg(i + 1));
        // The row is measured with the button's own font further down, so bold has to be set
        // before that.
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        button->setVisible(false);
        buttons_[i] = button;
        if (captions[i].empty())
            continue;
        button->SetCaption(Q(captions[i]));
        // i is captured by value because the loop is over when the press comes.
        button->OnClick = [this, i](QObject*) {
            result_ = i + 1;
            SetModalResult(1);
        };
        if (cancelButton == i + 1)
            button->SetCancel(true);
        // Return answers the default button wherever the focus is in the box.
        if (defaultButton == i + 1)
            button->SetDefault(true);
        row.push_back(button);
    }
    help_ = new TKvButton(this);
    help_->setObjectName("BtnHelp");
    help_->setVisible(false);
    if (helpContext != 0) {
        SetHelpContext(helpContext);
        help_->SetCaption(Q(Translate("¤0 &Hjælp")));
        // Sets neither result_ nor a modal result, so the box stays open.
        help_->OnClick = [this](QObject*) { ShowHelp(); };
        row.push_back(help_);
    }
    // Two passes: the first finds the left start, the second places the buttons. Two standard
    // buttons start at 515 - 2 * 72 = 371, and the second ends at 443 + 64 = 507.
    int x = FormWidth - 5;
    for (const TKvButton* button : row)
        x -= ButtonWidthFor(button->font(), button->Caption()) + 8;
    for (TKvButton* button : row) {
        const int width = ButtonWidthFor(button->font(), button->Caption());
        button->setGeometry(x, y, width, ButtonHeight);
        button->setVisible(true);
        x += width + 8;
    }
    setFixedSize(FormWidth, y + ButtonHeight + 12);
}

bool TExtMessageBox::DontShowAgain() const {
    return check_->Checked();
}

TKvButton* TExtMessageBox::Button(int number) const {
    return number >= 1 && number <= 3 ? buttons_[number - 1] : nullptr;
}

// The form's active control, so that the focus is on the default button whenever the box gets it
// (a "Nej" default is then what a Space or a Return answers).
void TExtMessageBox::Activated(bool active, bool first) {
    TKvModalPopupDialog::Activated(active, first);
    // Only the first activation moves the focus. A default that is out of range or has no caption
    // is passed over here.
    if (first)
        if (TKvButton* button = Button(defaultButton_); button != nullptr && button->isVisible())
            SetActiveControl(button);
}

int ExtMessageDlg(const std::string& caption, const std::string& text, const std::string& btn1,
                  const std::string& btn2, const std::string& btn3, int defaultButton, int cancelButton,
                  unsigned helpContext) {
    const std::string captions[3] = {btn1, btn2, btn3};
    if (IsBatchMode())
        return BatchAnswer(caption, text, captions, defaultButton);
    // Declared before the box, so it is destroyed after it.
    const TFocusAroundBox focus;
    TExtMessageBox box(caption, text, btn1, btn2, btn3, false, defaultButton, cancelButton, helpContext);
    box.ShowModal();
    return box.Result();
}

int ExtMessageBox(const std::string& caption, const std::string& text, const std::string& btn1,
                  const std::string& btn2, const std::string& btn3, bool& dontShowAgain, int defaultButton,
                  int cancelButton, unsigned helpContext) {
    // Comes before the batch test, so a message already turned off leaves no line in the log
    // either.
    if (dontShowAgain)
        return defaultButton;
    const std::string captions[3] = {btn1, btn2, btn3};
    if (IsBatchMode())
        return BatchAnswer(caption, text, captions, defaultButton);
    const TFocusAroundBox focus;
    TExtMessageBox box(caption, text, btn1, btn2, btn3, true, defaultButton, cancelButton, helpContext);
    box.ShowModal();
    // Read however the box ended, so a tick counts even when no button was pressed.
    dontShowAgain = box.DontShowAgain();
    return box.Result();
}

} // namespace kv
