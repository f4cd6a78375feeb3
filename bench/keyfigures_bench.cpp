// The key figures of one property-year of 200 fields (each with one sub-field, a main and a
// catch crop, a fertiliser and a pesticide consumption): the crop list, the soil-type groups, the
// catch-crop figure, the BI dose and the fertiliser price of every field, asked cold (a fresh
// registry), again with nothing changed, and after one write to the field-crop buffer.
//
// The databases are filled by the raw sqlite3 API; the buffers then read them at level E.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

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
#include "fieldplan/keyfigures/be_index_middel.h"
#include "fieldplan/keyfigures/beregn_behov.h"
#include "fieldplan/keyfigures/disp_areal.h"
#include "fieldplan/keyfigures/dyrk_mark_afgr.h"
#include "fieldplan/keyfigures/efter_afgr.h"
#include "fieldplan/keyfigures/husdyr_enheder.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/priser.h"
#include "fieldplan/keyfigures/udb_norm.h"
#include "tools/kvschema/schema_database.h"

namespace kv {
namespace {

constexpr int Fields = 200;
constexpr int Year = 2004;

const bench::BenchFolder& Folder() {
    static const bench::BenchFolder folder("kv_keyfigures_bench_");
    return folder;
}

void Exec(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("sqlite3_open_v2");
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "sqlite3_exec";
        sqlite3_free(message);
        sqlite3_close(db);
        throw std::runtime_error(text);
    }
    sqlite3_close(db);
}

void Fill() {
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
    const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(Fields) + ") ";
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

struct Session {
    Session() : connections(layer, TODBCLogin{}) {
        layer.Catalogue = TCatalogueGeneration{FieldGeneration};
        layer.GetODBCConnectString = [](const std::string& dsn, const std::string&,
                                        const std::string&) -> std::optional<std::string> {
            return SQLiteConnectString(Folder().File(dsn + ".mdb"));
        };
        connections.OpenMNorm();
        connections.OpenMarkdb();
        TNormEnv& env = NormEnv();
        env.Layer = &layer;
        env.Notifications = &notifications;
        env.Connections = &connections;
        env.NormerDir = Folder().File("normer").string() + "/";
        env.FieldModuleDir = Folder().File("mark").string() + "/";
        env.UserLevel = 'E';
        SetKilde("QV", "ABC03", "1234");
        engine.ConnectToBuffers();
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
    ~Session() {
        FreeDBBuffers();
        ResetNormEnv();
    }
    TODBCLayer layer;
    TNotificationSystem notifications;
    TBufferConnections connections;
    TKeyFigureEngine engine;
};

Session& TheSession() {
    static Session session;
    return session;
}

// Every field's figures; the sum keeps the work from being left out.
double AskAll(TKeyFigureEngine& e) {
    double sum = 0;
    e.Host().SetAar(Year);
    TMarkAfgrList& list = e.MarkAfgrListe();
    list.SetAar(Year);
    sum += list.Count();
    const std::string fertiliser = MakeNormRef(300, 0, 'L', "QV");
    for (int i = 1; i <= Fields; ++i) {
        sum += e.ntJBGruppe_lov().ValueForYear(i, Year);
        sum += e.ntJBGruppe_MaxN().Value(i, 1000, Year);
        sum += e.ntEfterAfgrDelmark().Value(i, Year).EfterAfgrAreal;
        sum += e.ntBeIndexMiddel().Value(i * 10 + 5, Year);
        sum += Pris(e, 'E', fertiliser, 4, MissingInt, {2004, 5, 1});
    }
    return sum;
}

// The second set of figures: the fertiliser-need records, the yield norm and the N prognosis of
// every crop, the yield norms of all crops, the harmony area and the operation type.
double AskPart2(TKeyFigureEngine& e) {
    double sum = 0;
    e.Host().SetAar(Year);
    e.BeregnBehov().LoadData(Year, 0);
    sum += e.BeregnBehov().PostCount();
    std::vector<int32_t> crops;
    for (int i = 1; i <= Fields; ++i)
        for (int t = 1; t <= 2; ++t)
            crops.push_back(i * 10 + t);
    for (int32_t c : crops) {
        sum += e.ntUdbNorm().Value(c, Year).UdbNorm;
        sum += e.ntPrognosePrMarkAfgr().Value(c);
    }
    sum += e.ntUdbGnsPLD().Count(crops, Year);
    sum += e.nxDispAreal().Value(Year);
    sum += e.ntBrugsType().Value(Year);
    return sum;
}

void Fresh(TKeyFigureEngine& e) {
    e.ResetNoegleTal();
    e.CreateRegistry();
    e.Host().SetAar(0);
}

void Cold(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) {
        Fresh(s.engine);
        bench::BestTimer timer("cold");
        benchmark::DoNotOptimize(AskAll(s.engine));
    }
    // The crops read, and the BI doses found: a property that was not read would be fast too.
    state.counters["crops"] = s.engine.MarkAfgrListe().Count();
    state.counters["dose"] = s.engine.ntBeIndexMiddel().Value(15, Year);
}

using AskFigures = double (*)(TKeyFigureEngine&);

// The figures asked again with nothing changed: every answer comes from the cache, and the sum
// is the cold pass's.
void Unchanged(benchmark::State& state, AskFigures ask, const char* label) {
    Session& s = TheSession();
    Fresh(s.engine);
    const double cold = ask(s.engine);
    double again = cold;
    for (auto _ : state) {
        bench::BestTimer timer(label);
        again = ask(s.engine);
        benchmark::DoNotOptimize(again);
    }
    if (again != cold)
        state.SkipWithError("an unchanged pass answered otherwise than the cold one");
}

// The figures asked again after one crop row was written: only what reads it is computed again.
void AfterOneCropWrite(benchmark::State& state, AskFigures ask, const char* label) {
    Session& s = TheSession();
    Fresh(s.engine);
    ask(s.engine);
    auto* crops = BufferOf<TDBBMarkAfgr>(SlotOfTable(M_MARKAFGR));
    int32_t round = 0;
    for (auto _ : state) {
        fr::TRec_M_MARKAFGR crop;
        crops->Get(1, Year, &crop);
        crop.MAF_EFTERAFGRAREAL = ++round;
        if (!crops->UpdateForYear(&crop, 1, Year))
            throw std::runtime_error("M_MARKAFGR update");
        bench::BestTimer timer(label);
        benchmark::DoNotOptimize(ask(s.engine));
    }
}

void Cold2(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) {
        Fresh(s.engine);
        bench::BestTimer timer("cold 2");
        benchmark::DoNotOptimize(AskPart2(s.engine));
    }
    // The records built and the yield norm found: a property that was not read would be fast too.
    state.counters["records"] = s.engine.BeregnBehov().PostCount();
    state.counters["norm"] = s.engine.ntUdbNorm().Value(11, Year).UdbNorm;
    state.counters["area"] = s.engine.nxDispAreal().Value(Year);
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    using namespace kv;
    std::filesystem::create_directories(Folder().File("normer") / "mark");
    std::filesystem::create_directories(Folder().File("mark") / "data");
    for (const char* kind : {"m_norm", "markdb"}) {
        std::string error;
        if (!CreateSchemaDatabase(*FindDatabaseKind(kind), FieldGeneration,
                                  Folder().File(std::string(kind) + ".mdb"), error))
            throw std::runtime_error(error);
    }
    Fill();
    TheSession();
    benchmark::RegisterBenchmark("Cold", Cold)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Unchanged", Unchanged, AskAll, "unchanged")
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AfterOneCropWrite", AfterOneCropWrite, AskAll, "after one M_MARKAFGR write")
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Cold2", Cold2)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Unchanged2", Unchanged, AskPart2, "unchanged 2")
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AfterOneCropWrite2", AfterOneCropWrite, AskPart2, "after one M_MARKAFGR write 2")
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto best = [](const char* label) { return bench::BestTimes()[label]; };
    std::printf("\n%d fields: cold %.1f ms   unchanged %.1f ms   after one M_MARKAFGR write %.1f ms   "
                "ratio unchanged/cold %.2f\n",
                Fields, best("cold") * 1000, best("unchanged") * 1000,
                best("after one M_MARKAFGR write") * 1000, best("unchanged") / best("cold"));
    std::printf("%d fields, records, yield norms, prognoses, harmony area, operation type: cold %.1f ms   "
                "unchanged %.1f ms   after one M_MARKAFGR write %.1f ms   ratio unchanged/cold %.2f\n",
                Fields, best("cold 2") * 1000, best("unchanged 2") * 1000,
                best("after one M_MARKAFGR write 2") * 1000, best("unchanged 2") / best("cold 2"));
    return 0;
}
