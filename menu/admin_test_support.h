// What the administration dialogs' tests share: a demo base folder of their own with the five
// backup folders configured, the suite's configuration on it, and answers to the boxes that come.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/testing/layout_check.h"
#include "menu/installation_kind_reset.h"
#include "testing/temp_folder.h"

class QWidget;

namespace kv {

class TIniFile;
class TTMedlemliste;

// Makes the member list's row of the member number the current one.
void GoToMember(TTMedlemliste& list, const char* number);

class AdminFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void SetEnv(const std::string& name, const std::string& value);
    // Writes a CONFIG.INI value and seals the file again.
    void Configure(const std::string& section, const std::string& key, const std::string& value);
    // Restarts the configuration so that it reads CONFIG.INI again.
    void ReloadConfig();

    // The message boxes that come next, in order, each answered Ja/OK (true) or Nej (false); their
    // texts are collected in Boxes().
    void AnswerBoxes(std::vector<bool> answers);
    const std::vector<std::string>& Boxes() const { return boxes_; }
    // The questions with buttons of their own (ExtMessageDlg) that come next, in order, each
    // answered with the button numbered (1 the first); their texts are collected in Questions().
    void AnswerQuestions(std::vector<int> buttons);
    const std::vector<std::string>& Questions() const { return questions_; }

    // The widget's picture in the render folder.
    // Writes the picture and runs the layout check on the window.
    void Render(QWidget* widget, const std::string& fileName, const kvtest::LayoutExceptions& allowed = {});

    kvtest::TempFolder temp_{"kv_admin_"};
    const std::filesystem::path root_ = temp_.Path();
    const std::filesystem::path base_ = root_ / "KorvaneW";

private:
    menutest::InstallationKindReset installationKind_;
#ifdef KV_MENU_TEST_POSTGRES
    void MoveMenuDatabaseToServer(const std::string& server, TIniFile& config);
    std::string server_, schema_;
#endif
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::vector<std::string> boxes_;
    std::vector<std::string> questions_;
};

} // namespace kv
