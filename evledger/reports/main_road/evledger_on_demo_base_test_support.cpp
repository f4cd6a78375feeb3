/*
 * Drives the running Evledger through its own widgets and reads the outcome back with SQL. SetUp
 * leaves the program started and its window active. DataPage, Open, ClickNode and Property go
 * through the inherited form pointer, so they can be used only until CloseProgram, which ends the
 * application and sets that pointer to null. From then on PropertyLeft reads the file in the base
 * folder, and StartProgram can start the program again on the same folder.
 */
#include "evledger/reports/main_road/evledger_on_demo_base_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTreeWidget>

#include <unistd.h>

#include <optional>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_layer.h"
#include "evledger/main/evledger_parts.h"
#include "evledger/registration/pages/detail_sum_pages.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_main_form_test_support.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/core/suite_config.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/testing/grid_user.h"
#include "framework/testing/show_active.h"
#include "menu/demo_base_folder.h"
#include "platform/code_page.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/registry.h"
#include "tools/kvdemobase/evledger_demo_data.h"

namespace kv {

namespace fs = std::filesystem;

EvledgerOnDemoBase::EvledgerOnDemoBase() = default;

// Defined here and not in the header, since left_ can only be deleted where TDAODatabase is a
// complete type.
EvledgerOnDemoBase::~EvledgerOnDemoBase() = default;

void EvledgerOnDemoBase::SetUp() {
    EvledgerProgramTest::SetUp();
    kvtest::ShowAndWaitActive(form);
}

void EvledgerOnDemoBase::StartProgram() {
    ASSERT_NO_FATAL_FAILURE(StartEvledger());
    kvtest::ShowAndWaitActive(form);
}

void EvledgerOnDemoBase::CloseProgram() {
    // A failed close returns here, before EndEvledger; the fixture's TearDown then ends the
    // program.
    ASSERT_NO_FATAL_FAILURE(CloseThroughMenu());
    EndEvledger();
}

TfrmRegistreringData* EvledgerOnDemoBase::DataPage() {
    form->BannerPages()->setCurrentIndex(0);
    kvtest::GridUser::Settle();
    auto* registration = qobject_cast<TfrmRegistrering*>(form->PageForm(0));
    return registration ? registration->DataPage() : nullptr;
}

TKvChildDetailForm* EvledgerOnDemoBase::Open(int node) {
    TfrmRegistreringData* data = DataPage();
    if (!data || !data->SelectNode(node)) {
        ADD_FAILURE() << "node " << node << " cannot be chosen";
        return nullptr;
    }
    kvtest::GridUser::Settle();
    QWidget* shown = data->Page().Form;
    // A Detail/Sum node shows a container, so its grid page lies one level deeper, behind sub-page
    // 0. Other nodes show their form directly, and one that is no TKvChildDetailForm gives null
    // without a recorded failure.
    if (auto* container = qobject_cast<TfrmRegistreringDetailSum*>(shown)) {
        container->nbpDetailSum->SelectByKvIndex(0);
        kvtest::GridUser::Settle();
        return container->DetailPage();
    }
    return qobject_cast<TKvChildDetailForm*>(shown);
}

void EvledgerOnDemoBase::ClickNode(int node) {
    TfrmRegistreringData* data = DataPage();
    ASSERT_NE(data, nullptr);
    QTreeWidget& tree = *data->trvData;
    QTreeWidgetItem* item = NodeItem(tree, node);
    ASSERT_NE(item, nullptr);
    // The click needs a point inside the viewport, and visualItemRect gives the line's place after
    // scrolling.
    tree.scrollToItem(item);
    const QRect line = tree.visualItemRect(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    kvtest::GridUser::Settle();
    ASSERT_EQ(NodeIndex(tree.currentItem()), node);
}

Variant EvledgerOnDemoBase::Query(TDAODatabase& db, const std::string& sql, const std::vector<Variant>& args) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Parameters count from 1 while args counts from 0: args[0] fills :p1, args[1] fills :p2.
        q.ParamByName("p" + std::to_string(i + 1)).Value = args[i];
    }
    q.Open();
    return q.IsEmpty() ? Variant() : q.Fields(0).Value();
}

TDAODatabase& EvledgerOnDemoBase::Property() {
    return form->dmEvMain()->dbEvEjendom;
}

TDAODatabase& EvledgerOnDemoBase::PropertyLeft() {
    // Opened at the first call and kept for the rest of the test, so make that call after
    // CloseProgram; later calls return the same connection.
    if (!left_) {
        left_ = std::make_unique<TDAODatabase>("dbLaeser");
        left_->DatabaseName = PropertyFile();
        left_->Open();
    }
    return *left_;
}

fs::path EvledgerOnDemoBase::NormFile() const {
    return base / "normer" / "EvLedger" / "Ev_NORM.MDB";
}

std::string EvledgerOnDemoBase::Errors() const {
    std::string text;
    for (const std::string& line : log) {
        // Matches only at the start of the line. The log stays as it is, unlike with TakeErrors,
        // so repeated calls report the same errors again.
        if (line.rfind("fejl: ", 0) == 0) {
            text += line + "\n";
        }
    }
    return text;
}

} // namespace kv
