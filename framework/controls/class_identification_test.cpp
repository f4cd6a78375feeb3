// Class identification by name, in one module, across two copies of the framework, and hosted.
#include "framework/modulelink/class_identification.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/controls/host_link.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/scaling.h"
#include "framework/controls/test_application.h"

extern "C" bool DLLIsIdentifier(QObject* component, const char* className);
extern "C" void DLLSetMLR(const kv::THostLinkRecord* link);
extern "C" void DLLUpdateCommandPool(std::int32_t n);

namespace kvtest {

// A page book and the note book derived from it, as the page-book classes will be.
class TKvPageBook : public QWidget {
    Q_OBJECT
};
class TKvNoteBook : public TKvPageBook {
    Q_OBJECT
};

// A second TKvButton class, as another module's copy of the framework has one: a different
// class of the same name.
class TKvButton : public QPushButton {
    Q_OBJECT
};

} // namespace kvtest

namespace kv {
namespace {

std::vector<std::string> hostQuestions;

bool HostIdentify(QObject*, const char* className) {
    hostQuestions.emplace_back(className);
    return true;
}

class ClassIdentificationTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetHostLink(nullptr);
        SetScalePercent(100);
        hostQuestions.clear();
    }
};

TEST_F(ClassIdentificationTest, NamesOfTheTableIgnoringCase) {
    QObject anything;
    EXPECT_TRUE(IsIdentifier(&anything, "tcomponent"));
    EXPECT_FALSE(IsIdentifier(nullptr, "TComponent"));
    kvtest::TKvNoteBook noteBook;
    kvtest::TKvPageBook pageBook;
    EXPECT_TRUE(IsIdentifier(&noteBook, "TKvPageBook"));
    EXPECT_TRUE(IsIdentifier(&noteBook, "tkvnotebook"));
    EXPECT_FALSE(IsIdentifier(&pageBook, "TKvNoteBook"));
    QPushButton plain;
    EXPECT_FALSE(IsIdentifier(&plain, "QPushButton")); // outside the table: false, whatever the class
}

TEST_F(ClassIdentificationTest, PlatformNames) {
    QWidget window;
    TKvButton button(&window);
    TKvLabel label(&window);
    TKvMenuItem item;
    EXPECT_TRUE(IsIdentifier(&button, "TKvButton"));
    EXPECT_TRUE(IsIdentifier(&button, "TWinControl"));
    EXPECT_TRUE(IsIdentifier(&button, "TControl"));
    EXPECT_FALSE(IsIdentifier(&button, "TForm"));
    EXPECT_TRUE(IsIdentifier(&window, "TForm"));
    EXPECT_TRUE(IsIdentifier(&label, "TControl"));
    EXPECT_FALSE(IsIdentifier(&label, "TWinControl")); // a label is a graphic control
    EXPECT_TRUE(IsIdentifier(&item, "TMenuItem"));
    EXPECT_FALSE(IsIdentifier(&item, "TControl"));
}

TEST_F(ClassIdentificationTest, ASecondCopysClassOfTheSameNameIsIdentified) {
    kvtest::TKvButton other;
    EXPECT_EQ(qobject_cast<kv::TKvButton*>(&other), nullptr); // the language's type test fails
    EXPECT_TRUE(IsIdentifier(&other, "TKvButton"));
}

TEST_F(ClassIdentificationTest, AHostedModuleAsksTheHostUnlessTheHostIsAsking) {
    QWidget hostMainForm;
    THostLinkRecord link{};
    link.ScalePercent = 125;
    link.MainForm = &hostMainForm;
    link.Identify = &HostIdentify;
    DLLSetMLR(&link);
    EXPECT_EQ(ScalePercent(), 125);
    EXPECT_FALSE(IsLocalApplication());
    QObject plain;
    EXPECT_TRUE(IsIdentifier(&plain, "TKvGrid")); // the host's answer
    EXPECT_EQ(hostQuestions, std::vector<std::string>{"TKvGrid"});
    EXPECT_FALSE(DLLIsIdentifier(&plain, "TKvGrid")); // answered from this module's classes
    EXPECT_EQ(hostQuestions.size(), 1u);
}

TEST_F(ClassIdentificationTest, ExportsByNameAndIdentificationAcrossALoadedCopy) {
    for (const char* name : {"DLLUpdateCommandPool", "DLLIsIdentifier", "DLLSetMLR"})
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name << " in the program";

    void* library = dlopen(KV_FRAMEWORK_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"DLLUpdateCommandPool", "DLLIsIdentifier", "DLLSetMLR"})
        EXPECT_NE(dlsym(library, name), nullptr) << name << " in the library";
    auto* setLink = reinterpret_cast<void (*)(const THostLinkRecord*)>(dlsym(library, "DLLSetMLR"));
    auto* identify = reinterpret_cast<bool (*)(QObject*, const char*)>(dlsym(library, "DLLIsIdentifier"));
    auto* makeButton = reinterpret_cast<QWidget* (*)(QWidget*)>(dlsym(library, "ProbeMakeButton"));
    ASSERT_TRUE(setLink != nullptr && identify != nullptr && makeButton != nullptr);

    // Hosted by this program, as a library module would be; its event filter then stands aside.
    // The record and the main form it names stay for the library's life.
    static THostLinkRecord link{};
    link.ScalePercent = 100;
    link.MainForm = new QWidget;
    link.Identify = &DLLIsIdentifier;
    link.Perform = &CPerform;
    setLink(&link);

    QWidget window;
    QWidget* theirs = makeButton(&window);
    TKvButton ours(&window);
    EXPECT_TRUE(IsIdentifier(theirs, "TKvButton"));
    EXPECT_EQ(qobject_cast<TKvButton*>(theirs), nullptr);
    EXPECT_TRUE(identify(&ours, "TKvButton"));
    EXPECT_TRUE(identify(&ours, "TWinControl"));
    EXPECT_FALSE(identify(&ours, "TKvLabel"));
    // The library's copy is never unloaded: its filter object stays installed on the application.
}

TEST_F(ClassIdentificationTest, CommandPoolAdvancesByWholeThousandAndOnes) {
    const int before = TKvMenuItem().Command();
    DLLUpdateCommandPool(2);
    EXPECT_EQ(TKvMenuItem().Command(), before + 1 + 3003);
    DLLUpdateCommandPool(-1);
    EXPECT_EQ(TKvMenuItem().Command(), before + 2 + 3003);
}

} // namespace
} // namespace kv

#include "class_identification_test.moc"
