// Mendkit's answer to an exception that reached the event loop, beyond the framework programs'
// box: an error that is not a warning ends Mendkit with a non-zero exit code.
#pragma once

#include "framework/mainform/exception_handler.h"

namespace kv {

class TKvRepair;

TProgramAnswer ProgramAnswer(TKvRepair& form);

} // namespace kv
