// The lock list.
#include "menu/lock_list.h"

#include <cstddef>
#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/module_keys.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/setups/setup_database.h"
#include "framework/forms/kv_message_box.h"
#include "framework/grids/kv_table_grid.h"
#include "menu/list_setup_menu.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Fills a fixed character field, cutting text that is too long. Clearing first and copying at most
// size - 1 bytes keeps the last byte zero: a field of 21 takes 20 characters. The size must be at
// least 1, or size - 1 wraps round.
void Copy(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

} // namespace

std::string LockSubjectText(char subject) {
    switch (subject) {
    case 'E':
        return Translate("¤1 Ejendom");
    case 'N':
        return Translate("¤1 Normer");
    case 'B':
        return Translate("¤1 Bruger");
    case 'M':
        return Translate("¤1 Medlem");
    case 'D':
        return Translate("¤1 Database");
    case 'A':
        return Translate("¤1 Adgang");
    default:
        return {};
    }
}

std::string LockModuleName(int32_t module) {
    // Keeps the number within the table before it is used as an index. Negative numbers can be
    // valid: -2 gives "menu", while -3 and 12 come back as their digits.
    if (module < TModuleKeys::Low || module > TModuleKeys::High)
        return std::to_string(module);
    return std::string(ModuleKeys[module]);
}

// The grid gets its content through the callbacks set here: OnInit fills rows_ from the register,
// OnGetTypeDef describes the columns and OnReadyData hands the rows over. The popup menu and the
// buttons lead to the same click methods.
TTAdgangliste::TTAdgangliste(QWidget* owner, ODBCdbCl& menuDb) : TKvModalPopupDialog(owner), menuDb_(menuDb) {
    setObjectName("TAdgangliste");
    setWindowTitle(QStringLiteral("Adgangskontrol"));
    // Wide enough for every column, "Låsningstidspunkt" the last, without scrolling.
    resize(794, 300);
    SetBorderStyle(bsSizeable);
    SetHelpContext(671088640);
    grid_ = new TKvTableGrid(this);
    grid_->setObjectName("tgAdgang");
    grid_->EditType = gridLine;
    grid_->SetHelpContext(8);
    grid_->setGeometry(8, 8, 680, 284);
    grid_->setVisible(true);
    grid_->OnInit = [this](QObject*) { ReadRegister(); };
    grid_->OnGetTypeDef = [this](TKvGridColumnArray& gca) { DefineColumns(gca); };
    grid_->OnReadyData = [this](QObject*) {
        // The rows go over as plain memory: start address, size of one row and number of rows. The
        // offsets in DefineColumns count from the start of each such row, and rows_ must stay
        // unchanged while the grid reads from that address.
        grid_->SetData(rows_.data(), sizeof(TLockDisplayRow), true, static_cast<int>(rows_.size()));
        grid_->Sort(1, true, false);
    };
    // Refuses editing for every row; the list changes the register only by deleting.
    grid_->OnRowEditAllowed = [](int, const void*, bool& allowed) { allowed = false; };
    popup_ = new TKvPopupMenu(this);
    grid_->SetPopupMenu(popup_);
    auto* item = new TKvMenuItem(QStringLiteral("&Slet"), popup_);
    item->setObjectName("pmnuSlet");
    item->SetHelpContext(570425348);
    item->OnClick = [this](QObject*) { btnSletClick(); };
    popup_->addAction(item);
    AddListSetupMenu(*popup_, *this, grid_);
    struct ButtonSpec {
        const char* name;
        const char* caption;
        unsigned help;
        int y;
    };
    // The buttons stand 10 pixels to the right of the grid, which ends at 8 + 680 = 688, and end
    // at 698 + 86 = 784 in a window 794 wide.
    for (const ButtonSpec& b :
         {ButtonSpec{"btnSlet", "&Slet", 4, 8}, ButtonSpec{"btnRefresh", "&Opdater", 5, 40},
          ButtonSpec{"btnLuk", "&Luk", 6, 235}, ButtonSpec{"KvHelp", "&Hjælp", 7, 267}}) {
        auto* button = new TKvButton(this);
        button->setObjectName(b.name);
        button->SetCaption(QString::fromUtf8(b.caption));
        button->SetHelpContext(b.help);
        button->setGeometry(698, b.y, 86, 25);
        button->setVisible(true);
    }
    // These names must match the table above, because Button finds by object name and returns null
    // when there is no match.
    Button("btnSlet")->OnClick = [this](QObject*) { btnSletClick(); };
    Button("btnRefresh")->OnClick = [this](QObject*) { btnRefreshClick(); };
    TKvButton* close = Button("btnLuk");
    close->SetDefault(true);
    close->SetCancel(true);
    close->SetModalResult(mrOk);
    Button("KvHelp")->OnClick = [this](QObject*) { ShowHelp(); };
}

TKvButton* TTAdgangliste::Button(const char* name) const {
    return findChild<TKvButton*>(QString::fromLatin1(name));
}

// The search goes through all levels below popup_, so it also finds the items of the setup
// sub-menu, such as "Vlg1".
TKvMenuItem* TTAdgangliste::PopupItem(const char* name) const {
    return popup_->findChild<TKvMenuItem*>(QString::fromLatin1(name));
}

// Reads the right to delete once, at the first activation, so a change in CONFIG.INI shows only in
// a list opened later. Only the first letter counts, in either case; a missing entry reads as "-"
// and leaves both the button and the menu item disabled.
void TTAdgangliste::Activated(bool active, bool first) {
    TKvModalPopupDialog::Activated(active, first);
    if (!first)
        return;
    const std::string value = TIniFile(ResolvePath(SuiteConfig().GetConfigDir() + "CONFIG.INI"))
                                  .ReadString("SETUP", "superbruger", "-");
    const bool super = !value.empty() && (value[0] == 'J' || value[0] == 'j');
    Button("btnSlet")->setEnabled(super);
    PopupItem("pmnuSlet")->setEnabled(super);
}

// Builds the rows from scratch, so the positions and addresses of earlier rows no longer hold
// afterwards.
void TTAdgangliste::ReadRegister() {
    rows_.clear();
    for (const TLockRow& lock : ReadAllLocks(menuDb_)) {
        TLockDisplayRow row{};
        row.Lock = lock;
        Copy(row.ModuleName, sizeof row.ModuleName, LockModuleName(lock.ADG_FAG));
        // Converted before the copy: code page 1252 has one byte per character, so the cut at 10
        // bytes cannot split a letter.
        Copy(row.SubjectText, sizeof row.SubjectText, Utf8ToCp1252(LockSubjectText(lock.ADG_EMNE[0])));
        rows_.push_back(row);
    }
}

// Describes each column by its byte offset within TLockDisplayRow. For the register's own fields
// that is the offset of Lock plus the field's offset inside TLockRow, so the struct and this table
// must change together.
void TTAdgangliste::DefineColumns(TKvGridColumnArray& gca) {
    struct Column {
        const char* caption;
        std::size_t offset;
        char type;
        int width;
    };
    const Column columns[] = {
        {"¤1 FagModul", offsetof(TLockDisplayRow, ModuleName), 'C', 20},
        {"¤1 Låst Emne", offsetof(TLockDisplayRow, SubjectText), 'C', 10},
        {"¤1 Låst enhed", offsetof(TLockDisplayRow, Lock) + offsetof(TLockRow, ADG_ID), 'C', 8},
        {"¤1 Bruger", offsetof(TLockDisplayRow, Lock) + offsetof(TLockRow, ADG_BRUGER), 'C', 3},
        {"¤1 Låst for", offsetof(TLockDisplayRow, Lock) + offsetof(TLockRow, ADG_TYPE), 'C', 20},
        {"¤1 Låsningstidspunkt", offsetof(TLockDisplayRow, Lock) + offsetof(TLockRow, ADG_OPTID), 'S', 19},
    };
    // Grid columns count from 1, which makes the time of locking column 6.
    int k = 1;
    for (const Column& c : columns) {
        TKvGridColumnApp& app = gca.GetItem(k++).App;
        app.SuperCaption = Translate(c.caption);
        app.BaseType = c.type;
        app.ShowOffset = app.EditOffset = static_cast<int32_t>(c.offset);
        app.BasePrecision = app.EditPrecision = c.width;
        // A width of 20 characters gives 7 * 20 + 16 = 156. The six columns add up to 656, within
        // the grid's 680.
        app.DefWidth = 7 * c.width + 16;
        app.Alignment = 0;
        app.EditType = ' ';
    }
}

// In the base class's destructor a virtual call would no longer reach this class's ExitForm.
TTAdgangliste::~TTAdgangliste() {
    BeforeDestruction();
}

void TTAdgangliste::ExitForm() {
    CloseSetupDatabase();
    TKvModalPopupDialog::ExitForm();
}

// Deletes the lock of the current row after a question. The data number counts from 1 in the order
// of rows_, not in the sorted order on screen: number 3 is rows_[2] wherever it is shown. Anything
// outside 1 to the number of rows, as in an empty list, ends the method before the question.
void TTAdgangliste::btnSletClick() {
    const int dataNo = grid_->CurrentDataNo();
    if (dataNo < 1 || dataNo > static_cast<int>(rows_.size()))
        return;
    if (KvQuestion(Translate(
            "¤0 Brud på flerbrugerkontrollen kan have alvorlige konsekvenser, Ønsker du virkelig at "
            "slette låsen ?")) != mrYes)
        return;
    TSuiteConfig& config = SuiteConfig();
    // Every row of the same subject, module, user and id goes, not only the one shown.
    TAdgang(menuDb_, TLockMode{config.IsFlerbruger(), config.IsPerUserMode()}, 0, 0, "", "", "",
            GetNowTimestamp())
        .SletEenLaas(rows_[static_cast<std::size_t>(dataNo - 1)].Lock);
    // Must follow the delete, since reading the register again clears rows_, where the lock passed
    // above lives.
    btnRefreshClick();
}

// ReInit takes the grid through OnInit again, which reads the register anew.
void TTAdgangliste::btnRefreshClick() {
    grid_->ReInit();
    grid_->Resort(); // the grid's rebuild after a new start forgets the order
}

} // namespace kv
