// The fossil fuel area and its carry-over of stocks.
#include "evledger/registration/dm_energi_fossil.h"

#include "evledger/shell/field_rules.h"
#include "evledger/shell/period_selection.h"
#include "platform/dao/dao_database.h"

namespace kv {

namespace {

// Empty counts as 0, and the result is 64 bits wide so that adding and subtracting four quantities
// cannot overflow on the way.
int64_t IntOrZero(const Variant& v) {
    return v.IsNull() ? 0 : v.AsInt();
}

} // namespace

// Sets up the fuel lines with their rules, the totals row, the two prints and, last, the three
// statements behind the carry-over of stocks, whose parameters are filled in when HentBeholdninger
// or SletBeholdningerPeriode runs.
TdmEnergiFossil::TdmEnergiFossil(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAndet& normer)
    : TFuelArea(dbEvEjendom, session, "EnergiFossil", normer, "efd", "efk", 1) {
    WireDetail("tbl_forbr_fossil_energi_detail", "efd");
    TClientDataSet& d = Detail.cds;
    AddTypeLookup();
    // The three quantities share one message because they are checked as a group: a line needs one
    // of them, not a particular one.
    const std::string group = "Der er hverken indtastet mængde eller beholdning";
    for (const auto& [name, label] : {std::pair{"f_efd_indkoebt_mgd", "Mængde"},
                                      {"f_efd_start_beholdning", "Beholdning|Start"},
                                      {"f_efd_slut_beholdning", "Beholdning|Slut"}}) {
        TField& f = Design(d.AddField<TIntegerField>(name), label, 60, "######", 101);
        f.ConstraintErrorMessage = group;
        // A change here affects both the derived farm use and the check on the group. Use outside
        // the farm, below, enters the farm use but is not part of the group, so its handler runs
        // the first rule alone.
        f.OnChange = [this](TField&) {
            FarmUseRule();
            actCheckFelter();
        };
    }
    Design(d.AddField<TIntegerField>("f_efd_forbrug_udenfor_bedrift"), "Udenfor|Bedrift", 80, "######", 101)
        .OnChange = [this](TField&) { FarmUseRule(); };
    Design(d.AddField<TIntegerField>("f_efd_forbrug_bedrift"), "Forbrug|Bedrift", 80, "######", 101);
    Design(d.AddField<TIntegerField>("f_efd_forbrug_stald"), "Fordeling|Stald", 80, "######", 101);
    Design(d.AddField<TIntegerField>("f_efd_forbrug_mark"), "Fordeling|Zuzi", 80, "######", 101);
    Design(d.AddField<TIntegerField>("f_efd_referencetal_stald"), "Referencetal|Stald", 60, "######", 101);
    Design(d.AddField<TIntegerField>("f_efd_referencetal_mark"), "Referencetal|Zuzi", 60, "######", 101);
    // Quantities of different fuel types cannot be added as they stand, so each is multiplied by
    // its own line's factor inside the sum. With example factors of 36 and 40, quantities of 100
    // and 50 give 3600 + 2000 = 5600.
    AddTypeFields({"f_efd_indkoebt_mgd", "f_efd_start_beholdning", "f_efd_slut_beholdning",
                   "f_efd_forbrug_udenfor_bedrift", "f_efd_forbrug_bedrift", "f_efd_forbrug_stald",
                   "f_efd_forbrug_mark", "f_efd_referencetal_stald", "f_efd_referencetal_mark"},
                  "cf_efd_omregningsfaktor", "cf_efd_enhed_id",
                  {{"agForbrugBedrift", "sum( f_efd_forbrug_bedrift * cf_efd_omregningsfaktor )"},
                   {"agForbrugStald", "sum( f_efd_forbrug_stald  * cf_efd_omregningsfaktor )"},
                   {"agForbrugMark", "sum( f_efd_forbrug_mark * cf_efd_omregningsfaktor )"},
                   {"agReferencetalStald", "sum( f_efd_referencetal_stald * cf_efd_omregningsfaktor)"},
                   {"agReferencetalMark", "sum( f_efd_referencetal_mark * cf_efd_omregningsfaktor)"}});
    // Holds the f_efd_id of the previous period's line that the start stock was carried from, or 0
    // for a line without such a link. HentBeholdninger finds its own earlier lines by it.
    TField& link = d.AddField<TIntegerField>("f_efd_opr_id");
    link.DisplayLabel = "Oprindelig ID";
    link.Visible = false;
    // The handler already in place is kept and run first; assigning a new one without calling it
    // would lose what it fills in.
    auto newRecord = d.OnNewRecord;
    d.OnNewRecord = [this, newRecord](TDataSet& ds) {
        newRecord(ds);
        ds.FieldByName("f_efd_opr_id").SetAsInteger(0);
        actCheckFelter();
    };
    // The group check reads the current line, so it has to run again whenever another line becomes
    // current: here on opening, and below on scrolling and on editing.
    d.AfterOpen = [this](TDataSet& ds) {
        if (!ds.IsEmpty()) {
            ds.First();
            actCheckFelter();
        }
    };
    d.AfterScroll = [this](TDataSet&) { actCheckFelter(); };
    // The farm use is recalculated as soon as editing starts, before anything is typed, so a
    // stored figure that no longer fits the quantities is replaced. It must happen after the
    // switch to editing, since FarmUseRule leaves a line alone that is only being browsed.
    d.AfterEdit = [this](TDataSet&) {
        FarmUseRule();
        actCheckFelter();
    };

    WireKons("tbl_forbr_fossil_energi_kons", "efk");
    TClientDataSet& k = Kons.cds;
    Design(k.AddField<TIntegerField>("f_efk_forbrug_bedrift_mj"), "Energiforbrug   |Bedrift|MJ  ", 10, "",
           100);
    Design(k.AddField<TIntegerField>("f_efk_forbrug_stald_mj"), "Energiforbrug|Stald|MJ  ", 10, "", 0);
    Design(k.AddField<TIntegerField>("f_efk_forbrug_mark_mj"), "Energiforbrug|Zuzi|MJ  ", 10, "", 0);
    k.AddField<TIntegerField>("f_efk_referencetal_mark_mj").Visible = false;
    k.AddField<TIntegerField>("f_efk_referencetal_stald_mj").Visible = false;
    AddKeyAndPeriod(k, "efk");

    const std::string ends = LatestThreeEnds("par_per_periode_slut", "par_medlem_id");
    // Periods without fuel lines stay in through the left joins. The period's totals are repeated
    // on each of its fuel lines, so they must not be summed over the rows.
    WirePrint(EnergiFossilUdskrift,
              "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, fd.f_efd_bra_id, "
              "fd.f_efd_forbrug_bedrift, fd.f_efd_forbrug_stald, fd.f_efd_forbrug_mark, "
              "fk.f_efk_forbrug_bedrift_mj, "
              "fk.f_efk_forbrug_stald_mj, fk.f_efk_forbrug_mark_mj, fk.f_efk_referencetal_mark_mj, "
              "fk.f_efk_referencetal_stald_mj FROM tbl_periode tp "
              "LEFT JOIN tbl_forbr_fossil_energi_detail fd ON fd.f_efd_per_id = tp.f_per_id "
              "LEFT JOIN tbl_forbr_fossil_energi_kons fk ON fk.f_efk_per_id = tp.f_per_id "
              "WHERE tp.f_per_med_id = :par_medlem_id AND tp.f_per_periode_slut IN " +
                  ends + " ORDER BY " + ThreeLatestPeriodsOrder("tp") + ", fd.f_efd_id");
    WirePrint(
        EnergiFossilUdskriftIndledning,
        "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, fk.f_efk_forbrug_bedrift_mj, "
        "fk.f_efk_forbrug_stald_mj, fk.f_efk_forbrug_mark_mj FROM tbl_periode tp "
        "LEFT JOIN tbl_forbr_fossil_energi_kons fk ON fk.f_efk_per_id = tp.f_per_id "
        "WHERE tp.f_per_med_id = :par_medlem_id AND tp.f_per_periode_slut IN " +
            ends + " ORDER BY " + ThreeLatestPeriodsOrder("tp"));

    // Reads the end stocks of the period the stocks come from straight from the table, separately
    // from the lines open in Detail.
    EnergiFossilBeholdninger.Wire(db_, "SELECT f_efd_id, f_efd_per_id, f_efd_bra_id, f_efd_slut_beholdning "
                                       "FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = :par_per_id "
                                       "ORDER BY f_efd_id");
    EnergiFossilBeholdninger.cds.Params.CreateParam(TFieldType::ftInteger, "par_per_id");
    // Finds the lines in one period that were carried from one given line. HentBeholdninger edits
    // and appends through this dataset, so it has to select every column that method reads or
    // writes.
    EnergiFossilUdvalgtRecord.Wire(
        db_,
        "SELECT f_efd_id, f_efd_per_id, f_efd_bra_id, f_efd_indkoebt_mgd, f_efd_start_beholdning, "
        "f_efd_slut_beholdning, f_efd_forbrug_bedrift, f_efd_forbrug_udenfor_bedrift, f_efd_opr_id "
        "FROM tbl_forbr_fossil_energi_detail WHERE f_efd_opr_id = :par_opr_id AND f_efd_per_id = :par_per_id "
        "ORDER BY f_efd_id");
    EnergiFossilUdvalgtRecord.cds.Params.CreateParam(TFieldType::ftInteger, "par_opr_id");
    EnergiFossilUdvalgtRecord.cds.Params.CreateParam(TFieldType::ftInteger, "par_per_id");
    qrySletBeholdningerPeriode.SetDatabase(&db_);
    qrySletBeholdningerPeriode.SetSQL(
        "UPDATE tbl_forbr_fossil_energi_detail SET f_efd_opr_id = 0 WHERE f_efd_per_id = :par_per_id");
}

// Farm use is bought plus start stock, less end stock and use outside the farm: 500 + 100 - 150 -
// 50 = 400.
void TdmEnergiFossil::FarmUseRule() {
    if (Restoring()) {
        return;
    }
    TClientDataSet& d = Detail.cds;
    // Handlers can call this while the line is merely shown, and a field may be written only
    // during an edit or insert.
    if (d.State() != TDataSetState::dsEdit && d.State() != TDataSetState::dsInsert) {
        return;
    }
    // No message: a negative farm use is stored as it is.
    const int64_t use = IntOrZero(d.FieldByName("f_efd_indkoebt_mgd").Value()) +
                        IntOrZero(d.FieldByName("f_efd_start_beholdning").Value()) -
                        IntOrZero(d.FieldByName("f_efd_slut_beholdning").Value()) -
                        IntOrZero(d.FieldByName("f_efd_forbrug_udenfor_bedrift").Value());
    d.FieldByName("f_efd_forbrug_bedrift").SetAsInteger(use);
}

// Applies the one-of-three requirement to the current line. It is called on a change of any of the
// three, and on a new, opened, scrolled-to or edited line.
void TdmEnergiFossil::actCheckFelter() {
    TClientDataSet& d = Detail.cds;
    RequireOneOfThree(d.FieldByName("f_efd_indkoebt_mgd"), d.FieldByName("f_efd_start_beholdning"),
                      d.FieldByName("f_efd_slut_beholdning"));
}

// Removes no line and no quantity: it sets the link to 0 on the period's lines. They keep their
// start stock, but HentBeholdninger no longer recognises them as carried over.
void TdmEnergiFossil::SletBeholdningerPeriode(int periodeId) {
    qrySletBeholdningerPeriode.ParamByName("par_per_id").SetAsInteger(periodeId);
    qrySletBeholdningerPeriode.ExecSQL();
}

// Carries the end stocks of forrigePeriodeId into periodeId as start stocks. It can be run again:
// a line already linked to its source is updated, not added a second time. When there was
// something to carry, Detail ends up closed and the caller must open it to see the result; when
// the earlier period has no lines, Detail stays open.
void TdmEnergiFossil::HentBeholdninger(int periodeId, int forrigePeriodeId) {
    TClientDataSet& detail = Detail.cds;
    TClientDataSet& previous = EnergiFossilBeholdninger.cds;
    TClientDataSet& carried = EnergiFossilUdvalgtRecord.cds;
    if (!detail.Active()) {
        detail.Open();
    }
    // Pending changes are sent to the table first, because the queries below read the table and
    // Detail is closed at the end.
    if (detail.ChangeCount() > 0) {
        detail.ApplyUpdates(0);
    }
    if (previous.Active()) {
        previous.Close();
    }
    previous.Params.ParamByName("par_per_id").SetAsInteger(forrigePeriodeId);
    previous.Open();
    if (previous.IsEmpty()) {
        previous.Close();
        return;
    }
    // ApplyUpdates reports failed rows as a count instead of throwing. Turning that count, or
    // changes still pending, into an exception is what makes the transaction roll back.
    auto apply = [](TClientDataSet& c) {
        if (c.ApplyUpdates(0) > 0 || c.ChangeCount() > 0) {
            throw EDatabaseError("Den overførte beholdning kunne ikke gemmes");
        }
    };
    try {
        // One transaction covers all the lines, so a failure at the third leaves the first two
        // unchanged as well.
        InTransaction(db_, [&] {
            for (previous.First(); !previous.Eof(); previous.Next()) {
                const int64_t fromId = previous.FieldByName("f_efd_id").AsInteger();
                const Variant type = previous.FieldByName("f_efd_bra_id").Value();
                const int64_t end = IntOrZero(previous.FieldByName("f_efd_slut_beholdning").Value());
                // The dataset must be closed and opened again for the new parameter values to
                // select other lines.
                if (carried.Active()) {
                    carried.Close();
                }
                carried.Params.ParamByName("par_opr_id").SetAsInteger(fromId);
                carried.Params.ParamByName("par_per_id").SetAsInteger(periodeId);
                carried.Open();
                if (!carried.IsEmpty()) {
                    for (carried.First(); !carried.Eof(); carried.Next()) {
                        carried.Edit();
                        // The type is copied again on each run, so a correction in the earlier
                        // period reaches the carried line.
                        carried.FieldByName("f_efd_bra_id").SetValue(type);
                        // With nothing left in stock the line itself stays, as it may hold
                        // purchases of its own. Its start stock is emptied and its link cut, which
                        // turns it into an ordinary line.
                        if (end <= 0) {
                            carried.FieldByName("f_efd_start_beholdning").Clear();
                            carried.FieldByName("f_efd_opr_id").SetAsInteger(0);
                        } else {
                            carried.FieldByName("f_efd_start_beholdning").SetAsInteger(end);
                        }
                        // Worked out here because the rules in Detail are tied to that dataset's
                        // fields, not to these. The start stock is read after being set or emptied
                        // above: 120 + 300 - 80 - 20 = 320, or 200 when the start stock is gone.
                        carried.FieldByName("f_efd_forbrug_bedrift")
                            .SetAsInteger(
                                IntOrZero(carried.FieldByName("f_efd_start_beholdning").Value()) +
                                IntOrZero(carried.FieldByName("f_efd_indkoebt_mgd").Value()) -
                                IntOrZero(carried.FieldByName("f_efd_slut_beholdning").Value()) -
                                IntOrZero(carried.FieldByName("f_efd_forbrug_udenfor_bedrift").Value()));
                        carried.Post();
                        apply(carried);
                    }
                } else if (end > 0) {
                    // No linked line exists yet, so one is added, and only for a stock above 0.
                    // With nothing bought, left or used elsewhere, the farm use equals the whole
                    // start stock until the user fills in more.
                    carried.Append();
                    carried.FieldByName("f_efd_per_id").SetAsInteger(periodeId);
                    carried.FieldByName("f_efd_bra_id").SetValue(type);
                    carried.FieldByName("f_efd_start_beholdning").SetAsInteger(end);
                    // The link is what lets the next run find and update this line instead of
                    // adding another.
                    carried.FieldByName("f_efd_opr_id").SetAsInteger(fromId);
                    carried.FieldByName("f_efd_forbrug_bedrift").SetAsInteger(end);
                    carried.Post();
                    apply(carried);
                }
                carried.Close();
            }
        });
    } catch (...) {
        // Drops what is still pending in the datasets, so that a later save does not write half of
        // a rolled-back transfer. Each has its own try, so trouble with one does not keep the
        // others open, and the first error is then passed on.
        for (TClientDataSet* c : {&carried, &previous, &detail}) {
            try {
                c->CancelUpdates();
                c->Close();
            } catch (...) {
                // Closing on the way out never hides the first error.
            }
        }
        throw;
    }
    // Detail still holds the lines as they were before the transfer; closing it makes the next
    // opening read the carried ones.
    detail.Close();
    previous.Close();
}

} // namespace kv
