// The table of a program's windows, each checked and pictured.
#include "framework/testing/window_cases.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>

#include "framework/forms/kv_basis_form.h"
#include "framework/modulelink/class_identification.h"
#include "framework/testing/when_shown.h"

namespace kvtest {

namespace {

// Up as the user sees it: exposed, a suite form's creation done, its pending layouts run.
void WaitUntilUp(QWidget* window) {
    EXPECT_TRUE(window->isVisible()) << "not shown";
    if (window->isWindow()) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // A plain QDialog has no Initialised state, so for it the cast gives null and this wait is
    // skipped.
    if (const auto* form = qobject_cast<const kv::TKvBasisForm*>(window)) {
        // Waiting runs the event loop, so creation work that the form has queued can finish; after
        // 10 seconds the test fails but carries on.
        EXPECT_TRUE(QTest::qWaitFor([form] { return form->Initialised(); }, 10000));
    }
    // A null receiver means every object's queued layout requests are delivered now, so the
    // picture shows final sizes, not those from before the last layout pass.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// As WhenShown does for a suite form: answer runs on the first visible, active plain dialog of
// the class once it shows, and the dialog is rejected after it.
void WhenDialogShown(const char* className, std::function<void(QWidget*)> answer) {
    // The timer has to be running before the caller opens its dialog: open then blocks in the
    // dialog's own event loop, and that loop fires the timeouts.
    auto* timer = new QTimer(qApp);
    const QDeadlineTimer deadline(WhenShownLimit);
    QObject::connect(timer, &QTimer::timeout, [timer, className, answer = std::move(answer), deadline] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(window);
            if (dialog != nullptr && dialog->isVisible() && dialog->isActiveWindow() &&
                kv::HasClassNamed(dialog, className)) {
                // Stopped before answer runs, because the check waits in the event loop; a timer
                // still ticking there would find the same dialog and answer it again.
                timer->stop();
                // Deleted later, not at once, as the timer is still emitting timeout here.
                timer->deleteLater();
                answer(dialog);
                dialog->reject();
                return;
            }
        }
        // Giving up reports no failure here. It closes the modal window so that open returns; the
        // check was then never called, and CheckEachWindow fails the case on its count of 0.
        if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start(10);
}

} // namespace

WindowCase ModalWindow(const char* className, std::string picture, std::function<void()> open) {
    return {std::move(picture), [className, open = std::move(open)](const WindowCheck& check) {
                // The watch is set first, since open does not return until the modal loop has
                // ended. The check is copied into the watch, which runs it from a later event.
                WhenShown(className, [check](QWidget* window) {
                    check(window);
                    // The cast holds because WhenShown passes on only windows that are
                    // TKvBasisForm. Setting the result after the check ends the modal loop, which
                    // lets open return.
                    static_cast<kv::TKvBasisForm*>(window)->SetModalResult(kv::mrCancel);
                });
                open();
            }};
}

WindowCase ModalDialog(const char* className, std::string picture, std::function<void()> open) {
    return {std::move(picture), [className, open = std::move(open)](const WindowCheck& check) {
                WhenDialogShown(className, check);
                open();
            }};
}

WindowCase ModelessWindow(const char* className, std::string picture, std::function<QWidget*()> open,
                          TAfterPicture after) {
    return {std::move(picture), [className, open = std::move(open), after](const WindowCheck& check) {
                QWidget* window = open();
                // Without a window the check is not called, so the case fails in CheckEachWindow
                // with a count of 0.
                if (window == nullptr)
                    return;
                QCoreApplication::processEvents();
                EXPECT_TRUE(kv::HasClassNamed(window, className)) << window->metaObject()->className();
                check(window);
                if (after == TAfterPicture::Close)
                    window->close();
            }};
}

QWidget* ShowMade(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void Inside(const char* className, std::function<void(QWidget*)> act) {
    WhenShown(className, [act = std::move(act)](QWidget* window) {
        act(window);
        // act may have closed the window itself, and its result must then not be replaced by
        // Cancel. The window object must still exist when act returns, as it is read here.
        if (window->isVisible())
            static_cast<kv::TKvBasisForm*>(window)->SetModalResult(kv::mrCancel);
    });
}

void CheckEachWindow(const std::vector<WindowCase>& cases, const std::string& folder) {
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.picture);
        int checked = 0;
        c.open([&](QWidget* window) {
            // Counted before the null test, so a null window gives one failure, not two. ASSERT_NE
            // leaves only this lambda; the case's open continues after it and can still close its
            // window.
            ++checked;
            ASSERT_NE(window, nullptr);
            WaitUntilUp(window);
            SaveCheckedPicture(window, folder, c.picture, c.allowed);
        });
        // A case that shows nothing gives 0 and one that calls the check twice gives 2; both fail,
        // and the loop goes on with the next case.
        EXPECT_EQ(checked, 1) << c.picture << ": the case must hand its window to the check once";
        QCoreApplication::processEvents();
    }
}

} // namespace kvtest
