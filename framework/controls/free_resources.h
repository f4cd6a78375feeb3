// The free system, GDI and user resources that Windows 9x counted in percent.
#pragma once

namespace kv {

// The reading exists only on Windows 9x. Here it always answers false ("cannot read") and leaves
// the three values untouched, so no hidden window is ever freed to save resources and no
// low-resource warning is shown. The attempt is traced.
bool FreeSystemRess(int& sys, int& gdi, int& user);

} // namespace kv
