/*
 * Builds a folder tree with a new property database and a new norm database, then opens a
 * TdmEvMain on it. The folders come first because the database files are created inside them.
 */
#include "evledger/shell/ev_template_databases_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "evledger/schema/ev_schema.h"

namespace kv {

namespace fs = std::filesystem;

void OpenOnTemplateDatabases(const kvtest::TempFolder& base, std::unique_ptr<TdmEvMain>& dm) {
    fs::create_directories(base / "EvLedger" / "Data");
    fs::create_directories(base / "Normer" / "EvLedger");
    std::string error;
    ASSERT_TRUE(CreateEvDatabase(EvDatabase::Property, base / "EvLedger" / "Data" / "ev.mdb", error)) << error;
    ASSERT_TRUE(CreateEvDatabase(EvDatabase::Norm, base / "Normer" / "EvLedger" / "Ev_NORM.MDB", error)) << error;
    EvMainSettings s;
    s.arbejdDir = (base / "Arbejd").string();
    s.normerDir = (base / "Normer").string();
    s.ejendomDir = (base / "Ejendom").string();
    s.intervalDir = (base / "Interval").string();
    s.moduleDir = (base / "EvLedger").string();
    s.memberNumber = "4711";
    s.copyBackDelay = std::chrono::milliseconds(0);
    dm = std::make_unique<TdmEvMain>(s);
    // Ready is asked separately, as the constructor can leave an object that is not ready; dm
    // already holds that object when this assertion fails.
    ASSERT_TRUE(dm->Ready()) << dm->CreateError();
}

} // namespace kv
