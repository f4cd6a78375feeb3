// The field import over the real transfer library: Xferev.so in the field program's exe folder
// reads the demo member's field database and the import takes its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datalayer/general/user_message_hooks.h"
#include "evledger/import/xferev_import.h"
#include "evledger/import/xferev_library.h"
#include "evledger/import/xferev_raadata.h"
#include "evledger/schema/ev_schema.h"
#include "framework/membertesting/member_base_folder.h"
#include "platform/dao/dao_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST(FieldImportOverXferev, TheDemoMembersYearArrivesInTheAccounts) {
    kvtest::MemberBaseFolder folder;
    std::vector<std::string> messages;
    MessageHooks().error = [&](const std::string& text) { messages.push_back(text); };
    const fs::path exe = folder.Base() / "Mark" / "exe";
    fs::create_directories(exe);
    fs::copy_file(KV_XFEREV_LIBRARY, exe / "Xferev.so");
    std::string error;
    ASSERT_TRUE(CreateEvDatabase(EvDatabase::Property, folder.Home() / "Ev.MDB", error)) << error;
    TDAODatabase db{"dbEvEjendom"};
    db.DatabaseName = folder.Home() / "Ev.MDB";
    db.Open();
    {
        TXferevLibrary lib((folder.Base() / "Mark").string());
        ASSERT_TRUE(lib.XferevBound()) << lib.ErrorText();
        EXPECT_EQ(lib.mark_ev_DLL_Version(), 2);
        EXPECT_TRUE(ImportFromXferev(&lib, db, 2003, "1234", (folder.Base() / "Ejendom").string()))
            << (messages.empty() ? "" : messages.front());
    }
    ResetMessageHooks();
    // The demo's one crop: 4.5 ha of its production branch's main crop.
    SqliteStatement st(db.Connection(),
                       "SELECT COUNT(*), SUM(f_xferevafg_afgroede_areal) FROM tbl_xferev_afgroeder");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnInt64(0), 1);
    EXPECT_DOUBLE_EQ(st.ColumnDouble(1), 4.5);
    EXPECT_TRUE(fs::exists(folder.EvledgerFolder() / "MarkToEv.bin"));
}

} // namespace
} // namespace kv
