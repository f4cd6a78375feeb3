// Evledger started in the test's own process on the demo base folder's property (member 1001, the
// demo farm with its periods 2003 and 2004), as the menu starts it: the assembled program's parts,
// its main form, its start work done; and its end as the menu ends it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "evledger/reports/main_road/program_environment_test_support.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_registries.h"
#include "framework/mainform/testmenu/test_menu.h"
#include "framework/setups/installed_setups_test_support.h"
#include "framework/testing/pending_exit_reset.h"
#include "testing/temp_folder.h"

namespace kv {

class TDAODatabase;

// The rows of a query, each as its columns' names and values ("f_x=1 f_y=a ").
std::vector<std::string> RowTexts(TDAODatabase& db, const std::string& sql);

class EvledgerProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { EndEvledger(); }
    // The demo base folder as made, before the program starts on it.
    virtual void PrepareBase() {}
    // Evledger in this process on the demo property, its start work done; every question it asks
    // is answered with answerQuestions.
    void StartEvledger();
    // Hovedmenu → Afslut: the hand-back, then the menu's close request as the menu sends it, until
    // the program reports it has closed.
    void CloseThroughMenu();
    // That, then the program's end; its errors while closing are failures.
    void ExitEvledger();
    // The end of the program as its main() has it: the application object and all it made go.
    void EndEvledger();
    // The log's "fejl: " lines, one a line; the log is cleared.
    std::string TakeErrors();
    // The demo property's file, where the program copies its work back at the end.
    std::filesystem::path PropertyFile() const;

    // Afslut asks the application to end; the next test's dialogs must run all the same.
    kvtest::PendingExitReset pendingExit;
    kvtest::TempFolder root{"kv_evprogram_"};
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
