// The GUI recorder and player.
#include "framework/controls/kv_recorder.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "datalayer/general/file_helpers.h"
#include "datalayer/odbc/odbc_layer.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/trace_hook.h"
#include "framework/controls/virtual_keys.h"
#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Writes the program's input events, framework messages and trace lines to binary log files, and
// replays such a file as Qt events. In record mode the event hook calls RecordMessage, which turns
// an event into a fixed payload; each payload is written behind a time stamp and a tag, under one
// lock. In play mode a timer posts a message to the main form, and the same hook catches it and
// replays the next key or click. StartRecorder builds the object before attaching the hooks, and
// StopRecorder detaches them before destroying it.
std::unique_ptr<TKvRecorder> theRecorder;

// GetKeyState's answer for a key held down, sign-extended.
constexpr int32_t KeyDown = -128;

// Copies at most 29 bytes into a zeroed field, so a longer name is cut and a terminating zero
// remains. Callers convert to Windows-1252 first, where a character is one byte and the cut cannot
// split it.
void CopyName(char (&target)[30], const std::string& name) {
    std::memset(target, 0, sizeof target);
    std::memcpy(target, name.data(), std::min<size_t>(name.size(), sizeof target - 1));
}

std::string ControlName(QObject* receiver) {
    return receiver != nullptr && receiver->isWidgetType()
               ? Utf8ToCp1252(receiver->objectName().toStdString())
               : std::string();
}

// TDateTime: days since 30 December 1899, the time of day as the fraction.
double Now() {
    const QDateTime now = QDateTime::currentDateTime();
    static const QDate epoch(1899, 12, 30);
    // A day has 86,400,000 milliseconds, so noon on 31 December 1899 gives 1.5. Local time is
    // used.
    return static_cast<double>(epoch.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

// A secret field's keys are recorded without the key.
bool IsSecret(QObject* receiver) {
    const auto* edit = qobject_cast<QLineEdit*>(receiver);
    // Every echo mode but Normal counts as secret, including the one that shows nothing at all. A
    // receiver that is not a QLineEdit is not secret.
    return edit != nullptr && edit->echoMode() != QLineEdit::Normal;
}

// Each button has three consecutive numbers: press, release, double click. A right double click is
// 516 + 2 = 518. Buttons other than right and middle are logged as the left one. PlayNext divides
// the number back into button and kind, so the spacing must stay.
int32_t MouseMessage(const QMouseEvent& event) {
    int32_t base;
    switch (event.button()) {
    case Qt::RightButton:
        base = 516;
        break;
    case Qt::MiddleButton:
        base = 519;
        break;
    default:
        base = 513;
        break;
    }
    if (event.type() == QEvent::MouseButtonRelease)
        return base + 1;
    if (event.type() == QEvent::MouseButtonDblClick)
        return base + 2;
    return base;
}

// The MK_ bits of Win32's mouse messages.
int32_t MouseKeys(const QMouseEvent& event) {
    // Qt reports the buttons as they are after the event, so a press includes its own button and a
    // release no longer does.
    int32_t keys = 0;
    if (event.buttons() & Qt::LeftButton)
        keys |= 1;
    if (event.buttons() & Qt::RightButton)
        keys |= 2;
    if (event.modifiers() & Qt::ShiftModifier)
        keys |= 4;
    if (event.modifiers() & Qt::ControlModifier)
        keys |= 8;
    if (event.buttons() & Qt::MiddleButton)
        keys |= 16;
    return keys;
}

void TraceToRecorder(const std::string& line) {
    if (theRecorder)
        theRecorder->Log(line);
}

} // namespace

TKvRecorder::TKvRecorder(int mode, const std::string& programFile, const std::string& folder) : mode_(mode) {
    std::string stem = std::filesystem::path(programFile).filename().string();
    // The stem is the file name up to its first dot, cut to seven characters: "Payroll2.exe" gives
    // "Payroll", hence Payroll1.BIN to Payroll4.BIN and Payroll.PLY. A name without a dot is kept
    // whole before the cut.
    stem = stem.substr(0, std::min(stem.find('.'), std::string::npos));
    stem = stem.substr(0, 7);
    std::filesystem::path dir(folder);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw EInOutError("Kan ikke oprette mappen " + dir.string() + ": " + ec.message());
    for (int i = 0; i < 4; ++i)
        files_[i] = (dir / (stem + std::to_string(i + 1) + ".BIN")).string();
    playFile_ = (dir / (stem + ".PLY")).string();
    if (mode_ == ModeRecord) {
        // Both copies must come before StartFile, which empties file 1.
        SafeCopyFile(files_[0], files_[2], false);
        SafeCopyFile(files_[1], files_[3], false);
        StartFile(1);
    } else if (mode_ == ModePlay) {
        // A play file that cannot be opened leaves play_ null, and PlayNext then has nothing to
        // do.
        play_ = std::fopen(playFile_.c_str(), "rbe");
        playTimer_.setInterval(2000);
        // Every two seconds a message is posted instead of calling PlayNext directly, so the
        // replay runs from the event hook. The main form is looked up at each tick because it may
        // not exist yet.
        connect(&playTimer_, &QTimer::timeout, this, [this] {
            if (QWidget* main = ApplicationMainForm(); main != nullptr && !playEnded_)
                CPost(main, KV_PLAYNEXT);
        });
        playTimer_.start();
    }
}

TKvRecorder::~TKvRecorder() {
    std::lock_guard guard(lock_);
    CloseStream();
    if (play_ != nullptr)
        std::fclose(play_);
}

std::string TKvRecorder::DefaultFolder() {
    const std::string user = HasPerUserName() && !GetPerUserName().empty() ? GetPerUserName() : "LL";
    return ResolvePath("C:/KV_Log/" + user + "/").string();
}

// Needs stream_ closed, or the first record would still go to the old file. Opening for writing
// creates or empties the file; the records then go through OpenStream, which appends. The
// constructor calls this without the lock, before the object can be shared.
void TKvRecorder::StartFile(int number) {
    currentNumber_ = number;
    const std::string& file = files_[number - 1];
    std::FILE* f = std::fopen(file.c_str(), "wbe");
    if (f == nullptr)
        throw EInOutError("Kan ikke oprette " + file);
    std::fclose(f);
    recordCount_ = 0;
    const std::string text = "Kompilersymboler: LC";
    // A trace payload is a four-byte length followed by that many bytes, the same layout Log
    // writes and PlayNext skips over.
    std::string payload(4, '\0');
    const int32_t n = static_cast<int32_t>(text.size());
    std::memcpy(payload.data(), &n, 4);
    payload += text;
    WriteRecordLocked(RecTrace, payload.data(), payload.size());
}

// Called once per record, so it also counts the writes since the last opening; the record that
// opens the file counts as 0.
bool TKvRecorder::OpenStream() {
    ++writesSinceOpen_;
    if (stream_ != nullptr)
        return true;
    // Ten tries 100 milliseconds apart hold the caller, and the lock, for about a second. After
    // that gaveUp_ stays set, so later records return at once without waiting again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        stream_ = std::fopen(files_[currentNumber_ - 1].c_str(), "abe");
        if (stream_ != nullptr) {
            writesSinceOpen_ = 0;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    gaveUp_ = true;
    std::cerr << "Loggen " << files_[currentNumber_ - 1] << " kan ikke åbnes; der logges ikke mere\n";
    return false;
}

void TKvRecorder::CloseStream() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
}

void TKvRecorder::WriteRecord(char tag, const void* payload, size_t size) {
    std::lock_guard guard(lock_);
    WriteRecordLocked(tag, payload, size);
}

// Expects the caller to hold the lock. The lock is recursive, and this method and StartFile call
// each other once when the files change over: the new file's first record finds the count reset
// and does not switch again.
void TKvRecorder::WriteRecordLocked(char tag, const void* payload, size_t size) {
    if (mode_ != ModeRecord || gaveUp_)
        return;
    ++recordCount_;
    // The log changes file only between openings, so a file can run past 25,000 records. An
    // opening without a flush lasts 1,002 records, so the change then comes after 25 openings, at
    // 25,050.
    if (recordCount_ > SwitchAfter && stream_ == nullptr) {
        // 3 minus the current number turns 1 into 2 and 2 into 1.
        StartFile(3 - currentNumber_);
        // StartFile reset the count and wrote its own first record, so the record at hand is
        // number 2.
        ++recordCount_;
    }
    if (!OpenStream())
        return;
    const double stamp = Now();
    // The order on disk is eight bytes of time, one byte of tag, then the payload. PlayNext reads
    // in the same order, so both must change together.
    std::fwrite(&stamp, sizeof stamp, 1, stream_);
    std::fputc(tag, stream_);
    std::fwrite(payload, 1, size, stream_);
    // Closing now and then hands the buffered records to the system and gives the file change its
    // chance.
    if (writesSinceOpen_ > WritesPerOpen)
        CloseStream();
}

void TKvRecorder::Log(const std::string& text) {
    const std::string bytes = Utf8ToCp1252(text);
    std::string payload(4, '\0');
    // The length is taken after conversion: "ø" is two bytes in UTF-8 but one in the log.
    const int32_t n = static_cast<int32_t>(bytes.size());
    std::memcpy(payload.data(), &n, 4);
    payload += bytes;
    WriteRecord(RecTrace, payload.data(), payload.size());
}

void TKvRecorder::LogMenuCommand(uint16_t command, const std::string& name) {
    TRecMenuPayload p{};
    p.command = command;
    CopyName(p.name, Utf8ToCp1252(name));
    WriteRecord(RecMenu, &p, sizeof p);
}

// Besides writing out what is buffered, closing the stream lets the next record move to the other
// file if this one is over its limit.
void TKvRecorder::Flush() {
    std::lock_guard guard(lock_);
    writesSinceOpen_ = WritesPerOpen + 1;
    CloseStream();
}

void TKvRecorder::WriteKey(const std::string& control, int32_t message, int32_t wParam, int32_t lParam,
                           int32_t ctrl, int32_t shift, int32_t alt) {
    // Value initialisation zeroes the padding too, so no stray memory reaches the file.
    TRecKeyPayload p{};
    CopyName(p.control, control);
    p.message = message;
    p.wParam = wParam;
    p.lParam = lParam;
    p.ctrlState = ctrl;
    p.shiftState = shift;
    p.altState = alt;
    WriteRecord(RecKey, &p, sizeof p);
}

void TKvRecorder::WriteMouse(const std::string& control, int32_t x, int32_t y, int32_t message,
                             int32_t wParam, int32_t lParam) {
    TRecMousePayload p{};
    CopyName(p.control, control);
    p.x = x;
    p.y = y;
    p.message = message;
    p.wParam = wParam;
    p.lParam = lParam;
    WriteRecord(RecMouse, &p, sizeof p);
}

void TKvRecorder::WriteFrameworkMessage(int32_t window, const std::string& control, int32_t message,
                                        int32_t wParam, int32_t lParam) {
    TRecMessagePayload p{};
    p.window = window;
    CopyName(p.control, control);
    p.message = message;
    p.wParam = wParam;
    p.lParam = lParam;
    WriteRecord(RecMessage, &p, sizeof p);
}

// The event pointer is only compared, never followed. The stored receiver stays the first widget
// recorded, so each ancestor the event climbs to is recognised; a widget deleted meanwhile turns
// the QPointer null, and the event then counts as new.
bool TKvRecorder::IsPropagation(QWidget* receiver, QEvent* event) const {
    return event == lastInput_ && lastInputReceiver_ != nullptr && receiver != lastInputReceiver_ &&
           receiver->isAncestorOf(lastInputReceiver_);
}

// Returning false lets the event go on to its receiver, so recording never swallows input. Only
// the player's own message is answered with true.
bool TKvRecorder::RecordMessage(QObject* receiver, QEvent* event) {
    if (mode_ == ModePlay) {
        if (event->type() == TKvPostedMessage::EventType &&
            static_cast<TKvPostedMessage*>(event)->Msg() == KV_PLAYNEXT)
            return PlayNext();
        return false;
    }
    if (mode_ != ModeRecord)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Timer) {
        // Timer events are not logged one by one. Any number of them becomes a single "End Timer"
        // line, written just before the next recorded key, click or posted message.
        timerPending_ = true;
        return false;
    }
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
    const bool posted = type == TKvPostedMessage::EventType;
    // Keys and clicks reach the window and then each widget they propagate to: one record each.
    if ((key || mouse) && (!receiver->isWidgetType() || IsPropagation(static_cast<QWidget*>(receiver), event)))
        return false;
    if (!key && !mouse && !posted)
        return false;
    if (key || mouse) {
        lastInput_ = event;
        lastInputReceiver_ = static_cast<QWidget*>(receiver);
    }
    if (timerPending_) {
        timerPending_ = false;
        Log("End Timer");
    }
    if (messagePending_) {
        messagePending_ = false;
        Log("End WMUser");
    }
    const std::string control = ControlName(receiver);
    if (key) {
        const auto& k = *static_cast<QKeyEvent*>(event);
        const bool alt = k.modifiers() & Qt::AltModifier;
        const bool release = type == QEvent::KeyRelease;
        const int32_t message =
            alt ? (release ? RecWM_SYSKEYUP : RecWM_SYSKEYDOWN) : (release ? RecWM_KEYUP : RecWM_KEYDOWN);
        int32_t wParam = VirtualKeyOf(k.key());
        // Laid out like Win32's key lParam: repeat count 1, the scan code from bit 16, bit 29 for
        // Alt, and the top two bits for a release. Releasing a key with scan code 30 without Alt
        // gives 0xC01E0001.
        int32_t lParam = static_cast<int32_t>(1u | ((k.nativeScanCode() & 0xFFu) << 16) |
                                              (alt ? 1u << 29 : 0u) | (release ? 0xC0000000u : 0u));
        // Both values are cleared because the scan code would tell the key as well as the key code
        // does. The control name, time and modifier states are still logged.
        if (IsSecret(receiver))
            wParam = lParam = 0;
        WriteKey(control, message, wParam, lParam, k.modifiers() & Qt::ControlModifier ? KeyDown : 0,
                 k.modifiers() & Qt::ShiftModifier ? KeyDown : 0, alt ? KeyDown : 0);
    } else if (mouse) {
        const auto& m = *static_cast<QMouseEvent*>(event);
        const QPoint global = m.globalPosition().toPoint();
        const QPoint local = m.position().toPoint();
        // The global point is what the player uses. The local one is packed with y in the high
        // half and x in the low half: (5, 2) gives 0x00020005. The masks keep a negative x from
        // spilling into y.
        WriteMouse(control, global.x(), global.y(), MouseMessage(m), MouseKeys(m),
                   static_cast<int32_t>((static_cast<uint32_t>(local.y() & 0xFFFF) << 16) |
                                        static_cast<uint32_t>(local.x() & 0xFFFF)));
    } else {
        const auto& p = *static_cast<TKvPostedMessage*>(event);
        // Tested before the range, so this message gets a text line instead of a record and does
        // not set messagePending_. Posted messages outside the range write no record of their own.
        if (p.Msg() == KV_FREEWINDOW) {
            Log("KV_FREEWINDOW ");
        } else if (p.Msg() >= KV_MSGFIRST && p.Msg() <= KV_MSGLAST) {
            // Only the low 32 bits of the receiver's address are kept: a mark to tell windows
            // apart in the log, not something to turn back into a pointer.
            WriteFrameworkMessage(static_cast<int32_t>(reinterpret_cast<quintptr>(receiver)), control,
                                  p.Msg(), static_cast<int32_t>(p.WParam()),
                                  static_cast<int32_t>(p.LParam()));
            messagePending_ = true;
        }
    }
    return false;
}

// Each call skips ahead to the next key or click, replays it and stops, so the timer sets the pace
// and not the recorded time stamps. It answers true in every case, since the message is meant for
// the player alone.
bool TKvRecorder::PlayNext() {
    if (play_ == nullptr || playEnded_)
        return true;
    for (;;) {
        const long start = std::ftell(play_);
        double stamp;
        int tag;
        if (std::fread(&stamp, sizeof stamp, 1, play_) != 1 || (tag = std::fgetc(play_)) == EOF)
            break;
        if (tag == 'I' || tag == 'E' || tag == 'F') {
            int32_t n = 0;
            // Trace records vary in size, so the stored length is needed to step over them; a
            // negative one would move backwards and ends this call instead.
            if (std::fread(&n, 4, 1, play_) != 1 || n < 0 || std::fseek(play_, n, SEEK_CUR) != 0)
                break;
        } else if (tag == RecMessage || tag == RecMenu) {
            std::fseek(
                play_,
                static_cast<long>(tag == RecMessage ? sizeof(TRecMessagePayload) : sizeof(TRecMenuPayload)),
                SEEK_CUR);
        } else if (tag == RecKey) {
            TRecKeyPayload p{};
            if (std::fread(&p, sizeof p, 1, play_) != 1)
                break;
            // The key goes to whatever has the focus now, not to the recorded control name. With
            // no focus widget the record is used up without effect.
            if (QWidget* focus = QApplication::focusWidget()) {
                const bool release = p.message == RecWM_KEYUP || p.message == RecWM_SYSKEYUP;
                Qt::KeyboardModifiers mods;
                // A held modifier was stored as -128, so the sign alone decides.
                if (p.ctrlState < 0)
                    mods |= Qt::ControlModifier;
                if (p.shiftState < 0)
                    mods |= Qt::ShiftModifier;
                if (p.altState < 0)
                    mods |= Qt::AltModifier;
                const int qtKey = QtKeyOf(p.wParam);
                // The character a letter, digit or space key types, as the keyboard would give it.
                QString text;
                // For these keys Qt's code equals the character code, with letters in upper case:
                // Key_A is 65, giving "a", or "A" with Shift. Other keys are replayed without
                // text.
                if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) ||
                    (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || qtKey == Qt::Key_Space)
                    text = (p.shiftState < 0 ? QChar(qtKey) : QChar(qtKey).toLower());
                QKeyEvent replay(release ? QEvent::KeyRelease : QEvent::KeyPress, qtKey, mods, text);
                QApplication::sendEvent(focus, &replay);
            }
            break;
        } else if (tag == RecMouse) {
            TRecMousePayload p{};
            if (std::fread(&p, sizeof p, 1, play_) != 1)
                break;
            const QPoint point(p.x, p.y);
            // The target is the widget now lying at the recorded screen point, so windows must
            // stand where they stood during the recording. A point outside the program's windows
            // uses up the record without a click.
            if (QWidget* target = QApplication::widgetAt(point)) {
                // Undoes MouseMessage: 517 - 513 = 4, and 4 / 3 = 1 is the right button, with
                // remainder 1 for a release.
                const int button = (p.message - RecWM_LBUTTONDOWN) / 3;
                const int kind = (p.message - RecWM_LBUTTONDOWN) % 3;
                const Qt::MouseButton b = button == 1   ? Qt::RightButton
                                          : button == 2 ? Qt::MiddleButton
                                                        : Qt::LeftButton;
                const QEvent::Type t = kind == 0   ? QEvent::MouseButtonPress
                                       : kind == 1 ? QEvent::MouseButtonRelease
                                                   : QEvent::MouseButtonDblClick;
                // On a release the button is named as the cause but is no longer among those held
                // down.
                QMouseEvent replay(t, target->mapFromGlobal(point), point, b, kind == 1 ? Qt::NoButton : b,
                                   Qt::NoModifier);
                QApplication::sendEvent(target, &replay);
            }
            break;
        } else if (tag == RecPlayEnd) {
            // Goes back to the start of the end record, so the file position stays in front of it.
            std::fseek(play_, start, SEEK_SET);
            playEnded_ = true;
            break;
        } else {
            // Not a log of ours: nothing more is played.
            playEnded_ = true;
            break;
        }
    }
    return true;
}

TKvRecorder* Recorder() {
    return theRecorder.get();
}

void StartRecorder(const std::string& programFile) {
    // If the constructor throws, nothing below runs and no hook is attached.
    theRecorder =
        std::make_unique<TKvRecorder>(TKvRecorder::ModeRecord, programFile, TKvRecorder::DefaultFolder());
    SetTraceProc(TraceToRecorder);
    FrameworkHooks().recordEvent = [](QObject* receiver, QEvent* event) {
        return theRecorder && theRecorder->RecordMessage(receiver, event);
    };
    ODBCLayer().RecorderLog = TraceToRecorder;
}

// The hooks are detached first, so no event or trace line arrives while the destructor closes the
// file. Calling it with no recorder running is harmless.
void StopRecorder() {
    SetTraceProc(nullptr);
    FrameworkHooks().recordEvent = nullptr;
    ODBCLayer().RecorderLog = nullptr;
    theRecorder.reset();
}

TRecorderSession::TRecorderSession(const std::string& programFile) {
    try {
        StartRecorder(programFile);
    } catch (const std::exception& e) {
        std::cerr << "Brugerloggen kan ikke startes: " << e.what() << "\n";
    }
}

// Runs even when the start failed; it then only clears hooks that were not set.
TRecorderSession::~TRecorderSession() {
    StopRecorder();
}

void FlushRecorder() {
    if (theRecorder)
        theRecorder->Flush();
}

} // namespace kv
