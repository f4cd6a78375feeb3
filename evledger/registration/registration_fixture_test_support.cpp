// The registration tests' databases.
#include "evledger/registration/registration_fixture_test_support.h"

#include "evledger/schema/ev_schema.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"

namespace kv {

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
    session.Dialogs.Error = [this](const std::string& t) { messages.push_back("fejl: " + t); };
    session.Dialogs.Information = [this](const std::string& t) { messages.push_back("info: " + t); };
    session.Dialogs.Question = [this](const std::string& t) {
        messages.push_back("spørgsmål: " + t);
        return true;
    };
    period1 = AddPeriod(EncodeDate(2004, 1, 1), EncodeDate(2004, 12, 31));
    UsePeriod(period1);
}

int RegistrationFixture::AddPeriod(TDateTime start, TDateTime end, int previous) {
    Exec(dbEvEjendom,
         "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut, "
         "f_per_forrige_sammenh_periode, f_per_ny) VALUES (1, :p1, :p2, :p3, 0)",
         {Variant::Date(start), Variant::Date(end), Variant::Int(previous)});
    return int(dbEvEjendom.LastInsertId());
}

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

void Bind(TDAOQuery& q, const std::vector<Variant>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        q.ParamByName("p" + std::to_string(i + 1)).Value = args[i];
    }
}

} // namespace

void RegistrationFixture::Exec(TDAODatabase& db, const std::string& sql, const std::vector<Variant>& args) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    Bind(q, args);
    q.ExecSQL();
}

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

void RegistrationFixture::AddNorm(const std::string& table, const std::string& tag, int id,
                                  const std::vector<std::pair<std::string, Variant>>& values, TDateTime start,
                                  TDateTime end) {
    std::string cols =
        "f_" + tag + "_id, f_" + tag + "_startdato, f_" + tag + "_slutdato, f_" + tag + "_niv_id";
    std::string marks = ":p1, :p2, :p3, 1";
    std::vector<Variant> args{Variant::Int(id), Variant::Date(start == 0 ? EncodeDate(2000, 1, 1) : start),
                              end < 0 ? Variant() : Variant::Date(end)};
    for (const auto& [name, value] : values) {
        cols += ", " + name;
        args.push_back(value);
        marks += ", :p" + std::to_string(args.size());
    }
    Exec(dbEvNormer, "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", args);
}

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
