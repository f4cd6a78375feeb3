// The administration dialogs' shared test fixture.
#include "menu/admin_test_support.h"

#include <QTest>
#include <QWidget>

#include <cstdlib>

#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/forms/kv_message_box.h"
#include "framework/testing/when_shown.h"
#include "menu/demo_base_folder.h"
#include "platform/ini_file.h"
#include "platform/registry.h"

namespace kv {

namespace fs = std::filesystem;

void AdminFixture::SetUp() {
    for (const char* folder : {"home", "run", "tmp"})
        fs::create_directories(root_ / folder);
    SetEnv("HOME", (root_ / "home").string());
    SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
    SetEnv("XDG_RUNTIME_DIR", (root_ / "run").string());
    SetEnv("TMPDIR", (root_ / "tmp").string());
    std::string error;
    ASSERT_TRUE(CreateDemoBaseFolder(base_, KV_MODULE_PROGRAM, error)) << error;
    ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                    .WriteString("BaseDirectory", base_.string() + "/"));
    TIniFile config(base_ / "CONFIG.INI");
    for (const char* folder : {"admin", "bruger", "ejendom"})
        config.WriteString("SIKKERHEDSKOPIERING", folder, (base_ / folder).string());
    config.WriteString("SIKKERHEDSKOPIERING", "arbejd", (base_ / "menu").string());
    ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
    InitProgramSwitches({});
    ReloadConfig();
    InstallFrameworkMessageBoxes();
}

void AdminFixture::TearDown() {
    ResetSuiteConfig();
    ResetProgramSwitches();
    ResetMessageHooks();
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

void AdminFixture::SetEnv(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void AdminFixture::Configure(const std::string& section, const std::string& key, const std::string& value) {
    TIniFile(base_ / "CONFIG.INI").WriteString(section, key, value);
    ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
    ReloadConfig();
}

void AdminFixture::ReloadConfig() {
    SuiteProgram program;
    program.fileName = "menu";
    ResetSuiteConfig();
    SetUpSuiteConfig(program);
}

void AdminFixture::AnswerBoxes(std::vector<bool> answers) {
    if (answers.empty())
        return;
    const bool yes = answers.front();
    answers.erase(answers.begin());
    kvtest::WhenShown("TKvMessageBox", [this, yes, answers](QWidget* window) {
        auto* box = static_cast<TKvMessageBox*>(window);
        boxes_.push_back(box->txtCnt->Caption().toStdString());
        AnswerBoxes(answers);
        QTest::mouseClick(yes || box->CanBut->isHidden() ? box->OkBut : box->CanBut, Qt::LeftButton);
    });
}

void AdminFixture::Render(QWidget* widget, const std::string& fileName) {
    widget->show();
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    ASSERT_FALSE(image.isNull());
    fs::create_directories(KV_MENU_RENDER_DIR);
    ASSERT_TRUE(image.save(QString::fromStdString(std::string(KV_MENU_RENDER_DIR) + "/" + fileName), "PNG"));
    widget->hide();
}

} // namespace kv
