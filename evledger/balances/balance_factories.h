// The balance engine in the program's slot, and the manure-applied area's manure ex storage taken
// from the engine.
#pragma once

#include <functional>

namespace kv {

class TDAODatabase;
class TEvApplication;
struct TEvSession;

// Registers the factory of the slot dmUdskrifterStaldOgMark. The engine is
// made only when the livestock norms were; once made it gives the manure-applied area, when that
// area was made, its manure ex storage of the current period, until the engine goes.
void SetBalanceFactories(TEvApplication& app, std::function<TDAODatabase&(TEvApplication&)> propertyDb,
                         std::function<TDAODatabase&(TEvApplication&)> normDb,
                         std::function<TEvSession&(TEvApplication&)> session);

} // namespace kv
