/*
 * Runs the balance section on a fake source whose figures, period ids and requirements are plain
 * tables, so that layout, efficiencies and write-back are tested without the balance engine.
 * StableFieldTest owns the section and keeps a pointer to its source; a test fills the tables,
 * runs a nutrient and reads the prepared pages by control name. RequirementsTest adds an earlier
 * period with a stored totals row and checks what AfterOutput leaves in the database, last of all
 * within a whole production job.
 */
#include "evledger/reports/qr_ev_stald_og_markbalance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "evledger/reports/qr_ev_forside.h"
#include "evledger/reports/report_production.h"
#include "evledger/reports/reports_fixture_test_support.h"
#include "evledger/reports/requirement_writeback.h"
#include "evledger/reports/section_classes.h"
#include "platform/dao/dao_database.h"
#include "platform/platform_errors.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

using namespace report;
using ::testing::ElementsAre;

using Columns = std::array<std::optional<double>, 3>;

// The engine's figures as a table: what the section makes of them is under test here.
class FakeSource : public TStaldOgMarkSource {
public:
    int Nutrient() const override { return nutrient; }
    void SetNutrient(int n) override { nutrient = n; }
    // Counts the call only; the filter callback is not run, so no dataset is needed.
    void Open(const std::function<void(TDataSet&)>&) override { ++opened; }
    void Close() override { ++closed; }
    // A figure not in the table is missing in all three columns, which is how a test leaves a row
    // out. Columns count from 1.
    std::optional<double> Figure(StaldFigure figure, int row) override {
        const auto it = figures.find(figure);
        return it == figures.end() ? std::nullopt : it->second[std::size_t(row - 1)];
    }
    std::string PeriodStartText(int row) override { return starts[std::size_t(row - 1)]; }
    std::string PeriodEndText(int row) override { return ends[std::size_t(row - 1)]; }
    int PeriodId(int row) override { return ids[std::size_t(row - 1)]; }
    // Id 0, a column without a period, needs nothing. Another id that is not in the table makes
    // at() throw, which the section catches like a failed norm lookup: the cell would turn up
    // empty with no other sign.
    double ManureRequirement(int periodId) override {
        if (periodId == failingPeriod)
            throw Exception("norm database is locked");
        return periodId == 0 ? 0 : manure.at(periodId);
    }
    double OtherOrganicRequirement(int periodId) override { return periodId == 0 ? 0 : other.at(periodId); }

    int nutrient = 0;
    std::map<StaldFigure, Columns> figures;
    std::array<std::string, 3> starts{"01-01-2003", "", ""}, ends{"31-12-2003", "", ""};
    std::array<int, 3> ids{1, 0, 0};
    std::map<int, double> manure{{1, 70}}, other{{1, 0}};
    int failingPeriod = -1;
    int opened = 0, closed = 0;
};

// The balances' worked example for N in the current period (column 1).
void WorkedExample(FakeSource& s) {
    using F = StaldFigure;
    // Fills column 1 and leaves the two older columns missing rather than 0.
    auto one = [](double v) { return Columns{v, std::nullopt, std::nullopt}; };
    // The figures hang together, so change them as a set. Manure from the animals is 20000 + 200 -
    // 2000 - 3000 = 15200; plus 300 straw, less 3040 lost and 3040 dropped in grazing, 9420 leaves
    // the store. With 1000 + 500 in and 2000 + 600 out, 8320 is spread. Adding the grazing 3040
    // and 10000, 150, 800 and 1500 gives 23810 supplied, and less 16300 produced the surplus is
    // 7510.
    s.figures = {
        {F::FoderOpfodret, one(20000)},
        {F::DyrIndkoebt, one(200)},
        {F::DyrSolgt, one(2000)},
        {F::MaelkSolgt, one(3000)},
        {F::HusdyrgoedningAbDyr, one(15200)},
        {F::HusdyrgoedningAbDyrPrDE, one(152.0)},
        {F::ReftalPrDE, one(104)},
        {F::NaeringsstofeffektivitetHusdyr, one(24.0)},
        {F::Stroelse, one(300)},
        {F::StaldOgLagertab, one(3040)},
        {F::HusdyrgoedningAfsatUnderGraesning, one(3040)},
        {F::HusdyrgoedningAbLager, one(9420)},
        {F::HusdyrgoedningAbLagerPrDE, one(94)},
        {F::ReftalStaldPrDE, one(72)},
        {F::HusdyrgoedningIndkoebt, one(1000)},
        {F::HusdyrgoedningBehStart, one(500)},
        {F::HusdyrgoedningSolgt, one(2000)},
        {F::HusdyrgoedningBehSlut, one(600)},
        {F::HusdyrgoedningUdbragt, one(8320)},
        {F::HandelsGoedning, one(10000)},
        {F::AndenOrganiskGoedningUdbragt, Columns{0, 0, 0}},
        {F::Udsaed, one(150)},
        {F::Kvaelstoffiksering, one(800)},
        {F::Deposition, one(1500)},
        {F::TilfoertMarkenIalt, Columns{23810, 0, 0}},
        {F::AfgroederProduceret, one(16300)},
        {F::Overskud, Columns{7510, 0, 0}},
        {F::OverskudPrHa, one(75.1)},
    };
}

// One entry per printed copy of the control over all pages, with the font weight added so that a
// check covers it too. A band left out gives an empty list; a cell printed empty gives an entry
// without text.
std::vector<std::string> Printed(const PreparedReport& r, const std::string& control) {
    std::vector<std::string> texts;
    for (const PreparedPage& page : r.pages)
        for (const PreparedBand& band : page.bands)
            for (const PreparedItem& item : band.items)
                if (item.control == control)
                    texts.push_back(item.text + (item.font.bold() ? " [bold]" : ""));
    return texts;
}

// One value column of a printed row: "" when the cell printed empty or the row is absent.
std::string Cell(const PreparedReport& r, const std::string& label, int column) {
    const std::vector<std::string> texts = Printed(r, label + std::to_string(column));
    return texts.empty() ? "" : texts.front();
}

class StableFieldTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        period = AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
        UsePeriod(period);
        auto owned = std::make_unique<FakeSource>();
        // The section takes ownership below; the raw pointer stays valid as long as the section
        // lives and lets a test change the tables between runs.
        source = owned.get();
        // The real period id replaces the default 1, since AfterOutput writes rows under the ids
        // the source reports.
        source->ids = {period, 0, 0};
        source->manure = {{period, 70}};
        source->other = {{period, 0}};
        section = std::make_unique<TqrEvStaldOgMarkbalance>(env(), std::move(owned));
    }
    PreparedReport Run(int nutrient) {
        section->SelectNode(nutrient);
        return section->Run();
    }
    // The introduction field has an n in its name but is read for other nutrients as well: the
    // potassium test prints it.
    void Texts(const std::string& introduction, const std::string& closing) {
        Exec("UPDATE tbl_periode SET f_per_bem_ns_staldmark_n_indl = :p1, f_per_bem_ns_staldmark_afslutn = "
             ":p2 "
             "WHERE f_per_id = :p3",
             {Variant::Text(introduction), Variant::Text(closing), Variant::Int(period)});
    }

    int period = 0;
    FakeSource* source = nullptr;
    std::unique_ptr<TqrEvStaldOgMarkbalance> section;
};

TEST_F(StableFieldTest, WorkedExampleForNitrogen) {
    WorkedExample(*source);
    const PreparedReport r = Run(0);
    // A second run of the same object must match the first, so nothing may be left over from the
    // run before.
    EXPECT_EQ(Run(0).Trace(), r.Trace());
    EXPECT_THAT(Printed(r, "lblKvaelstofIHusdyrgoedning"),
                ElementsAre("Kvælstof i husdyrgødning, kg N [bold]"));
    EXPECT_THAT(Printed(r, "lblStaldPeriode1Start"), ElementsAre("01-01-2003 [bold]"));
    EXPECT_THAT(Printed(r, "lblStaldPeriode1Slut"), ElementsAre("31-12-2003 [bold]"));
    EXPECT_THAT(Printed(r, "lblStaldPeriode2Start"), ElementsAre(" [bold]"));
    EXPECT_EQ(Cell(r, "lblAbDyrTotal", 1), "15.200 [bold]");
    EXPECT_EQ(Cell(r, "lblAbDyrTotalPrDE", 1), "152 [bold]");
    EXPECT_EQ(Cell(r, "lblNaeringsstofeffektivitet_i_husdyrproduktion", 1), "24");
    EXPECT_THAT(Printed(r, "lblNaeringsstofeffektivitet_i_husdyrproduktion"),
                ElementsAre("N-effektivitet i husdyrproduktion, %"));
    EXPECT_EQ(Cell(r, "lblKvaelstofOverskudKgNPrHA", 1), "75 [bold]");
    EXPECT_THAT(Printed(r, "lblKvaelstofOverskudKgNPrHA"),
                ElementsAre("Kvælstofoverskud, kg N pr. ha [bold]"));
    // 16300 of 23810 is 68.46 per cent, shown without decimals.
    EXPECT_EQ(Cell(r, "lblEffektivitetIPlanteproduktion", 1), "68");
    EXPECT_EQ(Cell(r, "lblEffektivitetIPlanteproduktionKorrigeret", 1), "79");
    EXPECT_THAT(Printed(r, "lblEffektivitetIPlanteproduktionKorrigeret"),
                ElementsAre("N-effektivitet i planteproduktion (korr.), %"));
    // Missing in every column: the row is left out; the other organic fertiliser's zeros are
    // blanked and drop the row as well; the older columns print empty.
    EXPECT_FALSE(HasBand(r, "chbAegSolgt"));
    EXPECT_FALSE(HasBand(r, "chbAndenOrganiskGodningUdbragt"));
    EXPECT_FALSE(HasBand(r, "chbMarkvanding"));
    EXPECT_TRUE(HasBand(r, "chbTilfoertMarkenIalt"));
    EXPECT_EQ(Cell(r, "lblTilfoertMarkenIalt", 2), " [bold]");
    EXPECT_EQ(Cell(r, "lblKvaelstofOverskudKgNIalt", 1), "7.510 [bold]");
    // Without period texts no text band prints.
    EXPECT_FALSE(HasBand(r, "ChildBand2"));
    EXPECT_FALSE(HasBand(r, "chbFritekst"));
    // Two nitrogen runs have passed, yet the list holds one entry: each run starts it afresh, and
    // the two columns with id 0 are not recorded.
    ASSERT_EQ(section->Requirements().size(), 1u);
    EXPECT_EQ(section->Requirements()[0].periodId, period);
    EXPECT_EQ(section->Requirements()[0].manure, 70);
    EXPECT_EQ(source->opened, 2);
    EXPECT_EQ(source->closed, 2) << "the engine's datasets are closed when each run ends";
}

TEST_F(StableFieldTest, PotassiumAndZincShareTheTextsAndASupplyOf0EmptiesTheOlderEfficiencies) {
    Texts("<b>Indledning</b> til balancerne", "Afslutning på balancerne");
    // Of these two, potassium comes first in the series and zinc last, so the introduction falls
    // to one and the closing text to the other.
    env().Job.ChosenReports = {"qrEvStaldOgMarkK", "qrEvStaldOgMarkZn"};
    using F = StaldFigure;
    source->figures = {{F::TilfoertMarkenIalt, Columns{1000, 0, 800}},
                       {F::AfgroederProduceret, Columns{600, 500, 400}}};
    source->ids = {period, 0, 0};

    const PreparedReport k = Run(2);
    EXPECT_TRUE(HasBand(k, "ChildBand2"));
    EXPECT_FALSE(HasBand(k, "ChildBand4"));
    EXPECT_THAT(Printed(k, "rtfIndledning"), ElementsAre("Indledning til balancerne"));
    EXPECT_THAT(Printed(k, "lblEffektivitetIPlanteproduktion"),
                ElementsAre("K-effektivitet i planteproduktion, %"));
    EXPECT_EQ(Cell(k, "lblEffektivitetIPlanteproduktion", 1), "60");
    EXPECT_EQ(Cell(k, "lblEffektivitetIPlanteproduktion", 2), "");
    // 400 of 800 would be 50, but the zero supply in column 2 also empties the older column.
    EXPECT_EQ(Cell(k, "lblEffektivitetIPlanteproduktion", 3), "");
    // Not nitrogen: the corrected row prints with neither text nor number.
    EXPECT_TRUE(HasBand(k, "chbEffektivitetIPlanteproduktionKorrigeret"));
    // One empty string means that the label printed without text; an empty ElementsAre() would
    // mean that it did not print at all.
    EXPECT_THAT(Printed(k, "lblEffektivitetIPlanteproduktionKorrigeret"), ElementsAre(""));
    EXPECT_TRUE(section->Requirements().empty());
    EXPECT_THAT(Printed(k, "lblRegnskabMarken"), ElementsAre("Kaliumregnskab - marken, kg K [bold]"));

    const PreparedReport zn = Run(6);
    EXPECT_FALSE(HasBand(zn, "ChildBand2"));
    EXPECT_TRUE(HasBand(zn, "ChildBand4"));
    EXPECT_THAT(Printed(zn, "rtfAfslutning"), ElementsAre("Afslutning på balancerne"));
    EXPECT_THAT(Printed(zn, "lblKvaelstofIHusdyrgoedning"),
                ElementsAre("Zink i husdyrgødning, kg Zn [bold]"));
    EXPECT_THAT(Printed(zn, "lblNaeringsstofeffektivitet_i_husdyrproduktion"), ElementsAre());

    // Alone, a section prints both texts.
    env().Job.ChosenReports = {"qrEvStaldOgMarkMg"};
    const PreparedReport mg = Run(3);
    EXPECT_TRUE(HasBand(mg, "ChildBand2"));
    EXPECT_TRUE(HasBand(mg, "ChildBand4"));
}

TEST_F(StableFieldTest, MagnesiumKeepsTheSharedEfficiencyCaption) {
    source->figures = {
        {StaldFigure::NaeringsstofeffektivitetHusdyr, Columns{12.4, std::nullopt, std::nullopt}}};
    const PreparedReport r = Run(3);
    EXPECT_THAT(Printed(r, "lblNaeringsstofeffektivitet_i_husdyrproduktion"),
                ElementsAre("N/P/K-effektivitet i husdyrproduktion, %"));
    EXPECT_EQ(Cell(r, "lblNaeringsstofeffektivitet_i_husdyrproduktion", 1), "12");
    EXPECT_THAT(Printed(r, "lblReftalPrDe"), ElementsAre());
}

class RequirementsTest : public StableFieldTest {
protected:
    void SetUp() override {
        StableFieldTest::SetUp();
        previous = AddPeriod(EncodeDate(2002, 1, 1), EncodeDate(2002, 12, 31));
        WorkedExample(*source);
        source->ids = {period, previous, 0};
        source->manure = {{period, 70}, {previous, 65.5}};
        source->other = {{period, 0}, {previous, 40}};
        // The older period has a totals row already; the current one gets one.
        Exec("INSERT INTO tbl_udbr_husdyrgoedn_kons (f_uhk_per_id, f_uhk_kg_n_udbragt_hsdg, "
             "f_uhk_udn_krav_husdyrgdn) VALUES (:p1, 7000, 50)",
             {Variant::Int(previous)});
    }
    // Gives the two requirements and the spread amount as 50.0/-/7000, with - for null. A
    // duplicate row would be joined on with a comma, and no row at all gives an empty string, so
    // one comparison shows both.
    std::string Stored(int id) {
        return Scalar("SELECT group_concat(ifnull(f_uhk_udn_krav_husdyrgdn, '-') || '/' || "
                      "ifnull(f_uhk_udn_krav_anden_org_gdn, '-') || '/' || ifnull(f_uhk_kg_n_udbragt_hsdg, "
                      "'-')) "
                      "FROM tbl_udbr_husdyrgoedn_kons WHERE f_uhk_per_id = :p1",
                      {Variant::Int(id)})
            .AsString();
    }
    int previous = 0;
};

// The write-back says the file holds what it held only when every row had the requirements
// already; then it wrote nothing at all, so the file's change stamp stays where it was.
TEST_F(RequirementsTest, TheWriteBackTellsWhenItChangedNothing) {
    TDAODatabase& db = dm().dbEvEjendom;
    const std::vector<TPeriodRequirements> both{{previous, 65.5, 40}, {period, 70, 0}};
    EXPECT_FALSE(WriteUtilisationRequirements(db, both)) << "a row added, one changed";
    EXPECT_EQ(Stored(previous), "65.5/40.0/7000");
    const TDatabaseChangeStamp before = db.ChangeStamp();
    EXPECT_TRUE(WriteUtilisationRequirements(db, both));
    EXPECT_EQ(db.ChangeStamp(), before) << "rows that hold the requirements are not written again";
    EXPECT_FALSE(WriteUtilisationRequirements(db, {{previous, 65.5, 41}}));
    EXPECT_EQ(Stored(previous), "65.5/41.0/7000");
    EXPECT_TRUE(WriteUtilisationRequirements(db, {{previous, 65.5, 41}}));
    EXPECT_TRUE(WriteUtilisationRequirements(db, {}));
}

TEST_F(RequirementsTest, NitrogenOutputStoresEachPeriodsRequirementsAndOtherNutrientsNothing) {
    // A potassium run gathers no requirements, and AfterOutput returns before the write for it.
    Run(2);
    section->AfterOutput();
    EXPECT_EQ(Stored(period), "");
    EXPECT_EQ(Stored(previous), "50.0/-/7000");

    Run(0);
    section->AfterOutput();
    // The new row carries the requirements only; its spread amount stays null.
    EXPECT_EQ(Stored(period), "70.0/0.0/-");
    EXPECT_EQ(Stored(previous), "65.5/40.0/7000");
    // Twice gives one row per period still.
    Run(0);
    section->AfterOutput();
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_udbr_husdyrgoedn_kons").AsInt(), 2);
}

TEST_F(RequirementsTest, AFailedWriteRaisesAndWritesNothing) {
    Run(0);
    // The second period's row cannot be written: the first one's must not stay either.
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON tbl_udbr_husdyrgoedn_kons BEGIN SELECT RAISE(ABORT, 'nej'); "
         "END");
    // The trigger refuses updates only, so the insert for the current period succeeds before the
    // update of the older one fails.
    EXPECT_THROW(section->AfterOutput(), EDAOError);
    // Empty again: the row inserted first was rolled back with the failed one.
    EXPECT_EQ(Stored(period), "");
    EXPECT_EQ(Stored(previous), "50.0/-/7000");
    EXPECT_FALSE(dm().dbEvEjendom.InTransaction());
}

TEST_F(RequirementsTest, APeriodWhoseRequirementCannotBeWorkedOutKeepsWhatItHas) {
    // Fails the lookup for column 2 alone, so that period gets no entry in the list and its stored
    // 50 stays.
    source->failingPeriod = previous;
    const PreparedReport r = Run(0);
    EXPECT_EQ(Cell(r, "lblEffektivitetIPlanteproduktionKorrigeret", 1), "79");
    EXPECT_EQ(Cell(r, "lblEffektivitetIPlanteproduktionKorrigeret", 2), "");
    section->AfterOutput();
    EXPECT_EQ(Stored(period), "70.0/0.0/-");
    EXPECT_EQ(Stored(previous), "50.0/-/7000");
}

// In a job: the nitrogen section's requirements are stored once it is output, the shared
// object numbers each nutrient's pages after the nodes before it, and a failed write shows the
// output box.
TEST_F(RequirementsTest, InAJobThePagesFollowEachOtherAndAFailedWriteIsAnOutputError) {
    std::string longText;
    // 250 times 16 characters makes 4000, enough to carry the nitrogen section over to a second
    // page.
    for (int i = 0; i < 250; ++i)
        longText += "lang indledning ";
    Texts(longText, "");
    TSectionClasses classes;
    classes.Add("TqrEvStaldOgMarkbalance", [this](TReportEnvironment& e) -> std::unique_ptr<TqrEv> {
        // The job creates its own section, so it gets a copy of the fake with the tables as they
        // stand at that moment; later changes through source do not reach it.
        auto fake = std::make_unique<FakeSource>(*source);
        return std::make_unique<TqrEvStaldOgMarkbalance>(e, std::move(fake));
    });
    classes.Add<TqrEvForside>("TqrEvForside");
    udskrifter().UseSectionClasses(classes);
    TReportTreeState tree{};
    // Node 0 is the front page. The nutrient sections start at node 16 with nitrogen, so zinc,
    // number 6, is node 22; node 15 is their group.
    for (int i : {0, 16, 22})
        tree[std::size_t(i)].Image = imgChosen;
    tree[15].Image = imgChosenGroup;
    TReportProduction production;
    std::vector<std::string> errors;
    production.ShowError = [&](const std::string& text) { errors.push_back(text); };
    // Collects the page numbers in the order the sections are handed over, so the list also shows
    // which sections were output.
    struct Numbers : TReportOutput {
        void Output(TqrEv&, PreparedReport pages, int) override {
            const std::vector<std::string> printed = PageNumbers(pages);
            numbers.insert(numbers.end(), printed.begin(), printed.end());
        }
        std::vector<std::string> numbers;
    } output;
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output)) << (errors.empty() ? "" : errors[0]);
    // The front page shows no number but counts as page 1; nitrogen takes 2 and 3 and zinc 4.
    EXPECT_THAT(output.numbers, ElementsAre("-", "Side  2 af  4", "Side  3 af  4", "Side  4 af  4"));
    EXPECT_EQ(tree[16].Pages, 2);
    EXPECT_EQ(Stored(period), "70.0/0.0/-");

    // A requirement changed by hand is written back by the next job, which the file refuses.
    Exec("UPDATE tbl_udbr_husdyrgoedn_kons SET f_uhk_udn_krav_husdyrgdn = 1 WHERE f_uhk_per_id = :p1",
         {Variant::Int(period)});
    // Without the change to 1 above, the row would already hold the requirements, nothing would be
    // written and the trigger would not fire.
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON tbl_udbr_husdyrgoedn_kons BEGIN SELECT RAISE(ABORT, 'nej'); "
         "END");
    Numbers second;
    // Nitrogen's pages are handed over before its write-back fails, so pages 2 and 3 are still
    // collected while the job stops short of zinc.
    EXPECT_FALSE(production.Produce(udskrifter(), tree, second));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::StartsWith("Der opstod en fejl under visning/udskrivning af udskrift: "
                                                 "TqrEvStaldOgMarkbalance\n\nFejl: "));
    EXPECT_THAT(errors[0], ::testing::HasSubstr("nej"));
    // The zinc section after it was not output.
    EXPECT_THAT(second.numbers, ElementsAre("-", "Side  2 af  4", "Side  3 af  4"));
}

} // namespace
} // namespace kv
