// The template databases the build made, compared with their text file.
#include "transfer/pocksync/handheld_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"
#include "transfer/pocksync/util_error.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

// Each table of the file, sorted, as "Name: column type, column type".
std::vector<std::string> TablesOf(const fs::path& file) {
    // Read-only, so the check cannot change the templates it examines.
    SqliteDatabase db(file, SqliteOpenMode::ReadOnly, 1000);
    std::vector<std::string> names, tables;
    {
        // The names are collected first and this statement ends with its block, before the column
        // queries start.
        SqliteStatement list(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (list.Step())
            names.emplace_back(list.ColumnText(0));
    }
    for (const std::string& name : names) {
        // Ordering by cid keeps the declared column order, which matters because rows are later
        // inserted by position. The name can stand between quotes as it is, because ValidName lets
        // no quote into a template name.
        SqliteStatement columns(db, "SELECT name, type FROM pragma_table_info('" + name + "') ORDER BY cid");
        std::string text = name + ":";
        while (columns.Step()) {
            // SQLite gives a declared INTEGER in capitals.
            std::string type(columns.ColumnText(1));
            std::transform(type.begin(), type.end(), type.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            // A text still ending in ':' has no column yet, so the first column gets a blank and
            // later ones a comma: "T: X integer, Y date".
            text += std::string(text.back() == ':' ? " " : ", ") + std::string(columns.ColumnText(0)) + " " +
                    type;
        }
        tables.push_back(text);
    }
    // The whole text is sorted, not the name: "T1:" comes before "T:" because '1' sorts before
    // ':', while the query gives T before T1. Both overloads must sort the same way for their
    // results to compare equal.
    std::sort(tables.begin(), tables.end());
    return tables;
}

// The same text form built from the parsed definition, with no database involved. SqlType is
// stored in small letters, which is why the other overload lowers the type.
std::vector<std::string> TablesOf(const TTemplateDatabase& database) {
    std::vector<std::string> tables;
    for (const TTemplateTable& table : database.Tables) {
        std::string text = table.Name + ":";
        for (const TTemplateColumn& c : table.Columns)
            text += std::string(text.back() == ':' ? " " : ", ") + c.Name + " " + c.SqlType;
        tables.push_back(text);
    }
    std::sort(tables.begin(), tables.end());
    return tables;
}

// Comparing with the text file alone would still pass if a column were moved there and the
// templates rebuilt, so the lists below are also written out in full.
TEST(HandheldTemplates, TheBuiltTemplatesHoldTheTablesOfTheTextFile) {
    const std::vector<TTemplateDatabase> databases = ReadHandheldTemplates(KV_HANDHELD_TEMPLATES_TXT);
    // Stops the test here, as the next lines index both entries.
    ASSERT_EQ(databases.size(), 2u);
    EXPECT_EQ(databases[0].File, "kvMarkPDA.mdb");
    EXPECT_EQ(databases[1].File, "PDANorm.mdb");
    for (const TTemplateDatabase& database : databases)
        EXPECT_EQ(TablesOf(fs::path(KV_HANDHELD_TEMPLATE_DIR) / database.File), TablesOf(database))
            << database.File;

    // The columns the extraction copies by position, as the handheld reads them.
    const std::vector<std::string> norm = TablesOf(fs::path(KV_HANDHELD_TEMPLATE_DIR) / "PDANorm.mdb");
    // StdForbrug has eleven columns, and norm_extract.cpp fills them without a column list. A
    // moved column would put values in the wrong place without an SQL error.
    EXPECT_EQ(
        norm,
        (std::vector<std::string>{
            "Enheder: Id integer, Betegnelse char(30), BasisEnhed_Id integer, Faktor double precision",
            "FasteTekster: TekstGruppe integer, TekstNr integer, Tekst char(30)",
            "StdForbrug: StdForbRef char(30), Normtid date, Sluttid date, GruppeNr integer, Tekst "
            "char(30), Maengde double precision, Enhed_ID integer, Maskinstation char(1), Sortsgruppenr "
            "integer, Enhed char(30), IBrug integer"}));
    const std::vector<std::string> field = TablesOf(fs::path(KV_HANDHELD_TEMPLATE_DIR) / "kvMarkPDA.mdb");
    ASSERT_EQ(field.size(), 9u);
    EXPECT_EQ(field[0],
              "BM: BMNoegle char(30), Navn char(30), LobeNr integer, AnvendesTil integer, Oprettet date, "
              "Nedlagt date");
}

// Each pair holds a text and a part of the expected message. The message itself starts with the
// file name, as in "t.txt linje 3: ...", hence the search in place of an equality test.
TEST(HandheldTemplates, AFaultInTheTextFileNamesItsLineAndWritesNothing) {
    kvtest::TempFolder temp("kv_templates_");
    // The cases show where a fault is placed: an unclosed table is reported at the last line read,
    // a table without columns at its "end", and a repeated column at its second mention, where x
    // equals X.
    const std::vector<std::pair<std::string, std::string>> faults{
        {"database a.mdb\ntable T\n  X real\nend\n", "linje 3: ukendt type for X"},
        {"database a.mdb\ntable T\n  X char 0\nend\n", "linje 3: ukendt type for X"},
        {"table T\n", "linje 1: tabel uden for en database"},
        {"database a.mdb\ntable T\n  X integer\n", "linje 3: tabellen T mangler end"},
        {"database a.mdb\ntable T\n  X integer\n  x date\nend\n", "linje 4: feltet x er nævnt to gange"},
        {"database a.mdb\ntable T\nend\n", "linje 3: tabellen T har ingen felter"},
        {"database a.mdb\ntable T\n  X\" integer\nend\n", "linje 3: ukendt linje"},
    };
    for (const auto& [text, fault] : faults) {
        ReplaceFileContents(temp / "t.txt", text);
        try {
            // The reader runs as the argument, so its exception comes before the writer is entered
            // and no output appears.
            WriteHandheldTemplates(ReadHandheldTemplates(temp / "t.txt"), temp / "out");
            ADD_FAILURE() << "no fault in " << text;
        } catch (const EKvUtilError& e) {
            EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << e.what();
        }
        // Checked after every case, since the folder is shared by them all.
        EXPECT_FALSE(fs::exists(temp / "out" / "a.mdb"));
    }
}

} // namespace
} // namespace kv::pocksync
