// Upg18: a property or exchange database from structure version 18 to 19 and the norm database
// from 8 to 9. Besides the structure it converts rows in code: directorate crop-norm numbers
// from NyDirAfg.txt, nitrogen per animal unit of delivered manure, the 2004 livestock values from
// the closed norms, reform types of later field crops, manure-event texts, and the treatments of
// the consumptions UdbSlet.txt lists.
#include "maintenance/converters/converter_steps.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/sql_literal.h"
#include "framework/core/suite_config.h"
#include "maintenance/converters/closed_livestock_norms.h"
#include "maintenance/converters/comma_file.h"
#include "maintenance/converters/standard_crop_reference.h"
#include "platform/code_page.h"
#include "platform/win_path.h"

namespace kv::upg {

namespace {

namespace rec = gen6;

// The two parts are joined as plain text with no separator added here. The callers pass paths that
// begin with data/ and so count on the directory before them ending properly.
std::filesystem::path FieldModuleFile(const std::string& suitePath) {
    return ResolvePath(GetModuleDir("Zuzi") + suitePath);
}

// Looks at the first character alone, so a blank or empty flag is neither 'J' nor 'N'.
// ConvertLivestock2004 has branches that depend on this.
bool Is(const char* flag, char c) {
    return flag[0] == c;
}

// The divisor comes first, against the usual reading order: MissingAwareDivide(4, 50) is 12.5. A
// zero divisor gives a missing result and not an infinity.
double MissingAwareDivide(double divisor, double dividend) {
    if (IsMissingFloat(divisor) || IsMissingFloat(dividend) || divisor == 0)
        return MissingFloat;
    return dividend / divisor;
}

// Missing is a stored number, -1E+125 in the columns, so without the test it would enter the
// product as an ordinary operand.
double MissingAwareMultiply(double a, double b) {
    return IsMissingFloat(a) || IsMissingFloat(b) ? MissingFloat : a * b;
}

// Plain negation would turn the missing value into a huge positive figure.
double MissingAwareNegate(double x) {
    return IsMissingFloat(x) ? MissingFloat : -x;
}

// Every database: the directorate crop-norm numbers and the variety columns.
void ConvertStandardCrops(TStepContext& c) {
    TConversion& m = c.Main();
    // The column has to exist before the rows are read, because the generation-6 record used below
    // includes it.
    m.AddColumn("M_STDAFGR", "SAF_DIREKTORATARTNORMNR", "LONG", "-2147483647");
    TKonvTabStdAfgr19 table;
    table.Load(FieldModuleFile("data/konvert/NyDirAfg.txt"));
    for (auto& saf : m.ReadRows<rec::TRec_M_STDAFGR>(M_STDAFGR)) {
        // Rows that already hold a number keep it; the default of the added column counts as
        // missing and is looked up.
        if (!IsMissingInt(saf.SAF_DIREKTORATARTNORMNR))
            continue;
        const int32_t number = table.Lookup(saf.SAF_PLD_AFGRNR, saf.SAF_EUARTERNR);
        if (IsMissingInt(number))
            continue;
        saf.SAF_DIREKTORATARTNORMNR = number;
        m.UpdateRow(M_STDAFGR, saf);
    }
    m.AddColumn("M_SORTER", "SOR_ANMELDERNR", "LONG", "-2147483647");
    m.AddColumn("M_SORTER", "SOR_GMO", "CHAR(1)", "'N'");
}

// Nitrogen per animal unit of each delivery of manure.
void ConvertDeliveries(TConversion& m) {
    // Indexed by id once, so that each delivery finds its event without a query of its own.
    std::map<int32_t, rec::TRec_M_HUSDYRGDNHAEND> events;
    for (const auto& ghn : m.ReadRows<rec::TRec_M_HUSDYRGDNHAEND>(M_HUSDYRGDNHAEND))
        events.emplace(ghn.GHN_ID, ghn);
    for (auto& agd : m.ReadRows<rec::TRec_M_AFSATGDN>(M_AFSATGDN)) {
        const bool n = !IsMissingFloat(agd.AGD_NKORR);
        const bool de = !IsMissingFloat(agd.AGD_DEKORR);
        if (!n && !de)
            continue;
        // A delivery whose event is gone keeps the missing default. ConvertProperty deletes some
        // events of 2005 and later before this runs.
        auto event = events.find(agd.AGD_GHN_ID);
        if (event == events.end())
            continue;
        const auto& ghn = event->second;
        // With an event of 10 t, 4 animal units and 30 kg N: corrections 5 and -2 give -(5 * 10 /
        // -2) = 25, the nitrogen correction 5 alone gives 5 * 10 / 4 = 12.5, and the animal-unit
        // correction -3 alone gives -(30 / -3) = 10. A zero divisor or a missing operand gives
        // missing.
        if (n && de)
            agd.AGD_NPRDEKORR = MissingAwareNegate(
                MissingAwareDivide(agd.AGD_DEKORR, MissingAwareMultiply(agd.AGD_NKORR, ghn.GHN_MAENGDE)));
        else if (n)
            agd.AGD_NPRDEKORR =
                MissingAwareDivide(ghn.GHN_DYREENHEDER, MissingAwareMultiply(agd.AGD_NKORR, ghn.GHN_MAENGDE));
        else
            agd.AGD_NPRDEKORR = MissingAwareNegate(MissingAwareDivide(agd.AGD_DEKORR, ghn.GHN_N));
        m.UpdateRow(M_AFSATGDN, agd);
    }
}

// The livestock of harvest year 2004 gets its production values from the closed norms.
void ConvertLivestock2004(TConversion& m) {
    const auto norms = ReadClosedLivestockNorms(FieldModuleFile("data/m_lnorm.bin"));
    // Without norms the herds are left as they are and the step goes on.
    if (!norms)
        return;
    for (auto& hdh : m.ReadRows<rec::TRec_M_HUSDYRHOLD>(M_HUSDYRHOLD, "where HDH_AAR = 2004")) {
        // The norm must be valid on the first day of the harvest year, which for 2004 is 1 August
        // 2003.
        const TClosedLivestockNorm* norm =
            FindClosedLivestockNorm(*norms, hdh.HDH_HUSDYRTYPE_ID, HarvestYearStart(hdh.HDH_AAR));
        if (!norm)
            continue;
        // Kept to tell at the end whether anything changed.
        const rec::TRec_M_HUSDYRHOLD read = hdh;
        // A correction whose two figures equal the norm's defaults corrects nothing, so the flag
        // is dropped unless the feed use is known. The tolerance of 1e-6 takes 100.0000001 as 100
        // but not 100.000002.
        if (Is(hdh.HDH_NKORRFORPRODUKTION, 'J') && !Is(hdh.HDH_KENDTFODERFORBRUG, 'J') &&
            std::fabs(hdh.HDH_PRODPARAM1 - norm->Param1Def) < 1e-6 &&
            std::fabs(hdh.HDH_PRODPARAM2 - norm->Param2Def) < 1e-6)
            hdh.HDH_NKORRFORPRODUKTION[0] = 'N';
        // Reads the flag as the test above left it, so a herd that just lost its correction takes
        // the norm's defaults.
        if (Is(hdh.HDH_NKORRFORPRODUKTION, 'J')) {
            hdh.HDH_PRODPARAM12 = hdh.HDH_PRODPARAM1;
            hdh.HDH_PRODPARAM13 = hdh.HDH_PRODPARAM2;
        } else {
            hdh.HDH_PRODPARAM12 = norm->Param1Def;
            hdh.HDH_PRODPARAM13 = norm->Param2Def;
        }
        // Only an explicit 'N' clears parameter 9; a blank flag takes the norm's value just as 'J'
        // does.
        hdh.HDH_PRODPARAM9 = Is(hdh.HDH_KENDTFODERFORBRUG, 'N') ? MissingFloat : norm->Param9Def;
        const int32_t type = hdh.HDH_HUSDYRTYPE_ID;
        // Must follow the choice of parameters 12 and 13: these types end with the flag 'J' but
        // hold the norm's defaults, not their own figures. Set earlier, the flag would have copied
        // parameters 1 and 2 instead. The two bytes include the terminator, so a field that was
        // empty also ends properly.
        if ((type == 135 || type == 136 || type == 139 || type == 141) &&
            !Is(hdh.HDH_NKORRFORPRODUKTION, 'J') && !Is(hdh.HDH_KENDTFODERFORBRUG, 'J'))
            std::memcpy(hdh.HDH_NKORRFORPRODUKTION, "J", 2);
        if (hdh.HDH_PRODPARAM12 != read.HDH_PRODPARAM12 || hdh.HDH_PRODPARAM13 != read.HDH_PRODPARAM13 ||
            hdh.HDH_PRODPARAM9 != read.HDH_PRODPARAM9 ||
            std::string(hdh.HDH_NKORRFORPRODUKTION) != read.HDH_NKORRFORPRODUKTION)
            m.UpdateRow(M_HUSDYRHOLD, hdh);
    }
}

struct TReformTypes {
    int32_t Main = MissingInt;
    int32_t Sub = MissingInt;
};

// The reform types of the first standard crop of the key valid on the date; read by name, so
// that a norm database of either version serves.
std::optional<TReformTypes> ReformTypes(TConversion& db, const TStandardCropKey& key, const TDateRec& date) {
    // These variables are bound to the query below and overwritten by each row, so they are
    // declared before it and outlive it.
    TDateRec from{}, to{};
    TReformTypes types;
    TDynSQL query("reformtyper", db.Db());
    query.AddColumn("SAF_NORMTID", &from, 'D');
    query.AddColumn("SAF_SLUTTID", &to, 'D');
    query.AddColumn("SAF_REFORMHOVEDTYPENR", &types.Main, 'I');
    query.AddColumn("SAF_REFORMUNDERTYPENR", &types.Sub, 'I');
    query.Execute(
        "select SAF_NORMTID, SAF_SLUTTID, SAF_REFORMHOVEDTYPENR, SAF_REFORMUNDERTYPENR from M_STDAFGR "
        "where SAF_NORMNR = " +
        std::to_string(key.NormNr) + " and SAF_PARTINR = " + std::to_string(key.PartiNr) +
        " and SAF_NIVEAU = " + SQLQuote(Cp1252ToUtf8(key.Niveau)) +
        " and SAF_KILDE = " + SQLQuote(Cp1252ToUtf8(key.Kilde)));
    // The query runs on its own TDynSQL and not through a call of TConversion, so it is counted by
    // hand.
    db.CountStatement();
    // The date is tested before Fetch is called, so the loop counts on Execute having delivered
    // the first row. Running out of rows ends it with no result.
    while (query.Succeeded()) {
        // The missing date (1 January 1901) as end leaves the period open.
        if (DateInPeriod(date, from, to))
            return types;
        query.Fetch();
    }
    return std::nullopt;
}

void ConvertFieldCrops(TStepContext& c) {
    TConversion& m = c.Main();
    m.AddColumn("M_MARKAFGR", "MAF_DIREKTORATARTNORMNR", "LONG", "-2147483647");
    m.AddColumn("M_MARKAFGR", "MAF_ANSOEGAFGR", "CHAR(1)", "'N'");
    // Runs after the column was added with 'N', so the crops of other terms keep 'N'.
    m.Exec("UPDATE M_MARKAFGR SET MAF_ANSOEGAFGR = 'J' WHERE MAF_TERMIN = 1;");
    m.Exec("UPDATE M_MARKAFGR SET MAF_FORVUDBGDN = -1E+125, MAF_MAXNBEHOV = -1E+125, MAF_UDBKORRN_TILNORM = "
           "-1E+125, "
           "MAF_MAXNBEHOV_NORM = -1E+125, MAF_MAXNBEHOV_KORR = -2147483647 WHERE MAF_HOSTAAR >= 2005;");
    // Added ahead of the loop, which reads and writes whole generation-6 records.
    m.AddColumn("M_MARKAFGR", "MAF_MAXN_FRADRAGFORFR", "LONG", "-2147483647");
    // A crop of the property's own level is matched against the property's standard crops, any
    // other against the norm database's.
    for (auto& maf : m.ReadRows<rec::TRec_M_MARKAFGR>(M_MARKAFGR, "WHERE MAF_HOSTAAR > 2004")) {
        // A reference such as "   300  2EEGEN" yields number 300, part 2, level E and source EGEN.
        // A crop whose reference can't be split keeps its types.
        const auto key = SplitStandardCropReference(maf.MAF_STDAFGRREF);
        if (!key)
            continue;
        const auto types =
            ReformTypes(key->Niveau == "E" ? m : c.Norm(), *key, HarvestYearStart(maf.MAF_HOSTAAR));
        if (!types)
            continue;
        maf.MAF_REFORMHOVEDTYPENR = types->Main;
        maf.MAF_REFORMUNDERTYPENR = types->Sub;
        m.UpdateRow(M_MARKAFGR, maf);
    }
}

// Type 1 gets an "N" flag after its first one; type 4 gets two in front of its first nine
// characters, and its text from the fourteenth character on stays in place. Cut to the column's
// width.
std::string MarkedEventText(int32_t eventType, const std::string& text) {
    // The flags take four characters and nine follow them, thirteen in all, so the text from index
    // 13 lands where it was. Characters ten to thirteen are lost.
    constexpr size_t KeptInFront = 9;
    constexpr size_t InPlaceFrom = 13;
    // "ABCDEFGHIJK" of type 1 becomes "A N BCDEFGHIJK", three characters longer. Text shorter than
    // the cuts is allowed: "ABC" of type 4 becomes "N N ABC".
    std::string marked = eventType == 1 ? text.substr(0, 1) + " N " + (text.size() > 1 ? text.substr(1) : "")
                                        : "N N " + text.substr(0, KeptInFront) +
                                              (text.size() > InPlaceFrom ? text.substr(InPlaceFrom) : "");
    while (!marked.empty() && marked.back() == ' ')
        marked.pop_back();
    // The caller copies the result by its length with no check of its own, so this limit also
    // bounds that copy.
    return marked.substr(0, 30);
}

void MarkManureEventTexts(TConversion& m) {
    for (auto& ghn :
         m.ReadRows<rec::TRec_M_HUSDYRGDNHAEND>(M_HUSDYRGDNHAEND, "where GHN_HAENDTYPE IN (1, 4)")) {
        const std::string marked = MarkedEventText(ghn.GHN_HAENDTYPE, ghn.GHN_EXTRADATA);
        // Clearing the whole field first ends a shorter text properly and leaves no rest of the
        // old one. The marked text is a separate string by then.
        std::memset(ghn.GHN_EXTRADATA, 0, sizeof ghn.GHN_EXTRADATA);
        std::memcpy(ghn.GHN_EXTRADATA, marked.data(), marked.size());
        m.UpdateRow(M_HUSDYRGDNHAEND, ghn);
    }
}

// A treatment one of whose consumptions UdbSlet.txt lists, under consumption type 100, goes with
// all its packages and their consumptions.
void DeleteListedTreatments(TConversion& m) {
    TKonvTabUdbSlet listed;
    listed.Load(FieldModuleFile("data/konvert/UdbSlet.txt"));
    // Treatments are collected first and deleted afterwards, so the search reads unchanged tables.
    // One with two listed consumptions is collected twice; its second round finds nothing left to
    // delete.
    std::vector<int32_t> treatments;
    for (const auto& mfb : m.ReadRows<rec::TRec_M_MARKFORBRUG>(M_MARKFORBRUG, "WHERE (MFB_HOSTAAR > 2004)")) {
        if (!listed.Contains(mfb.MFB_FORBRUGSSPEC))
            continue;
        for (const auto& mfp : m.ReadRows<rec::TRec_M_MARKFORBRUGSPAKKE>(
                 M_MARKFORBRUGSPAKKE, "WHERE MFP_ID = " + std::to_string(mfb.MFB_FORBRUGSPAKKE_ID))) {
            if (mfp.MFP_FORBRUGSTYPENR != 100)
                continue;
            if (!m.ReadRows<rec::TRec_M_BEHANDLING>(M_BEHANDLING,
                                                    "WHERE BHD_ID = " + std::to_string(mfp.MFP_BEHANDLING_ID))
                     .empty())
                treatments.push_back(mfp.MFP_BEHANDLING_ID);
            break;
        }
    }
    for (int32_t treatment : treatments) {
        const std::string id = std::to_string(treatment);
        // Takes every package of the treatment, whatever its consumption type, and deletes from
        // the consumptions upwards: the package ids are needed to find them.
        for (const auto& mfp : m.ReadRows<rec::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE,
                                                                         "WHERE MFP_BEHANDLING_ID = " + id)) {
            const std::string package = std::to_string(mfp.MFP_ID);
            m.Exec("DELETE FROM M_MARKFORBRUG WHERE MFB_FORBRUGSPAKKE_ID = " + package + ";");
            m.Exec("DELETE FROM M_MARKFORBRUGSPAKKE WHERE MFP_ID = " + package + ";");
        }
        m.Exec("DELETE FROM M_BEHANDLING WHERE BHD_ID = " + id + ";");
    }
}

void ConvertProperty(TStepContext& c) {
    ConvertStandardCrops(c);
    TConversion& m = c.Main();
    c.Norm();
    // Livestock data of harvest year 2005 and later.
    const std::string start = m.DateLiteral(HarvestYearStart(2005));
    // The limit is 1 August 2004, so a period that starts on 31 July 2004 stays.
    m.Exec("DELETE FROM M_GRAESNINGSPERIODE WHERE ( GPO_STARTDATO  >= " + start + " );");
    m.Exec("DELETE FROM M_PRODUKTIONSPROFIL WHERE ( PPR_STARTDATO  >= " + start + " );");
    m.Exec("DELETE FROM M_HUSDYRHOLD WHERE ( HDH_AAR  > 2004 );");
    // Events of other types stay, even from 2005 on.
    m.Exec("DELETE FROM M_HUSDYRGDNHAEND WHERE (GHN_AAR > 2004) AND ((GHN_HAENDTYPE = 0) OR (GHN_HAENDTYPE = "
           "7));");
    for (const char* column : {"HDH_PRODPARAM12", "HDH_PRODPARAM13", "HDH_PRODPARAM3_P", "HDH_PRODPARAM5_P",
                               "HDH_PRODPARAM6_P", "HDH_PRODPARAM7_P", "HDH_PRODPARAM8_P", "HDH_PRODPARAM9_P",
                               "HDH_PRODPARAM12_P", "HDH_PRODPARAM13_P"})
        m.AddColumn("M_HUSDYRHOLD", column, "DOUBLE", "-1E+125");
    m.AddColumn("M_HUSDYRHOLD", "HDH_E_KONTROL_P", "CHAR(1)", "'N'");
    for (const char* column :
         {"HDH_PRODPARAM3_EXTRA", "HDH_PRODPARAM4_EXTRA", "HDH_PRODPARAM8_EXTRA", "HDH_PRODPARAM9_EXTRA",
          "HDH_PRODPARAM3_P_EXTRA", "HDH_PRODPARAM8_P_EXTRA", "HDH_PRODPARAM9_P_EXTRA"})
        m.AddColumn("M_HUSDYRHOLD", column, "DOUBLE", "-1E+125");
    // ConvertDeliveries fills this column, so it has to be added first.
    m.AddColumn("M_AFSATGDN", "AGD_NPRDEKORR", "DOUBLE", "-1E+125");
    ConvertDeliveries(m);
    const std::string noDate = m.DateLiteral(TDateRec{1901, 1, 1});
    // The last of the herd columns; ConvertLivestock2004 reads whole generation-6 herds and must
    // come after them all.
    m.AddColumn("M_HUSDYRHOLD", "HDH_BESAETNINGSNR", "LONG", "-2147483647");
    m.AddColumn("M_HUSDYRHOLD", "HDH_E_KONTROL_STARTDATO", "DATE", noDate);
    m.AddColumn("M_HUSDYRHOLD", "HDH_E_KONTROL_SLUTDATO", "DATE", noDate);
    ConvertLivestock2004(m);
    ConvertFieldCrops(c);
    for (const char* column :
         {"EAA_EFTERAFGRAREAL_KORR", "EAA_EFTERAFGRGRUNDLAG_KORR", "EAA_EFTERAFGRPCT_KORR"})
        m.AddColumn("M_EJENDOMAAR", column, "DOUBLE", "-1E+125");
    m.Exec("UPDATE M_HANDGDN_PAA_EJENDOM SET HPE_EGENPRIS = -2147483647 WHERE HPE_EGENPRIS < -100000 OR "
           "HPE_EGENPRIS > 100000;");
    m.DropColumn("M_MARK", "MAR_OMLAEGDATO");
    MarkManureEventTexts(m);
    DeleteListedTreatments(m);
}

} // namespace

// A property database runs ConvertProperty, which begins with ConvertStandardCrops; a norm
// database runs ConvertStandardCrops alone. Work that both need therefore belongs in the latter.
const TStepDefinition Upg18Step{
    "Zuzi (Upg18.dll)",  8, 18, 18, 19, 8, 9, true, TSchemaGeneration::Gen6, ConvertProperty,
    ConvertStandardCrops};

} // namespace kv::upg
