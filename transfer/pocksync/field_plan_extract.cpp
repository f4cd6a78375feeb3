// The field phase of an extraction, set-based on the template copy with the member's field
// database and the norm database attached.
#include "transfer/pocksync/field_plan_extract.h"

#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/code_page.h"
#include "transfer/pocksync/sync_database.h"
#include "transfer/pocksync/util_error.h"

#include <cstdint>

namespace kv::pocksync {

namespace {

// The harvest year Y's 1 January as SQLite keeps dates.
std::string NewYear(const std::string& year) {
    // year is an SQL expression such as MarkPlan.Hostaar, so SQLite builds the date for each row:
    // 2004 gives '2004-01-01', which compares with stored dates as text.
    return "printf('%04d-01-01', " + year + ")";
}

// The name of the norm reference ref (an 18-character text: number in 6, part in 3, level,
// source) valid in harvest year `year`, from the property's own norms for level "E" and the norm
// database otherwise; NULL when there is none.
std::string NormName(const std::string& table, const std::string& prefix, const std::string& column,
                     const std::string& ref, const std::string& year) {
    // One scalar subquery on the named attached database. The reference '   500  0LQV' splits into
    // number 500, part 0, level L and source QV. A norm counts if it began by 1 January of the
    // year and had not ended then, '1901-01-01' standing for no end; of several, the one that
    // began first is taken.
    const auto lookup = [&](const char* db) {
        const std::string p = prefix;
        return "(SELECT trim(n." + column + ") FROM " + db + "." + table + " AS n WHERE n." + p +
               "_NORMNR = CAST(trim(substr(" + ref + ", 1, 6)) AS INTEGER) AND n." + p +
               "_PARTINR = CAST(trim(substr(" + ref + ", 7, 3)) AS INTEGER) AND n." + p +
               "_NIVEAU = substr(" + ref + ", 10, 1) AND rtrim(n." + p + "_KILDE) = trim(substr(" + ref +
               ", 11)) AND n." + p + "_NORMTID <= " + NewYear(year) + " AND (n." + p +
               "_SLUTTID >= " + NewYear(year) + " OR n." + p + "_SLUTTID = '1901-01-01') ORDER BY n." + p +
               "_NORMTID LIMIT 1)";
    };
    // A level E reference is sought only in ejd, with no second try in norm. An empty or NULL
    // reference takes the ELSE branch.
    return "(CASE substr(" + ref + ", 10, 1) WHEN 'E' THEN " + lookup("ejd") + " ELSE " + lookup("norm") +
           " END)";
}

// Each year of the list as the condition cond with Y replaced by the year, joined by OR.
std::string AnyYear(int firstYear, int lastYear, const std::function<std::string(int)>& cond) {
    // Two years give ((c1) OR (c2)); the inner parentheses hold each condition's own AND and OR
    // together. An inverted range would give an empty pair, so callers test YearList first.
    std::string text;
    for (int y = firstYear; y <= lastYear; ++y)
        text += (text.empty() ? "(" : " OR (") + cond(y) + ")";
    return "(" + text + ")";
}

std::string Date(int year, const char* monthDay) {
    return SQLQuote(std::to_string(year) + "-" + monthDay);
}

} // namespace

// The steps' SQL uses the names ejd and norm given here as prefixes. Only a reference to target is
// kept, so target must outlive this object.
TFieldPlanExtract::TFieldPlanExtract(TSyncDatabase& target, const std::filesystem::path& fieldDatabase,
                                     const std::filesystem::path& normDatabase, TAddLog addLog)
    : target_(target), addLog_(std::move(addLog)) {
    std::string error;
    for (const auto& [file, name] : {std::pair{fieldDatabase, "ejd"}, std::pair{normDatabase, "norm"}}) {
        std::error_code ec;
        // SQLite's ATTACH can create a missing file as an empty database, so a wrong path is
        // caught here first. With ec, a file system error also ends in EKvUtilError.
        if (!std::filesystem::is_regular_file(file, ec))
            throw EKvUtilError("Fejl: Kunne ikke forbinde til " + file.string());
        if (!target_.Execute("ATTACH DATABASE " + SQLQuote(file.string()) + " AS " + name, error))
            throw EKvUtilError("Fejl: Kunne ikke forbinde til " + file.string() + ": " + error);
    }
}

TFieldPlanExtract::~TFieldPlanExtract() {
    std::string error;
    target_.Execute("DETACH DATABASE ejd", error);
    target_.Execute("DETACH DATABASE norm", error);
}

// Executes the statements in the given order, so a later one can work on rows an earlier one
// inserted. The first failure ends the run without Commit, so none of the list's changes are kept.
bool TFieldPlanExtract::Run(std::initializer_list<std::string> statements) {
    TODBCTransaction transaction(target_.Connection());
    std::string error;
    for (const std::string& sql : statements)
        if (!target_.Execute(sql, error)) {
            addLog_("Fejl: " + error);
            return false;
        }
    if (!transaction.Commit()) {
        addLog_("Fejl: kvMarkPDA.mdb kunne ikke gemmes");
        return false;
    }
    return true;
}

// 2003 to 2005 gives 2003,2004,2005 for an IN list. The steps that read by year stop on an empty
// result, so an inverted range logs one line for each of them.
std::string TFieldPlanExtract::YearList(int firstYear, int lastYear) {
    std::string years;
    for (int y = firstYear; y <= lastYear; ++y)
        years += (years.empty() ? "" : ",") + std::to_string(y);
    if (years.empty())
        addLog_("Fejl: Ingen høstår fra " + std::to_string(firstYear) + " til " + std::to_string(lastYear));
    return years;
}

// One transaction inserts the rows with their norm references, then replaces the references with
// names. A field's status comes from its latest year row at or before the harvest year; status 3
// there leaves the crop out, even if an older row has another status. The previous crop is sought
// in the year before, but its name is the one valid in the crop's own year.
void TFieldPlanExtract::ExtractMarkPlan(const std::string& member, int firstYear, int lastYear) {
    const std::string years = YearList(firstYear, lastYear);
    if (years.empty())
        return;
    // Forfrugt holds the previous crop's reference until its name replaces it.
    if (!Run(
            {"INSERT INTO MarkPlan (Id, Hostaar, Marknr, Delmarknr, Areal, Termin, MarkOprettet, "
             "MarkNedlagt, "
             "DmkOprettet, DmkNedlagt, StdAfgrRef, Status, Navn, Forfrugt) "
             "SELECT af.MAF_ID, dma.DMA_HOSTAAR, m.MAR_MARKNR, dm.DMK_DELMARKNR, dma.DMA_AREAL, "
             "af.MAF_TERMIN, "
             "m.MAR_OPRETTET, CASE WHEN m.MAR_NEDLAGT < 0 THEN 99999 ELSE m.MAR_NEDLAGT END, "
             "dm.DMK_OPRETTET, "
             "CASE WHEN dm.DMK_NEDLAGT < 0 THEN 99999 ELSE dm.DMK_NEDLAGT END, af.MAF_STDAFGRREF, "
             "maa.MAA_STATUS, "
             "trim(dma.DMA_NAVN), (SELECT p.MAF_STDAFGRREF FROM ejd.M_MARKAFGR AS p WHERE p.MAF_HOSTAAR = "
             "dma.DMA_HOSTAAR - 1 AND p.MAF_DELMARK_ID = dma.DMA_FORFRUGT_ID AND p.MAF_TERMIN = "
             "dma.DMA_FORFRUGT_TERMIN LIMIT 1) "
             "FROM ejd.M_MARKAFGR AS af "
             "JOIN ejd.M_DELMARKAAR AS dma ON af.MAF_DELMARK_ID = dma.DMA_DELMARK_ID AND af.MAF_HOSTAAR = "
             "dma.DMA_HOSTAAR "
             "JOIN ejd.M_DELMARK AS dm ON dma.DMA_DELMARK_ID = dm.DMK_ID "
             "JOIN ejd.M_MARK AS m ON dm.DMK_MARK_ID = m.MAR_ID "
             "JOIN ejd.M_MARKAAR AS maa ON maa.MAA_MARK_ID = m.MAR_ID AND maa.MAA_HOSTAAR = (SELECT "
             "max(x.MAA_HOSTAAR) FROM ejd.M_MARKAAR AS x WHERE x.MAA_MARK_ID = m.MAR_ID AND x.MAA_HOSTAAR <= "
             "dma.DMA_HOSTAAR) "
             "WHERE dma.DMA_HOSTAAR IN (" +
                 years + ") AND maa.MAA_STATUS <> 3",
             "UPDATE MarkPlan SET Afgroede = coalesce(" +
                 NormName("M_STDAFGR", "SAF", "SAF_SOGETEKST", "MarkPlan.StdAfgrRef", "MarkPlan.Hostaar") +
                 ", '(Findes ikke)')",
             "UPDATE MarkPlan SET Forfrugt = CASE WHEN trim(coalesce(Forfrugt, '')) = '' THEN '' ELSE "
             "coalesce(" +
                 NormName("M_STDAFGR", "SAF", "SAF_SOGETEKST", "MarkPlan.Forfrugt", "MarkPlan.Hostaar") +
                 ", '(Findes ikke)') END"}))
        return;
    int32_t field = 0, subField = 0, year = 0;
    // Finds the unmatched crops by the text '(Findes ikke)' written above, so the two texts must
    // stay equal. A previous crop without a norm gets the same text in Forfrugt but is not logged.
    TDynSQL missing("ExtractMarkPlan", target_.Connection());
    missing.AddColumn("Marknr", &field, 'I');
    missing.AddColumn("Delmarknr", &subField, 'I');
    missing.AddColumn("Hostaar", &year, 'I');
    std::string error;
    TQueryResult row = target_.Query(missing,
                                     "SELECT Marknr, Delmarknr, Hostaar FROM MarkPlan WHERE Afgroede = "
                                     "'(Findes ikke)' ORDER BY Hostaar, Marknr, Delmarknr",
                                     error);
    for (; row == TQueryResult::Row; row = target_.Next(missing, error))
        addLog_("Fejl: " + member + ": Afgrøde ikke fundet i norm for mark " + std::to_string(field) + "-" +
                std::to_string(subField) + " Høstår:" + std::to_string(year));
    if (row == TQueryResult::Failed)
        addLog_("Fejl: " + error);
}

// Must run after ExtractMarkPlan, as it updates that step's rows, matching the crop id with
// MarkPlan.Id. A seed line is a consumption in a package of type 20, reached from the crop through
// its treatment.
void TFieldPlanExtract::ExtractSorter(int firstYear, int lastYear) {
    const std::string years = YearList(firstYear, lastYear);
    if (years.empty())
        return;
    // Every seed line of a crop: one names its variety (empty when the variety is not found),
    // two or more make a blend, whatever they name.
    const std::string seedLines =
        "SELECT b.BHD_MARKAFGR_ID AS crop, coalesce(" +
        NormName("M_SORTER", "SOR", "SOR_TEKST", "f.MFB_FORBRUGSTYPEREF", "af.MAF_HOSTAAR") +
        ", '') AS name "
        "FROM ejd.M_MARKFORBRUG AS f "
        "JOIN ejd.M_MARKFORBRUGSPAKKE AS p ON f.MFB_FORBRUGSPAKKE_ID = p.MFP_ID "
        "JOIN ejd.M_BEHANDLING AS b ON p.MFP_BEHANDLING_ID = b.BHD_ID "
        "JOIN ejd.M_MARKAFGR AS af ON b.BHD_MARKAFGR_ID = af.MAF_ID "
        "JOIN ejd.M_DELMARK AS dm ON af.MAF_DELMARK_ID = dm.DMK_ID "
        "JOIN ejd.M_MARK AS m ON dm.DMK_MARK_ID = m.MAR_ID "
        "WHERE af.MAF_HOSTAAR IN (" +
        years + ") AND p.MFP_FORBRUGSTYPENR = 20";
    // seedLines stands in SET to name the variety and in WHERE so that crops without seed lines
    // stay untouched. One line named Tokyo gives Tokyo; two Tokyo lines count as 2 and give
    // Sortblanding.
    Run({"UPDATE MarkPlan SET sort = (SELECT CASE WHEN count(*) > 1 THEN 'Sortblanding' ELSE max(s.name) END "
         "FROM (" +
         seedLines + ") AS s WHERE s.crop = MarkPlan.Id) WHERE Id IN (SELECT crop FROM (" + seedLines +
         "))"});
}

// Each table has its own Run, so a failure in one does not undo the others. The inserts name no
// columns: the SELECT lists must follow the column order of the template's tables.
void TFieldPlanExtract::ExtractDyrkningsplan(int firstYear, int lastYear) {
    const std::string years = YearList(firstYear, lastYear);
    if (years.empty())
        return;
    // A blank comment goes as one blank: the handheld's field must hold a value.
    const auto comment = [](const char* column) {
        // coalesce is needed because NULL = '' is not true in SQL: a NULL comment would reach ELSE
        // and stay NULL. Other text loses its outer blanks.
        return std::string("CASE WHEN trim(coalesce(") + column + ", '')) = '' THEN ' ' ELSE trim(" + column +
               ") END";
    };
    Run({"INSERT INTO Behandling SELECT BHD_ID, BHD_MARKAFGR_ID, BHD_OPTID, BHD_REDIGERETAF, BHD_EJENDOM_ID, "
         "BHD_HOSTAAR, BHD_DATO, BHD_AREAL, BHD_VAEKSTSTADIENR, BHD_REGISTRERET, BHD_UNDERUDF, "
         "BHD_OMKTILMARKBRUG, "
         "BHD_PRODGREN, BHD_KUNDE, " +
         comment("BHD_KOMMENTAR") + ", 0 FROM ejd.M_BEHANDLING WHERE BHD_HOSTAAR IN (" + years + ")"});
    Run({"INSERT INTO MarkForbrugsPakke SELECT MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_OPTID, "
         "MFP_REDIGERETAF, MFP_EJENDOM_ID, MFP_HOSTAAR, MFP_FORBRUGSTYPENR, MFP_MASKINPAKKE, MFP_LOBENR, "
         "MFP_OPGAVETYPEREF, 0 FROM ejd.M_MARKFORBRUGSPAKKE WHERE MFP_HOSTAAR IN (" +
         years + ")"});
    Run({"INSERT INTO MarkForbrug SELECT MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
         "MFB_LOBENR, "
         "MFB_OPTID, MFB_REDIGERETAF, MFB_EJENDOM_ID, MFB_MAENGDE, MFB_PRISPRENHED, MFB_FORBRUGSTYPEREF, "
         "MFB_FORBRUGSSPEC, MFB_OPTIONSVALG, MFB_OKOANVENDELSENR, MFB_OKOSTATUS, MFB_WMT_PLANUDBYTTE, "
         "MFB_ENH_ID, "
         "MFB_TIMEPRIS, MFB_TID, MFB_TIDEFF, " +
         comment("MFB_KOMMENTAR") + ", 0 FROM ejd.M_MARKFORBRUG WHERE MFB_HOSTAAR IN (" + years + ")"});
}

// YearList serves here only for its check and log line. The years' conditions stand in one WHERE,
// so a store used in several years is still copied once.
void TFieldPlanExtract::ExtractGdnLager(int firstYear, int lastYear) {
    if (YearList(firstYear, lastYear).empty())
        return;
    // A store is used from 1 August before its first harvest year to 31 July of its last.
    Run({"INSERT INTO GdnLager SELECT GLG_ID, GLG_EJENDOM_ID, CASE WHEN GLG_OPRETTET >= 0 THEN "
         "printf('%04d-08-01', "
         "GLG_OPRETTET - 1) END, CASE WHEN GLG_NEDLAGT >= 0 THEN printf('%04d-07-31', GLG_NEDLAGT) ELSE "
         "'9999-12-31' END, trim(GLG_NAVN) FROM ejd.M_GDNLAGER WHERE " +
         AnyYear(firstYear, lastYear, [](int y) {
             // For 2003 a store opened in 2001 and closed in 2005 matches, and one closed in 2002
             // does not. A negative closing year means still in use; a negative opening year
             // passes and gives a NULL start date.
             const std::string year = std::to_string(y);
             return "GLG_OPRETTET <= " + year + " AND (GLG_NEDLAGT >= " + year + " OR GLG_NEDLAGT < 0)";
         })});
}

void TFieldPlanExtract::ExtractBM(int firstYear, int lastYear) {
    if (YearList(firstYear, lastYear).empty())
        return;
    // The key joins both ids, PRS_ID 7 and AKT_ID 1 giving P7A1, so a machine with several assets
    // has a row for each. An end date of 1901-01-01 or earlier is written as 9999-12-31.
    Run({"INSERT INTO BM SELECT 'P' || s.PRS_ID || 'A' || a.AKT_ID, trim(s.PRS_NAVN), pa.PAK_LOBENR, "
         "s.PRS_ANVENDESTIL, a.AKT_DATOFRA, CASE WHEN a.AKT_DATOTIL <= '1901-01-01' THEN '9999-12-31' ELSE "
         "a.AKT_DATOTIL END "
         "FROM ejd.M_BMAKTIV AS a JOIN ejd.M_BMPRODSAETAKTIV AS pa ON pa.PAK_AKTIV_ID = a.AKT_ID "
         "JOIN ejd.M_BMPRODSAET AS s ON s.PRS_ID = pa.PAK_PRODSAET_ID WHERE " +
         AnyYear(firstYear, lastYear, [](int y) {
             // For 2003 the start may be no later than 2003-08-01 and the end must lie after
             // 2002-07-31, so an asset that ended on 2002-08-01 is still included.
             return "a.AKT_DATOFRA <= " + Date(y, "08-01") + " AND (a.AKT_DATOTIL > " + Date(y - 1, "07-31") +
                    " OR a.AKT_DATOTIL = '1901-01-01')";
         })});
}

// Takes no years, so it copies even when the link's range is empty. A failed copy does not stop
// the next one, but a failure while reading the norm set back returns at once, before the other
// two copies.
bool TFieldPlanExtract::ExtractAdmTabeller(std::string& normSaet) {
    // Cleared first so that a caller's old value does not survive a failed copy or an empty table.
    normSaet.clear();
    // The row's stamp is the making of this file, to the millisecond: the handheld sends the row
    // back with its changes, and the import tells by it which of the handheld's files they are in.
    const bool admCopied = Run({"INSERT INTO M_AdmEjdData SELECT " + NowLiteral() +
                                ", AED_REDIGERETAF, AED_EJENDOM_ID, AED_NORMSAET, AED_STRUKTUR_VERS FROM "
                                "ejd.M_ADMEJDDATA"});
    if (admCopied) {
        char normSet[9] = {};
        TDynSQL query("ExtractAdmTabeller", target_.Connection());
        query.AddColumn("AED_NORMSAET", normSet, 'C', 8);
        std::string error;
        TQueryResult row =
            target_.Query(query, "SELECT AED_NORMSAET FROM M_AdmEjdData ORDER BY rowid", error);
        for (; row == TQueryResult::Row; row = target_.Next(query, error)) {
            normSaet = Cp1252ToUtf8(normSet);
            normSaet.resize(8, ' ');
        }
        if (row == TQueryResult::Failed) {
            addLog_("Fejl: " + error);
            return false;
        }
    }
    const bool adm2Copied =
        Run({"INSERT INTO M_AdmEjdData2 SELECT AE2_OPTID, AE2_REDIGERETAF, AE2_EJENDOM_ID, "
             "AE2_PROGRAM_VERS, AE2_GDN_BEREGN, AE2_LNORM_VERS, AE2_AANLA_VERS FROM "
             "ejd.M_ADMEJDDATA2"});
    const bool normSetsCopied =
        Run({"INSERT INTO M_Normsaet SELECT NST_VEJLEDER, NST_VEJL_NR, NST_LOKALT_NR, "
             "NST_BESKRIVELSE, NST_HJEMSTED, NST_VNORM_VERS FROM norm.M_NORMSAET"});
    // The results are combined only here; calling Run inside the && chain would skip the copies
    // after the first failure.
    return admCopied && adm2Copied && normSetsCopied;
}

} // namespace kv::pocksync
