// The norm phase of an extraction, set-based on the norm template copy.
#include "transfer/pocksync/norm_extract.h"

#include "datalayer/odbc/odbc_transaction.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/date_time.h"
#include "transfer/pocksync/closed_norms.h"
#include "transfer/pocksync/sync_database.h"
#include "transfer/pocksync/util_error.h"
#include "transfer/pocksync/year_interval_filter.h"

#include <cmath>
#include <cstdint>

namespace kv::pocksync {

namespace {

// The unit's designation for a unit number of 0 to 100 (the handheld's unit list), else empty.
std::string UnitName(const std::string& unitColumn) {
    // The argument is an SQL expression, either a column or a literal. A NULL, an unknown number
    // or one above 100, such as 150, finds no row, and coalesce turns that into an empty text. The
    // lookup reads the target's own Enheder table, so ExtractEnheder has to run before the steps
    // that name units.
    return "coalesce((SELECT trim(u.Betegnelse) FROM Enheder AS u WHERE u.Id = " + unitColumn +
           " AND u.Id BETWEEN 0 "
           "AND 100), '')";
}

// A date column's value as sent: the open end 1 January 1901 becomes 31 December 9999.
std::string EndDate(const std::string& column) {
    // A NULL does not equal the date, so it takes the ELSE branch and stays NULL.
    return "CASE WHEN " + column + " = '1901-01-01' THEN '9999-12-31' ELSE " + column + " END";
}

// Gives a quoted SQL literal, with a null field as the keyword NULL and not as an empty text.
std::string Text(const TField& field) {
    return field.IsNull() ? "NULL" : SQLQuote(field.AsString());
}

// Whole numbers also go as real literals; the integer columns of the template store them as
// integers again.
std::string Number(const TField& field) {
    return field.IsNull() ? "NULL" : SQLRealLiteral(field.AsFloat());
}

// A day number of the closed-norm file (days since 30 December 1899) as a date text.
std::string DayDate(const TField& field) {
    // Floor drops any time of day: 36526.75 becomes 2000-01-01. Day 0 is a real date here,
    // 1899-12-30, and only a null field gives NULL.
    if (field.IsNull())
        return "NULL";
    return "date('1899-12-30', '" + std::to_string(static_cast<int64_t>(std::floor(field.AsFloat()))) +
           " days')";
}

} // namespace

// What differs between the open-norm tables. All members except prefix are pieces of SQL that
// ExtractOpenNorms joins in unquoted, so a constant is written as SQL ("'0'" is a text, "0" a
// number) and a column carries the alias n.
struct TNormExtract::TOpenNorm {
    // Either a bare table name, which gets the database name in front, or a bracketed query with
    // "%s" wherever the database name belongs.
    const char* table;
    const char* prefix;
    std::string group;
    std::string text;
    std::string amount;
    // Used twice, as the unit number and as the key for looking up the unit's name.
    std::string unit;
    std::string machineStation;
    std::string varietyGroup;
};

// Attaches the three source files to the target connection as norm, ejd and dyrk, the names the
// later statements use; a table without such a prefix is meant to be the target's. The object
// keeps references to target and closedNorms, so both must outlive it.
TNormExtract::TNormExtract(TSyncDatabase& target, const std::filesystem::path& normDatabase,
                           const std::filesystem::path& fieldDatabase,
                           const std::filesystem::path& fieldPlanExtract, TClosedNorms& closedNorms,
                           std::string normSaet, TAddLog addLog)
    : target_(target), closedNorms_(closedNorms), normSaet_(std::move(normSaet)), addLog_(std::move(addLog)) {
    std::string error;
    for (const auto& [file, name] : {std::pair{normDatabase, "norm"}, std::pair{fieldDatabase, "ejd"},
                                     std::pair{fieldPlanExtract, "dyrk"}}) {
        std::error_code ec;
        // The file is tested first because SQLite's ATTACH can create a missing database, and the
        // missing source would then show up only as missing tables.
        if (!std::filesystem::is_regular_file(file, ec) ||
            !target_.Execute("ATTACH DATABASE " + SQLQuote(file.string()) + " AS " + name, error))
            throw EKvUtilError("makeConnections kan ikke åbne " + file.string());
    }
}

// Detaching frees the three names for a later object on the same target. A failure is ignored, as
// a destructor has nowhere to report it.
TNormExtract::~TNormExtract() {
    std::string error;
    for (const char* name : {"norm", "ejd", "dyrk"})
        target_.Execute(std::string("DETACH DATABASE ") + name, error);
}

// The statements stand or fall together: the first failure returns before Commit, so none of the
// changes are kept and later statements are not tried.
bool TNormExtract::Run(std::initializer_list<std::string> statements) {
    TODBCTransaction transaction(target_.Connection());
    std::string error;
    for (const std::string& sql : statements)
        if (!target_.Execute(sql, error)) {
            addLog_("Fejl: " + error);
            return false;
        }
    if (!transaction.Commit()) {
        addLog_("Fejl: PDANorm.mdb kunne ikke gemmes");
        return false;
    }
    return true;
}

// For steps whose statements depend on each other or whose result may not be missing. The
// exception leaves the transaction uncommitted.
void TNormExtract::RunOrRaise(std::initializer_list<std::string> statements) {
    TODBCTransaction transaction(target_.Connection());
    std::string error;
    for (const std::string& sql : statements)
        if (!target_.Execute(sql, error))
            throw EKvUtilError("Fejl: " + error);
    if (!transaction.Commit())
        throw EKvUtilError("Fejl: PDANorm.mdb kunne ikke gemmes");
}

// Runs ahead of the item steps, which copy the unit names out of Enheder. All rows share one
// transaction, so one failing insert leaves the table without any of them.
void TNormExtract::ExtractEnheder() {
    TClientDataSet& units = closedNorms_.cdEnheder;
    TODBCTransaction transaction(target_.Connection());
    std::string error;
    for (units.First(); !units.Eof(); units.Next()) {
        const TField& id = units.FieldByName("ID");
        if (!target_.Execute("INSERT INTO Enheder VALUES (" + Number(id) + ", trim(" +
                                 Text(units.FieldByName("BETEGNELSE")) + "), " +
                                 Number(units.FieldByName("BASISENHED_ID")) + ", " +
                                 Number(units.FieldByName("FAKTOR")) + ")",
                             error)) {
            addLog_("Fejl: " + error);
            return;
        }
        // The row has been inserted all the same. What the number costs is the name: UnitName
        // looks only at 0 to 100, so items in unit 150 get an empty unit text.
        if (id.IsNull() || id.AsInteger() < 0 || id.AsInteger() > 100)
            addLog_("Enhed ikke medtaget: " + (id.IsNull() ? std::string() : id.AsString()) + "(" +
                    units.FieldByName("BETEGNELSE").AsString() + ")");
    }
    if (!transaction.Commit())
        addLog_("Fejl: PDANorm.mdb kunne ikke gemmes");
}

// The key packs norm number and part into fixed widths, then level and source: norm 12, part 3,
// level L, source QV gives "    12  3LQV". Yield lines and the field plan refer to norms by this
// exact text, so the widths must not change. The selected values follow the column order of
// StdForbrug.
void TNormExtract::ExtractOpenNorms(const TOpenNorm& norm, int firstYear, int lastYear) {
    const std::string p = norm.prefix;
    const std::string years = buildYearIntervalFilter(target_.Connection(), firstYear, lastYear,
                                                      "n." + p + "_NORMTID", "n." + p + "_SLUTTID");
    // Each pass has its own transaction, so a failure in one keeps the rows of the other. A norm
    // present in both databases goes twice. Levels L and E pass whatever their source; level V
    // passes only for normSaet_.
    for (const std::string db : {"norm", "ejd"}) {
        // A source given as a query names its database "%s".
        std::string source = norm.table;
        if (source.find("%s") == std::string::npos)
            source = db + "." + source;
        // Replaces every occurrence, as a query may name the database more than once. The loop
        // ends because neither database name contains "%s".
        for (size_t at; (at = source.find("%s")) != std::string::npos;)
            source.replace(at, 2, db);
        // Adviser norms of another norm set are not the property's.
        Run({"INSERT INTO StdForbrug SELECT printf('%6d%3d', n." + p + "_NORMNR, n." + p + "_PARTINR) || n." +
             p + "_NIVEAU || coalesce(n." + p + "_KILDE, ''), n." + p + "_NORMTID, " +
             EndDate("n." + p + "_SLUTTID") + ", " + norm.group + ", trim(" + norm.text + "), " +
             norm.amount + ", " + norm.unit + ", " + norm.machineStation + ", " + norm.varietyGroup + ", " +
             UnitName(norm.unit) + ", 0 FROM " + source + " AS n WHERE " + years + " AND (n." + p +
             "_NIVEAU IN ('L', 'E') OR (n." + p + "_NIVEAU = 'V' AND rtrim(n." + p + "_KILDE) = rtrim(" +
             SQLQuote(normSaet_) + "))) AND n." + p + "_UDVALG = 'J'"});
    }
}

// Group -1 marks the crop norms. ExtractUdbytteLinier joins its lines to these rows, so this step
// comes before it.
void TNormExtract::ExtractStdAfgr(int firstYear, int lastYear) {
    ExtractOpenNorms(
        {"M_STDAFGR", "SAF", "-1", "n.SAF_SOGETEKST", "0", "n.SAF_UDBENHED_ID", "'0'", "n.SAF_SORTSGRUPPENR"},
        firstYear, lastYear);
}

// Writes the yield types as work rows of group -10, which ExtractUdbytteLinier uses and then
// deletes. Normnr goes in as both the key and Sortsgruppenr; the latter is what the yield lines
// are joined on.
void TNormExtract::ExtractUdbytteTyper(int firstYear, int lastYear) {
    TClientDataSet& yields = closedNorms_.cdStdUdbytter;
    const auto august = [](int year) {
        return std::to_string(static_cast<int64_t>(std::floor(EncodeDate(year, 8, 1))));
    };
    try {
        // Keeps the types valid at some time between 1 August of the two years. For 2003 and 2004
        // this reads NORMTID<38200 and SLUTTID>37834, so a type starting on day 40000 stays out.
        // An end of 0 or null counts as open.
        yields.SetFilter("NORMTID<" + august(lastYear) + " AND (SLUTTID=0 or SLUTTID IS NULL or SLUTTID>" +
                         august(firstYear) + ")");
        yields.SetFiltered(true);
    } catch (const std::exception& e) {
        // Left before a transaction is opened; without type rows the later join yields no
        // group-100 items.
        addLog_(std::string("Fejl: ") + e.what());
        return;
    }
    TODBCTransaction transaction(target_.Connection());
    std::string error;
    for (yields.First(); !yields.Eof(); yields.Next()) {
        const TField& number = yields.FieldByName("Normnr");
        const TField& unit = yields.FieldByName("Enhed_ID");
        const std::string unitValue = unit.IsNull() ? "-2147483647" : Number(unit);
        // Only a null end becomes 9999-12-31; an end of 0 is converted as day 0. Neither reaches
        // the group-100 items, which take their end from the crop norm.
        const TField& end = yields.FieldByName("Sluttid");
        if (!target_.Execute("INSERT INTO StdForbrug VALUES (printf('%6d', " + Number(number) + "), " +
                                 DayDate(yields.FieldByName("Normtid")) + ", " +
                                 (end.IsNull() ? std::string("'9999-12-31'") : DayDate(end)) +
                                 ", -10, trim(" + Text(yields.FieldByName("Navn")) + "), 0, " + unitValue +
                                 ", 'N', " + Number(number) + ", " + UnitName(unitValue) + ", 0)",
                             error)) {
            addLog_("Fejl: " + error);
            return;
        }
    }
    if (!transaction.Commit())
        addLog_("Fejl: PDANorm.mdb kunne ikke gemmes");
}

// Needs the -10 rows of ExtractUdbytteTyper and the -1 rows of ExtractStdAfgr. Lines first go in
// as group -11, with an end and a text that are never passed on. Those without a crop norm are
// deleted, the rest joined, and both work groups removed. A line of 55 in unit 5 for crop "    12
// 0LQV" and type 20, Kerne, becomes a group-100 item "Kerne" of 55 with the crop's key and dates.
void TNormExtract::ExtractUdbytteLinier() {
    for (const char* db : {"norm", "ejd"})
        Run({std::string(
                 "INSERT INTO StdForbrug SELECT SUL_STDAFGRREF, SUL_STDAFGRTID, 0, -11, '', SUL_MAENGDE, "
                 "SUL_ENHED_ID, SUL_PRODUKTTYPE, SUL_UDBTYPENR, ") +
             UnitName("SUL_ENHED_ID") + ", 0 FROM " + db + ".M_STDUDBLINIE"});
    // A yield line belongs to the crop norm of its reference and start; its yield type (by
    // number) names the group-100 item.
    RunOrRaise(
        {"DELETE FROM StdForbrug WHERE GruppeNr = -11 AND NOT EXISTS (SELECT 1 FROM StdForbrug AS c WHERE "
         "c.GruppeNr = -1 AND c.StdForbRef = StdForbrug.StdForbRef AND c.Normtid = StdForbrug.Normtid)",
         "INSERT INTO StdForbrug SELECT c.StdForbRef, c.Normtid, c.Sluttid, 100, t.Tekst, l.Maengde, "
         "l.Enhed_ID, t.Maskinstation, t.Sortsgruppenr, l.Enhed, 0 FROM StdForbrug AS t "
         "JOIN StdForbrug AS l ON t.Sortsgruppenr = l.Sortsgruppenr "
         "JOIN StdForbrug AS c ON c.Normtid = l.Normtid AND c.StdForbRef = l.StdForbRef "
         "WHERE t.GruppeNr = -10 AND c.GruppeNr = -1 AND l.GruppeNr = -11",
         "DELETE FROM StdForbrug WHERE GruppeNr = -10 OR GruppeNr = -11"});
}

void TNormExtract::ExtractNormSorter(int firstYear, int lastYear) {
    ExtractOpenNorms({"M_SORTER", "SOR", "20", "n.SOR_TEKST", "n.SOR_MAENGDE", "n.SOR_ENHED_ID", "'0'",
                      "n.SOR_SORTSGRUPPENR"},
                     firstYear, lastYear);
}

void TNormExtract::ExtractHandGdn(int firstYear, int lastYear) {
    ExtractOpenNorms({"M_HANDGDN", "HAG", "30", "n.HAG_TEKST", "0", "n.HAG_ENHED_ID", "'0'", "0"}, firstYear,
                     lastYear);
}

// A mask of 5 has bits 0 and 2 set and gives groups 5 and 15; a mask of 0 gives no row at all.
// Products outside group 90 keep their own group number and go once whatever their mask. IS NOT,
// unlike <>, also keeps products whose group is NULL.
void TNormExtract::ExtractMiddelHandNavn(int firstYear, int lastYear) {
    // A product of group 90 goes once for each use in its mask: bit i as group 5 × (i + 1).
    ExtractOpenNorms(
        {"(SELECT m.*, m.MHN_MIDDELGRUPPENR AS Gruppe FROM %s.M_MIDDELHANDNAVN AS m WHERE "
         "m.MHN_MIDDELGRUPPENR IS NOT 90 UNION ALL SELECT m.*, 5 * (b.i + 1) FROM %s.M_MIDDELHANDNAVN "
         "AS m JOIN (WITH RECURSIVE bits(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM bits WHERE i < 31) "
         "SELECT i FROM bits) AS b ON (m.MHN_ANVENDESTIL >> b.i) & 1 = 1 WHERE m.MHN_MIDDELGRUPPENR = 90)",
         "MHN", "n.Gruppe", "n.MHN_TEKST", "n.MHN_ANBMAENGDE", "n.MHN_ENHED_ID", "'0'", "0"},
        firstYear, lastYear);
}

void TNormExtract::ExtractAndreForbrug(int firstYear, int lastYear) {
    ExtractOpenNorms(
        {"M_ANDREFORBRUG", "AFB", "110", "n.AFB_TEKST", "n.AFB_MAENGDE", "n.AFB_ENHED_ID", "'0'", "0"},
        firstYear, lastYear);
}

// Groups 50, 60 and 70 all become 90, while a group outside the list, such as 35, keeps its
// number. This is the one open-norm table that supplies its own machine station.
void TNormExtract::ExtractMaskiner(int firstYear, int lastYear) {
    ExtractOpenNorms(
        {"M_MASKINER", "MAS",
         "CASE n.MAS_MASKINGRUPPENR WHEN 20 THEN 15 WHEN 30 THEN 25 WHEN 40 THEN 45 WHEN 50 THEN 90 "
         "WHEN 60 THEN 90 WHEN 70 THEN 90 WHEN 80 THEN 105 ELSE n.MAS_MASKINGRUPPENR END",
         "n.MAS_TEKST", "n.MAS_MAENGDE", "n.MAS_ENHED_ID", "n.MAS_MASKINSTATION", "0"},
        firstYear, lastYear);
}

// Reads the norm database alone and does not test level or source. The key is the bare number, '7'
// without padding, which is the form MarkerNormerIBrug compares Mfb_ForbrugsSpec with.
void TNormExtract::ExtractSortsgrupper(int firstYear, int lastYear) {
    Run({"INSERT INTO StdForbrug SELECT CAST(n.SOG_NORMNR AS TEXT), n.SOG_NORMTID, " +
         EndDate("n.SOG_SLUTTID") + ", -2, trim(n.SOG_NAVN), n.SOG_MAENGDE, n.SOG_ENHED_ID, '0', 0, " +
         UnitName("n.SOG_ENHED_ID") + ", 0 FROM norm.M_SORTSGRUPPER AS n WHERE " +
         buildYearIntervalFilter(target_.Connection(), firstYear, lastYear, "n.SOG_NORMTID",
                                 "n.SOG_SLUTTID") +
         " AND n.SOG_UDVALG = 'J'"});
}

// Copies every row the data set offers in one transaction, so an error leaves the table without
// any of them.
void TNormExtract::ExtractFasteTekster() {
    TClientDataSet& texts = closedNorms_.cdFasteTekster;
    TODBCTransaction transaction(target_.Connection());
    std::string error;
    for (texts.First(); !texts.Eof(); texts.Next())
        if (!target_.Execute("INSERT INTO FasteTekster VALUES (" + Number(texts.FieldByName("TEKSTGRUPPE")) +
                                 ", " + Number(texts.FieldByName("TEKSTNR")) + ", trim(" +
                                 Text(texts.FieldByName("TEKST")) + "))",
                             error)) {
            addLog_("Fejl: " + error);
            return;
        }
    if (!transaction.Commit())
        addLog_("Fejl: PDANorm.mdb kunne ikke gemmes");
}

// Updates rows that already exist, so it comes after the steps that insert items. A reference
// marks every row with that key, whatever its group or dates: a product split over groups 5 and 10
// gets both flagged. Empty references and a specification of 0 or less are left out.
void TNormExtract::MarkerNormerIBrug() {
    RunOrRaise(
        {"UPDATE StdForbrug SET IBrug = 1 WHERE StdForbRef IN ("
         "SELECT StdAfgrRef FROM dyrk.MarkPlan WHERE coalesce(StdAfgrRef, '') <> '' "
         "UNION SELECT Mfp_OpgaveTypeRef FROM dyrk.MarkForbrugsPakke WHERE coalesce(Mfp_OpgaveTypeRef, '') "
         "<> '' "
         "UNION SELECT Mfb_ForbrugsTypeRef FROM dyrk.MarkForbrug WHERE coalesce(Mfb_ForbrugsTypeRef, '') <> "
         "'' "
         "UNION SELECT CAST(Mfb_ForbrugsSpec AS TEXT) FROM dyrk.MarkForbrug WHERE Mfb_ForbrugsSpec > 0)"});
}

} // namespace kv::pocksync
