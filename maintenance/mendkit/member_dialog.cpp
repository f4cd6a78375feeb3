// The member dialog of Mendkit.
#include "maintenance/mendkit/member_dialog.h"

#include "framework/controls/kv_button.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/core/translate.h"
#include "maintenance/mendkit/progress_dialog.h"
#include "maintenance/tidyup/rydop.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Builds the dialog where a member number is typed and repaired, one member after another. The
// constructor lays out fixed-size labels, the number edit and three buttons by absolute position,
// using the two helpers below. Pressing the repair button opens the member through the shared
// TRydop, shows the modal progress dialog over it, then closes the member again. The dialog itself
// stays open until the button with the cancel result is pressed.
constexpr int Margin = 12;
constexpr int TextWidth = 396;
constexpr int ButtonWidth = 86;
constexpr int ButtonHeight = 25;
// The help page of the dialog, which its controls share (F1, and -H for the help writer).
constexpr std::uint32_t MemberDialogHelp = 1800;

// The parent owns the label, so callers may drop the returned pointer. Captions go through UTF-8
// because the Danish texts hold letters outside ASCII.
TKvLabel* Text(QWidget* parent, const char* name, const char* caption, int y, int height) {
    auto* label = new TKvLabel(parent);
    label->setObjectName(name);
    label->SetCaption(QString::fromUtf8(caption));
    label->setWordWrap(true);
    label->setGeometry(Margin, y, TextWidth, height);
    label->setVisible(true);
    return label;
}

TKvButton* Button(QWidget* parent, const char* name, const char* caption, int x, int y) {
    auto* button = new TKvButton(parent);
    button->setObjectName(name);
    button->SetCaption(QString::fromUtf8(caption));
    button->setGeometry(x, y, ButtonWidth, ButtonHeight);
    button->setVisible(true);
    return button;
}

} // namespace

// The template is translated before the values go in, so the lookup key keeps its numbered
// placeholders. Only the Markdb number follows a constant; the others are literals to be changed
// by hand here.
std::string MendkitVersionText() {
    return Format(Translate("¤0 Version, Lnorm: %0:s Anorm: %1:s Markdb: %2:s Udv: %3:s.%4:s"),
                  {"14", "9", std::to_string(RydopStructureVersion), "4", "31"});
}

TKvModalPopupDialog1::TKvModalPopupDialog1(QWidget* owner, TRydop& rydop)
    : TKvModalPopupDialog(owner), rydop_(rydop) {
    setObjectName("KvModalPopupDialog1");
    setWindowTitle(QStringLiteral("Reparation af database for mark-modul"));
    SetHelpContext(MemberDialogHelp);
    lbVersion = Text(this, "lbVersion", "", Margin, 17);
    lbVersion->SetCaption(QString::fromStdString(MendkitVersionText()));
    Text(this, "KvLabel2",
         "Dette program kan reparere en defekt vuvudozavavs-database. I forbindelse hermed kan det blive "
         "nødvendigt at slette enkelte ejendomsoplysninger (fx en afgrøde eller et forbrug).",
         40, 51);
    Text(this, "KvLabel3", "Hvis ejendomsoplysninger slettes, vil du blive informeret af programmet.", 99, 17);
    Text(this, "KvLabel4", "Hvis din database ikke er fejlbehæftet, vil programmet ikke ændre i den.", 124, 17);
    Text(this, "KvLabel5", "Korvanen skal være afsluttet før der trykkes OK, da databasen ellers kan beskadiges!",
         149, 34);
    auto* prompt = Text(this, "KvLabel1", "Indtast medlemsnummer:", 201, 17);
    // Undoes the wrapping and full width from Text: at 150 wide the prompt ends at x = 162, 8
    // short of the edit at 170.
    prompt->setWordWrap(false);
    prompt->setGeometry(Margin, 201, 150, 17);
    KvInteger1 = new TKvInteger(this);
    KvInteger1->setObjectName("KvInteger1");
    KvInteger1->SetKvNoOfDecimals(0);
    KvInteger1->SetKvPrecision(8);
    // Every member number the edit takes is a normal one: no warning for it.
    KvInteger1->SetLimitUpdate(true);
    KvInteger1->SetKvAbsMin(0);
    KvInteger1->SetKvAbsMax(99999999);
    KvInteger1->SetKvNormMin(0);
    KvInteger1->SetKvNormMax(99999999);
    KvInteger1->SetLimitUpdate(false);
    KvInteger1->SetShowThousandSeparator(false);
    KvInteger1->setGeometry(170, 199, 90, 21);
    KvInteger1->setVisible(true);
    prompt->SetFocusControl(KvInteger1);
    const int buttonTop = 238;
    // The three buttons are placed from the right edge of the text with gaps of 8: x = 134, 228
    // and 322, the last ending at 408.
    btnOK = Button(this, "btnOK", "&Reparér", Margin + TextWidth - 3 * ButtonWidth - 2 * 8, buttonTop);
    btnOK->SetDefault(true);
    btnOK->OnClick = [this](QObject*) { btnOKClick(); };
    btnLuk = Button(this, "btnLuk", "&Luk", Margin + TextWidth - 2 * ButtonWidth - 8, buttonTop);
    btnLuk->SetCancel(true);
    btnLuk->SetModalResult(mrCancel);
    btnHelp = Button(this, "btnHelp", "&Hjælp", Margin + TextWidth - ButtonWidth, buttonTop);
    btnHelp->setEnabled(false);
    setFixedSize(Margin + TextWidth + Margin, buttonTop + ButtonHeight + Margin);
}

void TKvModalPopupDialog1::btnOKClick() {
    // The window answers while a repair runs: no second one starts meanwhile.
    if (!btnOK->isEnabled())
        return;
    // Declared before the button is disabled, so its destructor enables it again on every way out,
    // an exception included.
    struct TEnabledAgain {
        TKvButton* button;
        ~TEnabledAgain() { button->setEnabled(true); }
    } const enabledAgain{btnOK};
    btnOK->setEnabled(false);
    // Read once, since the edit could change while the window answers: open and close get the same
    // number.
    const std::string member = KvInteger1->text().trimmed().toStdString();
    if (rydop_.OpenRydop(member)) {
        // The inner scope destroys the progress dialog, which was given rydop_, before the member
        // is closed.
        TRydOp progress(this, rydop_);
        progress.ShowModal();
    }
    // Also reached when OpenRydop returned false.
    rydop_.CloseRydop(member);
}

} // namespace kv
