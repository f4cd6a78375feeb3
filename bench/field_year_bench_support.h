// What the key-figure benchmarks share: one property-year of 200 fields (each with one sub-field,
// a main and a catch crop, a fertiliser and a pesticide consumption) in fresh databases filled by the
// raw sqlite3 API, the buffers reading it at level E, and the field program's figures of every field.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/general/norm_reference.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/db_treat.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "fieldplan/keyfigures/be_index_middel.h"
#include "fieldplan/keyfigures/efter_afgr.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/priser.h"

namespace kv::bench {

// The property's fields; a benchmark may set another number before PrepareFieldYear.
inline int Fields = 200;
// The harvest year that is asked for. Crops, treatments and consumptions have rows only in this
// year, while fields and sub-fields have year rows for 2000 as well.
inline constexpr int Year = 2004;

// The benchmark's folder, named after the process.
inline const BenchFolder& Folder() {
    // Made at the first call and shared by all later ones. PrepareFieldYear calls Folder() before
    // it makes the session, which is static too, so at process exit the session is destroyed first
    // and the folder after it.
    static const BenchFolder folder("kv_field_year_bench_");
    return folder;
}

// Runs all statements of the text over a connection of its own. No transaction is opened here, so
// when a statement fails, those before it stay written unless the text itself began a transaction.
inline void Exec(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database, so
    // CreateSchemaDatabase must have made the file first.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("sqlite3_open_v2");
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocates the message and may leave it null. It is copied before sqlite3_free so
        // that the exception can still carry it.
        const std::string text = message ? message : "sqlite3_exec";
        sqlite3_free(message);
        sqlite3_close(db);
        throw std::runtime_error(text);
    }
    sqlite3_close(db);
}

// Writes fixed keys, so it is to run once on freshly created databases, and Fields must have its
// final value by then.
inline void Fill() {
    // The rows refer to each other by value. A text reference holds number, part number, level and
    // source in fixed widths: '   300  0LQV' is the M_HANDGDN row 300, 0, L, QV, and the price row
    // carries the same text. Product 501 has dosing type 2, M_BIHSPEC pairs 2 with 7, and
    // M_BI_UKRUDT gives 2.5 for that product with 7 and with 5, the SAF_PCPAFGR_ID of crop 101.
    // Whoever changes one of these numbers must change its partners.
    Exec(Folder().File("m_norm.mdb"), R"(
        INSERT INTO M_NORMSAET (NST_VEJLEDER, NST_VEJL_NR, NST_LOKALT_NR) VALUES ('ABC', 3, 7);
        INSERT INTO M_STDAFGR (SAF_NORMNR, SAF_PARTINR, SAF_NIVEAU, SAF_OPTID, SAF_NORMTID, SAF_SLUTTID, SAF_KILDE,
                               SAF_NAVN, SAF_SOGETEKST, SAF_UDVALG, SAF_PCPAFGR_ID, SAF_EFTAFGRTYPE, SAF_PLD_AFGRNR,
                               SAF_UDBENHED_ID)
        VALUES (101, 0, 'L', '2004-01-05 08:00:00', '2000-01-01', '2099-12-31', 'QV', 'Vårbyg', 'Vårbyg', 'J', 5, 1, 20,
                5);
        INSERT INTO M_STDAFGR (SAF_NORMNR, SAF_PARTINR, SAF_NIVEAU, SAF_OPTID, SAF_NORMTID, SAF_SLUTTID, SAF_KILDE,
                               SAF_NAVN, SAF_SOGETEKST, SAF_UDVALG)
        VALUES (10101, 0, 'L', '2004-01-05 08:00:00', '1990-01-01', '2099-12-31', 'QV', 'Vårbyg', 'Vårbyg', 'J');
        INSERT INTO M_HANDGDN (HAG_NORMNR, HAG_PARTINR, HAG_NIVEAU, HAG_OPTID, HAG_NORMTID, HAG_SLUTTID, HAG_KILDE,
                               HAG_TEKST, HAG_UDVALG, HAG_ENHED_ID, HAG_N_INDHOLD, HAG_K_INDHOLD)
        VALUES (300, 0, 'L', '2004-01-05 08:00:00', '2000-01-01', '2099-12-31', 'QV', 'NPK', 'J', 1, 21, 10);
        INSERT INTO M_ENHEDER (ENH_ID, ENH_BETEGNELSE, ENH_BASISENHED_ID, ENH_FAKTOR) VALUES (1, 'kg', 1, 1);
        INSERT INTO M_ENHEDER (ENH_ID, ENH_BETEGNELSE, ENH_BASISENHED_ID, ENH_FAKTOR) VALUES (5, 'hkg', 1, 100);
        INSERT INTO M_STDKOMMUNE (SKM_KOMMUNENR, SKM_KOMMUNETEKST, SKM_GRIDELEMENT) VALUES (791, 'Viborg', 14);
        INSERT INTO M_PLDBEKENDTGORELSE (BKG_NORMNR, BKG_OPTID, BKG_NORMTID, BKG_SLUTTID, BKG_KVOTE_FAKTOR1,
                                         BKG_KVOTE_FAKTOR2, BKG_JBGRUPPE, BKG_UDB, BKG_ENHED_ID, BKG_N_BEHOV,
                                         BKG_DOK_GRP_NR)
        VALUES (20, '2004-01-05 08:00:00', '1990-01-01', '2099-12-31', 0, 0, 0, 55, 5, 120, 7);
        INSERT INTO M_REGLER (RGL_OPTID, RGL_NORMTID, RGL_SLUTTID, RGL_BRUGKRITERIE, RGL_BRUGKVAEG3)
        VALUES ('2004-01-05 08:00:00', '1990-01-01', '2099-12-31', 0.5, 50);
        INSERT INTO M_PCPAFGR (PCP_ID, PCP_BEREGNBI) VALUES (5, 'J');
        INSERT INTO M_MIDDELHANDNAVN (MHN_NORMNR, MHN_PARTINR, MHN_NIVEAU, MHN_OPTID, MHN_NORMTID, MHN_SLUTTID,
                                      MHN_KILDE, MHN_TEKST, MHN_MAENGDE, MHN_MIDDELGRUPPENR, MHN_DOSERINGSTYPE,
                                      MHN_ANBMAENGDE)
        VALUES (501, 0, 'L', '2004-01-05 08:00:00', '2000-01-01', '2099-12-31', 'QV', 'Middel', 4, 10, 2, 3);
        INSERT INTO M_BIHSPEC (BHS_NORMDOSISTYPE, BHS_SPTRNR_PROBL_ID) VALUES (2, 7);
        INSERT INTO M_BI_UKRUDT (BIU_MIDDELHANDNAVNREF, BIU_MIDDELHANDNAVNTID, BIU_PCPAFGR_ID, BIU_SPRTID_ID, BIU_BIDOS)
        VALUES ('   501  0LQV', '2000-01-01', 5, 7, 2.5);
        INSERT INTO M_PRISER (PRI_NORMREF, PRI_NORMTID, PRI_SLUTTID, PRI_NIVEAU, PRI_KILDE, PRI_PRISEMNE, PRI_PRIS)
        VALUES ('   300  0LQV', '2000-01-01', '2099-12-31', 'L', 'QV', 4, 210);
        INSERT INTO M_REGLERAFGR (RGA_NORMTID, RGA_SLUTTID, RGA_EFTERAFGRTYPE, RGA_VIRKNING)
        VALUES ('2003-08-01', '2099-12-31', 1, 40);)");
    // Counts i from 1 to Fields. A WITH clause lasts for one statement only, so the prefix is
    // repeated before each INSERT that needs it. The starting row 1 is there whatever the limit
    // is.
    const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(Fields) + ") ";
    // All keys are computed from the field number i, so the benchmarks can ask without looking
    // anything up. Field 7 has sub-field 7, crops 71 and 72, and treatment 7 on crop 71. That
    // treatment has packages 73 (30 / 10 = 3) and 75 (50 / 10 = 5), whose consumptions have the
    // same numbers: 73 uses fertiliser 300 and 75 product 501. The soil rows, four layers to a
    // field, are of 2000 only.
    Exec(Folder().File("markdb.mdb"),
         "INSERT INTO M_EJENDOMINFO (EIF_EJENDOM_ID, EIF_GYLDIGFRA, EIF_KOMMUNENR) VALUES ('1234', 2000, "
         "791);" +
             n +
             "INSERT INTO M_MARK (MAR_ID, MAR_EJENDOM_ID, MAR_MARKNR, MAR_OPRETTET) SELECT i, '1234', i, "
             "2000 FROM n;" +
             n +
             "INSERT INTO M_MARKAAR (MAA_MARK_ID, MAA_EJENDOM_ID, MAA_HOSTAAR, MAA_STATUS, MAA_GDNTILLADT) "
             "SELECT i, '1234', y, 1, 'J' FROM n, (SELECT 2000 AS y UNION SELECT 2004);" +
             n +
             "INSERT INTO M_DELMARK (DMK_ID, DMK_MARK_ID, DMK_EJENDOM_ID, DMK_DELMARKNR, DMK_OPRETTET) "
             "SELECT i, i, '1234', 1, 2000 FROM n;" +
             n +
             "INSERT INTO M_DELMARKAAR (DMA_DELMARK_ID, DMA_EJENDOM_ID, DMA_HOSTAAR, DMA_AREAL, DMA_VANDING) "
             "SELECT i, '1234', y, 5.0, 'N' FROM n, (SELECT 2000 AS y UNION SELECT 2004);" +
             n +
             "INSERT INTO M_BONITET (BON_MARK_ID, BON_JORDLAG, BON_EJENDOM_ID, BON_HOSTAAR, BON_JB_NUMMER) "
             "SELECT i, l, '1234', 2000, 4 FROM n, (SELECT 1 AS l UNION SELECT 2 UNION SELECT 3 UNION SELECT "
             "4);" +
             n +
             "INSERT INTO M_MARKAFGR (MAF_ID, MAF_EJENDOM_ID, MAF_DELMARK_ID, MAF_TERMIN, MAF_HOSTAAR, "
             "MAF_STDAFGRREF, MAF_BEVOKSET_I_AAR) SELECT i * 10 + t, '1234', i, t, 2004, '   101  0LQV', 'J' "
             "FROM n, (SELECT 1 AS t UNION SELECT 2);" +
             n +
             "INSERT INTO M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_EJENDOM_ID, BHD_HOSTAAR, BHD_DATO, "
             "BHD_AREAL) "
             "SELECT i, i * 10 + 1, '1234', 2004, '2004-05-01', 5.0 FROM n;" +
             n +
             "INSERT INTO M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_EJENDOM_ID, MFP_HOSTAAR, "
             "MFP_FORBRUGSTYPENR, MFP_MASKINPAKKE) SELECT i * 10 + p / 10, i, '1234', 2004, p, 'N' "
             "FROM n, (SELECT 30 AS p UNION SELECT 50);" +
             n +
             "INSERT INTO M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_EJENDOM_ID, "
             "MFB_HOSTAAR, MFB_LOBENR, MFB_MAENGDE, MFB_FORBRUGSTYPEREF) SELECT i * 10 + p, i * 10 + p, "
             "i * 10 + 1, '1234', 2004, 1, 2.0, CASE p WHEN 3 THEN '   300  0LQV' ELSE '   501  0LQV' END "
             "FROM n, (SELECT 3 AS p UNION SELECT 5);");
}

// The buffers of the property-year at level E, with a key-figure engine behind them.
struct Session {
    // Opens both databases, points the shared norm environment at this session's members, writes
    // the norm files of levels L and V, and ends with the buffers of level E in place. The
    // databases must be filled and the folders made beforehand.
    Session() : connections(layer, TODBCLogin{}) {
        // The same generation that PrepareFieldYear creates the databases with; the two must
        // agree.
        layer.Catalogue = TCatalogueGeneration{FieldGeneration};
        // Leads a data source name to the benchmark's own file and ignores the other two
        // arguments: "markdb" becomes markdb.mdb in the benchmark's folder. It is set before the
        // two connections are opened.
        layer.GetODBCConnectString = [](const std::string& dsn, const std::string&,
                                        const std::string&) -> std::optional<std::string> {
            return SQLiteConnectString(Folder().File(dsn + ".mdb"));
        };
        connections.OpenMNorm();
        connections.OpenMarkdb();
        // The environment is shared and gets plain pointers to members of this object, which is
        // why the destructor resets it.
        TNormEnv& env = NormEnv();
        env.Layer = &layer;
        env.Notifications = &notifications;
        env.Connections = &connections;
        // path::string() gives no trailing slash here, so it is added. PrepareFieldYear makes both
        // folders.
        env.NormerDir = Folder().File("normer").string() + "/";
        env.FieldModuleDir = Folder().File("mark").string() + "/";
        env.UserLevel = 'E';
        // The sources match the rows: QV is the one on the norm rows, ABC03 is the 'ABC' and 3 of
        // M_NORMSAET, and 1234 is the property.
        SetKilde("QV", "ABC03", "1234");
        engine.ConnectToBuffers();
        // The level changes only while no buffers exist: each round sets it, creates the buffers,
        // writes the files and frees the buffers again. Level L writes the open norms of QV and
        // the closed norm set, level V the open norms of ABC03. The last buffers, of level E, stay
        // until the destructor.
        SetNiveau('L');
        CreateDBBuffers();
        WriteOpenNorms('L', "QV");
        TTableBinWriter().Write(ClosedNormSet(), 'L', ClosedNormBinFileName());
        FreeDBBuffers();
        SetNiveau('V');
        CreateDBBuffers();
        WriteOpenNorms('V', "ABC03");
        FreeDBBuffers();
        SetNiveau('E');
        CreateDBBuffers();
    }
    // Runs while all members still exist, so the buffers are freed and the environment's pointers
    // dropped before what they point to is destroyed.
    ~Session() {
        FreeDBBuffers();
        ResetNormEnv();
    }
    // The order of the members matters: connections is constructed from layer, so layer must come
    // first, and it is destroyed after it as well.
    TODBCLayer layer;
    TNotificationSystem notifications;
    TBufferConnections connections;
    TKeyFigureEngine engine;
};

// The first call does all the work of the constructor. PrepareFieldYear makes that call, so no
// timed pass pays for it.
inline Session& TheSession() {
    static Session session;
    return session;
}

// Every field's figures; the sum keeps the work from being left out.
inline double AskAll(TKeyFigureEngine& e) {
    // The additions keep a fixed order, because the benchmark of unchanged figures compares the
    // sums of two passes for exact equality.
    double sum = 0;
    // Needed on every pass, since Fresh leaves the host at year 0.
    e.Host().SetAar(Year);
    TMarkAfgrList& list = e.MarkAfgrListe();
    list.SetAar(Year);
    sum += list.Count();
    const std::string fertiliser = MakeNormRef(300, 0, 'L', "QV");
    for (int i = 1; i <= Fields; ++i) {
        sum += e.ntJBGruppe_lov().ValueForYear(i, Year);
        sum += e.ntJBGruppe_MaxN().Value(i, 1000, Year);
        sum += e.ntEfterAfgrDelmark().Value(i, Year).EfterAfgrAreal;
        // Consumption i * 10 + 5 is the field's pesticide line, as Fill numbers it: field 3 asks
        // for 35.
        sum += e.ntBeIndexMiddel().Value(i * 10 + 5, Year);
        // Asks for the price row of fertiliser 300 (subject 4, 210) on the treatments' date, which
        // lies within the row's validity.
        sum += Pris(e, 'E', fertiliser, 4, MissingInt, {2004, 5, 1});
    }
    return sum;
}

// Puts the engine back to a cold start, while the session's connections and table buffers are not
// made anew. Year 0 makes the next SetAar(Year) a real change.
inline void Fresh(TKeyFigureEngine& e) {
    e.ResetNoegleTal();
    e.CreateRegistry();
    e.Host().SetAar(0);
}

// One write to the first field crop of the year (its catch-crop area), so that what reads the
// field crops computes again.
inline void WriteOneCrop(int32_t round) {
    // The record is read first and written back whole, so only the one area differs. Callers in a
    // loop pass a new round each time, so that each write brings a new value. A refused update
    // throws, as the pass after it would otherwise be timed as if a crop had changed.
    auto* crops = BufferOf<TDBBMarkAfgr>(SlotOfTable(M_MARKAFGR));
    fr::TRec_M_MARKAFGR crop;
    crops->Get(1, Year, &crop);
    crop.MAF_EFTERAFGRAREAL = round;
    if (!crops->UpdateForYear(&crop, 1, Year))
        throw std::runtime_error("M_MARKAFGR update");
}

// Per field one supply to store 1 (type 1, ten days), one production (type 0) and one grazing
// (type 7) of holding 1, in the harvest year.
inline std::string StoreEventsSql() {
    // The key is i * 10 + t, so field 1 gets 10, 11 and 17, and 200 fields give 600 events. No key
    // is below 10, which leaves 1 free for StoreRowsSql. Fields is read when the text is built.
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(Fields) +
           ") INSERT INTO M_HUSDYRGDNHAEND (GHN_ID, GHN_EJENDOM_ID, GHN_GDNLAGER_ID, GHN_HAENDTYPE, "
           "GHN_STARTDATO, "
           "GHN_SLUTDATO, GHN_AAR, GHN_REF_ID, GHN_MAENGDE, GHN_N, GHN_UDNKRAV, GHN_EFTVIRKKRAV, "
           "GHN_MINFAKTOR, "
           "GHN_EXTRADATA) SELECT i * 10 + t, '1234', 1, t, '2004-01-01', '2004-01-10', 2004, 1, 1.5, 2.0, "
           "6000, "
           "1000, 0.5, 'N' FROM n, (SELECT 0 AS t UNION SELECT 1 UNION SELECT 7);";
}

// StoreEventsSql's events of manure type 3 (the received manure of type 2, not from a holding), their store
// and holding (dairy cows, StoreNormSql's type 1), the store's opening status and its monitoring record of
// the harvest year.
inline std::string StoreRowsSql() {
    // The updates choose by event type alone and so reach every event of the table. The status row
    // added last has key 1 and type 5; it is dated 2003-07-31 but counted to year 2004.
    return StoreEventsSql() +
           "UPDATE M_HUSDYRGDNHAEND SET GHN_GDNTYPE = 3 WHERE GHN_HAENDTYPE IN (0, 7);"
           "UPDATE M_HUSDYRGDNHAEND SET GHN_REF_ID = 2 WHERE GHN_HAENDTYPE = 1;"
           "INSERT INTO M_GDNLAGER (GLG_ID, GLG_EJENDOM_ID, GLG_OPRETTET, GLG_NAVN, GLG_KAPACITET) VALUES "
           "(1, '1234', "
           "2000, 'Gylle', 3000);"
           "INSERT INTO M_WMT_GDNLAGER (DMGLG_ID, DMGLG_EJENDOM_ID, DMGLG_HOSTAAR, DMGLG_LAGEROPGORELSE, "
           "DMGLG_MDRLAGERKAP) VALUES (1, '1234', 2004, 900, 9);"
           "INSERT INTO M_HUSDYRHOLD (HDH_ID, HDH_EJENDOM_ID, HDH_HUSDYRTYPE_ID, HDH_AAR, HDH_ANTAL) VALUES "
           "(1, "
           "'1234', 1, 2004, 1200);"
           "INSERT INTO M_HUSDYRGDNHAEND (GHN_ID, GHN_EJENDOM_ID, GHN_GDNLAGER_ID, GHN_HAENDTYPE, "
           "GHN_STARTDATO, "
           "GHN_SLUTDATO, GHN_AAR, GHN_MAENGDE, GHN_N, GHN_WMT_GDNTYPER_01) VALUES (1, '1234', 1, 5, "
           "'2003-07-31', "
           "'2003-07-31', 2004, 800, 4000, 1);";
}

// The livestock type of StoreRowsSql's holding, for the norm database.
inline std::string StoreNormSql() {
    // Number 1 is what the holding's HDH_HUSDYRTYPE_ID names. This text belongs in extraNormSql,
    // while StoreRowsSql's goes in extraMarkdbSql.
    return "INSERT INTO M_HUSDYRTYPE (HDT_NORMNR, HDT_OPTID, HDT_NORMTID, HDT_BESKRIVELSE, HDT_KATEGORI) "
           "VALUES (1, "
           "'2004-01-05 08:00:00', '2000-01-01', 'Malkekøer', 1);";
}

// The empty databases and folders, the rows (and extraMarkdbSql's and extraNormSql's), and the session.
inline void PrepareFieldYear(const std::string& extraMarkdbSql = {}, const std::string& extraNormSql = {}) {
    // The session writes its norm files under these folders, so they are made first. Call this
    // function once in a process: the session is static and would not be made again for new rows.
    std::filesystem::create_directories(Folder().File("normer") / "mark");
    std::filesystem::create_directories(Folder().File("mark") / "data");
    // With ".mdb" added, these are the file names that Fill and the session's connect function
    // use.
    for (const char* kind : {"m_norm", "markdb"}) {
        std::string error;
        if (!CreateSchemaDatabase(*FindDatabaseKind(kind), FieldGeneration,
                                  Folder().File(std::string(kind) + ".mdb"), error))
            throw std::runtime_error(error);
    }
    // Comes after the schemas, because Exec opens only existing files, and before the extra
    // statements, which may then refer to its rows.
    Fill();
    if (!extraMarkdbSql.empty())
        Exec(Folder().File("markdb.mdb"), extraMarkdbSql);
    if (!extraNormSql.empty())
        Exec(Folder().File("m_norm.mdb"), extraNormSql);
    // Last, because the norm files are written from the rows present at this moment.
    TheSession();
}

} // namespace kv::bench
