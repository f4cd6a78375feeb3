// Test doubles for the forms' tests: a main form, suite controls of each layout kind, and the
// panels and grids (named as the suite's classes) that the forms talk to by message.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/controls/host_services.h"
#include "framework/controls/kv_control.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/testing/message_log.h"
#include "framework/testing/show_active.h"
#include "framework/testing/trace_capture.h"
#include "framework/testing/when_shown.h"
#include "testing/temp_folder.h"

namespace kvtest {

using kv::KvParam;

// The program's main form: the host services and the requests the tests look at; start option n
// is "option<n>".
class TestMainForm : public kv::TKvBasisForm {
    Q_OBJECT

public:
    TestMainForm();
    ~TestMainForm() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    kv::TKvHostServices services;
    MessageLog log;
    // KV_MERGEMENU 1 and 0: "+name" and "-name".
    std::vector<std::string> merges;
    std::vector<std::pair<KvParam, std::string>> hostBoxes; // KV_HOSTMSGBOX
    int moduleNumber = 3;
};

// A suite control (a line edit) of a layout kind (KV_ISSUITECONTROL), which logs its messages,
// may refuse to be left (KV_CANEXIT) and answers KV_POSTEDIT with postEdit.
class TestControl : public QLineEdit, public kv::TKvControl {
    Q_OBJECT

public:
    explicit TestControl(QWidget* parent, const QString& name, int kind = 1);
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    int kind;
    MessageLog log;
    bool refuseExit = false;
    KvParam postEdit = 0;
};

// A suite control made under parent with a name.
template <class T> T* MakeNamed(QWidget* parent, const char* name) {
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A grid: KV_ISGRID, KV_GETGRID itself; it logs what the forms tell it.
class TKvGrid : public QWidget, public kv::TKvControl {
    Q_OBJECT

public:
    explicit TKvGrid(QWidget* parent, const QString& name);
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    MessageLog log;
};

// Shows the window and waits until it is active, so that Qt's focus works.
void ShowActive(QWidget* window);
// A close asked by the window manager (its close button, Alt+F4): a spontaneous close event.
void SystemClose(QWidget* window);
// Lets the posted messages run (KV_FORMCREATED and what follows).
void ProcessPosted();
} // namespace kvtest
