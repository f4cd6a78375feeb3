// Tests of the user and member records: comparing, copying and their ini sections.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "datalayer/general/missing_values.h"
#include "framework/core/me_records.h"
#include "platform/ini_file.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Clears the whole field before copying, because Equals compares all N bytes, including those
// after the terminating zero. At most N - 1 bytes are copied, so the last byte stays zero.
template <std::size_t N> void Put(char (&field)[N], const char* bytes) {
    std::memset(field, 0, N);
    std::memcpy(field, bytes, std::min(std::strlen(bytes), N - 1));
}

class MeRecordsTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder_ / "start.ini"; }
    // Read in binary mode so that the \r\n line ends can be compared exactly as written; a file
    // that cannot be opened gives an empty string.
    std::string Bytes() const {
        std::ifstream file(File(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    // Texts are Windows-1252 bytes as the record holds them. Fields not set here stay zero, which
    // gives the ini tests empty keys, and plan_nr carries the missing number.
    static TMEMedlem SampleMember() {
        TMEMedlem m;
        Put(m.medlemnummer, "12345678");
        Put(m.navn, "J\xF8rgen Hansen");
        Put(m.adresse1, "Bakkevej 1");
        Put(m.by, "\xC5rhus");
        m.postnr = 8000;
        m.plan_nr = MissingInt;
        Put(m.telefonnr1, "86123456");
        Put(m.redigeretaf, "KB");
        Put(m.kreds_nr, "123");
        Put(m.okon_nr, "54321");
        m.optid = {2004, 5, 7, 12, 30, 15, 0};
        return m;
    }

    // temp_ must be declared before folder_: members are initialised in declaration order, and
    // folder_ takes its path from temp_.
    kvtest::TempFolder temp_{"kv_records_"};
    const std::filesystem::path folder_ = temp_.Path();
};

TEST_F(MeRecordsTest, EqualsComparesEveryFieldAndAssignCopiesThem) {
    const TMEMedlem a = SampleMember();
    TMEMedlem b = SampleMember();
    EXPECT_TRUE(a.Equals(b));
    Put(b.adresse1, "Bakkevej 2");
    EXPECT_FALSE(a.Equals(b));
    b.Assign(a);
    EXPECT_TRUE(b.Equals(a));
    EXPECT_STREQ(b.adresse1, "Bakkevej 1");

    b.optid.fraction = 500000000; // the fraction of a second does not count
    EXPECT_TRUE(a.Equals(b));
    // One whole second more (15 to 16) must count, in contrast to the fraction above.
    b.optid.second = 16;
    EXPECT_FALSE(a.Equals(b));
    b.Assign(a);
    b.plan_nr = 7;
    EXPECT_FALSE(a.Equals(b));
    b.Assign(a);
    // "54321" fills indexes 0 to 4 of okon_nr[6], so this makes it "54320". Only the last visited
    // key differs, which shows that the comparison reaches the end of the list.
    b.okon_nr[4] = '0'; // the last character of the last field
    EXPECT_FALSE(a.Equals(b));

    TMEBruger u;
    Put(u.initialer, "KB");
    u.skalering = 100;
    TMEBruger v;
    v.Assign(u);
    EXPECT_TRUE(u.Equals(v));
    v.skalering = 120;
    EXPECT_FALSE(u.Equals(v));
    v.Assign(u);
    Put(v.redig30, "J");
    EXPECT_FALSE(u.Equals(v));
    // An empty record has skalering 0, not the 100 that reading an ini without the key would give.
    EXPECT_FALSE(u.Equals(TMEBruger{}));
}

TEST_F(MeRecordsTest, UserSectionInKeyOrderWithOemTextOnRequest) {
    TMEBruger u;
    Put(u.initialer, "S\xD8R");
    Put(u.brugernavn, "S\xF8ren");
    Put(u.defaultniveau, "E");
    u.skalering = 100;
    Put(u.toolbar, "J");
    {
        TIniFile ini(File());
        u.WriteIni(ini, false);
    }
    // The whole file is compared, so this fixes the key order and shows that empty fields are
    // still written, as a key with nothing after the equals sign.
    EXPECT_EQ(Bytes(),
              "[BRUGER]\r\ninitialer=S\xD8R\r\nbrugernavn=S\xF8ren\r\ndefaultmedlem=\r\ndefaultniveau=E\r\n"
              "brugertype=\r\nlisteoption=\r\nskalering=100\r\nnormsymboler=\r\ntoolbar=J\r\nredig30=\r\n");
    // The second writing starts without a file, so nothing of the first one can satisfy the check.
    std::filesystem::remove(File());
    TIniFile ini(File());
    u.WriteIni(ini, true);
    // Ø is D8 in Windows-1252 and 9D in code page 850; ø goes from F8 to 9B. The bytes are read
    // while ini is still open, so the keys must reach the file as they are written.
    EXPECT_THAT(Bytes(), testing::HasSubstr("initialer=S\x9DR\r\nbrugernavn=S\x9Bren\r\n"));
}

TEST_F(MeRecordsTest, MemberSectionWritesEmptyKeysAndMissingNumbers) {
    TIniFile ini(File());
    SampleMember().WriteIni(ini, false);
    // optid would stand between redigeretaf and redig30; its absence from the list is part of what
    // is checked.
    EXPECT_EQ(ini.ReadSection("MEDLEM"),
              (std::vector<std::string>{"medlemnummer", "titel",      "navn",      "satitel", "sanavn",
                                        "adresse1",     "adresse2",   "adresse3",  "postnr",  "by",
                                        "telefonnr1",   "telefonnr2", "faxnummer", "email",   "senummer",
                                        "redigeretaf",  "redig30",    "kreds_nr",  "plan_nr", "okon_nr"}));
    EXPECT_THAT(Bytes(), testing::HasSubstr("\r\ntelefonnr2=\r\n"));
    EXPECT_THAT(Bytes(), testing::HasSubstr("\r\npostnr=8000\r\n"));
    // MissingInt is written as its plain number, so reading the section back restores it without
    // any special case.
    EXPECT_THAT(Bytes(), testing::HasSubstr("\r\nplan_nr=-2147483647\r\n"));

    TMEMedlem back;
    // ReadIni does not touch optid, and Equals compares it, so without this line the round trip
    // would be reported as different.
    back.optid = SampleMember().optid; // not in the section
    back.ReadIni(ini);
    EXPECT_TRUE(back.Equals(SampleMember()));
}

TEST_F(MeRecordsTest, ReadingGivesDefaultsAndCutsTextsToTheirWidth) {
    // skalering=x is not a number and must fall back to the default; initialer and kreds_nr are
    // longer than their fields.
    std::ofstream(File(), std::ios::binary) << "[BRUGER]\r\ninitialer=ABCDE\r\nskalering=x\r\n"
                                               "[MEDLEM]\r\nkreds_nr=123456\r\nby=\xC5rhus\r\n";
    const TIniFile ini(File());
    TMEBruger u;
    // A value from before must not survive when its key is absent from the section.
    Put(u.brugernavn, "left over");
    u.ReadIni(ini);
    // All four bytes are compared, so the terminating zero after the cut text is checked too.
    EXPECT_EQ(std::string(u.initialer, sizeof u.initialer), std::string("ABC\0", 4));
    EXPECT_STREQ(u.brugernavn, "");
    EXPECT_EQ(u.skalering, 100);

    TMEMedlem m = SampleMember();
    // The section holds only kreds_nr and by, so the sample's member number and post number have
    // to be replaced by the defaults.
    m.ReadIni(ini);
    EXPECT_STREQ(m.kreds_nr, "123");
    EXPECT_STREQ(m.by, "\xC5rhus");
    EXPECT_STREQ(m.medlemnummer, "");
    EXPECT_EQ(m.postnr, MissingInt);
    EXPECT_EQ(m.plan_nr, MissingInt);

    TMEBruger empty;
    // A file that does not exist reads like one without keys.
    empty.ReadIni(TIniFile(folder_ / "none.ini"));
    EXPECT_EQ(empty.skalering, 100);
}

} // namespace
} // namespace kv
