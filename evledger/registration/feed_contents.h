// The contents of a feed line in their three forms, per kg dry matter, per kg product and as
// percent of the product: a change of one form recomputes the other two, and a change of the dry
// matter keeps the percentages of the product.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "evledger/shell/event_stopper.h"

namespace kv {

class TDataSet;
class TField;

struct TFeedContent {
    std::string perKgDm;      // g (or mg) per kg dry matter
    std::string perKgProduct; // g (or mg) per kg product
    std::string pctOfProduct; // percent of the product
    bool milligrams = false;  // Cu and Zn: their contents are given in mg
};

class TFeedContents {
public:
    // dryMatter is the line's DM percent field. With raiseOnNoDryMatter a conversion that divides
    // by a DM of 0 or empty raises; otherwise it gives 0.
    TFeedContents(TDataSet& lines, std::string dryMatter, std::vector<TFeedContent> forms,
                  bool raiseOnNoDryMatter = false);
    TFeedContents(const TFeedContents&) = delete;
    TFeedContents& operator=(const TFeedContents&) = delete;

    // After a change of the dry matter: each per-kg-DM content from its percent of product.
    void DryMatterChanged();
    // Fills the empty forms of each content from the others, as far as they reach.
    void FillEmpty();

    // Percent of product from per kg product, and per kg DM from percent of product.
    static double ProductToPct(double perKgProduct, bool milligrams);
    double PctToDm(double pct, bool milligrams) const;

private:
    double DryMatter() const;
    void Set(TField& f, const Variant& v);
    TDataSet& lines_;
    std::string dryMatter_;
    std::vector<TFeedContent> forms_;
    bool raise_;
    std::vector<std::unique_ptr<TEventStopper>> stoppers_;
};

} // namespace kv
