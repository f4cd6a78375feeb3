/*
 * Checks that electricity meter lines and their period totals stay in step in the database. Lines
 * are typed through the area's dataset and posted, and the result is mostly read back with plain
 * SQL, so the tests see what was stored and not what a dataset holds in memory. They cover the
 * farm's share and the conversion to MJ, refused and failing posts, a locked file, totals without
 * lines, and the print rows. The failure tests share one pattern: a good line first, then a post
 * that must fail, then proof that the old line and totals still stand.
 */
#include "evledger/registration/dm_energi_el.h"

#include <gtest/gtest.h>

#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/dataset/database_error.h"
#include "platform/date_time.h"
#include "platform/sqlite/sqlite_database.h"

namespace kv {
namespace {

// Holds one electricity area on top of the shared database and session, with helpers for typing a
// meter line and reading a stored total.
class RegistrationPattern : public RegistrationFixture {
protected:
    // The base must be set up first: the area's constructor takes the database and session and
    // already asks which tables exist.
    void SetUp() override {
        RegistrationFixture::SetUp();
        el = std::make_unique<TdmEnergiEl>(dbEvEjendom, session);
    }
    // Opens the lines and then the totals; the first test relies on this to bring the period's
    // totals row into being.
    void Open() {
        el->cdsEnergiElDetail.Open();
        el->cdsEnergiElKons.Open();
    }
    // The registered figure is set before private use on purpose. In the other order the rule
    // would compare private use with an empty registered figure, count that as 0 and bring up the
    // message.
    void AddMeter(const std::string& name, Variant registered, Variant privat) {
        TClientDataSet& d = el->cdsEnergiElDetail;
        d.Append();
        d.FieldByName("f_eed_elmaaler").SetAsString(name);
        d.FieldByName("f_eed_elforbrug_registr_kwh").SetValue(registered);
        d.FieldByName("f_eed_forbrug_privat_kwh").SetValue(privat);
        d.Post();
    }
    // The column name is joined into the SQL because a column cannot be a bound parameter; the
    // period is bound. The value is the current period's, so it follows UsePeriod.
    Variant Stored(const std::string& column) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_forbrug_el_kons WHERE f_eek_per_id = :p1",
                      {Variant::Int(session.CurrentPeriodId)});
    }
    // Counts the lines of all periods, not just the current one.
    int64_t Lines() { return Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_forbrug_el_detail").AsInt(); }
    std::unique_ptr<TdmEnergiEl> el;
};

// 1000 registered less 200 private leaves 800 kWh for the farm, and 800 × 3.6 = 2880 MJ. The
// registered total converts in the same way, 1000 × 3.6 = 3600. The quotes and the Danish letter
// in the meter name check that such text can be stored.
TEST_F(RegistrationPattern, OpeningCreatesTheKonsRowAndAMeterLineGivesTheFarmShareInKwhAndMj) {
    Open();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_forbrug_el_kons").AsInt(), 1);
    AddMeter("Stald 1 \"øst\"", Variant::Int(1000), Variant::Int(200));
    EXPECT_EQ(el->cdsEnergiElDetail.FieldByName("f_eed_forbrug_bedrift_kwh").AsInteger(), 800);
    EXPECT_EQ(Lines(), 1);
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_kwh").AsInt(), 800);
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_mj").AsInt(), 2880);
    EXPECT_EQ(Stored("f_eek_forbrug_registreret_mj").AsInt(), 3600);
    EXPECT_EQ(Stored("f_eek_forbrug_privat_kwh").AsInt(), 200);
    // Columns left empty in every line give 0.
    EXPECT_EQ(Stored("f_eek_forbrug_stald_mj").AsInt(), 0);
    EXPECT_EQ(Stored("f_eek_referencetal_mark_kwh").AsInt(), 0);
    // The open totals dataset must show the new figure too, without being reopened.
    EXPECT_EQ(el->cdsEnergiElKons.FieldByName("f_eek_forbrug_bedrift_mj").AsInteger(), 2880);
    EXPECT_FALSE(el->cdsEnergiElDetail.FieldByName("f_eed_id").IsNull());
}

// The same line is edited on each round, so the total equals that single line. 7 × 3.6 = 25.2 goes
// down to 25 and 8 × 3.6 = 28.8 goes up to 29, while 5 and 45 come out whole.
TEST_F(RegistrationPattern, KwhBecomeWholeMegajoules) {
    Open();
    AddMeter("M", Variant::Int(0), Variant::Int(0));
    for (const auto& [kwh, mj] : {std::pair{5, 18}, {7, 25}, {8, 29}, {45, 162}}) {
        TClientDataSet& d = el->cdsEnergiElDetail;
        d.First();
        d.Edit();
        d.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(kwh);
        d.Post();
        EXPECT_EQ(Stored("f_eek_forbrug_bedrift_mj").AsInt(), mj) << kwh;
    }
    // An exact half goes to the even neighbour, so 2.5 gives 2 and 7.5 gives 8. 3e9 is beyond a
    // 32-bit integer and must throw, not wrap round.
    EXPECT_EQ(KonsInteger(2.5, "x"), 2);
    EXPECT_EQ(KonsInteger(7.5, "x"), 8);
    EXPECT_EQ(KonsInteger(-0.5, "x"), 0);
    EXPECT_THROW(KonsInteger(3e9, "x"), std::exception);
}

// Typing 200 first sets the farm's share to 200; the private 300 then exceeds it, which gives one
// message and empties the share. Post fails on that empty required field, so nothing reaches the
// table.
TEST_F(RegistrationPattern, PrivateUseAboveTheRegisteredIsShownAndTheLineCannotBePosted) {
    Open();
    TClientDataSet& d = el->cdsEnergiElDetail;
    d.Append();
    d.FieldByName("f_eed_elmaaler").SetAsString("M");
    d.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(200);
    d.FieldByName("f_eed_forbrug_privat_kwh").SetAsInteger(300);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("fejl: ") + TdmEnergiEl::PrivateUseMessage);
    EXPECT_TRUE(d.FieldByName("f_eed_forbrug_bedrift_kwh").IsNull());
    EXPECT_THROW(d.Post(), EDatabaseError);
    EXPECT_EQ(d.FieldByName("f_eed_forbrug_bedrift_kwh").ConstraintErrorMessage,
              TdmEnergiEl::PrivateUseMessage);
    EXPECT_EQ(Lines(), 0);
    // Equal figures give a farm use of 0, and the line goes.
    d.FieldByName("f_eed_forbrug_privat_kwh").SetAsInteger(200);
    d.Post();
    EXPECT_EQ(Lines(), 1);
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_kwh").AsInt(), 0);
}

// The line and the totals are stored together or not at all; a refused line comes back for
// correction with what was typed.
TEST_F(RegistrationPattern, AFailureWhileTheTotalsAreComputedStoresNeitherLineNorTotals) {
    Open();
    AddMeter("M1", Variant::Int(1000), Variant::Int(200));
    // The counter rises only for the named column, because the name is tested first. The first
    // computation therefore throws part of the way through the figures, after the farm's total has
    // been worked out, and the second post gets past.
    int figures = 0;
    el->OnKonsFigure = [&](const std::string& field) {
        if (field == "f_eek_forbrug_stald_kwh" && ++figures == 1) {
            throw EDatabaseError("Normen kunne ikke læses");
        }
    };
    TClientDataSet& d = el->cdsEnergiElDetail;
    d.Append();
    d.FieldByName("f_eed_elmaaler").SetAsString("M2");
    d.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(500);
    try {
        d.Post();
        FAIL() << "stored";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Normen kunne ikke læses");
    }
    EXPECT_EQ(Lines(), 1);
    // 800 is the total of the first line alone, both in the table and in the open dataset: the
    // figures already computed for the failed post must not show anywhere.
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_kwh").AsInt(), 800);
    EXPECT_EQ(el->cdsEnergiElKons.FieldByName("f_eek_forbrug_bedrift_kwh").AsInteger(), 800);
    // The dataset is still inserting, with the typed name and the derived 500 intact, so the user
    // can post again without retyping. The second post gives 800 + 500 = 1300.
    ASSERT_EQ(d.State(), TDataSetState::dsInsert);
    EXPECT_EQ(d.FieldByName("f_eed_elmaaler").AsString(), "M2");
    EXPECT_EQ(d.FieldByName("f_eed_forbrug_bedrift_kwh").AsInteger(), 500);
    // Posted again, it goes with its totals.
    d.Post();
    EXPECT_EQ(Lines(), 2);
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_kwh").AsInt(), 1300);
}

// Two ways for the totals to fail after the line itself is acceptable: a figure that does not fit,
// and a totals row the database will not update.
TEST_F(RegistrationPattern, AnOverflowingTotalOrARefusedTotalRowKeepsTheOldLineAndTotals) {
    Open();
    AddMeter("M1", Variant::Int(1000), Variant::Int(200));
    TClientDataSet& d = el->cdsEnergiElDetail;
    // A change of an existing line that overflows the MJ total.
    d.First();
    d.Edit();
    // With the 200 private kept, the farm uses 699999800 kWh, which fits a 32-bit integer, but 3.6
    // times that is 2519999280 MJ, above the limit of 2147483647.
    d.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(700000000);
    EXPECT_THROW(d.Post(), EDatabaseError);
    ASSERT_EQ(d.State(), TDataSetState::dsEdit);
    EXPECT_EQ(d.FieldByName("f_eed_elforbrug_registr_kwh").AsInteger(), 700000000);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_eed_elforbrug_registr_kwh FROM tbl_forbrug_el_detail").AsInt(),
              1000);
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_mj").AsInt(), 2880);
    // The refused edit is still open and has to be dropped before the next case appends a line.
    d.Cancel();
    // The database refuses the totals row: the line it came with is not stored either.
    Exec(dbEvEjendom, "CREATE TRIGGER refuse BEFORE UPDATE ON tbl_forbrug_el_kons "
                      "BEGIN SELECT RAISE(ABORT, 'totalerne er låst'); END");
    // The trigger sits on the totals table alone, so the refusal comes from the totals and must
    // take the new meter line with it.
    d.Append();
    d.FieldByName("f_eed_elmaaler").SetAsString("M2");
    d.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(10);
    try {
        d.Post();
        FAIL() << "stored";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("totalerne er låst"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Lines(), 1);
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_kwh").AsInt(), 800);
    EXPECT_EQ(d.RecordCount(), 1);
}

TEST_F(RegistrationPattern, ALockedFileRefusesTheLineUntilTheLockIsGone) {
    Open();
    AddMeter("M1", Variant::Int(1000), Variant::Int(200));
    auto other = std::make_unique<SqliteDatabase>(folder / "Ev.MDB", SqliteOpenMode::ExistingOnly, 0);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the area's own write is refused until
    // the other connection rolls back.
    other->Exec("BEGIN IMMEDIATE");
    TClientDataSet& d = el->cdsEnergiElDetail;
    d.Append();
    d.FieldByName("f_eed_elmaaler").SetAsString("M2");
    d.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(100);
    EXPECT_THROW(d.Post(), EDatabaseError);
    EXPECT_EQ(d.State(), TDataSetState::dsInsert);
    other->Exec("ROLLBACK");
    other.reset();
    // Post works on the same inserted line as before, now with its totals: 800 + 100 = 900.
    d.Post();
    EXPECT_EQ(Lines(), 2);
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_kwh").AsInt(), 900);
}

// Two totals rows are written by hand for one period, and opening the area must leave a single
// one. Deleting the last line then has to store zeros, since the sum over no lines counts as 0.
TEST_F(RegistrationPattern, TheLastLineDeletedLeavesZerosAndAPeriodKeepsOneKonsRow) {
    Exec(dbEvEjendom,
         "INSERT INTO tbl_forbrug_el_kons (f_eek_per_id, f_eek_forbrug_bedrift_kwh) VALUES (:p1, 5)",
         {Variant::Int(period1)});
    Exec(dbEvEjendom,
         "INSERT INTO tbl_forbrug_el_kons (f_eek_per_id, f_eek_forbrug_bedrift_kwh) VALUES (:p1, 6)",
         {Variant::Int(period1)});
    Open();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_forbrug_el_kons").AsInt(), 1);
    AddMeter("M1", Variant::Int(1000), Variant::Int(200));
    el->cdsEnergiElDetail.First();
    el->cdsEnergiElDetail.Delete();
    EXPECT_EQ(Lines(), 0);
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_kwh").AsInt(), 0);
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_mj").AsInt(), 0);
}

// A file whose period holds totals only (upgraded, or written by hand): opening the area, as a
// page or a print does, keeps them, NULL included; the first line makes them the lines' sums.
TEST_F(RegistrationPattern, TotalsWithoutLinesAreKeptWhenTheAreaOpensAgain) {
    Exec(dbEvEjendom,
         "INSERT INTO tbl_forbrug_el_kons (f_eek_per_id, f_eek_forbrug_bedrift_kwh, f_eek_forbrug_bedrift_mj, "
         "f_eek_forbrug_privat_kwh) VALUES (:p1, 23810, 16300, NULL)",
         {Variant::Int(session.CurrentPeriodId)});
    // Opened and closed twice, so that a change made by either the first or a repeated opening
    // would show. 23810 kWh would convert to 85716 MJ, so the stored 16300 reveals any
    // recalculation.
    for (int reopen = 0; reopen < 2; ++reopen) {
        Open();
        el->cdsEnergiElKons.Close();
        el->cdsEnergiElDetail.Close();
    }
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_forbrug_el_kons").AsInt(), 1);
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_kwh").AsInt(), 23810);
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_mj").AsInt(), 16300);
    EXPECT_TRUE(Stored("f_eek_forbrug_privat_kwh").IsNull());
    Open();
    AddMeter("M1", Variant::Int(1000), Variant::Int(200));
    EXPECT_EQ(Stored("f_eek_forbrug_bedrift_kwh").AsInt(), 800);
    EXPECT_EQ(Stored("f_eek_forbrug_privat_kwh").AsInt(), 200);
}

// Five periods get one line each, with the period's id times 10 as its use, so a print row joined
// to another period's totals is noticed.
TEST_F(RegistrationPattern, PrintRowsAreTheThreeLatestPeriodsUpToTheCurrentAndSletPeriodeTakesOnlyItsOwn) {
    std::vector<int> ids{period1};
    for (int y = 2005; y <= 2008; ++y) {
        ids.push_back(AddPeriod(EncodeDate(y, 1, 1), EncodeDate(y, 12, 31)));
    }
    for (int id : ids) {
        UsePeriod(id);
        el->cdsEnergiElDetail.Open();
        AddMeter("M", Variant::Int(id * 10), Variant::Int(0));
        el->cdsEnergiElDetail.Close();
    }
    auto periodsPrinted = [&](int current) {
        UsePeriod(current);
        TClientDataSet& p = el->cdsEnergiElUdskriftIndledning;
        p.Open();
        std::vector<int64_t> got;
        for (p.First(); !p.Eof(); p.Next()) {
            got.push_back(p.FieldByName("f_per_id").AsInteger());
            EXPECT_EQ(p.FieldByName("f_eek_forbrug_bedrift_kwh").AsInteger(),
                      p.FieldByName("f_per_id").AsInteger() * 10);
        }
        p.Close();
        return got;
    };
    // With the third period current, the print holds that one and the two before it, latest first;
    // the two later periods stay out. The earliest period has none before it and prints alone.
    EXPECT_EQ(periodsPrinted(ids[2]), (std::vector<int64_t>{ids[2], ids[1], ids[0]}));
    EXPECT_EQ(periodsPrinted(ids[0]), (std::vector<int64_t>{ids[0]}));
    UsePeriod(ids[1]);
    el->cdsEnergiElUdskrift.Open();
    // Two periods with one meter line each give two rows.
    EXPECT_EQ(el->cdsEnergiElUdskrift.RecordCount(), 2);
    EXPECT_EQ(el->cdsEnergiElUdskrift.FieldByName("f_eed_elmaaler").AsString(), "M");
    el->cdsEnergiElUdskrift.Close();

    // Five periods less the deleted one leave four lines and four totals rows, and none of the
    // lines belongs to the deleted period.
    el->SletPeriode(ids[3]);
    EXPECT_EQ(Lines(), 4);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_forbrug_el_kons").AsInt(), 4);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p1",
                     {Variant::Int(ids[3])})
                  .AsInt(),
              0);
}

} // namespace
} // namespace kv
