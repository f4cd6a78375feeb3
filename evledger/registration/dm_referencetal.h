// The reference figures of the nitrogen surplus: crop lines with their norm surplus per hectare,
// and the period's row of totals, where the crop-rotation surplus meets the N lost from the
// livestock manure in stable, storage and field, the field loss of manure bought and, taken off,
// of manure sold, all per hectare cultivated. The figures for the other nutrients are typed in.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerAfgroeder;
class TdmNormerAndet;

// What the reference figures read of the manure areas; an empty entry keeps the stored figure,
// an entry that raises makes the recomputation fail and store nothing.
struct TReferencetalNeighbours {
    // kg N of the organic manure bought lost in the field.
    std::function<double()> MarktabIndkoebtGoedning;
    // kg N of the livestock manure sold lost in the field.
    std::function<double()> MarktabSolgtGoedning;
};

class TdmReferencetal : public TRegistrationArea {
public:
    TdmReferencetal(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAfgroeder& crops,
                    TdmNormerAndet& andet);
    ~TdmReferencetal() override;

    TClientDataSet& cdsReferencetalNOverskudDetail = Detail.cds;
    TClientDataSet& cdsReferencetalKons = Kons.cds;
    TEvChain ReferencetalOevrigeNaeringsstoffer{"ReferencetalOevrigeNaeringsstoffer"};
    TClientDataSet& cdsReferencetalOevrigeNaeringsstoffer = ReferencetalOevrigeNaeringsstoffer.cds;
    TReferencetalNeighbours Neighbours;

    // Each stores its figure (a negative one as missing) with the recomputed totals; on failure
    // nothing is stored and the error is raised.
    void SaetDyrketAreal(double areal);
    void SaetMarktabSolgt(double kg);
    void SaetMarktabIndkoebtOrg(double kg);
    // The herd's hand-over: kg N lost in stable and storage, its DE and kg N of its manure lost in
    // the field.
    void SaetStaldLagertab(double staldLagertab, double antalDE, double marktab);

    // The current crop line's N surplus per ha from its crop, norm group, climate area and straw.
    void BeregnKvaelstofoverskud();

    // The page's notice that the period has no cultivated area to divide by: shown once while
    // its datasets are open, again after ResetMissingAreaShown.
    void ShowMissingAreaOnce();
    void ResetMissingAreaShown() { missingAreaShown_ = false; }
    static std::string MissingAreaMessage(TDateTime start, TDateTime end);

    static constexpr const char* NoCropMessage = "Der er ikke valgt afgrøde";
    static constexpr const char* NoGroupMessage = "Der er ikke valgt normgruppe";

protected:
    TKonsFigures ComputeKons() override;

private:
    void SetInputs(std::vector<std::pair<std::string, Variant>> inputs);
    // The stored (or just handed) value of an input figure of the Kons row; NULL when missing.
    Variant Input(const std::string& field, const std::vector<Variant>& stored) const;
    int ClimateArea();
    double DepositionN();
    void OpenNorms();

    TdmNormerAfgroeder& crops_;
    TdmNormerAndet& andet_;
    std::vector<std::pair<std::string, Variant>> pending_;
    bool missingAreaShown_ = false;
};

} // namespace kv
