// An adviser's own configuration in an office's shared base folder.
#include "framework/core/adviser_configuration.h"

#include <cctype>
#include <system_error>

#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/file_helpers.h"
#include "datalayer/odbc/connect_string.h"
#include "framework/core/me_records.h"
#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/ini_file.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The initials become a folder and a file name: letters, Danish letters and digits only.
bool ValidInitials(const std::string& utf8) {
    const std::string bytes = Utf8ToCp1252(utf8);
    return Cp1252ToUtf8(bytes) == utf8 && ValidUserInitials(bytes);
}

// The per-user file: the base's settings, with the adviser's own folders and sign-on.
bool WriteOwnConfiguration(const fs::path& sharedIni, const fs::path& ownIni, const std::string& ownFolder,
                           const std::string& initials, std::string& error) {
    std::error_code ec;
    if (!fs::copy_file(sharedIni, ownIni, ec)) {
        error = ownIni.string() + " kan ikke skrives: " + ec.message();
        return false;
    }
    // The adviser's settings are written to it, whatever the mode of the base's file.
    fs::permissions(ownIni, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    try {
        TIniFile own(ownIni);
        own.WriteString("SETUP", "flerbruger", "J");
        own.WriteString("SETUP", "sidstbruger", initials);
        own.WriteString("CITRIX", "citrix", "E");
        // What the suite finds in the adviser's folder in per-user mode (GetUserArbejdDir): the
        // working copies of the properties, Evledger's interval folder and the settings database
        // the menu loads the adviser's settings into.
        own.WriteString("ARBEJD", "arbejddir", ownFolder);
        own.WriteString("EJENDOM", "intervaldir", ownFolder + "interval");
        own.WriteString("ODBCConnectStrings", "OPSDB",
                        SQLiteConnectString(ResolvePath(ownFolder + "admin/opsdb.mdb")));
    } catch (const std::exception& e) {
        error = ownIni.string() + " kan ikke skrives: " + e.what();
        return false;
    }
    if (!WriteIniSeal(ownIni.string())) {
        error = ownIni.string() + " kan ikke forsegles";
        return false;
    }
    return true;
}

} // namespace

bool CreateAdviserConfiguration(const fs::path& base, const std::string& initialsAsGiven,
                                std::string& error) {
    const std::string initials = AnsiUpperCase(initialsAsGiven);
    if (!ValidInitials(initials)) {
        error = "Initialerne \"" + initialsAsGiven + "\" kan ikke bruges: 1 til 3 bogstaver eller cifre";
        return false;
    }
    const fs::path sharedIni = base / "CONFIG.INI";
    // Sealing anew a file someone else changed would make his change look like ours.
    try {
        if (!IniSealOk(sharedIni.string())) {
            error = sharedIni.string() + " mangler, eller dens segl passer ikke til dens tekst";
            return false;
        }
    } catch (const EInOutError& e) {
        error = e.Message();
        return false;
    }
    const std::string brugerDir =
        WithTrailingSeparator(TIniFile(sharedIni).ReadString("BRUGER", "brugerdir", ""));
    if (brugerDir.empty() || !DirectoryExists(brugerDir)) {
        error = sharedIni.string() + " angiver ingen brugermappe, der findes ([BRUGER] brugerdir)";
        return false;
    }
    const std::string ownFolder = brugerDir + initials + "/";
    const fs::path folder = ResolvePath(ownFolder);
    const fs::path ownIni = folder / "CONFIG.INI";
    std::error_code ec;
    if (fs::exists(ownIni, ec)) {
        error = initials + " har allerede sin egen opsætning: " + ownIni.string();
        return false;
    }
    const bool madeFolder = !fs::exists(folder, ec);
    const auto undo = [&] {
        fs::remove(ownIni, ec);
        if (madeFolder)
            fs::remove_all(folder, ec);
    };
    fs::create_directories(folder / "admin", ec);
    if (!ec)
        fs::create_directories(folder / "interval", ec);
    if (ec) {
        error = folder.string() + " kan ikke oprettes: " + ec.message();
        undo();
        return false;
    }
    // A user of the base before keeps their settings; the file in the users' folder stays.
    const std::string userFile = "brug_" + initials + ".mdb";
    const fs::path earlier = ResolvePath(brugerDir + userFile);
    if (fs::exists(earlier, ec) && !fs::exists(folder / userFile, ec) &&
        !SafeCopyFile(earlier.string(), (folder / userFile).string(), true)) {
        error = earlier.string() + " kan ikke kopieres til " + folder.string();
        undo();
        return false;
    }
    if (!WriteOwnConfiguration(sharedIni, ownIni, ownFolder, initials, error)) {
        undo();
        return false;
    }
    // Last: from now on a menu started with the adviser's initials reads the adviser's file. A
    // base that asks for per-user configurations already is left as it is.
    TIniFile shared(sharedIni);
    const auto isLetter = [&](const char* section, const char* key, char letter) {
        const std::string value = shared.ReadString(section, key, "");
        return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == letter;
    };
    if (isLetter("SETUP", "flerbruger", 'J') && isLetter("CITRIX", "citrix", 'E'))
        return true;
    std::string before;
    ReadWholeFile(sharedIni, before);
    try {
        shared.WriteString("SETUP", "flerbruger", "J");
        shared.WriteString("CITRIX", "citrix", "E");
        if (!WriteIniSeal(sharedIni.string()))
            throw EInOutError(sharedIni.string() + " kan ikke forsegles");
    } catch (const std::exception& e) {
        error = sharedIni.string() + " kan ikke skrives: " + e.what();
        try {
            ReplaceFileContents(sharedIni, before); // as it was, sealed
        } catch (const std::exception&) {
        }
        undo();
        return false;
    }
    return true;
}

} // namespace kv
