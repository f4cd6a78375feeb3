// A control's hint shown beside it while it has the focus (the registration pages' edits whose
// meaning needs more than their label): a hint window owned by the control at its top right
// corner, released again when the focus leaves.
#pragma once

#include <QLabel>

namespace kv {

// The hint window; its owner is the control whose hint it shows.
class TControlHintWindow : public QLabel {
    Q_OBJECT

public:
    explicit TControlHintWindow(QWidget* control);
};

// The control's hint (its tool tip) in a window of its own, at most 200 pixels wide or what is
// left of the screen to the right of the control; nothing for a control without a hint. Errors
// are ignored: a hint is never worth a failure.
void ShowControlHint(QWidget* control);
// Releases every hint window the control owns.
void HideControlHints(QWidget* control);
// For a page's event filter over its edits: an edit's hint shows as it takes the focus and goes
// as it loses it; any other object or event is left alone.
void HintFollowsFocus(QObject* watched, const QEvent* event);

} // namespace kv
