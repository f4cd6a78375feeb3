// The setup database: the module's system setups, the start check's refusals and conversions,
// the stored rows of 400 characters and the copy back to the user's file.
#include "framework/setups/setup_database_test_support.h"

#include <sys/stat.h>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"

namespace kv {
namespace {

using test::SetupDatabaseTest;

// Checks setup texts first as plain strings, then on a temporary installation where rows, version
// numbers and the system file are arranged beforehand. The fixture tests write through the
// helpers' own connection, run calls of setups against the same database, and compare the rows,
// files and error boxes left behind. The start checks here ask for content version 2, and setups
// end up in format 4. The start check's messages are compared in full, so the Danish texts must
// match character for character.
const std::string Prefix = "evledger-programmet kan desværre ikke arbejde ";
const std::string SystemFault =
    Prefix + "på grund af en systemfejl i opsætnings-data. Forsøg geninstallation eller søg assistance";

// A format-1 text of one title grid with one column, and what it becomes in format 4.
const std::string Format1 = "1;0016;0000;0000;0000;0000;1\xA4"
                            "Y1\xA4"
                            "20\xA4"
                            "30\xA4"
                            "40\xA4YN";
// The part is 21 bytes, which is the 0021 the converted header must carry; the part in Format1 is
// 16 bytes, hence its 0016. The literals are split after \xA4 because a hex escape takes every hex
// digit that follows, so a joined "\xA430" would be one oversized escape.
const std::string Part4 = "1\xA4"
                          "Y1\xA4"
                          "20\xA4"
                          "30\xA4"
                          "40\xA4YNN0\xA4"
                          "0\xA4";

TEST(SetupTextFormat, Format1BecomesFormat4ThroughEveryStep) {
    int reached = 0;
    const std::string text = ConvertSetupText(Format1, 1, 4, reached);
    EXPECT_EQ(reached, 4);
    std::string header = EmptySetupHeader();
    ASSERT_EQ(header.size(), 79u);
    // Positions are counted from 1, hence the p - 1; the last separator is the header's final
    // character, so the first part begins at index 79.
    for (int p : {2, 7, 12, 47, 52, 54, 59, 79})
        EXPECT_EQ(header[p - 1], ';') << p;
    header[0] = '1';
    // Characters 2 to 5 hold the length of the first part, here the 21 bytes of Part4.
    header.replace(2, 4, "0021");
    EXPECT_EQ(text, header + Part4);
    // A key-figure part, and a format the framework does not know, stay as they are.
    const std::string keyFigures = "1;0004;0000;0000;0000;0000;3\xA4xy";
    EXPECT_EQ(ConvertSetupText(keyFigures, 1, 3, reached), keyFigures);
    EXPECT_EQ(reached, 3);
    // For an unknown source format, reached reports the format the text still has, 7, and not the
    // one asked for.
    EXPECT_EQ(ConvertSetupText("abc", 7, 4, reached), "abc");
    EXPECT_EQ(reached, 7);
}

TEST(SetupTextFormat, RowsOf400Characters) {
    // Exactly 400 characters must not produce an empty second row; character 401 opens one.
    EXPECT_EQ(SplitSetupRows(std::string(400, 'a')).size(), 1u);
    const std::vector<std::string> rows = SplitSetupRows(std::string(400, 'a') + "b");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], "b");
    // An empty text still takes one row, otherwise a setup without text would leave no record at
    // all.
    EXPECT_EQ(SetupRowCount(0), 1);
}

TEST_F(SetupDatabaseTest, SysopFileLoadsSystemSetupsBeforeTheUsersOwn) {
    WriteSysop({Row(Module, "SYS", 5, 1, "Standard", 1, "*", 1, 1, 'J')},
               {{Module, 3}, {SetupFormatKey(Module), 4}});
    ASSERT_TRUE(setups.Connect());
    StoreText(Module, "ABC", 5, 1, "Min", "*");
    // Another user's setup in the same module: it must be filtered out, which is why the buffer
    // holds 2 records and not 3.
    StoreText(Module, "XYZ", 5, 1, "Hans", "*");
    setups.CreateSetupBuffers(Module, "ABC");
    TDBBSysOps& ops = *setups.SysOps();
    ASSERT_EQ(ops.RecCount(), 2);
    TSetupRow row{};
    GetSetupRow(ops, 1, row);
    EXPECT_STREQ(row.OPS_NAVN, "Standard");
    EXPECT_STREQ(row.OPS_SYSTEM, "J");
    GetSetupRow(ops, 2, row);
    EXPECT_STREQ(row.OPS_NAVN, "Min");
    EXPECT_EQ(setups.SysSetupVersion(Module), 3);
    // A module without a version row gives the missing value rather than 0 or an exception.
    EXPECT_EQ(setups.SysSetupVersion(99), MissingInt);
    try {
        GetSetupRow(ops, 3, row);
        FAIL();
    } catch (const EKvMissingData& e) {
        EXPECT_EQ(std::string(e.what()), "OPSDB_OPSAET has no entre with number 3");
    }
    TSetupRow wanted{};
    wanted.OPS_ID = 5;
    wanted.OPS_KONTEKST = 1;
    wanted.OPS_FAG = Module;
    wanted.OPS_LOBENR = 1;
    std::strcpy(wanted.OPS_NAVN, "Min");
    int32_t index = -1;
    ASSERT_TRUE(FindSetupRow(ops, wanted, index));
    EXPECT_EQ(index, 2);
    // The name is compared with case, so "min" does not find "Min", and the failed search resets
    // index from 2 to 0.
    std::strcpy(wanted.OPS_NAVN, "min");
    EXPECT_FALSE(FindSetupRow(ops, wanted, index));
    EXPECT_EQ(index, 0);
}

TEST_F(SetupDatabaseTest, SysopFileOfOtherRecordsIsRefused) {
    // Records of 460 bytes stop just before OPS_FAG, which lies at offset 460 of the 464-byte row.
    WriteSysop({Row(Module, "SYS", 5, 1, "Standard", 1, "*", 1, 1, 'J')}, {}, 460);
    // Kept outside the try block: the refusal is expected from ReadSysopFile, and an exception
    // here would fail the test.
    setups.CreateSetupBuffers(Module, "ABC");
    try {
        setups.ReadSysopFile(Module);
        FAIL();
    } catch (const EKvIOErr& e) {
        EXPECT_EQ(std::string(e.what()), "Error in the compress file. Compress the database again.");
    }
}

struct TCheckCase {
    const char* name;
    std::function<void()> arrange;
    std::string message; // empty: the check passes
};

// Each case breaks one thing, and exactly one box is expected, so the first refusal must end the
// check. The order of the checks matters too: the system file and missing or protected file cases
// run with an empty OPSDB_VERSION, yet they expect their own message and not the one about missing
// format rows.
TEST_F(SetupDatabaseTest, StartCheckRefusesWithItsMessages) {
    const std::string sysopPath = sysop.string();
    const std::string workingPath = working.string();
    const std::vector<TCheckCase> cases = {
        {"sysop write-protected",
         [this] {
             WriteSysop({}, {{Module, 2}, {SetupFormatKey(Module), 4}});
             ::chmod(sysop.c_str(), 0444);
         },
         Prefix + "fordi filen " + sysopPath + " er skrivebeskyttet"},
        {"sysop other content version",
         [this] {
             // The format row is right, so the content version, 1 against the wanted 2, is the
             // sole reason to refuse.
             WriteSysop({}, {{Module, 1}, {SetupFormatKey(Module), 4}});
         },
         SystemFault},
        {"sysop other format",
         [this] {
             WriteSysop({}, {{Module, 2}, {SetupFormatKey(Module), 3}});
         },
         SystemFault},
        {"opsdb missing", [this] { std::filesystem::rename(working, base / "gone.mdb"); },
         Prefix + "fordi filen " + workingPath + " mangler"},
        {"opsdb write-protected", [this] { ::chmod(working.c_str(), 0444); },
         Prefix + "fordi filen " + workingPath + " er skrivebeskyttet"},
        {"no format rows", [] {}, Prefix + "på grund af manglende information om menu-program version"},
        {"format beyond 4",
         [this] {
             SetVersion(SetupFormatKey(Module), 7);
             // The stored setup is needed: a module without setups counts as converted, so format
             // 7 alone would not be refused by the conversion.
             StoreText(Module, "ABC", 5, 1, "Min", "x");
         },
         Prefix + "på grund af en systemfejl vedr. opsætnings-data i menu-programmet. Søg assistance."},
        {"content version refused",
         [this] {
             SetVersion(SetupFormatKey(Module), 4);
             // Differs from the wanted version 2, so the check asks accept, which answers false in
             // this loop.
             SetVersion(Module, 1);
         },
         SystemFault},
        {"all well",
         [this] {
             WriteSysop({}, {{Module, 2}, {SetupFormatKey(Module), 4}});
             SetVersion(SetupFormatKey(Module), 4);
             SetVersion(Module, 2);
         },
         ""},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Undoes the previous case. The working copy must be back in place and writable before
            // the DELETE statements run on it.
            if (!std::filesystem::exists(working))
                std::filesystem::rename(base / "gone.mdb", working);
            ::chmod(working.c_str(), 0644);
            Exec("DELETE FROM OPSDB_VERSION");
            Exec("DELETE FROM OPSDB_OPSAET");
            std::filesystem::remove(sysop);
            c.arrange();
            boxes.clear();
            setups.CreateSetupBuffers(Module, "ABC");
            const bool ok = setups.CheckSetupDatabase(Module, 2, [](int) { return false; });
            EXPECT_EQ(ok, c.message.empty());
            EXPECT_EQ(boxes,
                      c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
            setups.FreeSetupBuffers();
        }
    }
}

TEST_F(SetupDatabaseTest, StartCheckMakesTheFormatRowAndConvertsToFormat4) {
    // The module's own format key, -10-2 = -12, has no row yet. The row under -1 gives the
    // starting format 1, and the check must then create the row for -12.
    SetVersion(-1, 1);
    StoreText(Module, "ABC", 5, 1, "Gammel", Format1);
    StoreText(Module, "ABC", 5, 1, "Lang", std::string(401, 'z'));
    StoreText(3, "ABC", 5, 1, "Andet", Format1);
    setups.CreateSetupBuffers(Module, "ABC");
    // An empty accept works because the module has no stored content version to ask about; the
    // check stores version 2 itself.
    ASSERT_TRUE(setups.CheckSetupDatabase(Module, 2, nullptr)) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(StoredVersion(SetupFormatKey(Module)), 4);
    EXPECT_EQ(StoredVersion(Module), 2);
    const std::string text = StoredText("Gammel");
    ASSERT_EQ(text.size(), 79u + Part4.size());
    EXPECT_EQ(text.substr(0, 7), "1;0021;");
    EXPECT_EQ(text.substr(79), Part4);
    const std::vector<TSetupRow> rows = StoredRows("Gammel");
    ASSERT_EQ(rows.size(), 1u);
    // The new total length is 79 header characters plus the 21 of the part.
    EXPECT_EQ(rows[0].OPS_TABELLAENGDE, 100);
    // A text with no grid part of its own is still a format-1 text: only its header changes, so
    // 401 characters become 401 - 27 + 79 and take two rows.
    const std::vector<TSetupRow> longRows = StoredRows("Lang");
    // 453 characters are split as 400 and 53, and each row carries the new row count.
    ASSERT_EQ(longRows.size(), 2u);
    EXPECT_EQ(longRows[0].OPS_NUMOPSAET, 2);
    EXPECT_EQ(longRows[1].OPS_LOBENR, 2);
    EXPECT_EQ(StoredText("Lang").size(), 401u - 27 + 79);
    // Another module's setups are left alone.
    EXPECT_EQ(StoredText("Andet"), Format1);
}

TEST_F(SetupDatabaseTest, StartCheckAcceptsAnotherContentVersionWhenTheFormSaysSo) {
    SetVersion(SetupFormatKey(Module), 4);
    SetVersion(Module, 1);
    setups.CreateSetupBuffers(Module, "ABC");
    int asked = 0;
    // Accepts nothing but 2, which shows that the callback receives the version the program wants
    // and not the stored 1.
    ASSERT_TRUE(setups.CheckSetupDatabase(Module, 2, [&](int v) { return ++asked, v == 2; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(StoredVersion(Module), 2);
}

TEST_F(SetupDatabaseTest, ConversionOfAnUnknownFormatChangesNothing) {
    StoreText(Module, "ABC", 5, 1, "Min", "uændret");
    ASSERT_TRUE(setups.Connect());
    int to = -1;
    EXPECT_FALSE(ConvertSetups(*setups.Connection(), Module, 9, to));
    // The target is filled in with the current format even when the conversion is refused.
    EXPECT_EQ(to, 4);
    EXPECT_EQ(StoredText("Min"), "uændret");
    // Format 4 already: nothing to rewrite, and a module without setups counts as converted.
    if (!Postgres())
        Exec("CREATE TRIGGER ingen BEFORE DELETE ON OPSDB_OPSAET BEGIN SELECT RAISE(ABORT, 'omskrevet'); END");
    to = -1;
    EXPECT_TRUE(ConvertSetups(*setups.Connection(), Module, 4, to));
    EXPECT_EQ(StoredText("Min"), "uændret");
    to = -1;
    EXPECT_TRUE(ConvertSetups(*setups.Connection(), 7, 1, to));
}

TEST_F(SetupDatabaseTest, SavingCopiesTheWorkingCopyAndAFailureKeepsIt) {
    if (Postgres())
        GTEST_SKIP() << "the working copy is a file only on SQLite";
    const std::filesystem::path user = base / "bruger" / "brug_ABC.mdb";
    ASSERT_TRUE(setups.SaveUserDatabase("ABC"));
    EXPECT_EQ(std::filesystem::file_size(user), std::filesystem::file_size(working));
    EXPECT_TRUE(boxes.empty());
    // The user folder gone: an error box, and the working copy stays.
    std::filesystem::remove_all(base / "bruger");
    EXPECT_FALSE(setups.SaveUserDatabase("ABC"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("kunne ikke gemmes"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(working));
}

} // namespace
} // namespace kv
