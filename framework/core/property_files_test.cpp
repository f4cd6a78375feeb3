// Tests of the property-file helpers: a member's files between the property and working folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "framework/core/property_files.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_test_fixture.h"

namespace kv {
namespace {

// Moves small text files, standing in for databases, between a member's property folder and the
// working folder, and compares their contents after each step. The helpers under test take no
// configuration argument but ask the process's own, so SetUp installs one with SetUpSuiteConfig,
// and the per-user test replaces it after changing CONFIG.INI. Refusals are checked twice over: by
// the false answer and by files that must be unchanged.
class PropertyFilesTest : public test::SuiteFolderTest {
protected:
    void SetUp() override {
        SuiteFolderTest::SetUp();
        PointRegistryAtBase();
        WriteFile("CONFIG.INI", "[EJENDOM]\nejendomdir=" + BaseText() +
                                    "ejendom\n[ARBEJD]\narbejddir=" + BaseText() + "arbejd\n");
        WriteFile("ejendom/1234/mark/markdb.mdb", "ejendommens");
        // The file only serves to bring the working sub-folder "mark" into being, as a copy into a
        // sub-folder that is not there fails.
        WriteFile("arbejd/mark/keep.txt", "");
        SetUpSuiteConfig(Program("ravnport"));
    }
};

TEST_F(PropertyFilesTest, AMembersFileGoesToTheWorkingFolderAndBack) {
    EXPECT_TRUE(FileExistsEjd("1234", "mark", "markdb.mdb"));
    EXPECT_FALSE(FileExistsEjd("1234", "mark", "andet.mdb"));
    ASSERT_TRUE(CopyEjdToArbejd("1234", "mark", "markdb.mdb"));
    EXPECT_EQ(ReadFile("arbejd/mark/markdb.mdb"), "ejendommens");
    // Different contents on the two sides prove which way the next copy goes.
    WriteFile("arbejd/mark/markdb.mdb", "konverteret");
    ASSERT_TRUE(CopyArbejdToEjd("1234", "mark", "markdb.mdb"));
    EXPECT_EQ(ReadFile("ejendom/1234/mark/markdb.mdb"), "konverteret");
    EXPECT_TRUE(DeleteFileEjd("1234", "mark", "markdb.mdb"));
    EXPECT_FALSE(FileExistsEjd("1234", "mark", "markdb.mdb"));
    // Deleting a file that is already gone answers false, not true.
    EXPECT_FALSE(DeleteFileEjd("1234", "mark", "markdb.mdb"));
}

TEST_F(PropertyFilesTest, AFailedCopyLeavesTheDestinationAsItWas) {
    EXPECT_FALSE(CopyEjdToArbejd("1234", "mark", "mangler.mdb"));
    // A missing source must not leave an empty destination behind.
    EXPECT_FALSE(std::filesystem::exists(root_ / "base" / "arbejd" / "mark" / "mangler.mdb"));

    WriteFile("arbejd/mark/markdb.mdb", "skrivebeskyttet");
    const auto dest = root_ / "base" / "arbejd" / "mark" / "markdb.mdb";
    // Leaving only the owner's read permission makes the destination read-only, and the copy has
    // to respect that.
    std::filesystem::permissions(dest, std::filesystem::perms::owner_read);
    EXPECT_FALSE(CopyEjdToArbejd("1234", "mark", "markdb.mdb"));
    EXPECT_EQ(ReadFile("arbejd/mark/markdb.mdb"), "skrivebeskyttet");
    // No working sub-folder: nowhere to copy to.
    EXPECT_FALSE(CopyEjdToArbejd("1234", "evledger", "markdb.mdb"));
}

TEST_F(PropertyFilesTest, NamesThatLeadOutOfTheirFolderAreRefused) {
    // These two files lie where the refused names would lead. Without them a false answer could
    // just mean that nothing was found there.
    WriteFile("ejendom/x/mark/markdb.mdb", "udenfor");
    WriteFile("arbejd/markdb.mdb", "arbejdsmappen");
    for (const char* member : {"../x", "..", "/tmp", ""})
        EXPECT_FALSE(CopyEjdToArbejd(member, "mark", "markdb.mdb")) << member;
    EXPECT_FALSE(FileExistsEjd("1234/../x", "mark", "markdb.mdb"));
    // Here the member and sub-folder are good and only the file name climbs out, so this reaches
    // the check in FileIn.
    EXPECT_FALSE(CopyEjdToArbejd("1234", "mark", "../markdb.mdb"));
    EXPECT_FALSE(CopyEjdToArbejd("1234", "../../ejendom/x/mark", "markdb.mdb"));
    EXPECT_FALSE(DeleteFileEjd("1234", "..", "CONFIG.INI"));
    EXPECT_EQ(ReadFile("arbejd/markdb.mdb"), "arbejdsmappen");
    EXPECT_EQ(ReadFile("ejendom/x/mark/markdb.mdb"), "udenfor");
}

TEST_F(PropertyFilesTest, PerUserModeWorksInTheUsersOwnFolder) {
    WriteFile("CONFIG.INI",
              "[SETUP]\nflerbruger=J\n[CITRIX]\ncitrix=E\n[BRUGER]\nbrugerdir=" + BaseText() + "bruger\n");
    WriteFile("bruger/KB/CONFIG.INI",
              "[SETUP]\nflerbruger=J\n[CITRIX]\ncitrix=E\n[EJENDOM]\nejendomdir=" + BaseText() +
                  "ejendom\n[ARBEJD]\narbejddir=" + BaseText() + "arbejd\n");
    WriteFile("bruger/KB/mark/keep.txt", "");
    // The configuration made in SetUp may hold folders from the former CONFIG.INI, so it is
    // dropped before a new one is made for the user.
    ResetSuiteConfig();
    ASSERT_TRUE(SetUpSuiteConfig(Program("ravnport", {"/ukb"})).CheckInstallation());
    ASSERT_TRUE(CopyEjdToArbejd("1234", "mark", "markdb.mdb"));
    EXPECT_EQ(ReadFile("bruger/KB/mark/markdb.mdb"), "ejendommens");
    // The user's CONFIG.INI still names arbejddir, but in per-user mode the copy must not land
    // there.
    EXPECT_FALSE(std::filesystem::exists(root_ / "base" / "arbejd" / "mark" / "markdb.mdb"));
}

TEST(SafeMemberFolderName, OneToEightCharactersWithoutSeparatorOrControlCharacter) {
    // Length counts characters, not bytes: "æøå12345" takes 11 bytes in UTF-8 but is 8 characters
    // long and passes, while "æøå123456" has 9 and fails below.
    for (const char* good : {"1", "1234", "12345678", "æøå12345", "12'4"})
        EXPECT_TRUE(SafeMemberFolderName(good)) << good;
    for (const char* bad :
         {"", ".", "..", "123456789", "æøå123456", "12/4", "12\\4", "C:12", "12\t4", "12\x7f"})
        EXPECT_FALSE(SafeMemberFolderName(bad)) << bad;
}

} // namespace
} // namespace kv
