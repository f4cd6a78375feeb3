// The member list.
#include "menu/member_list.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <tuple>

#include "datalayer/buffers/db_buffer.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/core/member_folder_name.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/setups/setup_database.h"
#include "menu/ext_message_box.h"
#include "menu/lock_register.h"
#include "menu/list_setup_menu.h"
#include "menu/list_window_buttons.h"
#include "menu/member_details.h"
#include "menu/member_folder.h"
#include "menu/member_rows.h"
#include "menu/member_selection.h"
#include "menu/module_manager.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/file_bytes.h"
#include "platform/ini_file.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Runs the member list dialog, in which members are created, edited, copied, deleted and marked as
// selected. The constructor builds the controls and FillRows copies the member table into rows_,
// which the grid shows in place. A command takes the grid's current row, finds its number again in
// the table and, for edits and copies, works on memberEdit_. The table is written first; rows_ and
// the grid follow when that succeeded. Table rows and grid records count from one, rows_ from
// zero. The Udvalgt marks live in rows_ until ExitForm writes them to the selection file.
constexpr const char* EditLockType = "¤1 Redigering";

// One grid column. offset counts from the start of TMemberDisplayRow, and type is C for text, N
// for a number and B for the yes/no mark. DefineColumns turns width into a display width.
struct ColumnSpec {
    const char* caption;
    std::size_t offset;
    char type;
    int width;
};

// Adds the place of Member in the display row to the field's place in the member record, giving
// the offset from the start of the display row.
#define KV_MEMBER(f) offsetof(TMemberDisplayRow, Member) + offsetof(TMEMedlem, f)

// The order here is the order of the columns and gives them their numbers from one, so the member
// number has to stay first for the Sort(1, ...) in ReadyData.
const ColumnSpec Columns[] = {
    {"¤1 Medlemsnummer", KV_MEMBER(medlemnummer), 'C', 8},
    {"¤1 Udvalgt", offsetof(TMemberDisplayRow, Udvalgt), 'B', 1},
    {"¤1 Navn", KV_MEMBER(navn), 'C', 30},
    {"¤1 Telefonnr", KV_MEMBER(telefonnr1), 'C', 12},
    {"¤1 Postnummer", KV_MEMBER(postnr), 'N', 4},
    {"¤1 By", KV_MEMBER(by), 'C', 30},
    {"¤1 Titel", KV_MEMBER(titel), 'C', 30},
    {"¤1 Ægtefælles navn", KV_MEMBER(sanavn), 'C', 30},
    {"¤1 Ægtefælles titel", KV_MEMBER(satitel), 'C', 30},
    {"¤1 Adresse 1", KV_MEMBER(adresse1), 'C', 30},
    {"¤1 Adresse 2", KV_MEMBER(adresse2), 'C', 30},
    {"¤1 Adresse 3", KV_MEMBER(adresse3), 'C', 30},
    {"¤1 Alternativt telefonnr.", KV_MEMBER(telefonnr2), 'C', 12},
    {"¤1 Telefax", KV_MEMBER(faxnummer), 'C', 12},
    {"¤1 Elektronisk Post", KV_MEMBER(email), 'C', 30},
    {"¤1 CVR-nummer", KV_MEMBER(senummer), 'C', 10},
    {"¤1 Kredsnummer", KV_MEMBER(kreds_nr), 'C', 3},
    {"¤1 Plannummer", KV_MEMBER(plan_nr), 'N', 1},
    {"¤1 Økonomi nummer", KV_MEMBER(okon_nr), 'C', 5},
};

#undef KV_MEMBER

// Strips blanks alone, not tabs. For "  12 " a is 2 and b is 3, which gives "12"; an empty or
// all-blank text gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto a = text.find_first_not_of(' ');
    const auto b = text.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

// Trimmed and upper-cased, as member numbers are compared with the current member.
std::string Key(const char* number) {
    return AnsiUpperCase1252(Trimmed(number));
}

// A missing key reads as "-" and so counts as no: a right is given just by a value that begins
// with J or j.
bool BeginsWithJ(const TIniFile& config, const char* key) {
    const std::string value = config.ReadString("SETUP", key, "-");
    return !value.empty() && (value[0] == 'J' || value[0] == 'j');
}

} // namespace

// menuDb and modules may be null. Without menuDb no lock is taken before an edit or a deletion;
// without modules a deletion does not ask whether a module is running on the member.
TTMedlemliste::TTMedlemliste(QWidget* owner, TDBBuffer& memberTable, ODBCdbCl* menuDb,
                             const std::string& initials, TMEMedlem& currentMember,
                             const TModuleManager* modules)
    : TKvModalPopupDialog(owner), memberTable_(memberTable), menuDb_(menuDb), modules_(modules),
      initials_(initials), currentMember_(currentMember) {
    setObjectName("TMedlemliste");
    setWindowTitle(QStringLiteral("Medlemsliste"));
    resize(634, 358);
    SetBorderStyle(bsSizeable);
    SetHelpContext(570425344);
    grid_ = new TKvTableGrid(this);
    grid_->setObjectName("tgMedlem");
    grid_->EditType = gridLine;
    grid_->SetHelpContext(8);
    grid_->setGeometry(8, 8, 520, 342);
    grid_->setVisible(true);
    grid_->OnGetTypeDef = [this](TKvGridColumnArray& gca) { DefineColumns(gca); };
    grid_->OnReadyData = [this](QObject*) { ReadyData(); };
    // When the Udvalgt column is left out udvalgtColumn_ is 0, which matches no column, as they
    // count from one. The other fields are changed through the details dialog.
    grid_->OnFieldEditAllowed = [this](int, int colNo, const void*, bool& allowed) {
        allowed = colNo == udvalgtColumn_ && InstallationKind() >= 3;
    };
    grid_->OnCustomDoubleClick = [this](QObject*) { btnRedigerClick(); };
    // The "Udvalgt" filter: a yes/no column of letters, which the grid's own filters read as numbers.
    grid_->OnFilterInclude = [this](const void* p, bool& include) {
        include = !showSelectedOnly_ || static_cast<const TMemberDisplayRow*>(p)->Udvalgt[0] == 'J';
    };
    popup_ = new TKvPopupMenu(this);
    grid_->SetPopupMenu(popup_);
    // Each entry makes a button and a popup item that run the same method, so the two cannot drift
    // apart.
    struct Command {
        const char* button;
        const char* caption;
        unsigned help;
        const char* item;
        const char* itemCaption;
        unsigned itemHelp;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"btnOpret", "&Opret", 1, "pmnuOpret", "&Opret...", 570425345, [this] { btnOpretClick(); }},
        {"btnRediger", "&Redigér", 2, "pmnuRediger", "&Redigér...", 570425346, [this] { btnRedigerClick(); }},
        {"btnKopier", "&Kopiér", 3, "pmnuKopier", "&Kopiér...", 570425347, [this] { btnKopierClick(); }},
        {"btnSlet", "&Slet", 4, "pmnuSlet", "&Slet", 570425348, [this] { btnSletClick(); }},
        {"btnVisUdvalgte", "&Vis alle", 5, "pmnuVisUdvalgte", "&Vis alle", 570425349,
         [this] { btnVisUdvalgteClick(); }},
    };
    // Buttons are 25 high and set 32 apart, which leaves a gap of 7: their tops are at 8, 40, 72,
    // 104 and 136.
    int y = 8;
    for (const Command& c : commands) {
        auto* button = new TKvButton(this);
        button->setObjectName(c.button);
        button->SetCaption(QString::fromUtf8(c.caption));
        button->SetHelpContext(c.help);
        button->setGeometry(540, y, 86, 25);
        button->setVisible(true);
        // run is copied into the handler because commands is a local array, gone when the
        // constructor returns.
        button->OnClick = [run = c.run](QObject*) { run(); };
        if (std::strcmp(c.item, "pmnuVisUdvalgte") == 0)
            popup_->addSeparator()->setObjectName("pmnLinie1");
        auto* item = new TKvMenuItem(QString::fromUtf8(c.itemCaption), popup_);
        item->setObjectName(c.item);
        item->SetHelpContext(c.itemHelp);
        item->OnClick = [run = c.run](QObject*) { run(); };
        popup_->addAction(item);
        y += 32;
    }
    for (const auto& [name, caption, help, selected] :
         {std::tuple{"pmnuUdvaelgAlle", "&Udvælg alle", 570425350u, true},
          std::tuple{"pmnuUdvaelgIngen", "&Fravælg alle", 570425351u, false}}) {
        auto* item = new TKvMenuItem(QString::fromUtf8(caption), popup_);
        item->setObjectName(name);
        item->SetHelpContext(help);
        // The init capture is needed since selected is a structured binding, which a lambda in
        // C++17 may not capture by its plain name.
        item->OnClick = [this, selected = selected](QObject*) { SelectAll(selected); };
        popup_->addAction(item);
    }
    AddListSetupMenu(*popup_, *this, grid_);
    AddCloseAndHelpButtons(*this, QRect(540, 290, 86, 25), 6, 7);
    // The display rows come before the grid first asks for them.
    noSelectionFile_ = !LoadMemberSelection(initials_);
    // Relies on the selection and noSelectionFile_ being set just before; otherwise the rows would
    // get wrong marks.
    FillRows();
}

TTMedlemliste::~TTMedlemliste() {
    // Called from this destructor, while rows_ and the child controls still exist.
    BeforeDestruction();
}

// Finds a button by its object name and gives null for an unknown one. The callers use the result
// unchecked, so the names in the constructor and in Activated must agree.
TKvButton* TTMedlemliste::Button(const char* name) const {
    return findChild<TKvButton*>(QString::fromLatin1(name));
}

TKvMenuItem* TTMedlemliste::PopupItem(const char* name) const {
    return popup_->findChild<TKvMenuItem*>(QString::fromLatin1(name));
}

void TTMedlemliste::FillRows() {
    rows_.clear();
    currentIndex_ = 0;
    // Stays empty when no member is current; the test in the loop then keeps a row with a blank
    // number from passing as the current one.
    const std::string current = Key(currentMember_.medlemnummer);
    const int32_t count = memberTable_.RecCount();
    for (int32_t i = 1; i <= count; ++i) {
        // Table row i ends up at rows_[i - 1], the numbering that currentIndex_ and the grid's
        // data numbers follow.
        TMemberDisplayRow row{};
        std::memcpy(static_cast<void*>(&row.Member), memberTable_.GetRecPtr(i), sizeof row.Member);
        // Without a selection file each member counts as selected. Otherwise the trimmed number is
        // looked up in UTF-8, the form in which the selection list holds it.
        const bool selected = noSelectionFile_ ||
                              MemberSelection().IndexOf(Cp1252ToUtf8(Trimmed(row.Member.medlemnummer))) >= 0;
        std::strcpy(row.Udvalgt, selected ? "J" : "N");
        rows_.push_back(row);
        if (!current.empty() && Key(row.Member.medlemnummer) == current)
            currentIndex_ = i;
    }
}

void TTMedlemliste::Activated(bool active, bool first) {
    TKvModalPopupDialog::Activated(active, first);
    // Rights, visibility and the starting row are set once; coming back to the window later must
    // not move the user's cursor.
    if (!first)
        return;
    // Kind 0 hides the selection commands, 1 and 2 show them disabled, and 3 and up enable them.
    const int kind = InstallationKind();
    TKvButton* show = Button("btnVisUdvalgte");
    show->setEnabled(kind > 2);
    show->setVisible(kind > 0);
    for (const char* name : {"pmnuVisUdvalgte", "pmnuUdvaelgAlle", "pmnuUdvaelgIngen"}) {
        PopupItem(name)->setEnabled(show->isEnabled());
        PopupItem(name)->setVisible(kind > 0);
    }
    // The separator is a plain action, not a TKvMenuItem, so PopupItem cannot find it and it is
    // sought by name among the actions.
    for (QAction* action : popup_->actions())
        if (action->objectName() == "pmnLinie1")
            action->setVisible(kind > 0);
    const TIniFile config(ResolvePath(SuiteConfig().GetConfigDir() + "CONFIG.INI"));
    const bool remove = BeginsWithJ(config, "sletmedlem");
    const bool create = BeginsWithJ(config, "opretmedlem");
    Button("btnSlet")->setEnabled(remove);
    PopupItem("pmnuSlet")->setEnabled(remove);
    // The one setting opretmedlem governs creating, editing and copying alike; deleting has its
    // own.
    for (const auto& [button, item] :
         {std::pair{"btnOpret", "pmnuOpret"}, std::pair{"btnRediger", "pmnuRediger"},
          std::pair{"btnKopier", "pmnuKopier"}}) {
        Button(button)->setEnabled(create);
        PopupItem(item)->setEnabled(create);
    }
    // The grid has its rows once the activation is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Zero means that the current member is not among the rows, and the grid keeps its own
            // position.
            if (currentIndex_ > 0)
                grid_->GotoRecord(currentIndex_);
        },
        Qt::QueuedConnection);
}

void TTMedlemliste::DefineColumns(TKvGridColumnArray& gca) {
    // An ordinary installation selects no members: the column is left out.
    udvalgtColumn_ = 0;
    // k moves on just for columns that are shown, so the numbers close up when Udvalgt is left
    // out: Navn is then column 2 instead of 3.
    int k = 1;
    for (const ColumnSpec& c : Columns) {
        if (c.type == 'B') {
            if (InstallationKind() == 0)
                continue;
            udvalgtColumn_ = k;
        }
        TKvGridColumnApp& app = gca.GetItem(k++).App;
        app.SuperCaption = Translate(c.caption); // one caption line
        app.BaseType = c.type;
        app.ShowOffset = app.EditOffset = static_cast<int32_t>(c.offset);
        app.BasePrecision = app.EditPrecision = c.width;
        // A width of 8 gives 80. From 20 characters on the width stays at 176, so the 30-character
        // names do not fill the grid.
        app.DefWidth = c.type == 'B' ? 60 : 8 * std::min(c.width, 20) + 16;
        app.Alignment = c.type == 'N' ? 1 : c.type == 'B' ? 2 : 0;
        app.EditType = ' ';
    }
    // Only a workstation marks the selected members.
    if (InstallationKind() >= 3)
        gca.GetItem(udvalgtColumn_).App.EditType = 'B';
}

void TTMedlemliste::ReadyData() {
    // The grid works on the storage of rows_ itself. Whatever adds or erases rows must hand it the
    // new address, as Insert and btnSletClick do through AddRecord and DeleteRecord.
    grid_->SetData(rows_.data(), sizeof(TMemberDisplayRow), true, static_cast<int>(rows_.size()));
    grid_->Sort(1, true, false);
}

std::string TTMedlemliste::CurrentMemberNo() {
    const TMemberDisplayRow* row = CurrentRow();
    return row != nullptr ? Cp1252ToUtf8(row->Member.medlemnummer) : std::string();
}

// Gives the display row under the cursor, or null when there is none. The data number is the place
// in rows_ and not the line on screen: 3 means rows_[2] however the grid is sorted. The pointer
// holds until rows_ grows or shrinks.
TMemberDisplayRow* TTMedlemliste::CurrentRow() {
    const int dataNo = grid_->CurrentDataNo();
    if (dataNo < 1 || dataNo > static_cast<int>(rows_.size()))
        return nullptr;
    return &rows_[static_cast<std::size_t>(dataNo - 1)];
}

// Sorts again and returns to the same record by its data number, which sorting leaves unchanged
// while the line on screen may move.
void TTMedlemliste::Resort() {
    const int dataNo = grid_->CurrentDataNo();
    grid_->Resort();
    if (dataNo >= 1)
        grid_->GotoRecord(dataNo);
}

void TTMedlemliste::btnVisUdvalgteClick() {
    showSelectedOnly_ = !showSelectedOnly_;
    // The caption names what the next click will do, not what is shown now.
    const QString caption =
        QString::fromStdString(Translate(showSelectedOnly_ ? "¤0 &Vis alle" : "¤0 &Vis udvalgte"));
    Button("btnVisUdvalgte")->SetCaption(caption);
    PopupItem("pmnuVisUdvalgte")->setText(caption);
    grid_->RebuildDisplay();
    grid_->Resort();
}

void TTMedlemliste::SelectAll(bool selected) {
    // Marks rows hidden by the filter too. The selection file is not touched until ExitForm.
    for (TMemberDisplayRow& row : rows_)
        std::strcpy(row.Udvalgt, selected ? "J" : "N");
    grid_->update();
}

// Creates a member from an empty record or from a copy of the current one. When there is no
// current row, or its number is no longer in the table, found stays false and a copy starts empty
// like a creation.
void TTMedlemliste::CreateOrCopy(bool copy) {
    bool found = false;
    if (copy) {
        if (const TMemberDisplayRow* row = CurrentRow(); row != nullptr) {
            const int32_t at = FindMemberRow(memberTable_, row->Member.medlemnummer);
            if (at > 0) {
                std::memcpy(static_cast<void*>(&memberEdit_), memberTable_.GetRecPtr(at), sizeof memberEdit_);
                found = true;
            }
        }
    }
    // The number can be edited because the new member needs one of its own, also when copied. The
    // initials are converted since the record holds Windows-1252 text.
    TMedlemsdetaljer details(this, memberTable_, memberEdit_, Utf8ToCp1252(initials_), !found, true);
    details.ShowModal();
    if (details.MemberChanged()) {
        const std::string number = Trimmed(memberEdit_.medlemnummer);
        // The number is looked up once more after the dialog has closed, just before the insert;
        // an empty number gets the same message.
        if (number.empty() || FindMemberRow(memberTable_, number) > 0)
            KvInformation(Translate("¤0 Kan IKKE oprettes da medlemsnummeret er benyttet i forvejen !"));
        else
            Insert();
    }
    Resort();
}

// Writes memberEdit_ to the table and then shows it as a selected row. When the table refuses, the
// rows, the grid and the selection file are left alone.
bool TTMedlemliste::Insert() {
    if (!memberTable_.SQLInsert(&memberEdit_))
        return false;
    TMemberDisplayRow row{};
    row.Member = memberEdit_;
    std::strcpy(row.Udvalgt, "J");
    const std::string number = Cp1252ToUtf8(Trimmed(memberEdit_.medlemnummer));
    if (InstallationKind() > 0 && MemberSelection().IndexOf(number) < 0)
        AppendMemberSelection(initials_, number);
    // Places the new row just below the cursor: current row 4 gives 5, and no current row gives 1.
    const int currentRow = grid_->CurrentRowNo();
    // This may move the storage of rows_, so the grid gets the new address in the next call.
    rows_.push_back(row);
    grid_->AddRecord(rows_.data(), currentRow >= 1 ? currentRow + 1 : 1, true);
    return true;
}

void TTMedlemliste::btnRedigerClick() {
    TMemberDisplayRow* row = CurrentRow();
    if (row == nullptr) {
        Resort();
        return;
    }
    const int32_t at = FindMemberRow(memberTable_, row->Member.medlemnummer);
    if (at < 1) {
        Resort();
        return;
    }
    // The dialog edits this copy, so Cancel or a failed update leaves the table row and the
    // display row as they were.
    std::memcpy(static_cast<void*>(&memberEdit_), memberTable_.GetRecPtr(at), sizeof memberEdit_);
    TSuiteConfig& config = SuiteConfig();
    std::unique_ptr<TAdgang> lock;
    if (menuDb_ != nullptr)
        lock =
            std::make_unique<TAdgang>(*menuDb_, TLockMode{config.IsFlerbruger(), config.IsPerUserMode()},
                                      MenuLockModule, 'M', memberEdit_.medlemnummer, Utf8ToCp1252(initials_),
                                      Utf8ToCp1252(Translate(EditLockType)), GetNowTimestamp());
    // True means that another user holds the lock. Without a menu database lock is null and the
    // edit goes ahead.
    if (lock && lock->LaasFag()) {
        KvInformation(Translate("¤0 Medlemmet kan ikke redigeres, da det er låst af en anden bruger"));
    } else {
        TMedlemsdetaljer details(this, memberTable_, memberEdit_, Utf8ToCp1252(initials_), false, false);
        details.ShowModal();
        if (details.MemberChanged()) {
            if (memberTable_.SQLUpdate(&memberEdit_, at)) {
                const std::string key = Key(memberEdit_.medlemnummer);
                // i-- > 0 compares before it counts down, so three rows are visited as 2, 1, 0 and
                // the unsigned index never wraps inside the loop.
                for (std::size_t i = rows_.size(); i-- > 0;)
                    if (Key(rows_[i].Member.medlemnummer) == key) {
                        rows_[i].Member = memberEdit_; // its Udvalgt stays
                        grid_->RefreshRecord(static_cast<int>(i) + 1);
                        break;
                    }
                // An edit of the current member must also reach the copy held as current;
                // currentMemberEdited_ records that it changed.
                if (key == Key(currentMember_.medlemnummer)) {
                    currentMember_ = memberEdit_;
                    currentMemberEdited_ = true;
                }
            } else {
                KvInformation(Translate("¤0 Medlemmet kunne ikke opdateres !"));
            }
        }
        // Released after the table has been written, so that the member stays locked through the
        // whole edit.
        if (lock)
            lock->SletLaas();
    }
    Resort();
}

// Deletes the current member and its property folder. The checks come first: not the current
// member, not locked, no module running on it, two confirmations and a usable folder name. Then
// the folder is moved aside, the row is deleted and committed, and last the folder is removed for
// good. Up to the commit each step can be taken back.
void TTMedlemliste::btnSletClick() {
    TMemberDisplayRow* row = CurrentRow();
    if (row == nullptr)
        return;
    const std::string number = Trimmed(row->Member.medlemnummer);
    if (AnsiSameText1252(number, Trimmed(currentMember_.medlemnummer))) {
        KvInformation(Translate("¤0 Den aktuelt valgte medlem kan IKKE slettes"));
        return;
    }
    TSuiteConfig& config = SuiteConfig();
    std::unique_ptr<TAdgang> lock;
    if (menuDb_ != nullptr)
        lock =
            std::make_unique<TAdgang>(*menuDb_, TLockMode{config.IsFlerbruger(), config.IsPerUserMode()},
                                      MenuLockModule, 'M', row->Member.medlemnummer, Utf8ToCp1252(initials_),
                                      Utf8ToCp1252(Translate(EditLockType)), GetNowTimestamp());
    if (lock && lock->LaasEjendom()) {
        KvInformation(Translate("¤0 Medlemmet kan ikke slettes, da det er låst af en anden bruger"));
        return;
    }
    // A module holds the member's files and writes them back when it closes. Without multi-user
    // mode no lock tells of it.
    if (const TModule* module = modules_ != nullptr ? modules_->ModuleOnMember(number) : nullptr) {
        KvInformation(
            Format(Translate("¤0 Medlem %0:s kan ikke slettes, mens %1:s kører på det. Afslut %1:s først."),
                   {Cp1252ToUtf8(number), module->Name()}));
        // The lock was taken above, so this early return has to release it too.
        if (lock)
            lock->SletLaas();
        return;
    }
    // When the member is no longer in the table, at is below 1; no question is asked and nothing
    // is deleted.
    const int32_t at = FindMemberRow(memberTable_, row->Member.medlemnummer);
    const std::string name = Cp1252ToUtf8(row->Member.navn);
    const std::string shown = Cp1252ToUtf8(number);
    // Button 1 is Ja, so every other answer counts as no. The texts take the number as %0:s and
    // the name as %1:s.
    const auto ask = [&](const char* text) {
        return ExtMessageDlg(Translate("¤0 Spørgsmål"), Format(Translate(text), {shown, name}),
                             Translate("¤1 Ja"), Translate("¤1 Nej"), "", 2, 0, 0) == 1;
    };
    if (at > 0 &&
        ask("¤0 Du er ved at slette ejendom: %0:s, %1:s. Ved sletning af ejendom slettes ALLE data for den "
            "pågældende ejendom i alle fagområder. Vil du fortsætte?") &&
        ask("¤0 Er du sikker på, at du vil slette ejendom: %0:s, %1:s? Klik på Ja for at slette ejendommen "
            "og dens "
            "data nu, eller klik på Nej for ikke at slette. Sletningen kan ikke fortrydes.")) {
        // A number that names no folder of its own would lead to the properties' root or outside it.
        const std::string folderName = Cp1252ToUtf8(number);
        if (!SafeMemberFolderName(folderName)) {
            KvError(Format(
                Translate("¤0 Medlemsnummeret %0:s kan ikke bruges som mappenavn; medlemmet slettes ikke."),
                {folderName}));
        } else {
            const std::filesystem::path folder = ResolvePath(config.GetEjendomDir() + folderName);
            // The folder is moved aside in one rename before the row goes, and deleted only once the
            // row is gone: a refusal on the way leaves folder and row as they were.
            std::string error;
            std::optional<std::filesystem::path> aside;
            if (!MovePropertyFolderAside(folder, aside, error)) {
                KvError(
                    Format(Translate("¤0 Ejendommens mappe kunne ikke slettes: %0:s. Medlemmet og mappen er "
                                     "uændrede."),
                           {error}));
            } else {
                // The transaction must run on the table's own connection, or it would not cover
                // the deletion. Without a connection there is none.
                ODBCdbCl* db =
                    memberTable_.GetConnVar() != nullptr ? memberTable_.GetConnVar()->get() : nullptr;
                std::optional<TODBCTransaction> transaction;
                if (db != nullptr)
                    transaction.emplace(*db);
                // Commit is tried after a successful delete. Without a transaction the delete
                // alone decides.
                if (memberTable_.SQLDelete(at) && (!transaction || transaction->Commit())) {
                    // Worked out before the erase, which makes row invalid. Index 4 in rows_ is
                    // record 5 in the grid.
                    const std::size_t index = static_cast<std::size_t>(row - rows_.data());
                    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
                    grid_->DeleteRecord(rows_.data(), static_cast<int>(index) + 1);
                    // The row is already committed away, so a failure here is reported with the
                    // place of the remains and not undone.
                    if (aside && !DeletePropertyFolder(*aside, error))
                        KvError(Format(Translate("¤0 Medlemmet er slettet, men ejendommens mappe kunne ikke "
                                                 "fjernes helt; resten ligger i %0:s: %1:s"),
                                       {aside->string(), error}));
                } else {
                    transaction.reset(); // rolled back: the row is in the table again
                    // The buffer is read afresh after the rollback, so that it matches the table
                    // again whichever of delete and commit failed.
                    memberTable_.Clear();
                    memberTable_.ReadODBC("", 100);
                    std::error_code ec;
                    if (aside)
                        std::filesystem::rename(*aside, folder, ec);
                    KvError(
                        Translate("¤0 Medlemmet kunne ikke slettes i menudatabasen. Medlemmet og mappen er "
                                  "uændrede."));
                }
            }
        }
    }
    if (lock)
        lock->SletLaas();
}

void TTMedlemliste::ExitForm() {
    // Done while the rows still hold their marks and before the base class closes the form.
    WriteMemberSelection();
    // The setups of the grid go back to the user's settings file.
    CloseSetupDatabase();
    TKvModalPopupDialog::ExitForm();
}

void TTMedlemliste::WriteMemberSelection() {
    // Below kind 3 the grid does not let the user edit the marks, so the file is left as it is.
    if (InstallationKind() < 3)
        return;
    const std::optional<std::filesystem::path> file = MemberSelectionFile(initials_);
    if (!file)
        return;
    std::string first = "; Udvalgte medlemmer";
    std::string bytes;
    if (ReadWholeFile(*file, bytes) == 0) {
        // The first line of an existing file is kept as its heading: "; X" followed by numbers
        // keeps "; X". A file without a line break is kept whole as that line.
        first = bytes.substr(0, bytes.find_first_of("\r\n"));
    }
    std::string text = first + "\r\n";
    // Writes the selected members in the order of rows_, those hidden by the filter included. The
    // numbers go out as the record's own Windows-1252 bytes, untrimmed; FillRows looks them up
    // trimmed.
    for (const TMemberDisplayRow& row : rows_)
        if (std::strcmp(row.Udvalgt, "J") == 0)
            text += std::string(row.Member.medlemnummer) + "\r\n";
    // A failed write is shown to the user and goes no further, so ExitForm still closes the form.
    try {
        ReplaceFileContents(*file, text);
    } catch (const std::exception& e) {
        KvError(e.what());
    }
}

} // namespace kv
