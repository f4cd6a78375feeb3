// Feed fed in the period: lines by feed with the amount, dry matter and contents in their three
// forms, Sum lines by kind of feed, and the kg of the seven nutrients fed; the lines can be taken
// over from the feed bought and in stock (bought + start − end).
#pragma once

#include <memory>

#include "evledger/registration/feed_contents.h"
#include "evledger/registration/feed_lines.h"

namespace kv {

class TdmFoderOpfodret : public TFeedArea {
public:
    TdmFoderOpfodret(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& husdyr,
                     TdmNormerAndet& andet);
    ~TdmFoderOpfodret() override;

    TEvChain FoderOpfodretSum{"FoderOpfodretSum"};
    TClientDataSet& cdsFoderOpfodretDetail = Detail.cds;
    TClientDataSet& cdsFoderOpfodretSum = FoderOpfodretSum.cds;
    TClientDataSet& cdsFoderOpfodretKons = Kons.cds;

    // Replaces the period's lines by those of the feed bought and in stock; true when done.
    bool HentFraKoebAfFoder();
    void actBasisVaerdi();

protected:
    TKonsFigures ComputeKons() override;
    bool RecomputeOnOpen() const override { return false; }

private:
    void CopyNorm();
    std::unique_ptr<TFeedContents> contents_;
};

} // namespace kv
