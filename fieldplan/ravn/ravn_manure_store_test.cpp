// The manure stores of a property-year over member 4711's minimal field database with its manure:
// the balance's shares written back into the events, the stores' rows, and their edge cases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fieldplan/ravn/ravn_field_fixture.h"
#include "platform/win_path.h"

namespace kv::test {
namespace {

class RavnManureStoreTest : public RavnFieldTest {
protected:
    // minimal.txt and manure.txt (the demo's dairy cows are of category 1), and the field-database
    // statements run before the field buffers are made again.
    void Start(const std::vector<std::string>& fieldChanges = {}) {
        LoadFixture({"minimal.txt", "manure.txt"});
        if (!fieldChanges.empty()) {
            for (const std::string& sql : fieldChanges)
                Exec(*connections->MarkdbConn, sql);
            FreeDBBuffers();
            CreateDBBuffers();
        }
        StartConversion();
        info = NullRec<fr::TRec_M_WMT_EJENDOMINFO>(M_WMT_EJENDOMINFO);
        PutFieldText(info.DMEIF_EJENDOM_ID, "4711");
        info.DMEIF_HOSTAAR = 2003;
        info.DMEIF_OPLANDSNR = 12;
    }

    // The events' ids with their first two manure-type shares, as the field database holds them.
    std::vector<std::string> EventShares() {
        std::vector<std::string> lines;
        TDynSQL query("shares", *connections->MarkdbConn);
        int32_t id = 0;
        double a = 0, b = 0;
        query.AddColumn("id", &id, 'I');
        query.AddColumn("a", &a, 'R');
        query.AddColumn("b", &b, 'R');
        for (RETCODE rc =
                 query.Execute("select GHN_ID, GHN_WMT_GDNTYPER_01, GHN_WMT_GDNTYPER_02 from "
                               "M_HUSDYRGDNHAEND where GHN_GDNLAGER_ID = 1 and GHN_ID > 100 order by GHN_ID");
             rc == ODBCSuccess || rc == ODBCSuccessWithInfo; rc = query.Fetch()) {
            char text[96];
            std::snprintf(text, sizeof text, "%d\t%.6g\t%.6g", id, a, b);
            lines.push_back(text);
        }
        return lines;
    }

    fr::TRec_M_WMT_EJENDOMINFO info{};
};

TEST_F(RavnManureStoreTest, TheManurePropertyYear) {
    Start();
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    ExpectTables("manure");
    EXPECT_EQ(EventShares(), ExpectedLines("expected/manure/shares.txt"));
    EXPECT_EQ(logLines, ExpectedLines("expected/manure/log.txt"));

    // Converted again in its transaction: the same rows under the same ids, the same shares.
    logLines.clear();
    ASSERT_TRUE(conversion->ConvertPropertyYearInTransaction("4711", info));
    ExpectTables("manure");
    EXPECT_EQ(EventShares(), ExpectedLines("expected/manure/shares.txt"));
    EXPECT_EQ(logLines, ExpectedLines("expected/manure/log.txt"));
}

// The field year of the sub-field conversion with the manure year's stores and holding beside it:
// holding 7 comes fourth, the applications' store 2 second, and holding 7's grazing adds to the
// grazing totals (61 / 365 × 8 / 24 × 12.5 × 0.5 units).
TEST_F(RavnManureStoreTest, TheFullPropertyYear) {
    LoadFixture({"minimal.txt", "field.txt", "applications.txt", "grazing.txt", "harvest.txt", "manure.txt"});
    StartConversion();
    UpdateSource(
        "update LK_AFGROEDETYPE set L1AGT_UDBINDGRP = 1, L1AGT_NYTTEGRP = 1 where L1AGT_NORMNR = 10");
    info = NullRec<fr::TRec_M_WMT_EJENDOMINFO>(M_WMT_EJENDOMINFO);
    PutFieldText(info.DMEIF_EJENDOM_ID, "4711");
    info.DMEIF_HOSTAAR = 2003;
    info.DMEIF_OPLANDSNR = 12;
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    ExpectTables("full");
    EXPECT_EQ(EventShares(), ExpectedLines("expected/full/shares.txt"));
    EXPECT_EQ(logLines, ExpectedLines("expected/full/log.txt"));

    logLines.clear();
    ASSERT_TRUE(conversion->ConvertPropertyYearInTransaction("4711", info));
    ExpectTables("full");
    EXPECT_EQ(EventShares(), ExpectedLines("expected/full/shares.txt"));
    EXPECT_EQ(logLines, ExpectedLines("expected/full/log.txt"));
}

TEST_F(RavnManureStoreTest, AStoreNameReachesTheLogFileAsWritten) {
    // Opening shares that do not sum to 1 are zeroed, and the line names the store.
    Start({"update M_HUSDYRGDNHAEND set GHN_WMT_GDNTYPER_01 = 0.7 where GHN_ID = 101"});
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    const std::string line =
        "*** Pr. 20020801 fordeling af startindhold NULSTILLET!  for gødningslager: \"Gylle "
        "æøå\" (GLG_ID, GHN_ID, HT):1, 101, 5";
    EXPECT_THAT(logLines, testing::Contains(line));
    // Nothing to share out at first; the production's type 2 alone from the first period's end on.
    EXPECT_EQ(EventShares(), (std::vector<std::string>{"101\t0.7\t0.4", "102\t0\t0", "103\t0\t1"}));
    const std::filesystem::path file = ResolvePath(conversion->Log.FileName());
    conversion->Log.Close();
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("\"Gylle \xE6\xF8\xE5\" (GLG_ID, GHN_ID, HT):1, 101, 5\r\n"), std::string::npos);
}

TEST_F(RavnManureStoreTest, AStoreStartedEmptyIgnoresItsOpeningStatus) {
    Start();
    conversion->ResetStoresFlag = true;
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    // Nothing to share out: the production's type 2 alone from the first period's end on.
    EXPECT_EQ(EventShares(), (std::vector<std::string>{"101\t0.6\t0.4", "102\t0\t0", "103\t0\t1"}));
}

class RavnManureTypeRangeTest : public RavnManureStoreTest, public testing::WithParamInterface<int32_t> {};

TEST_P(RavnManureTypeRangeTest, AManureTypeOutsideTheShareColumnsIsLoggedAndLeftOut) {
    const int32_t type = GetParam();
    Start();
    UpdateSource("update LK_GOEDNINGSTYPER set L1GDT_RAVNTYPENR = " + std::to_string(type));
    ASSERT_TRUE(conversion->ConvertPropertyYearInTransaction("4711", info));
    EXPECT_THAT(logLines, testing::Contains("!!! Ugyldig RAVN gødningstype " + std::to_string(type) +
                                            " (GHN_ID): 102"));
    // Without the production the removal takes from the opening contents alone.
    EXPECT_EQ(EventShares(), (std::vector<std::string>{"101\t0.6\t0.4", "102\t0.6\t0.4", "103\t0.6\t0.4"}));
}

INSTANTIATE_TEST_SUITE_P(Types, RavnManureTypeRangeTest, testing::Values(-1, 0, 21));

TEST_F(RavnManureStoreTest, AWriteBackTheFieldDatabaseRefusesLeavesNothingOfTheYear) {
    Start();
    // The production's shares are written, the removal's refused.
    Exec(*connections->MarkdbConn, "create trigger refuse_shares before update on M_HUSDYRGDNHAEND when "
                                   "new.GHN_ID = 103 begin select raise(abort, 'nej'); end");
    EXPECT_FALSE(conversion->ConvertPropertyYearInTransaction("4711", info));
    EXPECT_EQ(Int(*connections->MarkdbConn, "select count(*) from M_HUSDYRGDNHAEND where GHN_ID = 102 and "
                                            "GHN_WMT_GDNTYPER_01 = 0.6"),
              0);
    EXPECT_THAT(logLines, testing::Contains(testing::AllOf(testing::StartsWith("### "),
                                                           testing::HasSubstr("M_HUSDYRGDNHAEND"))));
    EXPECT_THAT(logLines, testing::Not(testing::Contains(testing::HasSubstr("SLUT"))));
    ExpectTables("empty");
}

struct UnitsCase {
    const char* name;
    const char* unitsPerDay; // GHN_DYREENHEDER of the production, a whole year long
    int32_t operationType;
    const char* unitsRow;
};

class RavnLivestockUnitsTest : public RavnManureStoreTest, public testing::WithParamInterface<UnitsCase> {};

// The dairy cows' units on 400 ha: under 0.1 a hectare a plant operation, else, with all units
// cattle, a cattle operation; only the cattle group has a units row.
TEST_P(RavnLivestockUnitsTest, TheUnitsGiveTheOperationTypeAndTheirGroupsRow) {
    const UnitsCase& c = GetParam();
    Start({std::string("update M_HUSDYRGDNHAEND set GHN_DYREENHEDER = ") + c.unitsPerDay +
               " where GHN_ID = 102",
           "update M_EJENDOMINFO set EIF_JORDEJET = 400"});
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    EXPECT_EQ(Int(Target(), "select DAEJD_BEDRTP from AAD_EJENDOM"), c.operationType);
    EXPECT_EQ(RowsOf(AAD_DE), std::vector<std::string>{c.unitsRow});
}

INSTANTIATE_TEST_SUITE_P(Cases, RavnLivestockUnitsTest,
                         testing::Values(UnitsCase{"ThirtyOn400Hectares", "30.0 / 365", 1, "120301\t1\t30"},
                                         UnitsCase{"CattleOn400Hectares", "1", 2, "120301\t1\t365"}),
                         [](const testing::TestParamInfo<UnitsCase>& i) {
                             return std::string(i.param.name);
                         });

struct HeadCase {
    const char* count; // HDH_ANTAL in tenths
    int32_t written;
};

class RavnLivestockHeadsTest : public RavnManureStoreTest, public testing::WithParamInterface<HeadCase> {};

TEST_P(RavnLivestockHeadsTest, TheHeadCountInWholeAnimalsHalvesToEven) {
    Start({std::string("update M_HUSDYRHOLD set HDH_ANTAL = ") + GetParam().count});
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    EXPECT_EQ(Int(Target(), "select DAHDH_ANTAL from AAD_HUSDYRHOLD where DAHDH_HUSDID = 12030101"),
              GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Counts, RavnLivestockHeadsTest,
                         testing::Values(HeadCase{"124", 12}, HeadCase{"125", 12}, HeadCase{"126", 13},
                                         HeadCase{"135", 14}, HeadCase{"NULL", -99}));

TEST_F(RavnManureStoreTest, ProductionParametersWithTheirLinkAreWrittenAndTheOthersLogged) {
    Start({"update M_HUSDYRHOLD set HDH_PRODPARAM1 = 7.5, HDH_PRODPARAM2 = 0, HDH_PRODPARAM3 = -1, "
           "HDH_PRODPARAM4 = 2, HDH_KENDTFODERFORBRUG = 'J'"});
    Exec(Source(),
         "insert into LK_HUSDYRPRODPARAM (L1HDP_NORMNR, L1HDP_PARAM, L1HDP_KORRPARAM, L1HDP_BESKRIV) "
         "values (1, 1, 31, 'Ydelse')");
    conversion->FreeConvBuffers();
    conversion->CreateConvBuffers();
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    EXPECT_EQ(RowsOf(AAD_KORRNHUSDGDN), std::vector<std::string>{"12030101\t1\t31\t7.5\t1\t2"});
    EXPECT_THAT(logLines,
                testing::Contains("!!! Kunne ikke finde post i LK_HUSDYRPRODPARAM med NORMNR = 1 for "
                                  "prodparam nr. 4"));
    EXPECT_THAT(logLines, testing::Not(testing::Contains(testing::HasSubstr("prodparam nr. 2"))));
}

struct CapacityCase {
    const char* name;
    std::vector<std::string> changes;
    std::vector<std::string> rows;
};

class RavnStoreCapacityTest : public RavnManureStoreTest, public testing::WithParamInterface<CapacityCase> {};

TEST_P(RavnStoreCapacityTest, TheCapacityRowOfTheUnmonitoredStore) {
    Start(GetParam().changes);
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    std::vector<std::string> rows = {"120301\t12030101\t500\t9\t"};
    rows.insert(rows.end(), GetParam().rows.begin(), GetParam().rows.end());
    EXPECT_EQ(RowsOf(AAD_OPBEV_KAP), rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RavnStoreCapacityTest,
    testing::Values(CapacityCase{"Missing", {}, {}},
                    CapacityCase{"Of500",
                                 {"update M_GDNLAGER set GLG_KAPACITET = 500 where GLG_ID = 2"},
                                 {"120301\t12030102\t500\t-99\t"}}),
    [](const testing::TestParamInfo<CapacityCase>& i) { return std::string(i.param.name); });

TEST_F(RavnManureStoreTest, TheHundredthAgreementOfThePropertyGetsNoRow) {
    Start();
    // 99 agreements of the property in the catchment and year already.
    for (int32_t i = 1; i <= 99; ++i)
        Exec(Target(), "insert into LK_GDNAFTALE values (12, 2003, '4711', " + std::to_string(1000 + i) +
                           ", " + std::to_string(i) + ", " + std::to_string(12030100 + i) + ")");
    conversion->FreeConvBuffers();
    conversion->CreateConvBuffers();
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    EXPECT_THAT(logLines, testing::Contains("!!! Der er for mange gødningsaftaler på ejendommen: 4711"));
    EXPECT_EQ(Rows(Target(), AAD_GOEDNAFTAL), 0);
}

} // namespace
} // namespace kv::test
