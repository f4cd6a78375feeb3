// Test fixture of the setups: a temporary base folder with CONFIG.INI, the working copy
// admin/opsdb.mdb reached as "opsdb" on the test's backend, and the module's data/sysop.bin.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/crc32_seal.h"
#include "datalayer/odbc/odbc_backend_fixture.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "framework/core/suite_config.h"
#include "framework/setups/setup_database.h"
#include "framework/setups/setup_text_format.h"
#include "platform/registry.h"

namespace kv::test {

// Builds a complete small installation in a temporary folder and points the environment, registry
// setting and suite configuration at it. The database is made on the backend under test, and a
// hook in layer sends "opsdb" to it, so the rows tests store through db are the ones setups reads.
// Tests call the helpers to arrange rows and the system file, then run setups and read the result
// back. SetUp must finish before setups connects, and TearDown restores the environment so that no
// test sees another's folders.
class SetupDatabaseTest : public ConnectedBackendTest {
protected:
    static constexpr int Module = 10; // evledger

    void SetUp() override {
        ConnectedBackendTest::SetUp();
        // A skip in the base class merely returns from its SetUp, so this one must stop by itself.
        if (IsSkipped())
            return;
        namespace fs = std::filesystem;
        for (const char* sub :
             {"home", "registry", "KorvaneW/admin", "KorvaneW/bruger", "KorvaneW/evledger/data"})
            fs::create_directories(folder / sub);
        // Set before the registry is written, so that the setting lands in the temporary folder.
        SetEnv("HOME", (folder / "home").string());
        SetEnv("KORVANE_REGISTRY_DIR", (folder / "registry").string());
        const std::string b = base.string() + "/";
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey).WriteString("BaseDirectory", b));
        {
            std::ofstream ini(base / "CONFIG.INI", std::ios::binary);
            ini << "[MODULER]\r\nevledger=" << b << "evledger\\\r\n[BRUGER]\r\nbrugerdir=" << b
                << "bruger\\\r\n[ARBEJD]\r\narbejddir=" << b << "\r\n";
        }
        // The seal covers the finished file, so the stream's block above must have ended and
        // flushed it first.
        ASSERT_TRUE(WriteIniSeal((base / "CONFIG.INI").string()));
        // Drops any configuration an earlier test loaded, so the next call reads the new
        // CONFIG.INI.
        ResetSuiteConfig();
        SuiteProgram program;
        program.fileName = "evledger";
        SetUpSuiteConfig(program);

        // On Postgres the rows live in the server, but the start check also examines the file, so
        // an empty one stands in its place.
        if (Postgres()) {
            std::ofstream(working).close();
            for (ODBCTableNo table : {OPSDB_OPSAET, OPSDB_VERSION}) {
                ODBCSTMT stmt(*db);
                ASSERT_EQ(stmt.SQLCreateTable(table), 0);
            }
        } else {
            std::string error;
            ASSERT_TRUE(
                CreateSchemaDatabase(*FindDatabaseKind("opsdb"), TSchemaGeneration::Gen6, working, error))
                << error;
            // From here db uses the new file as well; otherwise the helpers and setups would work
            // on different databases.
            connectString = SQLiteConnectString(working);
            db = Connect();
        }
        // Any other data source name gets no connect string.
        layer.GetODBCConnectString = [this](const std::string& dsn, const std::string&,
                                            const std::string&) -> std::optional<std::string> {
            if (dsn == "opsdb" || dsn == DataSource)
                return connectString;
            return std::nullopt;
        };
        // Tests count rows and expect missing versions, so both tables start empty whatever
        // creating them put there.
        Exec("DELETE FROM OPSDB_VERSION");
        Exec("DELETE FROM OPSDB_OPSAET");
    }

    void TearDown() override {
        setups.FreeSetupBuffers();
        ResetSuiteConfig();
        // Restored in reverse order, so a variable set twice ends with its first saved value.
        for (auto it = savedEnv.rbegin(); it != savedEnv.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
        ConnectedBackendTest::TearDown();
    }

    void SetEnv(const std::string& name, const std::string& value) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv. An
        // unset variable is saved as nullopt, so TearDown removes it again instead of leaving it
        // empty.
        const char* old = std::getenv(name.c_str());
        savedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    static TSetupRow Row(int fag, const char* user, int id, int context, const char* name, int lobenr,
                         const std::string& text, int total, int rows, char system = 'N') {
        // Zeroed first, since the copies below add no terminator. A name of 20 characters fills
        // offsets 36 to 55 and leaves byte 56 zero before OPS_SATOP at 57.
        TSetupRow r{};
        std::memcpy(r.OPS_BRUGER, user, std::min<size_t>(std::strlen(user), 3));
        r.OPS_ID = id;
        r.OPS_KONTEKST = context;
        r.OPS_LOBENR = lobenr;
        r.OPS_NUMOPSAET = rows;
        r.OPS_TABELLAENGDE = total;
        r.OPS_SYSTEM[0] = system;
        r.OPS_SIDSTE[0] = 'N';
        std::memcpy(r.OPS_NAVN, name, std::min<size_t>(std::strlen(name), 20));
        std::memcpy(r.OPS_SATOP, text.data(), std::min<size_t>(text.size(), 400));
        r.OPS_FAG = fag;
        return r;
    }

    // A setup stored in rows of 400 characters.
    void StoreText(int fag, const char* user, int id, int context, const char* name,
                   const std::string& text) {
        // Each row repeats the length of the whole text and the row count, while OPS_LOBENR runs
        // from 1. A text of 401 characters gives rows 1 and 2, both with length 401 and count 2.
        const std::vector<std::string> rows = SplitSetupRows(text);
        for (size_t k = 0; k < rows.size(); ++k) {
            TSetupRow r = Row(fag, user, id, context, name, static_cast<int>(k + 1), rows[k],
                              static_cast<int>(text.size()), static_cast<int>(rows.size()));
            ODBCSTMT stmt(*db);
            ASSERT_EQ(stmt.SQLInsert(OPSDB_OPSAET, &r), 0);
        }
    }

    void SetVersion(int fag, int version) {
        // Inserts without looking for an existing row, so a test sets each key once after the
        // table is emptied.
        TVersionRow row{fag, version};
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLInsert(OPSDB_VERSION, &row), 0);
    }

    std::optional<int> StoredVersion(int fag) {
        ODBCSTMT stmt(*db);
        TVersionRow row{};
        // Any result but 0 counts as no row.
        if (stmt.SQLSelect(OPSDB_VERSION, &row, " WHERE VER_FAG = " + std::to_string(fag)) != 0)
            return std::nullopt;
        return row.VER_BRUGERVERSION;
    }

    // The stored rows of a setup by name, in running order.
    std::vector<TSetupRow> StoredRows(const char* name) {
        // The select delivers the first row and each fetch refills the same record, so it is
        // copied before the next one. Rows are chosen by name alone, across users and modules, so
        // names must be unique within a test.
        std::vector<TSetupRow> rows;
        ODBCSTMT stmt(*db);
        TSetupRow row{};
        for (RETCODE rc =
                 stmt.SQLSelect(OPSDB_OPSAET, &row,
                                " WHERE OPS_NAVN = " + std::string("'") + name + "' ORDER BY OPS_LOBENR");
             rc == 0; rc = stmt.SQLFetch())
            rows.push_back(row);
        return rows;
    }

    std::string StoredText(const char* name) {
        std::string text;
        for (const TSetupRow& row : StoredRows(name))
            text += std::string(row.OPS_SATOP, strnlen(row.OPS_SATOP, sizeof row.OPS_SATOP));
        return text;
    }

    // data/sysop.bin of the module: the system setups, then the version rows.
    void WriteSysop(const std::vector<TSetupRow>& rows, const std::vector<TVersionRow>& versions,
                    int32_t setupRecSize = 464) {
        // The order is part of the file: the setup table first, the version table after it.
        TBinFile file(sysop.string());
        file.OpenWrite();
        TRAMTable systemSetups(setupRecSize, RAMTableModeDatabase, "opsaet", 1);
        std::vector<uint8_t> rec(static_cast<size_t>(setupRecSize));
        for (const TSetupRow& row : rows) {
            // A smaller record size cuts the row short, which lets a test write records the reader
            // must refuse.
            std::memcpy(rec.data(), &row, std::min<size_t>(rec.size(), sizeof row));
            systemSetups.AddRec(rec.data());
        }
        systemSetups.SaveToBinFile(file);
        TRAMTable table(8, RAMTableModeDatabase, "version", 1);
        for (const TVersionRow& v : versions)
            table.AddRec(&v);
        table.SaveToBinFile(file);
        file.CloseWrite();
    }

    // These initialisers use folder from the base class and each other, so their order of
    // declaration matters.
    const std::filesystem::path base = folder / "KorvaneW";
    const std::filesystem::path working = base / "admin" / "opsdb.mdb";
    const std::filesystem::path sysop = base / "evledger" / "data" / "sysop.bin";
    TSetupDatabase setups{layer};
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
};

} // namespace kv::test
