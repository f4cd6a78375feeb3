// The link editor's property list from property folders and the menu database.
#include "transfer/pocksync/property_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "datalayer/odbc/odbc_backend_fixture.h"
#include "platform/file_bytes.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

// Gives each test a menu database with four members and an ejendom folder that does not exist
// until a test puts something in it. The blanks after "Jens Ærø" are there for the trimming.
class PropertyList : public test::ConnectedBackendTest {
protected:
    void SetUp() override {
        ConnectedBackendTest::SetUp();
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLCreateTable(MENUDB_MEDLEM), 0);
        for (const char* member : {"('1234', 'Jens Ærø  ')", "('5678', 'Mette Holm')", "('x\"y', 'Citat')",
                                   "('1111', 'Hanne Lund')"})
            Exec(std::string("INSERT INTO MENUDB_MEDLEM (MED_MEDLEMNUMMER, MED_NAVN) VALUES ") + member);
    }
    // An empty file is enough, since the listing checks only that the file exists and never opens
    // it.
    void FieldDatabase(const std::string& relative) {
        fs::create_directories((ejendom / relative).parent_path());
        ReplaceFileContents(ejendom / relative, "");
    }

    const fs::path ejendom = folder / "ejendom";
};

TEST_F(PropertyList, OnlyMembersWithAFieldDatabaseAreListed) {
    FieldDatabase("1234/Zuzi/markdb.mdb");    // a member, the file in another case
    fs::create_directories(ejendom / "5678"); // a member without a field database
    FieldDatabase("9999/Zuzi/MarkDb.mdb");    // not a member
    FieldDatabase("x\"y/Zuzi/MarkDb.mdb");    // a quote in the folder's name
    // Spliced in unquoted, this name would make the condition true for every row. Quoted, it is
    // one literal that matches no member.
    FieldDatabase("1111' OR ''='/Zuzi/MarkDb.mdb");
    FieldDatabase("2222/MarkDb.mdb"); // not in Zuzi
    ReplaceFileContents(ejendom / "notes.txt", "a file");

    // The entry already in the list shows that listProperties appends and does not clear.
    std::vector<std::string> list{"kept"};
    listProperties(ejendom.string(), *db, list);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "1234 - Jens Ærø", "x\"y - Citat"}));
    EXPECT_TRUE(boxes.empty()) << "no SQL error: " << (boxes.empty() ? "" : boxes.front());
}

TEST_F(PropertyList, AFailingLookUpSkipsItsFolderSilently) {
    FieldDatabase("1234/Zuzi/MarkDb.mdb");
    // The folder still passes the file check, so it is the member look-up itself that fails.
    Exec("DROP TABLE MENUDB_MEDLEM");
    std::vector<std::string> list;
    listProperties(ejendom.string(), *db, list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(layer.ShowODBCErrors && layer.RaiseODBCErrors) << "the layer's switches put back";

    // The directory iterator reports the missing folder through its error code, so the loop runs
    // zero times and nothing is thrown.
    listProperties((folder / "missing").string(), *db, list);
    EXPECT_TRUE(list.empty()) << "a folder that is not there";
}

} // namespace
} // namespace kv::pocksync
