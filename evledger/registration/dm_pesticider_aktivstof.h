// Pesticide products bought and held in the period, in store and in the field, with the amount
// used on the farm; the kg of active substance used, in total and per hectare of the farm's
// treatment-index area. End stocks are carried into the next connected period as they are.
#pragma once

#include <map>

#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerAfgroeder;
class TdmPesticiderBehandlingsindex;

class TdmPesticiderAktivstof : public TRegistrationArea {
public:
    TdmPesticiderAktivstof(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAfgroeder& crops,
                           TdmPesticiderBehandlingsindex& index);
    ~TdmPesticiderAktivstof() override;

    TClientDataSet& cdsPesticiderAktivstofDetail = Detail.cds;
    TClientDataSet& cdsPesticiderAktivstofKons = Kons.cds;
    TEvChain PesticiderAktivstofSum{"PesticiderAktivstofSum"};
    TClientDataSet& cdsPesticiderAktivstofSum = PesticiderAktivstofSum.cds;
    TEvChain PesticiderAktivstofBeholdninger{"PesticiderAktivstofBeholdninger"};
    TEvChain PesticiderAktivstofUdvalgtRecord{"PesticiderAktivstofUdvalgtRecord"};

    // The farm's treatment-index area the totals per hectare use, read when the lines open.
    double FarmArea() const { return farmArea_; }
    void actBeregnMaengder();

    bool KeepsStocks() const override { return true; }
    void HentBeholdninger(int periodeId, int forrigePeriodeId) override;
    void SletBeholdningerPeriode(int periodeId) override;

protected:
    TKonsFigures ComputeKons() override;

private:
    struct TProduct {
        double grams = 0;
        Variant unit, level;
    };
    void LoadProducts();
    const TProduct* ProductOf(const Variant& id) const;
    void ShowUnit(const Variant& unit);
    void actCheckFelter();
    void ReadFarmArea();

    TdmNormerAfgroeder& crops_;
    TdmPesticiderBehandlingsindex& index_;
    std::map<int64_t, TProduct> products_;
    double farmArea_ = 0;
    TDAOQuery qrySletBeholdningerPeriode{"qrySletBeholdningerPeriode"};
};

} // namespace kv
