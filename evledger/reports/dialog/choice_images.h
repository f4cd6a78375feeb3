// The four choice images of the ordering dialog's tree, 16 x 16, drawn by our own painter:
// chosen (a tick), chosen group (a tick on a stack), not chosen (an empty box), not available
// (a grey box with a bar).
#pragma once

#include <QIcon>

#include <array>

namespace kv {

std::array<QIcon, 4> ChoiceImages();

} // namespace kv
