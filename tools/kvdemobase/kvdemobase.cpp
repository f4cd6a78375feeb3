// kvdemobase: creates the demo base folder that `make run` starts the menu on, with Evledger's
// demo norm set in its norm database.
#include <QGuiApplication>

#include <filesystem>
#include <iostream>

#include "menu/demo_base_folder.h"
#include "tools/kvnormdemo/ev_norm_demo.h"

namespace {

// The empty norm database of the base folder replaced by one holding the demo norm set.
bool FillEvNormDemo(const std::filesystem::path& base, std::string& error) {
    const std::filesystem::path target = base / "normer" / "EvLedger" / "Ev_NORM.MDB";
    const std::filesystem::path fresh = target.parent_path() / "Ev_NORM.demo.MDB";
    std::error_code ec;
    std::filesystem::remove(fresh, ec);
    if (!kv::WriteEvNormDemo(fresh, KV_DEMODATA_DIR "/evledger/ev_norm.demo", error)) {
        return false;
    }
    std::filesystem::rename(fresh, target, ec);
    if (ec) {
        error = "kan ikke erstatte " + target.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: kvdemobase <new base folder> <demonstration module program>\n";
        return 2;
    }
    // The picture's text needs the fonts, which need an application; no window is shown.
    QGuiApplication application(argc, argv);
    std::string error;
    if (!kv::CreateDemoBaseFolder(argv[1], argv[2], error) || !FillEvNormDemo(argv[1], error)) {
        std::cerr << "kvdemobase: FEJL: " << error << "\n";
        return 1;
    }
    std::cout << "Demo-basismappen " << argv[1] << " er oprettet.\n";
    return 0;
}
