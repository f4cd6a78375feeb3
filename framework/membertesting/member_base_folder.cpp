// A member's base folder for the transfer libraries' tests.
#include "framework/membertesting/member_base_folder.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "datalayer/general/crc32_seal.h"
#include "datalayer/normbuffers/db_treat.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/normdemo/norm_demo.h"
#include "datalayer/odbc/connect_string.h"
#include "framework/core/suite_config.h"
#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_database.h"
#include "testing/child_process.h"

namespace kvtest {

namespace fs = std::filesystem;

namespace {

// Expects bare line feeds: "a\nb" becomes a, CR, LF, b, while a CR already in the text would be
// doubled. The binary mode keeps the bytes as built, and the explicit flush brings a write error
// to light, which the stream's destructor would swallow.
void WriteCrLf(const fs::path& file, const std::string& text) {
    std::string bytes;
    for (char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("kan ikke skrive " + file.string());
}

// Overwrites the version in place. The check reads the record into old and leaves EndPos just
// behind it, so the record starts 4 bytes earlier: with EndPos 100, bytes 96 to 99 are replaced
// and the file keeps its length.
void SetStructureVersion(const fs::path& file, const kv::TTableSet& set, int version) {
    kv::TTableBinCheck check;
    int32_t old = 0;
    check.WantedTable = kv::M_STRUKVERS;
    if (!check.Check(set, file.string(), &old, sizeof old) || !check.Found)
        throw std::runtime_error(file.string() + " har ingen M_STRUKVERS-post");
    const int64_t at = check.EndPos - static_cast<int64_t>(sizeof old);
    // Opening for both reading and writing keeps the contents; with out alone the file would be
    // emptied.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(at);
    const int32_t value = version;
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
    if (!out.flush())
        throw std::runtime_error("kan ikke skrive " + file.string());
}

// The demo's data files in folder, with rows added to its norms.
fs::path DemoDataWith(const fs::path& folder, const std::string& extraNormRows) {
    fs::create_directories(folder);
    for (const auto& e : fs::directory_iterator(KV_DEMODATA_DIR))
        if (e.is_regular_file())
            fs::copy_file(e.path(), folder / e.path().filename());
    std::string norms;
    if (kv::ReadWholeFile(folder / "m_norm.txt", norms) != 0)
        throw std::runtime_error("kan ikke læse " + (folder / "m_norm.txt").string());
    // The rows are appended as they stand, so they must bring their own line ends. The change is
    // made in the copy, and the shared demo data stays as it was for other tests.
    kv::ReplaceFileContents(folder / "m_norm.txt", norms + extraNormRows);
    return folder;
}

} // namespace

// HOME and the registry folder are set before the suite configuration is dropped, so that what is
// read afterwards comes from this home. home_ can be built from temp_ because temp_ is declared
// before it.
MemberBaseFolder::MemberBaseFolder(const std::string& extraNormRows) : home_(temp_.Path() / "home") {
    const fs::path base = Base();
    fs::create_directories(base);
    environment_.Set("HOME", home_.string());
    environment_.Set("KORVANE_REGISTRY_DIR", (temp_.Path() / "registry").string());
    kv::ResetSuiteConfig();

    // The demo writes its files in one folder; they are moved to where the suite keeps them.
    const fs::path demo = temp_.Path() / "demo";
    std::string error;
    // Without extra rows the shared demo data is read directly and no copy is made.
    const fs::path data =
        extraNormRows.empty() ? fs::path(KV_DEMODATA_DIR) : DemoDataWith(temp_.Path() / "demodata", extraNormRows);
    if (!kv::WriteNormDemo(demo, data, error))
        throw std::runtime_error("demonormerne: " + error);
    fs::create_directories(base / "Normer" / "mark");
    fs::create_directories(base / "Mark" / "data");
    fs::create_directories(PropertyMarkdb().parent_path());
    fs::create_directories(EvledgerFolder());
    fs::create_directories(WorkingMarkdb().parent_path());
    // The target folders must exist by now, as rename does not make them. Source and target both
    // lie under the temporary folder, so the files can be moved without copying. No working copy
    // of markdb is made, just its folder.
    fs::rename(demo / "m_norm.mdb", NormDatabase());
    fs::rename(demo / "markdb.mdb", PropertyMarkdb());
    fs::rename(demo / "normer" / "mark" / "m_aanla.bin", base / "Normer" / "mark" / "m_aanla.bin");
    fs::rename(demo / "normer" / "mark" / "m_aan07.bin", AdviserNormFile());
    fs::rename(demo / "mark" / "data" / "m_lnorm.bin", ClosedNormFile());

    const fs::path config = base / "CONFIG.INI";
    // The folders are given as drive C: paths, but the connect strings are built from native
    // paths. markdb points to the working copy, so a test that needs that database must first put
    // a file there.
    WriteCrLf(config, "[SETUP]\n"
                      "flerbruger=N\n"
                      "loglevel=0\n"
                      "[MODULER]\n"
                      "mark=C:\\KorvaneW\\Mark\\\n"
                      "[ARBEJD]\n"
                      "arbejddir=C:\\KorvaneW\\Arbejd\\\n"
                      "[NORMER]\n"
                      "normerdir=C:\\KorvaneW\\Normer\\\n"
                      "[EJENDOM]\n"
                      "ejendomdir=C:\\KorvaneW\\Ejendom\\\n"
                      "[ODBCConnectStrings]\n"
                      "markdb=" +
                          kv::SQLiteConnectString(WorkingMarkdb()) +
                          "\n"
                          "m_norm=" +
                          kv::SQLiteConnectString(NormDatabase()) + "\n");
    // The seal comes after the last write to the file; any later change to CONFIG.INI needs a new
    // one, as in InstallEconomyLibrary.
    if (!kv::WriteIniSeal(config.string()))
        throw std::runtime_error("kan ikke forsegle " + config.string());
}

MemberBaseFolder::~MemberBaseFolder() {
    // Runs before the members go: the environment is put back and the temporary folder removed
    // after this body, so no configuration read from this home is left behind.
    kv::ResetSuiteConfig();
}

fs::path MemberBaseFolder::PropertyMarkdb() const {
    return Base() / "Ejendom" / Member / "ZUZI" / "markdb.mdb";
}

fs::path MemberBaseFolder::WorkingMarkdb() const {
    return WorkingFolder() / "ZUZI" / "markdb.mdb";
}

fs::path MemberBaseFolder::EvledgerFolder() const {
    return Base() / "Ejendom" / Member / "evledger";
}

void MemberBaseFolder::InstallEconomyLibrary(const fs::path& library) const {
    const fs::path exe = Base() / "Zuvuroza" / "EXE";
    fs::create_directories(exe);
    fs::copy_file(library, exe / "ZUVUROZA.so", fs::copy_options::overwrite_existing);
    const fs::path config = Base() / "CONFIG.INI";
    std::string ini;
    if (kv::ReadWholeFile(config, ini) != 0)
        throw std::runtime_error("kan ikke læse " + config.string());
    // The search includes the CR that WriteCrLf put before each line feed, so the insertion point
    // is the start of the line after the section header.
    const std::string section = "[MODULER]\r\n";
    const size_t at = ini.find(section);
    if (at == std::string::npos)
        throw std::runtime_error("ingen [MODULER] i " + config.string());
    // Placed directly under the header, the key falls inside [MODULER] whatever follows: the
    // section then reads zuvuroza=, mark=.
    ini.insert(at + section.size(), "zuvuroza=C:\\KorvaneW\\Zuvuroza\\\r\n");
    kv::ReplaceFileContents(config, ini);
    if (!kv::WriteIniSeal(config.string()))
        throw std::runtime_error("kan ikke forsegle " + config.string());
}

// Each call opens a connection of its own, so attached databases and temporary tables do not carry
// over to the next call. Several statements may be given in one text, separated by semicolons.
void MemberBaseFolder::Execute(const fs::path& database, const std::string& sql) {
    kv::SqliteDatabase db(database, kv::SqliteOpenMode::ExistingOnly, 5000);
    db.Exec(sql);
}

void MemberBaseFolder::SetClosedNormVersion(const fs::path& file, int version) {
    SetStructureVersion(file, kv::ClosedNormSet(), version);
}

void MemberBaseFolder::SetOpenNormVersion(const fs::path& file, char level, int version) {
    SetStructureVersion(file, kv::OpenNormSet(level), version);
}

// The program writes its demo set to a temporary folder that goes when this method ends, so the
// file is copied out first. The folder of file must already exist. The version is then changed in
// the copy.
void MemberBaseFolder::InstallGeneration4ClosedNorms(const fs::path& kvnormdemo, const fs::path& file,
                                                    int normVersion) {
    const TempFolder made("kv_xfer_g4_");
    const ChildResult run = RunChild(kvnormdemo, {"--generation", "4", (made.Path() / "demo").string()});
    if (run.ExitCode != 0)
        throw std::runtime_error("kvnormdemo: " + run.Err);
    fs::copy_file(made.Path() / "demo" / "mark" / "data" / "m_lnorm.bin", file, fs::copy_options::overwrite_existing);
    // The blocks one by one: a 32-byte header (the record bytes at 12, the name at 20), the records.
    std::fstream bin(file, std::ios::binary | std::ios::in | std::ios::out);
    // A header that cannot be read in full, as at the end of the file, ends the loop and leads to
    // the error below.
    for (char header[32]; bin.read(header, sizeof header);) {
        int32_t bytes = 0;
        std::memcpy(&bytes, header + 12, sizeof bytes);
        if (std::string(header + 20) == "ALN") {
            const int32_t value = normVersion;
            // The read has stopped right behind the header, where the block's record starts. A
            // file stream needs a seek between reading and writing, so this one goes to the
            // position it already has. The 4 bytes written there replace the start of the record.
            bin.seekp(bin.tellg());
            bin.write(reinterpret_cast<const char*>(&value), sizeof value);
            if (!bin.flush())
                throw std::runtime_error("kan ikke skrive " + file.string());
            return;
        }
        // Skips the records to the next header: a block at offset 0 with 40 record bytes puts the
        // next one at 32 + 40 = 72.
        bin.seekg(bytes, std::ios::cur);
    }
    throw std::runtime_error(file.string() + " har ingen ALN-blok");
}

} // namespace kvtest
