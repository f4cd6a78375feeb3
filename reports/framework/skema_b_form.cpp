#include "reports/framework/skema_b_form.h"

namespace kv::reports {

bool IsZero(double x) {
    return !IsMissingReal(x) && x == 0;
}

std::string YesNo(bool yes) {
    return yes ? "Ja: X" : "Ja:";
}

double TSkemaBForm::LivestockManureRubrics(const HusrdyrGdnRec& g) {
    Set("310", FmtReal0(g.StartKgN));
    Set("303", FmtReal0(g.Post2));
    Set("304", FmtReal0(g.ModtagetKgN));
    Set("305", FmtReal0(g.AfsatKgN));
    Set("307", FmtReal0(g.Post5));
    Set("306", FmtReal0(g.Post6));
    Set("309", FmtReal0(g.Post7));
    const double use =
        AddM(SubM(AddM(AddM(g.StartKgN, g.Post2), g.ModtagetKgN), g.AfsatKgN), SubM(g.Post6, g.Post5));
    Set("308", FmtReal0(use));
    return use;
}

double TSkemaBForm::ProcessedManureRubrics(const ForarbejdetHusdyrGdnRec& f) {
    Set("172", FmtReal0(f.StartKgN));
    Set("173", FmtReal0(f.UdbragtEfterPeriode));
    Set("174", FmtReal0(AddM(f.Modtaget1, f.NormProdKgN)));
    Set("175", FmtReal0(f.Modtaget2));
    Set("176", FmtReal0(f.Afsat1));
    Set("177", FmtReal0(f.Afsat2));
    Set("178", FmtReal0(f.Post8));
    Set("179", FmtReal0(f.Post9));
    Set("180", FmtReal0(f.Post10));
    const double use =
        SubM(SubM(SubM(AddM(AddM(SubM(f.StartKgN, f.UdbragtEfterPeriode), AddM(f.Modtaget1, f.NormProdKgN)),
                            f.Modtaget2),
                       f.Afsat1),
                  f.Afsat2),
             SubM(f.Post8, f.Post9));
    Set("181", FmtReal0(use));
    return use;
}

TSkemaBForm::CommercialAndUrea TSkemaBForm::CommercialAndUreaRubrics(const HandelsGdnRec& h) {
    CommercialAndUrea result;
    Set("708", FmtReal0(h.Post1));
    Set("703", FmtReal0(h.Post2));
    Set("705", FmtReal0(h.Post3));
    Set("704", FmtReal0(h.Post4));
    Set("707", FmtReal0(SubM(h.Post3, h.Post4)));
    // No movement at all: nothing was used, whatever the opening stock.
    if (IsZero(h.Post2) && IsZero(h.Post3) && IsZero(h.Post4)) {
        Set("706", "0");
    } else {
        result.commercialUse = SubM(AddM(AddM(h.Post1, h.Post2), h.Post4), h.Post3);
        Set("706", FmtReal0(result.commercialUse));
    }
    Set("808", FmtReal0(h.Post5));
    Set("809", FmtReal0(h.Post6));
    Set("810", FmtReal0(h.Post7));
    Set("811", FmtReal0(h.Post8));
    const double ureaStock = SubM(h.Post7, h.Post8);
    Set("812", FmtReal0(ureaStock));
    result.ureaUse = SubM(AddM(h.Post5, h.Post6), ureaStock);
    Set("813", FmtReal0(result.ureaUse));
    return result;
}

} // namespace kv::reports
