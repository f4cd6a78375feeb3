// The registration areas' data modules in the program's slots, made in the program's order of
// instances with the property database and the session they work on.
#pragma once

#include <functional>

namespace kv {

class TDAODatabase;
class TEvApplication;
struct TEvSession;

// Registers the factories of the slots of electricity, fuel, livestock, manure bought, sold and applied, milk,
// eggs, data basis, waste, technical installations and the field areas. An area that reads norms is made only
// when the norm modules were.
void SetAreaFactories(TEvApplication& app, std::function<TDAODatabase&(TEvApplication&)> propertyDb,
                      std::function<TEvSession&(TEvApplication&)> session);

} // namespace kv
