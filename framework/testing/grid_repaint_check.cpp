// The grid's picture on the screen against its full repaint.
#include "framework/testing/grid_repaint_check.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "framework/grids/kv_grid.h"

namespace kvtest {

// Grabs the grid's area from the screen before and after a forced repaint and counts the pixels
// that differ. The first grab has to come before the repaint, since it holds what the grid's own
// painting left there. The window must be on the screen, because grabWindow reads the pixels
// shown.
int PixelsUnlikeAFullRepaint(kv::TKvGrid& grid) {
    auto shown = [&grid] {
        const QPoint at = grid.mapTo(grid.window(), QPoint(0, 0));
        return grid.screen()
            ->grabWindow(grid.window()->winId(), at.x(), at.y(), grid.width(), grid.height())
            .toImage();
    };
    const QImage stepped = shown();
    grid.repaint();
    if (grid.VertBar() != nullptr)
        grid.VertBar()->repaint();
    QCoreApplication::processEvents();
    const QImage repainted = shown();
    EXPECT_FALSE(repainted.isNull());
    EXPECT_EQ(stepped.size(), repainted.size());
    int differing = 0;
    for (int y = 0; y < std::min(stepped.height(), repainted.height()); ++y)
        for (int x = 0; x < std::min(stepped.width(), repainted.width()); ++x) {
            const QColor a = stepped.pixelColor(x, y);
            const QColor b = repainted.pixelColor(x, y);
            const int most = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                       std::abs(a.blue() - b.blue())});
            // The largest of the three channel differences decides: 8 still counts as the same
            // colour, 9 as another.
            differing += most > 8 ? 1 : 0;
        }
    return differing;
}

} // namespace kvtest
