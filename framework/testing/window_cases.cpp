// The census of a program's windows.
#include "framework/testing/window_cases.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>

#include "framework/forms/kv_basis_form.h"
#include "framework/modulelink/class_identification.h"
#include "framework/testing/when_shown.h"

namespace kvtest {

namespace {

// As WhenShown does for a suite form: answer runs on the first visible, active plain dialog of
// the class once it shows, and the dialog is rejected after it.
void WhenDialogShown(const char* className, std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(qApp);
    const QDeadlineTimer deadline(WhenShownLimit);
    QObject::connect(timer, &QTimer::timeout, [timer, className, answer = std::move(answer), deadline] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(window);
            if (dialog != nullptr && dialog->isVisible() && dialog->isActiveWindow() &&
                kv::HasClassNamed(dialog, className)) {
                timer->stop();
                timer->deleteLater();
                answer(dialog);
                dialog->reject();
                return;
            }
        }
        if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start(10);
}

WindowCase Modal(const char* className, std::string picture, std::function<void()> open, TShowing showing) {
    return {className, std::move(picture), showing, [open = std::move(open)]() -> QWidget* {
                open();
                return nullptr;
            }};
}

} // namespace

WindowCase ModalWindow(const char* className, std::string picture, std::function<void()> open) {
    return Modal(className, std::move(picture), std::move(open), TShowing::ModalForm);
}

WindowCase ModalDialog(const char* className, std::string picture, std::function<void()> open) {
    return Modal(className, std::move(picture), std::move(open), TShowing::ModalDialog);
}

QWidget* ShowMade(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void Inside(const char* className, std::function<void(QWidget*)> act) {
    WhenShown(className, [act = std::move(act)](QWidget* window) {
        act(window);
        if (window->isVisible())
            static_cast<kv::TKvBasisForm*>(window)->SetModalResult(kv::mrCancel);
    });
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
        switch (c.showing) {
        case TShowing::ModalForm:
            WhenShown(c.className, [&](QWidget* window) {
                check(window);
                static_cast<kv::TKvBasisForm*>(window)->SetModalResult(kv::mrCancel);
            });
            c.open();
            break;
        case TShowing::ModalDialog:
            WhenDialogShown(c.className, check);
            c.open();
            break;
        case TShowing::Modeless:
            if (QWidget* window = c.open()) {
                QCoreApplication::processEvents();
                check(window);
                if (!c.keepOpen)
                    window->close();
            }
            break;
        }
        EXPECT_TRUE(seen) << c.className << " was not shown";
        QCoreApplication::processEvents();
    }
}

} // namespace kvtest
