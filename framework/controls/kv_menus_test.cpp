// Menus: merging by group index, popup-menu shortcuts, clicks reported to the main form, the
// guarded OnPopup and item clicks, help contexts, command numbers and the Setup requests.
#include "framework/controls/kv_main_menu.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/host_services.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/controls/menu_execution.h"
#include "framework/controls/menu_setup.h"
#include "framework/controls/scaling.h"
#include "framework/controls/test_application.h"
#include "framework/controls/virtual_keys.h"

namespace kv {
namespace {

// The owner becomes the QObject parent and frees the item, but the item joins a menu only when the
// caller also passes it to addAction.
TKvMenuItem* Item(QObject* owner, const char* caption, int groupIndex = 0) {
    auto* item = new TKvMenuItem(QString::fromUtf8(caption), owner);
    item->setObjectName(caption);
    item->SetGroupIndex(groupIndex);
    return item;
}

// Reads the captions in the order of actions(), so one comparison checks both which items a menu
// holds and their places. The strings come out as UTF-8, which is why the expected Danish letters
// are written as byte escapes.
std::vector<std::string> Captions(const QWidget& menu) {
    std::vector<std::string> captions;
    for (const QAction* item : menu.actions())
        captions.push_back(item->text().toStdString());
    return captions;
}

TEST(MenuFontTest, EveryKindOfMenuUsesThePinnedSmallFontAtTheScaling) {
    kvtest::TestMainForm mainForm; // a suite control: the framework has started
    struct Case {
        int percent;
        int pixelSize;
    };
    // 11 pixels at 100 percent would be 16.5 at 150; the expected 16 pins that the half pixel is
    // dropped and not rounded up.
    for (const Case c : {Case{100, 11}, Case{150, 16}}) {
        SetScalePercent(c.percent);
        TKvMainMenu bar;
        TKvPopupMenu popup;
        QMenu submenu;
        for (QWidget* menu : std::initializer_list<QWidget*>{&bar, &popup, &submenu}) {
            menu->ensurePolished(); // as before it is shown: the font of its class applies then
            EXPECT_EQ(menu->font().family().toStdString(), "Liberation Sans") << c.percent;
            EXPECT_EQ(menu->font().pixelSize(), c.pixelSize) << c.percent;
        }
    }
    // The scaling is shared by the whole process and outlives the test, so it is put back for the
    // tests that run after this one.
    SetScalePercent(100);
}

// Traces the merge by group: "Ret" (1) takes the place of "Rediger" (1), "Beregn" and "Vis" (both
// 5) find no such group and go between 1 and 8 in their own order, and "Slut" (10) lands after 9.
TEST(MainMenuTest, MergedItemsReplaceTheirGroupAndAreInsertedByGroupIndex) {
    TKvMainMenu main;
    main.addAction(Item(&main, "Filer", 0));
    main.addAction(Item(&main, "Rediger", 1));
    main.addAction(Item(&main, "Vindue", 8));
    main.addAction(Item(&main, "Hj\xC3\xA6lp", 9));
    TKvMainMenu form;
    form.addAction(Item(&form, "Ret", 1));
    form.addAction(Item(&form, "Beregn", 5));
    form.addAction(Item(&form, "Vis", 5));
    form.addAction(Item(&form, "Slut", 10));

    main.Merge(&form);
    EXPECT_EQ(Captions(main),
              (std::vector<std::string>{"Filer", "Ret", "Beregn", "Vis", "Vindue", "Hj\xC3\xA6lp", "Slut"}));
    EXPECT_EQ(main.MergedMenu(), &form);
    main.Unmerge(&form);
    // "Rediger" is back: a replaced item is set aside while the merge lasts, not lost.
    EXPECT_EQ(Captions(main), (std::vector<std::string>{"Filer", "Rediger", "Vindue", "Hj\xC3\xA6lp"}));
    EXPECT_EQ(Captions(form).size(), 4u); // the form keeps its own items

    TKvMainMenu other;
    other.addAction(Item(&other, "Andet", 1));
    main.Merge(&form);
    main.Unmerge(&other); // not the merged one: nothing happens
    EXPECT_EQ(main.MergedMenu(), &form);
    // The form's four items have to leave before "Andet" (1) replaces "Rediger"; otherwise
    // "Beregn", "Vis" and "Slut" would still stand in the bar.
    main.Merge(&other); // another merge first takes the present one out
    EXPECT_EQ(Captions(main), (std::vector<std::string>{"Filer", "Andet", "Vindue", "Hj\xC3\xA6lp"}));
}

// Gives the tests a main form, which receives the reports of menu clicks, and a popup menu named
// "Menu1" whose OnPopup counts its runs in popups.
class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        mainForm = std::make_unique<kvtest::TestMainForm>();
        menu = std::make_unique<TKvPopupMenu>();
        menu->setObjectName("Menu1");
        menu->OnPopup = [this](TKvPopupMenu*) { ++popups; };
    }
    // The menu goes before the main form, the reverse of their creation. The hooks are reset
    // because tests install lambdas that refer to their own local variables, which must not be
    // called from a later test.
    void TearDown() override {
        menu.reset();
        mainForm.reset();
        ResetFrameworkHooks();
    }

    // The menu is both the owner of the item and the place it is shown. An empty key sequence, the
    // default, leaves the item without a shortcut.
    TKvMenuItem* Add(QMenu* into, const char* caption, const QKeySequence& shortCut = {}) {
        TKvMenuItem* item = Item(into, caption);
        item->SetShortCut(shortCut);
        into->addAction(item);
        return item;
    }

    // Hands the new submenu back through the reference. The root menu owns it, while setMenu makes
    // the item its parent item, the link that ParentMenuItem and OwningPopupMenu climb.
    TKvMenuItem* AddSubmenu(const char* caption, QMenu*& submenu) {
        TKvMenuItem* item = Add(menu.get(), caption);
        submenu = new QMenu(menu.get());
        item->setMenu(submenu);
        return item;
    }

    std::unique_ptr<kvtest::TestMainForm> mainForm;
    std::unique_ptr<TKvPopupMenu> menu;
    int popups = 0;
};

TEST_F(PopupMenuTest, AShortcutMatchesOnlyWithExactlyItsModifiersAndRunsOnPopupFirst) {
    TKvMenuItem* save = Add(menu.get(), "Gem som", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    int clicks = 0;
    save->OnClick = [&](QObject*) { ++clicks; };
    EXPECT_FALSE(PopupMenuShortCut(menu.get(), 'S', KvShiftCtrl));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(PopupMenuShortCut(menu.get(), 'S', KvShiftCtrl | KvShiftShift));
    // The count covers both calls so far: had the refused Ctrl+S run OnPopup as well, it would be
    // 2.
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(PopupMenuShortCut(nullptr, 'S', KvShiftCtrl));
}

TEST_F(PopupMenuTest, AnItemInADisabledSubmenuIsNotSearched) {
    QMenu* submenu = nullptr;
    TKvMenuItem* parent = AddSubmenu("Udskriv", submenu);
    TKvMenuItem* print = Add(submenu, "Liste", QKeySequence(Qt::CTRL | Qt::Key_P));
    int clicks = 0;
    print->OnClick = [&](QObject*) { ++clicks; };
    EXPECT_EQ(ParentMenuItem(print), parent);
    EXPECT_EQ(OwningPopupMenu(print), menu.get());

    // Just the parent is disabled; the item with the shortcut stays enabled itself, so the refusal
    // must come from the path down to it.
    parent->setEnabled(false);
    EXPECT_FALSE(PopupMenuShortCut(menu.get(), 'P', KvShiftCtrl));
    parent->setEnabled(true);
    EXPECT_TRUE(PopupMenuShortCut(menu.get(), 'P', KvShiftCtrl));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(popups, 1); // once, for the path's top-level item
}

// An item with OnClick is reported as 1 and one without as 0, together with the item's address.
// Click and Qt's own trigger are both used, since both ways must end in the same report.
TEST_F(PopupMenuTest, ClicksAreReportedToTheMainFormWhichRunsItemsWithoutOnClick) {
    TKvMenuItem* withClick = Add(menu.get(), "Kopier");
    int clicks = 0;
    withClick->OnClick = [&](QObject*) { ++clicks; };
    TKvMenuItem* withoutClick = Add(menu.get(), "Indstillinger");
    withClick->Click();
    withoutClick->trigger(); // as chosen by the user
    EXPECT_EQ(clicks, 1);
    const std::vector<std::pair<KvParam, KvParam>> expected = {{1, ToParam(withClick)},
                                                               {0, ToParam(withoutClick)}};
    EXPECT_EQ(mainForm->popupItems, expected);
    EXPECT_EQ(LastPopupItem(), withoutClick);
}

TEST_F(PopupMenuTest, AnItemTheMainFormTakesIsNotClicked) {
    TKvMenuItem* item = Add(menu.get(), "Slet", QKeySequence(Qt::Key_Delete));
    int clicks = 0;
    item->OnClick = [&](QObject*) { ++clicks; };
    mainForm->takeMenuItems = true;
    // True means that the item was dealt with, here by the main form, and not that OnClick ran.
    EXPECT_TRUE(ExecuteMenuItem(item));
    EXPECT_EQ(clicks, 0);
    item->setVisible(false);
    // The main form stops taking items, so that the false answer below can come from the hidden
    // item alone.
    mainForm->takeMenuItems = false;
    EXPECT_FALSE(ExecuteMenuItem(item));
    EXPECT_EQ(clicks, 0);
}

// Exceptions from a handler reach the caller as EKvFatalErr, whose text names the place of the
// call and ends with the handler's own words. The text for OnPopup also carries the object name
// "Menu1" given in SetUp.
TEST_F(PopupMenuTest, FailingHandlersBecomeTheFatalErrorWithTheirTexts) {
    TKvMenuItem* item = Add(menu.get(), "Beregn");
    item->OnClick = [](QObject*) { throw std::runtime_error("division by zero"); };
    try {
        item->Click();
        FAIL() << "no error";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(),
                     "Original error: ***** HandlePopupMenuClick call event, Unhandled App Exception: "
                     "division by zero");
    }
    menu->OnPopup = [](TKvPopupMenu*) { throw std::runtime_error("no data"); };
    try {
        menu->Popup(QPoint(10, 10));
        FAIL() << "no error";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(),
                     "Original error: (Menu1) ***** Popup. OnPopup, Unhandled App Exception: no data");
    }
    // OnPopup runs before the menu is shown, so its failure leaves nothing open on the screen.
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(PopupMenuTest, F1AsksForTheNearestHelpContextOnTheWayUp) {
    QMenu* submenu = nullptr;
    TKvMenuItem* parent = AddSubmenu("Udskriv", submenu);
    parent->SetHelpContext(31);
    TKvMenuItem* print = Add(submenu, "Liste");
    std::vector<std::uint32_t> asked;
    FrameworkHooks().help = [&](std::uint32_t context, const std::string&) { asked.push_back(context); };
    // The item has no context of its own yet, so the climb reaches 31 at its parent; once it has
    // 7, the climb stops at the item.
    EXPECT_EQ(MenuItemHelpContext(print), 31u);
    print->SetHelpContext(7);
    EXPECT_EQ(MenuItemHelpContext(print), 7u);

    menu->Popup(QPoint(20, 20));
    // F1 asks for the active item. That is the parent here, so 31 is expected although the item
    // below it now has 7.
    menu->setActiveAction(parent);
    QTest::keyClick(menu.get(), Qt::Key_F1);
    EXPECT_EQ(asked, std::vector<std::uint32_t>{31});
    menu->hide();
}

TEST_F(PopupMenuTest, AnOpenMenuMakesMenuActive) {
    Add(menu.get(), "Kopier");
    std::vector<bool> modes;
    // The hook is told true when the menu opens and false when it closes, so the two calls must
    // come as a pair and in that order.
    FrameworkHooks().menuMode = [&](bool begins) { modes.push_back(begins); };
    menu->Popup(QPoint(20, 20));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(MenuActive());
    menu->hide();
    EXPECT_FALSE(MenuActive());
    EXPECT_EQ(modes, (std::vector<bool>{true, false}));
}

TEST_F(PopupMenuTest, ItemsAreFoundByCommandNumberInTheMainForm) {
    // This menu is a child of the main form, unlike the fixture's own menu, so a search that
    // starts from the form can come upon its item.
    auto* owned = new TKvPopupMenu(mainForm.get());
    TKvMenuItem* item = Add(owned, "Eksporter");
    mainForm->show();
    EXPECT_EQ(FindMenuItemByCommand(item->Command()), item);
    EXPECT_EQ(FindMenuItemByCommand(-5), nullptr);
    mainForm->hide();
    EXPECT_EQ(FindMenuItemByCommand(item->Command()), nullptr); // a hidden form is not searched
}

// The answer of the level and member dialogs follows what the main form returns. The change of
// user is refused with a message, and the count of 0 shows that the main form is not even asked.
TEST(MenuSetupTest, TheMenuProgramsDialogsAndTheRefusedChangeOfUser) {
    std::vector<std::string> calls;
    FrameworkHooks().closeSetupDatabase = [&] { calls.push_back("close setup database"); };
    FrameworkHooks().information = [&](const std::string& text) { calls.push_back(text); };
    EXPECT_FALSE(MenuSetupLevel()); // no main form to ask
    {
        kvtest::TestMainForm mainForm;
        mainForm.menuSetupAnswer = 1;
        EXPECT_TRUE(MenuSetupLevel());
        mainForm.menuSetupAnswer = 0;
        EXPECT_FALSE(MenuSetupMember());
        EXPECT_FALSE(MenuSetupUser());
        EXPECT_EQ(mainForm.log.Count(KV_MENUSETUPUSER), 0);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"close setup database", "close setup database",
                                               "close setup database",
                                               "Det er ikke tilladt at skifte bruger inde fra et fagmodul.\n"
                                               "Benyt venligst Hovedmenu Administration"}));
    // The hooks hold references to the local calls, and a plain TEST has no TearDown to clear
    // them.
    ResetFrameworkHooks();
}

} // namespace
} // namespace kv
