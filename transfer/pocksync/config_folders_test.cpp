// The base directory, CONFIG.INI's folders and the database files, in a home of the test's own.
#include "transfer/pocksync/config_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datalayer/odbc/connect_string.h"
#include "platform/file_bytes.h"
#include "platform/registry.h"
#include "testing/environment_overrides.h"
#include "testing/temp_folder.h"
#include "transfer/pocksync/database_files.h"
#include "transfer/pocksync/util_error.h"
#include "transfer/pocksync/util_messages.h"
#include "platform/win_path.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

class ConfigFolders : public ::testing::Test {
protected:
    // HOME stands for drive C: and the registry lies in a folder of its own, so nothing of the
    // user's real setup is read. The base folder is made here because readBaseDirectory would
    // otherwise show its message in every test.
    ConfigFolders() : hook([this](const std::string& text) { messages.push_back(text); }) {
        environment.Set("HOME", (temp / "home").string());
        environment.Set("KORVANE_REGISTRY_DIR", (temp / "registry").string());
        fs::create_directories(base);
    }

    void SetBaseDirectory(const std::string& value) {
        ASSERT_TRUE(
            TRegistry(RegistryRoot::CurrentUser, "\\Software\\QV\\KV30").WriteString("BaseDirectory", value));
    }
    void WriteConfigIni(const std::string& text, const fs::path& folder = {}) {
        // Written as "Config.ini" while the code asks for "CONFIG.INI", so each reading also tests
        // the case-insensitive lookup.
        ReplaceFileContents((folder.empty() ? base : folder) / "Config.ini", text);
    }
    // Turns the exception into text, so that a test can compare the exact message. Any other
    // exception type escapes and fails the test.
    std::string ErrorOfReading() {
        std::string a, b, c, d;
        try {
            readConfigDirectories(a, b, c, d);
        } catch (const EKvUtilError& e) {
            return e.what();
        }
        return "no error";
    }

    // Members are destroyed in reverse order: the hook goes before the messages it writes to, and
    // the temporary folder goes after everything that uses it.
    kvtest::TempFolder temp;
    kvtest::EnvironmentOverrides environment;
    std::vector<std::string> messages;
    TUtilMessageHook hook;
    const fs::path base = temp / "home" / "KorvaneW";
};

TEST_F(ConfigFolders, TheBaseDirectoryComesFromTheRegistryOrItsDefault) {
    // No registry value is written yet and the default folder exists, so the default comes back
    // without a message.
    EXPECT_EQ(readBaseDirectory(), "C:/KorvaneW/");
    EXPECT_EQ(configIniPath(), "C:/KorvaneW/CONFIG.INI");
    fs::create_directories(temp / "Andet sted æøå");
    SetBaseDirectory((temp / "Andet sted æøå").string() + "/");
    EXPECT_EQ(readBaseDirectory(), (temp / "Andet sted æøå").string() + "/");
    EXPECT_TRUE(messages.empty());

    // Already ends in a separator, so the text in the message is exactly the value written. The
    // folder is deliberately not created.
    const std::string missing = (temp / "væk").string() + "\\";
    SetBaseDirectory(missing);
    EXPECT_EQ(readBaseDirectory(), "\\");
    EXPECT_EQ(messages, (std::vector<std::string>{"Unable to find KV3.0 directory: " + missing}));

    // "\" is the root of the current drive, the home folder: CONFIG.INI is looked for there.
    messages.clear();
    WriteConfigIni("[EJENDOM]\r\nejendomdir=C:\\Hjemme\\ejendom\r\n", temp / "home");
    std::string ejendomdir, normerdir, arbejddir, markdir;
    readConfigDirectories(ejendomdir, normerdir, arbejddir, markdir);
    EXPECT_EQ(ejendomdir, "C:\\Hjemme\\ejendom");
    // Reading the four folders must look up the base directory once only, or the user would see
    // the same message several times.
    EXPECT_EQ(messages.size(), 1u) << "one message for one reading";
}

TEST_F(ConfigFolders, TheFoldersOfConfigIniAreReadAsWritten) {
    // The base folder exists but holds no file. The three readers differ here: one raises, one
    // gives its default and one gives an empty text.
    EXPECT_EQ(ErrorOfReading(), "Fejl: Filen Config.ini kan ikke findes");
    EXPECT_EQ(readDatabaseDirectory(), "C:\\Korvanew\\arbejd\\admin") << "no file: the default";
    EXPECT_EQ(readModuleDirectory("mark"), "");

    // The section "ejendom" and the key "Ejendomdir" differ in case from the names the code asks
    // for. ARBEJD is left out to show the text for a missing key.
    WriteConfigIni(
        "[ejendom]\r\nEjendomdir=C:\\KorvaneW\\ejendom\r\n[NORMER]\r\nnormerdir=C:\\KorvaneW\\normer\\\r\n"
        "[MODULER]\r\nmark=C:\\KorvaneW\\Mark\r\nevledger=C:\\KorvaneW\\Ev\\\r\n"
        "[Databaser]\r\ndatabase=C:\\KorvaneW\\arbejd\\menu\r\n");
    std::string ejendomdir, normerdir, arbejddir, markdir;
    readConfigDirectories(ejendomdir, normerdir, arbejddir, markdir);
    EXPECT_EQ(ejendomdir, "C:\\KorvaneW\\ejendom");
    EXPECT_EQ(normerdir, "C:\\KorvaneW\\normer\\");
    EXPECT_EQ(arbejddir, "Fejl i CONFIG.INI") << "a key missing";
    EXPECT_EQ(markdir, "C:\\KorvaneW\\Mark");
    EXPECT_EQ(readDatabaseDirectory(), "C:\\KorvaneW\\arbejd\\menu");
    // The added separator is "/", while a value that already ends in "\" keeps it, as evledger
    // shows below. Mixed separators are allowed in suite paths.
    EXPECT_EQ(readModuleDirectory("mark"), "C:\\KorvaneW\\Mark/");
    EXPECT_EQ(readModuleDirectory("evledger"), "C:\\KorvaneW\\Ev\\");
    EXPECT_EQ(readModuleDirectory("svin"), "");

    WriteConfigIni("[MODULER]\r\nmark=C:\\Andet\\Mark\r\n");
    EXPECT_EQ(readModuleDirectory("mark"), "C:\\Andet\\Mark/") << "read anew at every call";
}

TEST_F(ConfigFolders, AConfigIniThatCannotBeReadIsAnError) {
    WriteConfigIni("[EJENDOM]\r\nejendomdir=x\r\n");
    // Taking away the mode bits works for root too, because Readable looks at the owner's read bit
    // before it tries to read.
    fs::permissions(base / "Config.ini", fs::perms::none);
    EXPECT_EQ(ErrorOfReading(), "Fejl: Der er fejl i filen Config.ini");
    EXPECT_THROW(readDatabaseDirectory(), EKvUtilError);

    // The file goes first, since two entries that differ only in case would leave the
    // case-insensitive lookup a choice.
    fs::remove(base / "Config.ini");
    fs::create_directory(base / "CONFIG.INI");
    EXPECT_EQ(ErrorOfReading(), "Fejl: Der er fejl i filen Config.ini") << "a folder of the name";
}

TEST_F(ConfigFolders, ModuleNamesKeepTheSuitesOrder) {
    // The index is the identifier plus 2: "menu" with -2 is at 0, "mark" with 3 at 5 and
    // "bidragsb" with 11 at 13. Inserting a name would shift all those after it.
    ASSERT_EQ(ModuleNames.size(), 14u);
    EXPECT_STREQ(ModuleNames[0], "menu");
    EXPECT_STREQ(ModuleNames[5], "mark");
    EXPECT_STREQ(ModuleNames[13], "bidragsb");
}

TEST_F(ConfigFolders, ADatabaseIsItsSQLiteFileWithoutUserOrPassword) {
    // The folder is made as "Arbejd" and asked for as "arbejd", and the connect string must carry
    // the spelling on disk.
    fs::create_directories(base / "Arbejd" / "admin");
    const std::string connect = buildJetConnectionString("C:\\KorvaneW\\arbejd\\admin\\kvSettings.mdb");
    EXPECT_EQ(connect, SQLiteConnectString(base / "Arbejd" / "admin" / "kvSettings.mdb"));
    EXPECT_EQ(connect.find("PWD"), std::string::npos);
    EXPECT_EQ(connect.find("UID"), std::string::npos);
}

TEST_F(ConfigFolders, ACopyReplacesTheTargetWholeOrNotAtAll) {
    const fs::path source = temp / "kvMarkPDA_tom.mdb", target = temp / "kvMarkPDA.mdb";
    // The length is given because the text holds a zero byte: 8 + 1 + 5 = 14. Without it the
    // string would end after "template".
    ReplaceFileContents(source, std::string("template\0bytes", 14));
    ReplaceFileContents(target, "old");
    copyFileContents(source, target);
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(target, bytes), 0);
    EXPECT_EQ(bytes, std::string("template\0bytes", 14));

    // Put back to a known text, so that the last check can show that neither of the two failing
    // copies changed it.
    ReplaceFileContents(target, "old");
    EXPECT_THROW(copyFileContents(temp / "missing.mdb", target), EInOutError);
    // A rename needs write permission to the folder, not to the file it replaces, so this asks
    // that a read-only target is refused in its own right.
    fs::permissions(target, fs::perms::owner_read);
    EXPECT_THROW(copyFileContents(source, target), EInOutError);
    ASSERT_EQ(ReadWholeFile(target, bytes), 0);
    EXPECT_EQ(bytes, "old");
}

} // namespace
} // namespace kv::pocksync
