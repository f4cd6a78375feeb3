// The shared mechanics of a norm table.
#include "evledger/norms/norm_table.h"

#include "evledger/shell/dataset_helpers.h"
#include "evledger/shell/field_rules.h"
#include "evledger/shell/field_tags.h"
#include "evledger/shell/hand_resolver.h"
#include "platform/dao/dao_database.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

const char* kNoCounter = "Der mangler en tæller for tabellen %0:s. Rækken er ikke gemt.";
const char* kNationalOnly = "Tabellen %0:s har kun landsnormer (niveau L). Rækken er ikke gemt.";
const char* kNoLevel = "Niveau skal være L eller V. Rækken er ikke gemt.";

// The pattern must contain the mark: without it find returns npos and replace throws.
std::string Fill(const char* pattern, const std::string& arg) {
    std::string s = pattern;
    const std::string mark = "%0:s";
    s.replace(s.find(mark), mark.size(), arg);
    return s;
}

// A norm column has no width of its own: the grid sizes it from its content and caption in its
// own font (a field's default width is a count of characters, which the grid would take as pixels).
TField& Labelled(TField& f, const std::string& label, int tag) {
    f.DisplayLabel = label;
    f.Tag = tag;
    f.DisplayWidth = 0;
    return f;
}

} // namespace

// Throws for the first empty field in field order, so the user gets one message at a time.
// Required fields without a message of their own are passed over.
void CheckRequiredMessages(TDataSet& ds) {
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField& f = ds.Fields(i);
        if (f.Required && !f.ConstraintErrorMessage.empty() && f.FieldKind() == TFieldKind::fkData &&
            f.IsNull()) {
            throw EDatabaseError(f.ConstraintErrorMessage);
        }
    }
}

// Links query, provider and client dataset, adds the period and level fields and hooks up the
// events. The derived table adds its columns next and ends with Finish, which supplies the key
// fields and the SQL. The three names are built from def.Stem, so those members must be
// initialised before def_ moves from def.
TNormTable::TNormTable(TDAODatabase& db, TEvSession& context, TNormTableDef def, TDataSet* levelLookup)
    : qry("qry" + def.Stem), prv("prv" + def.Stem), cds("cds" + def.Stem), db_(db), context_(context),
      def_(std::move(def)), levelLookup_(levelLookup) {
    qry.SetDatabase(&db_);
    prv.DataSet = &qry;
    prv.OnUpdateData = [this](TDataSetProvider&, TClientDataSet&) { FilterSourceOnKey(qry, cds); };
    prv.BeforeUpdateRecord = [](TDataSetProvider& p, TDataSet& source, TClientDataSet& delta,
                                TUpdateKind kind,
                                bool& applied) { ApplyUpdateRecord(p, source, delta, applied, kind); };
    cds.SetProvider(&prv);
    const bool levelled = def_.Levels != TNormLevels::None;
    cds.Tag = levelled ? 1 : 0;
    cds.ReadOnly = def_.DeclaredReadOnly;
    // These fields are created before the table's own, which makes period and level the first
    // columns of the grid.
    if (levelled) {
        const std::string& t = def_.ColumnTag;
        TField& start = Labelled(cds.AddField<TDateTimeField>("f_" + t + "_startdato"), "Periode|Fra", 10000011);
        start.ConstraintErrorMessage = def_.StartMessage;
        start.Required = def_.StartRequired;
        Labelled(cds.AddField<TDateTimeField>("f_" + t + "_slutdato"), "Periode|Til", def_.EndTag);
        if (levelLookup_) {
            TField& lf = Labelled(cds.AddField<TStringField>("lf_" + t + "_niveau", 1, TFieldKind::fkLookup),
                                  "Niveau", def_.LevelLookupTag);
            // This key field does not exist yet; Finish adds it.
            lf.KeyFields = "f_" + t + "_niv_id";
            lf.LookupDataSet = levelLookup_;
            lf.LookupKeyFields = "f_niv_id";
            lf.LookupResultField = "f_niv_niveau";
            CloseAlso.push_back(levelLookup_);
        }
    }
    // Kept as a replaceable function: BeforeOpen calls whatever OpenQuery holds at that moment.
    OpenQuery = [this] { OpenNormQuery(qry, context_.TablesPageShown); };
    cds.BeforeOpen = [this](TDataSet&) {
        OpenQuery();
        if (def_.PeriodFilter) {
            // Remembers the period the rows were read for, so that OpenForPeriod can tell whether
            // they still fit.
            readStart_ = qry.ParamByName("par_periode_startdato").Value;
            readEnd_ = qry.ParamByName("par_periode_slutdato").Value;
        }
    };
    cds.BeforeClose = [this](TDataSet&) {
        // What is still pending is stored first; a failure keeps the dataset open with it.
        if (cds.ChangeCount() > 0 && !Store()) {
            throw EDatabaseError(lastErrors_.empty() ? "Rækkerne kunne ikke gemmes" : lastErrors_.front());
        }
        // Not reached when storing fails, so the look-up datasets stay open together with the
        // table.
        CloseLookups();
    };
    cds.AfterClose = [this](TDataSet&) {
        if (def_.UnfilterAfterClose) {
            cds.SetFiltered(false);
        }
    };
    // Gathers the messages while ApplyUpdates runs. Store hands them on, and BeforeClose uses the
    // first as its exception text.
    cds.OnReconcileError = [this](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction&) {
        lastErrors_.push_back(e.what());
    };
    if (levelled) {
        cds.OnNewRecord = [this](TDataSet&) { NewRecord(); };
        // NewRecord may have unlocked the level column; giving up the new line locks it again.
        cds.BeforeCancel = [this](TDataSet&) { SetLock(); };
    }
    cds.BeforePost = [this](TDataSet&) { BeforePost(); };
}

TField& TNormTable::Str(const std::string& name, int size, const std::string& label, int tag) {
    return Labelled(cds.AddField<TStringField>(name, size), label, tag);
}

TField& TNormTable::Int(const std::string& name, const std::string& label, const std::string& format,
                        int tag) {
    TField& f = Labelled(cds.AddField<TIntegerField>(name), label, tag);
    f.DisplayFormat = format;
    return f;
}

TField& TNormTable::Real(const std::string& name, const std::string& label, const std::string& format,
                         int tag) {
    TField& f = Labelled(cds.AddField<TFloatField>(name), label, tag);
    f.DisplayFormat = format;
    return f;
}

TField& TNormTable::Bool(const std::string& name, const std::string& label, int tag) {
    return Labelled(cds.AddField<TBooleanField>(name), label, tag);
}

TField& TNormTable::Date(const std::string& name, const std::string& label, int tag) {
    return Labelled(cds.AddField<TDateTimeField>(name), label, tag);
}

// Adds the visible look-up column and puts its key field in a queue for Finish. Until Finish has
// run, the look-up has no key to work from.
TField& TNormTable::Lookup(const std::string& name, const std::string& label, const std::string& keyField,
                           TDataSet& lookup, const std::string& lookupKey, const std::string& result,
                           int size, const std::string& keyLabel, const std::string& requiredMessage, int tag,
                           TFieldType resultType) {
    TField& f = Labelled(cds.AddFieldOfType(resultType, name, size, TFieldKind::fkLookup), label, tag);
    f.KeyFields = keyField;
    f.LookupDataSet = &lookup;
    f.LookupKeyFields = lookupKey;
    f.LookupResultField = result;
    keys_.push_back({keyField, keyLabel, requiredMessage});
    return f;
}

// A type other than ftString gives a float field, and size then has no effect.
TField& TNormTable::Calc(const std::string& name, TFieldType type, const std::string& label,
                         const std::string& format, int size) {
    TField& f = type == TFieldType::ftString
                    ? static_cast<TField&>(cds.AddField<TStringField>(name, size, TFieldKind::fkInternalCalc))
                    : static_cast<TField&>(cds.AddField<TFloatField>(name, TFieldKind::fkInternalCalc));
    Labelled(f, label, 1);
    f.DisplayFormat = format;
    return f;
}

TField& TNormTable::Require(TField& field, const std::string& message) {
    field.Required = true;
    field.ConstraintErrorMessage = message;
    return field;
}

// Must come after the table's own columns have been added, since it places the hidden fields
// behind them and builds the query from the definition.
void TNormTable::Finish(bool addId) {
    // The invisible fields follow the visible ones, so that the grid's column n is field n - 1.
    for (const PendingKey& k : keys_) {
        // The first entry for a key decides its label and message. A key the table has already
        // added as a column of its own is left as it is.
        if (cds.FindField(k.name)) {
            continue; // two look-ups on one key
        }
        TField& key = cds.AddField<TIntegerField>(k.name);
        key.DisplayLabel = k.label;
        key.Visible = false;
        if (!k.message.empty()) {
            Require(key, k.message);
        }
    }
    const std::string& t = def_.ColumnTag;
    if (addId) {
        TField& id = def_.AutoNumberId ? static_cast<TField&>(cds.AddField<TAutoIncField>("f_" + t + "_id"))
                                       : static_cast<TField&>(cds.AddField<TIntegerField>("f_" + t + "_id"));
        id.DisplayLabel = def_.IdLabel;
        id.Tag = def_.IdTag;
        id.Visible = false;
        // Marks the id as the key by which a stored change finds its row.
        id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    }
    if (def_.Levels != TNormLevels::None) {
        TField& niv = cds.AddField<TIntegerField>("f_" + t + "_niv_id");
        niv.DisplayLabel = "Niveau ID";
        niv.Visible = false;
        if (def_.LevelIdRequired) {
            Require(niv, "Niveau skal udfyldes");
        }
    }
    std::string sql = "SELECT * FROM " + def_.Table;
    // Selects the rows that overlap the period. For the period 2005-01-01 to 2005-12-31, a row
    // from 2000-01-01 without an end date is included, while one that ended on 2004-12-31 is not.
    if (def_.PeriodFilter) {
        // Compared as date-times, so that a date written without its time still counts as midnight.
        sql += " WHERE datetime(f_" + t + "_startdato) <= datetime(:par_periode_slutdato) AND (datetime(f_" +
               t + "_slutdato) >= datetime(:par_periode_startdato) OR f_" + t + "_slutdato IS NULL)";
    }
    if (!def_.OrderBy.empty()) {
        sql += " ORDER BY " + def_.OrderBy;
    }
    qry.SetSQL(sql);
    qry.UpdateTable = def_.Table;
}

TField& TNormTable::IdField() const {
    return cds.FieldByName("f_" + def_.ColumnTag + "_id");
}

// Null for a table without levels, and also before Finish has added the field, so callers test the
// result.
TField* TNormTable::LevelField() const {
    return def_.Levels == TNormLevels::None ? nullptr : cds.FindField("f_" + def_.ColumnTag + "_niv_id");
}

TField* TNormTable::LevelLookupField() const {
    return def_.Levels == TNormLevels::None ? nullptr : cds.FindField("lf_" + def_.ColumnTag + "_niveau");
}

// Level 2 in tbl_norm_afgroeder gives tbl_norm_afgroeder_v, level 1 gives the name ending in _l.
// An empty string means that no counter fits the level, and BeforePost then refuses the row.
// Auto-numbered tables do not need a counter.
std::string TNormTable::CounterFor(int level) const {
    switch (def_.Levels) {
    case TNormLevels::Both:
        return level == 1 ? def_.Table + "_l" : level == 2 ? def_.Table + "_v" : std::string();
    case TNormLevels::NationalOnly:
        return level == 1 ? def_.Table + "_l" : std::string();
    case TNormLevels::None:
        return def_.AutoNumberId ? std::string() : def_.Table;
    }
    return {};
}

void TNormTable::SetPeriod(TDateTime start, TDateTime end) {
    qry.ParamByName("par_periode_startdato").SetAsDateTime(start);
    qry.ParamByName("par_periode_slutdato").SetAsDateTime(end);
}

void TNormTable::OpenForPeriod(TDateTime start, TDateTime end) {
    // Rows already read for the same period are kept. A table without a period filter does not
    // meet this condition and is read again on each call.
    if (cds.Active() && def_.PeriodFilter && SameValue(readStart_, Variant::Date(start)) &&
        SameValue(readEnd_, Variant::Date(end))) {
        return;
    }
    // Close stores pending rows first. If that fails it throws, and the old period and rows
    // remain.
    cds.Close();
    SetPeriod(start, end);
    cds.Open();
}

bool TNormTable::Store(std::vector<std::string>* errors) {
    // Emptied first because the reconcile event appends during ApplyUpdates; messages from an
    // earlier attempt would otherwise be reported again.
    lastErrors_.clear();
    const int n = cds.ApplyUpdates(0);
    if (errors) {
        *errors = lastErrors_;
    }
    return n == 0;
}

// Gives a new row its start date, either today at midnight or the present moment, and level 1 in a
// national table, otherwise 2. AfterNewRecord runs last, so a table can replace these values.
void TNormTable::NewRecord() {
    const std::string& t = def_.ColumnTag;
    cds.FieldByName("f_" + t + "_startdato").SetAsDateTime(def_.NewRowToday ? kv::Date() : Now());
    if (TField* niv = LevelField()) {
        niv->SetAsInteger(def_.Levels == TNormLevels::NationalOnly ? 1 : 2);
    }
    if (def_.ClearLockOnNew) {
        if (TField* lf = LevelLookupField()) {
            lf->Tag = UnlockFieldTag(lf->Tag);
        }
    }
    if (AfterNewRecord) {
        AfterNewRecord();
    }
}

// Concerns only tables that hold both levels; in the others the Tag is left alone.
void TNormTable::SetLock() {
    if (def_.Levels != TNormLevels::Both) {
        return;
    }
    if (TField* lf = LevelLookupField()) {
        lf->Tag = LockFieldTag(lf->Tag);
    }
}

// The checks come before the id is drawn, so a row refused by them does not use up a number. An id
// that is already set is kept, which also lets existing rows pass through unchanged.
void TNormTable::BeforePost() {
    CheckRequiredMessages(cds);
    const std::string& t = def_.ColumnTag;
    if (def_.CheckDates && def_.Levels != TNormLevels::None) {
        CheckPeriodDates(cds.FieldByName("f_" + t + "_startdato"), cds.FieldByName("f_" + t + "_slutdato"));
    }
    TField& id = IdField();
    if (id.IsNull() && !def_.AutoNumberId) {
        const TField* niv = LevelField();
        // A missing level counts as 0, which has no counter in a levelled table, so the row is
        // refused with a message about the level.
        const int level = niv && !niv->IsNull() ? static_cast<int>(niv->AsInteger()) : 0;
        const std::string counter = CounterFor(level);
        if (counter.empty()) {
            throw EDatabaseError(def_.Levels == TNormLevels::NationalOnly && level == 2
                                     ? Fill(kNationalOnly, def_.Table)
                                     : std::string(kNoLevel));
        }
        const int32_t next = NextNormId(db_, counter);
        if (next == 0) {
            // A row stored with id 0 would collide with the next such row and could not be told apart.
            throw EDatabaseError(Fill(kNoCounter, def_.Table));
        }
        id.SetAsInteger(next);
    }
    // Reached only when the row has passed. After a refusal the level column stays as it was, so
    // the user can still correct it.
    SetLock();
}

void TNormTable::CloseLookups() {
    for (TDataSet* ds : CloseAlso) {
        // The table's own dataset is skipped because it is already closing, and closing it here
        // would start BeforeClose again.
        if (ds && ds != &cds && ds->Active()) {
            ds->Close();
        }
    }
}

} // namespace kv
