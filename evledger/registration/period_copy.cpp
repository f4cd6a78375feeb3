// The copy from the previous period.
#include "evledger/registration/period_copy.h"

#include "evledger/registration/registration_area.h"
#include "evledger/shell/ev_session.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/field.h"

namespace kv {

namespace {

// Table and column names can't be bound as parameters, so they are quoted into the SQL text, while
// the period id is bound.
int64_t CountRows(TDAODatabase& db, const TPeriodTable& t, int periodId) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL("SELECT COUNT(*) FROM " + QuoteIdentifier(t.Table) + " WHERE " +
             QuoteIdentifier(t.PeriodColumn) + " = :par_per_id");
    q.ParamByName("par_per_id").SetAsInteger(periodId);
    q.Open();
    const int64_t n = q.Fields(0).AsInteger();
    q.Close();
    return n;
}

// Passing 0 as previous means the statement has no :par_previous, so that parameter is left
// unbound. Real period ids must therefore be nonzero.
void ExecFor(TDAODatabase& db, const std::string& sql, int current, int previous) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    q.ParamByName("par_current").SetAsInteger(current);
    if (previous) {
        q.ParamByName("par_previous").SetAsInteger(previous);
    }
    q.ExecSQL();
}

} // namespace

// Pairs each table with the column holding its period id. The list is built on the first call and
// lives until the program ends, so callers may keep the reference.
const std::vector<TPeriodTable>& BaseInformationTables() {
    static const std::vector<TPeriodTable> tables{{"tbl_bedrift_biaktivitet", "f_bak_per_id"},
                                                  {"tbl_bedrift_hovedaktivitet", "f_hak_per_id"},
                                                  {"tbl_bedrift_miljoegodkendelse", "f_mil_per_id"},
                                                  {"tbl_bedrift_ressource_miljoe", "f_res_per_id"}};
    return tables;
}

// Finds the member's period that ends exactly one day before the current one starts: a start of 1
// January matches only an end of 31 December, and any gap gives 0. If several match, the one that
// starts latest wins.
int PreviousConnectedPeriod(TDAODatabase& db, const TEvSession& session) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL("SELECT f_per_id FROM tbl_periode WHERE f_per_med_id = :par_medlem_id AND "
             "date(f_per_periode_slut) = date(:par_start, '-1 day') "
             "ORDER BY f_per_periode_start DESC, f_per_periode_slut DESC LIMIT 1");
    q.ParamByName("par_medlem_id").SetAsInteger(session.CurrentMemberId);
    q.ParamByName("par_start").SetAsDateTime(session.CurrentPeriodStart);
    q.Open();
    const int id = q.IsEmpty() ? 0 : int(q.Fields(0).AsInteger());
    q.Close();
    return id;
}

// Replaces the current period's rows in the given tables with copies from the preceding period.
// Returns false only when no such period exists; a database failure leaves as an exception. A
// table with no rows in the previous period still loses its current ones.
bool CopyTablesFromPreviousPeriod(TDAODatabase& db, const TEvSession& session,
                                  const std::vector<TPeriodTable>& tables) {
    const int previous = PreviousConnectedPeriod(db, session);
    if (previous == 0) {
        session.Dialogs.Inform(NoPreviousPeriodMessage);
        return false;
    }
    const TEvUserDialogs& d = session.Dialogs;
    std::vector<int64_t> counts;
    int64_t total = 0;
    for (const TPeriodTable& t : tables) {
        // Counted before the copy because the progress display needs its total at the start:
        // counts of 3, 0 and 5 give 8. Entry i belongs to tables[i].
        counts.push_back(CountRows(db, t, previous));
        total += counts.back();
    }
    if (d.ProgressStart) {
        d.ProgressStart(CopyCaption, int(total));
    }
    if (d.ProcessMessages) {
        d.ProcessMessages();
    }
    try {
        // One call spans all the tables, so their deletes and inserts form a single unit of work.
        InTransaction(db, [&] {
            for (std::size_t i = 0; i < tables.size(); ++i) {
                const TPeriodTable& t = tables[i];
                // The columns come from the file's own catalogue; the key is given anew.
                const std::string key = db.KeyColumn(t.Table);
                std::string columns, values;
                for (const TDAOColumn& c : db.Columns(t.Table)) {
                    if (c.Name == key) {
                        continue;
                    }
                    columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(c.Name);
                    // Both lists must grow in the same order, since INSERT matches them by
                    // position. The period column takes the bound current id, and other columns
                    // select their own value.
                    values += (values.empty() ? "" : ", ") + (SameName(c.Name, t.PeriodColumn)
                                                                  ? std::string(":par_current")
                                                                  : QuoteIdentifier(c.Name));
                }
                const std::string table = QuoteIdentifier(t.Table);
                const std::string period = QuoteIdentifier(t.PeriodColumn);
                // Must run before the insert, or it would remove the fresh copies; without it, a
                // repeated copy would duplicate rows.
                ExecFor(db, "DELETE FROM " + table + " WHERE " + period + " = :par_current",
                        session.CurrentPeriodId, 0);
                // Sorting by the old key inserts the rows in their original order.
                ExecFor(db,
                        "INSERT INTO " + table + " (" + columns + ") SELECT " + values + " FROM " + table +
                            " WHERE " + period + " = :par_previous ORDER BY " + QuoteIdentifier(key),
                        session.CurrentPeriodId, previous);
                // The insert handles the whole table at once, so its steps are reported
                // afterwards, one per counted row, adding up to the announced total.
                for (int64_t r = 0; r < counts[i] && d.ProgressStep; ++r) {
                    d.ProgressStep();
                }
            }
        });
    } catch (...) {
        // Closes the progress display on failure too, before the caller receives the original
        // exception.
        if (d.ProgressEnd) {
            d.ProgressEnd();
        }
        throw;
    }
    if (d.ProgressEnd) {
        d.ProgressEnd();
    }
    return true;
}

} // namespace kv
