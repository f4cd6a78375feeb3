// The setup store: rows of 400 characters, names with the system setups first, the refusals, the
// last-used mark and the start setup, and a save that fails half-way.
#include "framework/setups/named_setup_test_support.h"

#include <filesystem>
#include <fstream>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/test_application.h"
#include "framework/setups/installed_setups_test_support.h"

namespace kv {
namespace {

using test::NamedSetupTest;

// 400 characters just fill one row, and 401 spill a single character into a second.
TEST_F(NamedSetupTest, StoredTextsTakeRowsOf400AndReadBack) {
    TSetupStore store(Identity());
    for (const auto& [name, length] : std::vector<std::pair<const char*, int>>{{"Fire", 400}, {"Fem", 401}}) {
        store.Text = std::string(static_cast<size_t>(length), 'q');
        // A different last character shows where the text was cut: row 2 of the longer setup must
        // hold just "z".
        store.Text.back() = 'z';
        ASSERT_TRUE(store.StoreSetup(name));
    }
    EXPECT_EQ(StoredRows("Fire").size(), 1u);
    const std::vector<TSetupRow> rows = StoredRows("Fem");
    ASSERT_EQ(rows.size(), 2u);
    // The row count and the text length describe the whole setup and are repeated in its rows, so
    // the first row already says 2 and the second says 401.
    EXPECT_EQ(rows[0].OPS_NUMOPSAET, 2);
    EXPECT_EQ(rows[1].OPS_TABELLAENGDE, 401);
    EXPECT_STREQ(rows[1].OPS_SATOP, "z");
    TSetupStore reader(Identity());
    // Loading also moves the last-used mark, which the checks below look for.
    reader.LoadSetupText("Fem");
    EXPECT_EQ(reader.Text.size(), 401u);
    EXPECT_EQ(reader.Text.back(), 'z');
    // The one read last is the one marked.
    EXPECT_STREQ(StoredRows("Fem")[0].OPS_SIDSTE, "J");
    EXPECT_STREQ(StoredRows("Fire")[0].OPS_SIDSTE, "N");
    EXPECT_EQ(reader.StartSetupName(), "Fem");
    // Another form's rows are not this form's.
    TSetupIdentity other = Identity();
    // Only SetupId differs, so this one part of the identity is enough to keep the forms' rows
    // apart.
    other.SetupId = 4;
    EXPECT_TRUE(TSetupStore(other).SetupNames().empty());
}

TEST_F(NamedSetupTest, SystemSetupsComeFirstAndCannotBeOverwrittenOrDeleted) {
    // Written before the store is constructed, since constructing it opens the setup database. The
    // closing 'J' makes the row a system setup.
    WriteSysop({Row(Module, "SYS", 77, 3, "Standard", 1, "*", 1, 1, 'J')},
               {{Module, 1}, {SetupFormatKey(Module), 4}});
    TSetupStore store(Identity());
    store.Text = "*";
    ASSERT_TRUE(store.StoreSetup("Min"));
    EXPECT_EQ(store.SetupNames(), (std::vector<std::string>{"Standard", "Min"}));
    EXPECT_TRUE(store.IsSystemSetup("Standard"));
    EXPECT_FALSE(store.StoreSetup("Standard"));
    EXPECT_FALSE(store.RemoveSetup("Standard", true));
    // A user's own setup can be deleted until it is the current one.
    store.CurrentName = "Min";
    EXPECT_FALSE(store.RemoveSetup("Min", true));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Det er ikke muligt at overskive en system opsætning",
                                                 "Det er ikke muligt at slette en system opsætning",
                                                 "Det er ikke muligt at slette den aktuelle opsætning"}));
    // The same current setup can be removed when isDelete is false, as that check belongs to
    // deletion alone.
    EXPECT_TRUE(store.RemoveSetup("Min", false));
    EXPECT_TRUE(StoredRows("Min").empty());
    // Without a last used one, the first system setup starts.
    EXPECT_EQ(store.StartSetupName(), "Standard");
}

TEST_F(NamedSetupTest, ATextBeyond6000CharactersIsRefusedAndNothingStored) {
    TSetupStore store(Identity());
    store.Text = std::string(6001, 'x');
    EXPECT_FALSE(store.StoreSetup("Stor"));
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Opsætningen kan ikke gemmes, da den fylder mere end 6000 tegn"}));
    EXPECT_TRUE(StoredRows("Stor").empty());
    // Leaves exactly 6000 characters, the largest text accepted, which fill 15 rows of 400.
    store.Text.pop_back();
    EXPECT_TRUE(store.StoreSetup("Stor"));
    EXPECT_EQ(StoredRows("Stor").size(), 15u);
}

TEST_F(NamedSetupTest, ASaveThatFailsHalfWayKeepsTheOldSetup) {
    if (Postgres())
        GTEST_SKIP() << "the failing row is made by an SQLite trigger";
    TSetupStore store(Identity());
    store.Text = "gammel";
    ASSERT_TRUE(store.StoreSetup("Min"));
    // Fails on the second row only. By then the old setup has been deleted and the new row 1
    // inserted, so the test covers a rollback of both.
    Exec("CREATE TRIGGER nej BEFORE INSERT ON OPSDB_OPSAET WHEN NEW.OPS_LOBENR = 2 "
         "BEGIN SELECT RAISE(ABORT, 'nej'); END");
    // 500 characters need two rows, which is what sets off the trigger; the shorter text before it
    // needed one.
    store.Text = std::string(500, 'n');
    bool stored = true;
    // The test accepts either way of failing, an answer of false or the exception; what counts is
    // that the old setup is kept.
    try {
        stored = store.StoreSetup("Min");
    } catch (const EKvFatalErr&) {
        stored = false;
    }
    EXPECT_FALSE(stored);
    EXPECT_EQ(StoredText("Min"), "gammel");
    TSetupStore reader(Identity());
    reader.LoadSetupText("Min");
    EXPECT_EQ(reader.Text, "gammel");
    // One record shows that the buffer was reread: the old row is back and the new row 1 is gone
    // from memory too.
    EXPECT_EQ(SetupDatabase().SysOps()->RecCount(), 1);
}

// The working copy damaged, then removed, while the program runs: the box names the database and
// what failed, in Danish, and the stored setups are as they were.
TEST_F(NamedSetupTest, ADamagedOrRemovedSetupDatabaseIsNamedAndNothingChanges) {
    if (Postgres())
        GTEST_SKIP() << "the working copy is an SQLite file";
    std::vector<std::string> shown;
    // The hook is shared by the whole program, so the previous one is kept and put back at the
    // end.
    const auto savedError = MessageHooks().error;
    MessageHooks().error = [&shown](const std::string& text) { shown.push_back(text); };
    TSetupStore store(Identity());
    store.Text = "gammel";
    ASSERT_TRUE(store.StoreSetup("Min"));
    {
        // The inner block closes the stream, so the garbage is on disk before the next save
        // inspects the file.
        std::ofstream garbage(working, std::ios::binary | std::ios::trunc);
        garbage << std::string(8192, 'x');
    }
    store.Text = "ny";
    // The first bytes no longer match the SQLite signature, so the save stops before its
    // transaction begins and the buffer keeps the old row.
    EXPECT_FALSE(store.StoreSetup("Min"));
    EXPECT_TRUE(store.DatabaseFailed);
    const std::string where = "Opsætningen kan ikke gemmes i opsætningsdatabasen " + working.string();
    EXPECT_EQ(shown, std::vector<std::string>{where + ": filen er beskadiget. Skærmbilledet er som før; luk "
                                                      "programmet og start det igen."});

    // Emptied so that the next box can be checked alone.
    shown.clear();
    std::filesystem::remove(working);
    EXPECT_FALSE(store.StoreSetup("Min"));
    EXPECT_TRUE(store.DatabaseFailed);
    ASSERT_EQ(shown.size(), 1u);
    // Searching backwards from position 0 can match only there, so this tests that the message
    // begins with the text.
    EXPECT_EQ(shown[0].rfind(where + ": filen findes ikke længere.", 0), 0u) << shown[0];
    TSetupStore reader(Identity());
    // The text comes from the buffer, not from the file. The marking that follows fails again and
    // shows another box, so the count of boxes is checked before this.
    reader.LoadSetupText("Min");
    EXPECT_EQ(reader.Text, "gammel") << "the rows as they were read";
    MessageHooks().error = savedError;
}

TEST_F(NamedSetupTest, TheHostAnswersALibraryModulesRequestsWithItsOwnSetupDatabase) {
    kvtest::InstalledSetups installed;
    TFrameworkHooks& hooks = FrameworkHooks();
    ASSERT_TRUE(hooks.hostSetupDatabase);
    // Request 0 opens the setup database and answers 0; the next line checks its effect.
    EXPECT_EQ(hooks.hostSetupDatabase(0), 0);
    EXPECT_TRUE(SetupDatabase().Connected());
    // Request 2 answers with the address of the host's own buffer, so a library module works on
    // the same rows as the host.
    EXPECT_EQ(hooks.hostSetupDatabase(2), reinterpret_cast<KvParam>(SetupDatabase().SysOps()));
    EXPECT_EQ(SetupDatabase().SysOps()->ModuleNumber, Module);
    EXPECT_EQ(SetupDatabase().SysOps()->UserInitials, "ABC");
    if (!Postgres()) {
        // Closing copies the working copy back to the user's file.
        EXPECT_EQ(hooks.hostSetupDatabase(1), 0);
        EXPECT_FALSE(SetupDatabase().Connected());
        EXPECT_TRUE(std::filesystem::exists(base / "bruger" / "brug_ABC.mdb"));
    }
}

} // namespace
} // namespace kv
