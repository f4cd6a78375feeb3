// Answers a window shown in a modal loop, or fails the test and ends the loop.
#include "framework/testing/when_shown.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/kv_button.h"
#include "framework/forms/kv_basis_form.h"

namespace kvtest {

namespace {

constexpr int PollMs = 10;

struct Watch {
    std::string className;
    std::function<void(QWidget*)> answer;
    std::chrono::milliseconds limit;
    QDeadlineTimer deadline;
    const ::testing::TestInfo* test = nullptr;
    bool answered = false;
    QPointer<QWidget> window;
};

QWidget* ShownForm(const std::string& className) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<kv::TKvBasisForm*>(window);
        // Active too, as a window is when a user answers it: its form has placed its focus then.
        if (form != nullptr && form->isVisible() && form->Initialised() && form->isActiveWindow() &&
            kv::HasClassNamed(window, className))
            return window;
    }
    return nullptr;
}

// Ends the modal loop of window (or of the modal window on top) with Cancel; hidden, a form's
// loop ends even where its close check would refuse.
void EndModalLoop(QWidget* window) {
    if (window == nullptr)
        window = QApplication::activeModalWidget();
    if (window == nullptr)
        return;
    if (auto* form = qobject_cast<kv::TKvBasisForm*>(window)) {
        form->SetModalResult(kv::mrCancel);
        form->hide();
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
}

void Fail(const Watch& watch) {
    const auto ms = watch.limit.count();
    if (watch.answered)
        ADD_FAILURE() << "WhenShown: the window of class " << watch.className << " was still open " << ms
                      << " ms after its answer; it is closed with Cancel";
    else
        ADD_FAILURE() << "WhenShown: no window of class " << watch.className << " was shown within " << ms
                      << " ms; the modal loop that runs is ended with Cancel";
    EndModalLoop(watch.answered ? watch.window.data() : nullptr);
}

void Poll(const std::shared_ptr<Watch>& watch) {
    if (::testing::UnitTest::GetInstance()->current_test_info() != watch->test)
        return;
    if (!watch->answered) {
        if (QWidget* window = ShownForm(watch->className)) {
            watch->answered = true;
            watch->window = window;
            watch->deadline = QDeadlineTimer(watch->limit);
            watch->answer(window);
        }
    }
    if (watch->answered && (watch->window == nullptr || !watch->window->isVisible()))
        return;
    if (watch->deadline.hasExpired()) {
        Fail(*watch);
        return;
    }
    QTimer::singleShot(PollMs, [watch] { Poll(watch); });
}

} // namespace

void WhenShown(const char* className, std::function<void(QWidget* window)> answer,
               std::chrono::milliseconds limit) {
    auto watch = std::make_shared<Watch>();
    watch->className = className;
    watch->answer = std::move(answer);
    watch->limit = limit;
    watch->deadline = QDeadlineTimer(limit);
    watch->test = ::testing::UnitTest::GetInstance()->current_test_info();
    QTimer::singleShot(PollMs, [watch] { Poll(watch); });
}

} // namespace kvtest
