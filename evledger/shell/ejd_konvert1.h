// The property database's code step 1: after the first property script has added the field-loss
// columns of tbl_reftal_kons, fills them per period from the livestock lines, the purchased and
// the sold organic manure with the nitrogen effects of their norms.
#pragma once

namespace kv {

class TDAODatabase;

class TdmEjdKonvert1 {
public:
    TdmEjdKonvert1(TDAODatabase& property, TDAODatabase& norms) : property_(property), norms_(norms) {}

    // The three passes in order.
    void Run();
    void FillLivestockFieldLoss();
    void FillPurchasedManureFieldLoss();
    // Groups of fertiliser group 1 only.
    void FillSoldManureFieldLoss();

private:
    TDAODatabase& property_;
    TDAODatabase& norms_;
};

} // namespace kv
