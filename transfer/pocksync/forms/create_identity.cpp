// The identity dialog.
#include "transfer/pocksync/forms/create_identity.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "transfer/pocksync/dtm_main.h"
#include "transfer/pocksync/forms/sync_box.h"

namespace kv::pocksync {

// Runs a modal dialog of two pages: whether the docked handheld shall be used at all, then which
// name it gets. One pair of buttons serves both, naming_ tells JaClick which page is up, and
// showEvent puts the first one back. SetIdentities has to run before the user leaves the first
// page, because the list is filled from rows_ at that moment. The public result fields are written
// just before accept, so they count only after an accepted dialog.
TfrmCreateIdentity::TfrmCreateIdentity(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Bruger og Bedrift");
    setFixedSize(360, 190);
    question1_ = new QLabel("Den netop tilsluttede PDA har ingen Korvane identitet.", this);
    question1_->setGeometry(12, 16, 336, 18);
    question2_ = new QLabel("Skal den benyttes sammen med Korvane?", this);
    question2_->setGeometry(12, 40, 336, 18);
    panIdentity_ = new QWidget(this);
    // The panel covers the question but ends at 146, above the buttons at 156, which therefore
    // stay usable on both pages.
    panIdentity_->setGeometry(0, 0, 360, 146);
    panIdentity_->setAutoFillBackground(true);
    auto label = [this](const char* text, int x, int y, int w) {
        auto* l = new QLabel(text, panIdentity_);
        l->setGeometry(x, y, w, 18);
        return l;
    };
    label("Den netop tilsluttede PDA skal tildeles et brugernavn.", 12, 8, 336);
    label("Hvis din PDA har været nulstillet kan du", 12, 30, 336);
    label("vælge et eksisterende navn:", 12, 48, 336);
    label("Brugernavn:", 12, 72, 80);
    cbIdentity_ = new QComboBox(panIdentity_);
    cbIdentity_->setGeometry(100, 70, 248, 22);
    label("Eller du kan give  din PDA et navn her:", 12, 98, 336);
    label("Brugernavn:", 12, 120, 80);
    edtIdentity_ = new QLineEdit(panIdentity_);
    edtIdentity_->setMaxLength(PdaNameLength);
    edtIdentity_->setGeometry(100, 118, 248, 22);
    panIdentity_->hide();
    btnJa_ = new QPushButton("Ja", this);
    btnJa_->setGeometry(180, 156, 80, 25);
    btnJa_->setDefault(true);
    btnNej_ = new QPushButton("Nej", this);
    btnNej_->setGeometry(268, 156, 80, 25);
    connect(btnJa_, &QPushButton::clicked, this, &TfrmCreateIdentity::JaClick);
    connect(btnNej_, &QPushButton::clicked, this, &QDialog::reject);
    // activated is emitted for a user's choice only, so filling the list in JaClick does not come
    // here. Choosing the blank entry empties the name and counts as no pick.
    connect(cbIdentity_, &QComboBox::activated, this, [this](int index) {
        edtIdentity_->setText(cbIdentity_->itemText(index));
        pickedExisting_ = !cbIdentity_->itemText(index).isEmpty();
    });
    // textEdited is not emitted by setText, so copying a picked name into the field keeps the
    // flag; typing afterwards makes it a new name.
    connect(edtIdentity_, &QLineEdit::textEdited, this, [this] { pickedExisting_ = false; });
}

void TfrmCreateIdentity::SetIdentities(std::vector<TIdentityRow> rows) {
    rows_ = std::move(rows);
}

void TfrmCreateIdentity::showEvent(QShowEvent* event) {
    naming_ = false;
    panIdentity_->hide();
    question1_->show();
    question2_->show();
    btnJa_->setText("Ja");
    btnNej_->setText("Nej");
    QDialog::showEvent(event);
}

void TfrmCreateIdentity::JaClick() {
    if (!naming_) {
        naming_ = true;
        btnJa_->setText("Gem");
        btnNej_->setText("Afbryd");
        edtIdentity_->clear();
        cbIdentity_->clear();
        // The blank entry keeps a known name from being preselected and shifts the list by one
        // against rows_.
        cbIdentity_->addItem(QString());
        for (const TIdentityRow& row : rows_)
            cbIdentity_->addItem(QString::fromStdString(row.Name));
        pickedExisting_ = false;
        // The naming page takes the question's place.
        question1_->hide();
        question2_->hide();
        panIdentity_->show();
        edtIdentity_->setFocus();
        return;
    }
    const QString name = edtIdentity_->text().trimmed();
    if (name.isEmpty()) {
        // A handheld without a name could not be told apart in the link editor.
        SyncBox(this, windowTitle(), "Du skal give PDA'en et brugernavn!", TSyncButtons::Ok);
        return;
    }
    PdaName = name.toStdString();
    IdentityId = -1;
    IdentityGuid.clear();
    const int index = cbIdentity_->currentIndex();
    // Entry 3 is rows_[2]; going by index tells rows of equal name apart. A known name typed by
    // hand stays at -1, a new handheld.
    if (pickedExisting_ && index >= 1 && index <= static_cast<int>(rows_.size()) &&
        rows_[static_cast<std::size_t>(index - 1)].Name == PdaName) {
        IdentityId = rows_[static_cast<std::size_t>(index - 1)].Id;
        IdentityGuid = rows_[static_cast<std::size_t>(index - 1)].Guid;
    }
    accept();
}

} // namespace kv::pocksync
