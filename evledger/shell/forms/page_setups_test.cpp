// A grid page's named setups on the user's real setup database: saved through the main form's
// commands, chosen back in the tool bar's combo box, one deleted, the file copied back at close,
// and the start setup of the page opened in the next session.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>
#include <fstream>
#include <iterator>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "evledger/shell/ev_chain.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/mainform/current_records.h"
#include "framework/setups/kv_setup.h"
#include "framework/setups/setup_database.h"
#include "framework/setups/setup_dialog.h"
#include "framework/setups/setup_text_format.h"
#include "framework/testing/show_active.h"
#include "framework/testing/when_shown.h"
#include "platform/code_page.h"
#include "platform/dao/dao_database.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::EvBaseFolder;

// Holds a small table, the chain that reads it, the main form and one grid page. The page is
// opened and deleted by the test body, several times over, while the rest lives from SetUp to
// TearDown.
class PageSetupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The chain's query selects f_t_per_id = 1, which both rows carry, so the grid has two
        // rows to show.
        EvBaseFolder::Exec(db, "CREATE TABLE tbl_test (f_t_id INTEGER PRIMARY KEY AUTOINCREMENT, f_t_per_id INTEGER,"
                               " f_t_navn VARCHAR(50), f_t_kg DOUBLE);"
                               "INSERT INTO tbl_test (f_t_per_id, f_t_navn, f_t_kg) VALUES"
                               " (1, 'Vårbyg', 1250.5), (1, 'Hvede', 80);");
        // With -C message boxes go to the batch log instead of waiting for an answer, which is why
        // the refusal text is later looked for in BatchLog.
        InitProgramSwitches({"-C"});
        SetUpSuiteConfig(SuiteProgram{"EvLedger", {"-C"}, false, std::string("tester")});
        std::strcpy(user.initialer, "ABC");
        // Hands out pointers to the fixture's own members, so TearDown sets them back to null
        // before the fixture is gone.
        SetCurrentRecords(&user, &member);
        database.DatabaseName = db;
        database.Open();
        chain.Wire(database, "SELECT * FROM tbl_test WHERE f_t_per_id = 1");
        // The fields are added by hand before Open. The two with labels and widths are the columns
        // to show; the period and the key are hidden.
        TClientDataSet& c = chain.cds;
        TField& navn = c.AddField<TStringField>("f_t_navn", 50);
        navn.DisplayLabel = "Afgrøde|Navn";
        navn.DisplayWidth = 120;
        TField& kg = c.AddField<TFloatField>("f_t_kg");
        kg.DisplayLabel = "Afgrøde|Mængde";
        kg.DisplayWidth = 90;
        c.AddField<TIntegerField>("f_t_per_id").Visible = false;
        TField& id = c.AddField<TAutoIncField>("f_t_id");
        id.Visible = false;
        id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
        c.Open();
        app = std::make_unique<TEvApplication>();
        auto owned = std::make_unique<TfrmEvMain>(*app, TEvRegistries{});
        main = owned.get();
        // The application takes ownership here; the raw pointer main stays usable until app is
        // reset.
        app->Adopt(EvSlot::frmEvMain, std::move(owned));
        main->Session.CurrentPeriodId = 1;
        combo = main->findChild<TKvComboBox*>("cbxToolbarArbBlokOps");
        ASSERT_NE(combo, nullptr);
    }
    void TearDown() override {
        // The page was built on the main form and reads the chain, so it goes before the
        // application and the database. Deleting null is harmless, so a test that has already
        // deleted its page must have set the pointer to null.
        delete page;
        app.reset();
        database.Close();
        SetCurrentRecords(nullptr, nullptr);
        ResetSuiteConfig();
        ResetProgramSwitches();
        ResetMessageHooks();
    }

    // The page as the user opens it: made, shown and active, its setup bound to the tool bar.
    void OpenPage() {
        // A page left from an earlier call is deleted first, so a test can call this again for a
        // new session.
        delete page;
        page = new TKvChildDetailForm(*main, main, main);
        page->SetDetailCDS(&chain.cds);
        page->actAabnCDS = [] {};
        page->resize(640, 300);
        page->grdChildDetail()->ReInit();
        // Without a parent the page is a window of its own that can be shown and made active. Qt
        // then no longer deletes it with a parent, so the fixture has to.
        page->setParent(nullptr);
        kvtest::ShowAndWaitActive(page);
        QCoreApplication::processEvents();
    }
    // Needs an open page whose setup is a TKvSetup, as the result of the cast is dereferenced
    // unchecked.
    TKvSetup& Setup() const { return *dynamic_cast<TKvSetup*>(page->Setup()); }
    std::string GridText() {
        std::vector<char> buffer(7000);
        // The returned count sets the string's length, so texts are compared in full, even past a
        // zero byte.
        const int n = page->grdChildDetail()->GetSetupText(buffer.data(), static_cast<int>(buffer.size()));
        return std::string(buffer.data(), static_cast<size_t>(n));
    }
    // A main-form command that opens the setup dialog, answered with a name and OK.
    void Command(const char* action, const std::vector<std::string>& names) {
        // The answer is registered before the action is triggered. It holds names by reference, so
        // the dialog has to be answered before Command returns. All names go into the same dialog,
        // which lets a refused name be followed by another.
        kvtest::WhenShown("TSetupDialog", [&](QWidget* window) {
            auto* dialog = static_cast<TSetupDialog*>(window);
            for (const std::string& name : names) {
                dialog->ftName->SetText(QString::fromStdString(name));
                dialog->btnOk->Click();
            }
        });
        main->Action(action)->trigger();
    }
    std::vector<std::string> ComboItems() const {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
        return items;
    }
    // The user's rows, one "name:last-used" per setup, by name.
    static std::string Rows(const fs::path& file) {
        // The inner SELECT sorts because group_concat joins the rows as they reach it; OPS_LOBENR
        // = 1 picks one row for each setup.
        return EvBaseFolder::Scalar(file, "SELECT group_concat(OPS_NAVN || ':' || OPS_SIDSTE, ';') FROM (SELECT * "
                                          "FROM OPSDB_OPSAET WHERE OPS_LOBENR = 1 ORDER BY OPS_NAVN)");
    }
    std::string BatchLog() const {
        std::ifstream log(base.BatchLog(), std::ios::binary);
        return Cp1252ToUtf8(std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>()));
    }
    // The module's system setups in data/sysop.bin: one setup of one row, and the version rows.
    void WriteSysop(const TSetupIdentity& identity, const std::string& name, const std::string& text) {
        // Zeroing the row first leaves the rest of its character fields filled with zeros after
        // the copies below.
        TSetupRow row{};
        std::memcpy(row.OPS_BRUGER, "SYS", 3);
        row.OPS_ID = identity.ContextNumber;
        row.OPS_KONTEKST = identity.SetupId;
        row.OPS_FAG = identity.Fag;
        row.OPS_LOBENR = 1;
        row.OPS_NUMOPSAET = 1;
        row.OPS_TABELLAENGDE = static_cast<int32_t>(text.size());
        // Marked as a system setup and not as last used, so it can be chosen only by the rule for
        // system setups.
        row.OPS_SYSTEM[0] = 'J';
        row.OPS_SIDSTE[0] = 'N';
        std::memcpy(row.OPS_NAVN, name.data(), name.size());
        // The setup is written as a single row, so its text must fit there; the check stops the
        // copy below from running past the field.
        ASSERT_LE(text.size(), 400u);
        std::memcpy(row.OPS_SATOP, text.data(), text.size());
        TBinFile file((base.ModuleDir() / "Data" / "sysop.bin").string());
        file.OpenWrite();
        TRAMTable setups(sizeof row, RAMTableModeDatabase, "opsaet", 1);
        setups.AddRec(&row);
        setups.SaveToBinFile(file);
        TRAMTable versions(sizeof(TVersionRow), RAMTableModeDatabase, "version", 1);
        for (const TVersionRow& v : {TVersionRow{10, 1}, TVersionRow{SetupFormatKey(10), 4}})
            versions.AddRec(&v);
        versions.SaveToBinFile(file);
        file.CloseWrite();
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the database
    // and chain, and db can be built from it.
    EvBaseFolder base;
    fs::path db = base.Base() / "Ev.MDB";
    TMEBruger user{};
    TMEMedlem member{};
    TDAODatabase database{"dbEvEjendom"};
    TEvChain chain{"Test"};
    std::unique_ptr<TEvApplication> app;
    TfrmEvMain* main = nullptr;
    TKvChildDetailForm* page = nullptr;
    TKvComboBox* combo = nullptr;
};

TEST_F(PageSetupsTest, SavedChosenDeletedAndTheStartSetupOfTheNextSession) {
    OpenPage();
    ASSERT_TRUE(main->Action("actMainOpsGemSom")->isEnabled());
    TKvTableGrid& grid = *page->grdChildDetail();
    // The grid before any change; the last case expects it again when no setup is left.
    const std::string design = GridText();
    grid.SetColumnWidth(1, 150);
    const std::string wide = GridText();
    Command("actMainOpsGemSom", {"Bred"});
    grid.SetColumnWidth(1, 40);
    const std::string narrow = GridText();
    ASSERT_NE(narrow, wide);
    std::string narrowSetup;
    // The full setup text at width 40 is kept for WriteSysop, which later stores it as the system
    // setup.
    ASSERT_TRUE(Setup().WriteSetupText(narrowSetup));
    Command("actMainOpsGemSom", {"Smal"});
    // Saved with the grid still at width 40, so Andet holds the same grid as Smal. The case that
    // falls back to Andet therefore expects narrow.
    Command("actMainOpsGemSom", {"Andet"});
    EXPECT_EQ(Setup().CurrentName(), "Andet");
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Bred", "Smal", "Andet"})) << "in the order saved";
    EXPECT_EQ(Rows(base.WorkingSetups()), "Andet:J;Bred:N;Smal:N");

    // Chosen back in the tool bar's combo box.
    combo->setCurrentIndex(combo->findText("Bred"));
    combo->Change();
    QCoreApplication::processEvents();
    EXPECT_EQ(GridText(), wide);
    EXPECT_EQ(Setup().CurrentName(), "Bred");
    // The choice moves the J from Andet to Bred, so one setup at a time is marked as last used.
    EXPECT_EQ(Rows(base.WorkingSetups()), "Andet:N;Bred:J;Smal:N");

    // The current setup is refused; another one goes.
    Command("actMainOpsSlet", {"Bred", "Smal"});
    EXPECT_NE(BatchLog().find("Det er ikke muligt at slette den aktuelle opsætning"), std::string::npos);
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Bred", "Andet"}));
    EXPECT_EQ(Rows(base.WorkingSetups()), "Andet:N;Bred:J");

    // The module closes its setup database: the user's file gets the working copy.
    const TSetupIdentity identity = Setup().Identity();
    delete page;
    page = nullptr;
    CloseSetupDatabase();
    ASSERT_EQ(Rows(base.UserSetups()), "Andet:N;Bred:J");
    EXPECT_EQ(EvBaseFolder::Scalar(base.UserSetups(), "SELECT DISTINCT OPS_FAG || ' ' || OPS_BRUGER FROM OPSDB_OPSAET"),
              "10 ABC");

    // Each next session starts from the user's file, as the menu copies it.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // A reference to wide, narrow or design, which are locals of the test and outlive the
        // cases.
        const std::string& expected;
        std::string current;
    };
    // The order of the cases matters: each changes the files that the one before left, taking away
    // one more source for the start setup.
    const std::vector<Case> cases = {
        {"the last used one", [] {}, wide, "Bred"},
        {"else the first system setup",
         [&] {
             // A system setup is added and the J on Bred is cleared, so no last used setup comes
             // before it.
             WriteSysop(identity, "System", narrowSetup);
             EvBaseFolder::Exec(base.UserSetups(), "UPDATE OPSDB_OPSAET SET OPS_SIDSTE = 'N'");
         },
         narrow, "System"},
        {"else the first setup",
         [&] {
             EvBaseFolder::Exec(base.UserSetups(), "UPDATE OPSDB_OPSAET SET OPS_SIDSTE = 'N'");
             // With the system setup gone, Andet and Bred remain. Andet is expected although Bred
             // was saved earlier, so the first one goes by name and not by time of saving.
             fs::remove(base.ModuleDir() / "Data" / "sysop.bin");
         },
         narrow, "Andet"},
        {"else the page as it was made",
         [&] {
             // The system file went in the case before, so deleting the user's rows leaves nothing
             // to load: the grid keeps its design and the current name is empty.
             EvBaseFolder::Exec(base.UserSetups(), "DELETE FROM OPSDB_OPSAET");
         },
         design, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Comes after arrange, which edits the user's file, and before OpenPage, which reads the
        // working copy.
        base.CopyUserSetupsToWorkingCopy();
        OpenPage();
        EXPECT_EQ(GridText(), c.expected);
        EXPECT_EQ(Setup().CurrentName(), c.current);
        EXPECT_EQ(combo->currentText().toStdString(), c.current);
        delete page;
        page = nullptr;
        // Ends the session after its page is gone, so the next arrange edits a user's file that
        // the close has already written back.
        CloseSetupDatabase();
    }
}

} // namespace
} // namespace kv
