// Evledger started in the test's own process on a fresh demo base folder, on the demo farm's
// property with its periods 2003 and 2004, as the menu starts it: the tests type into its main
// form and read back what the property database holds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "evledger/reports/main_road/evledger_program_test_support.h"
#include "evledger/shell/forms/ev_registries.h"
#include "framework/mainform/testmenu/test_menu.h"
#include "framework/setups/installed_setups_test_support.h"
#include "framework/testing/pending_exit_reset.h"
#include "platform/dataset/variant.h"
#include "testing/temp_folder.h"

namespace kv {

class TEvApplication;
class TfrmEvMain;
class TfrmRegistreringData;
class TKvChildDetailForm;
class TDAODatabase;

class EvledgerOnDemoBase : public EvledgerProgramTest {
protected:
    void SetUp() override;

    // Evledger in this process on the demo property, its start work done and its window active.
    void StartProgram();
    // Hovedmenu → Afslut, then the end of main(): the work copy goes back into the property folder.
    void CloseProgram();
    // The registration page's data sub-page, on the banner page "Registrering" as it shows.
    TfrmRegistreringData* DataPage();
    // The node's grid page, chosen in the tree (a Detail/Sum node's Detail page).
    TKvChildDetailForm* Open(int node);
    // A click on the node's line of the tree.
    void ClickNode(int node);
    // The first column of the first row; NULL when none. :p1 … are args.
    static Variant Query(TDAODatabase& db, const std::string& sql, const std::vector<Variant>& args = {});
    // The program's property database while it runs.
    TDAODatabase& Property();
    // The property file the ended program left in the base folder, open for reading.
    TDAODatabase& PropertyLeft();
    // The demo property's norm file in the base folder (the program works on a copy).
    std::filesystem::path NormFile() const;
    // The boxes the program showed as errors.
    std::string Errors() const;

private:
    std::unique_ptr<TDAODatabase> left_;

public:
    EvledgerOnDemoBase();
    ~EvledgerOnDemoBase() override;
};

} // namespace kv
