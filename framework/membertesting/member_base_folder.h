// Test support: a base folder in a home of the test's own, with CONFIG.INI, the demo norm set and
// member "1234"'s field database in its property folder, for the libraries that read a member's
// field plan.
#pragma once

#include <filesystem>
#include <string>

#include "testing/environment_overrides.h"
#include "testing/temp_folder.h"

namespace kvtest {

// HOME is the temporary home (drive C:), the base folder C:\KorvaneW\ with ejendomdir
// C:\KorvaneW\Ejendom\, arbejddir C:\KorvaneW\Arbejd\, normerdir C:\KorvaneW\Normer\ and the field
// module C:\KorvaneW\Mark\; the data sources markdb (the working copy) and m_norm are CONFIG.INI
// connect strings. The registry lives in the home too. HOME and the registry folder are put back,
// and the suite configuration dropped, when the object goes.
class MemberBaseFolder {
public:
    static constexpr const char* Member = "1234";
    static constexpr const char* NormSet = "ABC03";

    // Raises std::runtime_error with the reason when the folder cannot be made. extraNormRows
    // (lines in the form of the demo's m_norm.txt) join this folder's norms alone.
    explicit MemberBaseFolder(const std::string& extraNormRows = "");
    ~MemberBaseFolder();
    MemberBaseFolder(const MemberBaseFolder&) = delete;
    MemberBaseFolder& operator=(const MemberBaseFolder&) = delete;

    const std::filesystem::path& Home() const { return home_; }
    std::filesystem::path Base() const { return home_ / "KorvaneW"; }
    // The member's field database in its property folder, and its working copy.
    std::filesystem::path PropertyMarkdb() const;
    std::filesystem::path WorkingMarkdb() const;
    std::filesystem::path WorkingFolder() const { return Base() / "Arbejd"; }
    std::filesystem::path NormDatabase() const { return Base() / "Normer" / "m_norm.mdb"; }
    std::filesystem::path ClosedNormFile() const { return Base() / "Mark" / "data" / "m_lnorm.bin"; }
    std::filesystem::path AdviserNormFile() const { return Base() / "Normer" / "mark" / "m_aan07.bin"; }
    // The folder the transfer files of the environmental accounts go to.
    std::filesystem::path EvledgerFolder() const;

    // Installs library as the economy program's ZUVUROZA.so of module zuvuroza
    // (C:\KorvaneW\Zuvuroza\EXE\), named in CONFIG.INI, which is sealed again; raises on failure.
    void InstallEconomyLibrary(const std::filesystem::path& library) const;

    // Runs SQL (UTF-8, SQLite's dialect) on a database file of the folder; raises on failure.
    static void Execute(const std::filesystem::path& database, const std::string& sql);
    // Sets the first M_STRUKVERS record of a binary norm file (closed, or an open-norm file of
    // level L or V) to version; raises when the file holds no such record.
    static void SetClosedNormVersion(const std::filesystem::path& file, int version);
    static void SetOpenNormVersion(const std::filesystem::path& file, char level, int version);
    // The closed-norm file the generation-4 programs are installed with (kvnormdemo's demo set,
    // structure version 13, made by the program at kvnormdemo) in file's place, the record of its
    // norm-version block (ALN) set to normVersion; raises on failure.
    static void InstallGeneration4ClosedNorms(const std::filesystem::path& kvnormdemo,
                                              const std::filesystem::path& file, int normVersion);

private:
    TempFolder temp_{"kv_xfer_"};
    std::filesystem::path home_;
    EnvironmentOverrides environment_;
};

} // namespace kvtest
