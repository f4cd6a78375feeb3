// The connect-string scanner: tokens, and the database file each kind of string names.
#include <gtest/gtest.h>

#include "datalayer/connectstring/small_parser.h"

namespace kv {
namespace {

TEST(DbqFromConnectString, FindsTheDatabaseFileOfEachKindOfString) {
    struct Case {
        const char* connect;
        const char* file;
    };
    // The SQLite URI is cut at the semicolon before it is decoded, so its %3B can become a
    // semicolon within the file name. The PostgreSQL string has a Database entry but names no
    // file, hence "".
    const Case cases[] = {
        {"DRIVER={Korvane Access-dialect Driver (*.mdb)};DBQ=C:\\x\\menudb.mdb;UID=admin",
         "C:\\x\\menudb.mdb"},
        {"driver = {A (b.c)} ; dbq =/data/m.mdb", "/data/m.mdb"},
        {"DRIVER={Korvane Access-dialect Driver (*.mdb)};UID=admin", ""},
        {"DRIVER=SQLite3;Database=/srv/menu db.mdb;NoCreat=1", "/srv/menu db.mdb"},
        {"DRIVER=SQLite3;Database=file:/srv/%C3%A6bl%3Be.mdb;NoCreat=1", "/srv/æbl;e.mdb"},
        {"DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Database=korvane", ""},
        {"DSN=menudb;UID=admin", "DSN=menudb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbqFromConnectString(c.connect), c.file) << c.connect;
}

TEST(SmallParser, TokensSequencesAndSkips) {
    // The literal is split because a hex escape takes every hex digit that follows: A, b and c
    // would otherwise become part of \x06.
    const std::string text = " \r\n\x06"
                             "Abc=1;dbq";
    size_t pos = 0;
    EXPECT_EQ(TSmallParser::NextToken(text, pos), "Abc");
    EXPECT_EQ(TSmallParser::NextToken(text, pos), "=");
    size_t save = pos;
    // "1" matches but the next token is ";", not "x"; the position must stay before the "1".
    EXPECT_FALSE(TSmallParser::MatchSequence(text, pos, {"1", "x"}));
    EXPECT_EQ(pos, save);
    EXPECT_TRUE(TSmallParser::SkipTo(text, pos, {";"}));
    EXPECT_TRUE(TSmallParser::MatchSequence(text, pos, {"DBQ"}));
    EXPECT_EQ(TSmallParser::NextToken(text, pos), "");
    EXPECT_FALSE(TSmallParser::SkipTo(text, pos, {";"}));
}

} // namespace
} // namespace kv
