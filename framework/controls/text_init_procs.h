// The procedures that translate the fixed texts of the framework's units, run once at start.
#pragma once

namespace kv {

using TextInitProc = void (*)();

// Units register the procedures that translate their fixed texts.
void RegisterTextInitProc(TextInitProc proc);
// Runs them in registration order; the main form's constructor calls it once.
void CallTextInitProcs();

} // namespace kv
