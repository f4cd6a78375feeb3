// Evledger in the test's own process on a fresh demo base folder (member 1001, the demo farm
// with its periods 2003 and 2004), with the real parts, as the main road's tests run it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/reports/main_road/program_environment_test_support.h"
#include "evledger/shell/main/evledger_parts.h"
#include "framework/mainform/testmenu/test_menu.h"
#include "framework/setups/installed_setups_test_support.h"
#include "framework/testing/pending_exit_reset.h"
#include "testing/temp_folder.h"

namespace kv {

class TfrmUdskriftBestilBasis;

// The print command opens "Bestil udskrift"; answer runs inside its modal loop (a whole job may
// run in it), then the dialog is closed with "Annullér".
void WithOrderingDialog(TfrmEvMain& form, const std::function<void(TfrmUdskriftBestilBasis&)>& answer);

// The figures of the first line after heading that starts with label, as pdftotext lays them out.
std::vector<std::string> FiguresOf(const std::string& text, const std::string& heading, const std::string& label);

class EvledgerMainRoad : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { EndEvledger(); }
    // Evledger in this process on the demo property, its start work done; every question it asks
    // is answered with answerQuestions.
    void StartEvledger();
    // The end of the program as its main() has it: the application object and all it made go.
    void EndEvledger();
    // Every row of every table of the property the program works on, each as its columns' names
    // and values.
    std::map<std::string, std::vector<std::string>> PropertyRows();

    // Afslut asks the application to end; the next test's dialogs must run all the same.
    kvtest::PendingExitReset pendingExit;
    kvtest::TempFolder root{"kv_evmainroad_"};
    std::filesystem::path base = root / "base";
    ProgramEnvironment environment{root.Path()};
    kvtest::InstalledSetups setups;
    kvtest::TestMenu menu{kvtest::TestMenu::Options{}, "Korvane - MENU", ipc::WindowId(::getpid()) + 2000000};
    TEvRegistries registries;
    std::unique_ptr<TEvApplication> app;
    TfrmEvMain* form = nullptr;
    std::vector<std::string> log;
    bool answerQuestions = false;
};

} // namespace kv
