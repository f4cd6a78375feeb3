// The census of a program's windows.
#include "framework/testing/window_cases.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <utility>

#include "framework/forms/kv_basis_form.h"
#include "framework/modulelink/class_identification.h"
#include "framework/testing/when_shown.h"

namespace kvtest {

WindowCase ModalWindow(const char* className, std::string picture, std::function<void()> open) {
    return {className, std::move(picture), true, [open = std::move(open)]() -> QWidget* {
                open();
                return nullptr;
            }};
}

void CheckEveryWindow(const std::vector<WindowCase>& cases, const std::string& folder) {
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.picture);
        bool seen = false;
        const auto check = [&](QWidget* window) {
            seen = true;
            EXPECT_TRUE(kv::HasClassNamed(window, c.className)) << window->metaObject()->className();
            SaveCheckedPicture(window, folder, c.picture, c.allowed);
        };
        if (c.modal) {
            WhenShown(c.className, [&](QWidget* window) {
                check(window);
                static_cast<kv::TKvBasisForm*>(window)->SetModalResult(kv::mrCancel);
            });
            c.open();
        } else if (QWidget* window = c.open()) {
            QCoreApplication::processEvents();
            check(window);
            if (!c.keepOpen)
                window->close();
        }
        EXPECT_TRUE(seen) << c.className << " was not shown";
        QCoreApplication::processEvents();
    }
}

} // namespace kvtest
