/*
 * Runs the norm tables against a real database file in a temporary folder. Rows are mostly put in
 * with plain SQL, then read, edited and posted through a table's client dataset; Store carries
 * posted changes to the database, where a separate query reads them back. The session object
 * steers what is read: with TablesPageShown set the tables give every row, otherwise the period
 * decides. That is why many tests set the flag or a period before they open a dataset. The last
 * test leaves the fixture aside and has the application's factories make the modules, to check
 * that they are wired to each other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/norms/norm_rights.h"
#include "evledger/schema/ev_schema.h"
#include "evledger/shell/field_tags.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// A fresh norm database of the current structure with the three norm modules on it.
class NormTablesTest : public ::testing::Test {
protected:
    // The order matters: the file must exist before the database is opened, and the modules take
    // the open database. A fatal assertion cannot be used in a constructor, so a failed creation
    // is recorded here and the lines below it still run.
    NormTablesTest() {
        std::string error;
        EXPECT_TRUE(CreateEvDatabase(EvDatabase::Norm, dir / "Ev_NORM.MDB", error)) << error;
        db.DatabaseName = dir / "Ev_NORM.MDB";
        db.Open();
        norms = std::make_unique<TEvNormModules>(db, ctx);
    }
    std::string Scalar(const std::string& sql) {
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? std::string("<none>") : q.Fields(0).AsString();
    }
    // The stored value is the next id to hand out, not the last one used: after id 1000001 is
    // drawn it reads 1000002.
    std::string Counter(const std::string& name) {
        return Scalar("SELECT f_div_vaerdi FROM tbl_norm_diverse WHERE f_div_beskrivelse = '" + name + "'");
    }
    static TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }
    // The list is kept by hand: a table added to a module is covered by the open and close test
    // only when it is added here too. The pointers lead into the modules and are valid only as
    // long as norms lives.
    std::vector<TNormTable*> AllTables() {
        auto& a = norms->dmNormerAndet;
        auto& c = norms->dmNormerAfgroeder;
        auto& h = norms->dmNormerHusdyr;
        return {&a.NormNiveau,
                &a.NormTekstgruppe,
                &a.NormBraendstofart,
                &a.NormEnheder,
                &a.NormTekster,
                &a.NormAmt,
                &a.NormKommune,
                &a.NormVaretype,
                &a.NormBraendstoftype,
                &a.NormAffaldBortskaf,
                &a.NormAffaldOpbevar,
                &a.NormAffaldOpbevarTekster,
                &a.NormAffaldBortdkafTekster,
                &c.NormAfgroeder,
                &c.NormAfgroedeprodukter,
                &c.NormDeposition,
                &c.NormGoednnormAfgroede,
                &c.NormHandelsgoedning,
                &c.NormJordtype,
                &c.NormKvaelstoffiksAfgrType,
                &c.NormKvaelstoffiksAfgr,
                &c.NormGoedningsnormgruppe,
                &c.NormKvaelstofoverskud,
                &c.NormSproejtemiddel,
                &c.NormUdsaed,
                &c.NormVandingsvand,
                &c.NormMaaltalGlyphosatmidler,
                &h.NormGoedningsgruppe,
                &h.NormHusdyrart,
                &h.NormOrganiskGoedning,
                &h.NormFodermiddel,
                &h.NormStaldsystem,
                &h.NormHusdyrartStaldsystem,
                &h.NormStroelse,
                &h.NormFoderhalm,
                &h.NormAeg,
                &h.NormMaelk,
                &h.NormHusdyr,
                &h.NormHusdyrStaldsystemBesaetning};
    }
    // Members are destroyed in reverse order, so the modules go before the session and the
    // database they refer to, and the folder goes last, after the database that has its file open.
    kvtest::TempFolder dir{"kv_norms_"};
    TDAODatabase db{"dbEvNormer"};
    TEvSession ctx;
    std::unique_ptr<TEvNormModules> norms;
};

TEST_F(NormTablesTest, EveryNormDatasetOpensOnTheDatabaseAndClosesItsLookups) {
    // No period is set in this test; the flag lets the tables be read without one.
    ctx.TablesPageShown = true;
    for (TNormTable* t : AllTables()) {
        SCOPED_TRACE(t->cds.Name);
        ASSERT_NO_THROW(t->cds.Open());
        // Closing inside the loop matters: a look-up dataset opened on behalf of one table must be
        // closed again with it, or it would still be active at the checks below.
        ASSERT_NO_THROW(t->cds.Close());
    }
    // The levels and the units serve as look-ups for other tables in the list, so finding them
    // closed at the end shows that BeforeClose closed them.
    EXPECT_FALSE(norms->dmNormerAndet.cdsNormNiveau.Active());
    EXPECT_FALSE(norms->dmNormerAndet.cdsNormEnheder.Active());
}

TEST_F(NormTablesTest, ARowIsOfferedToThePeriodsItsValidityMeets) {
    // Row 1 is valid through 2004 only; row 2 starts in 2003 and has no end date, which counts as
    // valid from then on.
    db.Execute("INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_slutdato, f_afg_niv_id, "
               "f_afg_afgroede)"
               " VALUES (1, '2004-01-01', '2004-12-31', 1, 'Vinterhvede'),"
               " (2, '2003-01-01 00:00:00', NULL, 2, 'Vårbyg')");
    TNormTable& afg = norms->dmNormerAfgroeder.NormAfgroeder;
    // The period is a query parameter, so it has to be set before the dataset opens, and the
    // dataset is closed again so that the next call reads afresh. The result is the names in
    // dataset order, each followed by a semicolon, or an empty text when no row meets the period.
    auto offered = [&](TDateTime start, TDateTime end) {
        afg.SetPeriod(start, end);
        afg.cds.Open();
        std::string names;
        for (afg.cds.First(); !afg.cds.Eof(); afg.cds.Next()) {
            names += afg.cds.FieldByName("f_afg_afgroede").AsString() + ";";
        }
        afg.cds.Close();
        return names;
    };
    // Both ends count as valid days. This period begins on 2004-12-31, the last day of row 1, and
    // the next one ends on 2004-01-01, its first day; both still offer it.
    EXPECT_EQ(offered(D(2004, 12, 31), D(2005, 12, 30)), "Vinterhvede;Vårbyg;");
    EXPECT_EQ(offered(D(2003, 1, 2), D(2004, 1, 1)), "Vinterhvede;Vårbyg;");
    // One day past the end of row 1 only the open-ended row is left.
    EXPECT_EQ(offered(D(2005, 1, 1), D(2005, 12, 31)), "Vårbyg;");
    EXPECT_EQ(offered(D(2030, 1, 1), D(2030, 12, 31)), "Vårbyg;");
    // The period ends one day before row 2 starts, so neither row is offered.
    EXPECT_EQ(offered(D(2002, 1, 1), D(2002, 12, 31)), "");
    // Never set, or the norm pages shown: every row.
    afg.qry.ParamByName("par_periode_startdato").Clear();
    afg.qry.ParamByName("par_periode_slutdato").Clear();
    afg.cds.Open();
    EXPECT_EQ(afg.cds.RecordCount(), 2);
    afg.cds.Close();
    ctx.TablesPageShown = true;
    // The same period left out row 1 above; with the flag set the bounds no longer hide it.
    EXPECT_EQ(offered(D(2005, 1, 1), D(2005, 12, 31)), "Vinterhvede;Vårbyg;");
}

TEST_F(NormTablesTest, NewRowsTakeTheirLevelAndTheirIdFromTheLevelsCounter) {
    ctx.TablesPageShown = true;
    struct Case {
        TNormTable* table;
        const char* nameField;
        int level;
        const char* counter;
        int64_t id;
    };
    auto& a = norms->dmNormerAndet;
    // The crop row below needs a unit to be posted, and this is the unit it points to.
    db.Execute("INSERT INTO tbl_norm_enheder (f_enh_id, f_enh_startdato, f_enh_niv_id, f_enh_enhed) VALUES "
               "(1, '2000-01-01 00:00:00', 1, 'kg')");
    db.Execute("INSERT INTO tbl_norm_tekstgruppe VALUES (84, 'Afgrødetype')");
    // The counters of the two levels start far apart, 1000001 for level 2 and 100000001 for level
    // 1, so an id shows which counter it came from. The expected id is the value the counter holds
    // before the post.
    const Case cases[] = {
        {&norms->dmNormerAfgroeder.NormAfgroeder, "f_afg_afgroede", 2, "tbl_norm_afgroeder_v", 1000001},
        {&a.NormKommune, "f_kom_kommune", 1, "tbl_norm_kommune_l", 100000001},
        {&a.NormTekster, "f_tek_tekst", 2, "tbl_norm_tekster_v", 1000001},
        {&a.NormEnheder, "f_enh_enhed", 1, "tbl_norm_enheder_l", 100000001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        TClientDataSet& cds = c.table->cds;
        cds.ReadOnly = false; // the norm administrator's page
        cds.Open();
        const TDateTime before = Now();
        cds.Append();
        EXPECT_EQ(c.table->LevelField()->AsInteger(), c.level);
        // Date values count days, so 1.0 / 86400 is one second: the start may lie at most that far
        // before the moment taken ahead of Append.
        EXPECT_GE(cds.Fields(0).AsDateTime(), before - 1.0 / 86400);
        // The quotes and the Danish letters must come through the storing unchanged; unescaped
        // quotes would break an SQL text.
        cds.FieldByName(c.nameField).SetAsString("Ny 'række' æøå");
        // Of the four tables only the crops have this column, and a crop without a unit is refused
        // on post. For the others FindField gives null and the step is skipped.
        if (TField* unit = cds.FindField("f_afg_enh_id")) {
            unit->SetAsInteger(1);
        }
        cds.Post();
        // The id is there right after Post, before Store has sent the row to the database.
        EXPECT_EQ(c.table->IdField().AsInteger(), c.id);
        ASSERT_TRUE(c.table->Store());
        EXPECT_EQ(Counter(c.counter), std::to_string(c.id + 1));
        cds.Close();
        // Read by the new id straight from the table, after the dataset is closed, so a value that
        // only lived in the client dataset would not pass.
        EXPECT_EQ(Scalar("SELECT " + std::string(c.nameField) + " FROM " + c.table->Def().Table +
                         " WHERE f_" + c.table->Def().ColumnTag + "_id = " + std::to_string(c.id)),
                  "Ny 'række' æøå");
    }
}

TEST_F(NormTablesTest, APostIsRefusedWithItsMessageAndNothingIsStored) {
    ctx.TablesPageShown = true;
    TNormTable& afg = norms->dmNormerAfgroeder.NormAfgroeder;
    db.Execute("INSERT INTO tbl_norm_enheder (f_enh_id, f_enh_startdato, f_enh_niv_id, f_enh_enhed) VALUES "
               "(1, '2000-01-01 00:00:00', 1, 'kg')");
    afg.cds.Open();
    struct Case {
        std::function<void()> fill;
        std::string message;
    };
    // Each case leaves one thing wrong: the name is missing, the unit is missing, or both are
    // given but the end date 2004-04-30 is the day before the start date 2004-05-01.
    const Case cases[] = {
        {[&] { afg.cds.FieldByName("f_afg_enh_id").SetAsInteger(1); }, "Afgrøde navn skal udfyldes"},
        {[&] { afg.cds.FieldByName("f_afg_afgroede").SetAsString("Hvede"); }, "Enhed skal udfyldes"},
        {[&] {
             afg.cds.FieldByName("f_afg_afgroede").SetAsString("Hvede");
             afg.cds.FieldByName("f_afg_enh_id").SetAsInteger(1);
             afg.cds.FieldByName("f_afg_startdato").SetAsDateTime(D(2004, 5, 1));
             afg.cds.FieldByName("f_afg_slutdato").SetAsDateTime(D(2004, 4, 30));
         },
         "Slutdato ligger før startdato"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        afg.cds.Append();
        c.fill();
        try {
            afg.cds.Post();
            ADD_FAILURE() << "posted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // A refused post leaves the new row in the dataset, still being inserted. It is dropped
        // here so that the next case starts from an empty row.
        afg.cds.Cancel();
    }
    // No id was drawn for a refused row.
    EXPECT_EQ(Counter("tbl_norm_afgroeder_v"), "1000001");

    // A missing counter refuses the row instead of storing id 0.
    db.Execute("DELETE FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'tbl_norm_afgroeder_v'");
    // This row has both its name and its unit, so the missing counter is the only reason left to
    // refuse it.
    afg.cds.Append();
    afg.cds.FieldByName("f_afg_afgroede").SetAsString("Hvede");
    afg.cds.FieldByName("f_afg_enh_id").SetAsInteger(1);
    // The inner handler checks the message and throws the exception on, because the outer check
    // needs to see it leave the block.
    EXPECT_THROW(
        {
            try {
                afg.cds.Post();
            } catch (const EDatabaseError& e) {
                EXPECT_STREQ(e.what(),
                             "Der mangler en tæller for tabellen tbl_norm_afgroeder. Rækken er ikke gemt.");
                throw;
            }
        },
        EDatabaseError);
    afg.cds.Cancel();

    // A table of national rows does not take an adviser row.
    TNormTable& dep = norms->dmNormerAfgroeder.NormDeposition;
    dep.cds.ReadOnly = false;
    dep.cds.Open();
    dep.cds.Append();
    // A new row here starts at level 1, so the adviser level has to be set by hand to reach the
    // refusal.
    dep.LevelField()->SetAsInteger(2);
    EXPECT_THROW(dep.cds.Post(), EDatabaseError);
    dep.cds.Cancel();
    afg.cds.Close();
    dep.cds.Close();
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_norm_afgroeder"), "0");
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_norm_deposition"), "0");
}

TEST_F(NormTablesTest, TheLevelColumnIsLockedOnPostAndCancelAndOpenedForANewNationalRow) {
    ctx.TablesPageShown = true;
    TNormTable& afg = norms->dmNormerAfgroeder.NormAfgroeder;
    TField& lf = *afg.LevelLookupField();
    // Unlocking the column by hand first makes the check mean something: if it is locked
    // afterwards, the cancel must have locked it.
    lf.Tag = UnlockFieldTag(lf.Tag);
    afg.cds.Open();
    afg.cds.Append();
    afg.cds.Cancel();
    // The tag is the same in both checks, so the second argument alone opens a locked column.
    EXPECT_FALSE(NormLevelColumnEditable(lf.Tag, false));
    EXPECT_TRUE(NormLevelColumnEditable(lf.Tag, true));
    TNormTable& kom = norms->dmNormerAndet.NormKommune;
    kom.cds.ReadOnly = false;
    kom.cds.Open();
    kom.cds.Append();
    // Here the new row itself clears the lock, so the column is editable even with false as the
    // second argument, and nothing was unlocked by hand.
    EXPECT_TRUE(NormLevelColumnEditable(kom.LevelLookupField()->Tag, false));
    kom.cds.Cancel();
}

TEST_F(NormTablesTest, RightsFollowWorkLevelRoleAndRowLevel) {
    struct Case {
        const char* level;
        bool admin;
        bool declaredRO;
        int rowLevel;
        bool readOnly, edit, del, copy;
    };
    // Work level E without the administrator role makes the table read-only whatever the row. With
    // V or L a row of level 1 can only be copied, while a row of level 2 can also be edited and
    // deleted. A table declared read-only stops everyone but the administrator, who has full
    // rights in each case listed.
    const Case cases[] = {
        {"E", false, false, 1, true, false, false, false}, {"E", false, false, 2, true, false, false, false},
        {"E", true, false, 2, false, true, true, true},    {"V", false, false, 1, false, false, false, true},
        {"V", false, false, 2, false, true, true, true},   {"L", false, false, 1, false, false, false, true},
        {"L", false, true, 2, true, false, false, false},  {"L", true, false, 1, false, true, true, true},
        {"V", true, true, 1, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.admin ? " admin" : "") + " row " + std::to_string(c.rowLevel));
        const bool ro = NormTableReadOnly(c.level, c.admin, c.declaredRO);
        EXPECT_EQ(ro, c.readOnly);
        // The read-only result of the first function is fed into the second, so the row rights are
        // tested on top of the table right just as it was computed.
        const TNormRowRights r = NormRowRights(ro, true, c.rowLevel, c.admin);
        EXPECT_EQ(r.Editable, c.edit);
        EXPECT_EQ(r.DeleteEnabled, c.del);
        EXPECT_EQ(r.NewNormEnabled, c.copy);
    }
    // With no row level given, nothing marks the row as national, and a user who is not an
    // administrator may delete it in a writable table.
    EXPECT_TRUE(NormRowRights(false, false, std::nullopt, false).DeleteEnabled);
}

TEST_F(NormTablesTest, ANewNormCopiesTheRowIntoTheCopyLevelWithANewIdAndToday) {
    ctx.TablesPageShown = true;
    // The source is a national row, so the copy has to change its level as well as its id and
    // start date.
    db.Execute("INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, "
               "f_afg_enh_id,"
               " f_afg_prodgrennr, f_afg_referencetal) VALUES (17, '2000-01-01 00:00:00', 1, 'Vinterhvede', "
               "1, 210, 2.5)");
    db.Execute("INSERT INTO tbl_norm_deposition (f_dep_id, f_dep_startdato, f_dep_niv_id, f_dep_gruppenr, "
               "f_dep_kg_n_pr_ha) VALUES (5, '2000-01-01 00:00:00', 1, 3, 15)");
    TNormTable& afg = norms->dmNormerAfgroeder.NormAfgroeder;
    afg.cds.Open();
    // Leaves the dataset in insert state with the copied values filled in and the id empty; the
    // caller decides whether to post or cancel.
    NewNormFromCurrentRow(afg);
    EXPECT_EQ(afg.cds.State(), TDataSetState::dsInsert);
    EXPECT_EQ(afg.LevelField()->AsInteger(), 2);
    EXPECT_TRUE(afg.IdField().IsNull());
    // The bound only has to lie well after the source's start in 2000, to show that the date was
    // replaced and not copied.
    EXPECT_GT(afg.cds.FieldByName("f_afg_startdato").AsDateTime(), D(2020, 1, 1));
    EXPECT_EQ(afg.cds.FieldByName("f_afg_afgroede").AsString(), "Vinterhvede");
    EXPECT_EQ(afg.cds.FieldByName("f_afg_prodgrennr").AsInteger(), 210);
    EXPECT_DOUBLE_EQ(afg.cds.FieldByName("f_afg_referencetal").AsFloat(), 2.5);
    afg.cds.Post();
    // The empty id is filled on post from the level 2 counter, not from the one that numbers
    // national rows.
    EXPECT_EQ(afg.IdField().AsInteger(), 1000001);
    ASSERT_TRUE(afg.Store());
    afg.cds.Close();
    // Two rows of the same name: the source is still there beside its copy.
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_norm_afgroeder WHERE f_afg_afgroede = 'Vinterhvede'"), "2");

    // The administrator's copy of a deposition row is national; an unchanged copy he refuses
    // leaves the table as it was.
    TNormTable& dep = norms->dmNormerAfgroeder.NormDeposition;
    dep.cds.ReadOnly = false;
    dep.cds.Open();
    NewNormFromCurrentRow(dep);
    EXPECT_EQ(dep.LevelField()->AsInteger(), 1);
    EXPECT_EQ(dep.cds.FieldByName("f_dep_kg_n_pr_ha").AsInteger(), 15);
    dep.cds.Post();
    EXPECT_EQ(dep.IdField().AsInteger(), 100000001);
    // The current row is now the copy just posted, which is still pending. Cancelling the second
    // copy must drop that one alone, so Store writes the first and the ids end as 5 and 100000001.
    NewNormFromCurrentRow(dep);
    dep.cds.Cancel();
    ASSERT_TRUE(dep.Store());
    dep.cds.Close();
    EXPECT_EQ(Scalar("SELECT group_concat(f_dep_id) FROM tbl_norm_deposition"), "5,100000001");
}

TEST_F(NormTablesTest, UnitNamesAreCutToTenCharactersAndAnIdOutOfRangeStopsTheReading) {
    // The name of unit 9 has twelve letters. Each of them takes two bytes in UTF-8, so a cut after
    // ten bytes would leave five letters instead of the ten expected below.
    db.Execute("INSERT INTO tbl_norm_enheder (f_enh_id, f_enh_startdato, f_enh_niv_id, f_enh_enhed) VALUES "
               "(1, '2000-01-01 00:00:00', 1, 'kg'), (7, '2000-01-01 00:00:00', 1, 'FE'),"
               " (9, '2000-01-01 00:00:00', 2, 'æøåæøåæøåæøå')");
    // The period flag is not set here, so the session needs a period; the units start in 2000
    // without an end and so fall within it.
    ctx.CurrentPeriodStart = D(2004, 1, 1);
    ctx.CurrentPeriodEnd = D(2004, 12, 31);
    auto& a = norms->dmNormerAndet;
    a.LoadUnitNames();
    EXPECT_EQ(a.UnitNames[1], "kg");
    EXPECT_EQ(a.UnitNames[7], "FE");
    EXPECT_EQ(a.UnitNames[9], "æøåæøåæøåæ");
    // An id without a row reads as an empty name.
    EXPECT_EQ(a.UnitNames[2], "");
    db.Execute("INSERT INTO tbl_norm_enheder (f_enh_id, f_enh_startdato, f_enh_niv_id, f_enh_enhed) VALUES "
               "(1001, '2000-01-01 00:00:00', 1, 'for stor')");
    a.UnitNames[1].clear();
    // Id 1001 lies outside the range the names are kept for and ends the reading with an
    // exception. The dataset must be closed on that way out too, and the name of unit 7 is still
    // there afterwards.
    EXPECT_THROW(a.LoadUnitNames(), ERangeError);
    EXPECT_EQ(a.UnitNames[7], "FE");
    EXPECT_FALSE(a.cdsNormEnheder.Active());
}

TEST_F(NormTablesTest, ClosedTextsComeBackUnfiltered) {
    ctx.TablesPageShown = true;
    db.Execute(
        "INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_startdato, f_tek_niv_id, f_tek_teg_id, f_tek_tekst) "
        "VALUES"
        " (1, '2000-01-01 00:00:00', 1, 83, 'Herbicid'), (2, '2000-01-01 00:00:00', 1, 84, 'Bælgsæd')");
    TClientDataSet& texts = norms->dmNormerAndet.cdsNormTekster;
    texts.Open();
    // Keeps one of the two rows. The count of 2 after the reopening shows that the filter went
    // with the close and was not merely reported as off.
    texts.SetFilter("f_tek_teg_id = 83");
    texts.SetFiltered(true);
    EXPECT_EQ(texts.RecordCount(), 1);
    texts.Close();
    texts.Open();
    EXPECT_FALSE(texts.Filtered());
    EXPECT_EQ(texts.RecordCount(), 2);
}

TEST_F(NormTablesTest, CropProductFiguresFollowEachOther) {
    ctx.TablesPageShown = true;
    db.Execute("INSERT INTO tbl_norm_afgroedeprodukter (f_afp_id, f_afp_startdato, f_afp_niv_id, "
               "f_afp_afgroedeprodukt,"
               " f_afp_toerstofprocent, f_afp_gr_p_pr_kg_ts, f_afp_gr_protein_pr_kg_ts) VALUES"
               " (1, '2000-01-01 00:00:00', 1, 'Korn', 85, 20, 100)");
    TClientDataSet& afp = norms->dmNormerAfgroeder.NormAfgroedeprodukter.cds;
    afp.Open();
    // Looks the field up anew at each call, so each check sees the figures as they stand after the
    // latest change.
    auto v = [&](const char* name) { return afp.FieldByName(name).AsFloat(); };
    // With 85 percent dry matter, 20 per kg dry matter gives 20 * 85 / 100 = 17 per kg product,
    // and 20 g in a kg is 2 percent.
    EXPECT_DOUBLE_EQ(v("cf_afp_gr_p_pr_kg_vare"), 17);
    EXPECT_DOUBLE_EQ(v("cf_afp_pct_p_af_ts"), 2);
    afp.Edit();
    // Typing a calculated figure works backwards to the stored one: 8.5 * 100 / 85 = 10, from
    // which the percentage follows as 1.
    afp.FieldByName("cf_afp_gr_p_pr_kg_vare").SetAsFloat(8.5);
    EXPECT_DOUBLE_EQ(v("f_afp_gr_p_pr_kg_ts"), 10);
    EXPECT_DOUBLE_EQ(v("cf_afp_pct_p_af_ts"), 1);
    // The percentage is the other way in: 12 percent stores 120 per kg dry matter, and 120 * 85 /
    // 100 gives 102 per kg product.
    afp.FieldByName("cf_afp_pct_p_af_ts").SetAsFloat(12);
    EXPECT_DOUBLE_EQ(v("f_afp_gr_p_pr_kg_ts"), 120);
    EXPECT_DOUBLE_EQ(v("cf_afp_gr_p_pr_kg_vare"), 102);
    // A new dry-matter percentage leaves the stored contents alone and recalculates the product
    // figures: 100 * 90 / 100 = 90, which is 9 percent.
    afp.FieldByName("f_afp_toerstofprocent").SetAsFloat(90);
    EXPECT_DOUBLE_EQ(v("cf_afp_gr_protein_pr_kg_vare"), 90);
    EXPECT_DOUBLE_EQ(v("cf_afp_protein_pct_af_vare"), 9);
    // Typed per kg product without a dry-matter percentage: the stored content stays.
    afp.FieldByName("f_afp_toerstofprocent").Clear();
    afp.FieldByName("cf_afp_gr_p_pr_kg_vare").SetAsFloat(50);
    EXPECT_DOUBLE_EQ(v("f_afp_gr_p_pr_kg_ts"), 120);
    // Zero is tried as well as empty, since working back from the product figure divides by this
    // percentage.
    afp.FieldByName("f_afp_toerstofprocent").SetAsFloat(0);
    afp.FieldByName("cf_afp_gr_p_pr_kg_vare").SetAsFloat(40);
    EXPECT_DOUBLE_EQ(v("f_afp_gr_p_pr_kg_ts"), 120);
    afp.Cancel();
}

TEST_F(NormTablesTest, FeedFiguresFollowEachOtherAndTheCodeAndLotJoin) {
    ctx.TablesPageShown = true;
    db.Execute("INSERT INTO tbl_norm_fodermiddel (f_fdm_id, f_fdm_startdato, f_fdm_niv_id, f_fdm_fodermiddel,"
               " f_fdm_fodermiddelkode, f_fdm_partinr, f_fdm_toerstof_pct, f_fdm_protein_gr_pr_kg_ts,"
               " f_fdm_gr_p_pr_kg_ts) VALUES (1, '2000-01-01 00:00:00', 1, 'Byg', 101, 2, 87, 120, 4)");
    TClientDataSet& fdm = norms->dmNormerHusdyr.NormFodermiddel.cds;
    fdm.Open();
    auto v = [&](const char* name) { return fdm.FieldByName(name).AsFloat(); };
    // The product figures are 120 * 87 / 100 = 104.4 and 4 * 87 / 100 = 3.48; the shares of dry
    // matter are a tenth of the stored contents, 12 and 0.4.
    EXPECT_DOUBLE_EQ(v("cf_fdm_gr_N_pr_kg_vare"), 104.4);
    EXPECT_DOUBLE_EQ(v("cf_fdm_gr_pr_p_kg_vare"), 3.48);
    EXPECT_DOUBLE_EQ(v("cf_fdm_pct_N_af_ts"), 12);
    EXPECT_DOUBLE_EQ(v("cf_fdm_pct_p_af_ts"), 0.4);
    EXPECT_EQ(fdm.FieldByName("cf_fdm_kode_parti").AsString(), "101-2");
    fdm.Edit();
    // Emptying a calculated figure empties the stored one behind it, and the product figure turns
    // null too instead of showing 0.
    fdm.FieldByName("cf_fdm_pct_p_af_ts").Clear();
    EXPECT_TRUE(fdm.FieldByName("f_fdm_gr_p_pr_kg_ts").IsNull());
    EXPECT_TRUE(fdm.FieldByName("cf_fdm_gr_pr_p_kg_vare").IsNull());
    // The joined text follows the lot number during the edit, before any post.
    fdm.FieldByName("f_fdm_partinr").SetAsInteger(3);
    EXPECT_EQ(fdm.FieldByName("cf_fdm_kode_parti").AsString(), "101-3");
    fdm.Cancel();
}

TEST_F(NormTablesTest, ConstantsAndTargetFiguresAreLookedUp) {
    auto& crops = norms->dmNormerAfgroeder;
    // The table is still empty, and -1 is the answer when no row matches.
    EXPECT_EQ(crops.GlyphosatMaaltal(1), -1);
    db.Execute(
        "INSERT INTO tbl_norm_kvaelstoffiks_afgr_type (f_kvat_id, f_kvat_navn, f_kvat_k1, f_kvat_k2) VALUES"
        " (285, 'Kløvergræs', 0.75, 12), (273, 'Ærter', NULL, NULL)");
    db.Execute(
        "INSERT INTO tbl_norm_maaltal_glyphosatmidler (f_mgm_id, f_mgm_startdato, f_mgm_maaltal) VALUES"
        " (4, '2000-01-01 00:00:00', 1.25)");
    // The look-up above may have left the dataset open on the empty table; closing it makes the
    // next look-up read the row just inserted.
    crops.NormMaaltalGlyphosatmidler.cds.Close();
    EXPECT_DOUBLE_EQ(crops.GlyphosatMaaltal(4), 1.25);
    Variant k;
    // The second argument picks the constant, 1 for f_kvat_k1 and 2 for f_kvat_k2. A constant that
    // is NULL and an id that has no row both give 0, so a caller cannot tell them apart.
    crops.Beregningskonstant(285, 1, k);
    EXPECT_DOUBLE_EQ(k.AsFloat(), 0.75);
    crops.Beregningskonstant(273, 1, k);
    EXPECT_EQ(k.AsInt(), 0);
    crops.Beregningskonstant(999, 2, k);
    EXPECT_EQ(k.AsInt(), 0);
    // The look-ups must not leave the shared dataset narrowed to one id; both rows are still
    // visible.
    EXPECT_FALSE(crops.NormKvaelstoffiksAfgrType.cds.Filtered());
    EXPECT_EQ(crops.NormKvaelstoffiksAfgrType.cds.RecordCount(), 2);
}

TEST_F(NormTablesTest, NationalOnlyTablesOfTheLivestockAndSurplusNormsStartAtLevelOne) {
    ctx.TablesPageShown = true;
    TNormTable& hsasta = norms->dmNormerHusdyr.NormHusdyrartStaldsystem;
    hsasta.cds.ReadOnly = false;
    hsasta.cds.Open();
    hsasta.cds.Append();
    EXPECT_EQ(hsasta.LevelField()->AsInteger(), 1);
    const TDateTime start = hsasta.cds.FieldByName("f_hsasta_startdato").AsDateTime();
    // A date without a time of day is a whole number, so equality with its floor means the row
    // starts at midnight, where the crops of the earlier test start at the current time.
    EXPECT_EQ(start, std::floor(start));
    EXPECT_EQ(start, kv::Date());
    hsasta.cds.FieldByName("f_hsasta_sta_id").SetAsInteger(1);
    hsasta.cds.FieldByName("f_hsasta_hsa_id").SetAsInteger(1);
    hsasta.cds.Post();
    EXPECT_EQ(hsasta.IdField().AsInteger(), 100000001);
    // The counter is named after the table with _l added; the double name is the table's own name.
    EXPECT_EQ(Counter("tbl_norm_husdyrart_tbl_norm_staldsystem_l"), "100000002");
    hsasta.cds.Cancel();
    hsasta.cds.Close();

    // N surplus: level 1, and its crop look-up sees crops whatever their validity.
    ctx.TablesPageShown = false;
    ctx.CurrentPeriodStart = D(2004, 1, 1);
    ctx.CurrentPeriodEnd = D(2004, 12, 31);
    // The crop went out of use in 1990, so the 2004 period set above would hide it from an
    // ordinary reading, yet the surplus row points to it.
    db.Execute(
        "INSERT INTO tbl_norm_goednnorm_afgroede (f_gna_id, f_gna_startdato, f_gna_slutdato, f_gna_niv_id,"
        " f_gna_afgroede) VALUES (3, '1990-01-01 00:00:00', '1990-12-31 00:00:00', 1, 'Gammel afgrøde')");
    db.Execute(
        "INSERT INTO tbl_norm_kvaelstofoverskud (f_kvo_id, f_kvo_startdato, f_kvo_niv_id, f_kvo_gna_id, "
        "f_kvo_gdn_id) VALUES (8, '2000-01-01 00:00:00', 1, 3, 1)");
    TNormTable& kvo = norms->dmNormerAfgroeder.NormKvaelstofoverskud;
    kvo.SetPeriod(ctx.CurrentPeriodStart, ctx.CurrentPeriodEnd);
    kvo.cds.Open();
    // The name is found although the surplus table itself was opened for 2004.
    EXPECT_EQ(kvo.cds.FieldByName("lf_kvo_afgroede").AsString(), "Gammel afgrøde");
    kvo.cds.ReadOnly = false;
    kvo.cds.Append();
    EXPECT_EQ(kvo.LevelField()->AsInteger(), 1);
    kvo.cds.Cancel();
}

TEST_F(NormTablesTest, LookupsOfStableSystemsAndMunicipalitiesSeeTheRowsTheyNeed) {
    // The manure type is valid in 1990 only, while the stable system that points to it has no end
    // date and is still offered in 2004.
    db.Execute(
        "INSERT INTO tbl_norm_organisk_goedntype (f_org_id, f_org_startdato, f_org_slutdato, f_org_niv_id,"
        " f_org_goedning) VALUES (1, '1990-01-01 00:00:00', '1990-12-31 00:00:00', 1, 'Gylle fra 1990')");
    db.Execute("INSERT INTO tbl_norm_staldsystem (f_sta_id, f_sta_startdato, f_sta_niv_id, f_sta_staldsystem,"
               " f_sta_org_id) VALUES (1, '1990-01-01 00:00:00', 1, 'Spaltegulv', 1)");
    db.Execute("INSERT INTO tbl_norm_deposition (f_dep_id, f_dep_startdato, f_dep_slutdato, f_dep_niv_id, "
               "f_dep_gruppenr) VALUES (5, '1990-01-01 00:00:00', '1990-12-31 00:00:00', 1, 3)");
    db.Execute(
        "INSERT INTO tbl_norm_kommune (f_kom_id, f_kom_startdato, f_kom_niv_id, f_kom_kommune, f_kom_dep_id)"
        " VALUES (1, '1990-01-01 00:00:00', 1, 'Viborg', 5)");
    ctx.CurrentPeriodStart = D(2004, 1, 1);
    ctx.CurrentPeriodEnd = D(2004, 12, 31);
    TNormTable& sta = norms->dmNormerHusdyr.NormStaldsystem;
    TNormTable& org = norms->dmNormerHusdyr.NormOrganiskGoedning;
    org.SetPeriod(ctx.CurrentPeriodStart, ctx.CurrentPeriodEnd);
    sta.SetPeriod(ctx.CurrentPeriodStart, ctx.CurrentPeriodEnd);
    sta.cds.Open();
    // The look-up dataset follows the period here, so the key finds no row and the name is empty.
    EXPECT_EQ(sta.cds.FieldByName("lf_sta_husdyrgoedning").AsString(), "");
    // Closing the stable systems also closes their look-ups, so the next opening reads the manure
    // types again, this time with LivestockOpening set.
    sta.cds.Close();
    norms->dmNormerHusdyr.LivestockOpening = true;
    sta.cds.Open();
    EXPECT_EQ(sta.cds.FieldByName("lf_sta_husdyrgoedning").AsString(), "Gylle fra 1990");
    sta.cds.Close();

    TNormTable& kom = norms->dmNormerAndet.NormKommune;
    ctx.TablesPageShown = true;
    kom.cds.Open();
    // The look-up shows the group number 3 of the deposition row, not its key 5.
    EXPECT_EQ(kom.cds.FieldByName("lf_kom_deposition").AsInteger(), 3);
    kom.cds.Close();
    // The deposition table belongs to the crop module, yet closing the municipalities in the other
    // module closes it.
    EXPECT_FALSE(norms->dmNormerAfgroeder.NormDeposition.cds.Active());
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// Unlike the fixture, which makes the modules in one go, this test goes through the application's
// slots as the program does.
TEST(NormFactoriesTest, TheProgramMakesTheModulesInItsOrderAndWiresThem) {
    kvtest::TempFolder dir{"kv_normfactories_"};
    std::string error;
    ASSERT_TRUE(CreateEvDatabase(EvDatabase::Norm, dir / "Ev_NORM.MDB", error)) << error;
    TDAODatabase db{"dbEvNormer"};
    db.DatabaseName = dir / "Ev_NORM.MDB";
    db.Open();
    // The factories hand out references to the database and this session, so both are declared
    // before the application and outlive it.
    TEvSession session;
    session.TablesPageShown = true;
    TEvApplication app;
    SetNormFactories(
        app, [&db](TEvApplication&) -> TDAODatabase& { return db; },
        [&session](TEvApplication&) -> TEvSession& { return session; });
    // Creates the slots in order up to the one named; the norm modules checked below must be among
    // those made by then.
    app.CreateUpTo(EvSlot::dmGrundoplysninger);
    ASSERT_NE(app.As<TdmNormerHusdyr>(EvSlot::dmNormerHusdyr), nullptr);
    // Comparing addresses shows that both ways lead to the same module and that no second set was
    // made.
    EXPECT_EQ(&NormModulesOf(app).dmNormerAfgroeder, app.As<TdmNormerAfgroeder>(EvSlot::dmNormerAfgroeder));
    TdmNormerAndet* andet = app.As<TdmNormerAndet>(EvSlot::dmNormerAndet);
    ASSERT_NE(andet, nullptr);
    db.Execute(
        "INSERT INTO tbl_norm_deposition (f_dep_id, f_dep_startdato, f_dep_niv_id, f_dep_gruppenr) VALUES"
        " (5, '2000-01-01 00:00:00', 1, 4);"
        "INSERT INTO tbl_norm_kommune (f_kom_id, f_kom_startdato, f_kom_niv_id, f_kom_kommune, f_kom_dep_id)"
        " VALUES (1, '2000-01-01 00:00:00', 1, 'Viborg', 5)");
    andet->cdsNormKommune.Open();
    // The municipality's key 5 is resolved through the deposition table of the crop module, so the
    // value 4 appears only when the factories have connected the two modules.
    EXPECT_EQ(andet->cdsNormKommune.FieldByName("lf_kom_deposition").AsInteger(), 4);
    andet->cdsNormKommune.Close();
}

} // namespace
} // namespace kv
