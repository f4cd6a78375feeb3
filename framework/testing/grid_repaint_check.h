// Whether a grid on the screen shows what it would after a full repaint: the check for painting
// that takes short cuts (rows copied up a step, a scroll bar left alone while its slider stays).
#pragma once

namespace kv {
class TKvGrid;
}

namespace kvtest {

// The pixels of the window where the grid and its scroll bars lie that differ from what a full
// repaint paints there (a symbol painted at another height may shade its edge a level or two
// differently, so such a shade counts as the same).
int PixelsUnlikeAFullRepaint(kv::TKvGrid& grid);

} // namespace kvtest
