// The field irrigation area.
#include "evledger/registration/dm_vand_markvanding.h"

#include "evledger/shell/period_selection.h"
#include "platform/dao/dao_query.h"

namespace kv {

TdmVandMarkvanding::TdmVandMarkvanding(TDAODatabase& dbEvEjendom, TEvSession& session)
    : TRegistrationArea(dbEvEjendom, session, "Markvanding") {
    WireDetail("tbl_vand_markvanding_detail", "vmd");
    TClientDataSet& d = Detail.cds;
    Design(d.AddField<TStringField>("f_vmd_anlaeg", 50), "Anlæg|Navn eller nummer", 200, "", 11);
    Design(d.AddField<TIntegerField>("f_vmd_vand_til_markvanding_m3"), "Markvanding|m³", 80, "#######", 1);
    Design(d.AddField<TFloatField>("f_vmd_vandet_areal_akt_aar_ha"), "Vandet areal|ha", 80, "###0,#", 1);
    Design(d.AddField<TIntegerField>("f_vmd_vandingstilladelse_m3"), "Vandingstilladelse|m³", 100, "#######", 1);
    Design(d.AddField<TIntegerField>("f_vmd_referencetal_markvand_m3"), "Referencetal|Markvanding, m³", 100,
           "#######", 0);
    AddKeyAndPeriod(d, "vmd");
    // ComputeKons fetches these sums by name, so a renamed aggregate has to be renamed there as
    // well.
    AddAggregate(d, "agMarkvanding_m3", "sum( f_vmd_vand_til_markvanding_m3 )");
    AddAggregate(d, "agVandingstilladelse_m3", "sum( f_vmd_vandingstilladelse_m3 )");
    // Sums m³ in spite of its name; ComputeKons makes the mm per hectare from it.
    AddAggregate(d, "agMarkvandingReferencetal_mm", "sum( f_vmd_referencetal_markvand_m3  )");
    AddAggregate(d, "agMarkvanding_antal_ha", "sum(f_vmd_vandet_areal_akt_aar_ha)");

    WireKons("tbl_vand_kons", "vnk");
    TClientDataSet& k = Kons.cds;
    Design(k.AddField<TIntegerField>("f_vnk_markvand_m3"), "Markvanding||m³", 10, "", 100);
    Design(k.AddField<TIntegerField>("f_vnk_markvand_mm_pr_ha"), "Markvanding||mm pr ha", 10, "", 0);
    Design(k.AddField<TIntegerField>("f_vnk_vandforb_3_aars_gns_m3"), "Markvanding|3 års gns.|m³", 10, "", 0);
    Design(k.AddField<TIntegerField>("f_vnk_vandingstillad_m3"), "Vandingstilladelse   ||m³", 10, "", 111);
    // Not shown, but ComputeKons fills it and the printout query selects it.
    k.AddField<TIntegerField>("f_vnk_reftal_markvand_mm_pr_ha").Visible = false;
    AddKeyAndPeriod(k, "vnk");

    // The left join keeps a period that has no totals in the printout, with empty figures. The two
    // parameter names occur in the SQL and again as the last arguments, and have to agree.
    WirePrint(MarkvandingUdskrift,
              "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, vk.f_vnk_markvand_m3, "
              "vk.f_vnk_markvand_mm_pr_ha, vk.f_vnk_vandforb_3_aars_gns_m3, vk.f_vnk_vandingstillad_m3, "
              "vk.f_vnk_reftal_markvand_mm_pr_ha FROM tbl_periode tp "
              "LEFT JOIN tbl_vand_kons vk ON vk.f_vnk_per_id = tp.f_per_id "
              "WHERE tp.f_per_med_id = :par_per_med_id AND tp.f_per_periode_slut IN " +
                  LatestThreeEnds("par_Slutdato", "par_per_med_id") + " ORDER BY " +
                  ThreeLatestPeriodsOrder("tp"),
              "par_Slutdato", "par_per_med_id");
}

// Walks the member's periods from the newest end date back and adds up the totals of those that
// are not the current one. Periods ending after the current one are left out.
double TdmVandMarkvanding::PreviousIrrigation() {
    // The member's own three latest periods; the two besides the current one must both have totals.
    TDAOQuery q;
    q.SetDatabase(&db_);
    // The totals come from subqueries, not a join, so a period gives one row however many totals
    // rows it has, and LIMIT 3 counts periods. n tells a period without a totals row from one
    // whose total is null.
    q.SetSQL("SELECT tp.f_per_id, (SELECT MIN(vk.f_vnk_markvand_m3) FROM tbl_vand_kons vk "
             "WHERE vk.f_vnk_per_id = tp.f_per_id) AS m3, "
             "(SELECT COUNT(*) FROM tbl_vand_kons vk WHERE vk.f_vnk_per_id = tp.f_per_id) AS n "
             "FROM tbl_periode tp WHERE tp.f_per_med_id = :par_per_med_id AND tp.f_per_periode_slut <= :par_slut "
             "ORDER BY tp.f_per_periode_slut DESC LIMIT 3");
    q.ParamByName("par_per_med_id").SetAsInteger(session_.CurrentMemberId);
    q.ParamByName("par_slut").SetAsDateTime(session_.CurrentPeriodEnd);
    q.Open();
    double sum = 0;
    int earlier = 0;
    for (; !q.Eof(); q.Next()) {
        if (q.FieldByName("f_per_id").AsInteger() == session_.CurrentPeriodId) {
            continue;
        }
        if (q.FieldByName("n").AsInteger() == 0) {
            // A period without totals ends the search, as the average cannot skip over a gap. A
            // row with a null total does count, as 0.
            break;
        }
        const TField& m3 = q.FieldByName("m3");
        sum += m3.IsNull() ? 0.0 : m3.AsFloat();
        ++earlier;
    }
    q.Close();
    // Exactly two periods are required. -1 keeps the missing case apart from 0, the proper sum of
    // two periods without irrigation.
    return earlier == 2 ? sum : -1;
}

// Turns the sums over the lines into the period's totals. Empty sums count 0, whereas the
// three-year average is left null when earlier periods are missing.
TKonsFigures TdmVandMarkvanding::ComputeKons() {
    const Variant m = AggregateValue("agMarkvanding_m3");
    const Variant h = AggregateValue("agMarkvanding_antal_ha");
    const Variant p = AggregateValue("agVandingstilladelse_m3");
    const Variant r = AggregateValue("agMarkvandingReferencetal_mm");
    // Guards both divisions below; with no area, or an area of 0, the mm figures become 0.
    const bool area = !h.IsNull() && h.AsFloat() != 0;
    const double m3 = m.IsNull() ? 0.0 : m.AsFloat();
    // One mm of water on one hectare is 10 m³, hence the division by 10: 12000 m³ on 10 ha is 120
    // mm.
    const double mm = !m.IsNull() && area ? m.AsFloat() / 10 / h.AsFloat() : 0.0;
    const double refMm = !r.IsNull() && area ? r.AsFloat() / 10 / h.AsFloat() : 0.0;
    const double previous = PreviousIrrigation();
    auto whole = [this](const char* field, double v) {
        return TKonsFigure{field, Figure(field, Variant::Int(KonsInteger(v, field)))};
    };
    TKonsFigures figures{
        whole("f_vnk_markvand_m3", m3),
        whole("f_vnk_markvand_mm_pr_ha", mm),
        whole("f_vnk_vandingstillad_m3", p.IsNull() ? 0.0 : p.AsFloat()),
        whole("f_vnk_reftal_markvand_mm_pr_ha", refMm),
    };
    // The average takes the current period's total as stored, a whole number of m³.
    const int32_t stored = figures[0].Value.AsInt();
    // previous is already the sum of two periods, so a stored 12000 with 9000 and 15000 before it
    // gives 36000 / 3 = 12000 m³. A negative value writes null, not an average over fewer periods.
    figures.push_back(previous < 0 ? TKonsFigure{"f_vnk_vandforb_3_aars_gns_m3",
                                                 Figure("f_vnk_vandforb_3_aars_gns_m3", Variant())}
                                   : whole("f_vnk_vandforb_3_aars_gns_m3", (stored + previous) / 3));
    return figures;
}

} // namespace kv
