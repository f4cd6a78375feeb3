// The images the suite's controls share: the blue caption gradient and the suite's mouse cursor.
#pragma once

#include <QCursor>
#include <QImage>

namespace kv {

inline constexpr int CaptionBitmapWidth = 800;
inline constexpr int CaptionBitmapHeight = 22;

// 800 x 22 pixels in the blue shades of table entries 1 to 13, from 285087 at the left to
// 8093B0 at the top right; made once. A QImage copy is the caller's own.
QImage CaptionBitmap();

// The suite's pointing-hand cursor (the screen's cursor number 1); needs a QGuiApplication.
QCursor SuiteCursor();

} // namespace kv
