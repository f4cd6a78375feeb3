// The table of a program's windows, each checked and pictured.
#include "framework/testing/window_cases.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "framework/forms/kv_basis_form.h"

namespace kvtest {

namespace {

// Up as the user sees it: exposed, a suite form's creation done, its pending layouts run.
void WaitUntilUp(QWidget* window) {
    EXPECT_TRUE(window->isVisible()) << "not shown";
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    if (const auto* form = qobject_cast<const kv::TKvBasisForm*>(window)) {
        EXPECT_TRUE(QTest::qWaitFor([form] { return form->Initialised(); }, 10000));
    }
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

void CheckEachWindow(const std::vector<WindowCase>& cases, const std::string& folder) {
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.picture);
        int checked = 0;
        c.open([&](QWidget* window) {
            ++checked;
            ASSERT_NE(window, nullptr);
            WaitUntilUp(window);
            SaveCheckedPicture(window, folder, c.picture, c.allowed);
        });
        EXPECT_EQ(checked, 1) << c.picture << ": the case must hand its window to the check once";
    }
}

} // namespace kvtest
