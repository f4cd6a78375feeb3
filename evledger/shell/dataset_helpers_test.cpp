/*
 * Tests the dataset helpers against real objects: the counter and period tests run on a small
 * SQLite norm database in a temporary folder, the record and field tests on a dataset in memory.
 * The fixture builds the file through a plain SQLite connection and then opens it through
 * TDAODatabase, as the helpers expect. Counter reads a stored value back, so that a test sees what
 * was written and not just what was returned.
 */
#include "evledger/shell/dataset_helpers.h"

#include <gtest/gtest.h>

#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"
#include "platform/sqlite/sqlite_database.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

class NormDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // The inner block ends this connection before db opens the same file.
            SqliteDatabase file(dir / "Ev_NORM.MDB", SqliteOpenMode::Create, 1000);
            file.Exec("CREATE TABLE tbl_norm_diverse (f_div_id INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " f_div_beskrivelse varchar(50), f_div_vaerdi varchar(50));"
                    "INSERT INTO tbl_norm_diverse (f_div_beskrivelse, f_div_vaerdi) VALUES"
                    " ('tbl_norm_enheder_v', '1000001'), ('tbl_norm_aeg_l', 'abc');"
                    "CREATE TABLE tbl_norm_enheder (f_enh_id INTEGER PRIMARY KEY, f_enh_niv_id INTEGER,"
                    " f_enh_startdato DATETIME, f_enh_slutdato DATETIME);"
                    "INSERT INTO tbl_norm_enheder VALUES (1, 1, '1990-01-01 00:00:00', NULL),"
                    " (2, 2, '2030-01-01 00:00:00', NULL);");
        }
        db.DatabaseName = dir / "Ev_NORM.MDB";
        db.Open();
    }
    // Gives the stored text of a counter, or "<ingen>" when no row has the name. The comparison is
    // case-sensitive here, unlike in NextNormId.
    std::string Counter(const std::string& name) {
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL("SELECT f_div_vaerdi FROM tbl_norm_diverse WHERE f_div_beskrivelse = :n");
        q.ParamByName("n").SetAsString(name);
        q.Open();
        return q.IsEmpty() ? "<ingen>" : q.FieldByName("f_div_vaerdi").AsString();
    }
    // Declared before db and so destroyed after it: the database object is gone before the folder
    // is.
    kvtest::TempFolder dir{"kv_ev_helpers_"};
    TDAODatabase db{"dbEvNormer"};
};

TEST_F(NormDbTest, NextNormIdDrawsAndAdvancesTheCounterAtOnce) {
    // The upper-case name checks that the counter row is found whatever the case.
    EXPECT_EQ(NextNormId(db, "TBL_NORM_ENHEDER_V"), 1000001);
    EXPECT_EQ(Counter("tbl_norm_enheder_v"), "1000002");
    EXPECT_FALSE(db.InTransaction());
    // A second program on the file draws the next id, never the same.
    TDAODatabase other;
    other.DatabaseName = db.DatabaseName;
    other.Open();
    EXPECT_EQ(NextNormId(other, "tbl_norm_enheder_v"), 1000002);
    EXPECT_EQ(NextNormId(db, "tbl_norm_ukendt_v"), 0);
    EXPECT_EQ(Counter("tbl_norm_ukendt_v"), "<ingen>");
    // The counter holds 'abc', so the draw throws; the two checks after it show that the text is
    // unchanged and the transaction ended.
    EXPECT_THROW(NextNormId(db, "tbl_norm_aeg_l"), EDatabaseError);
    EXPECT_EQ(Counter("tbl_norm_aeg_l"), "abc");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(NormDbTest, OpenNormQueryOpensEveryValidityWithoutAPeriod) {
    TDAOQuery q("qryNormEnheder");
    q.SetDatabase(&db);
    q.SetSQL("SELECT * FROM tbl_norm_enheder WHERE f_enh_startdato <= :par_periode_slutdato AND "
             "(f_enh_slutdato IS NULL OR f_enh_slutdato >= :par_periode_startdato)");
    // Neither parameter has been set, so both are NULL and the period is widened to take in the
    // row that starts in 2030.
    OpenNormQuery(q, false);
    EXPECT_EQ(q.RecordCount(), 2);
    // The tolerance of one day covers the time that passes between the two calls of Now.
    EXPECT_NEAR(q.ParamByName("par_periode_slutdato").Value.AsDateTime() - Now(), 365000, 1);
    EXPECT_NEAR(Now() - q.ParamByName("par_periode_startdato").Value.AsDateTime(), 365000, 1);
    q.ParamByName("par_periode_startdato").SetAsDateTime(EncodeDate(2025, 1, 1));
    q.ParamByName("par_periode_slutdato").SetAsDateTime(EncodeDate(2025, 12, 31));
    OpenNormQuery(q, false);
    // With 2025 as the period, the row starting in 2030 begins after its end and drops out; the
    // open-ended row from 1990 stays.
    EXPECT_EQ(q.RecordCount(), 1);
    OpenNormQuery(q, true); // the tables banner shows every row
    EXPECT_EQ(q.RecordCount(), 2);
    q.ParamByName("par_periode_startdato").SetAsDateTime(0);
    q.ParamByName("par_periode_slutdato").SetAsDateTime(0);
    OpenNormQuery(q, false);
    EXPECT_EQ(q.RecordCount(), 2);

    // The relaxed search ignores blanks and case, while the exact one below fails on the capitals
    // alone.
    EXPECT_EQ(FindQueryParam(q, " PAR_periode_slutdato ", 0), q.Params.FindParam("par_periode_slutdato"));
    EXPECT_EQ(FindQueryParam(q, "PAR_periode_slutdato", 1), nullptr);
    EXPECT_EQ(FindQueryParam(q, "par_periode_slutdato", 1), q.Params.FindParam("par_periode_slutdato"));
}

TEST(DatasetHelpersTest, FindRecNoAndFindFieldBySuffix) {
    TClientDataSet ds;
    ds.AddField<TIntegerField>("f_enh_id");
    TField& niv = ds.AddField<TIntegerField>("f_enh_niv_id");
    ds.CreateDataSet();
    // The ids differ from the record numbers, so finding 7 must give 2, its position, and not the
    // value itself.
    for (int i : {5, 7, 9}) {
        ds.Append();
        ds.FieldByName("f_enh_id").SetAsInteger(i);
        ds.Post();
    }
    EXPECT_EQ(FindRecNo(ds, "f_enh_id", Variant::Int(7)), 2);
    EXPECT_EQ(FindRecNo(ds, "f_enh_id", Variant::Int(8)), 0);
    EXPECT_EQ(FindFieldBySuffix("_NIV_ID", ds), &niv);
    EXPECT_EQ(FindFieldBySuffix("_per_id", ds), nullptr);
}

} // namespace
} // namespace kv
