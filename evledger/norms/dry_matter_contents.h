// Contents of a product stored per kg dry matter and shown, in calculated fields, per kg product
// and as percent of dry matter: the change handlers that keep the three forms in step, and the
// calculation of the shown forms. A change sets every dependent form at once; the changes it
// makes do not run the handlers again.
#pragma once

#include <vector>

namespace kv {

class TDataSet;
class TField;

struct TContentForms {
    TField* perKgDm;
    TField* perKgProduct;
    // Percent of dry matter (per kg DM / 10); null for the contents shown in mg (Cu, Zn).
    TField* pctOfDm = nullptr;
    // Percent of product (per kg product / 10); only protein of crop products has it.
    TField* pctOfProduct = nullptr;
};

class TDryMatterContents {
public:
    // Binds the fields' OnChange handlers.
    TDryMatterContents(TField& dmPct, std::vector<TContentForms> contents);
    TDryMatterContents(const TDryMatterContents&) = delete;
    TDryMatterContents& operator=(const TDryMatterContents&) = delete;

    // OnCalcFields: every shown form from the stored contents.
    void Calculate();

private:
    void DmPctChanged();
    void PerKgDmChanged(const TContentForms& c);
    void PerKgProductChanged(const TContentForms& c);
    void PctOfDmChanged(const TContentForms& c);
    void PctOfProductChanged(const TContentForms& c);
    void Derive(const TContentForms& c);
    bool DmKnown() const;

    TField& dmPct_;
    std::vector<TContentForms> contents_;
    bool busy_ = false;
};

} // namespace kv
