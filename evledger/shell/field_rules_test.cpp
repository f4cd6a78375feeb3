/*
 * Exercises the field rules, the tag digits and the event stopper on small in-memory datasets. The
 * rules are called directly on fields of an appended row, with no handlers attached, so each
 * result comes from one call. The stopper test instead attaches handlers that write into each
 * other's fields and counts their runs, first under the guard and then after it is gone.
 */
#include "evledger/shell/field_rules.h"

#include <gtest/gtest.h>

#include "evledger/shell/event_stopper.h"
#include "evledger/shell/field_tags.h"
#include "platform/dataset/client_data_set.h"

namespace kv {
namespace {

class FieldRulesTest : public ::testing::Test {
protected:
    // The fields are added before CreateDataSet, and the appended row gives them a place to hold
    // values. GoogleTest builds a new fixture for each test, so no values carry over.
    void SetUp() override {
        for (const char* n : {"a", "b", "c"}) {
            ds.AddField<TFloatField>(n);
        }
        ds.AddField<TDateTimeField>("start");
        ds.AddField<TDateTimeField>("slut");
        ds.CreateDataSet();
        ds.Append();
    }
    TField& F(const char* n) { return ds.FieldByName(n); }
    TClientDataSet ds{"cds"};
};

TEST_F(FieldRulesTest, SyncRulesKeepDependentFieldsInStep) {
    F("b").SetAsFloat(12.5);
    // 12.5 percent of 1000 is 125 of protein, and 125 / 6.25 = 20.
    SyncNFromProteinPct(F("a"), F("b"), 1000);
    EXPECT_EQ(F("a").AsFloat(), 20.0);

    F("a").SetAsFloat(235);
    SyncDiv10(F("a"), F("b"));
    EXPECT_EQ(F("b").AsFloat(), 23.5);
    F("a").Clear();
    SyncDiv10(F("a"), F("b"));
    EXPECT_TRUE(F("b").IsNull());

    F("c").SetAsFloat(23.5);
    // Field a is still empty from the step before, so this covers filling an empty target.
    SyncMul10(F("a"), F("c"));
    EXPECT_EQ(F("a").AsFloat(), 235.0);
    F("c").Clear();
    SyncMul10(F("a"), F("c"));
    EXPECT_TRUE(F("a").IsNull());

    F("b").SetAsFloat(40);
    SyncAmountFromPct(F("a"), F("b"), 250);
    EXPECT_EQ(F("a").AsFloat(), 100.0);
    F("a").SetAsFloat(50);
    // 40 percent of 250 would be 100, not the 50 just entered, so the percent is worked out anew
    // as 20.
    SyncPctFromAmount(F("b"), F("a"), 250);
    EXPECT_EQ(F("b").AsFloat(), 20.0);
    SyncPctFromAmount(F("b"), F("a"), 0); // no percent of nothing
    EXPECT_EQ(F("b").AsFloat(), 20.0);
}

TEST_F(FieldRulesTest, RequireOneOfThreeAndThePeriodCheck) {
    RequireOneOfThree(F("a"), F("b"), F("c"));
    EXPECT_TRUE(F("a").Required && F("b").Required && F("c").Required);
    // Zero is a value, not NULL, and so lifts the requirement from the whole group.
    F("b").SetAsFloat(0);
    RequireOneOfThree(F("a"), F("b"), F("c"));
    EXPECT_FALSE(F("a").Required || F("b").Required || F("c").Required);

    // The fractions are times of day, 02:24 and 21:36. Below, the end moves to the day before but
    // keeps its late time, so only the day can decide.
    F("start").SetAsDateTime(EncodeDate(2025, 1, 2) + 0.1);
    F("slut").SetAsDateTime(EncodeDate(2025, 1, 2) + 0.9);
    EXPECT_NO_THROW(CheckPeriodDates(F("start"), F("slut")));
    F("slut").SetAsDateTime(EncodeDate(2025, 1, 1) + 0.9);
    try {
        CheckPeriodDates(F("start"), F("slut"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Slutdato ligger før startdato");
    }
    F("slut").Clear();
    EXPECT_NO_THROW(CheckPeriodDates(F("start"), F("slut")));
}

TEST(FieldTagsTest, DigitsOfTags) {
    // Positions count from the right, starting at 1, so position 7 is the millions digit.
    int32_t v = 1000011;
    SetDecimalDigit(v, 7, 7, 0);
    EXPECT_EQ(v, 11);
    EXPECT_EQ(LockFieldTag(11), 1000011);
    EXPECT_EQ(UnlockFieldTag(1000011), 11);
    EXPECT_EQ(PowerOfTen(0), 1);
    EXPECT_EQ(PowerOfTen(-3), 1);
    EXPECT_EQ(PowerOfTen(9), 1000000000);
    v = 2000000000;
    // A 3 in position 10 would make 3000000000, above the int32_t maximum of 2147483647. The value
    // must be unchanged after the throw.
    EXPECT_THROW(SetDecimalDigit(v, 10, 10, 3), EIntOverflow);
    EXPECT_EQ(v, 2000000000);

    TClientDataSet ds;
    TField& f = ds.AddField<TIntegerField>("f");
    // Read from the right, the digits are 1, 1, 3, 0, 1, 0, 0, 1, 1. The third and fourth together
    // give 3, the fifth gives 1, and the last four fill the second half of the flags.
    f.Tag = 110010311;
    std::array<uint8_t, 8> flags{};
    DecodeFieldTag(f, flags);
    EXPECT_EQ(flags, (std::array<uint8_t, 8>{1, 1, 3, 1, 0, 0, 1, 1}));

    EXPECT_EQ(FirstListItem("a,b", ','), "a,b");
    EXPECT_EQ(FirstListItem("a;b", ';'), "a");
}

TEST(FieldTagsTest, VisibleIndexFieldNoCountsVisibleFields) {
    TClientDataSet ds;
    ds.AddField<TIntegerField>("f_id").Visible = false;
    ds.AddField<TStringField>("f_navn");
    ds.AddField<TIntegerField>("f_antal");
    ds.CreateDataSet();
    EXPECT_EQ(VisibleIndexFieldNo(ds), -1);
    ds.SetIndexFieldNames("f_antal;f_navn");
    // f_antal leads the index. With f_id hidden, f_navn is number 0 and f_antal number 1.
    EXPECT_EQ(VisibleIndexFieldNo(ds), 1);
    ds.AddIndex("ix", "f_id");
    ds.SetIndexName("ix");
    // The index now leads with the hidden f_id, which has no visible number.
    EXPECT_EQ(VisibleIndexFieldNo(ds), -1);
}

TEST(EventStopperTest, AUsersChangeRunsItsHandlerOnceAndCausedChangesAreUndone) {
    TClientDataSet ds;
    TField& ts = ds.AddField<TFloatField>("kg_ts");
    TField& pct = ds.AddField<TFloatField>("pct");
    ds.CreateDataSet();
    ds.Append();
    int tsRuns = 0, pctRuns = 0;
    // Each handler sets the other; the second handler also writes back into the first field.
    ts.OnChange = [&](TField&) {
        ++tsRuns;
        pct.SetAsFloat(ts.AsFloat() / 10);
    };
    pct.OnChange = [&](TField&) {
        ++pctRuns;
        ts.SetAsFloat(pct.AsFloat() * 10 + 1);
    };
    {
        TEventStopper stopper({&ts, &pct});
        // Setting 50 makes pct 5, whose handler writes 51 into ts; the guard puts 50 back without
        // running the ts handler a second time.
        ts.SetAsFloat(50);
        EXPECT_EQ(tsRuns, 1);
        EXPECT_EQ(pctRuns, 1);
        EXPECT_EQ(ts.AsFloat(), 50.0); // the user's value stands
        EXPECT_EQ(pct.AsFloat(), 5.0);
    }
    // The stopper gave the handlers back: they chain again (and stop when values agree).
    tsRuns = pctRuns = 0;
    // This handler only counts. The earlier one adds 1 on each round, so without the guard the two
    // fields would never agree.
    pct.OnChange = [&](TField&) { ++pctRuns; };
    ts.SetAsFloat(70);
    EXPECT_EQ(tsRuns, 1);
    EXPECT_EQ(pctRuns, 1);

    try {
        // The handler of ts is already taken when the null is met, so the constructor has to give
        // it back before it throws.
        TEventStopper bad({&ts, nullptr});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Parameter: Field and Parent must be assigned.");
    }
    ts.SetAsFloat(80);
    EXPECT_EQ(tsRuns, 2); // ts's own handler is back after the failed stopper
}

} // namespace
} // namespace kv
