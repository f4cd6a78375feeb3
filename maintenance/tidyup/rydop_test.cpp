// Tests of the field-database tidy-up on member 1234's demo database with planted faults.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/odbc_layer.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_connect_strings.h"
#include "maintenance/tidyup/rydop.h"
#include "maintenance/tidyup/tidy_fixture_test_support.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/file_size_limit.h"

namespace kv {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Wires one TRydop to three lists: report lines, information boxes and error boxes. A test plants
// faults in the member's file, runs the tidy-up and compares the lists and the remaining rows with
// what it expects. Tests that need to interrupt or slow a run replace single hooks through
// Hooks().
class RydopTest : public test::TidyFixture {
protected:
    // The base fixture is set up first. The layer gets its connect string function here, before a
    // test body can open a connection.
    void SetUp() override {
        TidyFixture::SetUp();
        layer.GetODBCConnectString = kv::SuiteConnectString;
    }

    // OpenRydop, RunRydop and CloseRydop on the member, as Mendkit runs them; the report lines.
    std::vector<std::string> Tidy(const std::string& member = "1234") {
        // Tests call Tidy several times, so the lines of the previous run must go. Errors and
        // infos are not cleared and add up over the calls of one test.
        lines.clear();
        // EXPECT and not ASSERT, because a googletest ASSERT returns without a value and cannot
        // stand in a function that returns one. The boxes are printed since they hold the reason
        // for a refusal.
        EXPECT_TRUE(rydop.OpenRydop(member)) << ::testing::PrintToString(errors) << ::testing::PrintToString(infos);
        // The answer is not checked here. A failed run still shows, since its last line is the
        // error text and not the total that the callers expect.
        rydop.RunRydop();
        EXPECT_TRUE(rydop.CloseRydop(member)) << ::testing::PrintToString(errors);
        return lines;
    }

    // The lists and the layer are declared before rydop: its hooks write to the lists and it keeps
    // a reference to the layer. Members are destroyed in reverse order, so both outlive it.
    std::vector<std::string> lines;
    std::vector<std::string> infos;
    std::vector<std::string> errors;
    TODBCLayer layer;
    // The fourth hook, KeepRunning, is empty, so a run goes on to its end. The explicit empty
    // login replaces the default argument, which would read the password file.
    TRydop rydop{TRydopHooks{[this](const std::string& t) { lines.push_back(t); },
                             [this](const std::string& t) { infos.push_back(t); },
                             [this](const std::string& t) { errors.push_back(t); },
                             {}},
                 layer, TODBCLogin{}};
};

// With a total of 0 corrected_ stays false, and CloseRydop then skips the copy back. That is why
// the bytes can be compared, and not just the rows.
TEST_F(RydopTest, ADatabaseWithoutFaultsIsLeftByteForByte) {
    const std::string before = Bytes(MemberFile());
    EXPECT_THAT(Tidy(), ElementsAre("0 fejl fundet i databasen"));
    EXPECT_EQ(Bytes(MemberFile()), before);
    EXPECT_EQ(rydop.ErrorTotal(), 0);
    // The demo's treatment on no crop has its package, so it stays.
    EXPECT_THAT(Rows("select BHD_ID from M_BEHANDLING order by BHD_ID"), ElementsAre("1", "2", "3"));
    EXPECT_TRUE(errors.empty() && infos.empty());
}

// One deleted crop and two, because the total line has a singular and a plural form. The second
// case plants crop 9 again, which works because the first run deleted it and copied the result
// back.
TEST_F(RydopTest, OrphanCropsAreDeletedWithTheirTotal) {
    const struct {
        std::vector<int32_t> crops;
        const char* total;
    } cases[] = {{{9}, "Ialt: 1 afgrøde slettet"}, {{9, 10}, "Ialt: 2 afgrøder slettet"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        for (int32_t id : c.crops)
            Plant(M_MARKAFGR, test::CropRow(id, 77, 2004)); // sub-field 77 has no year
        // A crop of an existing sub-field, but of a year that sub-field lacks, is an orphan too.
        const std::vector<std::string> report = Tidy();
        EXPECT_THAT(report, Contains(c.total));
        // Both planted crops are of 2004 and give the same line, so the lines are counted: one for
        // each deleted row.
        EXPECT_EQ(std::count(report.begin(), report.end(), "Afgrøde slettet i 2004."),
                  static_cast<long>(c.crops.size()));
        EXPECT_EQ(report.back(), std::to_string(c.crops.size()) + " fejl fundet i databasen");
        EXPECT_THAT(Rows("select MAF_ID from M_MARKAFGR order by MAF_ID"), ElementsAre("1", "2", "3"));
    }
}

// A lone padded row: the key text is read as "1234" while the table holds "1234 ".
// PaddedKeyCondition compares with rtrim, the count finds one padded row, and the delete goes by
// that condition instead of the buffer's keyed delete.
TEST_F(RydopTest, AnOrphanWhoseKeyTextEndsInABlankIsDeletedToo) {
    // Written by another program than the data layer, which never stores a trailing blank.
    Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
    // Plain SQL puts the blank in after planting. The column is part of what identifies the row,
    // so a comparison with the exact text "1234" would miss it.
    Execute("update M_MARKAFGR set MAF_EJENDOM_ID = '1234 ' where MAF_ID = 9");
    const std::vector<std::string> report = Tidy();
    EXPECT_THAT(report, Contains("Ialt: 1 afgrøde slettet"));
    EXPECT_EQ(report.back(), "1 fejl fundet i databasen");
    EXPECT_THAT(Rows("select MAF_ID from M_MARKAFGR order by MAF_ID"), ElementsAre("1", "2", "3"));
}

// The tests of rows whose keys read alike, on the layer's own SQLite connection and through
// unixODBC and the SQLite3 driver, which fetches every value as text.
class RydopTwinKeyTest : public RydopTest, public ::testing::WithParamInterface<bool> {
protected:
    // The choice of connection is made after the base SetUp and before a test opens the database.
    // The lambda holds a copy of the parameter, so it does not depend on the fixture when the
    // layer calls it.
    void SetUp() override {
        RydopTest::SetUp();
        const bool throughOdbc = GetParam();
        layer.SQLiteThroughODBC = [throughOdbc] { return throughOdbc; };
    }
};

// Bool() gives false and then true, so each test of the fixture runs twice, with names that end in
// "Direct" and "ThroughOdbc" instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Connections, RydopTwinKeyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "ThroughOdbc" : "Direct";
                         });

// Rows whose keys read alike: another program stored a key text with a trailing blank, or two rows
// share their key outright. Only the row the report names goes, whatever is beside it.
TEST_P(RydopTwinKeyTest, ADeleteTakesExactlyTheRowItReportsBesideATwinKey) {
    // The member's number with a trailing blank in the rows that where selects.
    const auto pad = [this](const std::string& table, const std::string& column, const std::string& where) {
        // The where text must select just the row meant to be padded. When two planted rows share
        // an id, the padding therefore has to come between the two plants.
        Execute("update " + table + " set " + column + " = '1234 ' where " + where);
    };
    const struct {
        const char* what;
        std::function<void()> plant;
        std::vector<std::string> report;
        // The queries that look at a remaining row put its key text in brackets, so that "[1234 ]"
        // and "[1234]" can be told apart in the result.
        const char* query;
        std::vector<std::string> left;
    } cases[] = {
        {"a padded nitrogen distribution of 2003 beside a sound one of 2004 on the same crop and day",
         [&] {
             // Crop 2 is of 2004. The distribution of 2003 has no crop of its own year and is the
             // orphan, while the one of 2004 on the same day is sound and must be left.
             Plant(M_N_DELING, test::NDistributionRow(2, 2003, test::D(2004, 3, 15)));
             pad("M_N_DELING", "NDL_EJENDOM_ID", "NDL_HOSTAAR = 2003");
             Plant(M_N_DELING, test::NDistributionRow(2, 2004, test::D(2004, 3, 15)));
         },
         {"NDeling slettet i 2003. Dato: 15-03-2004.", "Ialt: 1 NDdeling slettet",
          "1 fejl fundet i databasen"},
         "select NDL_HOSTAAR, '[' || NDL_EJENDOM_ID || ']' from M_N_DELING",
         {"2004|[1234]"}},
        {"a padded nitrogen distribution alone",
         [&] {
             // The same orphan without a neighbour, which shows that the padded row can be deleted
             // at all. The table is empty afterwards.
             Plant(M_N_DELING, test::NDistributionRow(2, 2003, test::D(2004, 3, 15)));
             pad("M_N_DELING", "NDL_EJENDOM_ID", "NDL_HOSTAAR = 2003");
         },
         {"NDeling slettet i 2003. Dato: 15-03-2004.", "Ialt: 1 NDdeling slettet",
          "1 fejl fundet i databasen"},
         "select count(*) from M_N_DELING",
         {"0"}},
        {"a padded orphan crop 9 beside a sound crop 9",
         [&] {
             // Sub-field 77 does not exist, so this crop is the orphan. The second crop 9 lies on
             // sub-field 1, and the expected row left is that one, without a blank.
             Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
             pad("M_MARKAFGR", "MAF_EJENDOM_ID", "MAF_ID = 9");
             Plant(M_MARKAFGR, test::CropRow(9, 1, 2004));
         },
         {"Afgrøde slettet i 2004.", "Ialt: 1 afgrøde slettet", "1 fejl fundet i databasen"},
         "select MAF_DELMARK_ID, '[' || MAF_EJENDOM_ID || ']' from M_MARKAFGR where MAF_ID = 9",
         {"1|[1234]"}},
        {"an orphan crop 9 beside a padded sound crop 9",
         [&] {
             // The roles are swapped: here the sound crop carries the blank and the orphan has the
             // plain key. The row left must still be "[1234 ]", so the tidy-up may not trim what
             // it keeps.
             Plant(M_MARKAFGR, test::CropRow(9, 1, 2004));
             pad("M_MARKAFGR", "MAF_EJENDOM_ID", "MAF_ID = 9");
             Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
         },
         {"Afgrøde slettet i 2004.", "Ialt: 1 afgrøde slettet", "1 fejl fundet i databasen"},
         "select MAF_DELMARK_ID, '[' || MAF_EJENDOM_ID || ']' from M_MARKAFGR where MAF_ID = 9",
         {"1|[1234 ]"}},
        {"an orphan crop 9 beside a sound crop 9 of the very same key",
         [&] {
             // Nothing in the key separates these two rows. Only the sub-field does, 77 for the
             // orphan and 1 for the sound crop, so the expected row left is told by
             // MAF_DELMARK_ID.
             Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
             Plant(M_MARKAFGR, test::CropRow(9, 1, 2004));
         },
         {"Afgrøde slettet i 2004.", "Ialt: 1 afgrøde slettet", "1 fejl fundet i databasen"},
         "select MAF_DELMARK_ID, '[' || MAF_EJENDOM_ID || ']' from M_MARKAFGR where MAF_ID = 9",
         {"1|[1234]"}},
    };
    // Taken before anything is planted, so that each case can start from the same database.
    const std::string fresh = Bytes(MemberFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the case plants its rows through another connection.
        std::ofstream(MemberFile(), std::ios::binary | std::ios::trunc) << fresh;
        c.plant();
        EXPECT_THAT(Tidy(), ::testing::ElementsAreArray(c.report));
        EXPECT_THAT(Rows(c.query), ::testing::ElementsAreArray(c.left));
        // The list is not cleared between the cases, so an error box of an earlier case fails the
        // later ones as well.
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }
}

// A padded consumption renumbered in its package leaves its sound twin in another package as it was.
TEST_P(RydopTwinKeyTest, ARenumberedRowChangesOnlyItselfBesideATwinKey) {
    // Consumption 8 enters package 2 with number 7, which leaves a gap, and is expected to get 3.
    // Its twin has the same id but lies in package 3, where number 2 is already right. One
    // adjusted row in the report and the twin's unchanged 2 show that the update did not reach
    // both.
    Plant(M_MARKFORBRUG, test::ConsumptionRow(8, 2, 2, 2004, 7));
    Execute("update M_MARKFORBRUG set MFB_EJENDOM_ID = '1234 ' where MFB_ID = 8");
    Plant(M_MARKFORBRUG, test::ConsumptionRow(8, 3, 0, 2004, 2));
    EXPECT_THAT(Tidy(), ElementsAre("Ialt: 1 forbrugsløbenummer justeret", "1 fejl fundet i databasen"));
    EXPECT_THAT(
        Rows("select MFB_FORBRUGSPAKKE_ID, MFB_LOBENR, '[' || MFB_EJENDOM_ID || ']' from M_MARKFORBRUG "
             "where MFB_ID = 8 order by MFB_FORBRUGSPAKKE_ID"),
        ElementsAre("2|3|[1234 ]", "3|2|[1234]"));
}

// The rows are sorted by their old number, then by id, and numbered from 1. With 2, 5, 5 for ids
// 9, 5, 7 the order is 9, 5, 7 and all three change. With 1, 3, 3 the order is the same, but 9
// already has 1 and 7 already has 3, so only 5 changes. A missing number sorts last: 5 keeps 1, 7
// gets 2 and 9 gets 3, which makes two changes.
TEST_F(RydopTest, ConsumptionsOfAPackageAreNumberedByNumberThenId) {
    const struct {
        int32_t numbers[3]; // of ids 9, 5, 7
        const char* total;
        int32_t changed;
        std::vector<std::string> renumbered; // id|number by number
    } cases[] = {{{2, 5, 5}, "Ialt: 3 forbrugsløbenumre justeret", 3, {"9|1", "5|2", "7|3"}},
                 {{1, 3, 3}, "Ialt: 1 forbrugsløbenummer justeret", 1, {"9|1", "5|2", "7|3"}},
                 {{MissingInt, 1, 1}, "Ialt: 2 forbrugsløbenumre justeret", 2, {"5|1", "7|2", "9|3"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // Removes what the previous case left, since the cases share one database. In the first
        // round the statements may find nothing.
        Execute("delete from M_MARKFORBRUG where MFB_FORBRUGSPAKKE_ID = 5; "
                "delete from M_MARKFORBRUGSPAKKE where MFP_ID = 5");
        Plant(M_MARKFORBRUGSPAKKE, test::PackageRow(5, 1, 1, 2003, 30, 2));
        const int32_t ids[] = {9, 5, 7};
        // The numbers belong to the ids by position, and the ids are planted out of order, so the
        // order of insertion cannot pass for the order by id.
        for (int i = 0; i < 3; ++i)
            Plant(M_MARKFORBRUG, test::ConsumptionRow(ids[i], 5, 1, 2003, c.numbers[i]));
        const std::vector<std::string> report = Tidy();
        // Renumbering gives no line per row, just the total of changed rows, and that count is
        // also the run's number of errors.
        EXPECT_THAT(report, ElementsAre(c.total, std::to_string(c.changed) + " fejl fundet i databasen"));
        EXPECT_THAT(Rows("select MFB_ID, MFB_LOBENR from M_MARKFORBRUG where MFB_FORBRUGSPAKKE_ID = 5 "
                         "order by MFB_LOBENR"),
                    ::testing::ElementsAreArray(c.renumbered));
    }
}

// Package 5 joins package 2 under treatment 2. Its number 7 becomes 2, because package 2 holds 1.
TEST_F(RydopTest, PackagesOfATreatmentAreNumberedToo) {
    Plant(M_MARKFORBRUGSPAKKE, test::PackageRow(5, 2, 2, 2004, 30, 7));
    // A package without a consumption would be deleted instead of renumbered, so it gets one,
    // already numbered 1 to keep the consumption step silent.
    Plant(M_MARKFORBRUG, test::ConsumptionRow(9, 5, 2, 2004, 1));
    EXPECT_THAT(Tidy(), ElementsAre("Ialt: 1 emneløbenummer justeret", "1 fejl fundet i databasen"));
    EXPECT_THAT(Rows("select MFP_ID, MFP_LOBENR from M_MARKFORBRUGSPAKKE where MFP_BEHANDLING_ID = 2 "
                     "order by MFP_LOBENR"),
                ElementsAre("2|1", "5|2"));
}

// Both limits belong to the allowed range. The ids follow the list: 11 is 2069, 12 is 1969, 13 is
// 2070 and 14 is 1970, so 12 and 13 go. Event 1 of 2003 is the demo's own.
TEST_F(RydopTest, ManureEventsBefore1970OrAfter2069AreDeleted) {
    int32_t id = 11;
    for (int32_t year : {2069, 1969, 2070, 1970})
        Plant(M_HUSDYRGDNHAEND, test::ManureEventRow(id++, 6, year));
    EXPECT_THAT(Tidy(), ElementsAre("Ialt: 2 husdyrgødningshændelser fra før 1970 eller efter 2069 slettet",
                                    "2 fejl fundet i databasen"));
    EXPECT_THAT(Rows("select GHN_ID, GHN_AAR from M_HUSDYRGDNHAEND order by GHN_ID"),
                ElementsAre("1|2003", "11|2069", "14|1970"));
}

TEST_F(RydopTest, ATreatmentWithoutCropGoesOnlyWithoutPackage) {
    // Its consumption gone, the package has none and goes, and with it the treatment.
    Execute("delete from M_MARKFORBRUG where MFB_ID = 4");
    // One missing row sets off two deletions in the same run: the empty package goes first, and
    // then treatment 3 has neither crop nor package. The total "emne slettet." with a full stop
    // belongs to the step for packages without consumption; the step for packages without
    // treatment writes it without one.
    EXPECT_THAT(Tidy(), ElementsAre("Emne slettet i 2004. Forbrugstype: Ejendomsarbejde.",
                                    "Ialt: 1 emne slettet.", "Behandling slettet i 2004. Dato: 02-05-2004.",
                                    "Ialt: 1 behandling slettet", "2 fejl fundet i databasen"));
    EXPECT_THAT(Rows("select BHD_ID from M_BEHANDLING order by BHD_ID"), ElementsAre("1", "2"));
}

// Two consumptions in one manure package: the reference "1" names an existing event and stays,
// while "1a" cannot be read as a number and goes. The remaining consumption keeps the package
// itself from being deleted as empty.
TEST_F(RydopTest, AManureConsumptionWhoseReferenceIsNoNumberIsDeleted) {
    Plant(M_MARKFORBRUGSPAKKE, test::PackageRow(6, 2, 2, 2004, 40, 2));
    auto withEvent = test::ConsumptionRow(31, 6, 2, 2004, 1);
    test::SetText(withEvent.MFB_FORBRUGSTYPEREF, "1"); // the demo's manure event 1
    Plant(M_MARKFORBRUG, withEvent);
    // The row to be deleted has number 2, so the one that stays still has 1 and no renumbering
    // line joins the expected report.
    auto noNumber = test::ConsumptionRow(30, 6, 2, 2004, 2);
    test::SetText(noNumber.MFB_FORBRUGSTYPEREF, "1a");
    Plant(M_MARKFORBRUG, noNumber);
    EXPECT_THAT(Tidy(), ElementsAre("Forbrug (husdyrgødning) slettet i 2004.", "Ialt: 1 husdyrgødningsforbrug slettet.",
                                    "1 fejl fundet i databasen"));
    EXPECT_THAT(Rows("select MFB_ID from M_MARKFORBRUG where MFB_FORBRUGSPAKKE_ID = 6"), ElementsAre("31"));
}

// Parents are handled before their children, and a deleted parent no longer counts as one.
// Package, problem and consumption 8 therefore become orphans during the run and fall in the same
// pass as treatment 8. Seven rows go, one of each kind, and the exact list fixes the order of the
// steps.
TEST_F(RydopTest, EveryOrphanKindIsReportedInStepOrder) {
    // A treatment of a crop that is gone, with its package, a problem and a consumption with
    // its field application; a nitrogen distribution and a registration of a missing crop.
    auto treatment = test::TreatmentRow(8, 50, 2004);
    // Quotation marks and Danish letters must come through the database and the report unchanged.
    test::SetText(treatment.BHD_KOMMENTAR, "Ukrudt \"sent\" på Ø-marken");
    Plant(M_BEHANDLING, treatment);
    // This package has its treatment 8 when the run starts and loses it to the earlier treatment
    // step.
    Plant(M_MARKFORBRUGSPAKKE, test::PackageRow(8, 8, 50, 2004, 25, 1));
    auto consumption = test::ConsumptionRow(8, 8, 50, 2004, 1);
    test::SetText(consumption.MFB_KOMMENTAR, "Gødning på Ærø");
    Plant(M_MARKFORBRUG, consumption);
    Plant(M_PROBLEM, test::ProblemRow(8, 50, 2004));
    auto application = test::ManureEventRow(12, 3, 2004);
    // Ties the field application to consumption 8, so it can go only after that consumption has
    // been deleted.
    application.GHN_REF_ID = 8;
    Plant(M_HUSDYRGDNHAEND, application);
    Plant(M_N_DELING, test::NDistributionRow(50, 2004, test::D(2004, 3, 15)));
    Plant(M_AFGRREGISTRERING, test::RegistrationRow(50, 2004, test::D(2004, 6, 1)));

    EXPECT_THAT(
        Tidy(),
        ElementsAre("NDeling slettet i 2004. Dato: 15-03-2004.", "Ialt: 1 NDdeling slettet",
                    "Afgrøderegistrering slettet i 2004. Registreringsdato: 01-06-2004.",
                    "Ialt: 1 afgrøderegistrering slettet",
                    "Behandling slettet i 2004. Dato: 02-05-2004. Kommentar: Ukrudt \"sent\" på Ø-marken.",
                    "Ialt: 1 behandling slettet", "Emne slettet i 2004. Forbrugstype: Gødskning.",
                    "Ialt: 1 emne slettet", "Problem slettet i 2004.", "Ialt: 1 problem slettet",
                    "Forbrug slettet i 2004. Kommentar: Gødning på Ærø.", "Ialt: 1 forbrug slettet",
                    "Husdyrgødningshændelse slettet i 2004. Husdyrgødningshændelse: Fordeling. "
                    "Startdato: 01-04-2004. Slutdato: 30-04-2004",
                    "Ialt: 1 husdyrgødningshændelse slettet", "7 fejl fundet i databasen"));
    // Each text is a table, with a condition where the demo has rows of its own there. The two
    // without a condition must be empty altogether. The text is printed on failure, since the
    // expected count is the same for all.
    for (const char* table : {"M_BEHANDLING where BHD_ID = 8", "M_MARKFORBRUGSPAKKE where MFP_ID = 8",
                              "M_MARKFORBRUG where MFB_ID = 8", "M_PROBLEM where PRB_FORBRUGSPAKKE_ID = 8",
                              "M_HUSDYRGDNHAEND where GHN_ID = 12", "M_N_DELING", "M_AFGRREGISTRERING"})
        EXPECT_THAT(Rows(std::string("select count(*) from ") + table), ElementsAre("0")) << table;
}

// A parent is one of the child's own harvest year: each child below has a parent of its id only
// in another year of the demo (crop 1, treatment 1 and package 1 are of 2003).
TEST_F(RydopTest, AParentOfAnotherYearIsNoParent) {
    // A consumption of package 6 with the given reference to a manure event; the last case needs
    // two that differ in crop, year and reference.
    const auto manureConsumption = [](int32_t id, int32_t crop, int32_t year, const char* event) {
        auto c = test::ConsumptionRow(id, 6, crop, year, 1);
        test::SetText(c.MFB_FORBRUGSTYPEREF, event);
        return c;
    };
    const struct {
        const char* what;
        std::function<void()> plant;
        std::vector<std::string> report;
    } cases[] = {
        {"a crop of a year its sub-field lacks",
         [&] { Plant(M_MARKAFGR, test::CropRow(9, 1, 2005)); },
         {"Afgrøde slettet i 2005.", "Ialt: 1 afgrøde slettet", "1 fejl fundet i databasen"}},
        {"a nitrogen distribution",
         [&] { Plant(M_N_DELING, test::NDistributionRow(1, 2004, test::D(2004, 3, 15))); },
         {"NDeling slettet i 2004. Dato: 15-03-2004.", "Ialt: 1 NDdeling slettet",
          "1 fejl fundet i databasen"}},
        {"a crop registration",
         [&] { Plant(M_AFGRREGISTRERING, test::RegistrationRow(1, 2004, test::D(2004, 6, 1))); },
         {"Afgrøderegistrering slettet i 2004. Registreringsdato: 01-06-2004.",
          "Ialt: 1 afgrøderegistrering slettet", "1 fejl fundet i databasen"}},
        {"a treatment of crop 1, with its package and consumption",
         [&] {
             // Crop 1 exists, but in 2003, so the treatment of 2004 is an orphan. Its package and
             // consumption match it in year and go because their parents went, which gives three
             // errors.
             Plant(M_BEHANDLING, test::TreatmentRow(8, 1, 2004));
             Plant(M_MARKFORBRUGSPAKKE, test::PackageRow(8, 8, 1, 2004, 25, 1));
             Plant(M_MARKFORBRUG, test::ConsumptionRow(8, 8, 1, 2004, 1));
         },
         {"Behandling slettet i 2004. Dato: 02-05-2004.", "Ialt: 1 behandling slettet",
          "Emne slettet i 2004. Forbrugstype: Gødskning.", "Ialt: 1 emne slettet", "Forbrug slettet i 2004.",
          "Ialt: 1 forbrug slettet", "3 fejl fundet i databasen"}},
        {"a package of treatment 1, with its consumption",
         [&] {
             // Treatment 1 is of 2003 and the package of 2004, so the package falls and takes its
             // consumption with it.
             Plant(M_MARKFORBRUGSPAKKE, test::PackageRow(8, 1, 2, 2004, 25, 1));
             Plant(M_MARKFORBRUG, test::ConsumptionRow(8, 8, 2, 2004, 1));
         },
         {"Emne slettet i 2004. Forbrugstype: Gødskning.", "Ialt: 1 emne slettet", "Forbrug slettet i 2004.",
          "Ialt: 1 forbrug slettet", "2 fejl fundet i databasen"}},
        {"a problem of package 1",
         [&] { Plant(M_PROBLEM, test::ProblemRow(1, 2, 2004)); },
         {"Problem slettet i 2004.", "Ialt: 1 problem slettet", "1 fejl fundet i databasen"}},
        {"a consumption of package 1",
         [&] { Plant(M_MARKFORBRUG, test::ConsumptionRow(8, 1, 2, 2004, 2)); },
         {"Forbrug slettet i 2004.", "Ialt: 1 forbrug slettet", "1 fejl fundet i databasen"}},
        {"a package whose consumption is of 2003",
         [&] {
             // The year counts in both directions. The package of 2004 sees no consumption of its
             // own year and goes as empty, hence the total with a full stop. The consumption of
             // 2003 sees no package of its own year and goes as an orphan.
             Plant(M_MARKFORBRUGSPAKKE, test::PackageRow(8, 2, 2, 2004, 25, 2));
             Plant(M_MARKFORBRUG, test::ConsumptionRow(8, 8, 1, 2003, 1));
         },
         {"Emne slettet i 2004. Forbrugstype: Gødskning.", "Ialt: 1 emne slettet.", "Forbrug slettet i 2003.",
          "Ialt: 1 forbrug slettet", "2 fejl fundet i databasen"}},
        {"a treatment whose package is of 2003",
         [&] {
             // Crop 2 of 2004 is there, but the treatment finds no package of 2004 and is deleted.
             // The package of 2003 then lacks its treatment, and its consumption lacks the
             // package.
             Plant(M_BEHANDLING, test::TreatmentRow(8, 2, 2004));
             Plant(M_MARKFORBRUGSPAKKE, test::PackageRow(8, 8, 1, 2003, 25, 1));
             Plant(M_MARKFORBRUG, test::ConsumptionRow(8, 8, 1, 2003, 1));
         },
         {"Behandling slettet i 2004. Dato: 02-05-2004.", "Ialt: 1 behandling slettet",
          "Emne slettet i 2003. Forbrugstype: Gødskning.", "Ialt: 1 emne slettet", "Forbrug slettet i 2003.",
          "Ialt: 1 forbrug slettet", "3 fejl fundet i databasen"}},
        // Last: the manure package and its consumption of 2004 stay.
        {"a consumption of 2003 under a manure package of 2004",
         [&] {
             // Consumption 30 has the unreadable reference "1a", yet it is reported as a plain
             // orphan and not as a manure consumption: the manure check does not see package 6 as
             // its package, because the years differ. Consumption 31 keeps the package from being
             // empty.
             Plant(M_MARKFORBRUGSPAKKE, test::PackageRow(6, 2, 2, 2004, 40, 2));
             Plant(M_MARKFORBRUG, manureConsumption(31, 2, 2004, "1"));
             Plant(M_MARKFORBRUG, manureConsumption(30, 1, 2003, "1a"));
         },
         {"Forbrug slettet i 2003.", "Ialt: 1 forbrug slettet", "1 fejl fundet i databasen"}},
    };
    // The database is not restored between the cases. Each case before the last has all its
    // planted rows deleted again, so the next one can use id 8 or 9 anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        EXPECT_THAT(Tidy(), ::testing::ElementsAreArray(c.report));
    }
}

// Only rows on a crop are asked for their parent, and a field application for its consumption in
// any year.
TEST_F(RydopTest, RowsOnNoCropAndAnApplicationOfAnotherYearStay) {
    // The third argument is the crop, and 0 stands for none. The missing treatment 99 and the
    // missing package 98 would make orphans of these rows if they lay on a crop.
    Plant(M_MARKFORBRUGSPAKKE, test::PackageRow(8, 99, 0, 2004, 120, 1)); // no treatment 99
    Plant(M_MARKFORBRUG, test::ConsumptionRow(8, 8, 0, 2004, 1));
    Plant(M_MARKFORBRUG, test::ConsumptionRow(9, 98, 0, 2004, 1)); // no package 98
    Plant(M_PROBLEM, test::ProblemRow(98, 0, 2004));
    auto application = test::ManureEventRow(12, 3, 2004);
    // The application of 2004 points to a consumption of 2003 and still counts as having its
    // parent, because this pair is matched by id alone.
    application.GHN_REF_ID = 1; // the demo's consumption of 2003
    Plant(M_HUSDYRGDNHAEND, application);
    EXPECT_THAT(Tidy(), ElementsAre("0 fejl fundet i databasen"));
    EXPECT_THAT(Rows("select MFP_ID from M_MARKFORBRUGSPAKKE where MFP_ID = 8"), ElementsAre("8"));
    EXPECT_THAT(Rows("select MFB_ID from M_MARKFORBRUG where MFB_ID in (8, 9) order by MFB_ID"),
                ElementsAre("8", "9"));
    EXPECT_THAT(Rows("select PRB_FORBRUGSPAKKE_ID from M_PROBLEM where PRB_MARKAFGR_ID = 0"),
                ElementsAre("98"));
    EXPECT_THAT(Rows("select GHN_ID from M_HUSDYRGDNHAEND where GHN_ID = 12"), ElementsAre("12"));
}

// Each case must give its exact box in the right list, errors or infos, and leave the member's
// file as it was. The refusals fall at different points: a bad number or missing file stops before
// the copy, while the administration row and the structure version are read from the working copy.
TEST_F(RydopTest, OpenRydopRefusesWithItsBoxAndCopiesNothing) {
    const struct {
        const char* what;
        const char* sql; // planted first, when not empty
        std::string member;
        std::vector<std::string> expectedErrors;
        std::vector<std::string> expectedInfos;
    } cases[] = {
        {"no database", "", "4321", {}, {"Medlemsnr. 4321 findes ikke"}},
        {"no administration row", "delete from M_ADMEJDDATA", "1234",
         {"Databasen kan ikke repareres med dette værktøj."}, {}},
        {"two administration rows",
         "insert into M_ADMEJDDATA select AED_OPTID, AED_REDIGERETAF, '5678', AED_NORMSAET, AED_STRUKTUR_VERS "
         "from M_ADMEJDDATA",
         "1234", {"Databasen kan ikke repareres med dette værktøj."}, {}},
        {"version 18", "update M_ADMEJDDATA set AED_STRUKTUR_VERS = 18", "1234", {},
         {"Databasen kan ikke håndteres med denne version af reparationsværktøjet. Denne version af Mendkit er 19, "
          "og databasen er version 18."}},
        {"empty member", "", "", {"Ugyldigt medlemsnummer: ''"}, {}},
        {"parent folder", "", "..", {"Ugyldigt medlemsnummer: '..'"}, {}},
        {"path up", "", "../1234", {"Ugyldigt medlemsnummer: '../1234'"}, {}},
        {"separator", "", "12/34", {"Ugyldigt medlemsnummer: '12/34'"}, {}},
        {"nine characters", "", "123456789", {"Ugyldigt medlemsnummer: '123456789'"}, {}},
    };
    // An orphan that a tidy-up would delete: nothing of it may reach the member.
    Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
    const std::string fresh = Bytes(MemberFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the SQL of the previous case, so that for instance the deleted administration row
        // is back.
        std::ofstream(MemberFile(), std::ios::binary | std::ios::trunc) << fresh;
        if (*c.sql != '\0')
            Execute(c.sql);
        // Removed so that a working copy found at the end must have been made by this case.
        std::filesystem::remove(WorkingFile());
        // Read after the case's own SQL, so the comparison shows what the tidy-up did and not what
        // the test planted.
        const std::string before = Bytes(MemberFile());
        errors.clear();
        infos.clear();
        lines.clear();
        EXPECT_FALSE(rydop.OpenRydop(c.member));
        // Running without an open database answers false and writes no line. Closing then answers
        // true, because there is nothing to copy back.
        EXPECT_FALSE(rydop.RunRydop());
        EXPECT_TRUE(rydop.CloseRydop(c.member));
        EXPECT_EQ(errors, c.expectedErrors);
        EXPECT_EQ(infos, c.expectedInfos);
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(Bytes(MemberFile()), before);
        // The cases on member 1234 are refused by CheckAdministration, which needs the working
        // copy, so that file may exist. The others must stop before the copy.
        if (c.member != "1234") {
            EXPECT_FALSE(std::filesystem::exists(WorkingFile()));
        }
    }
}

// A write that fails half-way through: a trigger refuses to let consumptions go.
TEST_F(RydopTest, AStepThatFailsRollsEverythingBackAndCopiesNothing) {
    // The orphan crop is deleted before the consumption step is reached. The run thus fails with a
    // change already made, and that change must be undone.
    Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
    Plant(M_MARKFORBRUG, test::ConsumptionRow(9, 99, 1, 2003, 1));
    Execute("create trigger keep before delete on M_MARKFORBRUG begin select raise(abort, 'låst af test'); end");
    const std::string before = Bytes(MemberFile());
    layer.ShowODBCErrors = false;
    ASSERT_TRUE(rydop.OpenRydop("1234"));
    EXPECT_FALSE(rydop.RunRydop());
    EXPECT_TRUE(rydop.CloseRydop("1234"));
    // An ASSERT, because front() and back() below must not be called on an empty list.
    ASSERT_GE(lines.size(), 2u);
    // The line of the crop stays in the report although its deletion was rolled back. The text of
    // the exception follows as the last line and names the table that failed.
    EXPECT_EQ(lines.front(), "Afgrøde slettet i 2004.");
    EXPECT_THAT(lines.back(), HasSubstr("M_MARKFORBRUG"));
    // The total is written after the commit, so a failed run has none.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("fejl fundet"))));
    EXPECT_EQ(Bytes(MemberFile()), before);
    // The working copy was rolled back too: its crop is still there.
    SqliteDatabase working(WorkingFile(), SqliteOpenMode::ReadOnly, 1000);
    // Asks the working copy directly. The member's file would be unchanged even without a
    // rollback, as a failed run is not copied back.
    SqliteStatement count(working, "select count(*) from M_MARKAFGR where MAF_ID = 9");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.ColumnInt64(0), 1);
}

// A delete that takes more rows with it than the one it names, in its own table or another, is
// found before the commit: nothing is changed.
TEST_F(RydopTest, ADeleteThatTakesOtherRowsWithItRollsEverythingBack) {
    // With the planted orphan M_MARKAFGR has 4 rows and one reported delete, so 3 are expected,
    // but the trigger also takes crop 3 and leaves 2. In the second case no step touches
    // M_N_DELING, so its 1 row should remain and 0 is found.
    const struct {
        const char* what;
        const char* trigger;
        const char* line;
    } cases[] = {
        {"its own table", "delete from M_MARKAFGR where MAF_ID = 3",
         "Efter rettelsen har M_MARKAFGR 2 rækker, men der skulle være 3; intet er ændret"},
        {"another table", "delete from M_N_DELING",
         "Efter rettelsen har M_N_DELING 0 rækker, men der skulle være 1; intet er ændret"},
    };
    const std::string fresh = Bytes(MemberFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(MemberFile(), std::ios::binary | std::ios::trunc) << fresh;
        Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
        // Sound, since crop 2 is of 2004: no step deletes it, and the trigger alone can make it
        // disappear.
        Plant(M_N_DELING, test::NDistributionRow(2, 2004, test::D(2004, 3, 15)));
        Execute(std::string("create trigger more after delete on M_MARKAFGR when old.MAF_ID = 9 begin ") +
                c.trigger + "; end");
        const std::string before = Bytes(MemberFile());
        lines.clear();
        ASSERT_TRUE(rydop.OpenRydop("1234"));
        EXPECT_FALSE(rydop.RunRydop());
        EXPECT_TRUE(rydop.CloseRydop("1234"));
        // The steps finish and write their lines first. CheckCounts then throws before the commit,
        // and its text takes the place of the total.
        EXPECT_THAT(lines, ElementsAre("Afgrøde slettet i 2004.", "Ialt: 1 afgrøde slettet", c.line));
        // Compared inside EXPECT_TRUE, so that a failure prints the short message and not two
        // whole database files.
        EXPECT_TRUE(Bytes(MemberFile()) == before) << "the member's file changed";
    }
}

TEST_F(RydopTest, ARunStoppedByTheProgramChangesNothing) {
    // 256 orphan crops, each line a millisecond: long enough for the run to ask whether to go on.
    PlantOrphanCrops(8);
    // The demo's 3 crops and the 256 planted ones. The number matters, because with too few rows
    // the run could end before KeepRunning is asked.
    ASSERT_THAT(Rows("select count(*) from M_MARKAFGR"), ElementsAre("259"));
    const std::string before = Bytes(MemberFile());
    int calls = 0;
    // The first call answers false and stops the run. A second call would answer true, and the
    // count below shows that it does not come: one refusal is final.
    rydop.Hooks().KeepRunning = [&] { return ++calls > 1; };
    rydop.Hooks().ReportRydopLine = [&](const std::string& line) {
        lines.push_back(line);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(rydop.OpenRydop("1234"));
    EXPECT_FALSE(rydop.RunRydop());
    EXPECT_TRUE(rydop.CloseRydop("1234"));
    EXPECT_EQ(calls, 1);
    ASSERT_FALSE(lines.empty());
    // A stop takes the same way out as a failed step: rollback, the reason as the last line, and
    // the answer false.
    EXPECT_EQ(lines.back(), "Afbrudt af brugeren.");
    EXPECT_TRUE(Bytes(MemberFile()) == before) << "the member's file changed";
}

// The program's window answers while the run works; whatever it asks of the tidy-up meanwhile
// leaves the run and its working copy alone.
TEST_F(RydopTest, ARunningTidyUpIsNeitherReopenedNorClosedNorRunAgain) {
    PlantOrphanCrops(8);
    int calls = 0;
    // The calls come from inside RunRydop, where running_ is true, so all three must answer false
    // before they touch the connection or the stored member. They are made on the first call
    // alone; later calls just let the run go on.
    rydop.Hooks().KeepRunning = [&] {
        if (++calls == 1) {
            EXPECT_FALSE(rydop.OpenRydop("1234"));
            EXPECT_FALSE(rydop.RunRydop());
            EXPECT_FALSE(rydop.CloseRydop("1234"));
        }
        return true;
    };
    rydop.Hooks().ReportRydopLine = [&](const std::string& line) {
        lines.push_back(line);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(rydop.OpenRydop("1234"));
    EXPECT_TRUE(rydop.RunRydop());
    // The flag running_ is cleared when RunRydop returns, so closing works now. The 3 crops left
    // show that the refused close did not forget the member or the corrections: the copy back
    // still happened.
    EXPECT_TRUE(rydop.CloseRydop("1234"));
    EXPECT_GE(calls, 1);
    EXPECT_EQ(lines.back(), "256 fejl fundet i databasen");
    EXPECT_THAT(Rows("select count(*) from M_MARKAFGR"), ElementsAre("3"));
}

// The planted orphan gives a tidy-up something to correct, so unchanged bytes mean that the
// refusal came first and not that there was nothing to do.
TEST_F(RydopTest, AReadOnlyMemberFileIsRefusedByName) {
    Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
    const std::string before = Bytes(MemberFile());
    std::filesystem::permissions(MemberFile(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_FALSE(rydop.OpenRydop("1234"));
    EXPECT_TRUE(rydop.CloseRydop("1234"));
    // Guards errors[0] below, and shows that neither the refused open nor the close adds another
    // box.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(MemberFile().string()));
    EXPECT_THAT(errors[0], HasSubstr("skrivebeskyttet"));
    EXPECT_EQ(Bytes(MemberFile()), before);
}

// These faults raise EKvFatalErr instead of opening a box. All texts share the first part about
// the connection, and the reason after it tells the cases apart.
TEST_F(RydopTest, AnUnopenableWorkingCopyRaisesAndCopiesNothing) {
    enum Damage { LockedByAnotherConnection, NotADatabase, Empty, OneByte, Truncated, AnotherKind };
    const std::string member = MemberFile().string();
    const struct {
        const char* what;
        Damage damage;
        std::string reason; // after "Kunne ikke åbne ODBC-forbindelsen markdb"
    } cases[] = {
        {"locked by another connection", LockedByAnotherConnection,
         ": arbejdskopien " + WorkingFile().string() + " er i brug af et andet program"},
        {"not a database", NotADatabase, ": " + member + " er ikke en database"},
        {"an empty file", Empty, ": " + member + " er tom"},
        {"one byte", OneByte, ": " + member + " er ikke en database"},
        {"cut after its first page", Truncated, ": " + member + " er beskadiget"},
        {"a database of another kind", AnotherKind,
         ": " + member + " er ikke en markdatabase: tabellen M_ADMEJDDATA mangler"},
    };
    // Read before the first case plants its crop. The file is not restored between the cases,
    // because each later one overwrites or replaces it as a whole.
    const std::string sound = Bytes(MemberFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(WorkingFile());
        // Lives to the end of the round, so the lock is still held when OpenRydop runs and is
        // released before the next round begins.
        std::optional<SqliteDatabase> other;
        switch (c.damage) {
        case LockedByAnotherConnection:
            Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
            std::filesystem::copy_file(MemberFile(), WorkingFile());
            other.emplace(WorkingFile(), SqliteOpenMode::ExistingOnly, 0);
            // Takes the lock without changing anything, as another program in the middle of its
            // work would.
            other->Exec("begin exclusive");
            break;
        case NotADatabase:
            // At 18 bytes it is longer than the 16 that StartsAsSqlite reads, so it is refused for
            // its content and not for its length.
            std::ofstream(MemberFile(), std::ios::binary | std::ios::trunc) << "ikke en database\r\n";
            break;
        case Empty:
            std::ofstream(MemberFile(), std::ios::binary | std::ios::trunc);
            break;
        case OneByte:
            // Shorter than the header, so the read gets 1 byte of 16 and the file is no database.
            // It is not empty either, which would give another reason.
            std::ofstream(MemberFile(), std::ios::binary | std::ios::trunc) << 'S';
            break;
        case Truncated:
            // The header is whole and passes the first check. SQLite itself then finds the damage
            // when the table of tables is read, which gives "er beskadiget".
            std::ofstream(MemberFile(), std::ios::binary | std::ios::trunc) << sound.substr(0, 4096);
            break;
        case AnotherKind:
            // Removed first, so that the next line creates a new and valid SQLite database. It is
            // refused just for lacking M_ADMEJDDATA.
            std::filesystem::remove(MemberFile());
            SqliteDatabase(MemberFile(), SqliteOpenMode::Create, 1000).Exec("create table t (x integer)");
            break;
        }
        const std::string before = Bytes(MemberFile());
        layer.ShowODBCErrors = false;
        try {
            rydop.OpenRydop("1234");
            ADD_FAILURE() << "OpenRydop did not raise";
        } catch (const EKvFatalErr& e) {
            EXPECT_EQ(e.what(), "Kunne ikke åbne ODBC-forbindelsen markdb" + c.reason);
        }
        // The exception left no connection and no member behind, so there is nothing to run and
        // nothing to copy back.
        EXPECT_FALSE(rydop.RunRydop());
        EXPECT_TRUE(rydop.CloseRydop("1234"));
        EXPECT_EQ(Bytes(MemberFile()), before);
        EXPECT_TRUE(lines.empty());
        // A file of another kind is refused before it is copied.
        if (c.damage != LockedByAnotherConnection) {
            EXPECT_FALSE(std::filesystem::exists(WorkingFile()));
        }
    }
}

// A leftover that is no database must not be taken for a copy in use. It is overwritten by the
// fresh copy, and the run goes as usual.
TEST_F(RydopTest, AnOldWorkingCopyThatNoOneHoldsIsReplaced) {
    Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
    std::ofstream(WorkingFile(), std::ios::binary) << "rester af en afbrudt kopi";
    EXPECT_THAT(Tidy(), ElementsAre("Afgrøde slettet i 2004.", "Ialt: 1 afgrøde slettet", "1 fejl fundet i databasen"));
    EXPECT_THAT(Rows("select count(*) from M_MARKAFGR where MAF_ID = 9"), ElementsAre("0"));
}

// The copy back fails part of the way. The member must keep the old file, orphan included, and get
// an error box that names it.
TEST_F(RydopTest, AFullDiskAtTheCopyBackKeepsTheMembersOldFileWhole) {
    Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
    const std::string before = Bytes(MemberFile());
    ASSERT_TRUE(rydop.OpenRydop("1234"));
    ASSERT_TRUE(rydop.RunRydop());
    {
        // Half the size of the database lets the copy start but not finish. The limit ends with
        // the block, so the checks below are not affected by it.
        const kvtest::FileSizeLimit disk(before.size() / 2);
        EXPECT_FALSE(rydop.CloseRydop("1234"));
    }
    EXPECT_EQ(Bytes(MemberFile()), before);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(MemberFile().string()));
    // Nothing half-written is left beside the member's file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(MemberFile().parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

// One row to delete and one to renumber. The second run must accept what the first one wrote,
// otherwise every repair would find errors again.
TEST_F(RydopTest, ASecondRepairFindsNothing) {
    Plant(M_MARKAFGR, test::CropRow(9, 77, 2004));
    Plant(M_MARKFORBRUG, test::ConsumptionRow(5, 2, 2, 2004, 5));
    EXPECT_THAT(Tidy(), ElementsAre("Afgrøde slettet i 2004.", "Ialt: 1 afgrøde slettet",
                                    "Ialt: 1 forbrugsløbenummer justeret", "2 fejl fundet i databasen"));
    const std::string repaired = Bytes(MemberFile());
    EXPECT_THAT(Tidy(), ElementsAre("0 fejl fundet i databasen"));
    // The second run had no corrections and so did not write the file back; the bytes are those of
    // the first repair.
    EXPECT_EQ(Bytes(MemberFile()), repaired);
}

} // namespace
} // namespace kv
