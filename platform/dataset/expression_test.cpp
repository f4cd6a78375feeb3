/*
 * Checks the filter language and the aggregate expressions of TClientDataSet through its public
 * interface. The filter tests share a fixture of five posted rows and identify each row by its
 * f_fdm_id, which is unique, so an expected list shows both which rows pass and their order. One
 * test runs a table of filters, and another gives faulty filters and looks at the state left
 * behind. The aggregate test builds its own dataset and follows one sum from no rows, through
 * inserts and a deletion, until aggregates are switched off.
 */
#include "platform/dataset/expression.h"

#include <gtest/gtest.h>

#include "platform/dataset/client_data_set.h"

namespace kv {
namespace {

// Rows: (niv, bi, fdm, navn)
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.AddField<TIntegerField>("f_niv_id");
        ds.AddField<TBooleanField>("f_afg_BI_afgr");
        ds.AddField<TIntegerField>("f_fdm_id");
        ds.AddField<TStringField>("f_navn", 30);
        ds.CreateDataSet();
        Add(1, true, -1, "Byg");
        Add(2, false, 5, "hvede");
        Add(3, true, -2, "Havre");
        Add(2, std::nullopt, 7, "");
        Add(4, false, 9, "Ærter");
    }
    void Add(int niv, std::optional<bool> bi, int fdm, const std::string& navn) {
        ds.Append();
        ds.FieldByName("f_niv_id").SetAsInteger(niv);
        // The empty optional is stored as NULL, a third state beside True and False; row 7 has it
        // and is left out by "<> False".
        ds.FieldByName("f_afg_BI_afgr").SetValue(bi ? Variant::Bool(*bi) : Variant());
        ds.FieldByName("f_fdm_id").SetAsInteger(fdm);
        ds.FieldByName("f_navn").SetAsString(navn);
        ds.Post();
    }
    // Walks the view from First to Eof, so it sees only rows that pass the filter, and leaves the
    // cursor at the end.
    std::vector<int64_t> Visible() {
        std::vector<int64_t> out;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            out.push_back(ds.FieldByName("f_fdm_id").AsInteger());
        }
        return out;
    }
    TClientDataSet ds{"cdsNorm"};
};

TEST_F(FilterTest, FiltersSelectTheMatchingRecords) {
    struct Case {
        const char* filter;
        unsigned options;
        std::vector<int64_t> fdm;
    } cases[] = {
        {"f_niv_id = 2 or  f_niv_id = 1", 0, {-1, 5, 7}},
        {"f_navn = 'ærter'", foCaseInsensitive, {9}},
        {"f_navn = 'ærter'", 0, {}},
        {"(f_afg_BI_afgr <> False)", 0, {-1, -2}},
        {"f_fdm_id >= -1", 0, {-1, 5, 7, 9}},
        {"f_fdm_id > -2 and not (f_niv_id = 2)", 0, {-1, 9}},
        {"f_navn = 'byg'", 0, {}},
        {"f_navn = 'byg'", foCaseInsensitive, {-1}},
        {"f_navn = 'H*'", 0, {-2}},
        {"f_navn = 'H*'", foNoPartialCompare, {}},
        {"f_navn = NULL", 0, {7}},
        {"f_navn IS NOT NULL and f_navn LIKE '%e'", 0, {5, -2}},
        {"f_navn LIKE '%R'", foCaseInsensitive, {9}},
        {"f_niv_id in (1, 3)", 0, {-1, -2}},
        {"f_fdm_id * 2 + 1 = 11", 0, {5}},
        {"f_fdm_id / 2 = 2.5 or f_fdm_id = 0.7e1", 0, {5, 7}},
    };
    // Filtering stays on during the loop, so each SetFilter must take effect on the open view.
    ds.SetFiltered(true);
    for (const Case& c : cases) {
        ds.FilterOptions = c.options;
        ds.SetFilter(c.filter);
        EXPECT_EQ(Visible(), c.fdm) << c.filter;
    }
    ds.SetFiltered(false);
    EXPECT_EQ(Visible().size(), 5u);
}

TEST_F(FilterTest, BadFiltersAreRefusedAndChangeNothing) {
    ds.SetFilter("f_niv_id = 1");
    ds.SetFiltered(true);
    EXPECT_THROW(ds.SetFilter("f_niv_id = = 2"), EDatabaseError);
    EXPECT_THROW(ds.SetFilter("(f_niv_id = 2"), EDatabaseError);
    EXPECT_EQ(ds.Filter(), "f_niv_id = 1");
    // Both syntax errors leave the earlier filter working, not just its text.
    EXPECT_EQ(Visible(), (std::vector<int64_t>{-1}));
    // A missing field turns the filter off rather than leaving a half-built view.
    EXPECT_THROW(ds.SetFilter("f_ukendt = 2"), EDatabaseError);
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(Visible().size(), 5u);
}

TEST(AggregateExpressionTest, NullOperandsAreSkippedAndNoValueGivesNull) {
    TClientDataSet ds("cds");
    ds.AddField<TFloatField>("a");
    ds.AddField<TFloatField>("b");
    ds.CreateDataSet();
    TAggregate& ag = ds.Aggregates.Add();
    ag.AggregateName = "agSum";
    ag.Expression = "sum(a*b/100)";
    ds.SetAggregatesActive(true);
    // With no rows the sum is NULL rather than 0, and a row with a NULL operand does not change
    // that.
    EXPECT_TRUE(ag.Value().IsNull());
    auto add = [&](Variant a, Variant b) {
        ds.Append();
        ds.FieldByName("a").SetValue(a);
        ds.FieldByName("b").SetValue(b);
        ds.Post();
    };
    add(Variant(), Variant::Float(50));
    EXPECT_TRUE(ag.Value().IsNull());
    add(Variant::Float(200), Variant::Float(50));
    add(Variant::Float(10), Variant());
    add(Variant::Float(40), Variant::Float(25));
    // Two rows count: 200*50/100 = 100 and 40*25/100 = 10.
    EXPECT_DOUBLE_EQ(ag.Value().AsFloat(), 110.0);
    EXPECT_EQ(ds.Aggregates.Find("AGSUM"), &ag);

    TAggregate& mixed = ds.Aggregates.Add();
    mixed.Expression = "count(*) * 10 + count(b) + max(a) - min(a)";
    // Four rows, three with b, and a from 10 to 200: 40 + 3 + 200 - 10 = 233.
    EXPECT_EQ(mixed.Value().AsInt(), 4 * 10 + 3 + 200 - 10);

    // Maintained: a deletion changes the value at once.
    ds.Last();
    // The last row gave 10, so 110 falls to 100. The reference ag is used here after a second Add,
    // so Add must not move earlier aggregates.
    ds.Delete();
    EXPECT_DOUBLE_EQ(ag.Value().AsFloat(), 100.0);
    ds.SetAggregatesActive(false);
    EXPECT_TRUE(ag.Value().IsNull());
}

} // namespace
} // namespace kv
