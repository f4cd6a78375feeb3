// Feed and straw bought in the period, and the stocks of each feed at its start and end: the kg
// of the seven nutrients bought, in the stocks and fed (bought + start − end), with the contents
// of each line in its three forms and the end stocks carried into the next period.
#pragma once

#include <memory>

#include "evledger/registration/feed_contents.h"
#include "evledger/registration/feed_lines.h"

namespace kv {

class TdmKoebBeholdningFoderHalm : public TFeedArea {
public:
    TdmKoebBeholdningFoderHalm(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& husdyr,
                               TdmNormerAndet& andet);
    ~TdmKoebBeholdningFoderHalm() override;

    TEvChain KoebBeholdningFoderHalmSum{"KoebBeholdningFoderHalmSum"};
    TClientDataSet& cdsKoebBeholdningFoderHalmDetail = Detail.cds;
    TClientDataSet& cdsKoebBeholdningFoderHalmSum = KoebBeholdningFoderHalmSum.cds;
    TClientDataSet& cdsKoebBeholdningFoderHalmKons = Kons.cds;

    // The line's dry matter and contents back to its feed's norm values.
    void actBasisVaerdi();

protected:
    TKonsFigures ComputeKons() override;

private:
    void CopyNorm(bool withName);
    std::unique_ptr<TFeedContents> contents_;
};

} // namespace kv
