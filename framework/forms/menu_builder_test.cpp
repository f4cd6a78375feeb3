// The module menu built from a start file.
#include "framework/forms/menu_builder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/controls/test_application.h"
#include "framework/forms/forms_test_doubles.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"

namespace kvtest {
namespace {

using namespace kv;

// Writes ini files into a temporary folder, builds the menu from them and compares the root menu's
// captions, enabled states and keys. The start file text holds a case for each parsing rule and is
// used by the tests of the start file path, while the last test writes its own configuration and
// registration files. The root menu starts with two actions of its own, which shows where the
// items were inserted and that clearing leaves others alone.
const char* const StartFile = "[OPTIONER]\r\n"
                              "option1=x\r\n"
                              "[MODULER]\r\n"
                              "mark=Mark\r\n"
                              "kvaeg=Kvæg,D\r\n"
                              "svin=,X\r\n"
                              "bygning=Bygninger\r\n"
                              "[FAGMENU_mark]\r\n"
                              "m1=Marker\r\n"
                              "[FAGMENU_kvaeg]\r\n"
                              "k1=Køer\r\n"
                              "[FAGMENU_svin]\r\n"
                              "s1=Grise\r\n"
                              "[FAGMENU_bygning]\r\n"
                              "b1=Stalde,,12\r\n"
                              "b2=Lader,D\r\n"
                              "b3=Haller,,x12\r\n"
                              "b4=Siloer,d,-3\r\n"
                              "b5=Gårde,,0\r\n";

// Each test makes its builder as a local variable, so it is destroyed before root_ and can still
// take its items out of a living menu.
class MenuBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.Path() / "MARK.STR";
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // test reads it. Binary mode keeps the line ends as written.
        std::ofstream(path_, std::ios::binary) << Utf8ToCp1252(StartFile);
        root_.addAction("Filer");
        root_.addAction("Hjælp");
    }

    // Lists the top level only; items in submenus do not appear.
    QStringList Captions() const {
        QStringList captions;
        for (const QAction* item : root_.actions())
            captions << item->text();
        return captions;
    }

    TempFolder folder_;
    std::filesystem::path path_;
    QMenu root_;
};

TEST_F(MenuBuilderTest, OneItemPerModuleWithACaptionInsertedAtThePosition) {
    std::vector<QObject*> clicked;
    TMenuBuilder builder(
        &root_, [&](QObject* sender) { clicked.push_back(sender); }, nullptr, 1);
    // The own module is given in upper case while the file has "mark", so the match must ignore
    // case.
    EXPECT_TRUE(builder.BuildFromStartFile("MARK", TIniFile(path_)));
    EXPECT_EQ(Captions(), QStringList({"Filer", "Mark", "Kvæg", "Bygninger", "Hjælp"}))
        << "svin has no caption: no item, no menu";
    // Inserting started at 1 and three modules have a caption, so the next position is 1 + 3 = 4.
    EXPECT_EQ(builder.NextIndex(), 4);

    const QList<QAction*> items = root_.actions();
    QAction* own = items[1];
    EXPECT_EQ(own->objectName(), "mark");
    EXPECT_FALSE(own->isEnabled()) << "the own module";
    EXPECT_EQ(own->menu(), nullptr) << "no items below the own module";
    EXPECT_EQ(own->property("HelpContext").toUInt(), ModuleItemHelpContext);

    QAction* disabled = items[2];
    EXPECT_FALSE(disabled->isEnabled());
    ASSERT_NE(disabled->menu(), nullptr);
    ASSERT_EQ(disabled->menu()->actions().size(), 1);
    // "k1=Køer" has no "D" of its own; it is disabled only through its module.
    EXPECT_FALSE(disabled->menu()->actions()[0]->isEnabled()) << "below a disabled module";

    QAction* available = items[3];
    EXPECT_TRUE(available->isEnabled());
    ASSERT_NE(available->menu(), nullptr);
    struct Case {
        const char* name;
        const char* caption;
        bool enabled;
        const char* itemKey;
    };
    // An empty second part leaves an entry enabled (b1), and a small "d" disables as "D" does
    // (b4). "x12" and "-3" are no valid numbers and drop out of the key, but 0 is one, which gives
    // "b5,0".
    const Case cases[] = {
        {"b1", "Stalde", true, "b1,12"}, {"b2", "Lader", false, "b2"},  {"b3", "Haller", true, "b3"},
        {"b4", "Siloer", false, "b4"},   {"b5", "Gårde", true, "b5,0"},
    };
    const QList<QAction*> entries = available->menu()->actions();
    ASSERT_EQ(entries.size(), static_cast<qsizetype>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The cast also checks the class, since a plain action would give null; the keys exist on
        // TPgmMenuItem alone.
        auto* item = qobject_cast<TPgmMenuItem*>(entries[static_cast<qsizetype>(i)]);
        ASSERT_NE(item, nullptr);
        const Case& c = cases[i];
        EXPECT_EQ(item->objectName(), c.name);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(item->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(item->ItemKey, c.itemKey);
        EXPECT_EQ(item->ModuleKey, "bygning");
        EXPECT_EQ(item->HelpContext(), PgmItemHelpContext);
    }
    entries[0]->trigger();
    ASSERT_EQ(clicked.size(), 1u);
    // The handler receives the picked item itself as sender, which is how it can get at the module
    // and item keys.
    EXPECT_EQ(clicked[0], entries[0]);
}

TEST_F(MenuBuilderTest, ClearTakesOutItsItemsAndStartsAgainAtTheInsertPosition) {
    TMenuBuilder builder(&root_, nullptr, nullptr, 1);
    builder.BuildFromStartFile("mark", TIniFile(path_));
    builder.Clear();
    EXPECT_EQ(Captions(), QStringList({"Filer", "Hjælp"}));
    EXPECT_EQ(builder.NextIndex(), 1);
    // With kvaeg as the own module, mark turns from a disabled item without a submenu into an
    // enabled one with entries. A state left over from the first build would show here.
    builder.BuildFromStartFile("kvaeg", TIniFile(path_));
    EXPECT_EQ(Captions(), QStringList({"Filer", "Mark", "Kvæg", "Bygninger", "Hjælp"}));
    EXPECT_TRUE(root_.actions()[1]->isEnabled()) << "mark is another module now";
    EXPECT_NE(root_.actions()[1]->menu(), nullptr);
}

// Position 2 is the end of the two present actions, so the items are appended. The inner block
// ends the builder's life while the menu lives on.
TEST_F(MenuBuilderTest, TheBuilderTakesItsItemsWithIt) {
    {
        TMenuBuilder builder(&root_, nullptr, nullptr, 2);
        builder.BuildFromStartFile("mark", TIniFile(path_));
        EXPECT_EQ(Captions(), QStringList({"Filer", "Hjælp", "Mark", "Kvæg", "Bygninger"}));
    }
    EXPECT_EQ(Captions(), QStringList({"Filer", "Hjælp"}));
}

TEST_F(MenuBuilderTest, AMissingStartFileBuildsNothing) {
    TMenuBuilder builder(&root_, nullptr, nullptr, 0);
    // A missing file reads as one without sections, so the result is still true and the menu stays
    // as it was.
    EXPECT_TRUE(builder.BuildFromStartFile("mark", TIniFile(folder_.Path() / "NONE.STR")));
    EXPECT_EQ(Captions(), QStringList({"Filer", "Hjælp"}));
}

// The menu program builds from the configuration's [MODULER] and each module's registration file.
TEST_F(MenuBuilderTest, TheMenuProgramBuildsEveryInstalledModuleFromItsRegistrationFile) {
    // Creates the module's folder first, because opening a file for writing does not create
    // missing folders.
    const auto write = [this](const std::string& name, const std::string& text) {
        std::filesystem::create_directories((folder_.Path() / name).parent_path());
        std::ofstream(folder_.Path() / name, std::ios::binary) << Utf8ToCp1252(text);
    };
    const std::string base = folder_.Path().string() + "/";
    // The mark folder ends in a separator and the others do not; both forms have to lead to the
    // registration file. The menu key has no registration file here, and an item for it would show
    // up among the captions.
    write("CONFIG.INI", "[MODULER]\r\nmenu=" + base + "menu\r\nmark=" + base + "mark\\\r\nkvaeg=" + base +
                            "kvaeg\r\nsvin=" + base + "svin\r\n");
    // Only "12" counts as a number; "-1" and "x" are dropped, and "fri" has neither letter nor
    // number. The "D" on plan does not disable it, as the enabled check below shows.
    write("mark/mark.RG", "[START]\r\nmenunavn=Mark\r\nprogramtype=kv30\r\n[FAGMENU]\r\n"
                          "plan=Gødningsplan,D,12\r\nkort=Kort,P,-1\r\nnoter=Noter,P,x\r\nfri=Fri\r\n");
    write("kvaeg/kvaeg.RG", "[START]\r\nmenunavn=Kvæg\r\nprogramtype=INGEN\r\n[FAGMENU]\r\nk1=Køer,D\r\n");
    // Has a programtype but no menunavn, so the missing caption alone is what disables this
    // module.
    write("svin/svin.RG", "[START]\r\nprogramtype=KV30\r\n");
    TMenuBuilder builder(&root_, nullptr, nullptr, 1);
    // False is the fixed result of BuildAll and no sign of failure: the items checked next were
    // all built.
    EXPECT_FALSE(builder.BuildAll(TIniFile(folder_.Path() / "CONFIG.INI")));
    EXPECT_EQ(Captions(), QStringList({"Filer", "Mark", "Kvæg", "svin not found!", "Hjælp"}));
    const QList<QAction*> items = root_.actions();
    EXPECT_EQ(items[1]->objectName(), "mark");
    EXPECT_TRUE(items[1]->isEnabled()) << "a folder ending in a backslash opens the same file";
    EXPECT_FALSE(items[2]->isEnabled()) << "programtype INGEN";
    EXPECT_FALSE(items[3]->isEnabled()) << "no menunavn";
    ASSERT_NE(items[1]->menu(), nullptr);
    std::vector<std::string> keys;
    for (QAction* action : items[1]->menu()->actions()) {
        auto* item = qobject_cast<TPgmMenuItem*>(action);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ModuleKey, "mark");
        EXPECT_TRUE(item->isEnabled());
        keys.push_back(item->ItemKey);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"plan,12", "kort", "noter", "fri"}));
    ASSERT_NE(items[2]->menu(), nullptr);
    EXPECT_FALSE(items[2]->menu()->actions().front()->isEnabled()) << "INGEN disables its items too";
}

} // namespace
} // namespace kvtest
