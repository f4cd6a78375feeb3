// One Qt GUI application object for tests that measure text or paint, made once per program.
#pragma once

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv::report {

class GuiTestApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance() != nullptr)
            return;
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QT_FONT_DPI", "96", 1);
        static int argc = 1;
        static char name[] = "kv_report_tests";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
};

inline ::testing::Environment* const GuiTestApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiTestApplication);

} // namespace kv::report
