// The data modules of the feed, goods, animal, bedding and ammonia areas in the program's slots,
// made with the property database and the session they work on.
#pragma once

#include <functional>

namespace kv {

class TDAODatabase;
class TEvApplication;
struct TEvSession;

// Registers the factories of their slots; an area is made only when its norm modules were.
void SetFeedAreaFactories(TEvApplication& app, std::function<TDAODatabase&(TEvApplication&)> propertyDb,
                          std::function<TEvSession&(TEvApplication&)> session);

} // namespace kv
