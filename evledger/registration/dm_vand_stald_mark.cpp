// The other-water area.
#include "evledger/registration/dm_vand_stald_mark.h"

#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/shell/period_selection.h"
#include "platform/number_text.h"

namespace kv {

// Turns the water meter lines of a period into its totals in m³, per hectare and per livestock
// unit. The constructor wires the lines, the totals and the print query; opening the lines runs
// ReadBases, which fetches the hectares and livestock units. ComputeKons then takes the column
// sums from the lines' aggregates and divides them by those two bases. The bases are held between
// calls, so the lines must have been opened, or ReadBases called, before the quotients mean
// anything.
double Tenths(double value) { return RoundHalfAway(value, 1); }

// The area module and the handoff are kept as references and used in ReadBases, so both must
// outlive this module.
TdmVandStaldMark::TdmVandStaldMark(TDAODatabase& dbEvEjendom, TEvSession& session, TdmArealOgProduktion& area,
                                   TFieldAreaHandoff& handoff)
    : TRegistrationArea(dbEvEjendom, session, "VandOevrigt"), area_(area), handoff_(handoff) {
    WireDetail("tbl_vand_oevrigt_detail", "vod");
    TClientDataSet& d = Detail.cds;
    Design(d.AddField<TStringField>("f_vod_vandmaaler", 50), "Vandmåler|Navn eller nummer", 200, "", 11);
    Design(d.AddField<TIntegerField>("f_vod_vandforbrug_registr_m3"), "Vandforbrug,m³|Registreret", 70, "######", 1);
    Design(d.AddField<TIntegerField>("f_vod_vandforbrug_stald_m3"), "Fordeling|Stald", 70, "######", 1);
    Design(d.AddField<TIntegerField>("f_vod_vandforbrug_mark_m3"), "Fordeling|Zuzi", 70, "######", 1);
    Design(d.AddField<TIntegerField>("f_vod_referencetal_stald_m3"), "Referencetal, m³|Stald", 60, "######", 1);
    Design(d.AddField<TIntegerField>("f_vod_referencetal_mark_m3"), "Referencetal, m³|Zuzi", 60, "######", 1);
    AddKeyAndPeriod(d, "vod");
    // ComputeKons fetches these five sums by aggregate name; a name changed here must be changed
    // there as well.
    AddAggregate(d, "agVandforbrugRegistreretIalt", "sum( f_vod_vandforbrug_registr_m3 )");
    AddAggregate(d, "agVandforbrugStald_m3", "sum( f_vod_vandforbrug_stald_m3 )");
    AddAggregate(d, "agVandforbrugMark_m3", "sum( f_vod_vandforbrug_mark_m3 )");
    AddAggregate(d, "agReferencetalStald_m3_pr_de", "sum( f_vod_referencetal_stald_m3 )");
    AddAggregate(d, "agReferencetalMark_m3_pr_ha", "sum( f_vod_referencetal_mark_m3 )");
    // The bases are refreshed at each opening of the lines. A change of the hectares or livestock
    // units while they stay open reaches the quotients after another ReadBases.
    d.AfterOpen = [this](TDataSet&) { ReadBases(); };

    WireKons("tbl_vand_oevrigt_kons", "vok");
    TClientDataSet& k = Kons.cds;
    Design(k.AddField<TIntegerField>("f_vok_vandforb_registr_m3"), "Vandforbrug|Registreret|m³", 10, "", 100);
    Design(k.AddField<TIntegerField>("f_vok_vandforb_stald_m3"), "Vandforbrug|Stald|m³", 10, "", 0);
    Design(k.AddField<TFloatField>("f_vok_vandforb_stald_m3_pr_de"), "Vandforbrug|Stald|m³ pr DE", 10, "#########0.0",
           0);
    Design(k.AddField<TIntegerField>("f_vok_vandforb_mark_m3"), "Vandforbrug|Zuzi|m³", 10, "", 0);
    Design(k.AddField<TFloatField>("f_vok_vandforb_mark_m3_pr_ha"), "Vandforbrug|Zuzi|m³ pr ha", 10, "#########0.0",
           0);
    // The two reference quotients are not shown as columns, yet ComputeKons fills them and the
    // print query selects them.
    k.AddField<TFloatField>("f_vok_reftal_mark_m3_pr_ha").Visible = false;
    k.AddField<TFloatField>("f_vok_reftal_stald_m3_pr_de").Visible = false;
    AddKeyAndPeriod(k, "vok");

    // The two parameter names given here must match the last two arguments of WirePrint, because
    // the text returned becomes part of that query.
    const std::string ends = LatestThreeEnds("par_Slutdato", "par_per_med_id");
    // The left joins keep a period that has no meter lines or no totals. A period with several
    // meters repeats its totals on each meter's row, so a report must not add them up.
    WirePrint(VandOevrigtUdskriv,
              "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, vd.f_vod_vandmaaler, "
              "vd.f_vod_vandforbrug_registr_m3, vd.f_vod_vandforbrug_stald_m3, vd.f_vod_vandforbrug_mark_m3, "
              "vd.f_vod_referencetal_stald_m3, vd.f_vod_referencetal_mark_m3, vk.f_vok_vandforb_registr_m3, "
              "vk.f_vok_vandforb_stald_m3, vk.f_vok_vandforb_stald_m3_pr_de, vk.f_vok_vandforb_mark_m3, "
              "vk.f_vok_vandforb_mark_m3_pr_ha, vk.f_vok_reftal_mark_m3_pr_ha, vk.f_vok_reftal_stald_m3_pr_de "
              "FROM tbl_periode tp LEFT JOIN tbl_vand_oevrigt_detail vd ON vd.f_vod_per_id = tp.f_per_id "
              "LEFT JOIN tbl_vand_oevrigt_kons vk ON vk.f_vok_per_id = tp.f_per_id "
              "WHERE tp.f_per_med_id = :par_per_med_id AND tp.f_per_periode_slut IN " +
                  ends + " ORDER BY " + ThreeLatestPeriodsOrder("tp") + ", vd.f_vod_id",
              "par_Slutdato", "par_per_med_id");
}

// Borrows the area module's data set and leaves it open or closed as it was found, since a page
// may be using it.
void TdmVandStaldMark::ReadBases() {
    TClientDataSet& a = area_.cdsAreal;
    const bool wasOpen = a.Active();
    if (!wasOpen) {
        a.Open();
    }
    // Reset before the search, so a period without an area row gets 0 and not the hectares of the
    // period read before.
    area_ha_ = 0;
    if (a.Locate("f_are_per_id", {Variant::Int(session_.CurrentPeriodId)})) {
        const TField& f = a.FieldByName("f_are_dyrket_ha");
        area_ha_ = f.IsNull() ? 0.0 : f.AsFloat();
    }
    if (!wasOpen) {
        a.Close();
    }
    // The livestock units come from the handoff and not from a table, so they are whatever it
    // holds at this moment.
    de_ = handoff_.AntalDE();
}

TKonsFigures TdmVandStaldMark::ComputeKons() {
    // Without lines every figure is 0: the totals never outlive the lines.
    const double registered = AggregateOrZero("agVandforbrugRegistreretIalt");
    const double stable = AggregateOrZero("agVandforbrugStald_m3");
    const double field = AggregateOrZero("agVandforbrugMark_m3");
    const double stableRef = AggregateOrZero("agReferencetalStald_m3_pr_de");
    const double fieldRef = AggregateOrZero("agReferencetalMark_m3_pr_ha");
    // A base of 0 gives 0 instead of a division by zero. With 1234 m³ on 50 ha the quotient 24.68
    // becomes 24.7.
    auto per = [](double value, double base) { return base > 0 ? Tenths(value / base) : 0.0; };
    auto figure = [this](const char* name, Variant v) { return TKonsFigure{name, Figure(name, std::move(v))}; };
    // The quotients are taken from the sums themselves, not from the whole numbers KonsInteger
    // returns, so rounding happens once.
    return {
        figure("f_vok_vandforb_registr_m3", Variant::Int(KonsInteger(registered, "f_vok_vandforb_registr_m3"))),
        figure("f_vok_vandforb_stald_m3", Variant::Int(KonsInteger(stable, "f_vok_vandforb_stald_m3"))),
        figure("f_vok_vandforb_mark_m3", Variant::Int(KonsInteger(field, "f_vok_vandforb_mark_m3"))),
        figure("f_vok_vandforb_mark_m3_pr_ha", Variant::Float(per(field, area_ha_))),
        figure("f_vok_reftal_mark_m3_pr_ha", Variant::Float(per(fieldRef, area_ha_))),
        figure("f_vok_vandforb_stald_m3_pr_de", Variant::Float(per(stable, de_))),
        figure("f_vok_reftal_stald_m3_pr_de", Variant::Float(per(stableRef, de_))),
    };
}

} // namespace kv
