// The feed areas' shared parts.
#include "evledger/registration/feed_lines.h"

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/shell/field_rules.h"
#include "evledger/shell/field_tags.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Holds what the feed areas have in common: lookup columns and keys, checks on the current line,
// conversion between units, and the transfer of stocks from one period to the next. The setup
// methods add fields and wrap handlers already on the data set, calling the earlier one first, so
// those must exist before. While editing, a field's handler writes its related fields only where
// they differ, which ends the chain, and mostly rests while Restoring() holds. Carry, CutLinks and
// TakeOver instead change the tables directly with SQL.
bool Differs(const TField& f, const Variant& v) {
    return !SameValue(f.Value(), v);
}

} // namespace

// The order is a contract: Fed and AddContentForms pair other lists with it by position, and
// positions 5 and 6 are the contents given in mg.
const std::vector<std::string>& NutrientSymbols() {
    static const std::vector<std::string> s{"n", "p", "k", "mg", "s", "cu", "zn"};
    return s;
}

// An empty feedColumn means the usual name built from the tag. The columns listed for feeds_ are
// the norm figures a feed line can draw on.
TFeedArea::TFeedArea(TDAODatabase& db, TEvSession& session, const std::string& area, TdmNormerHusdyr& husdyr,
                     TdmNormerAndet& andet, const std::string& tag, int goodsGroup,
                     const std::string& feedColumn)
    : TRegistrationArea(db, session, area), husdyr_(&husdyr), andet_(andet), tag_(tag),
      goodsGroup_(goodsGroup), feedColumn_(feedColumn.empty() ? "f_" + tag + "_fdm_id" : feedColumn),
      feeds_("f_fdm_id", "f_fdm_niv_id",
             {"f_fdm_toerstof_pct", "f_fdm_kg_ts_pr_fe", "f_fdm_protein_gr_pr_kg_ts", "f_fdm_gr_p_pr_kg_ts",
              "f_fdm_gr_k_pr_kg_ts", "f_fdm_gr_mg_pr_kg_ts", "f_fdm_gr_s_pr_kg_ts", "f_fdm_mg_cu_pr_kg_ts",
              "f_fdm_mg_zn_pr_kg_ts"}) {}

// For an area without feed norms: husdyr_ is null, so AddFeedColumns, AddFeedKeys and
// LoadFeedNorms, which lead to its use, must not be called on it.
TFeedArea::TFeedArea(TDAODatabase& db, TEvSession& session, const std::string& area, TdmNormerAndet& andet,
                     const std::string& tag, int goodsGroup)
    : TRegistrationArea(db, session, area), husdyr_(nullptr), andet_(andet), tag_(tag),
      goodsGroup_(goodsGroup), feeds_("f_fdm_id", "f_fdm_niv_id", {}) {}

// Both lookups hang on the same key column, so choosing a feed also settles the lot shown.
// nameSecond places the typed name between them instead of after them.
void TFeedArea::AddFeedColumns(int nameTag, bool nameSecond) {
    TClientDataSet& d = Detail.cds;
    TField& feed = Design(d.AddField<TStringField>("lf_" + tag_ + "_fodermiddel", 100, TFieldKind::fkLookup),
                          "Fodermiddel (vælg)", 200, "", 10011);
    feed.LookupDataSet = &husdyr_->NormFodermiddel.cds;
    feed.LookupKeyFields = "f_fdm_id";
    feed.LookupResultField = "f_fdm_fodermiddel";
    feed.KeyFields = feedColumn_;
    auto name = [&] {
        TField& f = Design(d.AddField<TStringField>("f_" + tag_ + "_ukendt_foderblanding", 150),
                           "Fodermiddel (skriv)", 150, "", nameTag);
        f.ConstraintErrorMessage = "Du har ikke angivet et ukendt fodermiddel.";
    };
    if (nameSecond) {
        name();
    }
    TField& lot = Design(d.AddField<TStringField>("lf_" + tag_ + "_kode_parti", 60, TFieldKind::fkLookup),
                         "Kode-parti", 70, "", 11);
    lot.LookupDataSet = &husdyr_->NormFodermiddel.cds;
    lot.LookupKeyFields = "f_fdm_id";
    lot.LookupResultField = "cf_fdm_kode_parti";
    lot.KeyFields = feedColumn_;
    if (!nameSecond) {
        name();
    }
}

// Needs AddKeyAndPeriod to run first, since the handlers wrapped below are called without a check
// that one is set.
void TFeedArea::AddFeedKeys(bool withLink) {
    TClientDataSet& d = Detail.cds;
    AddKeyAndPeriod(d, tag_);
    TField& feed = d.AddField<TIntegerField>(feedColumn_);
    feed.DisplayLabel = "Fodermiddel ID";
    feed.Visible = false;
    feed.Required = true;
    feed.ConstraintErrorMessage = "Der er ikke valgt fodermiddel";
    Design(d.AddField<TIntegerField>("f_" + tag_ + "_niveau"), "Niveau", 10, "", 10000).Visible = false;
    if (withLink) {
        TField& link = d.AddField<TIntegerField>("f_" + tag_ + "_opr_id");
        link.DisplayLabel = "Oprindelig ID";
        link.Visible = false;
        auto newRecord = d.OnNewRecord;
        d.OnNewRecord = [this, newRecord](TDataSet& ds) {
            newRecord(ds);
            // 0 means the line was not carried from an earlier period; Carry looks for lines by
            // the source id in this column.
            ds.FieldByName("f_" + tag_ + "_opr_id").SetAsInteger(0);
        };
    }
    auto opening = d.BeforeOpen;
    // The norms are loaded before the lines open, so the lookup columns have rows to find their
    // names in.
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        LoadFeedNorms();
    };
    auto closing = d.BeforeClose;
    d.BeforeClose = [this, closing](TDataSet& ds) {
        // Checked because LoadFeedNorms or another user of the same data set may already have
        // closed it.
        if (husdyr_->NormFodermiddel.cds.Active()) {
            husdyr_->NormFodermiddel.cds.Close();
        }
        closing(ds);
    };
}

// The goods kinds follow the sum data set: loaded before it opens and closed before it closes.
void TFeedArea::AddGoodsLookup(TClientDataSet& sum, const std::string& sumTag, const std::string& label) {
    TField& kind = Design(sum.AddField<TStringField>("lf_" + sumTag + "_varetype", 100, TFieldKind::fkLookup),
                          label, 200, "", 11);
    kind.LookupDataSet = &andet_.NormVaretype.cds;
    kind.LookupKeyFields = "f_var_id";
    kind.LookupResultField = "f_var_varetype";
    kind.KeyFields = "f_" + sumTag + "_var_id";
    auto opening = sum.BeforeOpen;
    sum.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        LoadGoodsKinds();
    };
    auto closing = sum.BeforeClose;
    sum.BeforeClose = [this, closing](TDataSet& ds) {
        if (andet_.NormVaretype.cds.Active()) {
            andet_.NormVaretype.cds.Close();
        }
        closing(ds);
    };
}

// The caller supplies the message for a missing goods kind, as the wording differs between areas
// while the rule that it is required does not.
void TFeedArea::AddGoodsKeys(TClientDataSet& sum, const std::string& sumTag,
                             const std::string& requiredMessage) {
    AddKeyAndPeriod(sum, sumTag);
    TField& kind = sum.AddField<TIntegerField>("f_" + sumTag + "_var_id");
    kind.DisplayLabel = "Varetype ID";
    kind.Visible = false;
    kind.Required = true;
    kind.ConstraintErrorMessage = requiredMessage;
    Design(sum.AddField<TIntegerField>("f_" + sumTag + "_niveau"), "Niveau", 10, "", 10000).Visible = false;
}

// Reloads from a closed state, so the filter and the session's current values apply to the rows
// fetched.
void TFeedArea::LoadFeedNorms() {
    TClientDataSet& n = husdyr_->NormFodermiddel.cds;
    if (n.Active()) {
        n.Close();
    }
    // The row -1 for a feed typed by hand is offered, lower ids are not.
    n.SetFiltered(false);
    n.SetFilter(feedFilter_);
    n.SetFiltered(true);
    feeds_.Load(husdyr_->NormFodermiddel, session_);
}

// Period and filter are set while the data set is closed; the open at the end then gives the
// current period's kinds of this area's group. For group 2 the filter reads f_var_gruppenr = 2.
void TFeedArea::LoadGoodsKinds() {
    TClientDataSet& n = andet_.NormVaretype.cds;
    if (n.Active()) {
        n.Close();
    }
    andet_.NormVaretype.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
    n.SetFiltered(false);
    n.SetFilter("f_var_gruppenr = " + std::to_string(goodsGroup_));
    n.SetFiltered(true);
    n.Open();
}

// The name can be typed only for feed -1. An empty feed counts as not typed, so a new line starts
// with the name locked.
void TFeedArea::actCheckUkendtFodermiddelLaast() {
    TClientDataSet& d = Detail.cds;
    if (!d.Active()) {
        return;
    }
    TField& name = d.FieldByName("f_" + tag_ + "_ukendt_foderblanding");
    const Variant feed = d.FieldByName(feedColumn_).Value();
    const bool typed = !feed.IsNull() && feed.AsInt() == -1;
    name.Tag = typed ? UnlockFieldTag(name.Tag) : LockFieldTag(name.Tag);
    // Required follows the lock; otherwise a line with an ordinary feed could not be posted
    // without a name the user is unable to enter.
    name.Required = typed;
}

// An empty first quantity name means the area has no rule on quantities, and the check does
// nothing.
void TFeedArea::actCheckFelter() {
    if (quantities_[0].empty()) {
        return;
    }
    TClientDataSet& d = Detail.cds;
    RequireOneOfThree(d.FieldByName(quantities_[0]), d.FieldByName(quantities_[1]),
                      d.FieldByName(quantities_[2]));
}

// AfterOpen and AfterScroll are assigned outright, so handlers placed there earlier are replaced;
// the new record handler is wrapped and kept. Call this after the keys have been added.
void TFeedArea::CheckLines(std::array<std::string, 3> quantities, bool typedName) {
    quantities_ = std::move(quantities);
    auto name = [this, typedName] {
        if (typedName) {
            actCheckUkendtFodermiddelLaast();
        }
    };
    TClientDataSet& d = Detail.cds;
    d.AfterOpen = [this, name](TDataSet&) {
        name();
        actCheckFelter();
    };
    d.AfterScroll = [this, name](TDataSet&) {
        actCheckFelter();
        name();
    };
    auto newRecord = d.OnNewRecord;
    d.OnNewRecord = [this, name, newRecord](TDataSet& ds) {
        // The earlier handler fills the new line's defaults first, so the checks judge the line as
        // the user will see it.
        newRecord(ds);
        actCheckFelter();
        name();
    };
}

// What was fed is bought plus opening stock minus closing stock: 500 + 120 - 80 = 540. The three
// lists need an entry for each symbol, in the order of NutrientSymbols. The figure is negative
// when the closing stock exceeds the rest.
TKonsFigures TFeedArea::Fed(const std::vector<int64_t>& bought, const std::vector<int64_t>& start,
                            const std::vector<int64_t>& end, const std::string& prefix) {
    TKonsFigures figures;
    for (std::size_t i = 0; i < NutrientSymbols().size(); ++i) {
        const std::string field = prefix + NutrientSymbols()[i];
        figures.push_back(
            {field, Variant::Int(KonsInteger(double(bought[i]) + double(start[i]) - double(end[i]), field))});
    }
    return figures;
}

// Makes the closing stocks of the previous period the opening stocks of this one, line by line. It
// can be run again: lines carried before are recognised by their link and updated instead of added
// twice.
void TFeedArea::Carry(const TCarry& c, int periodeId, int forrigePeriodeId) {
    // Pending edits are stored first, because the SQL below works on the table and the data set is
    // closed at the end.
    if (Detail.cds.Active() && Detail.cds.ChangeCount() > 0) {
        Detail.cds.ApplyUpdates(0);
    }
    // Each name comes with its comma in front, so the text can follow the fixed columns in both
    // the SELECT and the INSERT, and an empty list adds nothing.
    std::string cols;
    for (const std::string& col : c.copied) {
        cols += ", " + col;
    }
    TDAOQuery previous;
    previous.SetDatabase(&db_);
    previous.SetSQL("SELECT " + c.id + ", " + c.end + cols + " FROM " + c.table + " WHERE " + c.period +
                    " = :par_per_id ORDER BY " + c.id);
    previous.ParamByName("par_per_id").SetAsInteger(forrigePeriodeId);
    previous.Open();
    // Without earlier lines nothing is written, and the detail data set stays as it is.
    if (previous.IsEmpty()) {
        previous.Close();
        return;
    }
    struct TLine {
        int64_t id;
        Variant end;
        std::vector<Variant> copied;
    };
    // The source lines are copied to memory so the query can be closed before the same table is
    // written to.
    std::vector<TLine> lines;
    for (previous.First(); !previous.Eof(); previous.Next()) {
        TLine l{previous.FieldByName(c.id).AsInteger(), previous.FieldByName(c.end).Value(), {}};
        for (const std::string& col : c.copied) {
            l.copied.push_back(previous.FieldByName(col).Value());
        }
        lines.push_back(std::move(l));
    }
    previous.Close();
    // The parameters are numbered by position in c.copied. Two columns a and b give ", a = :v0, b
    // = :v1" and ", :v0, :v1".
    std::string sets, marks;
    for (std::size_t i = 0; i < c.copied.size(); ++i) {
        sets += ", " + c.copied[i] + " = :v" + std::to_string(i);
        marks += ", :v" + std::to_string(i);
    }
    InTransaction(db_, [&] {
        for (const TLine& l : lines) {
            // An empty closing stock or one below the minimum is not carried.
            const bool stock = !l.end.IsNull() && l.end.AsFloat() >= c.minimum;
            // Looks in the receiving period for a line already linked to this source; the answer
            // decides between update and insert.
            TDAOQuery carried;
            carried.SetDatabase(&db_);
            carried.SetSQL("SELECT COUNT(*) FROM " + c.table + " WHERE " + c.link + " = :par_opr_id AND " +
                           c.period + " = :par_per_id");
            carried.ParamByName("par_opr_id").SetAsInteger(l.id);
            carried.ParamByName("par_per_id").SetAsInteger(periodeId);
            carried.Open();
            const bool exists = carried.Fields(0).AsInteger() > 0;
            carried.Close();
            TDAOQuery write;
            write.SetDatabase(&db_);
            if (exists) {
                // A line whose source has no stock left keeps its item and contents, not the link.
                write.SetSQL("UPDATE " + c.table + " SET " + c.start + " = :par_start, " + c.link +
                             " = :par_link" + sets + " WHERE " + c.link + " = :par_opr_id AND " + c.period +
                             " = :par_per_id");
                // With no stock left the opening quantity is emptied, so a figure from an earlier
                // run does not remain.
                write.ParamByName("par_start").Value = stock ? l.end : Variant();
                // Once the link is 0 a later run no longer finds this line; if the source has
                // stock again by then, a new line is inserted.
                write.ParamByName("par_link").SetAsInteger(stock ? l.id : 0);
                write.ParamByName("par_opr_id").SetAsInteger(l.id);
            } else if (stock) {
                write.SetSQL("INSERT INTO " + c.table + " (" + c.period + ", " + c.start + ", " + c.link +
                             cols + ") VALUES (:par_per_id, :par_start, :par_link" + marks + ")");
                write.ParamByName("par_start").Value = l.end;
                write.ParamByName("par_link").SetAsInteger(l.id);
            } else {
                // Neither carried before nor in stock, so there is nothing to write.
                continue;
            }
            // The period and the copied columns appear in both statements and are bound once here;
            // the parameters found in just one are bound in its branch.
            write.ParamByName("par_per_id").SetAsInteger(periodeId);
            for (std::size_t i = 0; i < c.copied.size(); ++i) {
                write.ParamByName("v" + std::to_string(i)).Value = l.copied[i];
            }
            write.ExecSQL();
        }
    });
    // The open data set still holds the rows from before; closing it makes the next open read what
    // was written. Reopening is left to the caller.
    if (Detail.cds.Active()) {
        Detail.cds.Close();
    }
}

// Records what Carry and CutLinks need, with id, period and link columns named from the tag. The
// values are positional and must follow the member order of TCarry. The contents are copied along
// with the other columns.
void TFeedArea::CarryStocks(const std::string& table, const std::string& end, const std::string& start,
                            std::vector<std::string> copied, std::span<const char* const> contents) {
    copied.insert(copied.end(), contents.begin(), contents.end());
    carry_ = {table, "f_" + tag_ + "_id", "f_" + tag_ + "_per_id", "f_" + tag_ + "_opr_id", end,
              start, std::move(copied)};
}

// periodeId receives the stocks and forrigePeriodeId supplies them. Areas that keep no stocks
// ignore the call.
void TFeedArea::HentBeholdninger(int periodeId, int forrigePeriodeId) {
    if (KeepsStocks()) {
        Carry(carry_, periodeId, forrigePeriodeId);
    }
}

// The lines and their opening quantities stay; only the links to their sources are set to 0, so a
// later carry treats them as entered by hand.
void TFeedArea::SletBeholdningerPeriode(int periodeId) {
    if (KeepsStocks()) {
        CutLinks(carry_.table, carry_.link, carry_.period, periodeId);
    }
}

void TFeedArea::CutLinks(const std::string& table, const std::string& link, const std::string& period,
                         int periodeId) {
    TDAOQuery q;
    q.SetDatabase(&db_);
    q.SetSQL("UPDATE " + table + " SET " + link + " = 0 WHERE " + period + " = :par_per_id");
    q.ParamByName("par_per_id").SetAsInteger(periodeId);
    q.ExecSQL();
}

// The reference points into the row, or to a shared empty value when the column is absent, so it
// must not be used after the row is gone. Names are compared exactly, including case.
const Variant& TFeedArea::Column(const TRow& row, const std::string& column) {
    for (const auto& [name, value] : row) {
        if (name == column) {
            return value;
        }
    }
    static const Variant none;
    return none;
}

// Names and markers are built in the same loop and so stay paired. The row needs at least one
// column to give valid SQL; values are bound, names are joined into the text.
void TFeedArea::InsertRow(const std::string& table, const TRow& row) {
    std::string cols, marks;
    for (std::size_t i = 0; i < row.size(); ++i) {
        cols += (i ? ", " : "") + row[i].first;
        marks += (i ? ", :v" : ":v") + std::to_string(i);
    }
    TDAOQuery q;
    q.SetDatabase(&db_);
    q.SetSQL("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")");
    for (std::size_t i = 0; i < row.size(); ++i) {
        q.ParamByName("v" + std::to_string(i)).Value = row[i].second;
    }
    q.ExecSQL();
}

// The SQL must contain the parameter :par_per_id, which gets the current period. Rows and columns
// keep the order of the query, and Column finds values by the names the query returned.
std::vector<TFeedArea::TRow> TFeedArea::PeriodRows(const std::string& sql) {
    TDAOQuery q;
    q.SetDatabase(&db_);
    q.SetSQL(sql);
    q.ParamByName("par_per_id").SetAsInteger(session_.CurrentPeriodId);
    q.Open();
    std::vector<TRow> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        TRow r;
        for (int i = 0; i < q.FieldCount(); ++i) {
            r.emplace_back(q.Fields(i).FieldName(), q.Fields(i).Value());
        }
        rows.push_back(std::move(r));
    }
    q.Close();
    return rows;
}

// Replaces the period's lines and sums with those the rows callback writes. It returns true only
// when the replacement went through; a refusal, a missing question dialog or a failure gives
// false.
bool TFeedArea::TakeOver(const std::string& question, TEvChain& sum, const std::string& detailTable,
                         const std::string& detailPeriod, const std::string& sumTable,
                         const std::string& sumPeriod, const std::function<void()>& rows) {
    if (!session_.Dialogs.Question || !session_.Dialogs.Question(question)) {
        return false;
    }
    TClientDataSet* lines[] = {&Detail.cds, &sum.cds};
    // Noted before anything is closed, since both the failure path and the success path go back to
    // it.
    const bool wasOpen[] = {Detail.cds.Active(), sum.cds.Active()};
    try {
        // Whatever is pending is stored first, as any close would.
        for (TClientDataSet* c : lines) {
            if (c->Active()) {
                c->Close();
            }
        }
        // Deleting, writing and recomputing form one transaction, so an error in the middle does
        // not leave the period without its old lines. The totals come last because they are
        // computed from the new rows.
        InTransaction(db_, [&] {
            for (const auto& [table, period] :
                 {std::pair{detailTable, detailPeriod}, {sumTable, sumPeriod}}) {
                TDAOQuery q;
                q.SetDatabase(&db_);
                q.SetSQL("DELETE FROM " + table + " WHERE " + period + " = :par_per_id");
                q.ParamByName("par_per_id").SetAsInteger(session_.CurrentPeriodId);
                q.ExecSQL();
            }
            rows();
            actUpdateKons();
        });
    } catch (const std::exception&) {
        for (TClientDataSet* c : lines) {
            try {
                if (c->Active()) {
                    // Drops pending changes first; otherwise closing would try to store them
                    // against the old rows now back in place.
                    c->CancelUpdates();
                    c->Close();
                }
            } catch (...) {
                // The earlier lines are read again below.
            }
        }
        // Each data set is reopened in its own try block, so a failure in one does not keep the
        // other from showing its lines.
        for (int i = 0; i < 2; ++i) {
            try {
                if (wasOpen[i]) {
                    lines[i]->Open();
                }
            } catch (...) {
                // The page shows what it can.
            }
        }
        try {
            if (Kons.cds.Active()) {
                Kons.cds.CancelUpdates();
                Kons.cds.Refresh();
            }
        } catch (...) {
            // The totals on file are the old ones; the page shows them when it reads again.
        }
        session_.Dialogs.Inform("Der blev ikke overført data");
        return false;
    }
    // Recomputing may have opened data sets that were closed when the call came; they are closed
    // again.
    for (int i = 0; i < 2; ++i) {
        if (!wasOpen[i] && lines[i]->Active()) {
            lines[i]->Close();
        }
    }
    return true;
}

// Ties the five units of one amount together with kg as the hub: FE sets kg, and kg sets the
// others. At 1.2 kg per FE, 100 FE gives 120 kg, 1.2 hkg and 0.12 ton. The handlers copy the
// struct, so its field pointers must stay valid while the data set is in use.
void TFeedArea::AddFeAmount(const TFeAmount& a) {
    feAmounts_.push_back(a);
    auto perFe = [this]() -> TField& { return Detail.cds.FieldByName(perFeField_); };
    // D converts kg to FE when it is not 0 (with perFeMustRound_: when it rounds to other than 0).
    auto usable = [this, perFe] {
        // With perFeMustRound_ a factor of 0.4 is not usable, as it rounds to 0, while 1.2 is.
        return !perFe().IsNull() &&
               (perFeMustRound_ ? Round(perFe().AsFloat()) != 0 : perFe().AsFloat() != 0);
    };
    a.fe->OnChange = [this, a, perFe, usable](TField& fe) {
        if (!Restoring()) {
            if (fe.IsNull()) {
                a.kg->Clear();
            } else if (usable() && (a.kg->IsNull() ||
                                    fe.AsFloat() != double(Round(a.kg->AsFloat() / perFe().AsFloat())))) {
                // Reached only if the present kg does not already round to these FE. A typed 125
                // kg at 1.2 kg per FE gives 104 FE and remains 125; without the test it would turn
                // into 124.8.
                a.kg->SetAsFloat(fe.AsFloat() * perFe().AsFloat());
            }
        }
        // Runs also while values are being restored and after a clear, so the derived class hears
        // of each FE change.
        QuantityChanged(fe);
    };
    a.kg->OnChange = [this, a, perFe, usable](TField& kg) {
        if (Restoring()) {
            return;
        }
        if (kg.IsNull()) {
            for (TField* u : {a.fe, a.ae, a.hkg, a.ton}) {
                SetIfDiffers(*u, Variant());
            }
            return;
        }
        // Without a usable factor the FE stay as they are, but hkg and ton below still follow the
        // kg.
        if (usable()) {
            const Variant fe = Variant::Int(Round(kg.AsFloat() / perFe().AsFloat()));
            SetIfDiffers(*a.fe, fe);
        }
        SetIfDiffers(*a.ae, a.fe->Value());
        // Compares in kg, the way the hkg handler calculates, so a typed hkg that produced this kg
        // is not written over.
        if (a.hkg->IsNull() || kg.AsFloat() != a.hkg->AsFloat() * 100) {
            a.hkg->SetAsFloat(kg.AsFloat() / 100);
        }
        if (a.ton->IsNull() || kg.AsFloat() != a.ton->AsFloat() * 1000) {
            a.ton->SetAsFloat(kg.AsFloat() / 1000);
        }
    };
    // Clearing any unit clears the stored FE and every unit of the amount with it.
    auto cleared = [a] {
        // Starts with the field that drives the rest: FE for a bought amount, kg otherwise. The
        // loop after it empties whatever the handlers did not reach.
        if (a.bought) {
            a.fe->Clear();
        } else {
            a.kg->Clear();
        }
        for (TField* u : {a.fe, a.kg, a.ae, a.hkg, a.ton}) {
            SetIfDiffers(*u, Variant());
        }
    };
    a.ae->OnChange = [this, a, perFe, cleared](TField& ae) {
        if (Restoring()) {
            return;
        }
        if (ae.IsNull()) {
            cleared();
        } else if (!perFe().IsNull() && Differs(*a.fe, ae.Value())) {
            a.fe->SetValue(ae.Value());
        }
    };
    for (const auto& [unit, factor] : {std::pair{a.hkg, 100.0}, {a.ton, 1000.0}}) {
        // The handler keeps its own copy of the factor, since the loop's pair is gone when a
        // change comes.
        const double k = factor;
        unit->OnChange = [this, a, perFe, cleared, k](TField& u) {
            if (Restoring()) {
                return;
            }
            if (u.IsNull()) {
                cleared();
            } else if (!perFe().IsNull() && (a.kg->IsNull() || a.kg->AsFloat() != u.AsFloat() * k)) {
                a.kg->SetAsFloat(u.AsFloat() * k);
            }
        };
    }
}

// Unlike AddFeAmount this does no conversion: the three fields hold the same value, and kg passes
// a change in one twin on to the other. Equal values are not written again, which stops the
// handlers from calling each other forever.
void TFeedArea::WireKgTwins(TField& kg, TField& hkg, TField& ton, bool checkQuantities) {
    kg.OnChange = [this, &hkg, &ton, checkQuantities](TField& f) {
        for (TField* t : {&hkg, &ton}) {
            if (!Restoring() && !SameValue(t->Value(), f.Value())) {
                t->SetValue(f.Value());
            }
        }
        // Also while a refused line is put back: its quantities decide what it requires.
        if (checkQuantities) {
            actCheckFelter();
        }
    };
    for (TField* t : {&hkg, &ton}) {
        t->OnChange = [this, &kg](TField& f) {
            if (!Restoring() && !SameValue(kg.Value(), f.Value())) {
                kg.SetValue(f.Value());
            }
        };
    }
}

// Adds three columns for each of the seven contents and returns them grouped in the form
// TFeedContents takes. Both spans must have seven names in the order of NutrientSymbols, because
// captions, formats and units are chosen by position.
std::vector<TFeedContent> TFeedArea::AddContentForms(std::span<const char* const> perKgDm,
                                                     std::span<const char* const> perKgProduct,
                                                     const std::string& pctCaption, int mgWidth) {
    TClientDataSet& d = Detail.cds;
    const char* const captions[] = {"Protein", "P", "K", "Mg", "S", "Cu", "Zn"};
    auto format = [](std::size_t i) { return i == 0 ? "###0,#" : i >= 5 ? "#####0,#" : "##0,#"; };
    for (std::size_t i = 0; i < 7; ++i) {
        Design(d.AddField<TFloatField>(perKgDm[i]),
               std::string(i >= 5 ? "Indhold, mg pr kg TS|" : "Indhold, g pr kg TS|") + captions[i], 55,
               format(i), 1);
    }
    for (std::size_t i = 0; i < 7; ++i) {
        Design(d.AddField<TFloatField>(perKgProduct[i]),
               std::string(i >= 5 ? "Indhold, mg pr kg vare|" : "Indhold, g pr kg vare|") + captions[i],
               i >= 5 ? mgWidth : 55, format(i), 1);
    }
    std::vector<TFeedContent> forms;
    for (std::size_t i = 0; i < 7; ++i) {
        // The percent column's name is built from the tag and the symbol: for i = 5 it ends in
        // _cu, and the content is marked as mg.
        const std::string pct = "f_" + tag_ + "_procent_af_vare_" + NutrientSymbols()[i];
        Design(d.AddField<TFloatField>(pct), pctCaption + captions[i], 55, "###,##", 0);
        forms.push_back({perKgDm[i], perKgProduct[i], pct, i >= 5});
    }
    return forms;
}

// Going from 1.2 to 1.5 kg per FE, 100 FE move from 120 to 150 kg. An empty factor counts as 0,
// giving 0 kg while the FE are kept.
void TFeedArea::FeAmountsFromPerFe() {
    TClientDataSet& d = Detail.cds;
    const TField& perFe = d.FieldByName(perFeField_);
    // The FE stay; every other unit follows the new dry matter. An amount not given stays empty.
    for (const TFeAmount& a : feAmounts_) {
        if (a.fe->IsNull()) {
            continue;
        }
        const double kg = a.fe->AsFloat() * (perFe.IsNull() ? 0.0 : perFe.AsFloat());
        SetIfDiffers(*a.kg, Variant::Float(kg));
        SetIfDiffers(*a.ae, a.fe->Value());
        SetIfDiffers(*a.hkg, Variant::Float(kg / 100));
        SetIfDiffers(*a.ton, Variant::Float(kg / 1000));
    }
}

// Rebuilds the other units from the stored FE alone, so the 104 FE that came from a typed 125 kg
// show as 124.8 kg here. Where the FE are empty the units are cleared rather than set to 0.
void TFeedArea::CalcFeAmounts(TDataSet& ds) {
    const TField& perFe = ds.FieldByName(perFeField_);
    const double r = perFe.IsNull() ? 0.0 : perFe.AsFloat();
    for (const TFeAmount& a : feAmounts_) {
        if (a.fe->IsNull()) {
            for (TField* u : {a.kg, a.ae, a.hkg, a.ton}) {
                u->Clear();
            }
            continue;
        }
        const double kg = a.fe->AsFloat() * r;
        a.kg->SetAsFloat(kg);
        a.ae->SetValue(a.fe->Value());
        a.hkg->SetAsFloat(kg / 100);
        a.ton->SetAsFloat(kg / 1000);
    }
}

// Links g per kg dry matter with percent, a factor of ten: 150 g is 15 %. The lists pair by
// position, so pcts needs at least as many names as grams.
void TFeedArea::WirePercentOfDm(const std::vector<std::string>& grams, const std::vector<std::string>& pcts,
                                const std::vector<std::string>& levelOnly, const std::string& level) {
    TClientDataSet& d = Detail.cds;
    for (std::size_t i = 0; i < grams.size(); ++i) {
        TField& gram = d.FieldByName(grams[i]);
        TField& pct = d.FieldByName(pcts[i]);
        gram.OnChange = [this, &pct, level](TField& g) {
            if (Restoring()) {
                return;
            }
            SetIfDiffers(pct, g.IsNull() ? Variant() : Variant::Float(g.AsFloat() / 10));
            // A changed content also sets the line's level to 3. A typed percent gets there
            // through the gram handler, so one that leaves the gram unchanged does not touch the
            // level.
            Detail.cds.FieldByName(level).SetAsInteger(3);
        };
        pct.OnChange = [this, &gram](TField& p) {
            if (!Restoring()) {
                SetIfDiffers(gram, p.IsNull() ? Variant() : Variant::Float(p.AsFloat() * 10));
            }
        };
    }
    for (const std::string& name : levelOnly) {
        // These fields have no percent twin, so their change affects only the level.
        d.FieldByName(name).OnChange = [this, level](TField&) {
            if (!Restoring()) {
                Detail.cds.FieldByName(level).SetAsInteger(3);
            }
        };
    }
}

// The same conversion for a whole record, without touching the level; an empty content gives an
// empty percent.
void TFeedArea::CalcPercentOfDm(TDataSet& ds, const std::vector<std::string>& grams,
                                const std::vector<std::string>& pcts) {
    for (std::size_t i = 0; i < grams.size(); ++i) {
        const TField& g = ds.FieldByName(grams[i]);
        ds.FieldByName(pcts[i]).SetValue(g.IsNull() ? Variant() : Variant::Float(g.AsFloat() / 10));
    }
}

} // namespace kv
