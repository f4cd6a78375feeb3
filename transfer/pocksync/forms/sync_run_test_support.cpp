// Test support for Pocksync's run.
#include "transfer/pocksync/forms/sync_run_test_support.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "tools/handheld_device/testing/handheld_fixture.h"
#include "transfer/pocksync/forms/main_form.h"

namespace kv::pocksync::test {

// Low byte first: "æ" is U+00E6 and gives the bytes E6 00. A character beyond U+FFFF goes out as
// its two surrogates, each written the same way.
std::string Utf16Le(const std::string& utf8) {
    std::string bytes;
    for (char16_t c : Utf8ToUtf16(utf8)) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::string HandheldText(const kvtest::HandheldDevice& device, const std::string& name) {
    const std::string bytes = device.Get("My Documents/" + name);
    std::u16string text;
    // Two bytes make one unit, low byte first, so E6 00 reads as U+00E6. A single byte left at the
    // end is dropped. The casts to unsigned char keep bytes from 0x80 up from being sign-extended
    // into the high half.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
    return Utf16ToUtf8(text);
}

std::string FileText(const std::filesystem::path& file) {
    std::string bytes;
    ReadWholeFile(file, bytes);
    return bytes;
}

void RunTrayRun(const std::filesystem::path& programFolder, const std::function<void(TfrmMain&)>& prepare) {
    TfrmMain form(false, programFolder, kvtest::HandheldDevice::LibraryFolder(), TSyncTiming{0, 0, 1, 0});
    if (prepare)
        prepare(form);
    // Connected before Start, so that a run which ends within Start is seen too.
    bool ended = false;
    QObject::connect(&form, &TfrmMain::RunFinished, [&] { ended = true; });
    form.Start();
    // A bound far above any run, so that a run that hangs fails instead of blocking the suite.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 120000)) << "state " << form.State();
}

void RunManualRun(const std::filesystem::path& programFolder, const std::function<void(TfrmMain&)>& prepare) {
    TfrmMain form(true, programFolder, kvtest::HandheldDevice::LibraryFolder(), TSyncTiming{0, 0, 1, 0});
    bool ended = false;
    QObject::connect(&form, &TfrmMain::RunFinished, [&] { ended = true; });
    form.Start();
    // Clicks need a window on the screen. Unlike in RunTrayRun, prepare comes after Start here, so
    // it can change what Start has set up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    if (prepare)
        prepare(form);
    // A click toggles the box, so prepare must leave it unchecked for the run to send.
    QTest::mouseClick(form.cbSend(), Qt::LeftButton);
    QTest::mouseClick(form.btnDoIt(), Qt::LeftButton);
    // The button counts as ready whenever it is enabled, so the wait relies on the click above
    // having disabled it for the length of the run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended || form.btnDoIt()->isEnabled(); }, 120000))
        << "state " << form.State();
    form.close();
}

void OnLogLine(TfrmMain& form, const std::string& text, std::function<void()> act) {
    // The log is written as the run goes, so the act falls between two of the run's steps.
    QPlainTextEdit* memo = form.Memo1();
    // Shared, because the lambda's own copies are const while it runs.
    auto done = std::make_shared<bool>(false);
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, text, act = std::move(act), done] {
        if (!*done && memo->toPlainText().contains(QString::fromStdString(text))) {
            *done = true;
            // The flag is set before the call: act may itself add to the log and bring the signal
            // back here, and would then run twice.
            act();
        }
    });
}

} // namespace kv::pocksync::test
