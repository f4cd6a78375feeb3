// The registration pages' tests: the areas' databases with the program's main form on a test
// base folder, and the pages' pictures under the render folder.
#pragma once

#include <QImage>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "evledger/registration/registration_fixture_test_support.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "framework/testing/grid_user.h"
#include "framework/testing/layout_check.h"

namespace kv {

class TdmEvMain;

class PagesFixture : public RegistrationFixture {
protected:
    // The databases, a test run's switches and suite configuration, and the main form adopted
    // by the application.
    void SetUp() override;
    void TearDown() override;

    // The norm modules, the areas and the feed areas the application makes work on this
    // fixture's databases and session.
    void UseFixtureFactories();
    // Shows the page, saves its picture under the render folder and runs the layout check on it.
    void Render(QWidget* page, const std::string& file, int width = 720, int height = 320,
                const kvtest::LayoutExceptions& allowed = {});
    // Saves a picture drawn from the window under the render folder, and runs the layout check
    // on the window.
    static void SaveRender(const QWidget* window, const QImage& image, const std::string& file);
    // The pictures are drawn at 96 dpi whatever the machine's screen.
    static bool FontDpiPinned();
    // The program's own databases on the test base folder, for member 12345678; failed, the
    // reason is the test's failure.
    std::unique_ptr<TdmEvMain> ProgramDatabases();

    kvtest::EvBaseFolder base;
    std::unique_ptr<TEvApplication> app;
    TfrmEvMain* main = nullptr;
};

class TKvChildDetailForm;

// A registration page made as the tree makes it for its node and typed into as a user does: a
// click into a cell, the keys, a drop-down item chosen with the keys, Tab; leaving the node stores
// the page as the tree does. What was stored is read through a second connection.
class TypedPagesFixture : public PagesFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the page of the tree node (for a Detail/Sum node its sub-page 0 or 1) beside a tree in
    // a window of its own; nullptr when the node has no page. The messages of its opening are
    // cleared.
    TKvChildDetailForm* OpenNode(int node, int subPage = 0);
    // The form the node's entry made (the Detail/Sum container for such a node).
    QWidget* NodeForm() const { return entry_.Form; }
    // On a page of several lists: the list chosen in the page's combo box with the arrow keys.
    bool ChooseList(int subject);
    // The 1-based column of the shown page's grid that shows field; 0 when none does.
    int Column(const std::string& field) const;
    // Clicks the cell of field in record dataNo (0: the empty line) and puts text into it: a
    // drop-down cell's item is chosen, any other cell is typed into over what it held. False
    // (with the reason added as a failure) when the cell or the item cannot be reached.
    bool TypeCell(int dataNo, const std::string& field, const QString& text);
    // Leaves the node as the tree does: the pending row stored, the page freed. False when the
    // page refused (the tree then stays on the node).
    bool LeaveNode();
    // The first column of the first row, read through the second connection; NULL when none.
    Variant Stored(const std::string& sql, const std::vector<Variant>& args = {});
    // The fields of the shown page a user can type into: visible, neither read-only, locked nor
    // a total.
    std::vector<std::string> EditableFields() const;

    // The framework's boxes (range and field errors) as the user would have seen them.
    std::vector<std::string> boxes;

    std::unique_ptr<TRegistreringHost> host;
    TKvChildDetailForm* page = nullptr;
    std::unique_ptr<kvtest::GridUser> user;
    TDAODatabase reader{"dbLaeser"};

private:
    std::unique_ptr<QWidget> window_;
    TRegistrationPage entry_;
};

} // namespace kv
