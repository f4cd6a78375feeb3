// The balances' test databases.
#include "evledger/balances/balance_fixture_test_support.h"

#include <fstream>
#include <iterator>

#include "evledger/demo/worked_example.h"

namespace kv {

void BalanceFixture::SetUp() {
    // The base goes first because the databases and the session used below are its members. The
    // norm modules come before the engine, which is handed their livestock module.
    RegistrationFixture::SetUp();
    norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
    engine =
        std::make_unique<TdmUdskrifterStaldOgMark>(dbEvEjendom, dbEvNormer, session, norms->dmNormerHusdyr);
    udskrifter = std::make_unique<TFarmGateDataset>(dbEvEjendom, [this]() -> TEvSession& { return session; });
}

int BalanceFixture::AddMemberPeriod(int member, TDateTime start, TDateTime end) {
    Exec(dbEvEjendom,
         "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut, f_per_ny) "
         "VALUES (:p1, :p2, :p3, 0)",
         {Variant::Int(member), Variant::Date(start), Variant::Date(end)});
    // The id comes from the connection's last insert, so no other insert may come between.
    return int(dbEvEjendom.LastInsertId());
}

void BalanceFixture::Row(const std::string& table, const std::string& periodColumn, int periodId,
                         const std::vector<std::pair<std::string, Variant>>& values) {
    // Placeholder p1 is the period id. Each value is pushed before its mark is written, so
    // args.size() is already its number and the first value gets :p2.
    std::string cols = periodColumn, marks = ":p1";
    std::vector<Variant> args{Variant::Int(periodId)};
    for (const auto& [name, value] : values) {
        cols += ", " + name;
        args.push_back(value);
        marks += ", :p" + std::to_string(args.size());
    }
    Exec(dbEvEjendom, "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", args);
}

void BalanceFixture::WorkedExample(int periodId) {
    // The rows are defined by the shared demo writer; the lambda only directs them into this
    // fixture's property database through Row.
    WriteWorkedExample(periodId, [this](const std::string& table, const std::string& column, int id,
                                        const TValues& values) { Row(table, column, id, values); });
}

void BalanceFixture::WorkedNorms() {
    WriteWorkedNorms([this](const std::string& table, const std::string& tag, int id, const TValues& values) {
        AddNorm(table, tag, id, values);
    });
}

std::string BalanceFixture::PropertyFileBytes() const {
    // Binary mode keeps the bytes exact for comparison; a file that cannot be opened gives an
    // empty string.
    std::ifstream in(folder / "Ev.MDB", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace kv
