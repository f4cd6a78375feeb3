// A dialog's place and text size on its screen.
#include "framework/forms/screen_placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kv {

namespace {

// Fits dialogs to a screen by plain arithmetic: a client rectangle grows by the window's frame, is
// moved into the free area one axis at a time, and loses the frame again. The two functions that
// move a window read its area and frame, let PlaceOnScreen do the sum and set the outcome as
// geometry.
constexpr int SmallestPercent = 50;

// Margins are read only from a visible window with a native handle; otherwise they are zero and
// the client rectangle is placed alone.
QMargins FrameOf(const QWidget* window) {
    if (window == nullptr || !window->isVisible() || window->windowHandle() == nullptr)
        return {};
    return window->windowHandle()->frameMargins();
}

// One coordinate of a span of length size inside [low, low + room): centred, or from wanted moved
// the least; low when it does not fit.
int Inside(int wanted, int size, int low, int room, bool centred) {
    // Must come before the clamp, whose upper bound low + room - size would otherwise fall below
    // low.
    if (size >= room)
        return low;
    if (centred)
        return low + (room - size) / 2;
    return std::clamp(wanted, low, low + room - size);
}

} // namespace

QRect AvailableArea(const QWidget* window) {
    const QWidget* owner = window != nullptr ? window->parentWidget() : nullptr;
    const QScreen* screen = owner != nullptr ? owner->screen() : window != nullptr ? window->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QMargins ExpectedFrame(const QWidget* window) {
    const QWidget* owner = window != nullptr && window->parentWidget() != nullptr ? window->parentWidget()->window()
                                                                                  : nullptr;
    for (const QWidget* framed : {owner, static_cast<const QWidget*>(QApplication::activeWindow())})
        if (framed != nullptr && framed != window && framed->isVisible())
            return FrameOf(framed);
    return {};
}

QRect PlaceOnScreen(const QRect& wanted, bool centred, const QRect& area, const QMargins& frame) {
    const QSize framed = wanted.size().grownBy(frame);
    // wanted is the client's corner, so the frame comes off here and goes back on below: in an
    // area from 0, x -50 with a left frame of 2 gives -52, moved to 0, and returns as 2.
    const int x = Inside(wanted.x() - frame.left(), framed.width(), area.x(), area.width(), centred);
    const int y = Inside(wanted.y() - frame.top(), framed.height(), area.y(), area.height(), centred);
    return {QPoint(x + frame.left(), y + frame.top()), wanted.size()};
}

void KeepWhollyOnScreen(QWidget* window, bool centred) {
    const QRect area = AvailableArea(window);
    const QMargins frame = FrameOf(window);
    const QSize room = area.size().shrunkBy(frame);
    QRect wanted = window->geometry();
    // A window of fixed size is only moved, and a room without extent, as when no screen is found,
    // shrinks nothing.
    if (window->minimumSize() != window->maximumSize() && !wanted.size().boundedTo(room).isEmpty() &&
        wanted.size() != wanted.size().boundedTo(room)) {
        // Qt holds a geometry to the minimum size, so the minimum has to give way first.
        window->setMinimumSize(window->minimumSize().boundedTo(room));
        wanted.setSize(wanted.size().boundedTo(room));
    }
    const QRect placed = PlaceOnScreen(wanted, centred, area, frame);
    if (placed != window->geometry())
        window->setGeometry(placed);
}

void ResizeKeepingCentre(QWidget* window, const QSize& size) {
    const QRect old = window->geometry();
    const QRect wanted(old.x() + (old.width() - size.width()) / 2, old.y() + (old.height() - size.height()) / 2,
                       size.width(), size.height());
    window->setGeometry(PlaceOnScreen(wanted, false, AvailableArea(window), FrameOf(window)));
}

int FittingScalePercent(const QSize& designed, int percent, const QSize& room) {
    if (designed.isEmpty())
        return percent;
    int fitting = percent;
    if (designed.width() * fitting / 100 > room.width())
        fitting = room.width() * 100 / designed.width();
    // The height is tested at the percent the width left, so the result suits both; division
    // rounds down, as 616 * 100 / 494 gives 124.
    if (designed.height() * fitting / 100 > room.height())
        fitting = room.height() * 100 / designed.height();
    return std::max(fitting, SmallestPercent);
}

} // namespace kv
