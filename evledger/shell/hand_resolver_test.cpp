/*
 * Drives client edits through a query, a provider and a client dataset against a real SQLite file,
 * and checks what the hand resolver leaves in the tables. A test changes the client, calls
 * ApplyUpdates and then reads the table back with a separate query, so the result does not lean on
 * the client's own copy. Records that fail show up twice: in the number ApplyUpdates returns and
 * in the texts gathered by the reconcile handler. The main chain selects period 1 only, so the row
 * of period 2 reveals a write that strays.
 */
#include "evledger/shell/hand_resolver.h"

#include <gtest/gtest.h>

#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/sqlite/sqlite_database.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// One registration area's chain on a real file: query, provider with the hand resolver, client.
class ResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // The block ends this connection's lifetime before the DAO database opens the same
            // file.
            SqliteDatabase db(dir / "Ev.MDB", SqliteOpenMode::Create, 1000);
            // AUTOINCREMENT makes SQLite remember the highest key ever given out, which the test
            // of key reuse depends on.
            db.Exec("CREATE TABLE tbl_forbrug_el_detail (f_eed_id INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " f_eed_per_id INTEGER, f_eed_elmaaler varchar(50) COLLATE NOCASE, f_eed_elforbrug_registr_kwh INTEGER);"
                    "INSERT INTO tbl_forbrug_el_detail VALUES (1, 1, 'Stald', 1000), (2, 1, 'Hus', 200),"
                    " (3, 2, 'Anden periode', 5);"
                    "CREATE TABLE tbl_norm_enheder (f_enh_id INTEGER PRIMARY KEY AUTOINCREMENT, f_enh_tekst varchar(50),"
                    " f_enh_niv_id INTEGER);"
                    "INSERT INTO tbl_norm_enheder VALUES (1000004, 'kg', 2), (1000005, 'hkg', 2), (100000001, 't', 1);");
        }
        database.DatabaseName = dir / "Ev.MDB";
        database.Open();
        Chain(qry, prv, cds, "SELECT * FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :par_per_id");
        // With the value 1 the client holds rows 1 and 2; row 3 belongs to period 2 and stays out
        // of its reach.
        cds.Params.CreateParam(TFieldType::ftInteger, "par_per_id").SetAsInteger(1);
        TField& id = cds.AddField<TAutoIncField>("f_eed_id");
        id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
        id.Visible = false;
        cds.AddField<TIntegerField>("f_eed_per_id");
        cds.AddField<TStringField>("f_eed_elmaaler", 50);
        cds.AddField<TIntegerField>("f_eed_elforbrug_registr_kwh");
        // Only the text is kept; the action argument is left as it came, so the handler does not
        // influence what happens to the failed record.
        cds.OnReconcileError = [this](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction&) {
            errors.push_back(e.what());
        };
        cds.Open();
    }
    // The handlers capture q and c by reference, so both must live as long as the provider can
    // still call them.
    void Chain(TDAOQuery& q, TDataSetProvider& p, TClientDataSet& c, const std::string& sql) {
        q.SetDatabase(&database);
        q.SetSQL(sql);
        p.DataSet = &q;
        p.OnUpdateData = [&q, &c](TDataSetProvider&, TClientDataSet&) { FilterSourceOnKey(q, c); };
        // The event passes the kind before the applied flag, ApplyUpdateRecord takes them the
        // other way round.
        p.BeforeUpdateRecord = [](TDataSetProvider& s, TDataSet& src, TClientDataSet& d, TUpdateKind k, bool& a) {
            ApplyUpdateRecord(s, src, d, a, k);
        };
        c.SetProvider(&p);
    }
    // Folds a table into one string in key order. NULL is written as '-', because joining a NULL
    // with || gives NULL and group_concat would then drop the whole row. Any name but the default
    // reads tbl_norm_enheder.
    std::string Rows(const std::string& table = "tbl_forbrug_el_detail") {
        TDAOQuery q;
        q.SetDatabase(&database);
        q.SetSQL("SELECT group_concat(r, ';') AS alle FROM (SELECT " +
                 std::string(table == "tbl_forbrug_el_detail"
                                 ? "f_eed_id || ',' || f_eed_per_id || ',' || ifnull(f_eed_elmaaler, '-') || ',' || "
                                   "ifnull(f_eed_elforbrug_registr_kwh, '-') AS r FROM tbl_forbrug_el_detail ORDER BY f_eed_id"
                                 : "f_enh_id || ',' || f_enh_tekst AS r FROM tbl_norm_enheder ORDER BY f_enh_id") +
                 ")");
        q.Open();
        return q.FieldByName("alle").AsString();
    }
    // Leaves f_eed_id unset so that the database has to supply the key. It only posts; the caller
    // applies.
    void AddLine(const char* meter, int kwh) {
        cds.Append();
        cds.FieldByName("f_eed_per_id").SetAsInteger(1);
        cds.FieldByName("f_eed_elmaaler").SetAsString(meter);
        cds.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(kwh);
        cds.Post();
    }
    kvtest::TempFolder dir{"kv_resolver_"};
    TDAODatabase database{"dbEvEjendom"};
    TDAOQuery qry{"qryEnergiElDetail"};
    TDataSetProvider prv{"prvEnergiElDetail"};
    TClientDataSet cds{"cdsEnergiElDetail"};
    std::vector<std::string> errors;
};

TEST_F(ResolverTest, ANullKeyGetsTheDatabasesKeyAndADeletedHighestKeyIsNotReused) {
    AddLine("Ny", 7);
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_EQ(cds.FieldByName("f_eed_id").AsInteger(), 4); // in the client record too
    EXPECT_EQ(Rows(), "1,1,Stald,1000;2,1,Hus,200;3,2,Anden periode,5;4,1,Ny,7");
    // Relies on the current record still being the added one, so row 4 is deleted, the highest key
    // in the table.
    cds.Delete();
    ASSERT_EQ(cds.ApplyUpdates(-1), 0);
    AddLine("Igen", 8);
    ASSERT_EQ(cds.ApplyUpdates(-1), 0);
    // The key after the deleted 4 is 5. Without AUTOINCREMENT SQLite would take the highest
    // remaining key, 3, plus one and give 4 again.
    EXPECT_EQ(cds.FieldByName("f_eed_id").AsInteger(), 5);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResolverTest, EveryPostIsStoredAtOnceAndTheRefreshStaysOnTheRow) {
    // The registration pattern: AfterPost applies with no error limit and refreshes; BeforeClose
    // applies what is still pending with a limit of 0.
    cds.AfterPost = [](TDataSet& ds) {
        auto& c = static_cast<TClientDataSet&>(ds);
        c.ApplyUpdates(-1);
        c.Refresh();
    };
    cds.BeforeClose = [](TDataSet& ds) { static_cast<TClientDataSet&>(ds).ApplyUpdates(0); };
    cds.Last();
    // Insert places the record before the last one, but after the refresh the rows come as 1, 2,
    // 4, so RecNo 3 below means the cursor followed the record and not its old position.
    cds.Insert();
    cds.FieldByName("f_eed_per_id").SetAsInteger(1);
    // The quotes would end an SQL literal early if the value were pasted into a statement
    // unescaped. The kWh field is left unset and comes out as '-'.
    cds.FieldByName("f_eed_elmaaler").SetAsString("Værksted 'nord'");
    cds.Post();
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(cds.RecNo(), 3);
    EXPECT_EQ(cds.FieldByName("f_eed_id").AsInteger(), 4);
    cds.First();
    cds.Edit();
    cds.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(1100);
    cds.Post();
    EXPECT_EQ(cds.RecNo(), 1);
    cds.Next();
    cds.Edit();
    cds.FieldByName("f_eed_elmaaler").SetAsString("Hus og have");
    // Without AfterPost the change stays pending, so only BeforeClose can bring it to the table.
    cds.AfterPost = nullptr;
    cds.Post();
    cds.Close();
    EXPECT_EQ(Rows(), "1,1,Stald,1100;2,1,Hus og have,200;3,2,Anden periode,5;4,1,Værksted 'nord',-");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResolverTest, AModifyMakesEveryNonKeyFieldEqualTheClientsOnTheKeysRowOnly) {
    // Another program changed the meter name; the client changes only the figure.
    database.Execute("UPDATE tbl_forbrug_el_detail SET f_eed_elmaaler = 'Ændret andetsteds' WHERE f_eed_id = 2");
    // A filter that lands on the wrong row must not send the write there.
    prv.OnUpdateData = [this](TDataSetProvider&, TClientDataSet&) {
        // Points at row 1 while the client edits row 2, so a resolver that trusted the filtered
        // position would overwrite 'Stald'.
        qry.SetFilter("f_eed_id = 1");
        qry.SetFiltered(true);
    };
    cds.Last();
    cds.Edit();
    cds.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(250);
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    // Row 2 has 'Hus' again, since the client's unchanged name is written along with the new
    // figure 250. The filter must also be gone afterwards, as the next two checks show.
    EXPECT_EQ(Rows(), "1,1,Stald,1000;2,1,Hus,250;3,2,Anden periode,5");
    EXPECT_FALSE(qry.Filtered());
    EXPECT_EQ(qry.Filter(), "");
}

TEST_F(ResolverTest, AWriteReachingNoRowFailsAndChangesNothing) {
    database.Execute("DELETE FROM tbl_forbrug_el_detail WHERE f_eed_id = 2");
    cds.Last();
    cds.Edit();
    cds.FieldByName("f_eed_elmaaler").SetAsString("Væk");
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("f_eed_id = 2 findes ikke"), std::string::npos) << errors[0];
    // The failed change stays pending in the client.
    EXPECT_EQ(cds.ChangeCount(), 1);

    // Drops the failed edit, so the delete is the only change in the second apply.
    cds.CancelUpdates();
    cds.Last();
    cds.Delete();
    errors.clear();
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with start 0 matches at the beginning only, so this tests the prefix of the text.
    EXPECT_EQ(errors[0].rfind("Der opstod en fejl ved delete af record!\r\nFEJL: ", 0), 0u) << errors[0];
    EXPECT_EQ(Rows(), "1,1,Stald,1000;3,2,Anden periode,5");
}

TEST_F(ResolverTest, AnInsertNamingAFieldTheSourceLacksFailsWithItsText) {
    AddLine("Ny", 1);
    // The source loses two columns after the client has opened with them, so the insert carries
    // fields the query no longer has.
    qry.SetSQL("SELECT f_eed_id, f_eed_per_id FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :par_per_id");
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Felt: f_eed_elmaaler mangler i qryEnergiElDetail\r\nFEJL: ", 0), 0u) << errors[0];
    EXPECT_EQ(Rows(), "1,1,Stald,1000;2,1,Hus,200;3,2,Anden periode,5");
}

TEST_F(ResolverTest, ANormRowKeepsTheClientsKeyAndDeletingItRemovesExactlyThatRow) {
    TDAOQuery nq("qryNormEnheder");
    TDataSetProvider np("prvNormEnheder");
    TClientDataSet nc("cdsNormEnheder");
    Chain(nq, np, nc, "SELECT * FROM tbl_norm_enheder");
    nc.Open();
    nc.Append();
    // The given key must win: the highest key is 100000001, so a generated one would have been
    // 100000002.
    nc.FieldByName("f_enh_id").SetAsInteger(1000006);
    nc.FieldByName("f_enh_tekst").SetAsString("stk");
    nc.FieldByName("f_enh_niv_id").SetAsInteger(2);
    nc.Post();
    ASSERT_EQ(nc.ApplyUpdates(0), 0);
    ASSERT_TRUE(nc.Locate("f_enh_id", {Variant::Int(1000005)}));
    nc.Delete();
    ASSERT_EQ(nc.ApplyUpdates(0), 0);
    EXPECT_EQ(Rows("tbl_norm_enheder"), "1000004,kg;1000006,stk;100000001,t");
}

TEST_F(ResolverTest, ARecordWithoutAKeyValueFailsTheApply) {
    // INT PRIMARY KEY, unlike INTEGER PRIMARY KEY, is no alias of the rowid in SQLite and accepts
    // NULL, which is how a row without a key value can exist. NULL sorts first, so First lands on
    // it.
    database.Execute("CREATE TABLE tbl_uden (f_id INT PRIMARY KEY, f_tekst TEXT);"
                     "INSERT INTO tbl_uden VALUES (NULL, 'uden nøgle'), (1, 'en');");
    TDAOQuery q("qryUden");
    TDataSetProvider p("prvUden");
    TClientDataSet c("cdsUden");
    Chain(q, p, c, "SELECT * FROM tbl_uden ORDER BY f_id");
    std::vector<std::string> seen;
    c.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction&) {
        seen.push_back(e.what());
    };
    c.Open();
    c.First();
    ASSERT_TRUE(c.FieldByName("f_id").IsNull());
    c.Edit();
    c.FieldByName("f_tekst").SetAsString("rettet");
    c.Post();
    EXPECT_EQ(c.ApplyUpdates(-1), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("ingen værdi i nøglefeltet f_id"), std::string::npos) << seen[0];
    TDAOQuery check;
    check.SetDatabase(&database);
    check.SetSQL("SELECT group_concat(f_tekst, ',') AS alle FROM tbl_uden");
    check.Open();
    EXPECT_EQ(check.FieldByName("alle").AsString(), "uden nøgle,en");
}

} // namespace
} // namespace kv
