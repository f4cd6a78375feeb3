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

#include "evledger/main/evledger_parts.h"
#include "evledger/reports/main_road/evledger_program_test_support.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/mainform/testmenu/test_menu.h"
#include "framework/setups/installed_setups_test_support.h"
#include "framework/testing/pending_exit_reset.h"
#include "testing/temp_folder.h"

namespace kv {

class TfrmUdskriftBestilBasis;

// The print command, as order gives it (Hovedmenu → Udskriv when empty), opens "Bestil udskrift";
// answer runs inside its modal loop (a whole job may run in it), then the dialog is closed with
// "Annullér".
void WithOrderingDialog(TfrmEvMain& form, const std::function<void(TfrmUdskriftBestilBasis&)>& answer,
                        const std::function<void()>& order = {});

// The nodes ticked, every other node not, as the user clicks them.
void TickOnly(TfrmUdskriftBestilBasis& dialog, const std::vector<int>& nodes);

// Every node of the tree: the whole accounts.
std::vector<int> WholeAccounts();

// The nodes of a job that prints the section of node: a child with its group.
std::vector<int> JobOf(int node);

// Prints the nodes (and only they are ticked) into pdf, the print command given as order gives it;
// its text with the print time left out.
std::string PrintToPdf(TfrmEvMain& form, const std::vector<int>& nodes, const std::filesystem::path& pdf,
                       const std::function<void()>& order = {});

// Every row of every table of a property file, each as its columns' names and values.
using TRows = std::map<std::string, std::vector<std::string>>;
// The stored figures: every table but the dialog's own choice of sections and periods (and the
// file's count of keys given).
TRows Figures(TRows rows);
// The figures but the utilisation requirements, which the stable and field balance stores for its
// periods whenever it prints.
TRows WithoutRequirements(TRows rows);
// Each table's rows of now equal to those of stored; when tells which comparison failed.
void ExpectSameFigures(const TRows& now, const TRows& stored, const char* when);

// The figures of the first line after heading that starts with label, as pdftotext lays them out.
std::vector<std::string> FiguresOf(const std::string& text, const std::string& heading, const std::string& label);

class EvledgerMainRoad : public EvledgerProgramTest {
protected:
    // On the demo farm's herd page of 2004 the user opens a new line below the two there are and
    // types dairy cows of the heavy breed in a cubicle stable with slats, count of them.
    void TypeDairyCowsOf2004(const std::string& count);
    // "Bestil udskrift" with every section ticked, into the PDF file pdf: the pages written.
    int PrintWholeAccountsToPdf(const std::filesystem::path& pdf);
    // Every row of every table of the property the program works on, each as its columns' names
    // and values.
    TRows PropertyRows();
};

} // namespace kv
