// The GUI recorder: a running log of the user's keys and clicks, the framework's messages, menu
// commands and trace lines, in two files per program and user that take turns; and the player
// that feeds a recorded log back into the running program.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

class QEvent;

namespace kv {

// The record tags and their payload sizes.
inline constexpr char RecTrace = 'I';
inline constexpr char RecKey = 'K';
inline constexpr char RecMouse = 'M';
inline constexpr char RecMessage = 'W';
inline constexpr char RecMenu = 'L';
inline constexpr char RecPlayEnd = 'X';

// The payloads as they lie in the file, little-endian, packed as the file has them.
#pragma pack(push, 1)
struct TRecKeyPayload {
    char control[30];
    uint8_t pad[2];
    int32_t message;
    int32_t wParam;
    int32_t lParam;
    int32_t ctrlState;
    int32_t shiftState;
    int32_t altState;
};
struct TRecMousePayload {
    char control[30];
    uint8_t pad[2];
    int32_t x;
    int32_t y;
    int32_t message;
    int32_t wParam;
    int32_t lParam;
};
struct TRecMessagePayload {
    int32_t window;
    char control[30];
    uint8_t pad[2];
    int32_t message;
    int32_t wParam;
    int32_t lParam;
};
struct TRecMenuPayload {
    uint16_t command;
    char name[30];
};
#pragma pack(pop)
static_assert(sizeof(TRecKeyPayload) == 56 && offsetof(TRecKeyPayload, message) == 32 &&
              offsetof(TRecKeyPayload, altState) == 52);
static_assert(sizeof(TRecMousePayload) == 52 && offsetof(TRecMousePayload, x) == 32 &&
              offsetof(TRecMousePayload, lParam) == 48);
static_assert(sizeof(TRecMessagePayload) == 48 && offsetof(TRecMessagePayload, message) == 36);
static_assert(sizeof(TRecMenuPayload) == 32 && offsetof(TRecMenuPayload, name) == 2);

// The Win32 message numbers the log keeps.
enum TRecordedMessage : int32_t {
    RecWM_KEYDOWN = 256,
    RecWM_KEYUP = 257,
    RecWM_SYSKEYDOWN = 260,
    RecWM_SYSKEYUP = 261,
    RecWM_LBUTTONDOWN = 513,
    RecWM_MBUTTONDBLCLK = 521,
};

class TKvRecorder : public QObject {
    Q_OBJECT

public:
    static constexpr int ModePlay = 1;
    static constexpr int ModeRecord = 2;
    // Records a file holds before the log turns to the other one (once its stream is closed).
    static constexpr int SwitchAfter = 25000;
    static constexpr int WritesPerOpen = 1000;

    // programFile: the program's file (its name gives the files' stem); folder: where the logs
    // lie, made when missing. Record mode saves the previous run's files 1 and 2 as 3 and 4 and
    // starts file 1 afresh; a folder or file that cannot be made raises EInOutError.
    TKvRecorder(int mode, const std::string& programFile, const std::string& folder);
    ~TKvRecorder() override;

    // The suite's folder for the logs: ~/KV_Log/<per-user name or "LL">/.
    static std::string DefaultFolder();

    void Log(const std::string& text); // UTF-8; written as Windows-1252
    void LogMenuCommand(uint16_t command, const std::string& name);
    // Closes the log file now; the next record opens it again.
    void Flush();
    // The application's event hook: records in record mode; in play mode replays on the
    // player's message and answers true for it.
    bool RecordMessage(QObject* receiver, QEvent* event);

    void WriteKey(const std::string& control, int32_t message, int32_t wParam, int32_t lParam, int32_t ctrl,
                  int32_t shift, int32_t alt);
    void WriteMouse(const std::string& control, int32_t x, int32_t y, int32_t message, int32_t wParam,
                    int32_t lParam);
    void WriteFrameworkMessage(int32_t window, const std::string& control, int32_t message, int32_t wParam,
                               int32_t lParam);

    const std::string& FileName(int number) const { return files_[number - 1]; }
    const std::string& PlayFileName() const { return playFile_; }
    int CurrentNumber() const { return currentNumber_; }
    int Mode() const { return mode_; }
    // False once the log file could not be opened in ten tries: nothing more is logged.
    bool Logging() const { return !gaveUp_; }

private:
    void StartFile(int number);
    bool IsPropagation(QWidget* receiver, QEvent* event) const;
    void WriteRecord(char tag, const void* payload, size_t size);
    void WriteRecordLocked(char tag, const void* payload, size_t size);
    bool OpenStream();
    void CloseStream();
    bool PlayNext();

    int mode_;
    std::string files_[4];
    std::string playFile_;
    int currentNumber_ = 1;
    int recordCount_ = 0;
    int writesSinceOpen_ = 0;
    std::FILE* stream_ = nullptr;
    bool timerPending_ = false;
    bool messagePending_ = false;
    bool gaveUp_ = false;
    std::recursive_mutex lock_;
    std::FILE* play_ = nullptr;
    bool playEnded_ = false;
    // The key or click being delivered: Qt hands one event object to each parent it propagates
    // to, and builds the next event at the same address, so only the pair tells them apart.
    QEvent* lastInput_ = nullptr;
    QPointer<QWidget> lastInputReceiver_;
    QTimer playTimer_;
};

// The program's recorder; nullptr while none runs.
TKvRecorder* Recorder();
// Starts the program's recorder in record mode in the default folder and plugs it into the
// trace line, the event hook and the database statements' log; StopRecorder undoes it.
void StartRecorder(const std::string& programFile);
void StopRecorder();
// A program's recorder for the length of main: a log that cannot be started is told on stderr
// and the program runs without one.
class TRecorderSession {
public:
    explicit TRecorderSession(const std::string& programFile);
    ~TRecorderSession();
    TRecorderSession(const TRecorderSession&) = delete;
    TRecorderSession& operator=(const TRecorderSession&) = delete;
};
// Flush of the program's recorder, when there is one (before every message box).
void FlushRecorder();

} // namespace kv
