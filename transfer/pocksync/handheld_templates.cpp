// The handheld's template databases from their text file.
#include "transfer/pocksync/handheld_templates.h"

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_database.h"
#include "transfer/pocksync/util_error.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kv::pocksync {

namespace fs = std::filesystem;

namespace {

// Turns a plain text description of databases into empty SQLite files. ReadHandheldTemplates walks
// the text line by line, holding one open database and at most one open table, and stops with an
// EKvUtilError at the first fault. WriteHandheldTemplates then builds each parsed database under a
// temporary name and renames it into place. ValidName ties the two halves together: the names it
// lets through hold no quotes or blanks, so CreateTableSql can join them into SQL without
// escaping.
bool ValidName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.';
    });
}

// For table T with columns X integer and Y char(30) this gives CREATE TABLE "T" ("X" integer, "Y"
// char(30)). The quotes let a name start with a digit or equal an SQL keyword.
std::string CreateTableSql(const TTemplateTable& table) {
    std::string sql = "CREATE TABLE \"" + table.Name + "\" (";
    for (size_t i = 0; i < table.Columns.size(); ++i)
        sql += (i > 0 ? ", \"" : "\"") + table.Columns[i].Name + "\" " + table.Columns[i].SqlType;
    return sql + ")";
}

} // namespace

std::vector<TTemplateDatabase> ReadHandheldTemplates(const fs::path& textFile) {
    std::ifstream in(textFile);
    if (!in)
        throw EKvUtilError("Kan ikke læse " + textFile.string());
    std::vector<TTemplateDatabase> databases;
    // Non-null exactly while a table is open. It points into the vectors below, so nothing may be
    // added to Tables or databases while it is set; the "database" and "table" branches refuse to
    // run then.
    TTemplateTable* table = nullptr;
    int lineNo = 0;
    const auto fault = [&](const std::string& what) {
        throw EKvUtilError(textFile.filename().string() + " linje " + std::to_string(lineNo) + ": " + what);
    };
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        // The word split drops a carriage return anyway, but the "ukendt linje" message quotes the
        // line itself.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string first, second, third, extra;
        // The words not found stay empty, which the branches test; extra catches a fourth word.
        words >> first >> second >> third >> extra;
        if (first.empty() || first[0] == '#')
            continue;
        if (first == "database") {
            if (table != nullptr)
                fault("tabellen " + table->Name + " mangler end");
            if (!ValidName(second) || !third.empty())
                fault("databasens navn");
            // Names are compared without regard to case, as are table and column names below.
            for (const TTemplateDatabase& d : databases)
                if (AnsiSameText(d.File, second))
                    fault("databasen " + second + " er nævnt to gange");
            databases.push_back({second, {}});
        } else if (first == "table") {
            if (databases.empty() || table != nullptr)
                fault("tabel uden for en database");
            if (!ValidName(second) || !third.empty())
                fault("tabellens navn");
            for (const TTemplateTable& t : databases.back().Tables)
                if (AnsiSameText(t.Name, second))
                    fault("tabellen " + second + " er nævnt to gange");
            databases.back().Tables.push_back({second, {}});
            table = &databases.back().Tables.back();
        } else if (first == "end") {
            if (table == nullptr || !second.empty())
                fault("end uden tabel");
            if (table->Columns.empty())
                fault("tabellen " + table->Name + " har ingen felter");
            table = nullptr;
        } else {
            // Any other first word is a column name, so a misspelt keyword outside a table ends
            // here as an unknown line.
            if (table == nullptr || !ValidName(first) || !extra.empty())
                fault("ukendt linje: " + line);
            for (const TTemplateColumn& c : table->Columns)
                if (AnsiSameText(c.Name, first))
                    fault("feltet " + first + " er nævnt to gange");
            std::string type;
            int width = 0;
            // The tests run left to right, so stoi sees digits only. "char 30" becomes char(30),
            // while "char 0" leaves type empty and is refused below.
            if (second == "integer" || second == "date" || second == "timestamp")
                type = second;
            else if (second == "double")
                type = "double precision";
            else if (second == "char" && !third.empty() &&
                     std::all_of(third.begin(), third.end(), ::isdigit) && (width = std::stoi(third)) > 0 &&
                     width <= 255)
                type = "char(" + third + ")";
            if (type.empty() || (second != "char" && !third.empty()))
                fault("ukendt type for " + first);
            table->Columns.push_back({first, type});
        }
    }
    // lineNo now stands at the last line read, which is the one the message names.
    if (table != nullptr)
        fault("tabellen " + table->Name + " mangler end");
    return databases;
}

void WriteHandheldTemplates(const std::vector<TTemplateDatabase>& databases, const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const TTemplateDatabase& database : databases) {
        const fs::path target = folder / database.File;
        const fs::path building = folder / (database.File + ".ny");
        // A leftover from an interrupted run would already hold tables and make CREATE TABLE fail.
        fs::remove(building, ec);
        {
            // The block closes the database before the rename, since Windows does not rename a
            // file that is open in the usual way.
            SqliteDatabase db(building, SqliteOpenMode::Create, 1000);
            db.Exec("BEGIN");
            for (const TTemplateTable& table : database.Tables)
                db.Exec(CreateTableSql(table));
            db.Exec("COMMIT");
        }
        // The old file stays in place until this step, and ec then holds the outcome of the rename
        // alone.
        fs::rename(building, target, ec);
        if (ec) {
            fs::remove(building);
            throw EKvUtilError("Kan ikke skrive " + target.string() + ": " + ec.message());
        }
    }
}

} // namespace kv::pocksync
