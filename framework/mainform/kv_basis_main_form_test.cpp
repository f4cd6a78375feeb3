// The base main form on a real window: its tool bar and the tools merged into it from active child
// forms and from library modules.
#include "framework/mainform/kv_basis_main_form.h"

#include <QLabel>
#include <QPointer>

#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_form_panel.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/controls/kv_tool_bar.h"
#include "framework/forms/kv_child_form.h"
#include "framework/mainform/mainform_test_support.h"
#include "framework/testing/show_active.h"

using namespace kv;

namespace {

class PlainMainForm : public TKvBasisMainForm {
public:
    PlainMainForm() {
        setObjectName("PlainMainForm");
        ownButton = new TKvSpeedButton(ToolBar());
        ownButton->setObjectName("sbOwn");
        ownButton->setGeometry(4, 2, 30, 24);
        client = new TKvRubberFormPanel(this);
        client->setObjectName("Client");
    }
    void CloseModule() override {}

    TKvSpeedButton* ownButton;
    TKvRubberFormPanel* client;
};

// A child form with a tool bar of its own: a combo box and a button.
class ToolChild : public TKvChildForm {
public:
    ToolChild(QWidget* owner, QWidget* host) : TKvChildForm(owner, host) {
        setObjectName("ToolChild");
        auto* bar = new TKvToolBar(this);
        bar->setObjectName("ChildBar");
        combo = new TKvComboBox(bar);
        combo->setObjectName("cbChild");
        combo->setGeometry(2, 3, 60, 22);
        combo->AddItem("Mark", 1);
        combo->AddItem("Stald", 2);
        combo->SetId(2);
        button = new TKvSpeedButton(bar);
        button->setObjectName("sbChild");
        button->setGeometry(70, 2, 24, 24);
    }
    TKvComboBox* combo;
    TKvSpeedButton* button;
};

class BasisMainFormTest : public kvtest::ModuleWorldTest {
protected:
    void SetUp() override {
        ModuleWorldTest::SetUp();
        WriteConfigIni();
        // A sizeable window, not a maximised one.
        TKvBasisMainForm::SetStartModifiersForTest(Qt::ControlModifier);
    }
    void TearDown() override {
        TKvBasisMainForm::SetStartModifiersForTest(std::nullopt);
        ModuleWorldTest::TearDown();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(BasisMainFormTest, TheToolBarTopsTheClientAreaAndTakesAnActiveChildFormsTools) {
    PlainMainForm form;
    ASSERT_TRUE(form.Start());
    form.resize(600, 400);
    kvtest::ShowAndWaitActive(&form);
    Settle();
    ASSERT_TRUE(form.ToolBarVisible());
    EXPECT_EQ(form.ToolBar()->geometry(), QRect(0, 0, 600, 28));
    EXPECT_EQ(form.FirstRubberControl(), form.client);
    EXPECT_EQ(form.client->geometry(), QRect(0, 28, 600, 372)) << "the rest of the client area";
    ASSERT_EQ(form.ToolBar()->Tools().size(), 1U) << "the form's own tool is registered";
    EXPECT_EQ(form.ToolBar()->Tools()[0].name, "PlainMainForm");

    auto* child = new ToolChild(&form, form.client);
    child->show();
    Settle();
    ASSERT_TRUE(child->FrameworkActive());
    EXPECT_EQ(child->combo->parentWidget(), form.ToolBar());
    EXPECT_EQ(child->combo->x(), 34 + 2) << "after the main form's own group";
    EXPECT_EQ(child->button->x(), 34 + 70);
    EXPECT_EQ(child->combo->Id(), 2);

    child->SetKvActive(false);
    EXPECT_NE(child->combo->parentWidget(), form.ToolBar());
    EXPECT_EQ(child->combo->x(), 2);
    EXPECT_EQ(child->combo->Id(), 2);
    ASSERT_EQ(form.ToolBar()->Tools().size(), 1U);
    EXPECT_EQ(form.ownButton->x(), 4);

    form.resize(500, 450);
    ASSERT_EQ(form.size(), QSize(500, 450));
    EXPECT_EQ(form.ToolBar()->width(), 500);
    EXPECT_EQ(form.client->geometry(), QRect(0, 28, 500, 422));
    form.SetToolBarVisible(false);
    EXPECT_TRUE(form.ToolBar()->isHidden());
    EXPECT_EQ(form.client->geometry(), QRect(0, 0, 500, 450)) << "all of it without the tool bar";
}

// What a library module's form hands its host (KV_TOOLMERGE): the host copies the tool into its
// own tool bar, finds it by name, and gives its state back when the module takes it away.
TEST_F(BasisMainFormTest, AHostedModulesToolsAreCopiedIntoTheToolBarAndTheirStateGivenBack) {
    PlainMainForm form;
    ASSERT_TRUE(form.Start());
    form.resize(600, 400);
    kvtest::ShowAndWaitActive(&form);
    Settle();
    QWidget moduleBar;
    auto* combo = new TKvComboBox(&moduleBar);
    combo->setObjectName("cbAar");
    combo->setGeometry(5, 3, 60, 22);
    combo->AddItem("2025", 1);
    combo->AddItem("2026", 2);
    combo->SetId(1);
    auto* button = new TKvSpeedButton(&moduleBar);
    button->setObjectName("sbGem");
    button->setGeometry(70, 2, 24, 24);
    button->SetCaption("Gem");
    auto* label = new QLabel(&moduleBar);
    label->setObjectName("lbNo");

    const std::string group = "ModulForm";
    KvToolInfo comboInfo{combo, combo->x(), &group};
    QPointer<TKvComboBox> comboCopy =
        FromParam<TKvComboBox>(form.Perform(KV_TOOLMERGE, 0, ToParam(&comboInfo)));
    ASSERT_FALSE(comboCopy.isNull());
    EXPECT_EQ(comboCopy->parentWidget(), form.ToolBar());
    EXPECT_EQ(comboCopy->objectName(), "cbAar");
    EXPECT_EQ(comboCopy->count(), 2);
    EXPECT_EQ(comboCopy->currentText(), "2025");
    EXPECT_EQ(comboCopy->Id(), 1);
    EXPECT_EQ(comboCopy->x(), 34 + 5) << "after the form's own group";
    KvToolInfo buttonInfo{button, button->x(), &group};
    QPointer<TKvSpeedButton> buttonCopy =
        FromParam<TKvSpeedButton>(form.Perform(KV_TOOLMERGE, 0, ToParam(&buttonInfo)));
    ASSERT_FALSE(buttonCopy.isNull());
    EXPECT_EQ(buttonCopy->Caption(), "Gem");
    EXPECT_EQ(buttonCopy->x(), 34 + 70) << "the module's group keeps its own places";
    KvToolInfo labelInfo{label, 0, &group};
    EXPECT_EQ(form.Perform(KV_TOOLMERGE, 0, ToParam(&labelInfo)), 0) << "only buttons and combo boxes";
    EXPECT_EQ(form.ToolBar()->Tools().size(), 3U);

    EXPECT_EQ(form.Perform(KV_TOOLMERGE, 2, ToParam(combo)), ToParam(comboCopy.data()));
    EXPECT_EQ(form.Perform(KV_TOOLMERGE, 2, ToParam(button)), ToParam(buttonCopy.data()));
    EXPECT_EQ(form.Perform(KV_TOOLMERGE, 2, ToParam(label)), 0);

    // The user picks another year in the host's copy; the module's combo box gets it back.
    comboCopy->SetItemIndex(1);
    EXPECT_EQ(form.Perform(KV_TOOLMERGE, 1, ToParam(&comboInfo)), 1);
    EXPECT_TRUE(comboCopy.isNull()) << "the copy is freed";
    EXPECT_EQ(combo->currentText(), "2026");
    EXPECT_EQ(combo->Id(), 2) << "the items keep their ids";
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(form.Perform(KV_TOOLMERGE, 1, ToParam(&comboInfo)), 0) << "nothing left to take back";
    EXPECT_EQ(form.Perform(KV_TOOLMERGE, 2, ToParam(combo)), 0);
    EXPECT_EQ(form.Perform(KV_TOOLMERGE, 1, ToParam(&buttonInfo)), 1);
    EXPECT_TRUE(buttonCopy.isNull());
    ASSERT_EQ(form.ToolBar()->Tools().size(), 1U);
    EXPECT_EQ(form.ToolBar()->Tools()[0].control, form.ownButton);
}

} // namespace
