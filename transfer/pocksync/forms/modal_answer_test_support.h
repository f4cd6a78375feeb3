// Test support: answers the next modal dialog of a class once it shows, as a user would, so that
// the code under test that runs its modal loop goes on.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace kv::pocksync::test {

template <class Dialog> void WhenModal(std::function<void(Dialog*)> answer, int afterMs = 0) {
    QTimer::singleShot(afterMs, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            WhenModal<Dialog>(answer, 10);
        else
            answer(dialog);
    });
}

} // namespace kv::pocksync::test
