// The structure helpers on each backend.
#include "datalayer/odbc/db_structure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/odbc/odbc_backend_fixture.h"
#include "datalayer/odbc/odbc_transaction.h"

namespace kv::test {
namespace {

// Runs the structure helpers against a real connection and checks both the resulting tables and
// the reported texts. The fixture replaces the default reporter with one that collects texts in
// reports, while error boxes land in boxes, so a test can tell a helper's own report from an ODBC
// error shown by the layer.
class DbStructure : public ConnectedBackendTest {
protected:
    void SetUp() override {
        ConnectedBackendTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it must be asked about
        // here before db is used.
        if (IsSkipped())
            return;
        layer.Catalogue = TCatalogueGeneration{TSchemaGeneration::Gen4};
        structure = std::make_unique<TDbStructure>(*db, "WMT_tilDB");
        structure->Report = [this](const std::string& text, int level) {
            // The level leads the text, so an error is expected as "3 FEJL:     ...".
            reports.push_back(std::to_string(level) + " " + text);
        };
    }
    std::unique_ptr<TDbStructure> structure;
    std::vector<std::string> reports;
};

TEST_F(DbStructure, AColumnIsAddedWithItsDefaultAndAnExistingOneIsNoError) {
    Exec("create table KV_T (A integer)");
    Exec("insert into KV_T (A) values (1)");
    {
        // The three calls share one transaction, so an ALTER that failed and rolled it back on
        // PostgreSQL would show as missing columns below.
        TODBCTransaction transaction(*db);
        EXPECT_TRUE(structure->addColumnWithDefault("KV_T", "B", "LONG", "-99"));
        // The column exists by now, yet its UPDATE runs, and -99 becomes 7.
        EXPECT_TRUE(structure->addColumnWithDefault("KV_T", "B", "LONG", "7"));
        // The default is the column A, which holds 1, so C reads back as 1.0.
        EXPECT_TRUE(structure->addColumnWithDefault("KV_T", "C", "DOUBLE", "A"));
        EXPECT_TRUE(transaction.Commit());
    }
    int32_t b = 0;
    double c = 0;
    TDynSQL query("q", *db);
    query.AddColumn("b", &b, 'I');
    query.AddColumn("c", &c, 'R');
    query.Execute("select B, C from KV_T");
    EXPECT_EQ(b, 7);
    EXPECT_EQ(c, 1.0);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(boxes.empty());

    // Both the ALTER and the UPDATE fail on the missing table, but one report comes out.
    EXPECT_FALSE(structure->addColumnWithDefault("KV_NONE", "B", "LONG", "1"));
    EXPECT_EQ(reports, std::vector<std::string>{"3 FEJL:     Kunne ikke udvide KV_NONE"});
    EXPECT_TRUE(boxes.empty()) << "the errors of the statements themselves are not shown";
    EXPECT_TRUE(layer.ShowODBCErrors && layer.RaiseODBCErrors);
}

TEST_F(DbStructure, ColumnsAndIndexesAreDroppedOrReported) {
    Exec("create table KV_T (A integer, B integer)");
    Exec("create index KV_T_I1 on KV_T (A)");
    EXPECT_TRUE(structure->dropConstraint("KV_T", "KV_T_I1"));
    EXPECT_TRUE(structure->dropColumn("KV_T", "B"));
    // The column went with the call before, so this drop fails and gives the one report expected
    // below.
    EXPECT_FALSE(structure->dropColumn("KV_T", "B"));
    EXPECT_EQ(reports, std::vector<std::string>{"3 FEJL:     Kunne ikke slette B i KV_T"});
}

TEST_F(DbStructure, ATableIsMadeAnewEvenWhenItWasMissing) {
    EXPECT_TRUE(structure->RecreateTable(LK_EJENDOM));
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(boxes.empty());
    Exec("insert into LK_EJENDOM (L2EJD_OPLNR) values (1)");
    EXPECT_TRUE(structure->RecreateTable(LK_EJENDOM));
    // The row inserted above is gone, since recreating a table drops it first.
    EXPECT_EQ(Rows(LK_EJENDOM), 0);
}

TEST_F(DbStructure, TheTableMapHasOneEntryPerCatalogueTableAndMovesMappedRows) {
    EXPECT_EQ(structure->TableMap.size(), static_cast<size_t>(ODBCTableCount));
    EXPECT_TRUE(structure->MoveMappedTables()) << "the identity map moves nothing";

    // LK_GDNLAGER and LK_HUSDYRHOLD have the same layout: the rows of one move into the other.
    ODBCSTMT create(*db);
    // Only the source table is made here; the move creates the target itself.
    create.SQLCreateTable(LK_GDNLAGER);
    Exec("insert into LK_GDNLAGER (L2GDL_OPLNR, L2GDL_HOSTAAR, L2GDL_EJENDOM_ID, L2GDL_GDNLAGER_ID, "
         "L2GDL_LAGER_LBNR, "
         "L2GDL_LAGERID) values (12, 2003, 'M', 5, 1, 12030101)");
    Exec("insert into LK_GDNLAGER (L2GDL_OPLNR, L2GDL_HOSTAAR, L2GDL_EJENDOM_ID, L2GDL_GDNLAGER_ID, "
         "L2GDL_LAGER_LBNR, "
         "L2GDL_LAGERID) values (12, 2003, 'M', 6, 2, 12030102)");
    // The index is the target and the value is the table that holds the rows now.
    structure->TableMap[LK_HUSDYRHOLD] = LK_GDNLAGER;
    EXPECT_TRUE(structure->MoveMappedTables());
    EXPECT_EQ(structure->TableMap[LK_HUSDYRHOLD], LK_HUSDYRHOLD);
    // Checks the second row, which the copy inserts by re-executing the bound statement: its 6 and
    // 12030102 must arrive, not the first row's 5 and 12030101.
    EXPECT_EQ(Rows(LK_HUSDYRHOLD, "where L2HDH_HUSDYRHOLD_ID = 6 and L2HDH_HUSDID = 12030102"), 1);
    EXPECT_EQ(Rows(LK_HUSDYRHOLD), 2);
    // The probe is meant to fail, so the switches are turned off by hand and set back before the
    // expectation.
    layer.RaiseODBCErrors = false;
    layer.ShowODBCErrors = false;
    ODBCSTMT probe(*db);
    probe.SQLExecDirect("select count(*) from LK_GDNLAGER");
    layer.RaiseODBCErrors = true;
    layer.ShowODBCErrors = true;
    EXPECT_FALSE(probe.Succeeded()) << "the moved table is dropped";
}

// Access would return these words unchanged, so the expectations are those of the other backends.
TEST_F(DbStructure, TypesAreWrittenInTheConnectionsDialect) {
    EXPECT_EQ(structure->ColumnType("LONG"), "integer");
    EXPECT_EQ(structure->ColumnType("DOUBLE"), "double precision");
    EXPECT_EQ(structure->ColumnType("CHAR(18)"), "CHAR(18)");
}

} // namespace
} // namespace kv::test
