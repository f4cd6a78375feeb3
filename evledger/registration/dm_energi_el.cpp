// The electricity area.
#include "evledger/registration/dm_energi_el.h"

#include "evledger/shell/period_selection.h"
#include "platform/dao/dao_database.h"

namespace kv {

namespace {

// An empty field counts as 0, so the private-use rule works on a line where one of the two figures
// has not been typed yet.
int ValueOrZero(const TField& f) {
    return f.IsNull() ? 0 : int(f.AsInteger());
}

} // namespace

// Sets up the meter lines, the totals row and the two print queries, in that order. The print SQL
// is put together here once, from the tables found at that moment, so a table created later is not
// joined until a new object is built.
TdmEnergiEl::TdmEnergiEl(TDAODatabase& dbEvEjendom, TEvSession& session)
    : TRegistrationArea(dbEvEjendom, session, "EnergiEl") {
    WireDetail("tbl_forbrug_el_detail", "eed");
    TClientDataSet& d = Detail.cds;
    TField& meter =
        Design(d.AddField<TStringField>("f_eed_elmaaler", 50), "Elmåler|Navn eller nummer", 200, "", 11);
    meter.Required = true;
    meter.ConstraintErrorMessage = "Der er ikke angivet nogen elmåler";
    TField& registered = Design(d.AddField<TIntegerField>("f_eed_elforbrug_registr_kwh"),
                                "Elforbrug, kWh|Registreret", 70, "#######", 1);
    TField& privat = Design(d.AddField<TIntegerField>("f_eed_forbrug_privat_kwh"), "Elforbrug, kWh|Privat",
                            70, "######", 1);
    // Derived by PrivateUseRule from the two fields above. It is required because the rule empties
    // it when private use exceeds the registered figure, and the empty field is then what makes
    // Post refuse the line. That is why its constraint message speaks of private use and not of a
    // missing value.
    TField& farm = Design(d.AddField<TIntegerField>("f_eed_forbrug_bedrift_kwh"), "Elforbrug, kWh|Bedrift",
                          70, "#######", 1000001);
    farm.Required = true;
    farm.ConstraintErrorMessage = PrivateUseMessage;
    Design(d.AddField<TIntegerField>("f_eed_forbrug_stald_kwh"), "Fordeling, kWh|Stald", 70, "#######", 1);
    Design(d.AddField<TIntegerField>("f_eed_forbrug_mark_kwh"), "Fordeling, kWh|Zuzi", 70, "#######", 1);
    Design(d.AddField<TIntegerField>("f_eed_referencetal_stald_kwh"), "Referencetal, kWh|Stald", 70,
           "#######", 1);
    Design(d.AddField<TIntegerField>("f_eed_referencetal_mark_kwh"), "Referencetal, kWh|Zuzi", 70, "#######",
           1);
    AddKeyAndPeriod(d, "eed");
    // Both inputs run the same rule, so the farm's share follows whichever is changed last. The
    // handlers capture this, so the object must stay where it was built for as long as its fields
    // can change.
    registered.OnChange = [this](TField&) { PrivateUseRule(); };
    privat.OnChange = [this](TField&) { PrivateUseRule(); };
    AddAggregate(d, "agElforbrugBedrift", "sum (f_eed_forbrug_bedrift_kwh)");
    AddAggregate(d, "agElforbrugRegsistreret", "sum( f_eed_elforbrug_registr_kwh )");
    AddAggregate(d, "agElforbrugPrivat", "sum( f_eed_forbrug_privat_kwh )");
    AddAggregate(d, "agElforbrugstald", "sum( f_eed_forbrug_stald_kwh )");
    AddAggregate(d, "agElforbrugMark", "sum( f_eed_forbrug_mark_kwh )");
    AddAggregate(d, "agReferencetalMark", "sum( f_eed_referencetal_mark_kwh )");
    AddAggregate(d, "agReferencetalStald", "sum( f_eed_referencetal_stald_kwh )");

    WireKons("tbl_forbrug_el_kons", "eek");
    TClientDataSet& k = Kons.cds;
    Design(k.AddField<TIntegerField>("f_eek_forbrug_registreret_mj"), "Elforbrug|Registreret|MJ", 10, "",
           100);
    Design(k.AddField<TIntegerField>("f_eek_forbrug_privat_mj"), "Elforbrug|Privat|MJ", 10, "", 0);
    Design(k.AddField<TIntegerField>("f_eek_forbrug_bedrift_mj"), "Elforbrug|Bedrift|MJ", 10, "", 0);
    Design(k.AddField<TIntegerField>("f_eek_forbrug_stald_mj"), "Elforbrug|Stald|MJ", 10, "", 0);
    Design(k.AddField<TIntegerField>("f_eek_forbrug_mark_mj"), "Elforbrug|Zuzi|MJ", 10, "", 0);
    Design(k.AddField<TIntegerField>("f_eek_forbrug_registreret_kwh"), "|Registreret|kWh", 10, "", 111);
    Design(k.AddField<TIntegerField>("f_eek_forbrug_privat_kwh"), "|Privat|kWh", 10, "", 11);
    Design(k.AddField<TIntegerField>("f_eek_forbrug_bedrift_kwh"), "|Bedrift|kWh", 10, "", 11);
    Design(k.AddField<TIntegerField>("f_eek_forbrug_stald_kwh"), "|Stald|kWh", 10, "", 11);
    Design(k.AddField<TIntegerField>("f_eek_forbrug_mark_kwh"), "|Zuzi|kWh", 10, "", 11);
    // Hidden in grids but still needed as fields, because ComputeKons stores a figure in each of
    // these four columns.
    for (const char* name : {"f_eek_referencetal_mark_mj", "f_eek_referencetal_stald_mj",
                             "f_eek_referencetal_stald_kwh", "f_eek_referencetal_mark_kwh"}) {
        k.AddField<TIntegerField>(name).Visible = false;
    }
    AddKeyAndPeriod(k, "eek");

    // The livestock units and the cultivated area join the print rows once their areas exist.
    const bool livestock = db_.Connected() && db_.TableExists("tbl_besaetning_kons");
    // TableExists is asked only on an open connection; without one the flag is false and the SQL
    // is built without the join.
    const bool area = db_.Connected() && db_.TableExists("tbl_areal");
    const std::string ends = LatestThreeEnds("par_per_periode_slut", "par_medlem_id");
    // Starting from tbl_periode with left joins keeps a period that has no meter lines, with empty
    // columns. A period with two meters gives two rows that both carry the same period totals, so
    // the ek columns must not be summed over the rows.
    std::string sql =
        "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, ed.f_eed_elmaaler, "
        "ed.f_eed_forbrug_bedrift_kwh, ed.f_eed_forbrug_stald_kwh, ed.f_eed_forbrug_mark_kwh, "
        "ek.f_eek_forbrug_bedrift_kwh, ek.f_eek_forbrug_bedrift_mj, ek.f_eek_forbrug_stald_mj, "
        "ek.f_eek_forbrug_mark_mj, ek.f_eek_referencetal_stald_mj, ek.f_eek_referencetal_mark_mj";
    // The optional column and its join further down hang on the same flag; selecting one without
    // joining the other would make the SQL invalid.
    sql += livestock ? ", bk.f_bek_antal_de_ialt" : "";
    sql += area ? ", ar.f_are_dyrket_ha" : "";
    sql += " FROM tbl_periode tp LEFT JOIN tbl_forbrug_el_detail ed ON ed.f_eed_per_id = tp.f_per_id "
           "LEFT JOIN tbl_forbrug_el_kons ek ON ek.f_eek_per_id = tp.f_per_id";
    sql += livestock ? " LEFT JOIN tbl_besaetning_kons bk ON bk.f_bek_per_id = tp.f_per_id" : "";
    sql += area ? " LEFT JOIN tbl_areal ar ON ar.f_are_per_id = tp.f_per_id" : "";
    // The line id as last sort key keeps a period's meters in a fixed order.
    sql += " WHERE tp.f_per_med_id = :par_medlem_id AND tp.f_per_periode_slut IN " + ends + " ORDER BY " +
           ThreeLatestPeriodsOrder("tp") + ", ed.f_eed_id";
    WirePrint(EnergiElUdskrift, sql);
    // Leaves out the meter lines, so a period with one totals row gives exactly one print row.
    std::string intro =
        "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, "
        "ek.f_eek_forbrug_bedrift_kwh, ek.f_eek_forbrug_bedrift_mj, ek.f_eek_forbrug_stald_mj, "
        "ek.f_eek_forbrug_mark_mj";
    intro += livestock ? ", bk.f_bek_antal_de_ialt" : "";
    intro += " FROM tbl_periode tp LEFT JOIN tbl_forbrug_el_kons ek ON ek.f_eek_per_id = tp.f_per_id";
    intro += livestock ? " LEFT JOIN tbl_besaetning_kons bk ON bk.f_bek_per_id = tp.f_per_id" : "";
    intro += " WHERE tp.f_per_med_id = :par_medlem_id AND tp.f_per_periode_slut IN " + ends + " ORDER BY " +
             ThreeLatestPeriodsOrder("tp");
    WirePrint(EnergiElUdskriftIndledning, intro);
}

// Farm use is registered minus private: 1000 and 200 give 800. It runs on a change of either
// input, so typing private use before the registered figure compares it with 0 and brings up the
// message. Writing the result sets off no further rule, as that field has no handler here.
void TdmEnergiEl::PrivateUseRule() {
    // Values being put back into a line are not new input, so they must neither bring up the
    // dialog nor rewrite the farm's share.
    if (Restoring()) {
        return;
    }
    TClientDataSet& d = Detail.cds;
    const int registered = ValueOrZero(d.FieldByName("f_eed_elforbrug_registr_kwh"));
    const int privat = ValueOrZero(d.FieldByName("f_eed_forbrug_privat_kwh"));
    TField& farm = d.FieldByName("f_eed_forbrug_bedrift_kwh");
    // Equal figures pass and give a farm use of 0. Above that the share is emptied, not set
    // negative, so that the required field blocks the line until the figures are corrected.
    if (privat > registered) {
        session_.Dialogs.Fail(PrivateUseMessage);
        farm.Clear();
    } else {
        farm.SetAsInteger(registered - privat);
    }
}

TKonsFigures TdmEnergiEl::ComputeKons() {
    // A period without lines stores zeros: the totals never outlive the lines.
    TKonsFigures figures;
    // One aggregate in kWh feeds two stored columns: the kWh figure and the MJ figure converted
    // from it.
    static const char* const pairs[][3] = {
        {"agElforbrugBedrift", "f_eek_forbrug_bedrift_kwh", "f_eek_forbrug_bedrift_mj"},
        {"agElforbrugRegsistreret", "f_eek_forbrug_registreret_kwh", "f_eek_forbrug_registreret_mj"},
        {"agElforbrugPrivat", "f_eek_forbrug_privat_kwh", "f_eek_forbrug_privat_mj"},
        {"agElforbrugStald", "f_eek_forbrug_stald_kwh", "f_eek_forbrug_stald_mj"},
        {"agElforbrugMark", "f_eek_forbrug_mark_kwh", "f_eek_forbrug_mark_mj"},
        {"agReferencetalStald", "f_eek_referencetal_stald_kwh", "f_eek_referencetal_stald_mj"},
        {"agReferencetalMark", "f_eek_referencetal_mark_kwh", "f_eek_referencetal_mark_mj"},
    };
    for (const auto& p : pairs) {
        const double kwh = AggregateOrZero(p[0]);
        // KonsInteger rounds to a whole number and throws when the figure is too large for the
        // column. The exception leaves this method before any list of figures is returned.
        figures.push_back({p[1], Figure(p[1], Variant::Int(KonsInteger(kwh, p[1])))});
        // One kWh is 3.6 MJ, so 800 kWh give 2880 MJ. The sum is converted, not the single lines:
        // two lines of 4 kWh give 8 × 3.6 = 28.8, stored as 29, where rounding line by line would
        // give 14 + 14 = 28.
        figures.push_back({p[2], Figure(p[2], Variant::Int(KonsInteger(kwh * 3.6, p[2])))});
    }
    return figures;
}

} // namespace kv
