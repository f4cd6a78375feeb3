// The registration pages' tests' main form and pictures.
#include "evledger/registration/pages/pages_fixture_test_support.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/area_factories.h"
#include "evledger/registration/feed_area_factories.h"
#include "evledger/registration/pages/area_page_registry.h"
#include "evledger/registration/pages/detail_sum_pages.h"
#include "evledger/registration/pages/page_cells_test_support.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/core/suite_config.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/testing/show_active.h"

namespace kv {

namespace {

// Before the application exists: its fonts take the setting when they are first made.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

} // namespace

// The order matters: the program switches and the suite configuration are in place before the
// application is made, and TearDown removes them in the reverse order. The registration fixture
// comes first because the databases and the session are its own.
void PagesFixture::SetUp() {
    RegistrationFixture::SetUp();
    InitProgramSwitches({"-C"});
    SetUpSuiteConfig(SuiteProgram{"EvLedger", {"-C"}, false, std::string("tester")});
    app = std::make_unique<TEvApplication>();
    auto owned = std::make_unique<TfrmEvMain>(*app, TEvRegistries{});
    // The plain pointer is taken before the move, which leaves owned empty. From then on the
    // application owns the form and main is only a borrowed view of it, valid until TearDown
    // resets app.
    main = owned.get();
    app->Adopt(EvSlot::frmEvMain, std::move(owned));
}

void PagesFixture::TearDown() {
    app.reset();
    ResetSuiteConfig();
    ResetProgramSwitches();
}

// Replaces the factories the application makes its modules with, so it has to run before the
// modules are made: TypedPagesFixture calls it ahead of CreateRest.
void PagesFixture::UseFixtureFactories() {
    SetNormFactories(*app, FixtureNormDb(), FixtureSession());
    SetAreaFactories(*app, FixturePropertyDb(), FixtureSession());
    SetFeedAreaFactories(*app, FixturePropertyDb(), FixtureSession());
}

void PagesFixture::Render(QWidget* page, const std::string& file, int width, int height,
                          const kvtest::LayoutExceptions& allowed) {
    ASSERT_TRUE(fontDpiPinned);
    // Without a parent the page becomes a window of its own, which can be sized and drawn apart
    // from the main form. Nothing else deletes it from then on, so the caller must.
    page->setParent(nullptr);
    page->resize(width, height);
    page->show();
    // Showing and resizing post layout and paint events, and handling those may post more, so
    // several rounds run before the picture is taken.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    kvtest::SaveCheckedPicture(page, KV_EV_RENDER_DIR, file, allowed);
}

// A null image or a failed write ends this function with a fatal failure, so the layout check runs
// only once the picture is on disk. The calling test itself goes on.
void PagesFixture::SaveRender(const QWidget* window, const QImage& image, const std::string& file) {
    ASSERT_FALSE(image.isNull());
    std::filesystem::create_directories(KV_EV_RENDER_DIR);
    ASSERT_TRUE(image.save(QString::fromStdString(std::string(KV_EV_RENDER_DIR) + "/" + file), "PNG"));
    kvtest::ExpectLayoutOk(window, file);
}

bool PagesFixture::FontDpiPinned() {
    return fontDpiPinned;
}

std::unique_ptr<TdmEvMain> PagesFixture::ProgramDatabases() {
    EvMainSettings s;
    s.arbejdDir = (base.Base() / "arbejd").string();
    s.normerDir = (base.Base() / "normer").string();
    s.ejendomDir = (base.Base() / "ejendom").string();
    s.intervalDir = (base.Base() / "interval").string();
    s.moduleDir = base.ModuleDir().string();
    s.memberNumber = "12345678";
    s.copyBackDelay = std::chrono::milliseconds(0);
    auto dm = std::make_unique<TdmEvMain>(s);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the latter.
    // The caller gets nullptr on failure and has to check for it.
    EXPECT_TRUE(dm->Ready()) << dm->CreateError();
    return dm->Ready() ? std::move(dm) : nullptr;
}

void TypedPagesFixture::SetUp() {
    PagesFixture::SetUp();
    // The main form on the fixture's period, as the program is once a period is chosen.
    main->Session = session;
    // The source is shared by the pages, not held by one of them, so TearDown clears it again. The
    // list has 1001 entries so that the indexes 0 to 1000 can be looked up; all but 1 and 5 are
    // empty names.
    TKvChildDetailForm::UnitNamesSource() = [] {
        std::vector<std::string> names(1001);
        names[1] = "kg";
        names[5] = "l";
        return names;
    };
    // The factories are replaced first, so that what CreateRest makes already works on the
    // fixture's databases; the pages are registered after that.
    UseFixtureFactories();
    app->CreateRest();
    host = std::make_unique<TRegistreringHost>();
    RegisterAreaPages(*host, *main);
    reader.DatabaseName = folder / "Ev.MDB";
    reader.BusyTimeoutMs = 200;
    reader.Open();
    // Both hooks capture this fixture, so they must be reset before it goes. A warning's first
    // argument is dropped and only its second is kept.
    MessageHooks().error = [this](const std::string& t) { boxes.push_back(t); };
    MessageHooks().warning = [this](const std::string&, const std::string& t) { boxes.push_back(t); };
}

void TypedPagesFixture::TearDown() {
    // A node still open here, for instance because an assertion ended the test early, is freed
    // without being saved. LeaveNode empties entry_, so a node that was left properly is not freed
    // twice.
    if (entry_.Form) {
        if (auto* form = qobject_cast<TKvBasisForm*>(entry_.Form)) {
            form->BeforeDestruction();
        }
        delete entry_.Form;
        entry_ = {};
    }
    user.reset();
    window_.reset();
    reader.Close();
    TKvChildDetailForm::UnitNamesSource() = nullptr;
    PagesFixture::TearDown();
    // Reset last, so that a box raised while the application closes still lands in boxes.
    ResetMessageHooks();
}

// The node indexes the area list unchecked and must lie within it. A node already open is not
// saved here, so LeaveNode comes before the next OpenNode. Each way of failing adds a failure
// naming the area and returns nullptr.
TKvChildDetailForm* TypedPagesFixture::OpenNode(int node, int subPage) {
    const TAreaNode& area = AreaNodes()[std::size_t(node)];
    // A negative page kind marks an area without a page; an empty entry in the host means that no
    // maker was registered for the kind.
    if (area.PageKind < 0 || !host->Pages[std::size_t(area.PageKind)]) {
        ADD_FAILURE() << area.Caption << " has no page";
        return nullptr;
    }
    // As the data sub-page shows it: the tree of areas beside a panel that holds the page, in a
    // suite window, so that the framework routes the keys (Tab leaves the page for the tree).
    window_ = std::make_unique<TKvBasisForm>(nullptr);
    window_->resize(1480, 480);
    auto* tree = new TKvTreeView(window_.get());
    tree->setObjectName("trvData");
    tree->setGeometry(0, 0, 200, 480);
    auto* panel = new QWidget(window_.get());
    panel->setObjectName("rfpRegistreringData");
    panel->setGeometry(204, 0, 1276, 480);
    entry_ = host->Pages[std::size_t(area.PageKind)](panel);
    if (!entry_.Form) {
        ADD_FAILURE() << area.Caption << ": its module was not made";
        return nullptr;
    }
    entry_.Form->setGeometry(0, 0, panel->width(), panel->height());
    entry_.Form->show();
    kvtest::ShowAndWaitActive(window_.get());
    kvtest::GridUser::Settle();
    page = nullptr;
    // Only a Detail/Sum container looks at subPage: 1 gives the sum page, any other value the
    // detail page. For other forms the form itself must be the grid page.
    if (auto* container = qobject_cast<TfrmRegistreringDetailSum*>(entry_.Form)) {
        container->nbpDetailSum->InitPages();
        container->nbpDetailSum->SelectByKvIndex(subPage);
        kvtest::GridUser::Settle();
        page = subPage == 1 ? static_cast<TKvChildDetailForm*>(container->SumPage())
                            : static_cast<TKvChildDetailForm*>(container->DetailPage());
    } else {
        page = qobject_cast<TKvChildDetailForm*>(entry_.Form);
    }
    if (!page) {
        ADD_FAILURE() << area.Caption << ": no grid page";
        return nullptr;
    }
    user = std::make_unique<kvtest::GridUser>(*page->grdChildDetail());
    // What the page said as it opened is not the typing's.
    boxes.clear();
    messages.clear();

    return page;
}

bool TypedPagesFixture::ChooseList(int subject) {
    if (!page) {
        ADD_FAILURE() << "no page shown";
        return false;
    }
    // The qualifier is needed: inside the class the plain name finds this method and not the free
    // function.
    return kv::ChooseList(*page, subject);
}

int TypedPagesFixture::Column(const std::string& field) const {
    return ShownColumn(page, field);
}

bool TypedPagesFixture::TypeCell(int dataNo, const std::string& field, const QString& text) {
    // Unlike ChooseList this does not check the page, so OpenNode must have returned one first.
    return kv::TypeCell(*page, *user, dataNo, field, text);
}

bool TypedPagesFixture::LeaveNode() {
    // As the tree's change of node: the datasets applied first, then the page's own save.
    bool allowed = true;
    // The loop goes on after a dataset has failed, so each open one gets its try, but a single
    // failure keeps the page's own save from running.
    for (TClientDataSet* ds : entry_.ApplyFirst) {
        if (ds && ds->Active() && ds->ApplyUpdates(0) != 0) {
            allowed = false;
        }
    }
    if (allowed && entry_.SaveDetail) {
        allowed = entry_.SaveDetail();
    }
    kvtest::GridUser::Settle();
    // On a refusal the form, the user and the window all stay, so a test can correct the cell and
    // leave again.
    if (!allowed) {
        return false;
    }
    if (auto* form = qobject_cast<TKvBasisForm*>(entry_.Form)) {
        form->BeforeDestruction();
    }
    delete entry_.Form;
    entry_ = {};
    page = nullptr;
    user.reset();
    window_.reset();
    return true;
}

std::vector<std::string> TypedPagesFixture::EditableFields() const {
    std::vector<std::string> names;
    TDataSet* cds = page ? page->DetailCDS() : nullptr;
    for (int i = 0; cds && i < cds->FieldCount(); ++i) {
        const TField& f = cds->Fields(i);
        // The millions digit of the tag, whatever its sign, locks the field: 1000025 gives 1 and
        // is locked, while 25 and 10000025 both give 0 and are not.
        const bool locked = (std::abs(f.Tag) / 1000000) % 10 != 0;
        if (f.Visible && !f.ReadOnly && !locked && f.FieldKind() != TFieldKind::fkAggregate) {
            names.push_back(f.FieldName());
        }
    }
    return names;
}

// The second connection sees only what has been written to the database, not what a page still
// holds pending.
Variant TypedPagesFixture::Stored(const std::string& sql, const std::vector<Variant>& args) {
    return Scalar(reader, sql, args);
}

} // namespace kv
