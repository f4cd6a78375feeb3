// The pesticide active-substance area.
#include "evledger/registration/dm_pesticider_aktivstof.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/registration/dm_pesticider_behandlingsindex.h"
#include "evledger/shell/field_rules.h"
#include "evledger/shell/field_tags.h"
#include "platform/dataset/database_error.h"

namespace kv {

namespace {

// Keeps a period's pesticide lines and turns them into kg of active substance, in total and per
// hectare. Opening the lines fills products_ and farmArea_; a calculated field then gives each
// line its product's content, aggregates weigh the quantities by it, and ComputeKons balances
// them. Editing a quantity recomputes the line's use on the farm. HentBeholdninger carries closing
// stocks into another period through datasets of its own, in one transaction, and recognises lines
// it carried earlier by f_pad_opr_id, which holds the id of the source line.
const char* const kQuantities[] = {"f_pad_maengde",          "f_pad_start_beholdning",     "f_pad_slut_beheholdning",
                                   "f_pad_start_jordbeholdning", "f_pad_slut_jordbeholdning", "f_pad_anvendt_udenfor_bedrift",
                                   "f_pad_forbrugt_paa_bedrift"};

// An empty quantity counts as 0, so a balance can be worked out from a partly filled line.
double Num(const Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }
double Num(const TField& f) { return Num(f.Value()); }

} // namespace

TdmPesticiderAktivstof::TdmPesticiderAktivstof(TDAODatabase& dbEvEjendom, TEvSession& session,
                                               TdmNormerAfgroeder& crops, TdmPesticiderBehandlingsindex& index)
    : TRegistrationArea(dbEvEjendom, session, "PesticiderAktivstof"), crops_(crops), index_(index) {
    WireDetail("tbl_pesticider_aktivstof_detail", "pad");
    TClientDataSet& d = Detail.cds;
    TField& product = Design(d.AddField<TStringField>("lf_pad_sproejtemiddel", 200, TFieldKind::fkLookup),
                             "Sprøjtemiddel", 200, "", 10011);
    product.LookupDataSet = &crops_.NormSproejtemiddel.cds;
    product.LookupKeyFields = "f_spr_id";
    product.LookupResultField = "f_spr_handelsnavn";
    product.KeyFields = "f_pad_spr_id";
    // The tag also steers the loop below: 101 recomputes the use and checks the fields, 201 just
    // recomputes, and 1000101 is the computed result.
    const struct {
        const char* name;
        const char* label;
        int width;
        int tag;
    } quantities[] = {
        {"f_pad_maengde", "Mængde", 70, 101},
        {"f_pad_start_beholdning", "Beholdning|Start", 55, 101},
        {"f_pad_slut_beheholdning", "Beholdning|Slut", 55, 101},
        {"f_pad_start_jordbeholdning", "Jordbeholdning|Start", 55, 101},
        {"f_pad_slut_jordbeholdning", "Jordbeholdning|Slut", 55, 101},
        {"f_pad_anvendt_udenfor_bedrift", "Anvendt udenfor|bedriften", 85, 201},
        {"f_pad_forbrugt_paa_bedrift", "Forbrugt på|bedriften", 80, 1000101},
    };
    for (const auto& q : quantities) {
        TField& f = Design(d.AddField<TFloatField>(q.name), q.label, q.width, "###0,#", q.tag);
        if (q.tag == 101) {
            f.ConstraintErrorMessage = "Der er ikke indtastet mængde eller beholdning";
        }
        // The result column gets no handler, since actBeregnMaengder writes to it and would
        // otherwise be called again by its own write.
        if (q.tag != 1000101) {
            // The test is captured as a value because q ends with the loop, and because ShowUnit
            // later rewrites the tag on the field itself.
            f.OnChange = [this, check = q.tag == 101](TField&) {
                if (Restoring()) {
                    return;
                }
                actBeregnMaengder();
                if (check) {
                    actCheckFelter();
                }
            };
        }
    }
    Design(d.AddField<TIntegerField>("f_pad_niveau"), "Niveau", 10, "", 10000).Visible = false;
    AddKeyAndPeriod(d, "pad");
    TField& unit = d.AddField<TIntegerField>("f_pad_enhed");
    unit.Visible = false;
    // Runs during a restore as well, since it changes the columns' tags and no record data, and
    // the display has to follow the restored unit.
    unit.OnChange = [this](TField& f) { ShowUnit(f.Value()); };
    TField& productId = d.AddField<TIntegerField>("f_pad_spr_id");
    productId.Visible = false;
    productId.Required = true;
    productId.ConstraintErrorMessage = "Der er ikke valgt sprøjtemiddel";
    // Setting the unit here fires that field's own handler, so the quantity columns follow the
    // chosen product. A product not found leaves unit and level as they were.
    productId.OnChange = [this](TField& f) {
        if (const TProduct* p = Restoring() ? nullptr : ProductOf(f.Value())) {
            Detail.cds.FieldByName("f_pad_enhed").SetValue(p->unit);
            Detail.cds.FieldByName("f_pad_niveau").SetValue(p->level);
        }
    };
    d.AddField<TIntegerField>("f_pad_opr_id").Visible = false;
    d.AddField<TFloatField>("cf_pad_aktivstof_indhold", TFieldKind::fkInternalCalc).Visible = false;
    // A product not valid in the period has no contents: its line counts 0 kg.
    d.OnCalcFields = [this](TDataSet& ds) {
        const TProduct* p = ProductOf(ds.FieldByName("f_pad_spr_id").Value());
        ds.FieldByName("cf_pad_aktivstof_indhold").SetValue(Variant::Float(p ? p->grams : 0.0));
    };
    // Each aggregate multiplies one quantity by the content per unit: 2 units at 360 g add 720.
    // ComputeKons adds the first three and subtracts the last three.
    AddAggregate(d, "agMaengde", "sum(f_pad_maengde * cf_pad_aktivstof_indhold)");
    AddAggregate(d, "agStartJordbeholdning", "sum(f_pad_start_jordbeholdning * cf_pad_aktivstof_indhold)");
    AddAggregate(d, "agStartBeholdning", "sum(f_pad_start_beholdning * cf_pad_aktivstof_indhold)");
    AddAggregate(d, "agSlutJordbeholdning", "sum(f_pad_slut_jordbeholdning * cf_pad_aktivstof_indhold)");
    AddAggregate(d, "agSlutBeholdning", "sum(f_pad_slut_beheholdning * cf_pad_aktivstof_indhold)");
    AddAggregate(d, "agAnvendtUdenforBedriften", "sum(f_pad_anvendt_udenfor_bedrift * cf_pad_aktivstof_indhold)");
    auto newLine = d.OnNewRecord;
    d.OnNewRecord = [newLine](TDataSet& ds) {
        newLine(ds);
        // 0 means the line was not carried from another period's line; HentBeholdninger puts the
        // source line's id here.
        ds.FieldByName("f_pad_opr_id").SetAsInteger(0);
    };
    // The check looks at the current line's values, so it is repeated whenever another line
    // becomes current.
    d.AfterScroll = [this](TDataSet&) { actCheckFelter(); };
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        // Products must be in place before the records are read, or the calculated content would
        // be 0 for each line.
        LoadProducts();
        ReadFarmArea();
    };
    auto closing = d.BeforeClose;
    d.BeforeClose = [this, closing](TDataSet& ds) {
        // LoadProducts leaves the product table open for the lookup column, so it is closed
        // together with the lines.
        if (crops_.NormSproejtemiddel.cds.Active()) {
            crops_.NormSproejtemiddel.cds.Close();
        }
        closing(ds);
    };

    TEvChain& sum = PesticiderAktivstofSum;
    sum.Wire(db_, "SELECT * FROM tbl_pesticider_aktivstof_sum WHERE f_pas_per_id = :par_per_id");
    TClientDataSet& s = sum.cds;
    s.Params.CreateParam(TFieldType::ftInteger, "par_per_id");
    Design(s.AddField<TFloatField>("f_pas_referencetal_aktivstof"), "Referencetal aktivstof, kg pr ha", 10, "#0,##", 1);
    AddKeyAndPeriod(s, "pas");
    s.OnNewRecord = [this](TDataSet& ds) { ds.FieldByName("f_pas_per_id").SetAsInteger(session_.CurrentPeriodId); };
    s.BeforeOpen = [this](TDataSet&) {
        PesticiderAktivstofSum.cds.Params.ParamByName("par_per_id").SetAsInteger(session_.CurrentPeriodId);
    };
    // This copies the handler as it stands now, so it has to come after the assignment to the
    // lines' BeforeClose above; later changes there would not reach the copy.
    s.BeforeClose = Detail.cds.BeforeClose;
    sum.ApplyAfterPost();
    AddDeleteStatement("qryPesticiderAktivstofSumSletPeriode", "tbl_pesticider_aktivstof_sum", "f_pas_per_id");

    WireKons("tbl_pesticider_aktivstof_kons", "pak");
    Design(Kons.cds.AddField<TFloatField>("f_pak_kg_aktivstof_ialt"), "Aktivstof   |I alt|kg", 10, "#########0.0", 100);
    Design(Kons.cds.AddField<TFloatField>("f_pak_kg_aktivstof_gns_pr_ha"), "Aktivstof   |Gns.|kg pr ha", 10,
           "#########0.00", 0);
    AddKeyAndPeriod(Kons.cds, "pak");

    // The source period's closing stocks are read through a separate dataset, which leaves the
    // user's position in Detail alone.
    PesticiderAktivstofBeholdninger.Wire(
        db_, "SELECT f_pad_id, f_pad_per_id, f_pad_spr_id, f_pad_enhed, f_pad_slut_beheholdning, "
             "f_pad_slut_jordbeholdning, f_pad_niveau FROM tbl_pesticider_aktivstof_detail "
             "WHERE f_pad_per_id = :par_per_id ORDER BY f_pad_id");
    PesticiderAktivstofBeholdninger.cds.Params.CreateParam(TFieldType::ftInteger, "par_per_id");
    // Finds the lines in one period that were carried from a given source line.
    PesticiderAktivstofUdvalgtRecord.Wire(db_, "SELECT * FROM tbl_pesticider_aktivstof_detail WHERE f_pad_opr_id = "
                                               ":par_opr_id AND f_pad_per_id = :par_per_id ORDER BY f_pad_id");
    PesticiderAktivstofUdvalgtRecord.cds.Params.CreateParam(TFieldType::ftInteger, "par_opr_id");
    PesticiderAktivstofUdvalgtRecord.cds.Params.CreateParam(TFieldType::ftInteger, "par_per_id");
    qrySletBeholdningerPeriode.SetDatabase(&db_);
    qrySletBeholdningerPeriode.SetSQL(
        "UPDATE tbl_pesticider_aktivstof_detail SET f_pad_opr_id = 0 WHERE f_pad_per_id = :par_per_id");
}

// The handler reaches crops_ through this object, so it is removed before the object goes.
TdmPesticiderAktivstof::~TdmPesticiderAktivstof() { cdsPesticiderAktivstofSum.BeforeClose = nullptr; }

void TdmPesticiderAktivstof::LoadProducts() {
    TNormTable& norm = crops_.NormSproejtemiddel;
    // The table is closed first so that the new period takes effect when it is opened again.
    norm.cds.Close();
    norm.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
    norm.cds.Open();
    // Products from the period loaded before must go, or they would still be found for lines where
    // they are not valid.
    products_.clear();
    TClientDataSet& n = norm.cds;
    for (const TRecord* r : n.ViewRecords()) {
        auto v = [&](const std::string& name) { return n.ValueOf(n.FieldByName(name), *r); };
        const Variant id = v("f_spr_id");
        if (id.IsNull()) {
            continue;
        }
        TProduct p;
        for (int i = 1; i <= 5; ++i) {
            // A product's content is the sum of up to five substances, with empty ones as 0: 250
            // and 100 with three empty give 350.
            p.grams += Num(v("f_spr_aktivstof_indhold_" + std::to_string(i)));
        }
        p.unit = v("f_spr_enh_id");
        p.level = v("f_spr_niv_id");
        // If an id occurs twice, the row read last is the one kept.
        products_[id.AsInt()] = p;
    }
}

// The pointer refers into products_ and holds just until LoadProducts clears the map, so it must
// not be stored. NULL and unknown ids give nullptr.
const TdmPesticiderAktivstof::TProduct* TdmPesticiderAktivstof::ProductOf(const Variant& id) const {
    if (id.IsNull()) {
        return nullptr;
    }
    const auto it = products_.find(id.AsInt());
    return it == products_.end() ? nullptr : &it->second;
}

void TdmPesticiderAktivstof::ShowUnit(const Variant& unit) {
    // The unit is written into digit positions 3 to 4 of the tag, so values outside 0 to 99 have
    // no room and leave the tags unchanged.
    if (unit.IsNull() || unit.AsInt() < 0 || unit.AsInt() > 99) {
        return;
    }
    for (const char* q : kQuantities) {
        TField& f = Detail.cds.FieldByName(q);
        int32_t tag = f.Tag;
        SetDecimalDigit(tag, 3, 4, int(unit.AsInt()));
        f.Tag = tag;
    }
}

void TdmPesticiderAktivstof::ReadFarmArea() {
    // Reopening the index totals recomputes them first.
    farmArea_ = 0;
    TClientDataSet& k = index_.cdsPesticiderBehandlingsindexKons;
    // The totals are left open or closed as they were found, as another user of the index area may
    // be showing them.
    const bool wasOpen = k.Active();
    k.Close();
    k.Open();
    // With no totals the area stays at the 0 set above, and ComputeKons then gives 0 per hectare.
    if (!k.IsEmpty()) {
        farmArea_ = Num(k.FieldByName("f_pbk_samlet_areal_bedrift_ha"));
    }
    if (!wasOpen) {
        k.Close();
    }
}

void TdmPesticiderAktivstof::actBeregnMaengder() {
    TClientDataSet& d = Detail.cds;
    // Fields can be written just while a line is being edited or inserted; in other states the
    // stored figure is left alone.
    if (d.State() != TDataSetState::dsEdit && d.State() != TDataSetState::dsInsert) {
        return;
    }
    // Bought plus opening stocks, less closing stocks and use elsewhere: 10 + 2 + 5 - 1 - 3 - 2 =
    // 11. The result is not limited at 0, so closing stocks that are too high show as a negative
    // use.
    d.FieldByName("f_pad_forbrugt_paa_bedrift")
        .SetAsFloat(Num(d.FieldByName("f_pad_maengde")) + Num(d.FieldByName("f_pad_start_jordbeholdning")) +
                    Num(d.FieldByName("f_pad_start_beholdning")) - Num(d.FieldByName("f_pad_slut_jordbeholdning")) -
                    Num(d.FieldByName("f_pad_slut_beheholdning")) - Num(d.FieldByName("f_pad_anvendt_udenfor_bedrift")));
}

void TdmPesticiderAktivstof::actCheckFelter() {
    TClientDataSet& d = Detail.cds;
    if (!d.Active()) {
        return;
    }
    // These are the five quantities tagged 101 in the constructor. Use outside the farm is not
    // among them, so it does not satisfy the check.
    RequireOneOfFive(d.FieldByName("f_pad_start_beholdning"), d.FieldByName("f_pad_slut_beheholdning"),
                     d.FieldByName("f_pad_start_jordbeholdning"), d.FieldByName("f_pad_maengde"),
                     d.FieldByName("f_pad_slut_jordbeholdning"));
}

// Makes the same balance as actBeregnMaengder, but over all the lines and in grams. A balance of
// 2000 g gives 2 kg, and on 40 ha 0.05 kg per ha; without an area the average is 0 instead of a
// division by zero.
TKonsFigures TdmPesticiderAktivstof::ComputeKons() {
    const double grams = AggregateOrZero("agMaengde") + AggregateOrZero("agStartJordbeholdning") +
                         AggregateOrZero("agStartBeholdning") - AggregateOrZero("agSlutJordbeholdning") -
                         AggregateOrZero("agSlutBeholdning") - AggregateOrZero("agAnvendtUdenforBedriften");
    const double kg = grams / 1000;
    return {{"f_pak_kg_aktivstof_ialt", Figure("f_pak_kg_aktivstof_ialt", Variant::Float(kg))},
            {"f_pak_kg_aktivstof_gns_pr_ha",
             Figure("f_pak_kg_aktivstof_gns_pr_ha", Variant::Float(farmArea_ > 0 ? kg / farmArea_ : 0.0))}};
}

// Clears the link to the source lines and deletes nothing: lines and quantities stay, but
// HentBeholdninger no longer recognises them as carried.
void TdmPesticiderAktivstof::SletBeholdningerPeriode(int periodeId) {
    qrySletBeholdningerPeriode.ParamByName("par_per_id").SetAsInteger(periodeId);
    qrySletBeholdningerPeriode.ExecSQL();
}

void TdmPesticiderAktivstof::HentBeholdninger(int periodeId, int forrigePeriodeId) {
    // Stocks are carried as they stand: 2.6 stays 2.6, and 0.4 is a stock too.
    TClientDataSet& detail = Detail.cds;
    TClientDataSet& previous = PesticiderAktivstofBeholdninger.cds;
    TClientDataSet& carried = PesticiderAktivstofUdvalgtRecord.cds;
    // Unsaved edits are stored first, because the work below goes to the table past Detail, which
    // is read again at the end. If a line is refused, it stops before anything is carried.
    if (detail.Active() && detail.ChangeCount() > 0 && detail.ApplyUpdates(0) > 0) {
        throw EDatabaseError("Linjen kunne ikke gemmes");
    }
    previous.Close();
    previous.Params.ParamByName("par_per_id").SetAsInteger(forrigePeriodeId);
    previous.Open();
    auto apply = [](TClientDataSet& c) {
        // No error is tolerated, and a change left pending counts as a failure too; the exception
        // breaks off the whole transaction.
        if (c.ApplyUpdates(0) > 0 || c.ChangeCount() > 0) {
            throw EDatabaseError("Den overførte beholdning kunne ikke gemmes");
        }
    };
    // The balance is repeated here because actBeregnMaengder works on Detail, and the handlers
    // wired to Detail's fields do not run for this dataset.
    auto use = [](TDataSet& line) {
        line.FieldByName("f_pad_forbrugt_paa_bedrift")
            .SetAsFloat(Num(line.FieldByName("f_pad_maengde")) + Num(line.FieldByName("f_pad_start_jordbeholdning")) +
                        Num(line.FieldByName("f_pad_start_beholdning")) -
                        Num(line.FieldByName("f_pad_slut_jordbeholdning")) -
                        Num(line.FieldByName("f_pad_slut_beheholdning")) -
                        Num(line.FieldByName("f_pad_anvendt_udenfor_bedrift")));
    };
    try {
        // One transaction covers all the source lines, so a failure halfway does not leave a
        // period with part of its stocks carried.
        InTransaction(db_, [&] {
            for (previous.First(); !previous.Eof(); previous.Next()) {
                const int64_t fromId = previous.FieldByName("f_pad_id").AsInteger();
                const double store = Num(previous.FieldByName("f_pad_slut_beheholdning"));
                const double field = Num(previous.FieldByName("f_pad_slut_jordbeholdning"));
                const bool held = store > 0 || field > 0;
                // The parameters change with each source line, so the dataset is closed and opened
                // again for each.
                carried.Close();
                carried.Params.ParamByName("par_opr_id").SetAsInteger(fromId);
                carried.Params.ParamByName("par_per_id").SetAsInteger(periodeId);
                carried.Open();
                auto copy = [&](TDataSet& line) {
                    for (const char* f : {"f_pad_niveau", "f_pad_spr_id", "f_pad_enhed"}) {
                        line.FieldByName(f).SetValue(previous.FieldByName(f).Value());
                    }
                };
                // A line carried earlier is updated, not added again, so a repeated run makes no
                // duplicates and keeps the quantities the user has since entered.
                if (!carried.IsEmpty()) {
                    for (carried.First(); !carried.Eof(); carried.Next()) {
                        carried.Edit();
                        copy(carried);
                        if (held) {
                            carried.FieldByName("f_pad_start_beholdning").SetAsFloat(store);
                            carried.FieldByName("f_pad_start_jordbeholdning").SetAsFloat(field);
                        } else {
                            // With nothing left in the source, the opening stocks become NULL and
                            // not 0, and the link is cut. The line itself stays, as it may hold
                            // other quantities.
                            carried.FieldByName("f_pad_start_beholdning").Clear();
                            carried.FieldByName("f_pad_start_jordbeholdning").Clear();
                            carried.FieldByName("f_pad_opr_id").SetAsInteger(0);
                        }
                        use(carried);
                        carried.Post();
                        apply(carried);
                    }
                } else if (held) {
                    // A new line is made only when there is a stock to carry; an empty source line
                    // leaves no trace in the new period.
                    carried.Append();
                    carried.FieldByName("f_pad_per_id").SetAsInteger(periodeId);
                    copy(carried);
                    carried.FieldByName("f_pad_start_beholdning").SetAsFloat(store);
                    carried.FieldByName("f_pad_start_jordbeholdning").SetAsFloat(field);
                    // This link is what lets the next run find the line and update it.
                    carried.FieldByName("f_pad_opr_id").SetAsInteger(fromId);
                    use(carried);
                    carried.Post();
                    apply(carried);
                }
                carried.Close();
            }
        });
    } catch (...) {
        for (TClientDataSet* c : {&carried, &previous}) {
            try {
                // Pending changes are dropped before closing, so a refused line does not linger in
                // the dataset until the next run.
                c->CancelUpdates();
                c->Close();
            } catch (...) {
                // Closing on the way out never hides the first error.
            }
        }
        // Passes on the first exception, since those raised while closing were caught and ended
        // inside the loop.
        throw;
    }
    previous.Close();
    if (detail.Active()) {
        // Detail still holds the records it read before the carrying, so it is read again to show
        // the new opening stocks.
        detail.Refresh();
    }
}

} // namespace kv
