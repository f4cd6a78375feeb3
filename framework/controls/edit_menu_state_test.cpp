// The edit entries of a menu follow what the current control can do.
#include "framework/controls/edit_menu_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

class EditMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        mainForm = std::make_unique<kvtest::TestMainForm>();
        form = std::make_unique<kvtest::TKvBasisForm>();
        form->resize(200, 100);
        edit = new kvtest::TKvEdit(form.get(), "Edit");
        edit->setGeometry(10, 10, 100, 24);
        for (uint context : {232u, 233u, 234u, 7u}) {
            auto* item = new TKvMenuItem(QString::number(context), &menu);
            item->SetHelpContext(context);
            menu.addAction(item);
        }
    }

    // Enabled state of the cut, copy, paste and other entries.
    std::vector<bool> States() const {
        std::vector<bool> states;
        for (const QAction* item : menu.actions())
            states.push_back(item->isEnabled());
        return states;
    }

    std::unique_ptr<kvtest::TestMainForm> mainForm;
    std::unique_ptr<kvtest::TKvBasisForm> form;
    kvtest::TKvEdit* edit = nullptr;
    TKvPopupMenu menu;
};

TEST_F(EditMenuTest, EntriesAskTheCurrentControlByTheirHelpContext) {
    kvtest::ShowActive(form.get());
    ASSERT_TRUE(CSetFocus(edit, true));
    edit->clipboardAbilities = {KV_CANCOPY};
    menu.actions()[3]->setEnabled(false); // an entry of no edit context keeps its state

    UpdateEditMenu(&menu);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false, false}));

    edit->clipboardAbilities = {KV_CANCUT, KV_CANPASTE};
    UpdateEditMenu(&menu);
    EXPECT_EQ(States(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(EditMenuTest, WithoutCurrentControlTheEditEntriesAreDisabled) {
    form.reset(); // the current control goes with its form
    ASSERT_EQ(CurrentGridOrControl(), nullptr);
    UpdateEditMenu(&menu);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false, true}));
}

} // namespace
} // namespace kv
