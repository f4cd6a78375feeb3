#include "evledger/registration/registration_area.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/dm_energi_el.h"
#include "evledger/registration/dm_vand_markvanding.h"
#include "evledger/registration/job_refreshes.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/dataset/database_error.h"
#include "platform/date_time.h"
#include "platform/sqlite/sqlite_database.h"

namespace kv {
namespace {

// The print datasets' periods: the member's periods whose end is among the three latest ends on
// or before the current one, counted by rows with ties kept, newest first, ties by f_per_id
// descending.
class PrintPeriods : public RegistrationFixture {
protected:
    void SetUp() override {
        RegistrationFixture::SetUp();
        // period1 ends 31.12.2004; `tied` ends the same day and was made after it.
        tied = AddPeriod(EncodeDate(2004, 7, 1), EncodeDate(2004, 12, 31));
        p2003 = AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
        p2002 = AddPeriod(EncodeDate(2002, 1, 1), EncodeDate(2002, 12, 31));
        p2001 = AddPeriod(EncodeDate(2001, 1, 1), EncodeDate(2001, 12, 31));
        p2001b = AddPeriod(EncodeDate(2001, 6, 1), EncodeDate(2001, 12, 31));
        AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31)); // after the current end
        // Another member's periods, later than the member's second and third end: they take no place.
        for (const TDateTime end :
             {EncodeDate(2004, 6, 30), EncodeDate(2004, 3, 31), EncodeDate(2003, 6, 30)}) {
            Exec(dbEvEjendom,
                 "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut) VALUES (2, "
                 ":p1, :p2)",
                 {Variant::Date(end - 90), Variant::Date(end)});
        }
        el = std::make_unique<TdmEnergiEl>(dbEvEjendom, session);
        water = std::make_unique<TdmVandMarkvanding>(dbEvEjendom, session);
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        area = std::make_unique<TdmArealOgProduktion>(dbEvEjendom, session, norms->dmNormerAfgroeder,
                                                      norms->dmNormerAndet);
    }
    static std::vector<int64_t> Periods(TClientDataSet& c) {
        c.Open();
        std::vector<int64_t> ids;
        for (c.First(); !c.Eof(); c.Next()) {
            ids.push_back(c.FieldByName("f_per_id").AsInteger());
        }
        c.Close();
        return ids;
    }
    void AddMeter(int periodId, const std::string& name) {
        Exec(dbEvEjendom,
             "INSERT INTO tbl_forbrug_el_detail (f_eed_per_id, f_eed_elmaaler) VALUES (:p1, :p2)",
             {Variant::Int(periodId), Variant::Text(name)});
    }

    int tied = 0, p2003 = 0, p2002 = 0, p2001 = 0, p2001b = 0;
    std::unique_ptr<TdmEnergiEl> el;
    std::unique_ptr<TdmVandMarkvanding> water;
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmArealOgProduktion> area;
};

TEST_F(PrintPeriods, RowsCountedWithTiesKeptNewestFirstAndOnlyTheMembersOwn) {
    // A tie at the newest end fills two of the three places: 2002 is left out (three distinct
    // ends would have taken it in).
    const std::vector<int64_t> latest{tied, period1, p2003};
    EXPECT_EQ(Periods(el->cdsEnergiElUdskriftIndledning), latest);
    EXPECT_EQ(Periods(water->cdsMarkvandingUdskrift), latest);
    EXPECT_EQ(Periods(area->cdsArealProdUdskrift), latest);

    // A tie at the third end: both periods are kept, the later made first.
    UsePeriod(p2003);
    const std::vector<int64_t> fromEnd2003{p2003, p2002, p2001b, p2001};
    EXPECT_EQ(Periods(el->cdsEnergiElUdskriftIndledning), fromEnd2003);
    EXPECT_EQ(Periods(water->cdsMarkvandingUdskrift), fromEnd2003);
    EXPECT_EQ(Periods(area->cdsArealProdUdskrift), fromEnd2003);
}

TEST_F(PrintPeriods, LinesOfPeriodsThatEndOnTheSameDayStayTogether) {
    AddMeter(period1, "A1");
    AddMeter(tied, "B1");
    AddMeter(period1, "A2");
    AddMeter(p2003, "C1");
    TClientDataSet& c = el->cdsEnergiElUdskrift;
    c.Open();
    std::vector<std::string> meters;
    for (c.First(); !c.Eof(); c.Next()) {
        meters.push_back(c.FieldByName("f_eed_elmaaler").AsString());
    }
    c.Close();
    EXPECT_EQ(meters, (std::vector<std::string>{"B1", "A1", "A2", "C1"}));
}

// The totals stored for a period are those of its own lines, also when the lines were left open
// on the period shown before.
class TotalsOfThePeriod : public RegistrationFixture {
protected:
    void SetUp() override {
        RegistrationFixture::SetUp();
        p2003 = AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
        el = std::make_unique<TdmEnergiEl>(dbEvEjendom, session);
        UsePeriod(p2003);
        AddMeter(500, 0);
        el->cdsEnergiElDetail.Close();
        UsePeriod(period1);
        AddMeter(1000, 200); // 2004's lines stay open
        UsePeriod(p2003);
    }
    void AddMeter(int registered, int privat) {
        TClientDataSet& d = el->cdsEnergiElDetail;
        if (!d.Active()) {
            d.Open();
        }
        d.Append();
        d.FieldByName("f_eed_elmaaler").SetAsString("Stald");
        d.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(registered);
        d.FieldByName("f_eed_forbrug_privat_kwh").SetAsInteger(privat);
        d.Post();
    }
    int64_t Stored(int period) {
        return Scalar(dbEvEjendom,
                      "SELECT f_eek_forbrug_bedrift_kwh FROM tbl_forbrug_el_kons WHERE f_eek_per_id = :p1",
                      {Variant::Int(period)})
            .AsInt();
    }
    int p2003 = 0;
    std::unique_ptr<TdmEnergiEl> el;
};

TEST_F(TotalsOfThePeriod, OpeningTheTotalsReadsTheCurrentPeriodsLines) {
    el->cdsEnergiElKons.Open();
    EXPECT_EQ(el->cdsEnergiElKons.FieldByName("f_eek_forbrug_bedrift_kwh").AsInteger(), 500);
    EXPECT_EQ(Stored(p2003), 500);
    EXPECT_EQ(Stored(period1), 800);
    EXPECT_TRUE(messages.empty());
}

TEST_F(TotalsOfThePeriod, RecomputingReadsTheCurrentPeriodsLines) {
    el->RecomputeKons();
    EXPECT_EQ(Stored(p2003), 500);
    EXPECT_EQ(Stored(period1), 800);
    EXPECT_EQ(el->cdsEnergiElDetail.RecordCount(), 1);
    EXPECT_EQ(el->cdsEnergiElDetail.FieldByName("f_eed_forbrug_bedrift_kwh").AsInteger(), 500);
}

// While a print job runs, totals brought up to date are recomputed on the next opening only
// after a write to the file: a line changed by this program or by another one, or another period.
TEST_F(TotalsOfThePeriod, DuringAPrintJobTheTotalsFollowEveryWriteToTheFile) {
    TJobRefreshes job;
    session.JobRefreshes = &job;
    TClientDataSet& k = el->cdsEnergiElKons;
    auto reopened = [&] {
        k.Close();
        k.Open();
        return k.FieldByName("f_eek_forbrug_bedrift_kwh").AsInteger();
    };
    EXPECT_EQ(reopened(), 500);
    el->cdsEnergiElDetail.Close();
    // The lines' own figure of the farm's use is what the totals add up.
    Exec(
        dbEvEjendom,
        "UPDATE tbl_forbrug_el_detail SET f_eed_elforbrug_registr_kwh = 900, f_eed_forbrug_bedrift_kwh = 900 "
        "WHERE f_eed_per_id = :p1",
        {Variant::Int(p2003)});
    EXPECT_EQ(reopened(), 900) << "a write of this connection";
    EXPECT_EQ(Stored(p2003), 900);
    el->cdsEnergiElDetail.Close();
    {
        SqliteDatabase other(dbEvEjendom.DatabaseName, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("UPDATE tbl_forbrug_el_detail SET f_eed_elforbrug_registr_kwh = 650, "
                   "f_eed_forbrug_bedrift_kwh = 650 - coalesce(f_eed_forbrug_privat_kwh, 0)");
    }
    EXPECT_EQ(reopened(), 650) << "a write of another program";
    EXPECT_EQ(Stored(p2003), 650);
    UsePeriod(period1);
    el->cdsEnergiElDetail.Close(); // as the page does when the period changes
    EXPECT_EQ(reopened(), 450) << "the other period's lines, 650 less 200 private";
    EXPECT_EQ(Stored(period1), 450);
    UsePeriod(p2003);
    EXPECT_EQ(reopened(), 650);
    EXPECT_TRUE(messages.empty());
    session.JobRefreshes = nullptr;
}

// A later print job takes the totals an earlier one stored while neither the property file nor
// the norm file was written since; after any write they are recomputed and stored.
TEST_F(TotalsOfThePeriod, ALaterPrintJobRecomputesTheTotalsOnlyWhenSomethingChangedSince) {
    int computed = 0;
    el->OnKonsFigure = [&computed](const std::string&) { ++computed; };
    TClientDataSet& k = el->cdsEnergiElKons;
    const TDatabaseChangeStamp norms = dbEvNormer.ChangeStamp();
    // One print job on the norms given: the totals it opens, and whether it computed them.
    auto printed = [&](const TDatabaseChangeStamp& jobNorms) {
        TJobRefreshes job;
        job.NormsAt(jobNorms);
        session.JobRefreshes = &job;
        computed = 0;
        k.Open();
        const int64_t total = k.FieldByName("f_eek_forbrug_bedrift_kwh").AsInteger();
        k.Close();
        session.JobRefreshes = nullptr;
        return std::pair{total, computed > 0};
    };
    using Printed = std::pair<int64_t, bool>;
    EXPECT_EQ(printed(norms), (Printed{500, true}));
    EXPECT_EQ(printed(norms), (Printed{500, false})) << "nothing changed since the first job";

    el->cdsEnergiElDetail.Close();
    {
        SqliteDatabase other(dbEvEjendom.DatabaseName, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("UPDATE tbl_forbrug_el_detail SET f_eed_elforbrug_registr_kwh = 650, "
                   "f_eed_forbrug_bedrift_kwh = 650 WHERE f_eed_per_id = " + std::to_string(p2003));
    }
    EXPECT_EQ(printed(norms), (Printed{650, true})) << "a line another program changed";
    EXPECT_EQ(Stored(p2003), 650);
    EXPECT_EQ(printed(norms), (Printed{650, false}));

    AddMeter(50, 0);
    EXPECT_EQ(Stored(p2003), 700);
    EXPECT_EQ(printed(norms), (Printed{700, true})) << "a line added on the page";

    EXPECT_EQ(printed(norms), (Printed{700, false}));
    TDatabaseChangeStamp otherNorms = norms;
    ++otherNorms.Others;
    EXPECT_EQ(printed(otherNorms).second, true) << "the norm file written since";

    // Another opening of the file counts its changes afresh: what was stored before is no guide.
    dbEvEjendom.Close();
    dbEvEjendom.Open();
    EXPECT_EQ(printed(otherNorms).second, true) << "the property file opened again";
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Recomputing totals equal to the stored row writes nothing; a changed figure, or a row another
// writer changed while the totals were open, is written.
TEST_F(TotalsOfThePeriod, EqualTotalsAreNotWrittenAgainButChangedOnesAre) {
    Exec(dbEvEjendom, "CREATE TABLE kons_writes (n INTEGER)");
    Exec(dbEvEjendom, "CREATE TRIGGER kons_written AFTER UPDATE ON tbl_forbrug_el_kons BEGIN INSERT INTO "
                      "kons_writes VALUES (1); END");
    auto writes = [this] { return Scalar(dbEvEjendom, "SELECT COUNT(*) FROM kons_writes").AsInt(); };
    el->cdsEnergiElKons.Open();
    ASSERT_EQ(Stored(p2003), 500);
    const int64_t afterOpen = writes();
    el->RecomputeKons();
    el->cdsEnergiElKons.Close();
    el->cdsEnergiElKons.Open();
    EXPECT_EQ(writes(), afterOpen);
    Exec(dbEvEjendom, "UPDATE tbl_forbrug_el_kons SET f_eek_forbrug_bedrift_kwh = 1 WHERE f_eek_per_id = :p1",
         {Variant::Int(p2003)});
    el->RecomputeKons();
    EXPECT_EQ(Stored(p2003), 500);
    AddMeter(300, 100);
    EXPECT_EQ(Stored(p2003), 700);
    EXPECT_TRUE(messages.empty());
}

// A line stored while the totals are shown compares them with the row the file holds: a row
// changed since the totals were read, by this program or another, is written again even when
// the line leaves the figures as they were.
TEST_F(TotalsOfThePeriod, ALineStoredUnderShownTotalsComparesThemWithTheFilesRow) {
    TClientDataSet& k = el->cdsEnergiElKons;
    auto otherProgram = [this](const std::string& sql) {
        SqliteDatabase other(dbEvEjendom.DatabaseName, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec(sql);
    };
    const std::string handEdit = "UPDATE tbl_forbrug_el_kons SET f_eek_forbrug_bedrift_kwh = ";
    const struct {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"nothing written since", [] {}},
        {"the row changed by this program",
         [&] { Exec(dbEvEjendom, handEdit + "1 WHERE f_eek_per_id = :p1", {Variant::Int(p2003)}); }},
        {"the row changed by another program", [&] { otherProgram(handEdit + "2"); }},
    };
    TClientDataSet& d = el->cdsEnergiElDetail;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        k.Close();
        k.Open();
        ASSERT_EQ(k.FieldByName("f_eek_forbrug_bedrift_kwh").AsInteger(), 500);
        c.write();
        if (!d.Active()) {
            d.Open();
        }
        d.First();
        d.Edit();
        d.FieldByName("f_eed_elmaaler").SetAsString(std::string("Stald ") + c.what);
        d.Post();
        EXPECT_EQ(Stored(p2003), 500);
    }
    EXPECT_TRUE(messages.empty());
}

// A store that writes nothing still reads again the lines that were open before it: another
// program may have changed what they show without changing the totals.
TEST_F(TotalsOfThePeriod, AStoreThatWritesNothingReadsAgainTheLinesOpenBeforeIt) {
    TClientDataSet& d = el->cdsEnergiElDetail;
    d.Open();
    {
        SqliteDatabase other(dbEvEjendom.DatabaseName, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("UPDATE tbl_forbrug_el_detail SET f_eed_elmaaler = 'Lade'");
    }
    el->RecomputeKons();
    EXPECT_EQ(Stored(p2003), 500);
    ASSERT_TRUE(d.Active());
    EXPECT_EQ(d.FieldByName("f_eed_elmaaler").AsString(), "Lade");
    EXPECT_TRUE(messages.empty());
}

// With the database refusing every write of the totals: reopening equal totals reports nothing,
// a changed figure is tried and its refusal reported, and a refused line goes with its totals.
TEST_F(TotalsOfThePeriod, ARefusedWriteOfChangedTotalsIsStillReported) {
    TClientDataSet& k = el->cdsEnergiElKons;
    k.Open();
    ASSERT_EQ(Stored(p2003), 500);
    Exec(dbEvEjendom, "CREATE TRIGGER kons_refused BEFORE UPDATE ON tbl_forbrug_el_kons "
                      "BEGIN SELECT RAISE(ABORT, 'skrivning afvist'); END");
    k.Close();
    k.Open();
    EXPECT_TRUE(messages.empty());

    Exec(dbEvEjendom, "DROP TRIGGER kons_refused");
    Exec(dbEvEjendom, "UPDATE tbl_forbrug_el_kons SET f_eek_forbrug_bedrift_kwh = 1 WHERE f_eek_per_id = :p1",
         {Variant::Int(p2003)});
    Exec(dbEvEjendom, "CREATE TRIGGER kons_refused BEFORE UPDATE ON tbl_forbrug_el_kons "
                      "BEGIN SELECT RAISE(ABORT, 'skrivning afvist'); END");
    k.Close();
    k.Open();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("skrivning afvist"), std::string::npos) << messages[0];
    EXPECT_EQ(Stored(p2003), 1);

    TClientDataSet& d = el->cdsEnergiElDetail;
    d.First();
    d.Edit();
    d.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(900);
    EXPECT_THROW(d.Post(), EDatabaseError);
    EXPECT_EQ(Scalar(dbEvEjendom,
                     "SELECT f_eed_elforbrug_registr_kwh FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p1",
                     {Variant::Int(p2003)})
                  .AsInt(),
              500);
    EXPECT_EQ(Stored(p2003), 1);
}

} // namespace
} // namespace kv
