// The framework's three exports of a transfer library, called through the dynamic linker.
#include "framework/membertesting/framework_exports_check.h"

#include <QObject>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/modulelink/host_link_record.h"
#include "platform/dynamic_library.h"

namespace kvtest {

// A framework class of this program, as a host's copy of the framework has one.
class TKvGlobalVar : public QObject {
    Q_OBJECT
};

namespace {

using TUpdateCommandPool = void (*)(std::int32_t);
using TIsIdentifier = bool (*)(QObject*, const char*);
using TSetMLR = void (*)(const kv::THostLinkRecord*);

std::vector<std::string> hostQuestions;

bool HostIdentify(QObject*, const char* className) {
    hostQuestions.emplace_back(className);
    return true;
}

} // namespace

void ExpectFrameworkExportsAnswer(const std::filesystem::path& library) {
    std::string error;
    const std::unique_ptr<kv::TDynamicLibrary> module = kv::TDynamicLibrary::Open(library.string(), error);
    ASSERT_TRUE(module) << error;
    const auto updateCommandPool = module->Bind<TUpdateCommandPool>("DLLUpdateCommandPool");
    const auto isIdentifier = module->Bind<TIsIdentifier>("DLLIsIdentifier");
    const auto setMLR = module->Bind<TSetMLR>("DLLSetMLR");
    ASSERT_TRUE(updateCommandPool != nullptr && isIdentifier != nullptr && setMLR != nullptr)
        << module->ErrorText();

    QObject plain;
    TKvGlobalVar globalVar;
    EXPECT_TRUE(isIdentifier(&plain, "tcomponent"));
    EXPECT_FALSE(isIdentifier(nullptr, "TComponent"));
    EXPECT_TRUE(isIdentifier(&globalVar, "TKvGlobalVar"));
    EXPECT_FALSE(isIdentifier(&plain, "TKvGlobalVar"));
    EXPECT_FALSE(isIdentifier(&plain, "QObject")); // outside the table
    // A library without widgets has no controls or forms of its own.
    EXPECT_FALSE(isIdentifier(&plain, "TControl"));
    EXPECT_FALSE(isIdentifier(&plain, "TForm"));

    // Hosted: its own identification would ask the host, but a question from the host is
    // answered from the library's classes.
    QObject hostMainForm;
    kv::THostLinkRecord link{};
    link.ScalePercent = 125;
    link.MainForm = reinterpret_cast<QWidget*>(&hostMainForm); // compared, never used, without widgets
    link.Identify = &HostIdentify;
    hostQuestions.clear();
    setMLR(&link);
    EXPECT_FALSE(isIdentifier(&plain, "TKvGrid"));
    EXPECT_TRUE(isIdentifier(&globalVar, "tkvglobalvar"));
    EXPECT_TRUE(hostQuestions.empty());
    updateCommandPool(-1);
    updateCommandPool(2);
    // The link goes before the record: the library may stay loaded after this copy is closed.
    setMLR(nullptr);
}

} // namespace kvtest

#include "framework_exports_check.moc"
