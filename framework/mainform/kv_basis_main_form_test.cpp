// The base main form on a real window: its tool bar and the tools merged into it from active child
// forms and from library modules.
#include "framework/mainform/kv_basis_main_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <string>
#include <utility>
#include <vector>

#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_form_panel.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/controls/kv_tool_bar.h"
#include "framework/controls/kv_control.h"
#include "framework/forms/kv_child_form.h"
#include "framework/forms/property_sheet_grid.h"
#include "framework/mainform/mainform_test_support.h"
#include "framework/mainform/property_sheet.h"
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

// An edit grid as the property sheet sees it: column titles and the place of the user.
class SheetGrid : public QLineEdit, public TKvControl, public IPropertySheetGrid {
public:
    explicit SheetGrid(QWidget* parent) : QLineEdit(parent), TKvControl(this) { setObjectName("Grid"); }
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override {
        switch (msg) {
        case KV_ISSUITECONTROL:
            return 1;
        case KV_GETEDITGRID:
            return ToParam(static_cast<QWidget*>(this));
        default:
            return TKvControl::Perform(msg, wParam, lParam);
        }
    }
    bool GetColumnTitles(int colNo, std::string& superCaption, std::string& caption) override {
        if (colNo < 1 || colNo > static_cast<int>(titles.size()))
            return false;
        superCaption = titles[colNo - 1].first;
        caption = titles[colNo - 1].second;
        return true;
    }
    int CurrentDataNo() override { return row; }
    int CurrentIdxNo() override { return column; }

    std::vector<std::pair<std::string, std::string>> titles;
    int row = 1;
    int column = 1;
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

TEST_F(BasisMainFormTest, ThePropertySheetIsShownHiddenAndFocusedByTheMainForm) {
    PlainMainForm form;
    ASSERT_TRUE(form.Start());
    EXPECT_EQ(form.PropertySheet(), nullptr) << "made at the first activation";
    kvtest::ShowAndWaitActive(&form);
    Settle();
    TPropertySheet* sheet = form.PropertySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Egenskabsblok");
    EXPECT_TRUE(sheet->IgnorePropertySheet());
    EXPECT_FALSE(sheet->isVisible());
    const struct {
        int command;
        bool shown;
    } steps[] = {{3, false}, {1, true}, {3, true}, {2, false}, {4, true}, {2, false}};
    for (const auto& step : steps) {
        const KvParam answer = form.Perform(KV_PROPSHEET, step.command, 0);
        if (step.command == 3) {
            EXPECT_EQ(answer, step.shown ? 1 : 0);
        }
        EXPECT_EQ(sheet->isVisible(), step.shown) << "command " << step.command;
        EXPECT_EQ(form.PropertySheetShown(), step.shown) << "command " << step.command;
    }
    EXPECT_EQ(form.Perform(KV_PROPSHEET, 13, 1), 0) << "no open value keeps the sheet up";

    form.TerminateModule();
    EXPECT_EQ(form.PropertySheet(), nullptr) << "freed when the program ends";
    EXPECT_EQ(form.Perform(KV_PROPSHEET, 3, 0), 0);
}

// The active form's edit grid goes to the sheet with command 10 whenever the active form changes;
// the sheet lists its columns sorted by super caption and caption.
TEST_F(BasisMainFormTest, ThePropertySheetFollowsTheCurrentEditGridOfTheActiveForm) {
    PlainMainForm form;
    ASSERT_TRUE(form.Start());
    auto* grid = new SheetGrid(&form);
    grid->setGeometry(10, 40, 100, 20);
    grid->titles = {{"Areal", "ha"}, {"-", "Udbytte"}, {"afgrøde", ""}, {"Gødning", "N"}, {"-", "K"}};
    kvtest::ShowAndWaitActive(&form);
    Settle();
    TPropertySheet* sheet = form.PropertySheet();
    ASSERT_NE(sheet, nullptr);

    EXPECT_EQ(form.Perform(KV_ACTIVEFORMCHANGED, 0, 0), -1) << "command 10 is posted";
    Settle();
    ASSERT_EQ(sheet->CurrentGrid(), grid);
    ASSERT_EQ(sheet->PropertyCount(), 5);
    std::vector<std::string> rows;
    for (const TPropRecord& p : sheet->Properties())
        rows.push_back(std::to_string(p.colNo) + " " + p.superCaption + "/" + p.caption);
    const std::vector<std::string> expected = {"3 afgrøde/", "1 Areal/ha", "2 Areal/Udbytte", "5 Gødning/K",
                                               "4 Gødning/N"};
    EXPECT_EQ(rows, expected) << "a \"-\" joins the group before it; case does not decide the order";

    // The same grid again: the rows stay, the sheet notes where the user stands.
    grid->titles.clear();
    grid->row = 7;
    grid->column = 3;
    form.Perform(KV_ACTIVEFORMCHANGED, 0, 0);
    Settle();
    EXPECT_EQ(sheet->PropertyCount(), 5);
    EXPECT_EQ(sheet->LastRow(), 7);
    EXPECT_EQ(sheet->LastColumn(), 3);

    // A handle that is no grid, and no edit grid at all, empty the sheet.
    QLineEdit other(&form);
    form.Perform(KV_PROPSHEET, 10, ToParam(static_cast<QWidget*>(&other)));
    EXPECT_EQ(sheet->PropertyCount(), -1);
    EXPECT_EQ(sheet->CurrentGrid(), nullptr);
    grid->titles = {{"Areal", "ha"}};
    form.Perform(KV_PROPSHEET, 10, ToParam(static_cast<QWidget*>(grid)));
    EXPECT_EQ(sheet->PropertyCount(), 1);
    form.Perform(KV_PROPSHEET, 10, 0);
    EXPECT_EQ(sheet->PropertyCount(), -1);

    // A grid destroyed while its command was under way is forgotten, not used.
    form.Perform(KV_ACTIVEFORMCHANGED, 0, 0);
    delete grid;
    Settle();
    EXPECT_EQ(sheet->PropertyCount(), -1);
    EXPECT_EQ(sheet->CurrentGrid(), nullptr);
}

} // namespace
