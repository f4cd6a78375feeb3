// The harvest-year condition: its text, and the rows it lets through on a real database.
#include "transfer/pocksync/year_interval_filter.h"

#include <gtest/gtest.h>

#include "datalayer/odbc/odbc_backend_fixture.h"

namespace kv::pocksync {
namespace {

// Checks the condition in two ways on the fixture's connection: first its exact text, then the
// rows it selects from a small table. The table holds one row for each case of start and end date
// around the tested years.
class YearIntervalFilter : public test::ConnectedBackendTest {};

TEST_F(YearIntervalFilter, EachYearIsOneTermOfDateLiterals) {
    EXPECT_EQ(buildYearIntervalFilter(*db, 2004, 2005, "Saf_NormTid", "Saf_SlutTid"),
              "((Saf_NormTid<={d '2004-01-01'}AND (Saf_SlutTid>={d '2004-01-01'} OR Saf_SlutTid={d "
              "'1901-01-01'})) OR "
              "(Saf_NormTid<={d '2005-01-01'}AND (Saf_SlutTid>={d '2005-01-01'} OR Saf_SlutTid={d "
              "'1901-01-01'})))");
    EXPECT_EQ(buildYearIntervalFilter(*db, 2004, 2005, "Saf_NormTid", ""),
              "((Saf_NormTid<={d '2004-01-01'}) OR (Saf_NormTid<={d '2005-01-01'}))");
    EXPECT_EQ(buildYearIntervalFilter(*db, 2005, 2004, "Saf_NormTid", "Saf_SlutTid"), "()");
}

TEST_F(YearIntervalFilter, ARowPassesWhenItIsValidOnTheFirstOfJanuaryOfAnyYear) {
    Exec("CREATE TABLE NORM (ID integer, NORMTID date, SLUTTID date)");
    Exec("INSERT INTO NORM VALUES (1, {d '2003-05-01'}, {d '1901-01-01'})"); // no end
    Exec("INSERT INTO NORM VALUES (2, {d '2004-06-01'}, {d '1901-01-01'})"); // from 2005 on
    Exec("INSERT INTO NORM VALUES (3, {d '2000-01-01'}, {d '2003-12-31'})"); // ended before
    Exec("INSERT INTO NORM VALUES (4, {d '2004-01-01'}, {d '2004-01-01'})"); // exactly the day
    Exec("INSERT INTO NORM VALUES (5, {d '2006-01-02'}, {d '1901-01-01'})"); // after the interval
    // Joins the ids found into one string, so a single comparison checks which rows passed, how
    // many and in what order.
    const auto ids = [&](int from, int to) {
        std::string found;
        int32_t id = 0;
        TDynSQL query("ids", *db);
        query.AddColumn("ID", &id, 'I');
        // Codes 0 and 1 are ODBC's success and success with info; any other code, such as no more
        // rows, ends the loop. Execute must deliver the first row itself, since id is added before
        // the first Fetch.
        for (RETCODE rc =
                 query.Execute("SELECT ID FROM NORM WHERE " +
                               buildYearIntervalFilter(*db, from, to, "NORMTID", "SLUTTID") + " ORDER BY ID");
             rc == 0 || rc == 1; rc = query.Fetch())
            found += std::to_string(id);
        return found;
    };
    EXPECT_EQ(ids(2004, 2004), "14");
    // The term for 2005 brings in row 2; row 4 still passes through the term for 2004.
    EXPECT_EQ(ids(2004, 2005), "124");
    // Row 3 is valid on 1 January of both years yet is listed once, because the terms are
    // alternatives in one WHERE.
    EXPECT_EQ(ids(2002, 2003), "3") << "row 1 starts in May 2003";
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
}

} // namespace
} // namespace kv::pocksync
