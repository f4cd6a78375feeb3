// kvdemobase: creates the demo base folder that `make run` starts the menu on, with Evledger's
// demo norm set and the demo farm's accounts.
#include <QGuiApplication>

#include <filesystem>
#include <iostream>

#include "menu/demo_base_folder.h"
#include "tools/kvdemobase/evledger_demo_data.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: kvdemobase <new base folder> <demonstration module program>\n";
        return 2;
    }
    // The picture's text needs the fonts, which need an application; no window is shown.
    QGuiApplication application(argc, argv);
    std::string error;
    const auto evledger = [](const std::filesystem::path& work, std::string& e) {
        return kv::WriteEvledgerDemoData(work, KV_DEMODATA_DIR "/evledger/ev_norm.demo", e);
    };
    if (!kv::CreateDemoBaseFolder(argv[1], argv[2], error, evledger)) {
        std::cerr << "kvdemobase: FEJL: " << error << "\n";
        return 1;
    }
    std::cout << "Demo-basismappen " << argv[1] << " er oprettet.\n";
    return 0;
}
