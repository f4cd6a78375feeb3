// Ravnport's answer to an exception that reached the event loop, beyond the framework programs'
// box: first the line "*** Fejl (<component>)***" with the message to the log server; an error
// that is not a warning ends Ravnport with a non-zero exit code.
#pragma once

#include "framework/mainform/exception_handler.h"

namespace kv {

class TLogClient;
class TmfrMarkHoved;

TProgramAnswer ProgramAnswer(TmfrMarkHoved& form, TLogClient& log);

} // namespace kv
