// Mineral fertiliser bought in the period and held at its start and end, in store and already
// spread on the fields (the soil stock), by type with contents in percent, or by kind of goods
// as kg of each nutrient; the period's kg of the seven nutrients bought, held and applied. End
// stocks are carried into the next connected period.
#pragma once

#include "evledger/registration/feed_lines.h"

namespace kv {

class TdmNormerAfgroeder;

class TdmKoebBeholdningHandelsGoedning : public TFeedArea {
public:
    TdmKoebBeholdningHandelsGoedning(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAfgroeder& crops,
                                     TdmNormerAndet& andet);
    ~TdmKoebBeholdningHandelsGoedning() override;

    TClientDataSet& cdsKoebBeholdningHandelsGoedningDetail = Detail.cds;
    TClientDataSet& cdsKoebBeholdningHandelsGoedningKons = Kons.cds;
    TEvChain KoebBeholdningHandelsGoedningSum{"KoebBeholdningHandelsgoedning"};
    TClientDataSet& cdsKoebBeholdningHandelsGoedningSum = KoebBeholdningHandelsGoedningSum.cds;

    // The current line's name, contents and level from its fertiliser type again.
    void actBasisVaerdi();
    void actCheckFelter() override;

    bool KeepsStocks() const override { return true; }
    void HentBeholdninger(int periodeId, int forrigePeriodeId) override;
    void SletBeholdningerPeriode(int periodeId) override;

    static constexpr const char* QuantityMessage = "Der er hverken indtastet mængde eller beholdning";

protected:
    TKonsFigures ComputeKons() override;

private:
    void CopyNorm();

    TdmNormerAfgroeder& crops_;
    bool copying_ = false;
};

} // namespace kv
