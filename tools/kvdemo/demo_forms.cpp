// The demonstration's forms.
#include "tools/kvdemo/demo_forms.h"

#include "framework/controls/kv_button.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_line.h"
#include "framework/forms/kv_message_box.h"
#include "tools/kvdemo/gallery_form.h"
#include "tools/kvdemo/registration_form.h"

namespace kvdemo {

using namespace kv;

namespace {

// A small main form and a modal dialog are laid out in code at fixed pixel positions. The Button
// and Label helpers create each control as a child of the given widget, which owns it by Qt's
// rules, and return it for the settings that differ. The dialog reports its answer through its
// buttons' modal results. The main form's click handlers show a message, run the dialog and keep
// its answer in lastAnswer, or open two further windows.
TKvButton* Button(QWidget* parent, const char* name, const char* caption, QRect bounds) {
    auto* button = new TKvButton(parent);
    button->setObjectName(name);
    button->SetCaption(QString::fromUtf8(caption));
    button->setGeometry(bounds);
    return button;
}

TKvLabel* Label(QWidget* parent, const char* name, const char* caption, QRect bounds) {
    auto* label = new TKvLabel(parent);
    label->setObjectName(name);
    // Captions are narrow literals with Danish letters, as in "vælges", so they are decoded as
    // UTF-8 explicitly.
    label->SetCaption(QString::fromUtf8(caption));
    label->setGeometry(bounds);
    return label;
}

} // namespace

TDemoDialog::TDemoDialog(QWidget* owner) : TKvModalPopupDialog(owner) {
    setObjectName("DemoDialog");
    setWindowTitle(QStringLiteral("Ny mark"));
    resize(300, 120);
    Label(this, "lblName", "Markens navn vælges i næste trin.", {14, 14, 272, 30});
    // The pair is centred in the width of 300: the buttons span 80 to 220, leaving 80 pixels on
    // either side.
    okButton = Button(this, "btnOk", "OK", {80, 80, 64, 22});
    okButton->SetDefault(true);
    // ShowModal's caller compares its answer with this value, so it must stay mrOk for the choice
    // to count as accepted.
    okButton->SetModalResult(mrOk);
    okButton->SetKvExplosion(exLowerLeft);
    cancelButton = Button(this, "btnCancel", "Annuller", {156, 80, 64, 22});
    cancelButton->SetCancel(true);
    cancelButton->SetModalResult(mrCancel);
    cancelButton->SetKvExplosion(exLowerLeft);
}

TDemoForm::TDemoForm() {
    setObjectName("DemoForm");
    setWindowTitle(QStringLiteral("Korvane - demonstration"));
    resize(480, 260);
    header = new TKvHeader(this);
    header->setObjectName("hdrDemo");
    header->setGeometry(14, 12, 452, 60);
    header->SetUpperLeftText(QStringLiteral("Markplan"));
    header->SetUpperRightText(QStringLiteral("2024"));
    header->SetLowerLeftText(QStringLiteral("Bedrift 12345678"));
    header->SetLowerRightText(QStringLiteral("Demonstration"));
    intro = Label(this, "lblIntro",
                  "Formen er bygget på den fælles basisform: knapperne nedenfor viser en besked og "
                  "en dialog. Enter vælger standardknappen, Escape annullerer.",
                  {14, 84, 452, 44});
    // Only the local variable refers to the line; the form owns it as its parent.
    auto* line = new TKvLine(this);
    line->setObjectName("lnSplit");
    line->setGeometry(14, 140, 452, 2);
    messageButton = Button(this, "btnMessage", "&Besked", {14, 214, 80, 22});
    messageButton->SetKvExplosion(exLowerLeft);
    dialogButton = Button(this, "btnDialog", "&Dialog", {100, 214, 80, 22});
    // Enter on the main form thus opens the dialog, while Escape goes to the close button below.
    dialogButton->SetDefault(true);
    dialogButton->SetKvExplosion(exLowerLeft);
    galleryButton = Button(this, "btnGallery", "&Kontroller", {186, 214, 80, 22});
    galleryButton->SetKvExplosion(exLowerLeft);
    registrationButton = Button(this, "btnRegistration", "&Registrering", {272, 214, 96, 22});
    registrationButton->SetKvExplosion(exLowerLeft);
    // The right edge, 376 + 90 = 466, lines up with that of the header, 14 + 452.
    closeButton = Button(this, "btnClose", "&Luk", {376, 214, 90, 22});
    closeButton->SetCancel(true);
    closeButton->SetKvExplosion(exLowerRight);

    messageButton->OnClick = [](QObject*) { KvInformation("Alle marker er gemt."); };
    // Capturing this is sound because the button that holds the handler is a child of the form and
    // is destroyed with it.
    dialogButton->OnClick = [this](QObject*) {
        TDemoDialog dialog(this);
        // Every answer other than mrOk is recorded as "Annuller", not just a press of that button.
        lastAnswer = dialog.ShowModal() == mrOk ? QStringLiteral("OK") : QStringLiteral("Annuller");
    };
    galleryButton->OnClick = [this](QObject*) {
        // The window gets no owner, so WA_DeleteOnClose is what frees it. Each click makes another
        // one, independent of those already open.
        auto* gallery = new TGalleryForm();
        gallery->setAttribute(Qt::WA_DeleteOnClose);
        gallery->show();
    };
    registrationButton->OnClick = [](QObject*) {
        // Freed in the same way as the gallery: without an owner, the page has to delete itself on
        // closing.
        auto* page = new TRegistrationForm();
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->show();
    };
    closeButton->OnClick = [this](QObject*) { close(); };
}

} // namespace kvdemo
