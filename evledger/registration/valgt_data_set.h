// Which norm texts a column of the technical-installations page offers: one small object per
// kind of installation, asked for the text filter of a visible column (1-based).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kv {

class TValgtDataSet {
public:
    virtual ~TValgtDataSet() = default;
    // The filter of the column's drop-down; empty for a column without texts.
    virtual std::string Filter(int column) const;
};

// The text group of each visible column (0: no texts).
class TTextGroupColumns : public TValgtDataSet {
public:
    explicit TTextGroupColumns(std::vector<int> groups) : groups_(std::move(groups)) {}
    std::string Filter(int column) const override;

private:
    std::vector<int> groups_;
};

class TOpbevaringHusdyrGoedningDataSet : public TTextGroupColumns {
public:
    TOpbevaringHusdyrGoedningDataSet() : TTextGroupColumns({36, 0, 0, 0, 37}) {}
};
class TSpildeVandeAnlaegDataSet : public TTextGroupColumns {
public:
    TSpildeVandeAnlaegDataSet() : TTextGroupColumns({73, 74, 0, 75}) {}
};
class TFyldeOgRengoeringsPladser : public TTextGroupColumns {
public:
    TFyldeOgRengoeringsPladser() : TTextGroupColumns({33, 34, 0, 35}) {}
};
class TBraendstoftanke : public TTextGroupColumns {
public:
    TBraendstoftanke() : TTextGroupColumns({22, 0, 23, 24}) {}
};
class TVandindvindingsanlaeg : public TTextGroupColumns {
public:
    TVandindvindingsanlaeg() : TTextGroupColumns({76, 77, 0, 0}) {}
};
class TStaldanlaeg : public TTextGroupColumns {
public:
    TStaldanlaeg() : TTextGroupColumns({78, 79, 0, 0, 0, 80}) {}
};

// The object of kind 0 to 5 (the order of the page's combo box); null for any other.
std::unique_ptr<TValgtDataSet> MakeValgtDataSet(int kind);

} // namespace kv
