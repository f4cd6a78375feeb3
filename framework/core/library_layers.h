// What a library deliverable without windows sets up before its first work: no boxes (its
// failures reach the caller through its own error answers), the data layer's failures raised
// with their diagnostics in the text, and connect strings from the suite's CONFIG.INI.
#pragma once

namespace kv {

// The process's layers as a silent library uses them; the configuration is made from the process.
void SetUpSilentLibraryLayers();

} // namespace kv
