// The straw and wood area.
#include "evledger/registration/dm_energi_halm_trae.h"

#include "evledger/shell/period_selection.h"

namespace kv {

// Lines use the prefix ehd, totals the prefix ehk, and the 2 limits the type list to straw and
// wood. The constructor only declares columns, sums and queries; the work on them is left to
// TFuelArea.
TdmEnergiHalmTrae::TdmEnergiHalmTrae(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAndet& normer)
    : TFuelArea(dbEvEjendom, session, "EnergiHalmTrae", normer, "ehd", "ehk", 2) {
    WireDetail("tbl_forbrug_halm_trae_detail", "ehd");
    TClientDataSet& d = Detail.cds;
    AddTypeLookup();
    // The one quantity a line cannot be posted without; the shares and reference figures below may
    // stay empty.
    TField& farm =
        Design(d.AddField<TFloatField>("f_ehd_forbrug_bedrift"), "Forbrug|Bedrift", 60, "######", 101);
    farm.Required = true;
    farm.ConstraintErrorMessage = "Der er ikke indtastet mængde";
    Design(d.AddField<TFloatField>("f_ehd_forbrug_stald"), "Fordeling|Stald", 60, "######", 101);
    Design(d.AddField<TFloatField>("f_ehd_forbrug_mark"), "Fordeling|Zuzi", 60, "######", 101);
    Design(d.AddField<TFloatField>("f_ehd_forbrug_andet"), "Fordeling|Andet", 60, "######", 101);
    Design(d.AddField<TIntegerField>("f_ehd_referencetal_stald"), "Referencetal|Stald", 60, "######", 101);
    Design(d.AddField<TIntegerField>("f_ehd_referencetal_mark"), "Referencetal|Zuzi", 60, "######", 101);
    // The "other" share has no total.
    AddTypeFields({"f_ehd_forbrug_bedrift", "f_ehd_forbrug_stald", "f_ehd_forbrug_mark",
                   "f_ehd_forbrug_andet", "f_ehd_referencetal_stald", "f_ehd_referencetal_mark"},
                  "cf_ehd_omregningsfaktor", "cf_ehd_ended_id",
                  {{"agForbrugBedrift", "sum( f_ehd_forbrug_bedrift * cf_ehd_omregningsfaktor)"},
                   {"agForbrugStald", "sum( f_ehd_forbrug_stald *cf_ehd_omregningsfaktor )"},
                   {"agForbrugMark", "sum( f_ehd_forbrug_mark * cf_ehd_omregningsfaktor)"},
                   {"agReferencetalStald", "sum( f_ehd_referencetal_stald * cf_ehd_omregningsfaktor )"},
                   {"agReferencetalMark", "sum( f_ehd_referencetal_mark * cf_ehd_omregningsfaktor)"}});

    // Each total here has its sum above, quantity times the factor of the line's type: 2000 kg at
    // 10.4 gives 20800 MJ. A new total needs the column, the sum and the quantity field together.
    WireKons("tbl_forbrug_halm_trae_kons", "ehk");
    TClientDataSet& k = Kons.cds;
    Design(k.AddField<TIntegerField>("f_ehk_forbrug_bedrift_mj"), "Energiforbrug   |Bedrift|MJ", 10, "", 100);
    Design(k.AddField<TIntegerField>("f_ehk_forbrug_stald_mj"), "Energiforbrug   |Stald|MJ", 10, "", 0);
    Design(k.AddField<TIntegerField>("f_ehk_forbrug_mark_mj"), "Energiforbrug   |Zuzi|MJ", 10, "", 0);
    // Not shown on the page, but still columns of the totals table, and the print query below
    // selects both.
    k.AddField<TIntegerField>("f_ehk_referencetal_mark_mj").Visible = false;
    k.AddField<TIntegerField>("f_ehk_referencetal_stald_mj").Visible = false;
    AddKeyAndPeriod(k, "ehk");

    // The text goes after IN in both queries, so they cover the same periods as long as they get
    // the same parameter values.
    const std::string ends = LatestThreeEnds("par_per_periode_slut", "par_medlem_id");
    // The left joins keep a period that has no lines or no totals, with nulls in their place. The
    // totals repeat on every line of a period, so a reader must take them once per period and not
    // add them up.
    WirePrint(EnergiHalmTraeUdskrift,
              "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, hd.f_ehd_bra_id, "
              "hd.f_ehd_forbrug_bedrift, hd.f_ehd_forbrug_stald, hd.f_ehd_forbrug_mark, "
              "hk.f_ehk_forbrug_bedrift_mj, "
              "hk.f_ehk_forbrug_stald_mj, hk.f_ehk_forbrug_mark_mj, hk.f_ehk_referencetal_mark_mj, "
              "hk.f_ehk_referencetal_stald_mj FROM tbl_periode tp "
              "LEFT JOIN tbl_forbrug_halm_trae_detail hd ON hd.f_ehd_per_id = tp.f_per_id "
              "LEFT JOIN tbl_forbrug_halm_trae_kons hk ON hk.f_ehk_per_id = tp.f_per_id "
              "WHERE tp.f_per_med_id = :par_medlem_id AND tp.f_per_periode_slut IN " +
                  ends + " ORDER BY " + ThreeLatestPeriodsOrder("tp") + ", hd.f_ehd_id");
    // Without the join to the lines this gives totals once per period, where the query above gives
    // a row for each line.
    WirePrint(
        EnergiHalmTraeUdskriftIndledning,
        "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, hk.f_ehk_forbrug_bedrift_mj, "
        "hk.f_ehk_forbrug_stald_mj, hk.f_ehk_forbrug_mark_mj FROM tbl_periode tp "
        "LEFT JOIN tbl_forbrug_halm_trae_kons hk ON hk.f_ehk_per_id = tp.f_per_id "
        "WHERE tp.f_per_med_id = :par_medlem_id AND tp.f_per_periode_slut IN " +
            ends + " ORDER BY " + ThreeLatestPeriodsOrder("tp"));
}

} // namespace kv
