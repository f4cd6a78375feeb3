/*
 * Sets up a complete application on template databases for the report tests, with a fixed member,
 * clock and format, and gives them short ways to write rows and read printed pages. SetUp must run
 * before any helper, since the helpers use the databases it opens. Property data goes through Exec
 * and AddRow, norm data through ExecNorm and AddNorm. UsePeriod then points both the session and
 * the print job at a stored period.
 */
#include "evledger/reports/reports_fixture_test_support.h"

#include "evledger/balances/balance_factories.h"
#include "evledger/demo/worked_example.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/area_factories.h"
#include "evledger/registration/feed_area_factories.h"
#include "evledger/shell/ev_template_databases_test_support.h"
#include "platform/dao/dao_query.h"

namespace kv {

bool HasBand(const report::PreparedReport& r, const std::string& name) {
    for (const report::PreparedPage& page : r.pages)
        for (const report::PreparedBand& band : page.bands)
            if (band.name == name)
                return true;
    return false;
}

// Takes the first match in page and band order. The fixed text for a missing control keeps it
// apart from one that printed an empty text.
std::string PrintedText(const report::PreparedReport& r, const std::string& control) {
    for (const report::PreparedPage& page : r.pages)
        for (const report::PreparedBand& band : page.bands)
            for (const report::PreparedItem& item : band.items)
                if (item.control == control)
                    return item.text;
    return "(absent)";
}

// Gives one entry per page, with "-" for a page without the number control, so the length of the
// list is also the page count.
std::vector<std::string> PageNumbers(const report::PreparedReport& r) {
    std::vector<std::string> numbers;
    for (const report::PreparedPage& page : r.pages) {
        std::string number = "-";
        for (const report::PreparedBand& band : page.bands)
            for (const report::PreparedItem& item : band.items)
                if (item.control == "qrsdEvSidenr")
                    number = item.text;
        numbers.push_back(number);
    }
    return numbers;
}

void ReportsFixture::SetUp() {
    std::unique_ptr<TdmEvMain> main;
    // Ends SetUp here if the databases did not open; the lines below need main.
    ASSERT_NO_FATAL_FAILURE(OpenOnTemplateDatabases(base, main));
    app.Adopt(EvSlot::dmEvMain, std::move(main));
    // Dialog texts are collected in messages, so a test never waits for a user and can check what
    // was said.
    session.Dialogs.Error = [this](const std::string& t) { messages.push_back("fejl: " + t); };
    session.Dialogs.Information = [this](const std::string& t) { messages.push_back("info: " + t); };
    app.Adopt(EvSlot::dmGrundoplysninger, std::make_unique<TdmGrundoplysninger>(dm(), session, &app));
    grund().ReadCurrentMember();
    // The norm modules and the registration areas in their slots, as the program makes them.
    auto normDb = [](TEvApplication& a) -> TDAODatabase& {
        // The lambdas look the database up in its slot when they are called, not when they are
        // registered.
        return a.As<TdmEvMain>(EvSlot::dmEvMain)->dbEvNormer;
    };
    auto propertyDb = [](TEvApplication& a) -> TDAODatabase& {
        return a.As<TdmEvMain>(EvSlot::dmEvMain)->dbEvEjendom;
    };
    auto sessionOf = [this](TEvApplication&) -> TEvSession& { return session; };
    SetNormFactories(app, normDb, sessionOf);
    SetAreaFactories(app, propertyDb, sessionOf);
    SetFeedAreaFactories(app, propertyDb, sessionOf);
    SetBalanceFactories(app, propertyDb, normDb, sessionOf);
    app.SetFactory(EvSlot::dmUdskrifter, [](TEvApplication& a) -> std::unique_ptr<TEvInstance> {
        return std::make_unique<TdmUdskrifter>(a);
    });
    app.onError = [this](const std::string& t) { messages.push_back("oprettelse: " + t); };
    // Comes after all factories and the error handler: the modules are made from the former, and a
    // failed creation is reported through the latter. The check below stops SetUp if the report
    // module is absent.
    app.CreateRest();
    ASSERT_NE(app.As<TdmUdskrifter>(EvSlot::dmUdskrifter), nullptr);
    // Possible only now, because the norm modules exist after CreateRest.
    grund().SetNormTexts(&NormModulesOf(app).dmNormerAndet.cdsNormTekster);
    env().Session = &session;
    env().Format = DanishFormatSettings();
    // A fixed clock makes the printed time predictable: 1 March 2004 at 10:30.
    env().Clock = [] { return EncodeDate(2004, 3, 1) + EncodeTime(10, 30, 0, 0); };
    session.UserName = "Åse Ærø";
    session.MemberNumber = "4711";
    session.MemberName = "Søren Østergård";
    session.Address1 = "Ågade 1";
    session.PostCode = 8000;
    session.City = "Aarhus C";
    env().Job.MemberId = session.CurrentMemberId;
}

// A non-zero id is stored as given. With 0 the database assigns one, and it is read back as the
// highest id in the table, so this relies on new rows getting rising numbers.
int ReportsFixture::AddPeriod(TDateTime start, TDateTime end, int id) {
    if (id != 0) {
        Exec("INSERT INTO tbl_periode (f_per_id, f_per_med_id, f_per_periode_start, f_per_periode_slut) "
             "VALUES (:p1, :p2, :p3, :p4)",
             {Variant::Int(id), Variant::Int(session.CurrentMemberId), Variant::Date(start),
              Variant::Date(end)});
        return id;
    }
    Exec("INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut) VALUES (:p1, :p2, "
         ":p3)",
         {Variant::Int(session.CurrentMemberId), Variant::Date(start), Variant::Date(end)});
    return static_cast<int>(Scalar("SELECT max(f_per_id) FROM tbl_periode").AsInt());
}

// Session and job receive the same period and dates, so the two cannot disagree. An unknown id
// fails the test before anything is changed, but the ASSERT leaves only this function and the
// caller runs on.
void ReportsFixture::UsePeriod(int id) {
    TDAOQuery q;
    q.SetDatabase(&dm().dbEvEjendom);
    q.SetSQL("SELECT f_per_periode_start, f_per_periode_slut FROM tbl_periode WHERE f_per_id = :id");
    q.ParamByName("id").SetAsInteger(id);
    q.Open();
    ASSERT_FALSE(q.IsEmpty()) << "no period " << id;
    session.CurrentPeriodId = id;
    session.CurrentPeriodStart = q.Fields(0).AsDateTime();
    session.CurrentPeriodEnd = q.Fields(1).AsDateTime();
    TReportJob& job = env().Job;
    job.PeriodId = id;
    job.PeriodStart = session.CurrentPeriodStart;
    job.PeriodEnd = session.CurrentPeriodEnd;
    job.MemberId = session.CurrentMemberId;
}

namespace {

// Parameters are numbered from 1: args[0] goes to :p1. The SQL must use these names.
void Bind(TDAOQuery& q, const std::vector<Variant>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        q.ParamByName("p" + std::to_string(i + 1)).Value = args[i];
    }
}

} // namespace

void ReportsFixture::Exec(const std::string& sql, const std::vector<Variant>& args) {
    TDAOQuery q;
    q.SetDatabase(&dm().dbEvEjendom);
    q.SetSQL(sql);
    Bind(q, args);
    q.ExecSQL();
}

void ReportsFixture::ExecNorm(const std::string& sql, const std::vector<Variant>& args) {
    TDAOQuery q;
    q.SetDatabase(&dm().dbEvNormer);
    q.SetSQL(sql);
    Bind(q, args);
    q.ExecSQL();
}

// The start date of 2000 lies before the 2003 period used in the job tests. The level id is the
// literal 1 in the SQL, so :p3 is the group.
void ReportsFixture::AddNormText(int id, int group, const std::string& text) {
    ExecNorm(
        "INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_startdato, f_tek_niv_id, f_tek_teg_id, f_tek_tekst) "
        "VALUES (:p1, :p2, 1, :p3, :p4)",
        {Variant::Int(id), Variant::Date(EncodeDate(2000, 1, 1)), Variant::Int(group), Variant::Text(text)});
}

// Builds the column list and the markers side by side. Names are put into the SQL as they stand;
// only the values are bound.
void ReportsFixture::AddRow(const std::string& table, const std::string& periodColumn, int period,
                            const std::vector<std::pair<std::string, Variant>>& values) {
    std::string cols = periodColumn, marks = ":p1";
    std::vector<Variant> args{Variant::Int(period)};
    for (const auto& [name, value] : values) {
        cols += ", " + name;
        args.push_back(value);
        // The value was added just above, so the size is already its number: the first extra value
        // follows the period and becomes :p2.
        marks += ", :p" + std::to_string(args.size());
    }
    Exec("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", args);
}

// The tag forms the column names: "tek" gives f_tek_id, f_tek_startdato and f_tek_niv_id. The
// level is a literal, so three columns use two parameters and the first extra value is :p3.
void ReportsFixture::AddNorm(const std::string& table, const std::string& tag, int id,
                             const std::vector<std::pair<std::string, Variant>>& values) {
    std::string cols = "f_" + tag + "_id, f_" + tag + "_startdato, f_" + tag + "_niv_id",
                marks = ":p1, :p2, 1";
    std::vector<Variant> args{Variant::Int(id), Variant::Date(EncodeDate(2000, 1, 1))};
    for (const auto& [name, value] : values) {
        cols += ", " + name;
        args.push_back(value);
        marks += ", :p" + std::to_string(args.size());
    }
    ExecNorm("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", args);
}

void ReportsFixture::AddWorkedExample(int period) {
    // The example decides the tables and values; the callback only turns each row into an insert
    // in the property file.
    WriteWorkedExample(period, [this](const std::string& table, const std::string& column, int id,
                                      const TValues& values) { AddRow(table, column, id, values); });
}

void ReportsFixture::AddWorkedNorms() {
    WriteWorkedNorms([this](const std::string& table, const std::string& tag, int id, const TValues& values) {
        AddNorm(table, tag, id, values);
    });
}

// Reads the property file only and returns the first column of the first row, or an empty Variant
// when the query finds no row.
Variant ReportsFixture::Scalar(const std::string& sql, const std::vector<Variant>& args) {
    TDAOQuery q;
    q.SetDatabase(&dm().dbEvEjendom);
    q.SetSQL(sql);
    Bind(q, args);
    q.Open();
    return q.IsEmpty() ? Variant() : q.Fields(0).Value();
}

} // namespace kv
