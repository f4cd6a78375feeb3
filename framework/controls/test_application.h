// One Qt application object for the folder's tests that measure or paint, made once per program.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include "framework/controls/kv_application.h"

#include <cstdlib>

namespace kv {

// Uses the application that already exists, else makes the suite's application object (headless by
// default), which serves tests of plain painting and of widgets alike. It lives until the program
// ends.
class TestApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance() != nullptr)
            return;
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform == nullptr || *platform == '\0')
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "kv_framework_controls_tests";
        static char* argv[] = {name, nullptr};
        new TKvApplication(argc, argv);
    }
};

// Registered once for every test file that includes this header.
inline ::testing::Environment* const TestApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestApplication);

} // namespace kv
