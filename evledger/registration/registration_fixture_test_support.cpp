// The registration tests' databases.
#include "evledger/registration/registration_fixture_test_support.h"

#include "evledger/schema/ev_schema.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"

namespace kv {

// Builds the two database files from the schema, opens them, and leaves the session on member 1
// with calendar year 2004 as its current period. A derived fixture runs this before its own setup,
// because AddPeriod, UsePeriod and the norm helpers all work on the databases opened here.
void RegistrationFixture::SetUp() {
    std::string error;
    ASSERT_TRUE(CreateEvDatabase(EvDatabase::Property, folder / "Ev.MDB", error)) << error;
    ASSERT_TRUE(CreateEvDatabase(EvDatabase::Norm, folder / "Ev_NORM.MDB", error)) << error;
    dbEvEjendom.DatabaseName = folder / "Ev.MDB";
    dbEvEjendom.BusyTimeoutMs = 200;
    dbEvEjendom.Open();
    dbEvNormer.DatabaseName = folder / "Ev_NORM.MDB";
    dbEvNormer.Open();
    Exec(dbEvEjendom, "INSERT INTO tbl_medlem (f_med_id, f_med_kom_id) VALUES (1, 0)");
    session.CurrentMemberId = 1;
    // Dialog texts are collected with a prefix for their kind, so a test can assert that nothing
    // was reported or look for a given text.
    session.Dialogs.Error = [this](const std::string& t) { messages.push_back("fejl: " + t); };
    session.Dialogs.Information = [this](const std::string& t) { messages.push_back("info: " + t); };
    // Every question is answered yes, so code that asks goes on at once; the text stays in
    // messages.
    session.Dialogs.Question = [this](const std::string& t) {
        messages.push_back("spørgsmål: " + t);
        return true;
    };
    period1 = AddPeriod(EncodeDate(2004, 1, 1), EncodeDate(2004, 12, 31));
    UsePeriod(period1);
}

// The new period belongs to member 1, and the session stays on the period it had until UsePeriod
// is called. Periods of another member have to be inserted through Exec.
int RegistrationFixture::AddPeriod(TDateTime start, TDateTime end, int previous) {
    Exec(dbEvEjendom,
         "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut, "
         "f_per_forrige_sammenh_periode, f_per_ny) VALUES (1, :p1, :p2, :p3, 0)",
         {Variant::Date(start), Variant::Date(end), Variant::Int(previous)});
    // Read straight after the insert: a later insert on this connection would replace the id.
    return int(dbEvEjendom.LastInsertId());
}

// Start and end are read back from the stored row, so the session agrees with the table. Datasets
// already open are not touched here, which lets a test leave lines open on the former period.
void RegistrationFixture::UsePeriod(int id) {
    session.CurrentPeriodId = id;
    session.CurrentPeriodStart =
        Scalar(dbEvEjendom, "SELECT f_per_periode_start FROM tbl_periode WHERE f_per_id = :p1",
               {Variant::Int(id)})
            .AsDateTime();
    session.CurrentPeriodEnd =
        Scalar(dbEvEjendom, "SELECT f_per_periode_slut FROM tbl_periode WHERE f_per_id = :p1",
               {Variant::Int(id)})
            .AsDateTime();
}

namespace {

// Parameters are matched by position: args[0] goes to :p1, args[1] to :p2, so the SQL must number
// its markers from 1 without gaps.
void Bind(TDAOQuery& q, const std::vector<Variant>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        q.ParamByName("p" + std::to_string(i + 1)).Value = args[i];
    }
}

} // namespace

// Writes directly to the tables, past the area modules and their datasets, so a test can change
// rows behind their back.
void RegistrationFixture::Exec(TDAODatabase& db, const std::string& sql, const std::vector<Variant>& args) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    Bind(q, args);
    q.ExecSQL();
}

// Gives the first column of the first row, or an empty Variant when the query finds no row.
Variant RegistrationFixture::Scalar(TDAODatabase& db, const std::string& sql,
                                    const std::vector<Variant>& args) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    Bind(q, args);
    q.Open();
    Variant v = q.IsEmpty() ? Variant() : q.Fields(0).Value();
    q.Close();
    return v;
}

// Table and column names are joined into the SQL because only values can be bound as parameters.
void RegistrationFixture::AddNorm(const std::string& table, const std::string& tag, int id,
                                  const std::vector<std::pair<std::string, Variant>>& values, TDateTime start,
                                  TDateTime end) {
    std::string cols =
        "f_" + tag + "_id, f_" + tag + "_startdato, f_" + tag + "_slutdato, f_" + tag + "_niv_id";
    std::string marks = ":p1, :p2, :p3, 1";
    // A start of 0 becomes 1 January 2000, and a negative end is stored as NULL.
    std::vector<Variant> args{Variant::Int(id), Variant::Date(start == 0 ? EncodeDate(2000, 1, 1) : start),
                              end < 0 ? Variant() : Variant::Date(end)};
    for (const auto& [name, value] : values) {
        cols += ", " + name;
        args.push_back(value);
        // The marker is numbered after the push: three arguments are there already, so the first
        // extra value becomes :p4. The literal 1 for the niv column takes no marker.
        marks += ", :p" + std::to_string(args.size());
    }
    Exec(dbEvNormer, "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", args);
}

void RegistrationFixture::AddWaterAndDepositionNorms() {
    AddNorm("tbl_norm_vandingsvand", "van", 100000001,
            {{"f_van_mg_n_pr_l", Variant::Float(10.8)},
             {"f_van_mg_p_pr_l", Variant::Float(0.1)},
             {"f_van_mg_k_pr_l", Variant::Float(4)},
             {"f_van_mg_mg_pr_l", Variant::Float(5)},
             {"f_van_mg_s_pr_l", Variant::Float(15)}});
    AddNorm("tbl_norm_deposition", "dep", 100000001,
            {{"f_dep_kg_n_pr_ha", Variant::Int(15)},
             {"f_dep_kg_p_pr_ha", Variant::Float(0)},
             {"f_dep_kg_k_pr_ha", Variant::Int(0)},
             {"f_dep_kg_mg_pr_ha", Variant::Float(0)},
             {"f_dep_kg_s_pr_ha", Variant::Int(9)}});
    // The municipality row refers to the deposition norm by its id, so the two must stay equal.
    // The member is not moved to this municipality here.
    AddNorm("tbl_norm_kommune", "kom", DepositionMunicipality,
            {{"f_kom_kommune", Variant::Text("Ærø")}, {"f_kom_dep_id", Variant::Int(100000001)}});
}

void RegistrationFixture::AddReferenceNorms() {
    AddNorm("tbl_norm_goednnorm_afgroede", "gna", ReferenceBarley,
            {{"f_gna_afgroede", Variant::Text("Vårbyg")}});
    AddNorm("tbl_norm_goedningsnormgruppe", "gdn", ReferenceNormGroup,
            {{"f_gdn_goedningsnormgruppe", Variant::Int(1)},
             {"f_gdn_jordtype_vanding", Variant::Text("JB 1-4, uvandet")}});
    // The row is tied to the crop and norm group above by their ids, and its climate area 2 is the
    // same as that of the municipality below; change them together.
    AddNorm("tbl_norm_kvaelstofoverskud", "kvo", 100000001,
            {{"f_kvo_gna_id", Variant::Int(ReferenceBarley)},
             {"f_kvo_gdn_id", Variant::Int(ReferenceNormGroup)},
             {"f_kvo_klimaomraade", Variant::Int(2)},
             {"f_kvo_n_ovs_top_fj_kg_pr_ha", Variant::Int(45)},
             {"f_kvo_n_ovs_top_ej_fj_kg_pr_ha", Variant::Int(61)}});
    AddNorm("tbl_norm_kommune", "kom", ReferenceMunicipality,
            {{"f_kom_kommune", Variant::Text("Ærø")}, {"f_kom_klimaomraade", Variant::Int(2)}});
    Exec(dbEvEjendom, "UPDATE tbl_medlem SET f_med_kom_id = :p1", {Variant::Int(ReferenceMunicipality)});
    // The deposition row goes to period1, whichever period is current.
    Exec(dbEvEjendom, "INSERT INTO tbl_deposition (f_ded_per_id, f_ded_kg_n_pr_ha) VALUES (:p1, 15)",
         {Variant::Int(period1)});
}

// The explicit reference return type matters: without it the lambda would return by value instead
// of handing out the fixture's own database. The function holds this, so it must not outlive the
// fixture.
std::function<TDAODatabase&(TEvApplication&)> RegistrationFixture::FixturePropertyDb() {
    return [this](TEvApplication&) -> TDAODatabase& { return dbEvEjendom; };
}

std::function<TDAODatabase&(TEvApplication&)> RegistrationFixture::FixtureNormDb() {
    return [this](TEvApplication&) -> TDAODatabase& { return dbEvNormer; };
}

std::function<TEvSession&(TEvApplication&)> RegistrationFixture::FixtureSession() {
    return [this](TEvApplication&) -> TEvSession& { return session; };
}

} // namespace kv
