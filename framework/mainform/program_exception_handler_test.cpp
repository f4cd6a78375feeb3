// The programs' exception handler: which errors a program survives, and how it shows them.
#include "framework/mainform/program_exception_handler.h"

#include <gtest/gtest.h>

#include "datalayer/general/kv_exceptions.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/test_application.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/forms/kv_message_box.h"
#include "framework/testing/when_shown.h"

namespace kv {
namespace {

TEST(ProgramExceptionHandler, ANonFatalErrorIsAWarningAndTheProgramGoesOnAnyOtherEndsIt) {
    InstallFrameworkMessageBoxes();
    struct Case {
        const char* what;
        std::exception_ptr error;
        const char* button; // the box's one button: OK for a warning, Fortsæt for an error
        bool goesOn;
    };
    const Case cases[] = {
        {"non-fatal", std::make_exception_ptr(EKvNonFatalErr("StartModule: - kan ikke finde modul")), "OK", true},
        {"system error", std::make_exception_ptr(Exception("Brugerfilen: \"æøå\" findes ikke")), "Fortsæt",
         false},
    };
    for (const Case& c : cases) {
        std::string caption, text, button;
        kvtest::WhenShown("TKvMessageBox", [&](QWidget* window) {
            auto* box = static_cast<TKvMessageBox*>(window);
            caption = box->windowTitle().toStdString();
            text = box->txtCnt->Caption().toStdString();
            button = box->OkBut->Caption().remove('&').toStdString();
            box->OkBut->click();
        });
        EXPECT_EQ(ShowProgramException(c.error), c.goesOn) << c.what;
        EXPECT_EQ(caption, "Fejl:") << c.what;
        EXPECT_EQ(button, c.button) << c.what;
        std::string message;
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_EQ(text, message + ".") << c.what;
    }
}

TEST(ProgramExceptionHandler, TheSilentAbortShowsNoBoxAndTheProgramGoesOn) {
    InstallFrameworkMessageBoxes();
    // A box would wait for an answer nobody gives, and the test would not end.
    EXPECT_TRUE(ShowProgramException(std::make_exception_ptr(EAbort())));
}

} // namespace
} // namespace kv
