// The norm version text of a property and the decision whether its field data and norms must be
// sent to the handheld again.
#include "transfer/pocksync/dtm_main.h"

#include "datalayer/general/missing_values.h"
#include "datalayer/general/text_helpers.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/code_page.h"
#include "platform/number_text.h"
#include "transfer/pocksync/rapi.h"
#include "transfer/pocksync/sync_database.h"
#include "transfer/pocksync/util_messages.h"

#include <cstdint>

namespace kv::pocksync {

namespace {

// Decides what a handheld needs again by comparing what was recorded at the last send with the
// databases as they are now. buildNormVersion writes the norm versions as one text;
// decidePropertySend takes such a text from the property's field database, splits it with
// ParseSentVersion and holds it against the norm database. Both open the field database first,
// since the norm set to look up is found there, and then open the norm database with the same
// TSyncDatabase object. Both look the versions up through QueryNormVersions.
std::string Trimmed(const char* cp1252) {
    std::string text = Cp1252ToUtf8(cp1252);
    TrimBlanks(text);
    return text;
}

std::string IntText(int32_t value) {
    return IsMissingInt(value) ? std::string() : IntToStr(value);
}

// Norm set s is the adviser code followed by a 2-digit adviser number.
bool SplitNormSet(const std::string& s, std::string& adviser, int32_t& number) {
    // ABC12301 gives adviser ABC123 and number 1. A text of one character is taken as the number
    // alone, so 7 gives an empty adviser and number 7.
    const std::string digits = s.size() >= 2 ? s.substr(s.size() - 2) : s;
    if (!TryStrToInt(digits, number))
        return false;
    adviser = s.substr(0, s.size() - digits.size());
    return true;
}

// The closed, open and adviser versions of one norm set, as the norm database holds them.
struct TNormVersions {
    int32_t closed = MissingInt;
    int32_t open = MissingInt;
    int32_t adviser = MissingInt;
};

// The two tables are joined without a condition, so the norm set found is paired with the row of
// M_ADMNORMDATA; if either side has no row, the result is NoRow. The fields of versions are bound
// by address and must outlive the query.
TQueryResult QueryNormVersions(TSyncDatabase& norms, const std::string& adviser, int32_t number,
                               TNormVersions& versions, std::string& error) {
    std::string code = adviser;
    TrimBlanks(code);
    TDynSQL query("NormVersion", norms.Connection());
    query.AddColumn("ADN_LNORM_VERS", &versions.closed, 'I');
    query.AddColumn("ADN_AANLA_VERS", &versions.open, 'I');
    query.AddColumn("NST_VNORM_VERS", &versions.adviser, 'I');
    // The code is stored without the blanks that pad it to 6 characters.
    return norms.Query(query,
                       "SELECT a.ADN_LNORM_VERS, a.ADN_AANLA_VERS, n.NST_VNORM_VERS "
                       "FROM M_ADMNORMDATA AS a, M_NORMSAET AS n WHERE rtrim(n.NST_VEJLEDER) = " +
                           SQLQuote(code) + " AND n.NST_VEJL_NR = " + IntToStr(number),
                       error);
}

// The version text of the last send, "<closed>-<open>-<norm set>/<adviser>".
struct TSentVersion {
    int32_t closed = 0;
    int32_t open = 0;
    std::string normSet;
    int32_t adviser = 0;
};

// Incomplete is a missing separator, NotANumber a part that does not convert; decidePropertySend
// sends the norms for both.
enum class TParse { Parsed, Incomplete, NotANumber };

// Reads from left to right: 12-7-ABC12301/4 gives closed 12, open 7, norm set ABC12301 and adviser
// 4. The number in the stringparse lines counts the separators still missing, so 12-7 logs 2. Each
// number is checked before the next separator is looked for, so x-7 is NotANumber and not
// Incomplete. Unless the result is Parsed, sent may be filled only in part.
TParse ParseSentVersion(const std::string& text, TSentVersion& sent, std::string& logLine) {
    const auto number = [&](const std::string& part, int32_t& value, const char* suffix) {
        if (TryStrToInt(part, value))
            return true;
        logLine = "Fejl ved konvertering af " + part + suffix;
        return false;
    };
    const size_t first = text.find('-');
    if (first == std::string::npos) {
        logLine = "Fejl ved stringparse(3), så send normer";
        return TParse::Incomplete;
    }
    if (!number(text.substr(0, first), sent.closed, ""))
        return TParse::NotANumber;
    const size_t second = text.find('-', first + 1);
    if (second == std::string::npos) {
        logLine = "Fejl ved stringparse(2), så send normer";
        return TParse::Incomplete;
    }
    if (!number(text.substr(first + 1, second - first - 1), sent.open, ""))
        return TParse::NotANumber;
    const size_t slash = text.find('/', second + 1);
    if (slash == std::string::npos) {
        logLine = "Fejl ved stringparse(1), så send normer";
        return TParse::Incomplete;
    }
    // Only the first two dashes separate, so a norm set with a dash in it stays whole. It is
    // trimmed because the caller compares it with the trimmed AED_NORMSAET.
    sent.normSet = text.substr(second + 1, slash - second - 1);
    TrimBlanks(sent.normSet);
    if (!number(text.substr(slash + 1), sent.adviser, ", så send normer"))
        return TParse::NotANumber;
    return TParse::Parsed;
}

// Starts with AND, so the query must already have a WHERE condition. With a pdaId the row must
// carry that handheld as its text; {} leaves this out for rows that are reached through their
// shared DVP_PLANNR instead.
std::string LinkCondition(const char* alias, int number, const std::string& pdaId) {
    const std::string a(alias);
    return " AND " + a + ".DVP_PARAMETERGRUPPE = 14 AND " + a +
           ".DVP_PARAMETERNR = " + std::to_string(number) +
           (pdaId.empty() ? std::string() : " AND " + a + ".DVP_TEKST = " + SQLQuote(pdaId));
}

} // namespace

bool TdtmMain::OpenPropertyDatabase(TSyncDatabase& db, const std::string& p, std::string& error) const {
    const auto file = PropertyDatabaseFile(p);
    if (!file) {
        error = "Ugyldigt bedriftsnummer: " + p;
        return false;
    }
    return db.Open(*file, error, false, LockTimeoutMs);
}

// Returns an empty text when a database cannot be opened, the lookup fails or the norm set is
// unknown; only the unknown norm set goes unlogged. Closed 12, open 7 and adviser 4 for ABC12301
// give 12-7-ABC12301/4, and a missing version leaves its place empty.
std::string TdtmMain::buildNormVersion(const std::string& p) {
    TSyncDatabase db;
    std::string error;
    if (!OpenPropertyDatabase(db, p, error)) {
        Log(error);
        return {};
    }
    std::string s, adviser;
    int32_t number = 0;
    {
        // The inner block ends the query before db is opened on another file, because the query
        // works on db's connection.
        char normSet[9] = {};
        TDynSQL query("buildNormVersion", db.Connection());
        query.AddColumn("AED_NORMSAET", normSet, 'C', 8);
        const TQueryResult row = db.Query(query, "SELECT AED_NORMSAET FROM M_ADMEJDDATA", error);
        if (row == TQueryResult::Failed)
            Log(error);
        if (row == TQueryResult::Row) {
            s = Trimmed(normSet);
            if (!SplitNormSet(s, adviser, number)) {
                Log("Fejl ved konvertering af normsæt " + s);
                // The lookup below still runs, with the same empty adviser and 0 as when no row
                // was found. decidePropertySend gives up in this case instead.
                adviser.clear();
                number = 0;
            }
        }
    }
    if (!db.Open(NormDatabaseFile(), error, false, LockTimeoutMs)) {
        Log(error);
        return {};
    }
    TNormVersions versions;
    switch (QueryNormVersions(db, adviser, number, versions, error)) {
    case TQueryResult::Row:
        return IntText(versions.closed) + "-" + IntText(versions.open) + "-" + s + "/" +
               IntText(versions.adviser);
    case TQueryResult::NoRow:
        return {};
    case TQueryResult::Failed:
        Log(error);
        return {};
    }
    return {};
}

// False means that no decision could be made; a flag may already be set by then, so the flags
// count only with true. The field data is decided first and on its own, then the norms.
bool TdtmMain::decidePropertySend(const std::string& p, const std::string& pdaId, TRapi& rapi, bool& sendData,
                                  bool& sendNorms) {
    sendData = false;
    sendNorms = false;
    bool normChanged = false;
    Log("Find status for bedrift: " + p);
    if (!rapi.CeFileExists("\\My Documents\\" + p + ".cdb")) {
        sendData = true;
        sendNorms = true;
        Log("Ingen bedrift på PDA, så send bedrift og normer");
        return true;
    }
    TSyncDatabase db;
    std::string error;
    if (!OpenPropertyDatabase(db, p, error)) {
        ShowUtilMessage("Fejl: Kunne ikke forbinde bedriftens database - markdb.mdb. Bedrift " + p);
        return false;
    }
    {
        int32_t changed = MissingInt;
        TDynSQL query("Opdateret", db.Connection());
        query.AddColumn("Opdateret", &changed, 'I');
        // dp2 is the link row of this handheld, dp3 its last send time under the same DVP_PLANNR,
        // and dp1 the change time of the property. A change on 2004-06-01 after a send on
        // 2004-05-01 gives true. No row leaves sendData false.
        switch (db.Query(query,
                         "SELECT (dp1.DVP_OPTID > dp3.DVP_OPTID) AS Opdateret "
                         "FROM M_DIVERSEPARAMETRE AS dp1, M_DIVERSEPARAMETRE AS dp2 "
                         "INNER JOIN M_DIVERSEPARAMETRE AS dp3 ON dp2.DVP_PLANNR = dp3.DVP_PLANNR "
                         "WHERE dp1.DVP_PARAMETERGRUPPE = 11 AND dp1.DVP_PARAMETERNR = 2" +
                             LinkCondition("dp3", 2, {}) + LinkCondition("dp2", 0, pdaId),
                         error)) {
        case TQueryResult::Row:
            // Jet's true is -1, SQLite's 1; an unknown time is no change.
            sendData = !IsMissingInt(changed) && changed != 0;
            Log("Er bedriften opdateret? (1=ja) " + IntText(changed));
            break;
        case TQueryResult::NoRow:
            Log("Ingen opdateret status at finde for bedrift");
            break;
        case TQueryResult::Failed:
            Log(error);
            break;
        }
    }
    TSentVersion sent;
    std::string s;
    if (!rapi.CeFileExists("\\My Documents\\Norm" + p + ".cdb")) {
        Log("Ingen norm på PDA, så dan og send norm");
        sendNorms = true;
    } else {
        char normSet[9] = {};
        int32_t ownNorms = MissingInt;
        char text[31] = {};
        TDynSQL query("Normstatus", db.Connection());
        query.AddColumn("AED_NORMSAET", normSet, 'C', 8);
        query.AddColumn("ejdNorm", &ownNorms, 'I');
        query.AddColumn("DVP_TEKST", text, 'C', 30);
        // Two joined pairs start from the handheld's link row: d2 leads to the last send time d1,
        // d5 to the sent version text d4. If one of these rows is missing, the query gives no row
        // at all. Without a change time for the property's own norms the comparison is NULL, which
        // counts as no change.
        switch (db.Query(
            query,
            "SELECT adm.AED_NORMSAET, ((SELECT DVP_OPTID FROM M_DIVERSEPARAMETRE "
            "WHERE DVP_PARAMETERGRUPPE = 11 AND DVP_PARAMETERNR = 10) > d1.DVP_OPTID) AS ejdNorm, "
            "d4.DVP_TEKST FROM M_ADMEJDDATA AS adm, "
            "M_DIVERSEPARAMETRE AS d2 INNER JOIN M_DIVERSEPARAMETRE AS d1 ON d2.DVP_PLANNR = d1.DVP_PLANNR, "
            "M_DIVERSEPARAMETRE AS d5 INNER JOIN M_DIVERSEPARAMETRE AS d4 ON d5.DVP_PLANNR = d4.DVP_PLANNR "
            "WHERE 1 = 1" +
                LinkCondition("d1", 2, {}) + LinkCondition("d2", 0, pdaId) + LinkCondition("d4", 3, {}) +
                LinkCondition("d5", 0, pdaId),
            error)) {
        case TQueryResult::NoRow:
            sendNorms = true;
            Log("Fejl ved stringparse(4), så send normer");
            break;
        case TQueryResult::Failed:
            Log(error);
            break;
        case TQueryResult::Row: {
            Log("Ejendomsnorm: (1=ændret) " + IntText(ownNorms));
            // Kept apart from sendNorms so that the versions are still compared and logged below;
            // it is added at the end.
            normChanged = !IsMissingInt(ownNorms) && ownNorms != 0;
            s = Trimmed(normSet);
            std::string line;
            switch (ParseSentVersion(Trimmed(text), sent, line)) {
            case TParse::NotANumber:
                Log(line);
                sendNorms = true;
                return true;
            case TParse::Incomplete:
                Log(line);
                sendNorms = true;
                break;
            case TParse::Parsed:
                // Another norm set is reason enough to send, and the norm database is then not
                // opened.
                sendNorms = s != sent.normSet;
                break;
            }
            break;
        }
        }
    }
    db.Close();
    if (!sendNorms) {
        if (!db.Open(NormDatabaseFile(), error, false, LockTimeoutMs)) {
            ShowUtilMessage("Fejl: Kunne ikke forbinde bedriftens normdatabase - m_norm.mdb. Bedrift " + p);
            return false;
        }
        std::string adviser;
        int32_t number = 0;
        if (!SplitNormSet(s, adviser, number)) {
            Log("Fejl ved konvertering af normsæt " + s);
            return false;
        }
        TNormVersions versions;
        switch (QueryNormVersions(db, adviser, number, versions, error)) {
        case TQueryResult::NoRow:
            sendNorms = true;
            Log("Ingen data fra normsæt, eller ingen vejleder? (\"" + adviser + "\", " + IntToStr(number));
            break;
        // The closed and open norms are sent only when the norm database has a higher version, the
        // adviser norms whenever the version differs. After a send of 12, 7 and 4, a database with
        // 11, 7 and 4 sends nothing, while 12, 7 and 3 sends the norms.
        case TQueryResult::Row:
            Log("Lukket norm: " + IntToStr(sent.closed) + ", Normdb: " + IntText(versions.closed));
            Log("Åben norm: " + IntToStr(sent.open) + ", Normdb: " + IntText(versions.open));
            Log("Vejledernorm: " + IntToStr(sent.adviser) + ", Normdb: " + IntText(versions.adviser));
            // A version the norm database does not know counts as changed.
            sendNorms = IsMissingInt(versions.closed) || versions.closed > sent.closed ||
                        IsMissingInt(versions.open) || versions.open > sent.open ||
                        versions.adviser != sent.adviser;
            break;
        case TQueryResult::Failed:
            Log(error);
            return false;
        }
    }
    if (normChanged)
        sendNorms = true;
    return true;
}

} // namespace kv::pocksync
