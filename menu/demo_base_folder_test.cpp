// The demo base folder: what it holds, that its configuration is sealed and reaches its
// databases, and that an existing folder is never touched.
#include "menu/demo_base_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/crc32_seal.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "menu/farm_regions.h"
#include "platform/ini_file.h"
#include "platform/win_path.h"
#include "testing/temp_folder.h"

#include <QImage>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs CreateDemoBaseFolder against a temporary folder and reads the result back through the
// program's own readers: the ini file, the seal check, the data layer and the region file. The
// fixture offers a target that does not exist yet and a small script standing in for the module.
// The tests cover a finished installation, its picture, the refusals, and the caller's hook when
// it succeeds and when it fails. After failures they count the entries of the temporary folder, so
// a test that puts something more there must adjust the expected number.
class DemoBaseFolder : public ::testing::Test {
protected:
    // The module only has to exist, since it is linked and not started; without it each creation
    // would be refused.
    void SetUp() override {
        std::ofstream(module_) << "#!/bin/sh\n";
    }
    // Must stay the first member: base_ and module_ are initialised from its path, and members are
    // initialised in the order they are declared.
    kvtest::TempFolder temp_{"kv_demo_base_"};
    const fs::path base_ = temp_.Path() / "KorvaneW";
    const fs::path module_ = temp_.Path() / "kvmodul";
};

TEST_F(DemoBaseFolder, HoldsASealedConfigurationThatNamesItsDatabases) {
    std::string error;
    ASSERT_TRUE(CreateDemoBaseFolder(base_, module_, error)) << error;
    for (const char* file : {"CONFIG.INI", "menu/data/menudb.mdb", "bruger/brug_DEM.mdb", "bruger/nybruger.mdb",
                             "admin/opsdb.mdb", "evledger/evledger.RG", "evledger/exe/kvmodul", "MEQvMenu.bmp",
                             "MEQvMenu.dat", "normer/EvLedger/Ev_NORM.MDB", "evledger/Data/ev.mdb", "interval"})
        EXPECT_TRUE(fs::exists(base_ / file)) << file;
    EXPECT_TRUE(IniSealOk((base_ / "CONFIG.INI").string()));
    const TIniFile config(base_ / "CONFIG.INI");
    EXPECT_EQ(config.ReadString("SETUP", "sidstbruger", ""), "DEM");
    // Kept for the end of the test, where the database is opened with exactly this string, so the
    // configuration is shown to lead to the member row.
    const std::string connect = config.ReadString("ODBCConnectStrings", "menudb", "");
    EXPECT_NE(connect.find("menudb.mdb"), std::string::npos);
    EXPECT_EQ(connect.find("PWD="), std::string::npos) << "no password in the configuration";
    // A backup of the demo base takes its five folders.
    for (const char* key : BackupFolderNames) {
        const std::string folder = config.ReadString("SIKKERHEDSKOPIERING", key, "");
        EXPECT_TRUE(fs::is_directory(ResolvePath(folder))) << key << "=" << folder;
        // Searching backwards from position 0 makes this a test for a prefix. The slash matters: a
        // path that wrongly named the work folder, such as KorvaneW.ny4711/admin/, would pass
        // without it.
        EXPECT_EQ(folder.rfind(base_.string() + "/", 0), 0u) << key << "=" << folder;
    }
    EXPECT_EQ(TIniFile(base_ / "evledger" / "evledger.RG").ReadString("START", "programtype", ""), "KV30");
    EXPECT_EQ(TIniFile(base_ / "evledger" / "evledger.RG").ReadString("START", "Kommando", ""), "kvmodul evledger")
        << "the module is started by its own file name";

    TODBCLayer layer;
    // Answers each request with the string read from the configuration, whatever name is asked
    // for.
    layer.GetODBCConnectString = [&](const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>(connect);
    };
    ODBCdbCl db("menudb", "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    ODBCSTMT stmt(db);
    TRec_MENUDB_MEDLEM member{};
    ASSERT_EQ(stmt.SQLSelect(MENUDB_MEDLEM, &member, " WHERE MED_MEDLEMNUMMER = '1001'"), 0);
    // The data layer hands out code page 1252 bytes, where å is the single byte E5. The escape
    // ends before the r, which is not a hex digit.
    EXPECT_STREQ(member.MED_NAVN, "Demog\xE5rden");
}

// Checks the bitmap and the region file against each other: each region's images, found through
// its offsets, must lie inside the bitmap and clear of the picture itself.
TEST_F(DemoBaseFolder, ThePictureHoldsEightRegionsWithTheirImagesInsideTheBitmap) {
    std::string error;
    ASSERT_TRUE(CreateDemoBaseFolder(base_, module_, error)) << error;
    QImage picture(QString::fromStdString((base_ / "MEQvMenu.bmp").string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.height(), 570);
    TPolyliste regions;
    ASSERT_TRUE(regions.LoadFromFile(base_ / "MEQvMenu.dat", error)) << error;
    ASSERT_EQ(regions.Regions.size(), 8u);
    EXPECT_EQ(regions.Regions[0].Name, "Kv\xE6g");
    for (std::size_t i = 0; i < regions.Regions.size(); ++i) {
        const TPolygon& region = regions.Regions[i];
        const TRegionRect box = region.Bounds(0);
        EXPECT_LT(box.Right, 798);
        EXPECT_LT(box.Bottom, 570);
        // The sign, last in the list, has a row for each of its eight texts; the other regions
        // have three looks.
        const int rows = i == 7 ? 8 : 3;
        const int h = static_cast<int>(region.Height);
        EXPECT_GE(box.Left + region.XOffset, 798) << "images lie right of the picture";
        EXPECT_LT(box.Right + region.XOffset + 1, picture.width()) << i;
        EXPECT_GE(box.Top + region.YOffset, 0) << i;
        // The bottom of the last row. For the sign, with y from 40 to 100, that is 100 - 40 + 7 *
        // 60 + 1 = 481, below the height of 570.
        EXPECT_LT(box.Bottom + region.YOffset + (rows - 1) * h + 1, picture.height()) << i;
    }
    // Region 2 is the field. The middle of its bounds, 630,472, lies inside the polygon, which
    // need not hold for a region of another shape.
    const TRegionRect mark = regions.Regions[2].Bounds(0);
    EXPECT_EQ(regions.HitTest((mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2), 2);
}

TEST_F(DemoBaseFolder, AnExistingFolderIsNeverTouched) {
    fs::create_directories(base_);
    // A known content, read back below to show that the refused call left the file as it was.
    std::ofstream(base_ / "CONFIG.INI") << "mine";
    std::string error;
    EXPECT_FALSE(CreateDemoBaseFolder(base_, module_, error));
    EXPECT_NE(error.find("findes allerede"), std::string::npos) << error;
    std::ifstream in(base_ / "CONFIG.INI");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "mine");

    // A missing module is refused before the work folder is made.
    EXPECT_FALSE(CreateDemoBaseFolder(temp_.Path() / "other", temp_.Path() / "missing", error));
    EXPECT_FALSE(fs::exists(temp_.Path() / "other")) << "a failure leaves nothing";
    // The two entries are base_ and the module script.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp_.Path()), fs::directory_iterator()), 2)
        << "no work folder left behind";
}

// Evledger's data is written into the work folder, so it arrives with the rest; when it fails,
// nothing arrives and its reason is the one given.
TEST_F(DemoBaseFolder, EvledgersDataComesWithTheFolderOrNothingDoes) {
    std::string error;
    fs::path seen;
    ASSERT_TRUE(CreateDemoBaseFolder(base_, module_, error, [&](const fs::path& work, std::string&) {
        seen = work;
        std::ofstream(work / "normer" / "EvLedger" / "demo.txt") << "demo";
        // Returns true only if the norm database is already there, so the test also pins down that
        // the hook runs after it is made.
        return fs::exists(work / "normer" / "EvLedger" / "Ev_NORM.MDB");
    })) << error;
    // The hook must see the work folder; its demo.txt is then found under base_ because the folder
    // was renamed.
    EXPECT_NE(seen, base_);
    EXPECT_TRUE(fs::exists(base_ / "normer" / "EvLedger" / "demo.txt"));

    const fs::path other = temp_.Path() / "other";
    // Fails when the work folder already holds files, so here the cleanup has something to remove.
    EXPECT_FALSE(CreateDemoBaseFolder(other, module_, error, [](const fs::path&, std::string& e) {
        e = "demoejendommen kan ikke skrives";
        return false;
    }));
    EXPECT_EQ(error, "demoejendommen kan ikke skrives");
    EXPECT_FALSE(fs::exists(other));
    // Again two entries: the installation from the first call and the module script.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp_.Path()), fs::directory_iterator()), 2)
        << "no work folder left behind";
}

} // namespace
} // namespace kv
