// The member row, the periods and the base information of the property database.
#include "evledger/shell/grundoplysninger.h"

#include <cmath>

#include "evledger/shell/dm_ev_main.h"
#include "platform/dataset/database_error.h"
#include "platform/format_settings.h"

namespace kv {

namespace {

// Counts as "not filled in" just as null does; MemberHasMunicipality tests for both.
constexpr int MissingInteger = -2147483647;

// Periods compare by their days; a time of day never makes two dates differ.
long Day(TDateTime t) {
    // Rounds down, where a plain cast would cut towards zero: 45000.75 gives 45000, and -1.25
    // gives -2 and not -1.
    return long(std::floor(t));
}

// Null becomes 0, which the period code uses for "no period" and "no link".
int IntOf(const Variant& v) {
    return v.IsNull() ? 0 : int(v.AsInt());
}

} // namespace

// Builds the text "start - end" in the user's short date order but with dots. With '-' as
// separator, "dd-MM-yyyy" becomes "dd/MM/yyyy", and the formatter puts the separator, here set to
// '.', wherever '/' stands. A formatting failure gives an empty caption and no exception.
std::string PeriodCaption(TDateTime start, TDateTime end) {
    try {
        FormatSettings s = DefaultFormatSettings();
        std::string format = s.shortDateFormat;
        for (char& c : format) {
            if (c == s.dateSeparator) {
                c = '/';
            }
        }
        s.dateSeparator = '.';
        return FormatDateTime(format, start, s) + " - " + FormatDateTime(format, end, s);
    } catch (const std::exception&) {
        return {};
    }
}

// Builds each dataset's fields and events before anything is opened. Session ids are not read here
// but in the BeforeOpen handlers, so a later change of member or period takes effect at the next
// opening.
TdmGrundoplysninger::TdmGrundoplysninger(TdmEvMain& dm, TEvSession& session, TEvApplication* app)
    : dm_(dm), session_(session), app_(app) {
    // The lookup set that SetNormTexts falls back on when it is given nullptr. It has the two
    // fields that the lookups name, and no rows are added to it here.
    ownTexts_.AddField<TIntegerField>("f_tek_id");
    ownTexts_.AddField<TStringField>("f_tek_tekst", 50);
    ownTexts_.CreateDataSet();
    BuildMedlem();
    BuildPeriode();
    qryPeriodeTekster.SetDatabase(&dm_.dbEvEjendom);
    qryPeriodeTekster.SetSQL("SELECT * FROM tbl_periode WHERE f_per_id = :par_periode_id");
    // Binds the current period at each opening, and makes sure that the member set is open first.
    qryPeriodeTekster.BeforeOpen = [this](TDataSet&) {
        if (!cdsMedlem().Active()) {
            cdsMedlem().Open();
        }
        qryPeriodeTekster.ParamByName("par_periode_id").SetAsInteger(session_.CurrentPeriodId);
    };
    BuildBaseInformation(Hovedaktivitet, "tbl_bedrift_hovedaktivitet", "hak", "f_hak_tek_hovedaktivitet_id",
                         "lf_hak_hovedaktivitet", "Hovedaktivitet", 200);
    BuildBaseInformation(Biaktivitet, "tbl_bedrift_biaktivitet", "bak", "f_bak_tek_biaktivitet_id",
                         "lf_bak_biaktivitet", "Biaktivitet", 200);
    BuildBaseInformation(Miljoegodkendelse, "tbl_bedrift_miljoegodkendelse", "mil",
                         "f_mil_tek_miljoegodkend_id", "lf_mil_miljoegodkendelse", "Miljøgodkendelse", 200);
    BuildBaseInformation(RessourceMiljoe, "tbl_bedrift_ressource_miljoe", "res",
                         "f_res_tek_ressource_miljoe_id", "lf_res_ressource_miljoe",
                         "Ressource- og miljømæssige parametre", 250);
    TField& dummy = cdsTomDataset.AddField<TIntegerField>("lf_dummy");
    dummy.DisplayLabel = "Tom felt";
    dummy.DisplayWidth = 100;
    dummy.DisplayFormat = "#";
    dummy.Tag = 1;
    cdsTomDataset.CreateDataSet();
}

TdmGrundoplysninger::~TdmGrundoplysninger() {
    // Each set has its own try, so a failure in one does not keep the others from storing their
    // pending changes.
    for (TClientDataSet* c : {&RessourceMiljoe.cds, &Miljoegodkendelse.cds, &Biaktivitet.cds,
                              &Hovedaktivitet.cds, &Periode.cds, &Medlem.cds}) {
        try {
            if (c->Active()) {
                c->ApplyUpdates(0);
            }
        } catch (...) {
            // Closing at the end never raises; a refused change was shown when it was posted.
        }
    }
}

void TdmGrundoplysninger::BuildMedlem() {
    Medlem.Wire(dm_.dbEvEjendom, "SELECT f_med_id, f_med_kom_id FROM tbl_medlem");
    TField& kom = Medlem.cds.AddField<TIntegerField>("f_med_kom_id");
    kom.DisplayLabel = "Kommune ID";
    kom.Visible = false;
    TField& id = Medlem.cds.AddField<TAutoIncField>("f_med_id");
    // Marks the id as the key by which an update finds its row. The other chains mark their id
    // fields in the same way.
    id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    id.Visible = false;
    Medlem.ApplyAfterPost();
}

// Sets up the period set and the chain of events around it: opening binds the member and fills the
// arrays, a new record gets its defaults, posting is checked first and then stored at once.
void TdmGrundoplysninger::BuildPeriode() {
    Periode.Wire(
        dm_.dbEvEjendom,
        "SELECT f_per_id, f_per_med_id, f_per_periode_start, f_per_periode_slut, "
        "f_per_forrige_sammenh_periode, f_per_ny FROM tbl_periode WHERE f_per_med_id = :par_medlem_id "
        "ORDER BY f_per_periode_slut DESC");
    TClientDataSet& c = Periode.cds;
    c.Params.CreateParam(TFieldType::ftInteger, "par_medlem_id");
    for (const auto& [name, label] :
         {std::pair{"f_per_periode_start", "Periode|Fra"}, {"f_per_periode_slut", "Periode|Til"}}) {
        TField& f = c.AddField<TDateTimeField>(name);
        f.DisplayLabel = label;
        f.DisplayWidth = 100;
        f.DisplayFormat = "ddmmyy";
        f.Tag = 1;
    }
    for (const auto& [name, label] : {std::pair{"f_per_med_id", "Medlem ID"},
                                      {"f_per_forrige_sammenh_periode", "f_per_forrige_sammenh_periode"},
                                      {"f_per_ny", "f_per_ny"}}) {
        TField& f = c.AddField<TIntegerField>(name);
        f.DisplayLabel = label;
        f.Visible = false;
    }
    TField& id = c.AddField<TAutoIncField>("f_per_id");
    id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    id.Visible = false;
    // The unique index admits no two records with the same start and end.
    c.AddIndex("cdsPeriodeIndex", "f_per_periode_start;f_per_periode_slut", ixUnique);
    // This order overrides the descending one of the SQL. The arrays are filled by it, so
    // LatestPeriod can take the last element and NeighbourPeriod can step by one.
    c.SetIndexFieldNames("f_per_periode_start;f_per_periode_slut");
    c.BeforeOpen = [this](TDataSet&) {
        Periode.cds.Params.ParamByName("par_medlem_id").SetAsInteger(session_.CurrentMemberId);
    };
    // Methods that open the set only for a moment rely on this: the arrays are filled on opening
    // and stay filled after closing.
    c.AfterOpen = [this](TDataSet&) { LoadPeriodArrays(); };
    // The new flag 1 makes PeriodBeforePost look for an existing period with the same end date.
    // The checks are switched on again here, so code that has turned them off must not append
    // records.
    c.OnNewRecord = [this](TDataSet& ds) {
        ds.FieldByName("f_per_med_id").SetAsInteger(session_.CurrentMemberId);
        ds.FieldByName("f_per_forrige_sammenh_periode").SetAsInteger(0);
        ds.FieldByName("f_per_ny").SetAsInteger(1);
        PeriodChecksOff = false;
    };
    c.BeforePost = [this](TDataSet&) { PeriodBeforePost(); };
    c.AfterPost = [this](TDataSet&) { PeriodAfterPost(); };
    // A refused store is shown, and keeps the period dialog open.
    c.OnReconcileError = [this](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction&) {
        PeriodPostChecked = false;
        session_.Dialogs.Fail(e.what());
    };
}

// Sets up one table of base information for the current period. The field names come from the tag:
// "hak" gives f_hak_id and f_hak_per_id. The tag "mil" also gets two number columns, which must be
// in both the SELECT and the field list.
void TdmGrundoplysninger::BuildBaseInformation(TEvChain& chain, const std::string& table,
                                               const std::string& tag, const std::string& textIdField,
                                               const std::string& lookupName, const std::string& lookupLabel,
                                               int lookupWidth) {
    const std::string perField = "f_" + tag + "_per_id";
    const std::string idField = "f_" + tag + "_id";
    std::string columns = idField + ", " + perField + ", " + textIdField;
    const bool approvals = tag == "mil";
    if (approvals) {
        columns += ", f_mil_godkendt_til_antal_de, f_mil_antal_de_registr_kommune";
    }
    chain.Wire(dm_.dbEvEjendom,
               "SELECT " + columns + " FROM " + table + " WHERE " + perField + " = :par_periode_id");
    TClientDataSet& c = chain.cds;
    c.Params.CreateParam(TFieldType::ftInteger, "par_periode_id");
    // Shows the text whose f_tek_id equals the record's text id. The lookup is not a column of the
    // table, so it is absent from the SELECT.
    TField& lookup = c.AddField<TStringField>(lookupName, 50, TFieldKind::fkLookup);
    lookup.DisplayLabel = lookupLabel;
    lookup.DisplayWidth = lookupWidth;
    lookup.Tag = 1;
    lookup.LookupDataSet = texts_;
    lookup.LookupKeyFields = "f_tek_id";
    lookup.LookupResultField = "f_tek_tekst";
    lookup.KeyFields = textIdField;
    // Kept so that SetNormTexts can point the lookups at another text set later. The pointers are
    // valid as long as the dataset keeps its fields.
    lookups_.push_back(&lookup);
    if (approvals) {
        for (const auto& [name, label] :
             {std::pair{"f_mil_godkendt_til_antal_de", "Antal DE|Godkendt"},
              {"f_mil_antal_de_registr_kommune", "Antal DE|Registreret hos kommune"}}) {
            TField& f = c.AddField<TFloatField>(name);
            f.DisplayLabel = label;
            f.DisplayWidth = 150;
            f.DisplayFormat = "###0.#";
            f.Tag = 1;
        }
    }
    TField& text = c.AddField<TIntegerField>(textIdField);
    text.Visible = false;
    TField& per = c.AddField<TIntegerField>(perField);
    per.Visible = false;
    TField& id = c.AddField<TAutoIncField>(idField);
    id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    id.Visible = false;
    // The chain is captured by reference and must live as long as its dataset; the constructor
    // passes only members of this object. The next handler copies perField because that is a local
    // string.
    c.BeforeOpen = [this, &chain](TDataSet&) {
        chain.cds.Params.ParamByName("par_periode_id").SetAsInteger(session_.CurrentPeriodId);
    };
    c.OnNewRecord = [this, perField](TDataSet& ds) {
        ds.FieldByName(perField).SetAsInteger(session_.CurrentPeriodId);
    };
    chain.ApplyAfterPost();
}

// Redirects the lookups already built and sets texts_ for later ones. The caller keeps ownership
// and must pass nullptr or another set before the given one goes away.
void TdmGrundoplysninger::SetNormTexts(TClientDataSet* texts) {
    texts_ = texts ? texts : &ownTexts_;
    for (TField* f : lookups_) {
        f->LookupDataSet = texts_;
    }
}

// Copies the view into three parallel arrays, in which one index means one period. Null dates and
// ids become 0. On a closed set the arrays end up empty, so this has to be called while the set is
// open.
void TdmGrundoplysninger::LoadPeriodArrays() {
    PeriodIds.clear();
    PeriodStarts.clear();
    PeriodEnds.clear();
    TClientDataSet& c = Periode.cds;
    if (!c.Active()) {
        return;
    }
    const TField& id = c.FieldByName("f_per_id");
    const TField& start = c.FieldByName("f_per_periode_start");
    const TField& end = c.FieldByName("f_per_periode_slut");
    for (const TRecord* r : c.ViewRecords()) {
        const Variant s = c.ValueOf(start, *r);
        const Variant e = c.ValueOf(end, *r);
        PeriodIds.push_back(IntOf(c.ValueOf(id, *r)));
        PeriodStarts.push_back(s.IsNull() ? 0 : s.AsDateTime());
        PeriodEnds.push_back(e.IsNull() ? 0 : e.AsDateTime());
    }
}

// Checks the order of the dates and, in mode 1, that no other period ends on the same day. A
// period may start and end on one day. A wrong order is shown to the user here and leaves msg
// empty, while a clash is only returned in msg for the caller to show.
bool TdmGrundoplysninger::CheckPeriod(int mode, std::string& msg, TDateTime start, TDateTime end,
                                      int ownId) const {
    msg.clear();
    if (Day(end) < Day(start)) {
        session_.Dialogs.Fail("Slutdato skal ligge efter startdato.");
        return false;
    }
    if (mode != 1) {
        return true;
    }
    for (std::size_t i = 0; i < PeriodIds.size(); ++i) {
        // The record's own id is skipped so that it does not clash with itself. With ownId 0, a
        // record without an id yet, it is compared with all loaded periods. Only the end dates
        // decide; the start merely selects the message.
        if ((ownId == 0 || PeriodIds[i] != ownId) && Day(PeriodEnds[i]) == Day(end)) {
            msg = Day(PeriodStarts[i]) == Day(start) ? "Denne periode findes allerede."
                                                     : "Der findes allerede en periode med denne slutdato.";
            return false;
        }
    }
    return true;
}

// Runs before a period is posted and stops the post by throwing. The flag is lowered before each
// throw, so the dialog stays open even where the exception is handled on the way.
void TdmGrundoplysninger::PeriodBeforePost() {
    PeriodPostChecked = true;
    // ConfirmPeriods turns the checks off while it rewrites the links. Otherwise the last line
    // here would overwrite the link that it has just set.
    if (PeriodChecksOff) {
        return;
    }
    TClientDataSet& c = Periode.cds;
    const Variant start = c.FieldByName("f_per_periode_start").Value();
    const Variant end = c.FieldByName("f_per_periode_slut").Value();
    if (start.IsNull() || end.IsNull()) {
        PeriodPostChecked = false;
        throw EDatabaseError("Periodens start- og slutdato skal begge udfyldes.");
    }
    std::string msg;
    if (!CheckPeriod(IntOf(c.FieldByName("f_per_ny").Value()), msg, start.AsDateTime(), end.AsDateTime(),
                     IntOf(c.FieldByName("f_per_id").Value()))) {
        PeriodPostChecked = false;
        throw EDatabaseError(msg);
    }
    // The link goes into the record being posted, so it is stored with the dates and needs no
    // second edit.
    c.FieldByName("f_per_forrige_sammenh_periode").SetAsInteger(PreviousPeriodId(start.AsDateTime()));
}

void TdmGrundoplysninger::PeriodAfterPost() {
    TClientDataSet& c = Periode.cds;
    // With -1 there is no limit on errors: refused rows stay as pending changes and are reported
    // through OnReconcileError.
    c.ApplyUpdates(-1);
    // No pending changes means that all was stored. The set is then read again, which brings in
    // the id that the database gave a new row. After a refusal it is left alone so that the user's
    // entry is not lost.
    if (c.ChangeCount() == 0) {
        c.Refresh();
    }
    if (!PeriodChecksOff) {
        LoadPeriodArrays();
    }
}

// Member 1 is set first, so it holds for an empty table, a null id and a failed read alike.
void TdmGrundoplysninger::ReadCurrentMember() {
    session_.CurrentMemberId = 1;
    try {
        TClientDataSet& c = Medlem.cds;
        if (!c.Active()) {
            c.Open();
        }
        c.First();
        if (!c.IsEmpty() && !c.FieldByName("f_med_id").IsNull()) {
            session_.CurrentMemberId = int(c.FieldByName("f_med_id").AsInteger());
        }
    } catch (const std::exception&) {
        // An unreadable member table leaves member 1, and the start goes on.
    }
}

// Gives an empty member last year's calendar year as first period: with a today in March 2024 it
// runs from 1 January to 31 December 2023. The set is closed again if it was closed on entry.
bool TdmGrundoplysninger::EnsureFirstPeriod(TDateTime today) {
    TClientDataSet& c = Periode.cds;
    const bool wasOpen = c.Active();
    if (!wasOpen) {
        c.Open();
    }
    bool made = false;
    if (c.IsEmpty()) {
        int y, m, d;
        DecodeDate(today, y, m, d);
        c.Append();
        c.FieldByName("f_per_periode_start").SetAsDateTime(EncodeDate(y - 1, 1, 1));
        c.FieldByName("f_per_periode_slut").SetAsDateTime(EncodeDate(y - 1, 12, 31));
        c.Post();
        // Post stores at once through PeriodAfterPost, so a change still pending means that the
        // database refused the row, and the result is false.
        made = c.ChangeCount() == 0;
    }
    if (!wasOpen) {
        c.Close();
    }
    return made;
}

// Takes the last array element, the period with the latest start. Opening the set, if need be, is
// what fills the arrays.
void TdmGrundoplysninger::LatestPeriod(TDateTime& start, TDateTime& end, int& periodId) {
    TClientDataSet& c = Periode.cds;
    const bool wasOpen = c.Active();
    if (!wasOpen) {
        c.Open();
    }
    if (PeriodIds.empty()) {
        periodId = 0;
        // With no periods the id is 0 and both dates lie 36500 days back, about a hundred years.
        start = end = Now() - 36500;
    } else {
        periodId = PeriodIds.back();
        start = PeriodStarts.back();
        end = PeriodEnds.back();
    }
    if (!wasOpen) {
        c.Close();
    }
}

// Finds the period with exactly these two days and returns its id, link and new flag; all three
// are 0 when there is none. It reads the records because the arrays hold neither the link nor the
// flag.
void TdmGrundoplysninger::LocatePeriod(TDateTime start, TDateTime end, int& periodId, int& prevConnected,
                                       int& newFlag) {
    periodId = prevConnected = newFlag = 0;
    TClientDataSet& c = Periode.cds;
    const bool wasOpen = c.Active();
    if (!wasOpen) {
        c.Open();
    }
    for (const TRecord* r : c.ViewRecords()) {
        const Variant s = c.ValueOf(c.FieldByName("f_per_periode_start"), *r);
        const Variant e = c.ValueOf(c.FieldByName("f_per_periode_slut"), *r);
        if (!s.IsNull() && !e.IsNull() && Day(s.AsDateTime()) == Day(start) &&
            Day(e.AsDateTime()) == Day(end)) {
            periodId = IntOf(c.ValueOf(c.FieldByName("f_per_id"), *r));
            prevConnected = IntOf(c.ValueOf(c.FieldByName("f_per_forrige_sammenh_periode"), *r));
            newFlag = IntOf(c.ValueOf(c.FieldByName("f_per_ny"), *r));
            break;
        }
    }
    if (!wasOpen) {
        c.Close();
    }
}

// Finds the period that ends the day before startDate: a start on day 45292 needs an end on day
// 45291. A gap or an overlap gives 0. If several match, the last in the arrays wins. The arrays
// must have been loaded.
int TdmGrundoplysninger::PreviousPeriodId(TDateTime startDate) const {
    int found = 0;
    for (std::size_t i = 0; i < PeriodIds.size(); ++i) {
        if (Day(PeriodEnds[i]) == Day(startDate) - 1) {
            found = PeriodIds[i];
        }
    }
    return found;
}

// Finds the current period by its dates and steps one place in the sorted arrays. At either end,
// or when the current period is not among them, the result is false and the output arguments are
// unchanged.
bool TdmGrundoplysninger::NeighbourPeriod(bool next, int& id, TDateTime& start, TDateTime& end) {
    TClientDataSet& c = Periode.cds;
    const bool wasOpen = c.Active();
    if (!wasOpen) {
        c.Open();
    }
    bool found = false;
    for (std::size_t i = 0; i < PeriodIds.size(); ++i) {
        if (Day(PeriodStarts[i]) == Day(session_.CurrentPeriodStart) &&
            Day(PeriodEnds[i]) == Day(session_.CurrentPeriodEnd)) {
            // For the first period and next false, this wraps round to a huge index. It is used
            // only after the bounds test below has passed.
            const std::size_t j = next ? i + 1 : i - 1;
            if ((next && i + 1 < PeriodIds.size()) || (!next && i > 0)) {
                id = PeriodIds[j];
                start = PeriodStarts[j];
                end = PeriodEnds[j];
                found = true;
            }
            break;
        }
    }
    if (!wasOpen) {
        c.Close();
    }
    return found;
}

// Sets periodId as predecessor on each period that starts the day after endDate: an end on 31
// December links the period starting on 1 January. The set must be open, and its cursor moves.
void TdmGrundoplysninger::LinkFollowingPeriod(int periodId, TDateTime endDate) {
    TClientDataSet& c = Periode.cds;
    // Copies are walked because each Post can reload the member arrays through PeriodAfterPost
    // while the loop is running.
    const std::vector<int> ids = PeriodIds;
    const std::vector<TDateTime> starts = PeriodStarts;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (Day(starts[i]) == Day(endDate) + 1 && c.Locate("f_per_id", {Variant::Int(ids[i])})) {
            c.Edit();
            c.FieldByName("f_per_forrige_sammenh_periode").SetAsInteger(periodId);
            c.Post();
        }
    }
}

// Builds captions with ids for a selection list. The set is left closed on both paths, even if it
// was open on entry, so callers that go on using it have to open it again.
std::vector<TPeriodItem> TdmGrundoplysninger::PeriodItems() {
    TClientDataSet& c = Periode.cds;
    std::vector<TPeriodItem> items;
    try {
        if (!c.Active()) {
            c.Open();
        }
        for (std::size_t i = 0; i < PeriodIds.size(); ++i) {
            items.push_back({PeriodCaption(PeriodStarts[i], PeriodEnds[i]), PeriodIds[i]});
        }
    } catch (...) {
        c.Close();
        throw;
    }
    c.Close();
    return items;
}

// Makes the given period the current one and rebuilds the links between all periods from their
// dates. New, changed or deleted periods can leave old links wrong, so all are cleared before any
// is set. The set is closed at the end, whether or not something failed.
void TdmGrundoplysninger::ConfirmPeriods(TDateTime start, TDateTime end) {
    TClientDataSet& c = Periode.cds;
    if (!c.Active()) {
        c.Open();
    }
    int id = 0, prev = 0, flag = 0;
    // Dates that match no period give id 0, which then becomes the session's current period id.
    LocatePeriod(start, end, id, prev, flag);
    session_.CurrentPeriodId = id;
    session_.CurrentPeriodStart = start;
    session_.CurrentPeriodEnd = end;
    PeriodChecksOff = true;
    try {
        c.Close();
        c.Open();
        // Locate, Edit and Post work on the open set, so the loops run over copies taken once
        // after the reopening.
        const std::vector<int> ids = PeriodIds;
        const std::vector<TDateTime> ends = PeriodEnds;
        for (int periodId : ids) {
            if (c.Locate("f_per_id", {Variant::Int(periodId)}) &&
                IntOf(c.FieldByName("f_per_forrige_sammenh_periode").Value()) != 0) {
                c.Edit();
                c.FieldByName("f_per_forrige_sammenh_periode").SetAsInteger(0);
                c.Post();
            }
        }
        // Runs only after the clearing loop has finished, since clearing as it went would wipe
        // links already set. For periods covering 2021, 2022 and 2024, only 2022 gets a
        // predecessor.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            LinkFollowingPeriod(ids[i], ends[i]);
        }
        c.ApplyUpdates(0);
        // Comes after ApplyUpdates because it reads the links from the database and not from this
        // set. With 0 it finds the periods without a predecessor and clears the stocks carried
        // into them.
        ResetCarriedStocks(0);
    } catch (...) {
        // The checks must be switched on again on this path too, or later posts would go
        // unchecked.
        c.Close();
        PeriodChecksOff = false;
        throw;
    }
    c.Close();
    PeriodChecksOff = false;
}

// Deletes a period with all that hangs on it, the period row last. Nothing is changed until the
// period is found, is not the current one and the user has agreed.
bool TdmGrundoplysninger::DeletePeriod(TDateTime start, TDateTime end) {
    int id = 0, prev = 0, flag = 0;
    LocatePeriod(start, end, id, prev, flag);
    if (id == 0) {
        return false;
    }
    if (id == session_.CurrentPeriodId) {
        session_.Dialogs.Fail("Aktuelle periode kan ikke slettes.");
        return false;
    }
    if (!session_.Dialogs.Ask("Slet linje ??")) {
        return false;
    }
    // Must precede ClearFollowingLinks: it finds the following periods by the very link that the
    // next step sets to 0.
    ResetCarriedStocks(id);
    ClearFollowingLinks(id);
    DeleteBaseInformation(id);
    for (EvSlot slot : DeletionOrder()) {
        if (TEvAreaModule* area = Area(slot)) {
            area->SletPeriode(id);
        }
    }
    TClientDataSet& c = Periode.cds;
    const bool wasOpen = c.Active();
    if (wasOpen) {
        // Changes still pending are stored first, since closing would drop them.
        c.ApplyUpdates(0);
        c.Close();
    }
    // Opened afresh: the links changed beneath it.
    c.Open();
    if (c.Locate("f_per_id", {Variant::Int(id)})) {
        c.Delete();
        c.ApplyUpdates(0);
    }
    // Deleting does not run AfterOpen, so the arrays would still contain the period.
    LoadPeriodArrays();
    if (!wasOpen) {
        c.Close();
    }
    return true;
}

// Runs one statement for one period. The SQL must contain the parameter :par_per_id. It works on
// the database directly, so an open dataset does not show the change until it is read again.
void TdmGrundoplysninger::ExecPeriodSql(const std::string& sql, int periodId) {
    TDAOQuery q("qryOpdaterDB");
    q.SetDatabase(&dm_.dbEvEjendom);
    q.SetSQL(sql);
    q.ParamByName("par_per_id").SetAsInteger(periodId);
    q.ExecSQL();
}

void TdmGrundoplysninger::ClearFollowingLinks(int periodId) {
    ExecPeriodSql("UPDATE tbl_periode SET f_per_forrige_sammenh_periode = 0 "
                  "WHERE f_per_forrige_sammenh_periode = :par_per_id",
                  periodId);
}

// Clears the stocks of each period whose predecessor is periodId, as those were carried over from
// it. It does not touch the stocks of periodId itself.
void TdmGrundoplysninger::ResetCarriedStocks(int periodId) {
    TDAOQuery q("qryFindSammenhaengendePerioder");
    q.SetDatabase(&dm_.dbEvEjendom);
    q.SetSQL("SELECT f_per_id FROM tbl_periode WHERE f_per_forrige_sammenh_periode = :par_per_id");
    q.ParamByName("par_per_id").SetAsInteger(periodId);
    q.Open();
    // The ids are collected and the query closed before the areas run, so no cursor is open on
    // tbl_periode while they delete.
    std::vector<int> followers;
    for (q.First(); !q.Eof(); q.Next()) {
        followers.push_back(IntOf(q.FieldByName("f_per_id").Value()));
    }
    q.Close();
    for (int follower : followers) {
        for (EvSlot slot : StockOrder()) {
            TEvAreaModule* area = Area(slot);
            if (area && area->KeepsStocks()) {
                area->SletBeholdningerPeriode(follower);
            }
        }
    }
}

// Covers the same four tables that the constructor sets up. A further table of base information
// has to be added here as well, or its rows outlive their period.
void TdmGrundoplysninger::DeleteBaseInformation(int periodId) {
    for (const auto& [table, column] : {std::pair{"tbl_bedrift_hovedaktivitet", "f_hak_per_id"},
                                        {"tbl_bedrift_biaktivitet", "f_bak_per_id"},
                                        {"tbl_bedrift_miljoegodkendelse", "f_mil_per_id"},
                                        {"tbl_bedrift_ressource_miljoe", "f_res_per_id"}}) {
        ExecPeriodSql(std::string("DELETE FROM ") + table + " WHERE " + column + " = :par_per_id", periodId);
    }
}

// Has each stock-keeping area fetch the current period's stocks from the period ending the day
// before it starts. Without such a period the user is told so and nothing is changed.
void TdmGrundoplysninger::TransferStocks() {
    TClientDataSet& c = Periode.cds;
    const bool wasOpen = c.Active();
    if (!wasOpen) {
        // Opened only to fill the arrays that PreviousPeriodId searches.
        c.Open();
    }
    const int previous = PreviousPeriodId(session_.CurrentPeriodStart);
    if (!wasOpen) {
        c.Close();
    }
    if (previous == 0) {
        session_.Dialogs.Inform(
            "Der er ingen beholdninger at overføre, da der ikke findes en tidligere periode, "
            "som er sammenhængende med aktuelle periode.");
        return;
    }
    const TEvUserDialogs& d = session_.Dialogs;
    if (d.ProgressStart) {
        // The 10 is the number of entries in StockOrder. Each entry gives one step, even when its
        // area is absent or keeps no stocks, so the bar reaches its end.
        d.ProgressStart("       Opdaterer beholdninger", 10);
    }
    if (d.ProcessMessages) {
        d.ProcessMessages();
    }
    // Called after success and after failure, so an exception does not leave the progress display
    // open. The dialog callbacks are optional and are tested before each call.
    auto finish = [&d] {
        if (d.ProcessMessages) {
            d.ProcessMessages();
        }
        if (d.ProgressEnd) {
            d.ProgressEnd();
        }
    };
    try {
        for (EvSlot slot : StockOrder()) {
            TEvAreaModule* area = Area(slot);
            if (area && area->KeepsStocks()) {
                area->HentBeholdninger(session_.CurrentPeriodId, previous);
            }
            if (d.ProgressStep) {
                d.ProgressStep();
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// False for an empty table, a null and the missing value alike. Only the first member row counts,
// and the member set stays open afterwards.
bool TdmGrundoplysninger::MemberHasMunicipality() {
    TClientDataSet& c = Medlem.cds;
    if (!c.Active()) {
        c.Open();
    }
    c.First();
    if (c.IsEmpty()) {
        return false;
    }
    const Variant kom = c.FieldByName("f_med_kom_id").Value();
    return !kom.IsNull() && kom.AsInt() != MissingInteger;
}

// Gives nullptr without an application, so callers test the result before they use an area.
TEvAreaModule* TdmGrundoplysninger::Area(EvSlot slot) const {
    return app_ ? app_->As<TEvAreaModule>(slot) : nullptr;
}

// Lists the areas whose rows DeletePeriod removes. An area that stores rows per period must be
// entered here, otherwise its SletPeriode is not called. The list is built at the first call and
// shared from then on.
const std::vector<EvSlot>& TdmGrundoplysninger::DeletionOrder() {
    // The water, waste and technical-installation areas close the list: their rows of a deleted
    // period would otherwise stay behind.
    static const std::vector<EvSlot> order = {EvSlot::dmDatagrundlagRegnskabspraksis,
                                              EvSlot::dmArealOgProduktion,
                                              EvSlot::dmBesaetning,
                                              EvSlot::dmKoebAfDyr,
                                              EvSlot::dmKoebBeholdningFoderHalm,
                                              EvSlot::dmKoebAfGrovfoder,
                                              EvSlot::dmKoebBeholdningHandelsGoedning,
                                              EvSlot::dmKoebOrganiskGoedning,
                                              EvSlot::dmKoebBeholdningUdSaed,
                                              EvSlot::dmAmmoniakTilHalm,
                                              EvSlot::dmKoebKvaelstoffiksering,
                                              EvSlot::dmDepositionVanding,
                                              EvSlot::dmSalgBeholdningAfgroeder,
                                              EvSlot::dmSalgBeholdningGrovfoder,
                                              EvSlot::dmSalgDyr,
                                              EvSlot::dmSalgAeg,
                                              EvSlot::dmSalgMaelk,
                                              EvSlot::dmSalgBeholdningOrganinskGoedning,
                                              EvSlot::dmReferencetal,
                                              EvSlot::dmPesticiderBehandlingsindex,
                                              EvSlot::dmPesticiderAktivstof,
                                              EvSlot::dmEnergiEl,
                                              EvSlot::dmEnergiFossil,
                                              EvSlot::dmEnergiHalmTrae,
                                              EvSlot::dmFoderOpfodret,
                                              EvSlot::dmGrovfoderOpfodret,
                                              EvSlot::dmStroeelse,
                                              EvSlot::dmUdbragtHusdyrgoedning,
                                              EvSlot::dmVandMarkvanding,
                                              EvSlot::dmVandStaldMark,
                                              EvSlot::dmAffald,
                                              EvSlot::dmTekniskeAnlaeg};
    return order;
}

// Shared by ResetCarriedStocks and TransferStocks, so what is carried over can also be cleared. An
// entry has effect only if its area reports that it keeps stocks. A change in length also needs a
// new step count in TransferStocks.
const std::vector<EvSlot>& TdmGrundoplysninger::StockOrder() {
    static const std::vector<EvSlot> order = {EvSlot::dmBesaetning,
                                              EvSlot::dmKoebBeholdningFoderHalm,
                                              EvSlot::dmKoebAfGrovfoder,
                                              EvSlot::dmKoebBeholdningHandelsGoedning,
                                              EvSlot::dmKoebBeholdningUdSaed,
                                              EvSlot::dmSalgBeholdningAfgroeder,
                                              EvSlot::dmSalgBeholdningGrovfoder,
                                              EvSlot::dmSalgBeholdningOrganinskGoedning,
                                              EvSlot::dmEnergiFossil,
                                              EvSlot::dmPesticiderAktivstof};
    return order;
}

} // namespace kv
