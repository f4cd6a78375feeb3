// The recorder: its files and their turns, the record layouts the events become, the lines
// before a key, the log that cannot be opened, and the player.
#include "framework/controls/kv_recorder.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "framework/controls/framework_filter.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/test_application.h"
#include "framework/controls/virtual_keys.h"
#include "framework/core/suite_config.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// One parsed record without its nine-byte head. As copies with memcpy because the bytes of a
// string need not be aligned for T, and it takes the shorter of the two sizes, so a short payload
// leaves the remaining fields at their initial values.
struct TRecord {
    char tag;
    std::string payload;
    // The payload of an 'I' record starts with its four-byte length, so the text begins at offset
    // 4. An empty text gives an empty string.
    std::string Text() const { return payload.substr(4); }
    template <class T> T As() const {
        T value{};
        std::memcpy(&value, payload.data(), std::min(sizeof value, payload.size()));
        return value;
    }
};

// Walks the log from its start: eight bytes are skipped, the ninth is the tag, and the tag decides
// how long the payload is. Nothing separates the records, so one wrong size would shift the
// reading of those that follow. A file that cannot be opened reads as empty and gives no records.
std::vector<TRecord> ReadLog(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<TRecord> records;
    size_t pos = 0;
    while (pos + 9 <= bytes.size()) {
        const char tag = bytes[pos + 8];
        pos += 9;
        size_t size = 0;
        switch (tag) {
        case 'I': {
            int32_t n;
            // The length counts the text alone, so a text of 20 characters gives a payload of 24
            // bytes.
            std::memcpy(&n, bytes.data() + pos, 4);
            size = 4 + static_cast<size_t>(n);
            break;
        }
        case 'K':
            size = 56;
            break;
        case 'M':
            size = 52;
            break;
        case 'W':
            size = 48;
            break;
        case 'L':
            size = 32;
            break;
        default:
            // The size of an unknown record cannot be told, so the next one cannot be found; the
            // records read so far are returned.
            ADD_FAILURE() << "tag " << tag;
            return records;
        }
        // At the end of the file substr gives what is left while pos still moves the full size, so
        // a cut-off record fails the check below the loop.
        records.push_back({tag, bytes.substr(pos, size)});
        pos += size;
    }
    EXPECT_EQ(pos, bytes.size());
    return records;
}

// Points HOME at a temporary folder for the length of a test, so that the default log folder lies
// inside it.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("HOME");
        // The value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        oldHome_ = old ? old : "";
        ::setenv("HOME", temp_.Path().c_str(), 1);
    }
    void TearDown() override { ::setenv("HOME", oldHome_.c_str(), 1); }

    // Ends in a slash because the tests append file names directly.
    std::string Folder() const { return (temp_.Path() / "KV_Log" / "LL").string() + "/"; }

    kvtest::TempFolder temp_{"kv_recorder_"};
    std::string oldHome_;
};

// The ten-character program name is cut to seven, leaving room for the file number. The
// configuration is reset at both ends so that the name does not reach other tests.
TEST_F(RecorderTest, LogsGoToTheUsersFolderAndThePreviousRunIsKept) {
    ResetSuiteConfig();
    SuiteProgram program;
    program.fileName = "abcdefghij";
    SetUpSuiteConfig(program);
    {
        TKvRecorder recorder(TKvRecorder::ModeRecord, "/opt/kv/abcdefghij.exe", TKvRecorder::DefaultFolder());
        EXPECT_EQ(recorder.FileName(1), Folder() + "abcdefg1.BIN");
        EXPECT_EQ(recorder.FileName(2), Folder() + "abcdefg2.BIN");
        recorder.Log("første kørsel");
        recorder.Log("");
    }
    // The recorder has left its scope here, so the log is read after its destructor has run.
    const std::vector<TRecord> first = ReadLog(Folder() + "abcdefg1.BIN");
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].tag, 'I');
    // The recorder writes this record itself, which is why two Log calls give three records.
    EXPECT_EQ(first[0].Text(), "Kompilersymboler: LC");
    EXPECT_EQ(first[1].Text(), "f\xF8rste k\xF8rsel"); // Windows-1252
    // An empty text is still a record: a length of zero and nothing after it.
    EXPECT_EQ(first[2].payload, std::string(4, '\0'));
    { TKvRecorder again(TKvRecorder::ModeRecord, "abcdefghij", TKvRecorder::DefaultFolder()); }
    // The second run moves the three records of the first to file 3 and starts file 1 again with
    // its opening record.
    EXPECT_EQ(ReadLog(Folder() + "abcdefg3.BIN").size(), 3u);
    EXPECT_EQ(ReadLog(Folder() + "abcdefg1.BIN").size(), 1u);
    ResetSuiteConfig();
}

// Hands the recorder one event of each kind and then checks the log by position, so a record added
// or lost anywhere shifts the checks after it.
TEST_F(RecorderTest, EventsBecomeTheirRecords) {
    TKvRecorder recorder(TKvRecorder::ModeRecord, "prog", Folder());
    QWidget form;
    QLineEdit edit(&form);
    edit.setObjectName("edNavn");
    QLineEdit secret;
    secret.setObjectName("edKode");
    secret.setEchoMode(QLineEdit::Password);

    QTimerEvent timer(1);
    recorder.RecordMessage(&edit, &timer);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
    recorder.RecordMessage(&edit, &press);
    recorder.RecordMessage(&form, &press); // the same key propagating to its parent
    QKeyEvent altRelease(QEvent::KeyRelease, Qt::Key_F, Qt::AltModifier);
    recorder.RecordMessage(&edit, &altRelease);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    recorder.RecordMessage(&secret, &typed);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(3, 4), QPointF(103, 204), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    recorder.RecordMessage(&edit, &click);
    TKvPostedMessage posted(KV_FORMCREATED, 7, 8);
    recorder.RecordMessage(&edit, &posted);
    TKvPostedMessage freed(KV_FREEWINDOW, 0, 0);
    recorder.RecordMessage(&edit, &freed);
    recorder.LogMenuCommand(42, "mnuGem");
    // The recorder is still alive when the log is read, so its records must be flushed to the file
    // first.
    recorder.Flush();

    const std::vector<TRecord> log = ReadLog(recorder.FileName(1));
    // The opening record and nine more: the posted message gives two, the propagated key press
    // none, and the timer, the other three keys, the click, the freed window and the menu command
    // one each.
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[1].Text(), "End Timer");
    const auto key = log[2].As<TRecKeyPayload>();
    EXPECT_EQ(log[2].tag, 'K');
    EXPECT_STREQ(key.control, "edNavn");
    EXPECT_EQ(key.message, 256);
    EXPECT_EQ(key.wParam, 'A');
    // A held modifier is -128, a signed byte with just its top bit set; one that is not held is 0.
    EXPECT_EQ(key.shiftState, -128);
    EXPECT_EQ(key.ctrlState, 0);
    const auto alt = log[3].As<TRecKeyPayload>();
    EXPECT_EQ(alt.message, 261);
    EXPECT_EQ(alt.altState, -128);
    const auto hidden = log[4].As<TRecKeyPayload>();
    EXPECT_EQ(hidden.message, 256);
    // A key typed into a password field keeps its message, but its key code and lParam are zeroed,
    // so the log does not show what was typed.
    EXPECT_EQ(hidden.wParam, 0);
    EXPECT_EQ(hidden.lParam, 0);
    const auto mouse = log[5].As<TRecMousePayload>();
    EXPECT_EQ(log[5].tag, 'M');
    EXPECT_EQ(mouse.message, 518);
    EXPECT_EQ(mouse.x, 103);
    EXPECT_EQ(mouse.y, 204);
    // x and y hold the global position, while lParam packs the local one with y in the high half:
    // (3, 4) becomes 4 * 65536 + 3 = 262147.
    EXPECT_EQ(mouse.lParam, (4 << 16) | 3);
    EXPECT_EQ(mouse.wParam, 2);
    const auto message = log[6].As<TRecMessagePayload>();
    EXPECT_EQ(log[6].tag, 'W');
    EXPECT_EQ(message.message, KV_FORMCREATED);
    EXPECT_EQ(message.wParam, 7);
    EXPECT_EQ(message.lParam, 8);
    EXPECT_EQ(log[7].Text(), "End WMUser");
    // This message becomes a text record instead of a 'W' record, and the trailing space belongs
    // to the text.
    EXPECT_EQ(log[8].Text(), "KV_FREEWINDOW ");
    const auto menu = log[9].As<TRecMenuPayload>();
    EXPECT_EQ(log[9].tag, 'L');
    EXPECT_EQ(menu.command, 42);
    EXPECT_STREQ(menu.name, "mnuGem");
}

// Qt builds every key event of keyClicks at one address: each is still its own record, while the
// one event propagating from the edit to its parent stays one.
TEST_F(RecorderTest, EveryTypedKeyIsRecordedOnceThoughQtReusesTheEventsAddress) {
    // RecordMessage is not called here: the keys reach the edit as ordinary Qt events, with the
    // filter in place before the recorder starts.
    EnsureFrameworkFilter();
    QWidget form;
    form.setObjectName("frmTest");
    QLineEdit edit(&form);
    edit.setObjectName("edNavn");
    form.show();
    StartRecorder("prog");
    QTest::keyClicks(&edit, "abcdefgh");
    QTest::keyClick(&edit, Qt::Key_F9); // ignored by the edit: it propagates to the form
    ASSERT_NE(Recorder(), nullptr);
    // The name is fetched while the recorder exists, as the file is read after StopRecorder.
    const std::string file = Recorder()->FileName(1);
    StopRecorder();
    EXPECT_EQ(edit.text().toStdString(), "abcdefgh");

    std::vector<TRecKeyPayload> keys;
    for (const TRecord& r : ReadLog(file)) {
        // Other records may lie between the keys, so they are left out before counting.
        if (r.tag == 'K')
            keys.push_back(r.As<TRecKeyPayload>());
    }
    ASSERT_EQ(keys.size(), 18u); // a press and a release for each of the nine keys
    for (size_t i = 0; i < 8; ++i) {
        // The press of key i is at 2 * i and its release right after: 'c' is i = 2, records 4 and
        // 5, with the key code 'C'.
        EXPECT_STREQ(keys[2 * i].control, "edNavn");
        EXPECT_EQ(keys[2 * i].message, RecWM_KEYDOWN);
        EXPECT_EQ(keys[2 * i].wParam, 'A' + static_cast<int>(i));
        EXPECT_EQ(keys[2 * i + 1].message, RecWM_KEYUP);
    }
    // Eight letters take records 0 to 15, so F9 is pressed at 16. A second record for the form
    // would raise the count above 18.
    EXPECT_EQ(keys[16].wParam, VK_F9);
}

// Filling the file does not turn the log by itself: the number is still 1 after the last key, and
// it is 2 once the log has been flushed and written to again.
TEST_F(RecorderTest, TheLogTurnsToTheOtherFileOnceItsStreamIsClosed) {
    TKvRecorder recorder(TKvRecorder::ModeRecord, "prog", Folder());
    for (int i = 0; i < TKvRecorder::SwitchAfter; ++i)
        recorder.WriteKey("", RecWM_KEYDOWN, 'A', 1, 0, 0, 0);
    EXPECT_EQ(recorder.CurrentNumber(), 1);
    recorder.Flush();
    recorder.Log("efter skiftet");
    recorder.Flush();
    EXPECT_EQ(recorder.CurrentNumber(), 2);
    // The opening record plus one for each WriteKey call, which ties SwitchAfter to 25000.
    EXPECT_EQ(ReadLog(recorder.FileName(1)).size(), 25001u);
    const std::vector<TRecord> second = ReadLog(recorder.FileName(2));
    ASSERT_EQ(second.size(), 2u);
    // The second file gets an opening record of its own, ahead of the first text.
    EXPECT_EQ(second[0].Text(), "Kompilersymboler: LC");
    EXPECT_EQ(second[1].Text(), "efter skiftet");
}

TEST_F(RecorderTest, ALogThatCannotBeOpenedStopsTheLogging) {
    TKvRecorder recorder(TKvRecorder::ModeRecord, "prog", Folder());
    recorder.Flush();
    std::filesystem::remove(recorder.FileName(1));
    // A directory under the log's name makes opening the file fail whatever rights the user has.
    // The file itself must be removed first to free the name.
    std::filesystem::create_directory(recorder.FileName(1));
    recorder.Log("mistes");
    EXPECT_FALSE(recorder.Logging());
    // With logging stopped, a further call just has to return.
    recorder.Log("også");
}

// Builds a play file from a recorded log and steps the player through it with KV_PLAYNEXT.
TEST_F(RecorderTest, ThePlayerFeedsRecordedKeysToTheFocusedControlUntilItsEnd) {
    {
        TKvRecorder writer(TKvRecorder::ModeRecord, "prog", Folder());
        writer.Log("springes over");
        writer.WriteKey("", RecWM_KEYDOWN, 'B', 1, 0, 0, 0);
        writer.Flush();
    }
    std::string bytes;
    {
        std::ifstream in(Folder() + "prog1.BIN", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The end record is a head with the tag 'X' and no payload. ReadLog does not know that tag, so
    // the bytes are copied raw.
    bytes += std::string(8, '\0') + "X";
    // The temporary stream closes at the end of this statement, so the play file is complete
    // before the player is made.
    std::ofstream(Folder() + "prog.PLY", std::ios::binary) << bytes;

    TKvRecorder player(TKvRecorder::ModePlay, "prog", Folder());
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QApplication::processEvents();
    // The recorded key names no control and goes to the focused one, so without focus the checks
    // below would mean nothing.
    ASSERT_EQ(QApplication::focusWidget(), &edit);
    TKvPostedMessage next(KV_PLAYNEXT, 0, 0);
    // One step passes over the text records and plays the key. 'B' without Shift types a small b.
    EXPECT_TRUE(player.RecordMessage(&edit, &next));
    EXPECT_EQ(edit.text().toStdString(), "b");
    EXPECT_TRUE(player.RecordMessage(&edit, &next)); // the end: nothing more
    EXPECT_TRUE(player.RecordMessage(&edit, &next));
    EXPECT_EQ(edit.text().toStdString(), "b");
    TKvPostedMessage other(KV_FORMCREATED, 0, 0);
    // The player claims KV_PLAYNEXT, even past the end, but leaves other messages to their
    // receiver.
    EXPECT_FALSE(player.RecordMessage(&edit, &other));
}

} // namespace
} // namespace kv
