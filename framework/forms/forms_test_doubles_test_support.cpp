// The test doubles of forms_test_doubles.h.
#include "framework/forms/forms_test_doubles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>

#include <cstdio>

#include "framework/controls/host_link.h"
#include "framework/controls/test_application.h"

namespace kvtest {

using namespace kv;

// Stands in for the program around a form under test: a main form, a control and a grid that log
// the messages they get, answer a few themselves and pass the others to their base class. The main
// form registers itself as the application's main form for as long as it lives. The functions at
// the end drive the event loop.
TestMainForm::TestMainForm() {
    setObjectName("MainForm");
    SetApplicationMainForm(this);
}

// Without this the application would keep a pointer to a destroyed form.
TestMainForm::~TestMainForm() {
    SetApplicationMainForm(nullptr);
}

KvParam TestMainForm::Perform(int msg, KvParam wParam, KvParam lParam) {
    KvParam result = 0;
    // The host services come first, and what they answer returns here without reaching the log.
    if (services.Answer(msg, wParam, lParam, result))
        return result;
    log.received.emplace_back(msg, wParam);
    switch (msg) {
    case KV_MERGEMENU:
        // Other values of wParam are logged above but add nothing to merges.
        if (wParam == 0 || wParam == 1)
            merges.push_back((wParam == 1 ? "+" : "-") + FromParam<TMenuMergeStruct>(lParam)->formName);
        return 0;
    case KV_MODULENUMBER:
        return moduleNumber;
    case KV_GETSTARTOPTION: {
        const std::string option = "option" + std::to_string(wParam);
        // The caller's buffer must hold 501 characters. snprintf writes at most 500 and the
        // terminating zero.
        std::snprintf(FromParam<char>(lParam), 501, "%s", option.c_str());
        return 1;
    }
    case KV_HOSTMSGBOX:
        hostBoxes.emplace_back(wParam, FromParam<const char>(lParam));
        return 1;
    default:
        return TKvBasisForm::Perform(msg, wParam, lParam);
    }
}

TestControl::TestControl(QWidget* parent, const QString& name, int layoutKind)
    : QLineEdit(parent), TKvControl(this), kind(layoutKind) {
    setObjectName(name);
}

KvParam TestControl::Perform(int msg, KvParam wParam, KvParam lParam) {
    // Logged before the answer is chosen, so a refused KV_CANEXIT shows up too.
    log.received.emplace_back(msg, wParam);
    switch (msg) {
    case KV_ISSUITECONTROL:
        return kind;
    case KV_CANEXIT:
        return refuseExit ? 1 : 0;
    case KV_POSTEDIT:
        return postEdit;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

TKvGrid::TKvGrid(QWidget* parent, const QString& name) : QWidget(parent), TKvControl(this) {
    setObjectName(name);
    // A plain QWidget takes no focus by default; this lets the grid get it by click and by Tab.
    setFocusPolicy(Qt::StrongFocus);
}

KvParam TKvGrid::Perform(int msg, KvParam wParam, KvParam lParam) {
    log.received.emplace_back(msg, wParam);
    switch (msg) {
    case KV_ISSUITECONTROL:
        return 3;
    case KV_ISGRID:
        return 1;
    case KV_GETGRID:
        return ToParam<QWidget>(this);
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

void ShowActive(QWidget* window) {
    ShowAndWaitActive(window);
    ProcessPosted();
}

void SystemClose(QWidget* window) {
    // The widget's window hands a close event that it did not start on as the window system's.
    QCloseEvent event;
    // A widget has a window handle only once its native window exists, so the window must have
    // been shown before.
    QCoreApplication::sendEvent(window->windowHandle(), &event);
}

void ProcessPosted() {
    // Runs several rounds, so that messages posted while the first ones are handled get their turn
    // too.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace kvtest

#include "moc_forms_test_doubles.cpp"
