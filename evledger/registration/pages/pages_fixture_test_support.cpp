// The registration pages' tests' main form and pictures.
#include "evledger/registration/pages/pages_fixture_test_support.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>

#include "datalayer/general/program_switches.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/area_factories.h"
#include "evledger/registration/feed_area_factories.h"
#include "framework/core/suite_config.h"

namespace kv {

namespace {

// Before the application exists: its fonts take the setting when they are first made.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

} // namespace

void PagesFixture::SetUp() {
    RegistrationFixture::SetUp();
    InitProgramSwitches({"-C"});
    SetUpSuiteConfig(SuiteProgram{"EvLedger", {"-C"}, false, std::string("tester")});
    app = std::make_unique<TEvApplication>();
    auto owned = std::make_unique<TfrmEvMain>(*app, TEvRegistries{});
    main = owned.get();
    app->Adopt(EvSlot::frmEvMain, std::move(owned));
}

void PagesFixture::TearDown() {
    app.reset();
    ResetSuiteConfig();
    ResetProgramSwitches();
}

void PagesFixture::UseFixtureFactories() {
    SetNormFactories(*app, FixtureNormDb(), FixtureSession());
    SetAreaFactories(*app, FixturePropertyDb(), FixtureSession());
    SetFeedAreaFactories(*app, FixturePropertyDb(), FixtureSession());
}

void PagesFixture::Render(QWidget* page, const std::string& file, int width, int height,
                          const kvtest::LayoutExceptions& allowed) {
    ASSERT_TRUE(fontDpiPinned);
    page->setParent(nullptr);
    page->resize(width, height);
    page->show();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    kvtest::SaveCheckedPicture(page, KV_EV_RENDER_DIR, file, allowed);
}

void PagesFixture::SaveRender(const QWidget* window, const QImage& image, const std::string& file) {
    ASSERT_FALSE(image.isNull());
    std::filesystem::create_directories(KV_EV_RENDER_DIR);
    ASSERT_TRUE(image.save(QString::fromStdString(std::string(KV_EV_RENDER_DIR) + "/" + file), "PNG"));
    kvtest::ExpectLayoutOk(window, file);
}

bool PagesFixture::FontDpiPinned() {
    return fontDpiPinned;
}

} // namespace kv
