// An office on one server, registered and printed: the demo base folder's menu database moved
// onto the test cluster with the suite's own kvschema (KORVANE_PG_CONNECT; skipped without it),
// Evledger started on that base as the menu starts it, a herd line typed and the whole accounts
// printed. The typed figure is in the property file the program hands back (read with sqlite3)
// and in the PDF (pdftotext); the server (read with psql) holds the member and no lock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "evledger/reports/main_road/evledger_main_road_fixture.h"
#include "framework/controls/test_application.h"
#include "menu/demo_base_folder.h"
#include "platform/report/golden/golden_pages.h"
#include "testing/child_process.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

class OfficeRegisterPrint : public EvledgerMainRoad {
protected:
    void SetUp() override {
        if (Env("KORVANE_PG_CONNECT").empty())
            GTEST_SKIP() << "KORVANE_PG_CONNECT is not set; start a server with "
                            "eval \"$(tools/pg_test_cluster.sh start)\"";
        EvledgerMainRoad::SetUp();
    }
    void TearDown() override {
        EvledgerMainRoad::TearDown();
        if (!schema_.empty())
            Psql("DROP SCHEMA " + schema_ + " CASCADE");
    }
    // The server knows the adviser by ~/.pgpass alone; the base's menu database goes onto it with
    // the command the README gives.
    void PrepareBase() override {
        schema_ = "kv_office_print" + std::to_string(::getpid());
        ASSERT_EQ(Psql("CREATE SCHEMA " + schema_), "");
        const fs::path pgpass = root / "home" / ".pgpass";
        fs::create_directories(pgpass.parent_path());
        std::ofstream(pgpass) << Env("KORVANE_PG_HOST") << ':' << Env("KORVANE_PG_PORT") << ':'
                              << Env("KORVANE_PG_DATABASE") << ':' << Env("KORVANE_PG_USER") << ':'
                              << Env("KORVANE_PG_PASSWORD") << '\n';
        fs::permissions(pgpass, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        const std::string connect = "DRIVER=PostgreSQL Unicode;Server=" + Env("KORVANE_PG_HOST") +
                                    ";Port=" + Env("KORVANE_PG_PORT") + ";Database=" + Env("KORVANE_PG_DATABASE") +
                                    ";Uid=" + Env("KORVANE_PG_USER") + ";ConnSettings=SET search_path TO " + schema_;
        const kvtest::ChildResult moved = kvtest::RunChild(KVSCHEMA_PROGRAM, {"movemenu", base.string(), connect});
        ASSERT_EQ(moved.ExitCode, 0) << moved.Err;
    }
    // One statement through psql on the test cluster: what it prints, unaligned without headers.
    static std::string Psql(const std::string& sql) {
        const kvtest::ChildResult run =
            kvtest::RunChild("/usr/bin/psql",
                             {"-X", "-q", "-A", "-t", "-w", "-v", "ON_ERROR_STOP=1", "-h", Env("KORVANE_PG_HOST"), "-p",
                              Env("KORVANE_PG_PORT"), "-U", Env("KORVANE_PG_USER"), "-d", Env("KORVANE_PG_DATABASE"),
                              "-c", sql},
                             {{"PGPASSWORD", Env("KORVANE_PG_PASSWORD")}});
        EXPECT_EQ(run.ExitCode, 0) << sql << ": " << run.Err;
        std::string out = run.Out;
        out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
        return out;
    }
    std::string schema_;
};

TEST_F(OfficeRegisterPrint, AHerdLineTypedOnTheServerBaseIsStoredAndPrinted) {
    ASSERT_NO_FATAL_FAILURE(TypeDairyCowsOf2004("142"));
    const fs::path pdf = root / "regnskab.pdf";
    const int pages = PrintWholeAccountsToPdf(pdf);
    ASSERT_GT(pages, 1);
    ASSERT_NO_FATAL_FAILURE(ExitEvledger());

    const kvtest::ChildResult stored = kvtest::RunChild(
        "/usr/bin/sqlite3", {"-readonly", PropertyFile().string(),
                             "SELECT round(f_bed_antal_de, 2) FROM tbl_besaetning_detail WHERE "
                             "f_bed_ant_aarsdyr_el_dyr_prod = 142"});
    EXPECT_EQ(stored.Out, "167.06\n") << "the typed line is in the property file the program handed back; "
                                      << stored.Err;
    if (!report::PopplerAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils, tools/setup.sh) is not installed";
    std::string all;
    for (int page = 1; page <= pages; ++page)
        all += report::PdfPageText(pdf, page);
    const std::vector<std::string> units = FiguresOf(all, "", "Antal DE i alt, egen besætning");
    EXPECT_NE(std::find(units.begin(), units.end(), "267,1"), units.end())
        << "2004's 100 DE and the typed 167,06: " << ::testing::PrintToString(units);
    EXPECT_EQ(Psql("SELECT rtrim(MED_NAVN) FROM " + schema_ + ".MENUDB_MEDLEM WHERE MED_MEDLEMNUMMER = '" +
                   DemoMemberNumber + "'"),
              "Demogården");
    EXPECT_EQ(Psql("SELECT count(*) FROM " + schema_ + ".MENUDB_ADGANG"), "0");
}

} // namespace
} // namespace kv
