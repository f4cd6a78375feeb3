// Ravnport's sign-on dialog.
#include "fieldplan/ravnport/signon_dialog.h"

#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_edit.h"
#include "framework/controls/kv_label.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"

namespace kv {

namespace {

// Builds the sign-on dialog in code and keeps its fields consistent while the user types. Change
// handlers upper-case the texts, drop characters not allowed in the initials and show or hide the
// adviser centre and property as the norm level changes. The OK button closes the dialog with mrOk
// only when the fields needed at the chosen level are filled; after that the caller reads the
// result through the accessors.
constexpr int LabelX = 12;
constexpr int EditX = 104;
constexpr int EditWidth = 121;
constexpr int RowHeight = 30;
constexpr int LevelLand = 0;
constexpr int LevelVejleder = 1;
constexpr int LevelEjendom = 2;

TKvLabel* Label(QWidget* parent, const char* name, const char* caption, int row) {
    auto* label = new TKvLabel(parent);
    label->setObjectName(name);
    label->SetCaption(QString::fromUtf8(caption));
    // Labels sit 3 pixels lower than the edits of the same row: row 1 gives y 45 here and 42 in
    // Edit.
    label->setGeometry(LabelX, 15 + row * RowHeight, EditX - LabelX - 4, 17);
    label->setVisible(true);
    return label;
}

TKvEdit* Edit(QWidget* parent, const char* name, int maxLength, int row) {
    auto* edit = new TKvEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setGeometry(EditX, 12 + row * RowHeight, EditWidth, 21);
    edit->setVisible(true);
    return edit;
}

// Knows capitals only, so the caller must upper-case first. The three codes are Æ, Ø and Å, which
// lie outside A to Z.
bool AllowedInitial(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QChar(0xC6) || c == QChar(0xD8) ||
           c == QChar(0xC5);
}

// Upper-cases the edit's text with the caret at its end.
void UpperCase(TKvEdit* edit) {
    const QString upper = edit->text().toUpper();
    // Setting a changed text raises textChanged and so calls this again; the nested call finds
    // nothing to change, which ends the recursion.
    if (upper != edit->text())
        edit->setText(upper);
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

} // namespace

TStartup_P_signon::TStartup_P_signon(QWidget* owner) : TKvModalPopupDialog(owner) {
    setObjectName("Startup_P_signon");
    setWindowTitle(QStringLiteral("Login"));
    Label(this, "lbBruger", "Bruger:", 0);
    UserInit_ = Edit(this, "UserInit", 3, 0);
    Label(this, "lbNormniveau", "Normniveau:", 1);
    NormLevel_ = new TKvComboBox(this);
    NormLevel_->setObjectName("NormLevel");
    NormLevel_->SetStyle(csDropDownList);
    NormLevel_->AddItem(QStringLiteral("Land"), LevelLand);
    NormLevel_->AddItem(QStringLiteral("Vejleder"), LevelVejleder);
    NormLevel_->AddItem(QStringLiteral("Ejendom"), LevelEjendom);
    NormLevel_->SetItemIndex(0);
    NormLevel_->setGeometry(EditX, 12 + RowHeight, EditWidth, 21);
    NormLevel_->setVisible(true);
    lbFagcenter = Label(this, "lbFagcenter", "Fagcenter:", 2);
    Fagcenter_ = Edit(this, "Fagcenter", 8, 2);
    lbEjendom = Label(this, "lbEjendom", "Ejendom:", 3);
    Ejendom_ = Edit(this, "Ejendom", 8, 3);
    // Land is preselected before OnChange is attached, so the two lower fields are put in their
    // hidden state by hand.
    ShowField(lbFagcenter, Fagcenter_, false, "");
    ShowField(lbEjendom, Ejendom_, false, "");
    btnOK = new TKvButton(this);
    btnOK->setObjectName("btnOK");
    btnOK->SetCaption(QStringLiteral("&OK"));
    btnOK->SetDefault(true);
    btnOK->setGeometry(EditX + EditWidth - 75, 12 + 4 * RowHeight + 4, 75, 25);
    btnOK->setVisible(true);
    btnOK->OnClick = [this](QObject*) { btnOKClick(); };
    connect(UserInit_, &QLineEdit::textChanged, this, [this] { UserInitChange(); });
    connect(Fagcenter_, &QLineEdit::textChanged, this, [this] { UpperCase(Fagcenter_); });
    connect(Ejendom_, &QLineEdit::textChanged, this, [this] { UpperCase(Ejendom_); });
    NormLevel_->OnChange = [this](QObject*) { NormLevelChange(); };
    setFixedSize(EditX + EditWidth + LabelX, 12 + 5 * RowHeight + 12);
}

// The text is replaced even when the field is being hidden, so a change of level discards what was
// typed and a hidden property reads as empty.
void TStartup_P_signon::ShowField(TKvLabel* label, TKvEdit* edit, bool visible, const char* text) {
    label->setVisible(visible);
    edit->setVisible(visible);
    edit->setText(QString::fromUtf8(text));
}

void TStartup_P_signon::UserInitChange() {
    // The setText below raises textChanged again; without this guard the handler would run inside
    // itself.
    if (changing_)
        return;
    changing_ = true;
    QString kept;
    int removed = 0;
    // "a1b" becomes "AB" with one character removed.
    for (const QChar c : UserInit_->text().toUpper()) {
        if (AllowedInitial(c))
            kept += c;
        else
            ++removed;
    }
    UserInit_->setText(kept);
    UserInit_->setCursorPosition(static_cast<int>(kept.size()));
    // Released before the boxes open, so that the text is already cleaned and later changes are
    // handled normally. One box is shown per removed character.
    changing_ = false;
    for (int i = 0; i < removed; ++i)
        KvInformation(Translate("¤0 Kun bogstaverne A til Å er tilladt som bruger-initialer"));
}

void TStartup_P_signon::NormLevelChange() {
    switch (NormLevel_->Id()) {
    case LevelEjendom:
        ShowField(lbFagcenter, Fagcenter_, true, "VEJL");
        ShowField(lbEjendom, Ejendom_, true, "TESTEJD");
        break;
    case LevelVejleder:
        ShowField(lbFagcenter, Fagcenter_, true, "VEJL");
        ShowField(lbEjendom, Ejendom_, false, "");
        break;
    // Land, and also a box with no known choice, needs neither field.
    default:
        ShowField(lbFagcenter, Fagcenter_, false, "");
        ShowField(lbEjendom, Ejendom_, false, "");
    }
}

void TStartup_P_signon::btnOKClick() {
    const int level = NormLevel_->Id();
    TKvEdit* missing = nullptr;
    const char* text = nullptr;
    // The fields are tested from top to bottom and only the first empty one is reported; it gets
    // the focus and the dialog stays open.
    if (UserInit_->text().isEmpty()) {
        missing = UserInit_;
        text = "¤0 Bruger initialer skal angives";
    } else if ((level == LevelEjendom || level == LevelVejleder) && Fagcenter_->text().isEmpty()) {
        missing = Fagcenter_;
        text = "¤0 Fagcenternavn skal angives";
    } else if (level == LevelEjendom && Ejendom_->text().isEmpty()) {
        missing = Ejendom_;
        text = "¤0 Ejendoms ID skal angives";
    }
    if (missing != nullptr) {
        KvInformation(Translate(text));
        missing->setFocus();
        return;
    }
    SetModalResult(mrOk);
}

std::string TStartup_P_signon::Initials() const {
    return UserInit_->text().toStdString();
}

std::string TStartup_P_signon::Level() const {
    // The letter is cut from the shown caption, "Vejleder" giving "V", so a caption's first letter
    // must not change.
    return NormLevel_->Text().left(1).toStdString();
}

std::string TStartup_P_signon::MemberNo() const {
    return Ejendom_->text().trimmed().toStdString();
}

} // namespace kv
