// The start-up call list of the framework: the procedures that set up the translated fixed texts
// of the units a program or library links.
#pragma once

namespace kv {

using TextInitProc = void (*)();

// Units register the procedures that translate their fixed texts.
void RegisterTextInitProc(TextInitProc proc);
// Runs them in registration order: a main form's constructor once, a library at its start, and
// Xferev again at the start of each transfer run.
void CallTextInitProcs();

} // namespace kv
