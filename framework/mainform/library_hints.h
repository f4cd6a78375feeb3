// Hints of controls that live in library modules: their forms hand the mouse's resting place to
// the host's main form (KV_HINTMOUSE), which shows the hint in its own hint window after the hint
// pause and hides it again after the hide pause.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <string>

namespace kv {

// lParam of KV_HINTMOUSE; nullptr hides a hint that is shown.
struct THintMouseMessageRecord {
    QWidget* Control = nullptr;
    std::string Hint; // UTF-8
    int X = 0;        // the mouse, in screen co-ordinates
    int Y = 0;
};

class TLibraryHints {
public:
    enum State { Idle = 0, Waiting = 1, Shown = 2 };

    TLibraryHints();
    // The application's hint pause 0 ms and hide pause 10 000 ms, each + 1 ms.
    static constexpr int HintPauseMs = 0;
    static constexpr int HintHidePauseMs = 10000;

    void HintMouse(const THintMouseMessageRecord* record);
    State CurrentState() const { return state_; }
    QWidget* HintControl() const { return control_; }
    // The hint window, shown below the control.
    QLabel* Window() { return &window_; }

private:
    void Tick();
    void Hide();

    QLabel window_;
    QTimer timer_;
    QPointer<QWidget> control_;
    std::string text_;
    QPoint mouse_;
    State state_ = Idle;
};

} // namespace kv
