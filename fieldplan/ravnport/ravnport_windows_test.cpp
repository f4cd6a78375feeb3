// Every window and box Ravnport can show, made on the tests' base folder with its demo property,
// shown at its own size, layout-checked and pictured.
#include <gtest/gtest.h>

#include <QLayout>
#include <QTest>

#include "fieldplan/ravnport/ravn_setup_form.h"
#include "fieldplan/ravnport/ravnport_form_fixture_test_support.h"
#include "fieldplan/ravnport/signon_dialog.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_double_radio_button.h"
#include "framework/controls/kv_edit.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/scaling.h"
#include "framework/controls/test_application.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "framework/testing/when_shown.h"
#include "framework/testing/window_cases.h"

namespace kv {
namespace {

using kvtest::WindowCase;
using kvtest::WindowCheck;

// The next framework box, checked and answered with its default: Nej to a question.
void CheckNextBox(const WindowCheck& check) {
    kvtest::WhenShown("TKvMessageBox", [check](QWidget* window) {
        check(window);
        auto* box = static_cast<TKvMessageBox*>(window);
        (box->CanBut->isVisible() ? box->CanBut : box->OkBut)->click();
    });
}

// A box of the type with a text of the program's, made as the box function makes it.
void CheckBoxOf(int boxType, const std::string& caption, const std::string& text, const WindowCheck& check) {
    TKvMessageBox box(caption, boxType, text);
    box.show();
    check(&box);
}

// The sign-on at a norm level (the level box's item index), the initials typed.
void CheckSignOn(int level, const WindowCheck& check) {
    TStartup_P_signon dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.UserInit()->isVisible(); }, 10000));
    QTest::keyClicks(dialog.UserInit(), "abc");
    dialog.NormLevel()->setFocus();
    QTest::keyClick(dialog.NormLevel(), Qt::Key_Home);
    for (int i = 0; i < level; ++i)
        QTest::keyClick(dialog.NormLevel(), Qt::Key_Down);
    check(&dialog);
}

// At the user's scaling of the start file (percent).
class RavnportWindows : public RavnportFormFixture, public ::testing::WithParamInterface<int> {};

TEST_P(RavnportWindows, EveryWindowIsLegible) {
    const int percent = GetParam();
    base_->WriteStartFile({{"BRUGER", "skalering", std::to_string(percent)}});
    // The longest member number the property box holds.
    base_->AddMember("4711", "Gård 4711");
    base_->AddMember("12345678", "Gård 12345678");
    // With the maintenance buttons, so that every control of the conversion page shows.
    TRavnportSwitches switches;
    switches.ShowMaintenanceButtons = true;
    TmfrMarkHoved& form = StartMainForm(2004, switches, [this] { return form_->ToolBarVisible(); });
    form.layout()->activate();
    std::vector<WindowCase> cases;
    // At 125 % the main form at its smallest, which fits a screen of 800 × 600, frame and all.
    if (percent == 125)
        cases = {{"ravnport_window_main_smallest.png", [&](const WindowCheck& check) {
                      form.showNormal();
                      form.resize(form.minimumSize());
                      QTest::qWait(50);
                      EXPECT_LE(form.frameGeometry().width(), 800);
                      EXPECT_LE(form.frameGeometry().height(), 600);
                      check(&form);
                  }}};
    // At 100 % the main form fills the tests' screen of 800 × 800 pixels.
    if (percent == 100)
        cases = {
            {"ravnport_window_main.png", [&](const WindowCheck& check) { check(&form); }},
            {"ravnport_window_main_one_property_all_years.png",
             [&](const WindowCheck& check) {
                 TRAVN_Opsaetning& setup = *form.SetupForm();
                 QTest::mouseClick(setup.PropertyChoice()->LeftButton(), Qt::LeftButton);
                 setup.Properties()->setFocus();
                 QTest::keyClick(setup.Properties(), Qt::Key_End);
                 form.YearBox()->setFocus();
                 QTest::keyClick(form.YearBox(), Qt::Key_Home);
                 EXPECT_EQ(setup.Properties()->Text().toStdString(), "4711");
                 EXPECT_EQ(form.HarvestYear(), 0);
                 check(&form);
             }},
        };
    const std::vector<WindowCase> dialogs{
        {"ravnport_window_login_land.png", [](const WindowCheck& check) { CheckSignOn(0, check); }},
        {"ravnport_window_login_vejleder.png", [](const WindowCheck& check) { CheckSignOn(1, check); }},
        {"ravnport_window_login_ejendom.png", [](const WindowCheck& check) { CheckSignOn(2, check); }},
        {"ravnport_window_login_letters.png",
         [](const WindowCheck& check) {
             TStartup_P_signon dialog;
             dialog.show();
             ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.UserInit()->isVisible(); }, 10000));
             CheckNextBox(check);
             dialog.UserInit()->setFocus();
             QTest::keyClicks(dialog.UserInit(), "1");
         }},
        {"ravnport_window_about.png",
         [&](const WindowCheck& check) {
             CheckNextBox(check);
             form.AboutItem()->trigger();
         }},
        {"ravnport_window_recreate_question.png",
         [&](const WindowCheck& check) {
             CheckNextBox(check);
             QTest::mouseClick(form.SetupForm()->DeleteDatabaseButton(), Qt::LeftButton);
         }},
        {"ravnport_window_warning.png",
         [](const WindowCheck& check) {
             CheckBoxOf(kbWarning, Translate(BoxCaption(kbWarning)),
                        "RAVN-konvertering: marken 1234567 findes ikke", check);
         }},
        {"ravnport_window_copy_back_error.png",
         [&](const WindowCheck& check) {
             CheckBoxOf(kbError, "Fejl under nedlukning af Zuzi.",
                        "Markdata er desværre ikke gemt, da der er opstået en fejl. Der ligger en kopi i " +
                            base_->WorkingMarkdb().string() + ", som skal kopieres til " +
                            base_->PropertyMarkdb("4711").string() +
                            ". Fejltekst: Ejendom: 4711 markdata er låst af et andet program",
                        check);
         }},
    };
    cases.insert(cases.end(), dialogs.begin(), dialogs.end());
    ASSERT_EQ(ScalePercent(), percent);
    for (WindowCase& c : cases)
        c.picture = kvtest::PictureAtScale(c.picture, percent);
    kvtest::CheckEachWindow(cases, std::string(KV_RAVNPORT_RENDER_DIR) + "/windows");
}

INSTANTIATE_TEST_SUITE_P(UserScaling, RavnportWindows, ::testing::Values(100, 125),
                         [](const ::testing::TestParamInfo<int>& tested) {
                             return "Percent" + std::to_string(tested.param);
                         });

} // namespace
} // namespace kv
