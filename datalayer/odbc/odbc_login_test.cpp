// The login setting: user "admin", and a password only from an owner-only file.
#include "datalayer/odbc/odbc_login.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "testing/temp_folder.h"

namespace kv {
namespace {

// Exercises ReadODBCLogin on real files in a temporary folder, one condition per test: missing,
// owner-only, group-readable and linked. Write creates the password file with exact bytes and
// mode. The refusal tests check both the empty password and the reason given.
class ODBCLogin : public ::testing::Test {
protected:
    void Write(const std::string& bytes, mode_t mode) {
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the mode changes.
        std::ofstream(file, std::ios::binary) << bytes;
        ::chmod(file.c_str(), mode);
    }

    kvtest::TempFolder temp{"kv_odbc_login_"};
    const std::filesystem::path folder = temp.Path();
    const std::filesystem::path file = folder / "odbc_password";
};

TEST_F(ODBCLogin, MissingFileGivesTheDefaultUserAndNoPassword) {
    // Starts non-empty to show that the call clears an old message.
    std::string problem = "x";
    const TODBCLogin login = ReadODBCLogin(file, &problem);
    EXPECT_EQ(login.userName, "admin");
    EXPECT_EQ(login.password, "") << "the server's own authentication applies";
    EXPECT_EQ(problem, "");
}

TEST_F(ODBCLogin, OwnerOnlyFileGivesItsFirstLine) {
    Write("p\xE6ss\r\nsecond line\r\n", 0600); // Windows-1252 on disk
    std::string problem;
    // The single byte E6 comes back as the UTF-8 "æ", without the CR.
    EXPECT_EQ(ReadODBCLogin(file, &problem).password, "pæss");
    EXPECT_EQ(problem, "");
}

TEST_F(ODBCLogin, FileOthersMayReadIsIgnored) {
    Write("secret\n", 0640);
    std::string problem;
    EXPECT_EQ(ReadODBCLogin(file, &problem).password, "");
    EXPECT_NE(problem.find("chmod 600"), std::string::npos) << problem;
}

TEST_F(ODBCLogin, ALinkIsNotFollowed) {
    const std::filesystem::path target = folder / "elsewhere";
    // The target would pass every check by itself, so only the link can cause the refusal.
    std::ofstream(target) << "secret\n";
    ::chmod(target.c_str(), 0600);
    std::filesystem::create_symlink(target, file);
    std::string problem;
    EXPECT_EQ(ReadODBCLogin(file, &problem).password, "");
    EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
}

} // namespace
} // namespace kv
