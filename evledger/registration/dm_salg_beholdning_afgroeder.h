// Crop products sold in the period and their stocks at its start and end: contents per kg dry
// matter (protein also as percent of the product, every content also per kg product), the kg of
// the seven nutrients sold and held, and the end stocks carried into the next period.
#pragma once

#include "evledger/registration/feed_lines.h"

namespace kv {

class TdmNormerAfgroeder;

class TdmSalgBeholdningAfgroeder : public TFeedArea {
public:
    TdmSalgBeholdningAfgroeder(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAfgroeder& afgroeder,
                               TdmNormerAndet& andet);
    ~TdmSalgBeholdningAfgroeder() override;

    TEvChain SalgBeholdningAfgroederSum{"SalgBeholdningAfgroederSum"};
    TClientDataSet& cdsSalgBeholdningAfgroederDetail = Detail.cds;
    TClientDataSet& cdsSalgBeholdningAfgroederSum = SalgBeholdningAfgroederSum.cds;
    TClientDataSet& cdsSalgBeholdningAfgroederKons = Kons.cds;

    void actBasisVaerdi();

protected:
    TKonsFigures ComputeKons() override;

private:
    void CopyNorm();
    double DryMatter() const;
    TdmNormerAfgroeder& afgroeder_;
    TNutrientNorms products_;
};

} // namespace kv
