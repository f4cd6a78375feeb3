// Where a dialog opens: centred on its screen, or where its program placed it, and wholly on the
// screen's free area in either case; and the text size at which a dialog of fixed size still fits.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace kv {

// The free area (without panels and task bars) of the screen the window opens on: its owner's,
// else its own.
QRect AvailableArea(const QWidget* window);
// The frame the window manager puts round a window: that of the window's owner or of the active
// window, which are already framed; none while no window is shown.
QMargins ExpectedFrame(const QWidget* window);

// The client rectangle of a window of the size wanted, its frame inside area: centred, or from the
// top-left corner wanted, moved the least that brings it inside. A window larger than the area
// keeps its size and starts at the area's top-left corner.
QRect PlaceOnScreen(const QRect& wanted, bool centred, const QRect& area, const QMargins& frame);

// A shown window, now that its frame is known, moved wholly onto the screen's free area (centred
// when centred), a window that may be sized made smaller where it would not fit.
void KeepWhollyOnScreen(QWidget* window, bool centred);

// A shown window made the size given round its centre, kept wholly on the screen's free area: a
// dialog that lays itself out again once it is up stays where it opened.
void ResizeKeepingCentre(QWidget* window, const QSize& size);

// The largest text size, at most percent and at least 50, at which a window designed at designed
// (the size at 100 %) fits room; 50 when none does.
int FittingScalePercent(const QSize& designed, int percent, const QSize& room);

} // namespace kv
