// The registration data-module pattern: lines and totals stored together, or not at all.
#include "evledger/registration/registration_area.h"

#include <algorithm>
#include <limits>

#include "evledger/registration/job_refreshes.h"
#include "evledger/shell/dataset_helpers.h"
#include "evledger/shell/period_selection.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/database_error.h"
#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv {

// Keeps a period's registration lines and its row of totals in step. The Wire methods bind the
// datasets to the session's period and lead posts and deletes of lines to Store, which computes
// the totals from the lines and writes both in one transaction. Opening the totals can run Store
// too. When a store fails, the datasets are set back to what the database holds and the error is
// passed on. Change stamps of the databases decide what must be read again, and storing_ keeps a
// running store from being entered a second time.
struct TRegistrationArea::TDeleteStatement {
    explicit TDeleteStatement(const std::string& name) : qry(name) {}
    TDAOQuery qry;
};

namespace {

// Closing a dataset stores what is still pending.
void ApplyOnClose(TDataSet& ds) {
    auto& cds = static_cast<TClientDataSet&>(ds);
    if (cds.ChangeCount() > 0) {
        cds.ApplyUpdates(0);
    }
}

} // namespace

// Rounds a total to 32 bits. A value that Round refuses is replaced by the largest 64-bit number,
// so it ends in the same range error. The limits are symmetric: 2147483647 and -2147483647 pass,
// -2147483648 is refused.
int32_t KonsInteger(double value, const std::string& figure) {
    int64_t r = 0;
    try {
        r = Round(value);
    } catch (const std::exception&) {
        r = std::numeric_limits<int64_t>::max();
    }
    if (r > std::numeric_limits<int32_t>::max() || r < -std::numeric_limits<int32_t>::max()) {
        throw ERangeError("Totalen " + figure + " er for stor til at blive gemt");
    }
    return static_cast<int32_t>(r);
}

TField& Design(TField& field, const std::string& label, int width, const std::string& format, int tag) {
    field.DisplayLabel = label;
    field.DisplayWidth = width;
    field.DisplayFormat = format;
    field.Tag = tag;
    return field;
}

void SetIfDiffers(TField& field, const Variant& value) {
    if (!SameValue(field.Value(), value)) {
        field.SetValue(value);
    }
}

void AddKeyAndPeriod(TClientDataSet& cds, const std::string& tag) {
    TField& id = cds.AddField<TAutoIncField>("f_" + tag + "_id");
    id.DisplayLabel = "ID";
    // CaptureLine relies on pfInKey to leave the key out of the values it saves.
    id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    id.Visible = false;
    TField& per = cds.AddField<TIntegerField>("f_" + tag + "_per_id");
    per.DisplayLabel = "Periode ID";
    per.Visible = false;
}

void AddAggregate(TClientDataSet& cds, const std::string& name, const std::string& expression) {
    TAggregate& a = cds.Aggregates.Add();
    a.AggregateName = name;
    a.Expression = expression;
    a.Active = true;
    a.Visible = false;
    cds.SetAggregatesActive(true);
}

bool Editing(const TDataSet& ds) {
    return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}

bool EditCurrentLine(TClientDataSet& lines) {
    // A first line still being typed counts as a current line, so an empty dataset is refused only
    // when nothing is being typed.
    if (!lines.Active() || (lines.IsEmpty() && !Editing(lines))) {
        return false;
    }
    if (!Editing(lines)) {
        lines.Edit();
    }
    return true;
}

// Joins a transaction that is already open and leaves commit and rollback to the one who started
// it; otherwise it runs its own. A failure in joined work therefore undoes the outer work only if
// the exception is let through to that starter.
void InTransaction(TDAODatabase& db, const std::function<void()>& work) {
    if (db.InTransaction()) {
        work();
        return;
    }
    db.StartTransaction();
    try {
        work();
        db.Commit();
    } catch (...) {
        // A failing rollback is swallowed so that the caller gets the exception that caused it.
        try {
            db.Rollback();
        } catch (...) {
            // The connection has already given the transaction up.
        }
        throw;
    }
}

// Opens the closed datasets for the duration of work and closes just those again, last opened
// first; datasets that were open before stay open. The same closing is done when an open or work
// itself throws.
void WithOpened(std::initializer_list<TClientDataSet*> datasets, const std::function<void()>& work) {
    std::vector<TClientDataSet*> opened;
    try {
        for (TClientDataSet* c : datasets) {
            if (!c->Active()) {
                c->Open();
                opened.push_back(c);
            }
        }
        work();
    } catch (...) {
        for (auto c = opened.rbegin(); c != opened.rend(); ++c) {
            if ((*c)->Active()) {
                (*c)->Close();
            }
        }
        throw;
    }
    for (auto c = opened.rbegin(); c != opened.rend(); ++c) {
        (*c)->Close();
    }
}

TRegistrationArea::TRegistrationArea(TDAODatabase& db, TEvSession& session, const std::string& area)
    : Detail(area + "Detail"), Kons(area + "Kons"), db_(db), session_(session), area_(area) {
    for (TClientDataSet* c : {&Detail.cds, &Kons.cds}) {
        // ApplyUpdates gives back only a count, so the reason for a refusal is kept here for
        // ApplyOrRaise to put in its exception.
        c->OnReconcileError = [this](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction&) {
            lastError_ = e.what();
        };
    }
}

TRegistrationArea::~TRegistrationArea() {
    // The area's own handlers are gone with its class: a line still being typed is dropped, and
    // what was posted and not yet stored is stored as it stands.
    for (TClientDataSet* c : {&Detail.cds, &Kons.cds}) {
        StoreAsItStands(*c);
    }
}

void TRegistrationArea::StoreAsItStands(TClientDataSet& c) {
    // The handlers go first, so that nothing below can lead back into Store or into a derived
    // class that is already destroyed.
    c.AfterPost = c.AfterDelete = c.AfterOpen = c.BeforeClose = nullptr;
    c.OnCalcFields = nullptr;
    try {
        if (c.Active() && Editing(c)) {
            c.Cancel();
        }
        if (c.Active()) {
            c.ApplyUpdates(0);
        }
    } catch (...) {
        // A refused change was shown when it was posted; closing never raises.
    }
}

void TRegistrationArea::WireDetail(const std::string& table, const std::string& tag) {
    detailPer_ = "f_" + tag + "_per_id";
    Detail.Wire(db_, "SELECT * FROM " + table + " WHERE " + detailPer_ + " = :par_per_id");
    TClientDataSet& c = Detail.cds;
    c.Params.CreateParam(TFieldType::ftInteger, "par_per_id");
    c.OnNewRecord = [this](TDataSet& ds) {
        ds.FieldByName(detailPer_).SetAsInteger(session_.CurrentPeriodId);
    };
    c.BeforeOpen = [this](TDataSet&) {
        Detail.cds.Params.ParamByName("par_per_id").SetAsInteger(session_.CurrentPeriodId);
        // Records the state of the norm file these lines are read with; LinesOfCurrentPeriod
        // compares it later to see whether they must be opened again.
        normsRead_[&Detail.cds] = NormStamp();
    };
    c.BeforeClose = ApplyOnClose;
    c.AfterPost = [this](TDataSet&) { LinesAfterPost(Detail.cds); };
    c.AfterDelete = [this](TDataSet&) { LinesAfterDelete(Detail.cds); };
    AddDeleteStatement("qry" + area_ + "DetailSletPeriode", table, detailPer_);
}

void TRegistrationArea::WireSum(TEvChain& sum, const std::string& table, const std::string& tag) {
    const std::string per = "f_" + tag + "_per_id";
    sum.Wire(db_, "SELECT * FROM " + table + " WHERE " + per + " = :par_per_id");
    TClientDataSet& c = sum.cds;
    c.Params.CreateParam(TFieldType::ftInteger, "par_per_id");
    c.OnNewRecord = [this, per](TDataSet& ds) { ds.FieldByName(per).SetAsInteger(session_.CurrentPeriodId); };
    c.BeforeOpen = [this, &c](TDataSet&) {
        c.Params.ParamByName("par_per_id").SetAsInteger(session_.CurrentPeriodId);
        normsRead_[&c] = NormStamp();
    };
    c.BeforeClose = ApplyOnClose;
    c.AfterPost = [this, &c](TDataSet&) { LinesAfterPost(c); };
    c.AfterDelete = [this, &c](TDataSet&) { LinesAfterDelete(c); };
    // Sharing the Detail handler puts a refused sum line's reason in the same lastError_ that
    // ApplyOrRaise reads.
    c.OnReconcileError = Detail.cds.OnReconcileError;
    sums_.push_back(&sum);
    AddDeleteStatement("qry" + area_ + "SumSletPeriode", table, per);
}

// Detail comes first and the sums follow in wiring order, which is also the order Store applies
// them in.
std::vector<TClientDataSet*> TRegistrationArea::Lines() {
    std::vector<TClientDataSet*> lines{&Detail.cds};
    for (TEvChain* s : sums_) {
        lines.push_back(&s->cds);
    }
    return lines;
}

void TRegistrationArea::WireKons(const std::string& table, const std::string& tag,
                                 const std::string& periodColumn) {
    // Without a periodColumn the name is built from the tag, so sak gives f_sak_per_id.
    konsPer_ = periodColumn.empty() ? "f_" + tag + "_per_id" : periodColumn;
    Kons.Wire(db_, "SELECT * FROM " + table + " WHERE " + konsPer_ + " = :par_per_id");
    TClientDataSet& c = Kons.cds;
    c.Params.CreateParam(TFieldType::ftInteger, "par_per_id");
    c.OnNewRecord = [this](TDataSet& ds) { ds.FieldByName(konsPer_).SetAsInteger(session_.CurrentPeriodId); };
    c.BeforeOpen = [this](TDataSet&) {
        Kons.cds.Params.ParamByName("par_per_id").SetAsInteger(session_.CurrentPeriodId);
    };
    c.BeforeClose = ApplyOnClose;
    // Opening brings the totals up to date with the lines; a refusal is shown, the old totals stay.
    c.AfterOpen = [this](TDataSet&) {
        // A running store opens the totals itself in StageKons; without this check that opening
        // would start the recomputation again.
        if (storing_ || !RecomputeOnOpen()) {
            return;
        }
        if (TotalsUpToDateInJob(session_.CurrentPeriodId)) {
            return;
        }
        // The totals have just been read, so this stamp tells which state of the file they show.
        // KonsShowTheFile uses it to spare StageKons a second read.
        konsRead_ = db_.ChangeStamp();
        TJobRefreshes* job = session_.JobRefreshes;
        try {
            // The order matters: lines left on another period or read with older norms are opened
            // again, then open lines are brought up to the file, and only then are totals computed
            // from them.
            LinesOfCurrentPeriod(true);
            LinesAsTheFileStands();
            // Totals with no lines behind them (an upgraded or hand-edited file) are all there is
            // of the period's figures: opening a page or printing never replaces them.
            Store(true);
            if (job) {
                // Taken after Store, since a store that writes moves the stamp; an earlier one
                // would make these totals look outdated at once.
                const TDatabaseChangeStamp now = db_.ChangeStamp();
                job->Refreshed(this, session_.CurrentPeriodId, now);
                storedByJob_[session_.CurrentPeriodId] = {now, job->Norms()};
            }
        } catch (const std::exception& e) {
            session_.Dialogs.Fail(e.what());
        }
    };
    AddDeleteStatement("qry" + area_ + "KonsSletPeriode", table, konsPer_);
}

void TRegistrationArea::AddDeleteStatement(const std::string& name, const std::string& table,
                                           const std::string& periodColumn) {
    auto st = std::make_unique<TDeleteStatement>(name);
    st->qry.SetDatabase(&db_);
    // Table and column names go into the text because an SQL parameter can stand only for a value;
    // the period is bound at each run.
    st->qry.SetSQL("DELETE FROM " + table + " WHERE " + periodColumn + " = :par_per_id");
    deletes_.push_back(std::move(st));
}

std::string TRegistrationArea::LatestThreeEnds(const std::string& endParam, const std::string& memberParam) {
    return ThreeLatestEnds(endParam, memberParam);
}

void TRegistrationArea::WirePrint(TEvChain& chain, const std::string& sql, const std::string& endParam,
                                  const std::string& memberParam) {
    chain.Wire(db_, sql);
    TClientDataSet& c = chain.cds;
    c.Params.CreateParam(TFieldType::ftDateTime, endParam);
    c.Params.CreateParam(TFieldType::ftInteger, memberParam);
    // Both values are taken at each open, so a print follows the member and period end the session
    // holds at that moment.
    c.BeforeOpen = [this, &chain, endParam, memberParam](TDataSet&) {
        chain.cds.Params.ParamByName(endParam).SetAsDateTime(session_.CurrentPeriodEnd);
        chain.cds.Params.ParamByName(memberParam).SetAsInteger(session_.CurrentMemberId);
    };
    chain.ApplyAfterPost();
}

// Runs the statements in wiring order, in one transaction. It works on the tables alone and does
// not read the area's datasets again.
void TRegistrationArea::SletPeriode(int periodeId) {
    InTransaction(db_, [&] {
        for (auto& st : deletes_) {
            st->qry.ParamByName("par_per_id").SetAsInteger(periodeId);
            st->qry.ExecSQL();
        }
    });
}

Variant TRegistrationArea::AggregateValue(const TClientDataSet& lines, const std::string& name) {
    TAggregate* a = lines.Aggregates.Find(name);
    // A name that was not added as an aggregate raises instead of passing for an empty sum, which
    // would come back as null.
    if (!a) {
        throw EDatabaseError(lines.Name + ": Aggregate '" + name + "' not found");
    }
    return a->Value();
}

// Puts the current line in edit if its column has a value. False means that the dataset is closed
// or the column is null, and that nothing was touched.
bool TRegistrationArea::EditLineNaming(const std::string& column) {
    TClientDataSet& d = Detail.cds;
    if (!d.Active() || d.FieldByName(column).IsNull()) {
        return false;
    }
    if (d.State() != TDataSetState::dsEdit && d.State() != TDataSetState::dsInsert) {
        d.Edit();
    }
    return true;
}

double TRegistrationArea::AggregateOrZero(const TClientDataSet& lines, const std::string& name) {
    const Variant v = AggregateValue(lines, name);
    return v.IsNull() ? 0.0 : v.AsFloat();
}

Variant TRegistrationArea::AggregateValue(const std::string& name) const {
    return AggregateValue(Detail.cds, name);
}

double TRegistrationArea::AggregateOrZero(const std::string& name) const {
    return AggregateOrZero(Detail.cds, name);
}

// Hands the value back unchanged; the optional handler is told the field's name on the way.
Variant TRegistrationArea::Figure(const std::string& field, Variant value) {
    if (OnKonsFigure) {
        OnKonsFigure(field);
    }
    return value;
}

// Compares with the period given to the dataset when it was last opened. One that has not been
// opened yet has a null parameter and does not count as current.
bool TRegistrationArea::OfCurrentPeriod(TClientDataSet& cds) const {
    const Variant& p = cds.Params.ParamByName("par_per_id").Value;
    return !p.IsNull() && p.AsInt() == session_.CurrentPeriodId;
}

void TRegistrationArea::actUpdateKons() {
    Store();
}

// Outside a job, or with lines waiting to be stored, the totals are always recomputed. Otherwise
// it is enough that the job still counts them as fresh or that the stamps saved after this area's
// last store in a job still match.
bool TRegistrationArea::TotalsUpToDateInJob(int periodId) {
    const TJobRefreshes* job = session_.JobRefreshes;
    if (!job || LinesPending()) {
        return false;
    }
    const TDatabaseChangeStamp now = db_.ChangeStamp();
    if (job->StillFresh(this, periodId, now)) {
        return true;
    }
    const auto stored = storedByJob_.find(periodId);
    // Both stamps must match, because a changed norm can change the figures while the lines stay
    // the same.
    return stored != storedByJob_.end() && stored->second.property == now && stored->second.norms == job->Norms();
}

bool TRegistrationArea::LinesPending() {
    const std::vector<TClientDataSet*> lines = Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [](TClientDataSet* c) { return c->Active() && (Editing(*c) || c->ChangeCount() > 0); });
}

TDatabaseChangeStamp TRegistrationArea::NormStamp() const {
    const TDAODatabase* norms = session_.NormFile;
    // Without a connected norm file the stamp is a default one, so repeated readings are equal and
    // cause no reopening.
    return norms && norms->Connected() ? norms->ChangeStamp() : TDatabaseChangeStamp{};
}

// Closed datasets are left closed, as their next open takes the current period anyway. The norm
// check is skipped during a store and for a line being typed, so that new norms alone do not
// interrupt either.
void TRegistrationArea::LinesOfCurrentPeriod(bool andOfTheNormFile) {
    const TDatabaseChangeStamp norms = andOfTheNormFile ? NormStamp() : TDatabaseChangeStamp{};
    for (TClientDataSet* c : Lines()) {
        const TParam* period = c->Params.FindParam("par_per_id");
        const bool otherPeriod = period && !period->Value.IsNull() && period->Value.AsInt() != session_.CurrentPeriodId;
        // Opening reads the norm rows the lines count with (and the norm tables their look-ups use).
        const bool otherNorms = andOfTheNormFile && !storing_ && !Editing(*c) && normsRead_[c] != norms;
        if (c->Active() && (otherPeriod || otherNorms)) {
            c->Close(); // what was posted is stored first
            c->Open();
        }
    }
}

// Reads the open lines at most once for each state of the database. Datasets with a line being
// typed or a change waiting are passed over, so the refresh cannot disturb them.
void TRegistrationArea::LinesAsTheFileStands() {
    const TDatabaseChangeStamp now = db_.ChangeStamp();
    if (linesRead_ == now) {
        return;
    }
    for (TClientDataSet* c : Lines()) {
        if (c->Active() && !Editing(*c) && c->ChangeCount() == 0) {
            c->Refresh();
        }
    }
    linesRead_ = now;
}

// Reads the lines and totals again whatever the stamps say. Store runs here without
// keepTotalsWithoutLines, so totals with no lines behind them can be recomputed or removed, unlike
// when the totals are merely opened.
void TRegistrationArea::RecomputeKons() {
    LinesOfCurrentPeriod(true);
    std::vector<TClientDataSet*> all = Lines();
    all.push_back(&Kons.cds);
    for (TClientDataSet* c : all) {
        // Pending changes stay and are stored with the totals; the rest is read again.
        if (c->Active() && !Editing(*c) && c->ChangeCount() == 0) {
            c->Refresh();
        }
    }
    Store();
}

void TRegistrationArea::ApplyOrRaise(TClientDataSet& cds, const std::string& what) {
    if (cds.ChangeCount() == 0) {
        return;
    }
    // Cleared first, so that the text of an earlier refusal is not reported for this one.
    lastError_.clear();
    const int errors = cds.ApplyUpdates(0);
    // A change still waiting after the call counts as a failure even when no error was counted.
    if (errors > 0 || cds.ChangeCount() > 0) {
        throw EDatabaseError(lastError_.empty() ? what + " kunne ikke gemmes" : lastError_);
    }
}

// Stages the wanted totals in Kons and leaves applying or dropping them to WriteKons and
// KonsAsStored. The result tells the caller whether to leave Kons open afterwards.
bool TRegistrationArea::StageKons(const TKonsFigures& figures, bool remove) {
    TClientDataSet& k = Kons.cds;
    // The totals belong to the lines' period, also when the Kons dataset was left open on another.
    const Variant& linesPeriod = Detail.cds.Params.ParamByName("par_per_id").Value;
    const Variant& konsPeriod = k.Params.ParamByName("par_per_id").Value;
    if (k.Active() && Detail.cds.Active() && !linesPeriod.IsNull() && !konsPeriod.IsNull() &&
        linesPeriod.AsInt() != konsPeriod.AsInt()) {
        k.Close();
    }
    // Read after the possible close above, so totals moved from another period count as not open
    // and are closed by the caller.
    const bool wasOpen = k.Active();
    if (!wasOpen) {
        k.Open();
    } else if (k.ChangeCount() == 0 && !Editing(k) && !KonsShowTheFile()) {
        // What is compared below is the row as stored, also when another writer changed it.
        k.Refresh();
    }
    // A period has one row of totals; any more (from an older file) go with this store.
    while (k.RecordCount() > 1) {
        k.Last();
        k.Delete();
    }
    if (remove) {
        if (!k.IsEmpty()) {
            k.First();
            k.Delete();
        }
    } else {
        if (k.IsEmpty()) {
            k.Append();
        } else {
            k.First();
            k.Edit();
        }
        // A row that already holds these figures is left as it is: reopening a page or printing
        // recomputes every area, and rewriting equal rows cost a disk flush each.
        PostWhenChanged(k, [&](TDataSet& row) {
            for (const TKonsFigure& f : figures) {
                row.FieldByName(f.Field).SetValue(f.Value);
            }
        });
    }
    return wasOpen;
}

bool TRegistrationArea::KonsShowTheFile() const {
    const TDatabaseChangeStamp now = db_.ChangeStamp();
    // A negative Others rules out a match whatever konsRead_ holds, and the totals are then read
    // again.
    return now.Others >= 0 && konsRead_ == now;
}

// Store calls this inside its transaction, so a refusal raised here also undoes the lines applied
// just before.
void TRegistrationArea::WriteKons(const TKonsFigures& figures, bool remove) {
    const bool wasOpen = StageKons(figures, remove);
    ApplyOrRaise(Kons.cds, "Periodens totaler");
    if (!wasOpen) {
        Kons.cds.Close();
    }
}

// Tries the store out: if the row holds 120 and 120 is computed, staging leaves no change and the
// answer is true. With 125 there is a change, which is cancelled, and WriteKons stages it again
// under the transaction.
bool TRegistrationArea::KonsAsStored(const TKonsFigures& figures, bool remove) {
    TClientDataSet& k = Kons.cds;
    const bool wasOpen = StageKons(figures, remove);
    const bool stored = k.ChangeCount() == 0;
    if (!stored) {
        k.CancelUpdates();
    }
    if (!wasOpen) {
        k.Close();
    }
    return stored;
}

// Drops what is being typed or waiting and reads the rows again. Each dataset has its own try, so
// one that fails does not keep the others from being reset.
void TRegistrationArea::ShowDatabase() {
    std::vector<TClientDataSet*> all = Lines();
    all.insert(all.begin(), &Kons.cds);
    for (TClientDataSet* c : all) {
        try {
            if (!c->Active()) {
                continue;
            }
            if (Editing(*c)) {
                c->Cancel();
            }
            c->CancelUpdates();
            c->Refresh();
        } catch (...) {
            // The database cannot be read either; the dataset keeps what it shows.
        }
    }
}

void TRegistrationArea::Store(bool keepTotalsWithoutLines) {
    // A handler that leads back here while a store is running does nothing; the outer store
    // finishes the work.
    if (storing_) {
        return;
    }
    // The totals go into the session's period: they are computed from its lines, whichever
    // period's lines were left open.
    LinesOfCurrentPeriod(false);
    TFlag storing(storing_);
    // An area with KonsOnlyWhenOpen stores just its lines while the totals are closed: no figures
    // are computed and the totals row is not touched.
    const bool writeKons = !(KonsOnlyWhenOpen() && !Kons.cds.Active());
    // The lines this store reads first, and the totals it compares under the transaction, show
    // the file as it is when nothing was written: they need no second read.
    std::vector<TClientDataSet*> readHere;
    if (!Kons.cds.Active() || (Kons.cds.ChangeCount() == 0 && !Editing(Kons.cds))) {
        readHere.push_back(&Kons.cds); // opened or read again by WriteKons
    }
    TDatabaseChangeStamp before;
    try {
        TKonsFigures figures;
        bool remove = false;
        if (writeKons) {
            for (TClientDataSet* c : Lines()) {
                if (!c->Active()) {
                    c->Open();
                    readHere.push_back(c);
                }
            }
            const std::vector<TClientDataSet*> sources = TotalsSources();
            for (TClientDataSet* c : sources) {
                if (!c->Active()) {
                    c->Open();
                }
            }
            // all_of is true for an empty list, so an area that names no sources counts as having
            // no lines behind its totals.
            const bool noSources =
                std::all_of(sources.begin(), sources.end(), [](TClientDataSet* c) { return c->IsEmpty(); });
            if (keepTotalsWithoutLines && noSources && Kons.cds.Active() && !Kons.cds.IsEmpty()) {
                // Written without figures: only a second row of the period goes.
            } else {
                // The totals are removed only when Detail is empty and the area agrees to it. In
                // other cases they are computed, even from no lines.
                remove = Detail.cds.IsEmpty() && DeleteKonsWithoutLines();
                if (!remove) {
                    figures = ComputeKons();
                }
            }
        }
        // Taken after the reading and before any write of lines or totals, so an equal stamp
        // afterwards shows that this store wrote nothing.
        before = db_.ChangeStamp();
        // Without a change waiting on the lines or the totals, a store of the totals the file
        // already holds writes nothing and needs no write transaction (and no lock of the file).
        const bool nothingWaits =
            !LinesPending() && !(Kons.cds.Active() && (Editing(Kons.cds) || Kons.cds.ChangeCount() > 0));
        // KonsAsStored must come last in this test: it cancels all changes in Kons when the
        // figures differ, which would also lose changes that were waiting there.
        if (!nothingWaits || (writeKons && !KonsAsStored(figures, remove))) {
            InTransaction(db_, [&] {
                // Lines go before totals in the same transaction: a refused line throws before the
                // totals are written, and refused totals take the lines back with them.
                for (TClientDataSet* c : Lines()) {
                    if (c->Active()) {
                        ApplyOrRaise(*c, "Linjen");
                    }
                }
                if (writeKons) {
                    WriteKons(figures, remove);
                }
            });
        }
    } catch (...) {
        // A transaction started by this store has ended by now, so the datasets are read as they
        // were before it.
        ShowDatabase();
        throw;
    }
    const bool wroteNothing = writeKons && db_.ChangeStamp() == before;
    // Lines that showed the file before the store show it still when the store wrote nothing.
    const bool linesShowTheFile = wroteNothing && linesRead_ == before;
    std::vector<TClientDataSet*> all = Lines();
    all.push_back(&Kons.cds);
    for (TClientDataSet* c : all) {
        // When nothing was written, a list opened by this store is skipped here. After a write,
        // each open dataset without waiting changes is read again.
        const bool current = (wroteNothing && std::find(readHere.begin(), readHere.end(), c) != readHere.end()) ||
                             (linesShowTheFile && c != &Kons.cds);
        if (c->Active() && c->ChangeCount() == 0 && !current) {
            c->Refresh();
        }
    }
    // Until the stamp moves again, LinesAsTheFileStands can skip its refresh.
    linesRead_ = db_.ChangeStamp();
}

// Saves what is needed to show the line again after a failed store. A null key marks a new line
// that has no number yet. The key itself and fields that are not data, such as look-ups, are left
// out.
TRegistrationArea::TPendingLine TRegistrationArea::CaptureLine(const TClientDataSet& d) {
    TPendingLine line;
    const std::vector<const TField*> keys = d.KeyFields();
    if (!keys.empty()) {
        line.key = keys.front()->Value();
        line.insert = line.key.IsNull();
    }
    for (int i = 0; i < d.FieldCount(); ++i) {
        const TField& f = d.Fields(i);
        if (f.FieldKind() == TFieldKind::fkData && !(f.ProviderFlags & pfInKey)) {
            line.values.emplace_back(f.FieldName(), f.Value());
        }
    }
    return line;
}

void TRegistrationArea::PutBack(TClientDataSet& d, const TPendingLine& line) {
    TFlag restoring(restoring_);
    try {
        const std::vector<const TField*> keys = d.KeyFields();
        // A changed line is found by its key and edited. A new one, or one whose row is gone, is
        // appended instead. Either way it is left unposted for the user to correct.
        if (!line.insert && !keys.empty() && d.Locate(keys.front()->FieldName(), {line.key})) {
            d.Edit();
        } else {
            d.Append();
        }
        for (const auto& [name, value] : line.values) {
            // Nulls are skipped on an appended line, so that values set by OnNewRecord stay. On an
            // edited line they must be written, since the user may have cleared the field.
            if (!value.IsNull() || d.State() == TDataSetState::dsEdit) {
                d.FieldByName(name).SetValue(value);
            }
        }
    } catch (...) {
        // What cannot be put back is typed again.
    }
}

void TRegistrationArea::LinesAfterPost(TClientDataSet& lines) {
    // Must come before Store: a failing store calls ShowDatabase, which cancels the posted change,
    // and the values could no longer be read from the dataset.
    const TPendingLine line = CaptureLine(lines);
    try {
        Store();
    } catch (const std::exception& e) {
        const std::string reason = e.what();
        PutBack(lines, line);
        throw EDatabaseError(reason);
    }
}

// Nothing has to be put back after a refusal, because ShowDatabase cancels the deletion and the
// line shows again.
void TRegistrationArea::LinesAfterDelete(TClientDataSet& /*lines*/) {
    try {
        Store();
    } catch (const std::exception& e) {
        throw EDatabaseError(e.what());
    }
}

} // namespace kv
