// Test fixture: Ravnport's main form made in the test's process on a fresh base folder, with the
// suite's settings, message boxes, setups and database error texts in place; in the server build
// it skips when KORVANE_PG_CONNECT is unset.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>

#include "datalayer/normbuffers/norm_messages.h"
#include "fieldplan/ravnport/ravnport_base_folder_test_support.h"
#include "fieldplan/ravnport/ravnport_main_form.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/setups/installed_setups_test_support.h"

namespace kv {

class RavnportFormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto why = kvtest::MissingServer())
            GTEST_SKIP() << *why;
        base_ = std::make_unique<kvtest::RavnportBaseFolder>();
        SetUpSuiteConfig(SuiteProgram{"Ravnport", {}, false, std::string("tester")});
        InstallFrameworkMessageBoxes();
        setups_ = std::make_unique<kvtest::InstalledSetups>();
        FillDbErrorTexts();
    }

    void TearDown() override {
        if (form_) {
            form_->ReleaseModule();
            form_.reset();
        }
        setups_.reset();
        ResetTranslationDictionary();
        ResetSuiteConfig();
        base_.reset();
    }

    // Starts and shows the main form with today's harvest year todayHarvestYear; the start is done
    // when its year box is filled and ready() holds.
    TmfrMarkHoved& StartMainForm(int todayHarvestYear, TRavnportSwitches switches,
                                 const std::function<bool()>& ready = [] { return true; }) {
        form_ = std::make_unique<TmfrMarkHoved>(switches, log_);
        form_->TodayHarvestYear = [todayHarvestYear] { return todayHarvestYear; };
        EXPECT_TRUE(form_->StartRavnport());
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        EXPECT_TRUE(QTest::qWaitFor([this, &ready] { return form_->YearBox()->count() > 0 && ready(); }, 10000));
        return *form_;
    }

    std::unique_ptr<kvtest::RavnportBaseFolder> base_;
    std::unique_ptr<kvtest::InstalledSetups> setups_;
    TLogClient log_;
    std::unique_ptr<TmfrMarkHoved> form_;
};

} // namespace kv
