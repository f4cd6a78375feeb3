// The suite's logo for report headers, drawn by our own painter (33 × 33 pixels).
#pragma once

#include <QImage>

namespace kv::reports {

QImage KorvaneLogo();

} // namespace kv::reports
