// The period's totals of every registration area brought up to date with lines written into the
// areas' tables from outside (the field import).
#pragma once

namespace kv {

class TEvApplication;
struct TEvUserDialogs;

// Recomputes the current period's totals of every area module in the order of their slots, which
// puts the field areas before the areas they hand figures on to. The first failure is shown and
// stops the run; answers whether every area's totals were stored.
bool RecomputeAreaTotals(TEvApplication& app, const TEvUserDialogs& dialogs);

} // namespace kv
