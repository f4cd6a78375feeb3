// Shows a test's window and waits until it is active.
#include "framework/testing/show_active.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kvtest {

void ShowAndWaitActive(QWidget* window, std::chrono::milliseconds limit) {
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, static_cast<int>(limit.count())))
        ADD_FAILURE() << "the window " << window->objectName().toStdString() << " ("
                      << window->metaObject()->className() << ") did not become active within "
                      << limit.count() << " ms";
}

} // namespace kvtest
