// The code-table refresh and the re-creation of the target's tables, on the backends.
#include <algorithm>
#include <cstring>

#include "platform/code_page.h"

#include "datalayer/general/kv_exceptions.h"
#include "fieldplan/ravn/ravn_fixture.h"
#include "fieldplan/ravn/ravn_table_creator.h"

namespace kv::test {
namespace {

// Fixture for tests that change the code tables or remake the target. It adds to the database
// fixture a way to put code rows in, to read them back as text, and to answer the conversion's
// questions while keeping what was asked.
class TargetMaintenance : public RavnDatabaseTest {
protected:
    // Relies on the code tables beginning with a four-byte code and then an 81-byte name.
    // InitRecord comes first because it fills the whole record and would wipe the code and name.
    // The ASSERT leaves only this helper, so the calling test goes on after a failed insert.
    void PutCode(ODBCdbCl& db, ODBCTableNo table, int32_t code, const char* name) {
        std::vector<uint8_t> rec(static_cast<size_t>(layer.Catalogue.RecordSize(table)));
        InitRecord(layer.Catalogue, table, rec.data());
        std::memcpy(rec.data(), &code, sizeof code);
        PutFieldText(reinterpret_cast<char*>(rec.data() + 4), 81, name);
        ODBCSTMT stmt(db);
        stmt.SQLInsert(table, rec.data());
        ASSERT_TRUE(stmt.Succeeded());
    }

    // Gives one "code name" string per row in code order. Execute already delivers the first row
    // into the bound variables, hence the loop body runs before the first Fetch. The text is
    // converted from code page 1252 so that it can be compared with the UTF-8 literals.
    std::vector<std::string> Codes(ODBCTableNo table, const char* code, const char* name) {
        std::vector<std::string> out;
        int32_t c = 0;
        char text[81] = {};
        TDynSQL query("codes", Target());
        query.AddColumn("c", &c, 'I');
        query.AddColumn("t", text, 'C', 80);
        for (RETCODE rc = query.Execute(std::string("select ") + code + ", " + name + " from " +
                                        ODBCTableNames[table] + " order by " + code);
             rc == ODBCSuccess || rc == ODBCSuccessWithInfo; rc = query.Fetch())
            out.push_back(std::to_string(c) + " " + Cp1252ToUtf8(text));
        return out;
    }

    std::vector<std::string> asked;
    // Replaces the conversion's question hook: 6 is taken as yes and 7 as no. Without a call to
    // this the hook is not set and the questions count as answered no.
    void Answer(int answer) {
        conversion->Question = [this, answer](const std::string& text) {
            asked.push_back(text);
            return answer;
        };
    }
};

TEST_F(TargetMaintenance, NewerSourceCodesReplaceTheSourcesOwnAndKeepTheTargets) {
    for (ODBCTableNo t : {KO_INTERV, KO_KONTAKT}) {
        ODBCSTMT create(Source());
        create.SQLCreateTable(t);
        ASSERT_TRUE(create.Succeeded());
    }
    PutCode(Source(), KO_INTERV, 1, "Interview æøå");
    PutCode(Source(), KO_INTERV, 2, "Brev");
    // A source code from 1000 up lies in the target's own range and must not be copied.
    PutCode(Source(), KO_INTERV, 1500, "Kildens egen over 1000");
    PutCode(Source(), KO_KONTAKT, 4, "Telefon");
    // The three target rows cover the three outcomes: 1 is overwritten, 3 is gone from the source
    // and deleted, 1001 is the target's own and stays.
    PutCode(Target(), KO_INTERV, 1, "Gammel");
    PutCode(Target(), KO_INTERV, 3, "Udgået");
    PutCode(Target(), KO_INTERV, 1001, "Egen");
    PutCode(Target(), KO_KONTAKT, 2000, "Egen kontakt");
    // The source's version 6 against the target's 5 in row 2 is what sets off the refresh.
    PutRavn(1, 6);
    PutKv3(1, 5);
    PutKv3(2, 5);
    int32_t target = 0, til = 0, fra = 0;
    EXPECT_TRUE(conversion->CheckTargetVersion(target, til, fra));
    EXPECT_EQ(fra, 6);
    // The target's version is handed out as it was before the refresh; the row itself has become
    // 6, as checked below.
    EXPECT_EQ(til, 5);
    EXPECT_EQ(Codes(KO_INTERV, "DKINV_KODE", "DKINV_NAVN"),
              (std::vector<std::string>{"1 Interview æøå", "2 Brev", "1001 Egen"}));
    EXPECT_EQ(Codes(KO_KONTAKT, "DKKTK_KODE", "DKKTK_NAVN"),
              (std::vector<std::string>{"4 Telefon", "2000 Egen kontakt"}));
    EXPECT_EQ(Kv3(2), 6);
    EXPECT_EQ(Kv3(1), 5);

    // Once copied, the same versions change nothing more.
    Exec(Target(), "delete from KO_INTERV where DKINV_KODE = 2");
    EXPECT_TRUE(conversion->CheckTargetVersion(target, til, fra));
    // Two rows are left of the three: had the refresh run again, "Brev" would be back.
    EXPECT_EQ(Rows(Target(), KO_INTERV), 2);
}

// The target has no row 2 here, so its version reads as -1 and the row must be inserted, not
// updated. KO_KONTAKT is created but left empty, because the refresh reads both code tables from
// the source.
TEST_F(TargetMaintenance, AFirstRefreshWritesBothVersionRows) {
    for (ODBCTableNo t : {KO_INTERV, KO_KONTAKT}) {
        ODBCSTMT create(Source());
        create.SQLCreateTable(t);
    }
    PutCode(Source(), KO_INTERV, 7, "Syv");
    PutRavn(1, 3);
    int32_t target = 0, til = 0, fra = 0;
    EXPECT_TRUE(conversion->CheckTargetVersion(target, til, fra));
    EXPECT_EQ(Kv3(1), 5);
    EXPECT_EQ(Kv3(2), 3);
    EXPECT_EQ(Codes(KO_INTERV, "DKINV_KODE", "DKINV_NAVN"), (std::vector<std::string>{"7 Syv"}));
}

TEST_F(TargetMaintenance, TheTargetIsMadeAnewOnlyAfterYes) {
    Exec(Target(), "insert into AAD_EJENDOM (DAEJD_EJDID) values (120307)");
    Exec(Target(),
         "insert into LK_EJENDOM (L2EJD_OPLNR, L2EJD_HOSTAAR, L2EJD_EJENDOM_ID, L2EJD_EJD_LBNR, L2EJD_EJDID) "
         "values (12, 2003, 'M', 7, 120307)");
    // The code tables are not among the tables made anew, so this row has to survive.
    PutCode(Target(), KO_INTERV, 1001, "Egen");
    // Sets an outdated structure version, to see that remaking the tables also brings the version
    // row up to date.
    Exec(Target(), "update KO_KV3_PARAMETER set DKKV3_I_VAL = 10 where DKKV3_KODE = 0");

    EXPECT_FALSE(conversion->RecreateTargetDatabase()) << "no one to ask answers no";
    Answer(7);
    EXPECT_FALSE(conversion->RecreateTargetDatabase());
    EXPECT_EQ(Rows(Target(), AAD_EJENDOM), 1);

    Answer(6);
    EXPECT_TRUE(conversion->RecreateTargetDatabase());
    // The question reaches the hook without the "¤0 " mark that stands before it in the code.
    EXPECT_EQ(asked.back(), "Hele RAVN-databasen slettes og oprettes på ny. Ønsker du at fortsætte?");
    EXPECT_EQ(Rows(Target(), AAD_EJENDOM), 0);
    EXPECT_EQ(Rows(Target(), LK_EJENDOM), 0);
    EXPECT_EQ(Rows(Target(), KO_INTERV), 1);
    // Mended: the version said 10 and the next check ran the steps on the fresh tables.
    EXPECT_EQ(Kv3(0), 14);
    EXPECT_EQ(logLines, std::vector<std::string>{"--- RAVN-databasen er slettet og oprettet på ny"});
}

TEST_F(TargetMaintenance, ATableWithoutAConnectionCannotBeMadeAnew) {
    TRAVNTableCreator creator(*connections);
    EXPECT_FALSE(creator.TreatTable(AAD_MARKER));
    struct Case {
        char level;
        const char* text;
    } cases[] = {{'E', "Kunne ikke finde ODBC-forbindelse til tabel M_MARK på E-niveau"},
                 {'L', "Kunne ikke finde ODBC-forbindelse til tabel M_MARK på L-niveau"}};
    for (const Case& c : cases) {
        creator.Level = c.level;
        try {
            creator.TreatTable(M_MARK);
            // Without this a call that returned normally would pass unnoticed, as the text is only
            // checked in the catch.
            ADD_FAILURE() << c.level;
        } catch (const EKvFatalErr& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

// The property, its field and its link row share ids. The first two must go with the links, while
// the AAD_ADMEJENDOM row of the same property is expected to stay.
TEST_F(TargetMaintenance, ClearingTheLinksTakesTheRowsTheirIdsKeyed) {
    Exec(Target(), "insert into AAD_EJENDOM (DAEJD_EJDID) values (120307)");
    Exec(Target(), "insert into AAD_MARKER (DAMRK_EJDID, DAMRK_MRKID) values (120307, 12030701)");
    Exec(Target(), "insert into AAD_ADMEJENDOM (DAADE_EJDID, DAADE_OPGOERELSE, DAADE_INDIKATOR) values "
                   "(120307, 2003, 1)");
    Exec(Target(), "insert into LK_MARK (L2MRK_OPLNR, L2MRK_HOSTAAR, L2MRK_EJENDOM_ID, L2MRK_DELMARK_ID, "
                   "L2MRK_MRK_LBNR, "
                   "L2MRK_MRKID) values (12, 2003, 'M', 5, 1, 12030701)");
    // Created after the link row is in the table, so the buffer holds it; otherwise the empty
    // buffer at the end would prove nothing.
    conversion->CreateConvBuffers();
    ASSERT_EQ(conversion->Buffers.Buffer(LK_MARK)->RecCount(), 1);

    // With no hook set the answer is no, and that must stop the work before anything is logged or
    // emptied.
    EXPECT_FALSE(conversion->ClearLinkTables());
    EXPECT_EQ(Rows(Target(), LK_MARK), 1);
    EXPECT_TRUE(logLines.empty());

    Answer(6);
    EXPECT_TRUE(conversion->ClearLinkTables());
    EXPECT_EQ(asked.back(),
              "Alle konverteringstabeller og konverterede data slettes. Ønsker du at fortsætte?");
    EXPECT_EQ(logLines,
              (std::vector<std::string>{"--- OBS! Indhold af alle (dynamiske) konverteringstabeller slettes!",
                                        "--- OBS! Samtlige ejendomme SKAL derfor konverteres fra og med "
                                        "oprettelsesåret!"}));
    EXPECT_EQ(Rows(Target(), LK_MARK), 0);
    EXPECT_EQ(Rows(Target(), AAD_EJENDOM), 0);
    EXPECT_EQ(Rows(Target(), AAD_MARKER), 0);
    EXPECT_EQ(Rows(Target(), AAD_ADMEJENDOM), 1);
    // Emptying the links leaves the parameter table alone, so the structure version stands.
    EXPECT_EQ(Kv3(0), 14);
    // The buffers read the emptied tables again.
    EXPECT_EQ(conversion->Buffers.Buffer(LK_MARK)->RecCount(), 0);
}

} // namespace
} // namespace kv::test
