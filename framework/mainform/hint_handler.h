// The application's show-hint hook: before a control's hint shows, a control that knows better
// (a page book, for the tab under the mouse) may change its text, its place or whether it shows
// (KV_PAGEHINT). The main form makes one for the process.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QWidget;

namespace kv {

class THintHandler : public QObject {
    Q_OBJECT

public:
    // Installs itself on the application; its destruction removes it again.
    THintHandler();
    ~THintHandler() override;
    THintHandler(const THintHandler&) = delete;
    THintHandler& operator=(const THintHandler&) = delete;

    // The control's say about its hint at pos (its own co-ordinates): false when it leaves the
    // hint as it is; else text, canShow and hintPos (screen) are its answer.
    static bool ShowHint(QWidget* control, QPoint pos, QString& text, bool& canShow, QPoint& hintPos);

    // The application's hint pause (from the mouse's rest to the hint) and hide pause (how long
    // a hint stays), for every control of the process from now on.
    static void SetPauses(int pauseMs, int hidePauseMs);
    static int Pause();
    static int HidePause();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kv
