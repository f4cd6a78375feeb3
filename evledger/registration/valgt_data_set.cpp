// The technical-installations page's column filters.
#include "evledger/registration/valgt_data_set.h"

namespace kv {

// Translates a page column into a condition on the norm texts' group. The base class gives an
// empty filter for every column, the derived class looks the column up in its list, and the
// factory picks the list by kind.
std::string TValgtDataSet::Filter(int column) const {
    (void)column;
    return {};
}

std::string TTextGroupColumns::Filter(int column) const {
    // The range is tested before the list is indexed. With groups {36, 0, 0, 0, 37}, column 5
    // gives "f_tek_teg_id = 37"; columns 2 and 6 give nothing.
    if (column < 1 || column > int(groups_.size()) || groups_[std::size_t(column - 1)] == 0) {
        return {};
    }
    return "f_tek_teg_id = " + std::to_string(groups_[std::size_t(column - 1)]);
}

std::unique_ptr<TValgtDataSet> MakeValgtDataSet(int kind) {
    switch (kind) {
    case 0:
        return std::make_unique<TOpbevaringHusdyrGoedningDataSet>();
    case 1:
        return std::make_unique<TSpildeVandeAnlaegDataSet>();
    case 2:
        return std::make_unique<TFyldeOgRengoeringsPladser>();
    case 3:
        return std::make_unique<TBraendstoftanke>();
    case 4:
        return std::make_unique<TVandindvindingsanlaeg>();
    case 5:
        return std::make_unique<TStaldanlaeg>();
    default:
        return nullptr;
    }
}

} // namespace kv
