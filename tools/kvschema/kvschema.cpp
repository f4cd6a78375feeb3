// kvschema: lists the catalogue of a schema generation, creates empty databases of every kind as
// files or on a database server, moves a base folder's menu database onto a server and gives an
// office's advisers configurations of their own.
#include "datalayer/odbc/connect_string.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "evledger/schema/ev_schema.h"
#include "framework/core/adviser_configuration.h"
#include "platform/code_page.h"
#include "tools/kvschema/server_database.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// Command line front end for the schema and database functions. The first argument and the exact
// number of arguments pick one branch in main, and a call that fits no branch gets this text and
// exit code 2. A branch that creates or moves something checks its arguments, hands the work to
// one library function and prints that function's error text on stderr. Exit code 0 means done, 1
// that the work failed and 2 that the arguments were refused.
const char* const Usage =
    "usage: kvschema list <generation>\n"
    "       kvschema create <kind> <file> [<generation>]\n"
    "       kvschema server <kind> <connect string>\n"
    "       kvschema movemenu <base folder> <connect string>\n"
    "       kvschema adviser <base folder> <initials>\n"
    "       kvschema kinds\n"
    "\n"
    "list    one line per column of every table of the generation (1-6): table number, table,\n"
    "        record size, column, offset and type, separated by tabs\n"
    "create  a new SQLite database of the kind with its tables and structure-version rows;\n"
    "        the generation defaults to 6; each generation gets its own structure versions, and\n"
    "        a generation whose version of the kind the catalogue does not give is refused\n"
    "        Evledger's two kinds, ev (Ev.MDB) and ev_norm (Ev_NORM.MDB), take no generation:\n"
    "        they are made from evledger/schema at their current structure versions (9 and 13)\n"
    "server  the kind's tables (generation 6) with their structure-version rows on the database\n"
    "        server of the ODBC connect string, in one transaction: nothing when it fails\n"
    "movemenu  the base folder's menu database onto the server: its tables and every row, then\n"
    "        its CONFIG.INI names the server for menudb, turns on multi-user operation\n"
    "        (flerbruger=J: the lock register keeps advisers apart) and is sealed anew; the old\n"
    "        file is renamed to <name>.flyttet-til-server\n"
    "        A connect string names the server's user (Uid=) and no password: the server's own\n"
    "        authentication (~/.pgpass or peer) gives it\n"
    "kinds   the kinds of database and the number of tables each holds in generation 6\n";

// A password on the command line is in every process listing.
bool RefusePassword(const std::string& connect) {
    // A string that masking leaves unchanged holds no secret that the masking knows. True means
    // refused, and the message leaves out the string itself, so the password is not repeated on
    // the screen.
    if (kv::MaskConnectStringSecrets(connect) == connect)
        return false;
    std::cerr << "kvschema: the connect string holds a password; give it in ~/.pgpass instead\n";
    return true;
}

// A folder of our own for the file a server database is made from.
std::filesystem::path ScratchFolder() {
    // mkdtemp replaces the six X characters in place, so pattern must be a writable string and
    // afterwards holds the real folder name. An empty path tells the caller that no folder was
    // made.
    std::string pattern = (std::filesystem::temp_directory_path() / "kvschema-XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
}

// Evledger's databases come from their own schema files, not from the catalogue.
bool EvKind(const std::string& name, kv::EvDatabase& db) {
    // db is set only when the answer is true. main relies on this: its ev has no initial value and
    // is read only after a match.
    if (name == "ev" || name == "ev_norm") {
        db = name == "ev" ? kv::EvDatabase::Property : kv::EvDatabase::Norm;
        return true;
    }
    return false;
}

bool ParseGeneration(const char* text, kv::TSchemaGeneration& gen) {
    int g = 0;
    // from_chars stops at the first character that is no digit, so *p must be the closing zero: 6x
    // leaves p at x and is refused. An empty text or a number too large for int shows in ec, and 0
    // or -1 parses but falls outside the range.
    auto [p, ec] = std::from_chars(text, text + std::strlen(text), g);
    if (ec != std::errc() || *p || g < 1 || g > kv::SchemaGenerationCount) {
        std::cerr << "kvschema: not a generation (1-" << kv::SchemaGenerationCount << "): " << text << "\n";
        return false;
    }
    gen = kv::TSchemaGeneration(g);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace kv;
    // argc counts the program name too, so a command with one argument has argc 3.
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "list" && argc == 3) {
        TSchemaGeneration gen;
        if (!ParseGeneration(argv[2], gen))
            return 2;
        WriteGenerationListing(gen, std::cout);
        // A stream that went bad during the listing gives exit code 1, so a script can tell a cut
        // listing from a whole one.
        return std::cout ? 0 : 1;
    }
    EvDatabase ev;
    // Tried before the general create, because these two kinds are made by CreateEvDatabase and
    // not from a TDatabaseKind. It matches only without a generation; with one, the call goes on
    // to the lookup by FindDatabaseKind below.
    if (cmd == "create" && argc == 4 && EvKind(argv[2], ev)) {
        std::string error;
        if (!CreateEvDatabase(ev, argv[3], error)) {
            std::cerr << "kvschema: " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (cmd == "create" && (argc == 4 || argc == 5)) {
        const TDatabaseKind* kind = FindDatabaseKind(argv[2]);
        if (!kind) {
            std::cerr << "kvschema: unknown kind of database: " << argv[2] << " (see kvschema kinds)\n";
            return 2;
        }
        TSchemaGeneration gen = TSchemaGeneration::Gen6;
        // ParseGeneration has already told the user what is wrong, so only the exit code remains
        // to be given.
        if (argc == 5 && !ParseGeneration(argv[4], gen))
            return 2;
        std::string error;
        if (!CreateSchemaDatabase(*kind, gen, argv[3], error)) {
            std::cerr << "kvschema: " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (cmd == "server" && argc == 4) {
        const TDatabaseKind* kind = FindDatabaseKind(argv[2]);
        if (!kind) {
            std::cerr << "kvschema: unknown kind of database: " << argv[2] << " (see kvschema kinds)\n";
            return 2;
        }
        // The kind and the connect string are checked before the scratch folder is made, so these
        // early returns have nothing to clean up.
        if (RefusePassword(argv[3]))
            return 2;
        const std::filesystem::path scratch = ScratchFolder();
        if (scratch.empty()) {
            std::cerr << "kvschema: cannot make a temporary folder\n";
            return 1;
        }
        std::string error;
        const bool ok = CreateServerDatabase(*kind, scratch, argv[3], error);
        std::error_code ec;
        // Runs before ok is looked at, so the folder goes after success and after a reported
        // failure alike. With the error_code a failed removal does not throw, and it does not
        // change the exit code either.
        std::filesystem::remove_all(scratch, ec);
        if (!ok) {
            std::cerr << "kvschema: " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (cmd == "movemenu" && argc == 4) {
        // MoveMenuDatabaseToServer refuses a password as well, but that would end as failed work
        // with exit code 1. Checked here, it counts as a wrong argument and gives 2.
        if (RefusePassword(argv[3]))
            return 2;
        std::string error;
        if (!MoveMenuDatabaseToServer(argv[2], argv[3], error)) {
            std::cerr << "kvschema: " << error << "\n";
            return 1;
        }
        std::cout << "The menu database is on the server; " << argv[2]
                  << "/CONFIG.INI names it. The old file is renamed to <name>.flyttet-til-server.\n";
        return 0;
    }
    if (cmd == "adviser" && argc == 4) {
        std::string error;
        if (!CreateAdviserConfiguration(argv[2], argv[3], error)) {
            std::cerr << "kvschema: " << error << "\n";
            return 1;
        }
        // Shows the initials in upper case whatever was typed: jd gives menu -UJD.
        std::cout << "The adviser starts the menu as: menu -U" << AnsiUpperCase(argv[3]) << "\n";
        return 0;
    }
    if (cmd == "kinds" && argc == 2) {
        for (const auto& k : DatabaseKinds())
            std::cout << k.Name << '\t' << DatabaseTables(k, TSchemaGeneration::Gen6).size() << '\n';
        // These two kinds have no entry in DatabaseKinds, so their table counts come from their
        // own schemas and do not belong to generation 6.
        for (EvDatabase d : {EvDatabase::Property, EvDatabase::Norm})
            std::cout << EvDatabaseFolder(d) << '\t' << EvDatabaseSchema(d).Tables.size() << '\n';
        return 0;
    }
    std::cerr << Usage;
    return 2;
}
