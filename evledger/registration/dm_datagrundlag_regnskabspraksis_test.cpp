/*
 * Checks how the registration lists behave across accounting periods: which fields a line must
 * have, what a copy from the previous period replaces, and what a period's deletion removes. The
 * fixture seeds norm texts and units, builds the norm modules and the data basis module on them,
 * and records the progress callbacks in messages and steps. The tests then write lines through the
 * datasets or by direct SQL, switch period with UsePeriod, and count rows per period. They refer
 * to the seeded texts by id, so the order of seeding matters.
 */
#include "evledger/registration/dm_datagrundlag_regnskabspraksis.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_affald.h"
#include "evledger/registration/dm_tekniske_anlaeg.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "evledger/registration/valgt_data_set.h"
#include "platform/dataset/database_error.h"
#include "platform/date_time.h"

namespace kv {
namespace {

class DocumentationPages : public RegistrationFixture {
protected:
    // The base set-up runs first, because the databases and the session used below come from it.
    void SetUp() override {
        RegistrationFixture::SetUp();
        // Ids follow the order of the list: 100000001 is the plan in group 26, 100000004 is
        // "Spildolie", 100000005 is "Pap", 100000006 is "Tank" and 100000007 is "Fast bund". Add
        // new texts at the end, or the ids written into the tests will point to other texts.
        int id = 100000001;
        for (const auto& [group, text] : {std::pair{26, "Zuzi- og gødningsplan"},
                                          {28, "Måleraflæsninger"},
                                          {31, "Husdyrgødning"},
                                          {1, "Spildolie"},
                                          {1, "Pap"},
                                          {90, "Tank"},
                                          {91, "Fast bund"},
                                          {92, "Kommunen"}}) {
            AddNorm("tbl_norm_tekster", "tek", id++,
                    {{"f_tek_teg_id", Variant::Int(group)}, {"f_tek_tekst", Variant::Text(text)}});
        }
        // The waste test expects only "kg" and "l" to be offered, so "hkg" and "ton" are there to
        // be filtered out. Litres have id 5, not 4.
        for (const auto& [id2, unit] : {std::pair{1, "kg"}, {2, "hkg"}, {3, "ton"}, {5, "l"}}) {
            AddNorm("tbl_norm_enheder", "enh", id2, {{"f_enh_enhed", Variant::Text(unit)}});
        }
        // The norm modules must exist first, as the data basis module is handed a reference to one
        // of them.
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        basis = std::make_unique<TdmDatagrundlagRegnskabspraksis>(dbEvEjendom, session, norms->dmNormerAndet);
        // The caption is quoted so that its leading spaces show in the comparison; the number
        // after it is the maximum given to the progress display.
        progress = [this](const std::string& caption, int max) {
            messages.push_back("status: '" + caption + "' " + std::to_string(max));
        };
        session.Dialogs.ProgressStart = progress;
        session.Dialogs.ProgressStep = [this] { ++steps; };
        session.Dialogs.ProgressEnd = [this] { messages.push_back("status slut"); };
    }
    // The table and column names are joined into the SQL, since only values can be bound as
    // parameters.
    int64_t Count(const std::string& table, int period) {
        return Scalar(dbEvEjendom,
                      "SELECT COUNT(*) FROM " + table + " WHERE " + PeriodColumn(table) + " = :p1",
                      {Variant::Int(period)})
            .AsInt();
    }
    // Looks first in the data basis module's copy order, then among the base information tables. A
    // table in neither gets the waste column, which is why the installation test writes its own
    // SQL instead of calling Count.
    std::string PeriodColumn(const std::string& table) {
        for (const TPeriodTable& t : basis->CopyOrder()) {
            if (t.Table == table) {
                return t.PeriodColumn;
            }
        }
        for (const TPeriodTable& t : BaseInformationTables()) {
            if (t.Table == table) {
                return t.PeriodColumn;
            }
        }
        return "f_aff_per_id";
    }
    // Declared before basis so that it is destroyed after it; basis refers into it.
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmDatagrundlagRegnskabspraksis> basis;
    std::function<void(const std::string&, int)> progress;
    int steps = 0;
};

// Covers both values of the required flag in the specs: energy has it set, nutrients do not.
TEST_F(DocumentationPages, AnEnergySourceNeedsItsTextANutrientSourceDoesNot) {
    TClientDataSet& energy = basis->cdsDatagrundlagEnergi;
    energy.Open();
    energy.Append();
    try {
        energy.Post();
        FAIL() << "posted without a text";
    } catch (const EDatabaseError& e) {
        // The error names the field by its display label, so changing that label breaks this
        // check.
        EXPECT_NE(std::string(e.what()).find("'Datakilde ID'"), std::string::npos) << e.what();
    }
    // The refused line is still pending after the failed post and has to be dropped.
    energy.Cancel();
    TClientDataSet& ns = basis->cdsDatagrundlagNs;
    ns.Open();
    ns.Append();
    ns.Post();
    // No period was set by hand, so this also shows that a new line gets the current period by
    // itself.
    EXPECT_EQ(Count("tbl_datagrundlag_ns", period1), 1);
    ns.Edit();
    ns.FieldByName("f_dns_tek_id").SetAsInteger(100000001);
    ns.Post();
    // The lookup finds the text through the shared text set, which was opened along with the list.
    EXPECT_EQ(ns.FieldByName("lf_dns_datakilde").AsString(), "Zuzi- og gødningsplan");
    ASSERT_EQ(basis->Subjects().size(), 7u);
    EXPECT_STREQ(basis->Subjects()[0].Name, "Beholdningsopgørelser");
    EXPECT_EQ(basis->Subjects()[6].TextGroup, 30);
}

// The new period is added without naming a previous one. The copy then reports this in a single
// info message and returns false instead of throwing.
TEST_F(DocumentationPages, WithoutAConnectedPreviousPeriodNothingIsCopied) {
    AddPeriod(EncodeDate(2002, 1, 1), EncodeDate(2002, 12, 31));
    EXPECT_FALSE(basis->CopyFromPreviousPeriod());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("info: ") + NoPreviousPeriodMessage);
}

// Runs the copy twice on the same data: first with a trigger that makes it fail midway, then
// without it.
TEST_F(DocumentationPages, TheCopyReplacesAllSevenSubjectsEmptyOnesTooInOneTransaction) {
    // The third argument connects the new period to period1, which is where the copy takes its
    // lines from.
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    // The previous period: two energy sources and one stock count; nothing else.
    for (int i = 0; i < 2; ++i) {
        Exec(dbEvEjendom,
             "INSERT INTO tbl_datagrundlag_energi (f_den_per_id, f_den_tek_id) VALUES (:p1, 100000002)",
             {Variant::Int(period1)});
    }
    Exec(dbEvEjendom,
         "INSERT INTO tbl_beholdningsopgoerelser (f_bop_per_id, f_bop_tek_id) VALUES (:p1, 100000003)",
         {Variant::Int(period1)});
    // The current period already has lines of subjects the copy empties.
    for (const char* table : {"tbl_datagrundlag_ns", "tbl_datagrundlag_vand", "tbl_jordbeholdninger"}) {
        const std::string per = PeriodColumn(table);
        // Direct SQL bypasses the required check of the datasets, so the period alone is enough
        // even for water and soil stocks.
        Exec(dbEvEjendom, std::string("INSERT INTO ") + table + " (" + per + ") VALUES (:p1)",
             {Variant::Int(period2)});
    }
    UsePeriod(period2);
    // Opened while the period has no energy lines, so the record count of 2 further down can only
    // come from the copy updating an open list.
    basis->cdsDatagrundlagEnergi.Open();

    // A failure in the fourth table of the page leaves all seven as they were.
    Exec(dbEvEjendom,
         "CREATE TRIGGER refuse BEFORE DELETE ON tbl_datagrundlag_ns BEGIN SELECT RAISE(ABORT, 'låst'); END");
    // The trigger fires per deleted row, so it needs the nutrient line inserted above for period2.
    // By then stock counts, energy and soil stocks have been handled. The counts below show those
    // undone: no copied lines remain, and the soil stock line is back.
    EXPECT_ANY_THROW(basis->CopyFromPreviousPeriod());
    EXPECT_EQ(Count("tbl_datagrundlag_energi", period2), 0);
    EXPECT_EQ(Count("tbl_beholdningsopgoerelser", period2), 0);
    EXPECT_EQ(Count("tbl_jordbeholdninger", period2), 1);
    EXPECT_EQ(Count("tbl_datagrundlag_vand", period2), 1);
    // The progress display is ended even when the copy throws.
    EXPECT_EQ(messages.back(), "status slut");
    Exec(dbEvEjendom, "DROP TRIGGER refuse");

    // The failed attempt left its own messages and possibly steps, so both are reset before the
    // second run.
    messages.clear();
    steps = 0;
    EXPECT_TRUE(basis->CopyFromPreviousPeriod());
    // The maximum and the number of steps are both 3, matching the lines to copy (two energy
    // sources and one stock count) and not the seven tables.
    EXPECT_EQ(messages.front(), "status: '       Kopier fra forrige periode' 3");
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(Count("tbl_datagrundlag_energi", period2), 2);
    EXPECT_EQ(Count("tbl_beholdningsopgoerelser", period2), 1);
    // The first three had lines in period2 that must go; the last two were empty in both periods.
    for (const char* table : {"tbl_datagrundlag_ns", "tbl_datagrundlag_vand", "tbl_jordbeholdninger",
                              "tbl_datagrundlag_pesticider", "tbl_datagrundlag_oevrige"}) {
        EXPECT_EQ(Count(table, period2), 0) << table;
    }
    // The previous period keeps its own lines, and the open list shows the copies.
    EXPECT_EQ(Count("tbl_datagrundlag_energi", period1), 2);
    EXPECT_EQ(basis->cdsDatagrundlagEnergi.RecordCount(), 2);
    // Deleting the new period must leave the lines that its copies came from.
    basis->SletPeriode(period2);
    EXPECT_EQ(Count("tbl_datagrundlag_energi", period2), 0);
    EXPECT_EQ(Count("tbl_datagrundlag_energi", period1), 2);
}

// Uses the free copy function with a table list, so no list module takes part.
TEST_F(DocumentationPages, BaseInformationCopiesTheApprovalsWithTheirLivestockUnits) {
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    Exec(dbEvEjendom,
         "INSERT INTO tbl_bedrift_miljoegodkendelse (f_mil_per_id, f_mil_tek_miljoegodkend_id, "
         "f_mil_godkendt_til_antal_de, f_mil_antal_de_registr_kommune) VALUES (:p1, 7, 250.5, 240)",
         {Variant::Int(period1)});
    // Period1 has no main activity, so this line in period2 has to disappear when the copy runs.
    Exec(dbEvEjendom, "INSERT INTO tbl_bedrift_hovedaktivitet (f_hak_per_id) VALUES (:p1)",
         {Variant::Int(period2)});
    UsePeriod(period2);
    EXPECT_TRUE(CopyTablesFromPreviousPeriod(dbEvEjendom, session, BaseInformationTables()));
    EXPECT_EQ(Count("tbl_bedrift_hovedaktivitet", period2), 0);
    // The fraction in 250.5 would be lost if the value passed through an integer on its way.
    EXPECT_DOUBLE_EQ(
        Scalar(
            dbEvEjendom,
            "SELECT f_mil_godkendt_til_antal_de FROM tbl_bedrift_miljoegodkendelse WHERE f_mil_per_id = :p1",
            {Variant::Int(period2)})
            .AsFloat(),
        250.5);
    // Two rows in all: the original in period1 and its copy in period2.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_bedrift_miljoegodkendelse").AsInt(), 2);
}

// The norm row ties "Spildolie" (100000004) to storage in "Tank" (100000006) from 2000 on. "Pap"
// has no such row, and the second half of the test depends on that.
TEST_F(DocumentationPages, ANewWasteTypeEmptiesItsStorageAndDisposalAndUnitsAreKgOrLitres) {
    Exec(dbEvNormer,
         "INSERT INTO tbl_norm_affald_opbevaring (f_afo_id, f_afo_startdato, f_afo_niv_id, "
         "f_afo_tek_affald_type_id, "
         "f_afo_tek_affald_opbevar_id) VALUES (1, :p1, 1, 100000004, 100000006)",
         {Variant::Date(EncodeDate(2000, 1, 1))});
    TdmAffald waste(dbEvEjendom, session, norms->dmNormerAndet);
    TClientDataSet& c = waste.cdsAffald;
    c.Open();
    c.Append();
    c.FieldByName("f_aff_tek_affald_id").SetAsInteger(100000004);
    EXPECT_EQ(c.FieldByName("f_aff_niveau").AsInteger(), 1);
    // Narrows the shared norm sets to what suits the chosen waste type: one storage text, and two
    // of the four units.
    waste.FilterChoices();
    EXPECT_EQ(norms->dmNormerAndet.NormAffaldOpbevarTekster.cds.RecordCount(), 1);
    std::vector<std::string> units;
    for (TClientDataSet& u = norms->dmNormerAndet.cdsNormEnheder; const TRecord* r : u.ViewRecords()) {
        units.push_back(u.ValueOf(u.FieldByName("f_enh_enhed"), *r).AsString());
    }
    EXPECT_EQ(units, (std::vector<std::string>{"kg", "l"}));
    // The filters sit on norm sets shared with other modules, so they are lifted again once the
    // choice is made.
    waste.UnfilterChoices();
    c.FieldByName("f_aff_anl_opbevaring_id").SetAsInteger(100000006);
    c.FieldByName("f_aff_maengde_pr_aar").SetAsFloat(12.5);
    c.FieldByName("f_aff_enh_id").SetAsInteger(5);
    c.Post();
    EXPECT_EQ(c.FieldByName("lf_aff_opbevaring").AsString(), "Tank");
    EXPECT_EQ(c.FieldByName("lf_aff_enhed").AsString(), "l");
    c.Edit();
    // Changing the type to "Pap" clears the stored "Tank" at once, before any post, as a storage
    // chosen for one type need not suit another.
    c.FieldByName("f_aff_tek_affald_id").SetAsInteger(100000005);
    EXPECT_TRUE(c.FieldByName("f_aff_anl_opbevaring_id").IsNull());
    EXPECT_TRUE(c.FieldByName("f_aff_anl_bortskaf_id").IsNull());
    waste.FilterChoices();
    // No norm row links "Pap" to a storage, so nothing is offered.
    EXPECT_EQ(norms->dmNormerAndet.NormAffaldOpbevarTekster.cds.RecordCount(), 0);
    c.Post();
    // The period's deletion takes the waste lines too.
    waste.SletPeriode(period1);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_affald").AsInt(), 0);
}

// The first index selects the kind of installation and the second the column. The result is a
// filter on the text group, empty for a column that offers no texts, and there is no kind 6.
TEST_F(DocumentationPages, InstallationColumnsOfferTheirOwnTextGroupsAndGoWithTheirPeriod) {
    EXPECT_EQ(MakeValgtDataSet(5)->Filter(6), "f_tek_teg_id = 80");
    EXPECT_EQ(MakeValgtDataSet(5)->Filter(3), "");
    EXPECT_EQ(MakeValgtDataSet(0)->Filter(1), "f_tek_teg_id = 36");
    EXPECT_EQ(MakeValgtDataSet(0)->Filter(5), "f_tek_teg_id = 37");
    EXPECT_EQ(MakeValgtDataSet(3)->Filter(7), "");
    EXPECT_EQ(MakeValgtDataSet(6), nullptr);
    TdmTekniskeAnlaeg plants(dbEvEjendom, session, norms->dmNormerAndet);
    EXPECT_EQ(plants.Kind(6), nullptr);
    TClientDataSet& manure = *plants.Kind(0);
    manure.Open();
    manure.Append();
    manure.FieldByName("f_oah_opbevaringskapacitet_m3").SetAsInteger(1200);
    try {
        manure.Post();
        FAIL() << "posted without a type";
    } catch (const EDatabaseError&) {
        // The refused line stays in the list with its capacity, so setting the type and posting
        // again is enough.
        EXPECT_EQ(manure.FieldByName("f_oah_tek_type_id").ConstraintErrorMessage, "Der er ikke angivet type");
    }
    manure.FieldByName("f_oah_tek_type_id").SetAsInteger(100000006);
    manure.Post();
    EXPECT_EQ(manure.FieldByName("lf_oah_tek_type_id").AsString(), "Tank");
    EXPECT_EQ(manure.FieldByName("f_oah_byggetidspunkt_aarstal").Tag, 100000001);
    TClientDataSet& stable = *plants.Kind(5);
    stable.Open();
    EXPECT_EQ(stable.Fields(5).DisplayLabel, "Ventilation");
    stable.Append();
    stable.FieldByName("f_sal_tek_type_id").SetAsInteger(100000007);
    stable.Post();
    // Both lines above were entered in period1; the switch to period2 makes that the period the
    // copy reads from.
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    UsePeriod(period2);
    EXPECT_TRUE(plants.CopyFromPreviousPeriod());
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_staldanlaeg WHERE f_sal_per_id = :p1",
                     {Variant::Int(period2)})
                  .AsInt(),
              1);
    plants.SletPeriode(period1);
    // One row is left in each table, the copy in period2, since only period1 was deleted.
    for (const char* table : {"tbl_opbev_anlaeg_husdg", "tbl_staldanlaeg"}) {
        EXPECT_EQ(Scalar(dbEvEjendom, std::string("SELECT COUNT(*) FROM ") + table).AsInt(), 1) << table;
    }
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_opbev_anlaeg_husdg WHERE f_oah_per_id = :p1",
                     {Variant::Int(period1)})
                  .AsInt(),
              0);
}

} // namespace
} // namespace kv
