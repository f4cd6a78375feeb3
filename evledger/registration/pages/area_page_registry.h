// The registration tree's page kinds of the areas that have their own pages.
#pragma once

namespace kv {

class TfrmEvMain;
struct TRegistreringHost;

// Fills the tree's page entries of electricity (27), fossil fuel (28), straw and wood (29), milk
// (18), eggs (19), base information (0), area and production (1), data basis (2), technical
// installations (3), waste (33), the reference figures (30) and the field areas shown as lines and
// totals (12, 13, 25, 26, 31, 32) from the areas' modules in the program's slots; an area without
// its module keeps the not-in-this-version page.
void RegisterAreaPages(TRegistreringHost& host, TfrmEvMain& main);

} // namespace kv
