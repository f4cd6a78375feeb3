// The registration pages' tests: the areas' databases with the program's main form on a test
// base folder, and the pages' pictures under the render folder.
#pragma once

#include <QImage>
#include <QWidget>

#include <memory>
#include <string>

#include "evledger/registration/registration_fixture_test_support.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "framework/testing/layout_check.h"

namespace kv {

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

    kvtest::EvBaseFolder base;
    std::unique_ptr<TEvApplication> app;
    TfrmEvMain* main = nullptr;
};

} // namespace kv
