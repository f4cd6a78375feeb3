// The member details dialog.
#include "menu/member_details.h"

#include <cstddef>
#include <cstring>

#include "datalayer/buffers/db_buffer.h"
#include "datalayer/general/missing_values.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/core/member_lookups.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "menu/member_rows.h"
#include "platform/code_page.h"

namespace kv {

namespace {

// Shows a member record in a dialog and writes the user's changes back into record_. The
// constructor walks Fields, makes one edit per entry and keeps it in texts_ with its place in
// TMEMedlem; post number and plan number have controls of their own. The first activation copies
// record_ to backup_ and fills the controls. OK compares every control with backup_, stores only
// what differs and sets memberChanged_. The order of Fields matters: the member number must be
// first and the Økonomi number last, as the code uses texts_.front() and texts_.back().
constexpr int LabelX = 10;
constexpr int EditX = 140;
constexpr int RowHeight = 24;
constexpr int EditHeight = 21;

// offset and size locate the text inside TMEMedlem, size counting the closing zero. limit is what
// the user may type and is set separately from size.
struct FieldSpec {
    const char* label; // nullptr: on the line before
    const char* name;
    std::size_t offset;
    std::size_t size;
    int limit;
    bool digitsOnly;
    unsigned help;
};

// Gives offset and size together, so the two cannot come from different fields.
#define KV_FIELD(f) offsetof(TMEMedlem, f), sizeof(TMEMedlem::f)

// The text fields in the order OK compares them; the Økonomi number, compared after the plan
// number, comes last. Its column holds 5 characters, the dialog takes 4.
const FieldSpec Fields[] = {
    {"Medlemsnummer:", "ftMEDLEMNUMMER", KV_FIELD(medlemnummer), 8, true, 4},
    {"Navn:", "ftNAVN", KV_FIELD(navn), 30, false, 5},
    {"Titel:", "ftTITEL", KV_FIELD(titel), 30, false, 6},
    {"Ægtefælles navn:", "ftSANAVN", KV_FIELD(sanavn), 30, false, 7},
    {"Ægtefælles titel:", "ftSATITEL", KV_FIELD(satitel), 30, false, 8},
    {"Adresse 1:", "ftADRESSE1", KV_FIELD(adresse1), 30, false, 9},
    {"Adresse 2:", "ftADRESSE2", KV_FIELD(adresse2), 30, false, 10},
    {"Adresse 3:", "ftADRESSE3", KV_FIELD(adresse3), 30, false, 11},
    {nullptr, "ftBY", KV_FIELD(by), 30, false, 13},
    {"Elektronisk Post:", "ftE_MAIL", KV_FIELD(email), 30, false, 14},
    {"Telefonnr:", "ftTELEFONNR1", KV_FIELD(telefonnr1), 12, true, 15},
    {"Alternativt telefonnr:", "ftTELEFONNR2", KV_FIELD(telefonnr2), 12, true, 16},
    {"Telefax:", "ftFAXNUMMER", KV_FIELD(faxnummer), 12, true, 17},
    {"CVR-nummer:", "ftSE_NUMMER", KV_FIELD(senummer), 10, true, 18},
    {"Kreds nummer:", "ftKREDS_NR", KV_FIELD(kreds_nr), 3, true, 19},
    {"Økonomi nummer:", "ftOKON_NR", KV_FIELD(okon_nr), 4, true, 21},
};

#undef KV_FIELD

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

TKvLabel* Label(QWidget* parent, const char* caption, int y) {
    auto* label = new TKvLabel(parent);
    label->SetCaption(QString::fromUtf8(caption));
    // The width is 140 - 10 - 4 = 126, which ends the label four pixels before the edits.
    label->setGeometry(LabelX, y + 3, EditX - LabelX - 4, 17);
    label->setVisible(true);
    return label;
}

char* FieldOf(TMEMedlem& rec, std::size_t offset) {
    return reinterpret_cast<char*>(&rec) + offset;
}

std::string TextOf(const TMEMedlem& rec, std::size_t offset, std::size_t size) {
    const char* field = reinterpret_cast<const char*>(&rec) + offset;
    // strnlen stops at the field's end, so a field without a closing zero is not read past its
    // size.
    return std::string(field, strnlen(field, size));
}

} // namespace

TMedlemsdetaljer::TMedlemsdetaljer(QWidget* owner, TDBBuffer& memberTable, TMEMedlem& record,
                                   const std::string& initials, bool clearRecord, bool numberEditable)
    : TKvModalPopupDialog(owner), memberTable_(memberTable), record_(record), initials_(initials),
      numberEditable_(numberEditable) {
    setObjectName("Medlemsdetaljer");
    setWindowTitle(QStringLiteral("Medlemsdetaljer"));
    setFixedSize(361, 494);
    SetHelpContext(571473920);
    if (clearRecord)
        InitEmptyMember(record_);
    // Seventeen lines follow: sixteen entries, with the town sharing its line with the post
    // number, and one more for the plan number. 10 + 17 * 24 + 12 puts the buttons at 430.
    int y = 10;
    for (const FieldSpec& spec : Fields) {
        if (spec.label == nullptr) {
            // The town follows the post number on its line.
            auto* label = Label(this, "Postnummer og by:", y);
            label->setObjectName("lblPOSTNR");
            postnr_ = new TKvInteger(this);
            postnr_->setObjectName("ftPOSTNR");
            postnr_->SetKvPrecision(4);
            // Every postcode is a normal one: no warning for a value the edit takes.
            postnr_->SetLimitUpdate(true);
            postnr_->SetKvAbsMin(0);
            postnr_->SetKvAbsMax(9999);
            postnr_->SetKvNormMin(0);
            postnr_->SetKvNormMax(9999);
            postnr_->SetLimitUpdate(false);
            postnr_->SetShowThousandSeparator(false);
            postnr_->SetHelpContext(12);
            postnr_->setGeometry(EditX, y, 48, EditHeight);
            postnr_->setVisible(true);
            // Leaving the post number with a normal value looks up the town.
            postnr_->OnExitWithNormalValue = [this](QObject*) { ftPOSTNRExitWithNormalValue(); };
        } else if (std::strcmp(spec.name, "ftOKON_NR") == 0) {
            // The plan number has no entry in Fields, so its line is slipped in before the Økonomi
            // number and moves y on by itself.
            Label(this, "Plan nummer:", y);
            plan_ = new TKvComboBox(this);
            plan_->setObjectName("cmbPlan_nr");
            // Index 0 must remain the empty item: Activated and btnOKClick both take it to mean no
            // plan number.
            plan_->AddItem(QString(), 0);
            plan_->AddItem(QStringLiteral("1"), 1);
            plan_->AddItem(QStringLiteral("5"), 5);
            plan_->setGeometry(EditX, y, 48, EditHeight);
            plan_->setVisible(true);
            y += RowHeight;
        }
        if (spec.label != nullptr)
            Label(this, spec.label, y);
        auto* edit = new TKvFreeText(this);
        edit->setObjectName(spec.name);
        edit->SetMaxNumberChar(spec.limit);
        edit->setMaxLength(spec.limit);
        edit->SetHelpContext(spec.help);
        // The town starts at 140 + 54 = 194, six pixels after the post number, which ends at 188.
        const int x = spec.label == nullptr ? EditX + 54 : EditX;
        // Longer edits run to 12 pixels from the right edge: 361 - 140 - 12 = 209 wide, and 155
        // for the town.
        edit->setGeometry(x, y, spec.limit <= 4 ? 60 : 361 - x - 12, EditHeight);
        edit->setVisible(true);
        if (spec.digitsOnly)
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { KvIntIFreeText(edit); });
        texts_.push_back({edit, spec.offset, spec.size});
        y += RowHeight;
    }
    y += 12;
    ok_ = new TKvButton(this);
    ok_->setObjectName("btnOK");
    ok_->SetCaption(QStringLiteral("OK"));
    ok_->SetDefault(true);
    ok_->SetHelpContext(1);
    ok_->OnClick = [this](QObject*) { btnOKClick(); };
    cancel_ = new TKvButton(this);
    cancel_->setObjectName("btnAnnuller");
    cancel_->SetCaption(QStringLiteral("Annuller"));
    cancel_->SetCancel(true);
    cancel_->SetHelpContext(2);
    cancel_->OnClick = [this](QObject*) { btnAnnullerClick(); };
    help_ = new TKvButton(this);
    help_->setObjectName("KvButton1");
    help_->SetCaption(QStringLiteral("&Hjælp"));
    help_->SetHelpContext(3);
    help_->OnClick = [this](QObject*) { ShowHelp(); };
    // Three steps of 88 and a margin of 6 give 91, so the buttons stand at 91, 179 and 267.
    int x = 361 - 3 * 88 - 6;
    for (TKvButton* button : {ok_, cancel_, help_}) {
        button->setGeometry(x, y, 80, 25);
        button->setVisible(true);
        x += 88;
    }
}

// Finds the edit by the object name set from Fields; an unknown name gives a null pointer.
TKvFreeText* TMedlemsdetaljer::Field(const char* name) const {
    return findChild<TKvFreeText*>(QString::fromLatin1(name));
}

void TMedlemsdetaljer::Activated(bool active, bool first) {
    TKvModalPopupDialog::Activated(active, first);
    // Filling the controls again on a later activation would overwrite what the user has typed.
    if (!first)
        return;
    // OK compares with this copy, so it must be taken before anything is edited.
    backup_ = record_;
    for (const TextField& text : texts_)
        text.edit->SetText(Q(Cp1252ToUtf8(TextOf(record_, text.offset, text.size))));
    if (record_.postnr == MissingInt)
        postnr_->SetText(QString());
    else
        postnr_->SetValue(record_.postnr);
    // A stored number outside the list, such as 3, selects nothing (-1); btnOKClick then leaves it
    // as it is.
    if (record_.plan_nr == MissingInt)
        plan_->SetItemIndex(0);
    else if (record_.plan_nr == 1 || record_.plan_nr == 5)
        plan_->SetId(record_.plan_nr);
    else
        plan_->SetItemIndex(-1);
    // A plan number once stored is not changed here.
    plan_->setEnabled(record_.plan_nr == MissingInt);
    TKvFreeText* number = texts_.front().edit;
    number->setEnabled(numberEditable_);
    // Called directly because Qt sends no textChanged when an empty edit is given an empty text,
    // and the OK button would then stay enabled without a number.
    KvIntIFreeText(number);
}

// Removes everything but digits and keeps the caret beside the same digit: "12a3" with the caret
// at 3 becomes "123" with the caret at 2. SetText moves the caret, so it is put back afterwards.
// The change triggers this method once more, but then the text is all digits and nothing further
// is replaced.
void TMedlemsdetaljer::KvIntIFreeText(TKvFreeText* sender) {
    const QString text = sender->text();
    QString digits;
    int caret = sender->cursorPosition();
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            digits += text[i];
        else if (i < sender->cursorPosition())
            --caret;
    }
    if (digits != text) {
        sender->SetText(digits);
        sender->setCursorPosition(std::max(0, caret));
    }
    // Only the member number governs the OK button; the other digit fields may be empty.
    if (sender == texts_.front().edit)
        ok_->setEnabled(!digits.isEmpty());
}

void TMedlemsdetaljer::ftPOSTNRExitWithNormalValue() {
    TKvFreeText* town = Field("ftBY");
    // A town already entered is kept, and without a post number there is nothing to look up.
    if (!town->text().isEmpty() || postnr_->IsEmpty())
        return;
    ODBCdbCl* db = memberTable_.GetConnVar() != nullptr ? memberTable_.GetConnVar()->get() : nullptr;
    if (db == nullptr)
        return;
    std::string name;
    TownOfPostcode(*db, postnr_->GetValue(), name);
    town->SetText(Q(name));
}

void TMedlemsdetaljer::btnOKClick() {
    TKvFreeText* number = texts_.front().edit;
    // A fixed number is not looked up, since a member already in the table would be found under
    // its own number and refused.
    if (numberEditable_) {
        const std::string wanted = Utf8ToCp1252(number->text().trimmed().toStdString());
        if (FindMemberRow(memberTable_, wanted) > 0) {
            // A number already in the record when the dialog opened means a copy; an empty one
            // means a new member.
            KvInformation(
                Translate(backup_.medlemnummer[0] != 0
                              ? "¤0 Kan IKKE kopiere medlem da medlemsnummeret er benyttet i forvejen !"
                              : "¤0 Kan IKKE oprette medlem da medlemsnummeret er benyttet i forvejen !"));
            // mrNone keeps the dialog open; nothing has been written to record_ yet.
            SetModalResult(mrNone);
            number->setFocus();
            return;
        }
    }
    memberChanged_ = false;
    SetModalResult(mrOk);
    // The text is converted and cut to size - 1 bytes before it is compared, so it is judged in
    // the form in which it would be stored. The field is cleared before the copy, which supplies
    // the closing zero and removes the rest of a longer old text.
    const auto compareText = [this](const TextField& text) {
        std::string value = Utf8ToCp1252(text.edit->text().toStdString());
        value.resize(std::min(value.size(), text.size - 1));
        if (value == TextOf(backup_, text.offset, text.size))
            return;
        char* field = FieldOf(record_, text.offset);
        std::memset(field, 0, text.size);
        std::memcpy(field, value.data(), value.size());
        memberChanged_ = true;
    };
    // Stops before the last edit, because the Økonomi number is compared after the plan number.
    for (std::size_t i = 0; i + 1 < texts_.size(); ++i) {
        compareText(texts_[i]);
        // The post number is not in texts_, so it is compared here, between the third address line
        // and the town.
        if (std::strcmp(texts_[i].edit->objectName().toLatin1().constData(), "ftADRESSE3") == 0) {
            // An empty edit stands for MissingInt, the same pairing as in Activated.
            const int32_t value = postnr_->IsEmpty() ? MissingInt : postnr_->GetValue();
            if (value != backup_.postnr) {
                record_.postnr = value;
                memberChanged_ = true;
            }
        }
    }
    // An index above 0 is plan 1 or 5, and index 0 clears a stored number. With -1 neither branch
    // runs, so an unlisted number is kept.
    if (plan_->ItemIndex() > 0) {
        const int plan = plan_->Id();
        if (plan != backup_.plan_nr) {
            record_.plan_nr = plan > 0 ? plan : MissingInt;
            memberChanged_ = true;
        }
    } else if (plan_->ItemIndex() == 0 && backup_.plan_nr != MissingInt) {
        record_.plan_nr = MissingInt;
        memberChanged_ = true;
    }
    compareText(texts_.back());
    // The edit marks and the time are set only after a real change; OK on an untouched record
    // leaves them alone.
    if (memberChanged_) {
        std::strcpy(record_.redig30, "J");
        std::memset(record_.redigeretaf, 0, sizeof record_.redigeretaf);
        // strncpy adds no zero when the initials fill the space; the cleared last byte ends the
        // text.
        std::strncpy(record_.redigeretaf, initials_.c_str(), sizeof record_.redigeretaf - 1);
        record_.optid = GetNowTimestamp();
    }
}

// There is nothing to undo, since typed values reach record_ only in btnOKClick.
void TMedlemsdetaljer::btnAnnullerClick() {
    SetModalResult(mrIgnore);
    memberChanged_ = false;
}

} // namespace kv
