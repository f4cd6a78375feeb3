// The base main form on a real window: its tool bar and the tools merged into it from active child
// forms and from library modules.
#include "framework/mainform/kv_basis_main_form.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QToolTip>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_filter.h"
#include "framework/controls/virtual_keys.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_form_panel.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/page_hint.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/controls/kv_tool_bar.h"
#include "framework/controls/kv_control.h"
#include "framework/forms/kv_child_form.h"
#include "framework/forms/property_sheet_grid.h"
#include "framework/mainform/mainform_test_support.h"
#include "framework/grids/property_sheet_dialog.h"
#include "framework/testing/show_active.h"
#include "framework/testing/trace_capture.h"

using namespace kv;

namespace {

// The form most tests use. Its button ends at 4 + 30 = 34, which is why tools merged later are
// expected at 34 plus their own place. CloseModule is pure virtual in the base and does nothing
// here, so no test ends the program through it.
class PlainMainForm : public TKvBasisMainForm {
public:
    PlainMainForm() {
        setObjectName("PlainMainForm");
        ownButton = new TKvSpeedButton(ToolBar());
        // Made before Start; InitForm registers it later as a direct child of the tool bar, under
        // the form's object name.
        ownButton->setObjectName("sbOwn");
        ownButton->setGeometry(4, 2, 30, 24);
        // The only rubber control, so LayoutClient gives it the room below the tool bar.
        client = new TKvRubberFormPanel(this);
        client->setObjectName("Client");
    }
    void CloseModule() override {}

    TKvSpeedButton* ownButton;
    TKvRubberFormPanel* client;
};

// A main form whose client area is its banner pages.
class BannerMainForm : public TKvBasisMainForm {
public:
    BannerMainForm() {
        setObjectName("BannerMainForm");
        // EndProgram looks for exactly this type as the first rubber control and frees it ahead of
        // the other steps.
        banner = new TKvBannerPages(this);
        banner->setObjectName("Banner");
    }
    void CloseModule() override {}
    // A QPointer turns null when the pages are deleted, which lets a test see that they are gone
    // without touching freed memory.
    QPointer<TKvBannerPages> banner;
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
        // The second item is chosen so that a lost selection would show: a combo box that fell
        // back to its first item would have id 1.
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
        case KV_GETGRID:
            // The class has several bases and the handle travels as a number. The cast makes it
            // the QWidget address, which is the type that the receiver reads back.
            return ToParam(static_cast<QWidget*>(this));
        default:
            return TKvControl::Perform(msg, wParam, lParam);
        }
    }
    bool GetColumnTitles(int colNo, std::string& superCaption, std::string& caption) override {
        // Columns count from 1, so column 1 reads titles[0]. Column 0 and any column past the list
        // answer false and leave both strings untouched.
        if (colNo < 1 || colNo > static_cast<int>(titles.size()))
            return false;
        superCaption = titles[colNo - 1].first;
        caption = titles[colNo - 1].second;
        return true;
    }
    int CurrentDataNo() override { return row; }
    int CurrentIdxNo() override { return column; }
    int CurrentRowNo() override { return row; }
    // No value of the current row is asked for here.
    void FieldValue(int, std::string&, TKvGRID_TextAttr&, bool&, std::string&, std::string&) override {}
    void FieldEditInfo(int, char& editType, int&, int&) override { editType = ' '; }
    void FieldInit(QWidget*, int) override {}
    bool FieldWrite(QWidget*, int) override { return true; }
    void FieldModalPopup(QWidget*, int, const QRect&) override {}
    void FieldGetMaxMin(int, int, std::int32_t&, std::int32_t&, std::int32_t&, std::int32_t&) override {}
    void FieldRealGetMaxMin(int, int, double&, double&, double&, double&) override {}
    void FieldSpinGetMaxMin(int, int, std::int32_t&, std::int32_t&, std::int32_t&) override {}

    // The pairs are super caption and caption. Tests change them together with row and column
    // while the sheet is in use, to see what it reads again and what it keeps.
    std::vector<std::pair<std::string, std::string>> titles;
    int row = 1;
    int column = 1;
};

// A suite control that answers KV_PAGEHINT like a page book with one tab 50 pixels long, and logs
// KV_SELECTION.
class HintingControl : public QLineEdit, public TKvControl {
public:
    explicit HintingControl(QWidget* parent) : QLineEdit(parent), TKvControl(this) { setObjectName("Tabs"); }
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override {
        switch (msg) {
        case KV_ISSUITECONTROL:
            return 1;
        case KV_PAGEHINT:
            if (auto* record = FromParam<TKvPageHintRecord>(lParam)) {
                // The tab covers x from 0 to 49: a mouse at 10 gets the hint, one at 60 does not.
                // The message is answered with 1 in both cases, so the decision stays with the
                // control.
                record->canShow = record->cursorPos.x() < 50;
                record->hintText = "Forside";
                record->hintPos = mapToGlobal(QPoint(0, 20));
            }
            return 1;
        case KV_SELECTION:
            // Logs the wParam, in order: 0 arrives when a menu opens and 1 when the last one has
            // closed.
            selections.push_back(static_cast<int>(wParam));
            return 0;
        default:
            return TKvControl::Perform(msg, wParam, lParam);
        }
    }
    std::vector<int> selections;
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
        // The modifiers live in a static that outlasts the fixture, so they are reset; otherwise
        // later tests would start their forms as if Ctrl were held.
        TKvBasisMainForm::SetStartModifiersForTest(std::nullopt);
        ModuleWorldTest::TearDown();
    }
    // Five rounds, because handling one posted message can post another, as an activation does
    // with KV_MERGEMENU.
    void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(BasisMainFormTest, TheToolBarTopsTheClientAreaAndTakesAnActiveChildFormsTools) {
    PlainMainForm form;
    ASSERT_TRUE(form.Start());
    // This size holds because the fixture starts forms with Ctrl; a maximised form would take the
    // screen's size instead.
    form.resize(600, 400);
    kvtest::ShowAndWaitActive(&form);
    Settle();
    ASSERT_TRUE(form.ToolBarVisible());
    EXPECT_EQ(form.ToolBar()->geometry(), QRect(0, 0, 600, 28));
    EXPECT_EQ(form.FirstRubberControl(), form.client);
    // The form has no menu bar, so the client area starts right under the tool bar and keeps 400 -
    // 28 = 372 pixels.
    EXPECT_EQ(form.client->geometry(), QRect(0, 28, 600, 372)) << "the rest of the client area";
    ASSERT_EQ(form.ToolBar()->Tools().size(), 1U) << "the form's own tool is registered";
    EXPECT_EQ(form.ToolBar()->Tools()[0].name, "PlainMainForm");

    auto* child = new ToolChild(&form, form.client);
    child->show();
    Settle();
    // Waiting for the framework's own activation matters, since the child's tools move to the main
    // form only while the child is active.
    ASSERT_TRUE(child->FrameworkActive());
    // The child's own controls change parent here, whereas a hosted module's tools are copied in
    // the next test.
    EXPECT_EQ(child->combo->parentWidget(), form.ToolBar());
    EXPECT_EQ(child->combo->x(), 34 + 2) << "after the main form's own group";
    // Both tools move by the same 34, so the distance between them stays 70 - 2 = 68.
    EXPECT_EQ(child->button->x(), 34 + 70);
    EXPECT_EQ(child->combo->Id(), 2);

    // The way back: the controls leave the main form's bar, return to their old x and keep the
    // chosen id, and the main form's own button has not moved.
    child->SetKvActive(false);
    EXPECT_NE(child->combo->parentWidget(), form.ToolBar());
    EXPECT_EQ(child->combo->x(), 2);
    EXPECT_EQ(child->combo->Id(), 2);
    ASSERT_EQ(form.ToolBar()->Tools().size(), 1U);
    EXPECT_EQ(form.ownButton->x(), 4);

    form.resize(500, 450);
    ASSERT_EQ(form.size(), QSize(500, 450));
    EXPECT_EQ(form.ToolBar()->width(), 500);
    // A resize runs through resizeEvent and LayoutClient, which leaves 450 - 28 = 422.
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
    // The record only points to the control and to the group name, so both must stay alive for as
    // long as it is used. The same record serves for merging and for taking back.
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
    // The form's own button and two copies; the refused label left no entry behind.
    EXPECT_EQ(form.ToolBar()->Tools().size(), 3U);

    // The lookup is given the module's control and finds the copy through their common object
    // name. The label has one too, but is refused because of its type.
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
    // The first call deleted the copy, so no control of that name is left to find.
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
    // Start does not make the sheet; InitForm does, and that has not run before the form is shown.
    EXPECT_EQ(form.PropertySheet(), nullptr) << "made at the first activation";
    kvtest::ShowAndWaitActive(&form);
    Settle();
    TPropertySheet* sheet = form.PropertySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Egenskabsblok");
    EXPECT_TRUE(sheet->IgnorePropertySheet());
    EXPECT_FALSE(sheet->isVisible());
    // Command 3 only asks, 1 and 4 show and 2 hides. The question comes once before and once after
    // the first showing, so both of its answers are seen.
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
    // This is the question that command 2 puts to the sheet before hiding it; 0 means that it may
    // close.
    EXPECT_EQ(form.Perform(KV_PROPSHEET, 13, 1), 0) << "no open value keeps the sheet up";

    form.TerminateModule();
    EXPECT_EQ(form.PropertySheet(), nullptr) << "freed when the program ends";
    // Command 3 with no sheet left: PropSheetMessage answers 0 before it reaches the switch.
    EXPECT_EQ(form.Perform(KV_PROPSHEET, 3, 0), 0);
}

// The active form's edit grid goes to the sheet with command 10 whenever the active form changes;
// the sheet lists its columns sorted by super caption and caption.
TEST_F(BasisMainFormTest, ThePropertySheetFollowsTheCurrentEditGridOfTheActiveForm) {
    PlainMainForm form;
    ASSERT_TRUE(form.Start());
    auto* grid = new SheetGrid(&form);
    grid->setGeometry(10, 40, 100, 20);
    // A super caption of "-" stands for the one before it, so column 2 belongs to Areal and column
    // 5 to Gødning.
    grid->titles = {{"Areal", "ha"}, {"-", "Udbytte"}, {"afgrøde", ""}, {"Gødning", "N"}, {"-", "K"}};
    kvtest::ShowAndWaitActive(&form);
    Settle();
    TPropertySheet* sheet = form.PropertySheet();
    ASSERT_NE(sheet, nullptr);

    // The answer comes before the sheet has taken the grid, so Settle has to run before anything
    // is checked.
    EXPECT_EQ(form.Perform(KV_ACTIVEFORMCHANGED, 0, 0), -1) << "command 10 is posted";
    Settle();
    ASSERT_EQ(sheet->CurrentGrid(), grid);
    ASSERT_EQ(sheet->PropertyCount(), 5);
    std::vector<std::string> rows;
    for (const TPropRecord& p : sheet->Properties())
        rows.push_back(std::to_string(p.colNo) + " " + p.superCaption + "/" + p.caption);
    // The order by super caption is afgrøde, Areal, Gødning, and within a group ha comes before
    // Udbytte and K before N. A case-sensitive sort would put Areal ahead of afgrøde and Udbytte
    // ahead of ha.
    const std::vector<std::string> expected = {"3 afgrøde/", "1 Areal/ha", "2 Areal/Udbytte", "5 Gødning/K",
                                               "4 Gødning/N"};
    EXPECT_EQ(rows, expected) << "a \"-\" joins the group before it; case does not decide the order";

    // The same grid again: the rows stay, the sheet notes where the user stands.
    grid->titles.clear();
    grid->row = 7;
    grid->column = 3;
    form.Perform(KV_ACTIVEFORMCHANGED, 0, 0);
    Settle();
    // The grid has no titles any more, so a count of 5 shows that the columns were not read again.
    EXPECT_EQ(sheet->PropertyCount(), 5);
    EXPECT_EQ(sheet->LastRow(), 7);
    EXPECT_EQ(sheet->LastColumn(), 3);

    // A handle that is no grid, and no edit grid at all, empty the sheet.
    QLineEdit other(&form);
    form.Perform(KV_PROPSHEET, 10, ToParam(static_cast<QWidget*>(&other)));
    // An emptied sheet reports -1 rather than 0.
    EXPECT_EQ(sheet->PropertyCount(), -1);
    EXPECT_EQ(sheet->CurrentGrid(), nullptr);
    grid->titles = {{"Areal", "ha"}};
    form.Perform(KV_PROPSHEET, 10, ToParam(static_cast<QWidget*>(grid)));
    // After the sheet was emptied the same grid counts as a new one: its titles are read again and
    // give one row.
    EXPECT_EQ(sheet->PropertyCount(), 1);
    form.Perform(KV_PROPSHEET, 10, 0);
    EXPECT_EQ(sheet->PropertyCount(), -1);

    // A grid destroyed while its command was under way is forgotten, not used.
    form.Perform(KV_ACTIVEFORMCHANGED, 0, 0);
    // Deleted between the posting of the command and its delivery, which Settle brings about; the
    // sheet must not follow the old handle.
    delete grid;
    Settle();
    EXPECT_EQ(sheet->PropertyCount(), -1);
    EXPECT_EQ(sheet->CurrentGrid(), nullptr);
}

TEST_F(BasisMainFormTest, FElevenGoesFromTheGridIntoTheShownPropertySheetAndBack) {
    PlainMainForm form;
    ASSERT_TRUE(form.Start());
    auto* grid = new SheetGrid(&form);
    grid->setGeometry(10, 40, 100, 20);
    grid->titles = {{"Areal", "ha"}};
    kvtest::ShowAndWaitActive(&form);
    Settle();
    TPropertySheet* sheet = form.PropertySheet();
    ASSERT_NE(sheet, nullptr);
    QWidget* inSheet = sheet->PropSheet();
    // The way into the sheet starts from the current control, which has to answer KV_GETGRID, so
    // the grid must really hold the focus.
    ASSERT_TRUE(CSetFocus(grid, true));
    form.Perform(KV_ACTIVEFORMCHANGED, 0, 0);
    Settle();
    ASSERT_EQ(sheet->RequestedGrid(), grid);

    ASSERT_TRUE(FrameworkHooks().propertySheetKey);
    // With the sheet hidden the key is not taken, although the current control is a grid.
    EXPECT_FALSE(FrameworkHooks().propertySheetKey()) << "not while the sheet is hidden";
    form.Perform(KV_PROPSHEET, 1, 0);
    EXPECT_TRUE(FrameworkHooks().propertySheetKey()) << "from the grid into the sheet";
    EXPECT_TRUE(sheet->isVisible());
    // The way back is chosen by walking up from the focus widget, so the sheet has to be the
    // active window with the focus inside it before the key is tried again.
    kvtest::ShowAndWaitActive(sheet);
    inSheet->setFocus();
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), inSheet);
    EXPECT_TRUE(FrameworkHooks().propertySheetKey()) << "from the sheet back to its grid";
    // The focus goes to another window here and the window system decides when, so the test waits
    // for it, up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([grid] { return QApplication::focusWidget() == grid; }, 10000));
}

TEST_F(BasisMainFormTest, AControlThatAnswersThePageHintDecidesItsHint) {
    PlainMainForm form;
    ASSERT_TRUE(form.Start());
    auto* tabs = new HintingControl(&form);
    tabs->setGeometry(10, 40, 200, 20);
    tabs->setToolTip("egen");
    auto* plain = new QLineEdit(&form);
    plain->setGeometry(10, 70, 100, 20);
    plain->setToolTip("Skriv her");
    kvtest::ShowAndWaitActive(&form);
    Settle();

    QString text = "egen";
    bool canShow = true;
    QPoint at;
    ASSERT_TRUE(THintHandler::ShowHint(tabs, QPoint(10, 5), text, canShow, at));
    EXPECT_EQ(text, "Forside");
    EXPECT_TRUE(canShow);
    EXPECT_EQ(at, tabs->mapToGlobal(QPoint(0, 20)));
    // ShowHint still returns true here: the control answered, and its answer was to show nothing.
    // False is kept for controls that do not answer at all, as the plain edit below.
    ASSERT_TRUE(THintHandler::ShowHint(tabs, QPoint(60, 5), text, canShow, at));
    EXPECT_FALSE(canShow) << "no tab under the mouse";
    text = "Skriv her";
    canShow = true;
    EXPECT_FALSE(THintHandler::ShowHint(plain, QPoint(5, 5), text, canShow, at));
    EXPECT_EQ(text, "Skriv her") << "a control that does not answer keeps its hint";

    // The application's hint event goes the same way.
    QHelpEvent over(QEvent::ToolTip, QPoint(10, 5), tabs->mapToGlobal(QPoint(10, 5)));
    // Sent as a real tooltip event, so the handler's place in Qt's event delivery is tested along
    // with its decision.
    QApplication::sendEvent(tabs, &over);
    EXPECT_EQ(QToolTip::text(), "Forside");
    QHelpEvent beside(QEvent::ToolTip, QPoint(60, 5), tabs->mapToGlobal(QPoint(60, 5)));
    QApplication::sendEvent(tabs, &beside);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000)) << "the hint is taken away";
}

TEST_F(BasisMainFormTest, TheProgramsActivationPaintsAgainAndMergesTheTopMenuAgain) {
    PlainMainForm form;
    auto* mainMenu = new TKvMainMenu(&form);
    form.SetMenu(mainMenu);
    ASSERT_TRUE(form.Start());
    kvtest::ShowAndWaitActive(&form);
    Settle();
    TKvMainMenu childMenu(nullptr);
    TMenuMergeStruct merge{&childMenu, "ChildForm"};
    form.Perform(KV_MERGEMENU, 1, ToParam(&merge));
    ASSERT_EQ(mainMenu->MergedMenu(), &childMenu);
    // Undoes the merge behind the form's back. The stack still holds the child's menu, so only a
    // new merge from the stack can bring it back.
    mainMenu->Unmerge(&childMenu);

    kvtest::TraceCapture trace;
    // Of the three calls the second repeats the first and must be ignored, which leaves two
    // changes and four matching trace lines.
    form.ActivateApp(false);
    form.ActivateApp(false);
    form.ActivateApp(true);
    Settle();
    EXPECT_EQ(mainMenu->MergedMenu(), &childMenu) << "the top menu is merged again";
    std::vector<std::string> lines;
    // Other lines, such as the one on free resources, may come in between and are left out of the
    // comparison.
    for (const std::string& line : trace.Lines())
        if (line.find("application") != std::string::npos || line == "End WMActivateApp")
            lines.push_back(line);
    const std::vector<std::string> expected = {"DeActivate application", "End WMActivateApp",
                                               "Activate application", "End WMActivateApp"};
    EXPECT_EQ(lines, expected) << "once per change";
    // childMenu is declared after the form and is destroyed before it, so its entry is taken off
    // the stack while both still exist.
    form.Perform(KV_MERGEMENU, 0, ToParam(&merge));
}

TEST_F(BasisMainFormTest, AnOpenMenuKeepsTheSelectionAndGivesTheFocusBackAfterwards) {
    PlainMainForm form;
    ASSERT_TRUE(form.Start());
    auto* edit = new HintingControl(&form);
    edit->setGeometry(10, 40, 200, 20);
    kvtest::ShowAndWaitActive(&form);
    Settle();
    ASSERT_TRUE(CSetFocus(edit, true));
    Settle();
    ASSERT_EQ(CurrentControl(), edit);

    QMenu menu(&form);
    menu.addAction("Udskriv");
    // popup() returns at once, while exec() would stay in a loop of its own and the checks on the
    // open menu could not run.
    menu.popup(form.mapToGlobal(QPoint(20, 20)));
    Settle();
    EXPECT_TRUE(MenuActive());
    EXPECT_EQ(edit->selections, std::vector<int>{0}) << "saved as the menu opens";
    menu.hide();
    Settle();
    EXPECT_FALSE(MenuActive());
    // MenuModeChanged first gives the focus back and then sends 1, so the value reaches the same
    // control that got the 0.
    EXPECT_EQ(edit->selections, (std::vector<int>{0, 1})) << "restored as it closes";
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(BasisMainFormTest, AltFFourClosesOnlyAFormWithASystemMenu) {
    PlainMainForm main;
    ASSERT_TRUE(main.Start());
    kvtest::ShowAndWaitActive(&main);
    for (const bool systemMenu : {false, true}) {
        SCOPED_TRACE(systemMenu ? "with a system menu" : "without one");
        TKvBasisForm form;
        form.setObjectName("Dialog");
        // CustomizeWindowHint with only a title leaves out the system menu hint, which is the
        // first flag HasSystemMenu looks at.
        if (!systemMenu)
            form.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        auto* edit = new QLineEdit(&form);
        kvtest::ShowAndWaitActive(&form);
        edit->setFocus();
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        // The message goes to the main form while another form has the focus; MainKey finds the
        // form to close from the focus widget.
        EXPECT_EQ(main.Perform(KV_MAINKEY, VK_F4, KvShiftAlt), 1) << "handled in any case";
        // The form's close() is queued, so it is still visible until the events have run.
        Settle();
        EXPECT_EQ(form.isVisible(), !systemMenu);
    }
}

// A child form passes Alt+F4 on to the form that holds it: the one whose page book shows it, or
// its owner when it is shown as a window of its own. The focus may be in a suite edit or in a plain
// Qt edit, which never becomes the current control (placing the focus once went round for ever).
TEST_F(BasisMainFormTest, AltFFourInAChildFormClosesTheFormThatOwnsIt) {
    PlainMainForm main;
    ASSERT_TRUE(main.Start());
    kvtest::ShowAndWaitActive(&main);
    for (const bool plainQt : {false, true})
        for (const bool inPageBook : {true, false}) {
            SCOPED_TRACE(std::string(inPageBook ? "in a page book" : "a window of its own") +
                         (plainQt ? ", a plain Qt edit" : ", a suite edit"));
            // Each kind of edit is put into both kinds of child. Only the suite edit can become
            // the current control; with the plain one MainKey has just the focus widget to go by.
            const auto addEdit = [plainQt](QWidget* form) {
                if (plainQt)
                    new QLineEdit(form);
                else
                    new TKvFreeText(form);
            };
            TKvBasisForm owner;
            owner.setObjectName("Dialog");
            QPointer<QWidget> child;
            if (inPageBook) {
                auto* book = new TKvPageBook(&owner);
                book->setGeometry(0, 0, 300, 200);
                book->AddPage(0, "Side")->OnNbkCreate = [addEdit](QObject* tab, QWidget*& frm, QWidget* handle) {
                    // The page gets its form as a child inside the tab, so the child has no window
                    // of its own and its window is already the owner.
                    frm = new TKvChildForm(static_cast<QWidget*>(tab), handle);
                    addEdit(frm);
                };
                owner.show();
                kvtest::ShowAndWaitActive(&owner);
                book->InitPages();
                Settle();
                child = book->ActivePageForm();
            } else {
                // Without a host the child is a separate window, and OutermostWindow has to step
                // from it to the owner through Owner().
                child = new TKvChildForm(&owner, nullptr);
                addEdit(child);
                owner.show();
                child->show();
                kvtest::ShowAndWaitActive(child);
            }
            ASSERT_NE(child, nullptr);
            QWidget* edit = plainQt ? static_cast<QWidget*>(child->findChild<QLineEdit*>())
                                    : static_cast<QWidget*>(child->findChild<TKvFreeText*>());
            ASSERT_NE(edit, nullptr);
            CSetFocus(edit, true);
            Settle();
            ASSERT_EQ(QApplication::focusWidget(), edit);
            // Confirms that the two cases really differ; otherwise the loop would test one path
            // twice.
            EXPECT_EQ(child->isWindow(), !inPageBook);
            EXPECT_EQ(main.Perform(KV_MAINKEY, VK_F4, KvShiftAlt), 1);
            Settle();
            EXPECT_FALSE(owner.isVisible()) << "the owning form closed";
            // The child goes while its owner still exists. If it is gone already, the QPointer is
            // null and the delete does nothing.
            delete child.data();
        }
}

// The open list of a combo box is a popup window of its own: Ctrl with a key there is the combo's,
// and the main form's routing closes the list (and runs no menu item).
TEST_F(BasisMainFormTest, CtrlWithAKeyInAComboBoxsOpenListClosesTheList) {
    // The key arrives as a Qt event in this test, not as a direct KV_MAINKEY as in the Alt+F4
    // tests.
    EnsureFrameworkFilter();
    PlainMainForm main;
    ASSERT_TRUE(main.Start());
    auto* combo = new TKvComboBox(&main);
    combo->setGeometry(10, 40, 120, 22);
    combo->AddItem("Mark", 1);
    combo->AddItem("Stald", 2);
    kvtest::ShowAndWaitActive(&main);
    ASSERT_TRUE(CSetFocus(combo, true));
    Settle();
    combo->showPopup();
    Settle();
    ASSERT_TRUE(combo->view()->isVisible());
    // The focus may be in the popup or nowhere, depending on the platform, so the list's view
    // stands in when no widget has it.
    QWidget* list = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : static_cast<QWidget*>(combo->view());
    // S is the first letter of the second item, so a key that reached the list as ordinary typing
    // could have changed the choice to id 2.
    QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);
    Settle();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->Id(), 1) << "the key chose nothing";
}

TEST_F(BasisMainFormTest, TheEndOfTheSessionEndsTheProgramInItsFixedOrder) {
    BannerMainForm form;
    ASSERT_TRUE(form.Start());
    form.resize(600, 400);
    kvtest::ShowAndWaitActive(&form);
    Settle();
    ASSERT_EQ(form.FirstRubberControl(), form.banner.data());
    EXPECT_EQ(form.banner->geometry(), QRect(0, 28, 600, 372));
    EXPECT_EQ(form.ActiveBannerPageIndex(), form.banner->ActivePageIndex());
    ASSERT_NE(form.PropertySheet(), nullptr);

    kvtest::TraceCapture trace;
    // Called directly in place of a real logout. Nothing here refuses or holds the end, so the
    // steps of EndProgram have run by the time it returns.
    EXPECT_TRUE(form.QueryEndSession());
    // The form object itself is still there, only disabled; it is destroyed at the end of the test
    // like any local variable.
    EXPECT_FALSE(form.isEnabled());
    EXPECT_TRUE(form.banner.isNull()) << "the banner pages go first";
    EXPECT_EQ(form.PropertySheet(), nullptr);
    EXPECT_EQ(form.ExitCode(), 0);
    std::vector<std::string> steps;
    for (const std::string& line : trace.Lines())
        if (line == "Find TKvBannerPages" || line == "CFree(propsheet)" || line == "CloseAll" ||
            line.rfind("Terminate", 0) == 0)
            steps.push_back(line);
    const std::vector<std::string> expected = {"Find TKvBannerPages", "CFree(propsheet)", "CloseAll", "Terminate",
                                               "Terminate DONE"};
    EXPECT_EQ(steps, expected);
}

} // namespace
