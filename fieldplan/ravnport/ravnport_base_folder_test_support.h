// Test support: a fresh base folder for Ravnport in a home of the test's own: the generation-4
// installation of kvnormdemo (closed norms 13, norm database 8, open norms 8, member 4711's field
// database at 18), the conversion's source and target, the user's setup database with the menu's
// working copy, a sealed CONFIG.INI and a sealed mark.STR; and Ravnport run as a process on it.
// Built with KV_ODBC_TEST_POSTGRES, the target is a schema of its own on KORVANE_PG_CONNECT's
// server.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/mainform/testmenu/test_menu.h"
#include "testing/child_process.h"
#include "testing/environment_overrides.h"
#include "testing/temp_folder.h"

namespace kv {
class ODBCdbCl;
class TODBCLayer;
} // namespace kv

namespace kvtest {

// Why the tests cannot run in this build: in the server build without KORVANE_PG_CONNECT, the text
// that says how to start a server; nothing otherwise.
std::optional<std::string> MissingServer();

// Which rows of a fixture file are planted: the field database's (M_ tables), the conversion
// source's (the others), or both.
enum class PlantedRows { All, FieldDatabase, Source };

class RavnportBaseFolder {
public:
    RavnportBaseFolder();
    ~RavnportBaseFolder();
    RavnportBaseFolder(const RavnportBaseFolder&) = delete;
    RavnportBaseFolder& operator=(const RavnportBaseFolder&) = delete;

    const std::filesystem::path& Home() const { return home_; }
    std::filesystem::path Base() const { return home_ / "KorvaneW"; }
    std::filesystem::path NormFolder() const { return Base() / "Normer" / "mark"; }
    std::filesystem::path NormDatabase() const { return NormFolder() / "m_norm.mdb"; }
    std::filesystem::path NationalOpenNorms() const { return NormFolder() / "m_aanla.bin"; }
    std::filesystem::path AdviserOpenNorms() const { return NormFolder() / "m_aan07.bin"; }
    std::filesystem::path ClosedNorms() const { return Base() / "Mark" / "data" / "m_lnorm.bin"; }
    std::filesystem::path ConverterFolder() const { return Base() / "Mark" / "exe" / "konvert"; }
    std::filesystem::path ConversionLog() const { return Base() / "Normer" / "ZUZI" / "Ravnport.log"; }
    std::filesystem::path StartFile() const { return Base() / "mark.STR"; }
    std::filesystem::path BatchLog() const { return root_ / "batch.log"; }
    std::filesystem::path PropertyMarkdb(const std::string& member) const {
        return Base() / "Ejendom" / member / "ZUZI" / "markdb.mdb";
    }
    std::filesystem::path WorkingMarkdb() const { return Base() / "Arbejd" / "ZUZI" / "markdb.mdb"; }
    std::filesystem::path Source() const { return Base() / "Normer" / "wmt_fra.mdb"; }
    std::filesystem::path Target() const { return Base() / "Normer" / "wmt_til.mdb"; }
    std::filesystem::path MenuDatabase() const { return Base() / "menudb.mdb"; }

    // The start file as the menu last wrote it, with extra {section, key, value} entries.
    void WriteStartFile(const std::vector<StartFileEntry>& extra = {});
    // Appends lines (without line ends) to CONFIG.INI and seals it again.
    void AddToConfig(const std::vector<std::string>& lines);

    // Ravnport in batch mode ("-C": each box its default answer, its text in the batch log) with
    // the arguments; the environment adds env.
    ChildResult RunRavnport(const std::vector<std::string>& arguments,
                            const std::vector<std::pair<std::string, std::string>>& env = {}) const;
    // Ravnport as the operator runs a conversion: started in batch mode with today's date fixed at
    // today (yyyy-mm-dd, and so its harvest year), KONVERTÉR chosen once its window is up; ended
    // once the conversion log holds the run's last line. The log's lines; a run that does not end
    // within two minutes fails the test.
    std::vector<std::string> ConvertThroughRavnport(const std::string& today) const;
    // The lines of the conversion log as they stand.
    std::vector<std::string> ConversionLogLines() const;
    // The conversion's target through its connect string, on layer.
    std::unique_ptr<kv::ODBCdbCl> OpenTarget(kv::TODBCLayer& layer) const;
    // Every text of the member's field database that names 4711 (its member columns and its
    // property-level norm references) names member instead: rows planted for 4711 become member's.
    void MoveRowsTo(const std::string& member) const;
    // Every row of the conversion's source that names 4711 (a link of a property-level norm) once
    // more, naming member instead: the source of a run over both.
    void CopySourceRowsTo(const std::string& member) const;
    // The batch log's lines.
    std::vector<std::string> BatchLines() const;
    // Every file of the base folder with its bytes' size and time: what a refused start must leave.
    std::vector<std::string> Snapshot() const;

    // The rows of a fixture file (tools/kvnormdemo's format): M_ rows into the member's field
    // database, the others into the conversion's source, as rows says.
    void Plant(const std::filesystem::path& fixture, const std::string& member,
               PlantedRows rows = PlantedRows::All) const;
    // The members of the menu database: number, name, first and third address line.
    void AddMember(const std::string& number, const std::string& name) const;

    // The first value of a query on the conversion's target, through its connect string: a SQLite
    // file, or in the server build a fresh schema of KORVANE_PG_CONNECT's server.
    std::string TargetScalar(const std::string& sql) const;

    // A binary norm file with its blocks in the opposite order, each block whole.
    static void ReverseBlocks(const std::filesystem::path& normFile);
    static void Execute(const std::filesystem::path& database, const std::string& sql);
    static std::string Scalar(const std::filesystem::path& database, const std::string& sql);
    static std::string Bytes(const std::filesystem::path& file);

private:
    void WriteConfig();
#ifdef KV_ODBC_TEST_POSTGRES
    void MakeServerTarget();
    std::string schema_;
#endif

    TempFolder root_{"kv_ravnport_"};
    std::filesystem::path home_;
    EnvironmentOverrides environment_;
    std::vector<std::string> configExtra_;
    std::string targetConnect_;
};

} // namespace kvtest
