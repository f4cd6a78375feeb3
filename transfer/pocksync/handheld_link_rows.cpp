// The handheld's group-14 link rows in a property's field database.
#include "transfer/pocksync/handheld_link_rows.h"

#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "datalayer/odbc/sql_literal.h"
#include "transfer/pdabridge/handheld_identity_rows.h"
#include "transfer/pocksync/config_folders.h"
#include "transfer/pocksync/dtm_main.h"
#include "transfer/pocksync/sync_database.h"
#include "transfer/pocksync/util_error.h"
#include "transfer/pocksync/util_messages.h"
#include "platform/win_path.h"

namespace kv::pocksync {

namespace {

// Finds, refreshes, adds and drops the rows that tie a handheld to a property. The plan number is
// the key: LinkPlans collects it from the number-0 rows that hold PdaId, and the callers then
// reach the other rows through it, since those do not name the handheld. How many plans come back
// decides the path: none, one or several. Each public method opens its own connections for the
// length of the call, so PdaId and, for FindLinkPlanNo, CurrentBedrift must be set beforehand.
// Database failures arrive as error texts, which Execute and Open turn into EKvUtilError.
void Execute(TSyncDatabase& db, const std::string& sql) {
    std::string error;
    if (!db.Execute(sql, error))
        throw EKvUtilError(error);
}

void Open(TSyncDatabase& db, const std::filesystem::path& file, bool forWriting, int lockTimeoutMs) {
    std::string error;
    if (!db.Open(file, error, forWriting, lockTimeoutMs))
        throw EKvUtilError(error);
}

// Builds one group-14 row stamped with the current time. AppendRow("1234", 0, 1, "5") gives number
// 0, plan 1 and text '5' for property '1234', with value 0. Both texts pass through SQLQuote, so a
// quote in them cannot end the literal.
std::string AppendRow(const std::string& p, int number, int32_t plan, const std::string& text) {
    return "INSERT INTO M_DIVERSEPARAMETRE (DVP_OPTID, DVP_REDIGERETAF, DVP_EJENDOM_ID, DVP_PARAMETERGRUPPE, "
           "DVP_PARAMETERNR, DVP_PLANNR, DVP_TEKST, DVP_VAERDI) VALUES (" +
           NowLiteral() + ", 'PD1', " + SQLQuote(p) + ", 14, " + std::to_string(number) + ", " +
           std::to_string(plan) + ", " + SQLQuote(text) + ", 0)";
}

// Starts with a blank because it is appended directly to a SET list or a table name. Rows 1 to 3
// carry no handheld id, so the plan number is what keeps another handheld's rows out.
std::string PlanCondition(int number, int32_t plan) {
    return " WHERE DVP_PARAMETERGRUPPE = 14 AND DVP_PARAMETERNR = " + std::to_string(number) +
           " AND DVP_PLANNR = " + std::to_string(plan);
}

} // namespace

void THandheldLinkRows::OpenFieldDatabase(TSyncDatabase& db, const std::string& p, bool forWriting) {
    // Empty when p gives no usable database path, as with "../1234"; that is raised before
    // anything is opened.
    const auto file = dtm_.PropertyDatabaseFile(p);
    if (!file)
        throw EKvUtilError("Ugyldigt bedriftsnummer: " + p);
    Open(db, *file, forWriting, dtm_.LockTimeoutMs);
}

std::vector<int32_t> THandheldLinkRows::LinkPlans(TSyncDatabase& db) {
    int32_t plan = 0;
    TDynSQL query("LinkPlans", db.Connection());
    // The query writes each fetched value into plan, so plan has to outlive the query and is
    // copied into the list before the next fetch.
    query.AddColumn("DVP_PLANNR", &plan, 'I');
    std::vector<int32_t> plans;
    std::string error;
    TQueryResult row =
        db.Query(query,
                 "SELECT DVP_PLANNR FROM M_DIVERSEPARAMETRE WHERE DVP_PARAMETERGRUPPE = 14 AND "
                 "DVP_PARAMETERNR = 0 AND DVP_TEKST = " +
                     SQLQuote(PdaId) + " ORDER BY DVP_PLANNR",
                 error);
    for (; row == TQueryResult::Row; row = db.Next(query, error))
        plans.push_back(plan);
    // Tested after the loop because a failure ends it just as the last row does. Without this, a
    // read error would look like a missing link, and UpdateLinkRows would add another one.
    if (row == TQueryResult::Failed)
        throw EKvUtilError(error);
    return plans;
}

std::string THandheldLinkRows::SeveralHandheldsText() const {
    return "Der er flere PDA'er med identifikationen: " + PdaId + " (" + PdaName + ")! Der må kun være én!";
}

// planNo is written only when exactly one link is found; on false it keeps the caller's value.
bool THandheldLinkRows::FindLinkPlanNo(int32_t& planNo) {
    TSyncDatabase db;
    OpenFieldDatabase(db, CurrentBedrift, false);
    const std::vector<int32_t> plans = LinkPlans(db);
    if (plans.size() == 1) {
        planNo = plans.front();
        return true;
    }
    if (plans.empty())
        ShowUtilMessage("PDA'en med identifikationen: " + PdaId + " (" + PdaName +
                        ") er ikke tilknyttet bedrift " + CurrentBedrift + ". Data kan ikke importeres!");
    else
        ShowUtilMessage(SeveralHandheldsText());
    return false;
}

// The settings decide first: a property still listed there gets its change time renewed and its
// link rows are not looked at. Otherwise one leftover link is removed, none means nothing to do,
// and several are reported without deleting. The log line comes before the test for an empty p, so
// an empty number is logged too.
void THandheldLinkRows::CheckPropertyLink(const std::string& p) {
    dtm_.Log("Bedrift: " + p);
    if (p.empty())
        return;
    int32_t links = 0;
    {
        TSyncDatabase settings;
        Open(settings, dtm_.SettingsFile(), false, dtm_.LockTimeoutMs);
        TDynSQL query("CheckPropertyLink", settings.Connection());
        query.AddColumn("Antal", &links, 'I');
        std::string error;
        // count(*) without grouping yields one row even when nothing matches, so any other result
        // is a failure.
        if (settings.Query(query,
                           "SELECT count(*) AS Antal FROM PDABedrift WHERE PDAID_ID = " + SQLQuote(PdaId) +
                               " AND Bedrift = " + SQLQuote(p),
                           error) != TQueryResult::Row)
            throw EKvUtilError(error);
    }
    TSyncDatabase db;
    OpenFieldDatabase(db, p, true);
    if (links != 0) {
        // This row belongs to group 11, not to the handheld's link rows, whose times stay as they
        // are.
        Execute(db, "UPDATE M_DIVERSEPARAMETRE SET DVP_OPTID = " + NowLiteral() +
                        " WHERE DVP_PARAMETERGRUPPE = 11 AND DVP_PARAMETERNR = 2");
        dtm_.Log("Opdateret bedrift ændret tid");
        return;
    }
    const std::vector<int32_t> plans = LinkPlans(db);
    if (plans.size() == 1) {
        // No parameter number in the condition: everything in group 14 under this plan goes, while
        // other handhelds' plans stay.
        Execute(db, "DELETE FROM M_DIVERSEPARAMETRE WHERE DVP_PARAMETERGRUPPE = 14 AND DVP_PLANNR = " +
                        std::to_string(plans.front()));
        dtm_.Log("Gammel bedriftstilknytning ophævet");
    } else if (plans.size() > 1) {
        ShowUtilMessage(SeveralHandheldsText());
        if (OnCloseProgram)
            OnCloseProgram();
    }
}

bool THandheldLinkRows::SyncTableEmpty() {
    TSyncDatabase db;
    // A missing working copy raises and is not taken for an empty table.
    Open(db, SuiteFile(WithTrailingSeparator(dtm_.Arbejddir()) + "Zuzi/Pocksync.mdb"), false,
         dtm_.LockTimeoutMs);
    int32_t count = 0;
    TDynSQL query("SyncTableEmpty", db.Connection());
    query.AddColumn("Antal", &count, 'I');
    std::string error;
    if (db.Query(query, "SELECT count(*) AS Antal FROM M_SYNC", error) != TQueryResult::Row)
        throw EKvUtilError(error);
    return count == 0;
}

// Refreshes the rows when the handheld has exactly one link. With none or several it adds a
// complete new set under a new plan number and leaves the existing rows alone.
void THandheldLinkRows::UpdateLinkRows(const std::string& p) {
    const std::string version = dtm_.buildNormVersion(p);
    TSyncDatabase db;
    OpenFieldDatabase(db, p, true);
    const std::vector<int32_t> plans = LinkPlans(db);
    // Covers the statements below up to Commit; an exception on the way leaves without committing,
    // so no half-written link remains.
    TODBCTransaction transaction(db.Connection());
    if (plans.size() == 1) {
        const int32_t plan = plans.front();
        // Row 0 is left out and keeps the time the link was made. An UPDATE creates nothing, so
        // missing rows 1 and 2 stay missing.
        for (int number : {1, 2})
            Execute(db, "UPDATE M_DIVERSEPARAMETRE SET DVP_OPTID = " + NowLiteral() +
                            PlanCondition(number, plan));
        int32_t rows = 0;
        {
            TDynSQL query("UpdateLinkRows", db.Connection());
            query.AddColumn("Antal", &rows, 'I');
            std::string error;
            if (db.Query(query, "SELECT count(*) AS Antal FROM M_DIVERSEPARAMETRE" + PlanCondition(3, plan),
                         error) != TQueryResult::Row)
                throw EKvUtilError(error);
        }
        // A link without a number-3 row, such as one holding only row 0, gets it added here.
        if (rows == 1)
            Execute(db, "UPDATE M_DIVERSEPARAMETRE SET DVP_OPTID = " + NowLiteral() +
                            ", DVP_TEKST = " + SQLQuote(version) + PlanCondition(3, plan));
        else
            Execute(db, AppendRow(p, 3, plan, version));
    } else {
        // The highest plan in the group over all handhelds, so a new number never meets another
        // one's rows. With plans 1, 2 and 4 the new plan is 5. In an empty group max() gives NULL,
        // maxPlan counts as missing, and the first plan is 1.
        int32_t maxPlan = MissingInt;
        {
            TDynSQL query("UpdateLinkRows", db.Connection());
            query.AddColumn("MaxNr", &maxPlan, 'I');
            std::string error;
            if (db.Query(
                    query,
                    "SELECT max(DVP_PLANNR) AS MaxNr FROM M_DIVERSEPARAMETRE WHERE DVP_PARAMETERGRUPPE = 14",
                    error) != TQueryResult::Row)
                throw EKvUtilError(error);
        }
        const int32_t plan = (IsMissingInt(maxPlan) ? 0 : maxPlan) + 1;
        // The row LinkPlans looks for: its text is the handheld's id, and it makes the other three
        // findable.
        Execute(db, AppendRow(p, 0, plan, PdaId));
        Execute(db, AppendRow(p, 1, plan, "Normdato"));
        Execute(db, AppendRow(p, 2, plan, "Dyrkningsplandato"));
        Execute(db, AppendRow(p, 3, plan, version));
    }
    if (!transaction.Commit())
        throw EKvUtilError("Bedriftstilknytningen kunne ikke gemmes: " + p);
    dtm_.Log("Bedriftstilknytning oprettet/tilpasset");
}

void THandheldLinkRows::ForgetHandheldIdentities(const std::string& p) {
    TSyncDatabase db;
    OpenFieldDatabase(db, p, true);
    // LinkPlans has read its whole list before the first DELETE runs. Several links are all
    // handled here, and a handheld without a link deletes nothing. Rows numbered below
    // HandheldFileNumber stay.
    for (const int32_t plan : LinkPlans(db))
        Execute(db, "DELETE FROM M_DIVERSEPARAMETRE WHERE DVP_PARAMETERGRUPPE = " +
                        std::to_string(HandheldLinkGroup) + " AND DVP_PLANNR = " + std::to_string(plan) +
                        " AND DVP_PARAMETERNR >= " + std::to_string(HandheldFileNumber));
}

} // namespace kv::pocksync
