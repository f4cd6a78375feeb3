// SQLite connect strings and the masking of passwords.
#include "datalayer/odbc/connect_string.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Pins the exact connect string built for SQLite paths and the masking of password values in free
// text. Paths of plain characters are pasted in as they are, while others become a percent-encoded
// file: URI; the masking cases are pairs of input and expected text.
TEST(ConnectString, SQLiteFileForms) {
    EXPECT_EQ(SQLiteConnectString("/home/bo/KorvaneW/menudb.mdb"),
              "DRIVER=SQLite3;Database=/home/bo/KorvaneW/"
              "menudb.mdb;NoCreat=1;Timeout=10000;JournalMode=DELETE;StepAPI=0");
    // Both optional arguments are given here: false becomes NoCreat=0 and 2500 the Timeout, where
    // the case above shows the defaults 1 and 10000.
    EXPECT_EQ(
        SQLiteConnectString("/tmp/a-b_c+1,2~.mdb", false, 2500),
        "DRIVER=SQLite3;Database=/tmp/a-b_c+1,2~.mdb;NoCreat=0;Timeout=2500;JournalMode=DELETE;StepAPI=0");
    // Anything else goes percent-encoded into a file: URI, so no ';' or brace reaches the string.
    EXPECT_EQ(SQLiteConnectString("/tmp/x;NoCreat=0.mdb"),
              "DRIVER=SQLite3;Database=file:/tmp/"
              "x%3BNoCreat%3D0.mdb;NoCreat=1;Timeout=10000;JournalMode=DELETE;StepAPI=0");
    EXPECT_EQ(SQLiteConnectString("/tmp/Mark }{ 50%?#.mdb"),
              "DRIVER=SQLite3;Database=file:/tmp/Mark%20%7D%7B%2050%25%3F%23.mdb;NoCreat=1;Timeout=10000;"
              "JournalMode=DELETE;StepAPI=0");
    // Encoding works on UTF-8 bytes, so æ becomes the two escapes %C3%A6.
    EXPECT_EQ(SQLiteConnectString("/tmp/ærø.mdb"),
              "DRIVER=SQLite3;Database=file:/tmp/"
              "%C3%A6r%C3%B8.mdb;NoCreat=1;Timeout=10000;JournalMode=DELETE;StepAPI=0");
}

TEST(ConnectString, PasswordsAreMaskedWhereverTheyStand) {
    struct Case {
        const char* text;
        const char* masked;
    };
    // A braced value runs to its single closing brace, past the inner ';' and the doubled '}}'.
    // OLDPWD stays, since the keyword must stand alone, and an empty value is masked too.
    const Case cases[] = {
        {"DSN=x;UID=admin;PWD=geheim", "DSN=x;UID=admin;PWD=***"},
        {"pwd=geheim;DSN=x", "pwd=***;DSN=x"},
        {"Server=s;Password=a b c;Port=5432", "Server=s;Password=***;Port=5432"},
        {"PWD = {se;cr}}et};UID=u", "PWD = ***;UID=u"},
        {"connect 'DRIVER=d;Pwd=p4' failed\r\nnext", "connect 'DRIVER=d;Pwd=***' failed\r\nnext"},
        {"OLDPWD=x;NEWPWD=y", "OLDPWD=x;NEWPWD=y"},
        {"PWD=", "PWD=***"},
        {"no secrets here", "no secrets here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskConnectStringSecrets(c.text), c.masked) << c.text;
}

} // namespace
} // namespace kv
