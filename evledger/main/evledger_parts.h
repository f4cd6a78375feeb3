// The later parts of Evledger joined to the shell: each part's area modules in their slots and
// its pages, dialogs and commands in the registries.
#pragma once

namespace kv {

class TEvApplication;
struct TEvRegistries;

void RegisterEvLedgerParts(TEvRegistries& registries, TEvApplication& app);

} // namespace kv
