// The layout check finds each fault it is there for on a small window, and lets a window name
// the rule it breaks on purpose.
#include "framework/testing/layout_check.h"

#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_disabled_window.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_list_box.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/kv_real.h"
#include "framework/controls/scaling.h"
#include "framework/controls/test_application.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/grids/consequence_table.h"
#include "framework/grids/grid_test_support.h"

namespace kvtest {
namespace {

using namespace kv;

// A window with an OK button and a label that fit, to which each case adds its fault.
struct SmallWindow {
    SmallWindow() {
        window.resize(300, 200);
        auto* ok = new TKvButton(&window);
        ok->setObjectName("btnOk");
        ok->SetCaption("&OK");
        ok->setGeometry(10, 160, 80, 25);
        auto* label = new TKvLabel(&window);
        label->setObjectName("lblNavn");
        label->SetCaption("Navn:");
        label->setGeometry(10, 10, 80, 16);
    }
    QWidget window;
};

std::vector<LayoutRule> Rules(const QWidget& window, const LayoutExceptions& allowed = {}) {
    std::vector<LayoutRule> rules;
    for (const LayoutProblem& p : LayoutProblems(&window, allowed))
        rules.push_back(p.rule);
    return rules;
}

struct Fault {
    const char* name;
    LayoutRule rule;
    std::function<QWidget*(QWidget&)> add; // answers the widget at fault
};

const std::vector<Fault>& Faults() {
    static const std::vector<Fault> faults = {
        {"a blank button", EmptyCaption,
         [](QWidget& w) {
             auto* b = new TKvButton(&w);
             b->setGeometry(100, 160, 80, 25);
             return b;
         }},
        {"a blank check box", EmptyCaption,
         [](QWidget& w) {
             auto* b = new TKvCheckBox(&w);
             b->setGeometry(10, 100, 120, 17);
             return b;
         }},
        {"a label over an edit", Overlap,
         [](QWidget& w) {
             auto* edit = new QWidget(&w);
             edit->setGeometry(60, 8, 100, 21);
             return edit;
         }},
        {"a child partly outside", OutsideParent,
         [](QWidget& w) {
             auto* b = new TKvButton(&w);
             b->SetCaption("Luk");
             b->setGeometry(260, 160, 80, 25);
             return b;
         }},
        {"a child wholly outside, where nobody sees it", OutsideParent,
         [](QWidget& w) {
             auto* b = new TKvButton(&w);
             b->SetCaption("Luk");
             b->setGeometry(400, 300, 80, 25);
             return b;
         }},
        {"a cut caption", TextTooWide,
         [](QWidget& w) {
             auto* l = new TKvLabel(&w);
             l->SetCaption("Heraf areal med varig græs");
             l->setGeometry(10, 60, 60, 16);
             return l;
         }},
        {"a caption cut at the top", TextTooWide,
         [](QWidget& w) {
             auto* l = new QLabel("Bruger:", &w);
             l->setGeometry(10, 60, 80, 6);
             return l;
         }},
        {"a combo box whose text is cut", TextTooWide,
         [](QWidget& w) {
             auto* combo = new TKvComboBox(&w);
             combo->AddItem("- Vælg arbejdsblokopsætning -", 0);
             combo->setGeometry(150, 40, 100, 21);
             return combo;
         }},
        {"a disabled control's overlay that cuts its text", TextTooWide,
         [](QWidget& w) {
             auto* overlay = new TKvDisabledWindow(&w);
             overlay->SetText("- Vælg arbejdsblokopsætning -");
             overlay->SetFontName(w.font().family());
             overlay->SetFontHeight(-11);
             overlay->setGeometry(150, 40, 50, 17);
             return overlay;
         }},
        {"a header too low for its lower text", TextTooWide,
         [](QWidget& w) {
             auto* header = new TKvHeader(&w);
             header->SetUpperLeftText("Ejendom");
             header->SetLowerLeftText("Udlæs data");
             header->setGeometry(0, 100, 300, 40);
             return header;
         }},
        {"a tree too narrow for an item", TextTooWide,
         [](QWidget& w) {
             auto* tree = new QTreeWidget(&w);
             tree->setHeaderHidden(true);
             tree->setGeometry(100, 40, 90, 100);
             new QTreeWidgetItem(tree, QStringList{"Affald"});
             new QTreeWidgetItem(tree, QStringList{"Datagrundlag og regnskabspraksis"});
             return tree;
         }},
        {"a list box too narrow for a line, without a scroll bar", TextTooWide,
         [](QWidget& w) {
             auto* list = new TKvListBox(&w);
             list->setGeometry(100, 40, 90, 100);
             list->AddItem("Affald", 1);
             list->AddItem("Datagrundlag og regnskabspraksis", 2);
             return list;
         }},
        {"a number edit too narrow for its value", TextTooWide,
         [](QWidget& w) {
             auto* edit = new TKvReal(&w);
             edit->setText("12.345,6");
             edit->setGeometry(150, 100, 30, 21);
             return edit;
         }},
        {"a hint window cut at the bottom", TextTooWide,
         [](QWidget& w) {
             auto* hint = new QLabel("Hvis du indtaster et referencetal, så bliver det vist på udskriften.",
                                     w.findChild<QWidget*>("lblNavn"), Qt::ToolTip);
             hint->setWordWrap(true);
             hint->setFixedSize(120, 20);
             hint->show();
             return hint;
         }},
        {"a menu bar inside a page", MenuBarInPage,
         [](QWidget& w) {
             auto* page = new QWidget(&w);
             page->setGeometry(150, 10, 140, 100);
             auto* bar = new QMenuBar(page);
             bar->addMenu("Rediger");
             bar->setGeometry(0, 0, 140, 20);
             return bar;
         }},
    };
    return faults;
}

TEST(LayoutCheck, AWindowThatFitsHasNoProblem) {
    SmallWindow w;
    EXPECT_TRUE(Rules(w.window).empty());
}

TEST(LayoutCheck, FindsEachFaultAndLetsTheWindowNameItsExceptionByObjectName) {
    for (const Fault& fault : Faults()) {
        SCOPED_TRACE(fault.name);
        SmallWindow w;
        QWidget* culprit = fault.add(w.window);
        culprit->setObjectName("culprit");
        EXPECT_EQ(Rules(w.window), std::vector<LayoutRule>{fault.rule});
        EXPECT_TRUE(Rules(w.window, LayoutExceptions().Allow("culprit", fault.rule)).empty());
        EXPECT_FALSE(
            Rules(w.window, LayoutExceptions().Allow("culprit", AllLayoutRules & ~fault.rule)).empty());
    }
}

// A caption is readable from a font of LeastReadablePixels up.
TEST(LayoutCheck, ACaptionInAFontUnderEightPixelsIsTooSmallToRead) {
    const struct {
        int pixels;
        bool tooSmall;
    } cases[] = {
        {LeastReadablePixels - 1, true}, {LeastReadablePixels, false}, {LeastReadablePixels + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels);
        SmallWindow w;
        auto* title = new QLabel("Evledger", &w.window);
        QFont font = title->font();
        font.setPixelSize(c.pixels);
        title->setFont(font);
        title->setGeometry(100, 10, 150, 30);
        EXPECT_EQ(Rules(w.window),
                  c.tooSmall ? std::vector<LayoutRule>{TextTooSmall} : std::vector<LayoutRule>{});
    }
}

TEST(LayoutCheck, HiddenWrappedAndScrolledWidgetsAreNotFaults) {
    SmallWindow w;
    (new TKvButton(&w.window))->hide();
    auto* wrapped = new QLabel("Heraf areal med varig græs, i hektar", &w.window);
    wrapped->setWordWrap(true);
    wrapped->setGeometry(10, 40, 90, 70);
    auto* area = new QScrollArea(&w.window);
    area->setGeometry(150, 10, 140, 100);
    auto* inside = new QWidget;
    inside->resize(400, 400);
    area->setWidget(inside);
    auto* combo = new TKvComboBox(&w.window);
    combo->AddItem("2004", 0);
    combo->setGeometry(150, 120, 100, 21);
    auto* hint = new QLabel("Hvis du indtaster et referencetal, så bliver det vist på udskriften.", wrapped,
                            Qt::ToolTip);
    hint->setWordWrap(true);
    hint->setFixedWidth(120);
    hint->setFixedHeight(hint->heightForWidth(120));
    hint->show();
    EXPECT_TRUE(Rules(w.window).empty());
}

// A list box's widest line may reach the list's right edge, not beyond, unless the list scrolls
// sideways.
TEST(LayoutCheck, AListBoxLineFitsUpToTheListsEdgeOrItsScrollBar) {
    for (const int spare : {-1, 0, 1}) {
        for (const Qt::ScrollBarPolicy policy : {Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOn}) {
            SCOPED_TRACE(std::to_string(spare) + " px spare, policy " + std::to_string(policy));
            SmallWindow w;
            auto* list = new TKvListBox(&w.window);
            list->AddItem("Datagrundlag og regnskabspraksis", 1);
            list->setHorizontalScrollBarPolicy(policy);
            w.window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            const int frame = list->width() - list->viewport()->width();
            list->setGeometry(95, 40, list->WidestItem() + frame + spare, 100);
            QApplication::sendPostedEvents();
            ASSERT_EQ(list->viewport()->width(), list->WidestItem() + spare);
            EXPECT_EQ(Rules(w.window).empty(), spare >= 0 || policy == Qt::ScrollBarAlwaysOn);
        }
    }
}

TEST(LayoutCheck, AFormThatMergesItsMenuMustNotDrawItEvenAsItsOwnWindow) {
    TKvBasisForm page;
    page.resize(300, 200);
    auto* bar = new QMenuBar(&page);
    bar->addMenu("Rediger");
    bar->setGeometry(0, 0, 300, 20);
    ASSERT_TRUE(page.MergeMenus());
    EXPECT_EQ(Rules(page), std::vector<LayoutRule>{MenuBarInPage});
    bar->hide();
    EXPECT_TRUE(Rules(page).empty());
}

// The texts a grid paints in its cells are measured as the grid paints them.
struct GridCase {
    const char* name;
    int columnWidth;     // of the text column
    int gridWidth;       // the grid's
    const char* text;
    bool cut;
};

TEST(LayoutCheck, FindsACellTextThatDoesNotFitItsColumnButNotOneTheGridScrollsTo) {
    const GridCase cases[] = {
        {"a name that fits", 130, 400, "Opfodret grovfoder", false},
        {"a name cut by its column", 50, 400, "Opfodret grovfoder", true},
        // The text column is the last, partly beyond the grid's edge: the bar brings it in.
        {"a column the grid's edge cuts", 130, 150, "Opfodret grovfoder", false},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        GridOnForm<TestDataGrid> on{QRect(0, 0, c.gridWidth, 120)};
        on.grid->setObjectName("grdFoder");
        TestRecord record = MissingRecord();
        std::strcpy(record.C, c.text);
        record.I = 12;
        on.Show([&] {
            on.grid->Define({{'I', offsetof(TestRecord, I), 6, 0, 60}, {'C', offsetof(TestRecord, C), 1, 0, c.columnWidth}});
            on.grid->SetRows({record});
        });
        const std::vector<LayoutProblem> problems = LayoutProblems(on.form.get());
        if (!c.cut) {
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0].what);
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rule, TextTooWide);
        EXPECT_EQ(problems[0].where, "Form1/grdFoder");
        EXPECT_NE(problems[0].what.find("\"Opfodret grovfoder\""), std::string::npos) << problems[0].what;
        EXPECT_TRUE(LayoutProblems(on.form.get(), LayoutExceptions().Allow("grdFoder", TextTooWide)).empty());
    }
}

TEST(LayoutCheck, FindsAKeyFigureTableTooNarrowForItsGroupTitle) {
    for (const int width : {60, 400}) {
        SCOPED_TRACE(width);
        GridOnForm<TKvConsequenceTable> on{QRect(0, 0, width, 120)};
        on.grid->OnGetTypeDef = [](TKvKeyNumberArray& kna) {
            kna.DefineGroup(1, "Opfodret grovfoder");
            kna.DefineKeyNumber(10, "Tal");
        };
        on.grid->OnGetData = [](int, int, TKvKeyNumberDatArray& data) {
            data.Clear();
            data.GetItem(1) = {"N", "12", "kg"};
        };
        on.Show([] {});
        const std::vector<LayoutRule> rules = Rules(*on.form);
        if (width == 400)
            EXPECT_TRUE(rules.empty());
        else
            EXPECT_FALSE(rules.empty());
        EXPECT_TRUE(std::all_of(rules.begin(), rules.end(), [](LayoutRule r) { return r == TextTooWide; }));
    }
}

TEST(LayoutCheck, AFailureNamesThePictureTheScaleTheRuleAndTheWidget) {
    SmallWindow w;
    w.window.setObjectName("Start_Popup");
    auto* blank = new TKvButton(&w.window);
    blank->setObjectName("btnTom");
    blank->setGeometry(100, 160, 80, 25);
    EXPECT_NONFATAL_FAILURE(ExpectLayoutOk(&w.window, "tstart_popup.png"),
                            "tstart_popup.png at 100 %: empty caption: Start_Popup/btnTom has no caption");
}

TEST(LayoutCheck, EachScaleRunsOnceAndTheScalingComesBack) {
    SetScalePercent(100);
    std::vector<int> seen;
    AtEachScale([&](int percent) {
        EXPECT_EQ(ScalePercent(), percent);
        seen.push_back(percent);
    });
    EXPECT_EQ(seen, (std::vector<int>{100, 125}));
    EXPECT_EQ(ScalePercent(), 100);
    AtScale(125, [] { EXPECT_EQ(ScalePercent(), 125); });
    EXPECT_EQ(ScalePercent(), 100);
    EXPECT_EQ(PictureAtScale("tstart_popup.png", 125), "tstart_popup_125.png");
    EXPECT_EQ(PictureAtScale("tstart_popup.png", 100), "tstart_popup.png");
}

} // namespace
} // namespace kvtest
