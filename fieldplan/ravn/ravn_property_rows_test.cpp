// The property-level rows of a property-year over member 4711's minimal field database: the
// operation type, the catch-crop balance, a year without sub-fields and the norm probe.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalayer/normbuffers/buffer_variables.h"
#include "fieldplan/ravn/ravn_field_fixture.h"

namespace kv::test {
namespace {

class RavnPropertyRowsTest : public RavnFieldTest {
protected:
    // The minimal fixture with the field-database statements run before the field buffers are made.
    void Start(const std::vector<std::string>& fieldChanges = {}, int32_t year = 2003) {
        LoadFixture("minimal.txt");
        if (!fieldChanges.empty()) {
            for (const std::string& sql : fieldChanges)
                Exec(*connections->MarkdbConn, sql);
            FreeDBBuffers();
            CreateDBBuffers();
        }
        StartConversion();
        info = NullRec<fr::TRec_M_WMT_EJENDOMINFO>(M_WMT_EJENDOMINFO);
        PutFieldText(info.DMEIF_EJENDOM_ID, "4711");
        info.DMEIF_HOSTAAR = year;
        info.DMEIF_OPLANDSNR = 12;
    }

    // A column of the year's AAD_EJENDOM row.
    int32_t PropertyColumn(const std::string& column, int32_t ejdId = 120301) {
        return Int(Target(),
                   "select " + column + " from AAD_EJENDOM where DAEJD_EJDID = " + std::to_string(ejdId));
    }

    fr::TRec_M_WMT_EJENDOMINFO info{};
};

struct OperationTypeCase {
    const char* name;
    int32_t year;
    const char* landOwned; // EIF_JORDEJET, NULL when missing
    int32_t operationType;
};

class RavnOperationTypeTest : public RavnPropertyRowsTest,
                              public testing::WithParamInterface<OperationTypeCase> {};

TEST_P(RavnOperationTypeTest, TheOperationTypeByYearAndUnitsPerHectare) {
    const OperationTypeCase& c = GetParam();
    Start({std::string("update M_EJENDOMINFO set EIF_JORDEJET = ") + c.landOwned}, c.year);
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    const int32_t ejdId = 120001 + (c.year % 100) * 100;
    EXPECT_EQ(PropertyColumn("DAEJD_HARMONITYPE", ejdId), 1);
    EXPECT_EQ(PropertyColumn("DAEJD_BEDRTP", ejdId), c.operationType);
}

INSTANTIATE_TEST_SUITE_P(Cases, RavnOperationTypeTest,
                         testing::Values(
                             // Before 2002 the harmony type stands, whatever the units per hectare.
                             OperationTypeCase{"Before2002", 2001, "NULL", 1},
                             // Under 0.1 units per hectare: a plant operation.
                             OperationTypeCase{"FewUnitsPerHectare", 2003, "400", 1},
                             // Without an area the share is unknown and counts as reached; no cattle below
                             // two thirds of no units: a cattle operation, as the NULL arithmetic has it.
                             OperationTypeCase{"NoArea", 2003, "NULL", 2}),
                         [](const testing::TestParamInfo<OperationTypeCase>& i) {
                             return std::string(i.param.name);
                         });

struct BalanceCase {
    const char* name;
    const char* subFieldArea;
    bool previousBalance;
    std::vector<std::string> areaRows;
    int catchCropRows;
    bool balanceMissingLogged;
};

class RavnCatchCropBalanceTest : public RavnPropertyRowsTest,
                                 public testing::WithParamInterface<BalanceCase> {};

TEST_P(RavnCatchCropBalanceTest, TheBalanceOfTheYearAndTheYearBefore) {
    const BalanceCase& c = GetParam();
    // A catch crop of 4 ha after a main crop of the six-per-cent rule.
    Start({"update M_MARKAFGR set MAF_BEVOKSET_I_AAR = 'J', MAF_EFTERAFGRTYPE = 1, MAF_EFTERAFGRAREAL = 4",
           std::string("update M_DELMARKAAR set DMA_AREAL = ") + c.subFieldArea});
    if (c.previousBalance)
        Exec(Target(), "insert into AAD_AREALSPECIFIKATION values (120201, 5, 1)");
    UpdateSource("update LK_AFGROEDETYPE set L1AGT_PCTGRUND = 1, L1AGT_PCTGRP = 3");
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));

    std::vector<std::string> expected = c.areaRows;
    if (c.previousBalance)
        expected.insert(expected.begin(), "120201\t5\t1");
    EXPECT_EQ(RowsOf(AAD_AREALSPECIFIKATION), expected);
    EXPECT_EQ(Rows(Target(), AAD_EFTERAFGROEDEAREAL), c.catchCropRows);
    // The year had a catch-crop row when its property row was written.
    EXPECT_EQ(PropertyColumn("DAEJD_FRITAGETEFTERAFGR"), 2);
    const std::string missing = "*** Kunne ikke finde 6% saldoareal for forrige år";
    if (c.balanceMissingLogged)
        EXPECT_THAT(logLines, testing::Contains(missing));
    else
        EXPECT_THAT(logLines, testing::Not(testing::Contains(missing)));
}

INSTANTIATE_TEST_SUITE_P(Cases, RavnCatchCropBalanceTest,
                         testing::Values(
                             // 0.06 × 100 - (4 + 1) = 1.
                             BalanceCase{"BasisOf100",
                                         "100",
                                         true,
                                         {"120301\t1\t100", "120301\t5\t1", "120301\t6\t4", "120301\t7\t100",
                                          "120301\t8\t0", "120301\t9\t0"},
                                         1,
                                         false},
                             // Without last year's balance it is 0, not 0.06 × 100 - 4.
                             BalanceCase{"NoBalanceOfTheYearBefore",
                                         "100",
                                         false,
                                         {"120301\t1\t100", "120301\t5\t0", "120301\t6\t4", "120301\t7\t100",
                                          "120301\t8\t0", "120301\t9\t0"},
                                         1,
                                         true},
                             // A basis of 2 ha or less has no balance, and its catch-crop rows go.
                             BalanceCase{"BasisOf1Point5",
                                         "1.5",
                                         true,
                                         {"120301\t1\t1.5", "120301\t7\t1.5", "120301\t8\t0", "120301\t9\t0"},
                                         0,
                                         false}),
                         [](const testing::TestParamInfo<BalanceCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(RavnPropertyRowsTest, AYearWithoutSubFieldsIsExemptFromCatchCrops) {
    Start({"delete from M_DELMARKAAR"});
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    EXPECT_EQ(PropertyColumn("DAEJD_FRITAGETEFTERAFGR"), 1);
    EXPECT_EQ(Rows(Target(), AAD_MARKER), 0);
    EXPECT_EQ(Rows(Target(), AAD_AREALSPECIFIKATION), 0);
    EXPECT_EQ(Rows(Target(), AAD_GNSUDBYTTEGRP), 0);
    EXPECT_EQ(Rows(Target(), AAD_PUNKTKILDER), 1);
}

TEST_F(RavnPropertyRowsTest, TheMonitoringValuesReachTheirColumns) {
    Start();
    info.DMEIF_DRIFTSTYPE = 3;
    info.DMEIF_OMLAEGNINGSDATO = TDateRec{2002, 4, 1};
    info.DMEIF_ANTAL_PERSONER = 4;
    info.DMEIF_TOILET = 2;
    PutFieldText(info.DMEIF_TAET_BUND_MOED, "J");
    PutFieldText(info.DMEIF_DRAENFORH, "J");
    info.DMEIF_INTERV_DATO = TDateRec{2003, 10, 2};
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    EXPECT_EQ(RowsOf(AAD_DRIFTSSPECIFIKATION), std::vector<std::string>{"120301\t3\t20020401\t"});
    EXPECT_EQ(RowsOf(AAD_PUNKTKILDER),
              std::vector<std::string>{"120301\t4\t2\t-99\t-99\t-99\t1\t-99\t-99\t"});
    EXPECT_EQ(PropertyColumn("DAEJD_INTERV_DATO"), 20031002);
    EXPECT_EQ(PropertyColumn("DAEJD_DRAENFORH"), 1);
}

TEST_F(RavnPropertyRowsTest, TheRunsRavnVersionIsWrittenOnceTheTargetIsChecked) {
    Start();
    PutRavn(1, 7);
    PutKv3(2, 7);
    int32_t structVers = 0, til = 0, fra = 0;
    ASSERT_TRUE(conversion->CheckTargetVersion(structVers, til, fra));
    ASSERT_EQ(fra, 7);
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    EXPECT_EQ(PropertyColumn("DAEJD_RAVN_VERSION"), 7);

    // A check that refuses the run leaves no version to write.
    Exec(Source(), "update KO_RAVN_PARAMETER set DKRAVN_I_VAL = 4 where DKRAVN_KODE = 0");
    EXPECT_FALSE(conversion->CheckTargetVersion(structVers, til, fra));
    conversion->DeletePriorConversion("4711", 12, 2003);
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    EXPECT_EQ(PropertyColumn("DAEJD_RAVN_VERSION"), -99);
}

// The field buffer of a table taken away for a test's run, put back however it ends.
class TBufferTakenAway {
public:
    explicit TBufferTakenAway(ODBCTableNo table) : slot_(BufferVar(SlotOfTable(table))), saved_(slot_) {
        slot_ = nullptr;
    }
    ~TBufferTakenAway() { slot_ = saved_; }
    TBufferTakenAway(const TBufferTakenAway&) = delete;
    TBufferTakenAway& operator=(const TBufferTakenAway&) = delete;

private:
    TExDbBuffer*& slot_;
    TExDbBuffer* saved_;
};

TEST_F(RavnPropertyRowsTest, ANormProbeErrorOtherThanMissingDataEndsTheYearBeforeAnyRow) {
    Start();
    {
        const TBufferTakenAway noCrops(M_STDAFGR);
        EXPECT_FALSE(conversion->ConvertPropertyYear(info));
    }
    EXPECT_EQ(logLines.size(), 2u);
    EXPECT_THAT(logLines.back(),
                testing::AllOf(testing::StartsWith("!!! "), testing::HasSubstr("M_STDAFGR")));
    ExpectTables("empty");
}

} // namespace
} // namespace kv::test
