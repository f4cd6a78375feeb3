// Upg17: a property or exchange database from structure version 17 to 18; the norm database is
// only stamped 8.
//
// The old program joined the norm database's standard crops into a temporary table of the
// property file and computed the utilisation in Access SQL. Here the standard crops of both
// databases are read through their two connections and each field application is computed in
// code, which every DBMS serves alike, a server database included.
#include "maintenance/converters/converter_steps.h"

#include <map>
#include <string>
#include <vector>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/sql_literal.h"
#include "maintenance/converters/manure_utilisation.h"
#include "maintenance/converters/standard_crop_reference.h"
#include "platform/code_page.h"

namespace kv::upg {

namespace {

namespace rec = gen4;

struct TCropMinimum {
    std::string Reference;
    TDateRec From;
    TDateRec To; // an open end (1 January 1901) counts as 1 January 2101
    int32_t MinimumPercent;
};

bool OnOrBefore(const TDateRec& a, const TDateRec& b) {
    if (a.year != b.year)
        return a.year < b.year;
    if (a.month != b.month)
        return a.month < b.month;
    return a.day <= b.day;
}

void ReadCropMinimums(TConversion& db, std::vector<TCropMinimum>& crops) {
    for (const auto& saf : db.ReadRows<rec::TRec_M_STDAFGR>(M_STDAFGR)) {
        TCropMinimum crop;
        crop.Reference =
            StandardCropReference(saf.SAF_NORMNR, saf.SAF_PARTINR, saf.SAF_NIVEAU, saf.SAF_KILDE);
        crop.From = saf.SAF_NORMTID;
        crop.To = saf.SAF_SLUTTID;
        if (crop.To.year == 1901 && crop.To.month == 1 && crop.To.day == 1)
            crop.To = TDateRec{2101, 1, 1};
        crop.MinimumPercent = IsMissingInt(saf.SAF_UDNYTPCTMIN_N) ? 0 : saf.SAF_UDNYTPCTMIN_N;
        crops.push_back(std::move(crop));
    }
}

std::string Quoted(const char* cp1252Field) {
    return SQLQuote(Cp1252ToUtf8(cp1252Field));
}

// Each field application's text becomes its total nitrogen utilisation percentage.
void RecomputeFieldApplications(TStepContext& c) {
    TConversion& m = c.Main();
    std::vector<TCropMinimum> crops;
    ReadCropMinimums(c.Norm(), crops);
    // The property's own standard crops come after the norm ones and win a tie, as the
    // property's own level does.
    ReadCropMinimums(m, crops);
    std::map<int32_t, int32_t> cropOfConsumption;
    for (const auto& mfb : m.ReadRows<rec::TRec_M_MARKFORBRUG>(M_MARKFORBRUG))
        cropOfConsumption.emplace(mfb.MFB_ID, mfb.MFB_MARKAFGR_ID);
    std::map<int32_t, std::string> referenceOfCrop;
    for (const auto& maf : m.ReadRows<rec::TRec_M_MARKAFGR>(M_MARKAFGR))
        referenceOfCrop.emplace(maf.MAF_ID, std::string(maf.MAF_STDAFGRREF));

    for (const auto& ghn :
         m.ReadRows<rec::TRec_M_HUSDYRGDNHAEND>(M_HUSDYRGDNHAEND, "where GHN_HAENDTYPE = 3")) {
        int32_t minimum = 0;
        auto consumption = cropOfConsumption.find(ghn.GHN_REF_ID);
        if (consumption != cropOfConsumption.end()) {
            auto reference = referenceOfCrop.find(consumption->second);
            if (reference != referenceOfCrop.end()) {
                std::string wanted = reference->second;
                wanted.resize(18, ' ');
                for (const TCropMinimum& crop : crops)
                    if (crop.Reference == wanted && OnOrBefore(crop.From, ghn.GHN_STARTDATO) &&
                        OnOrBefore(ghn.GHN_STARTDATO, crop.To))
                        minimum = crop.MinimumPercent;
            }
        }
        const auto text = TotalUtilisationText(ghn.GHN_N, ghn.GHN_NH4_N, ghn.GHN_MINFAKTOR,
                                               LeadingPercent(ghn.GHN_EXTRADATA), minimum);
        if (!text)
            continue;
        m.Exec("UPDATE M_HUSDYRGDNHAEND SET GHN_EXTRADATA = " + SQLQuote(*text) + " WHERE GHN_ID = " +
               std::to_string(ghn.GHN_ID) + " AND GHN_EJENDOM_ID = " + Quoted(ghn.GHN_EJENDOM_ID) + ";");
    }
}

void ConvertProperty(TStepContext& c) {
    TConversion& m = c.Main();
    c.Norm();
    m.AddColumn("M_EJENDOMINFO", "EIF_KVAEGBRUG2", "CHAR(1)", "'N'");
    m.AddColumn("M_HANDGDN_PAA_EJENDOM", "HPE_EGENPRIS", "LONG", "-2147483647");
    m.AddColumn("M_GDNLAGER", "GLG_NUDNYTVAERDI", "LONG", "-2147483647");
    m.AddColumn("M_GDNLAGER", "GLG_BUFFERKAPACITETANTALMDR", "DOUBLE", "-1E+125");
    // A store's value comes first from its old NH4-N level, then from the manure types of its
    // store years: a later statement overrides an earlier one.
    m.Exec("UPDATE M_GDNLAGER SET GLG_NUDNYTVAERDI = 70 WHERE GLG_NH4_N_NIVEAU IN (6,7,8);");
    m.Exec("UPDATE M_GDNLAGER SET GLG_NUDNYTVAERDI = 50 WHERE GLG_NH4_N_NIVEAU IN (3,4,5);");
    const struct {
        int value;
        const char* types;
    } byType[] = {{75, "(1)"}, {70, "(2,4,5,7)"}, {65, "(6,8)"}, {50, "(9)"}, {45, "(3,11)"}, {40, "(10)"}};
    for (const auto& t : byType)
        m.Exec("UPDATE M_GDNLAGER SET GLG_NUDNYTVAERDI = " + std::to_string(t.value) +
               " WHERE GLG_ID IN (SELECT GLA_GDNLAGER_ID FROM M_GDNLAGERAAR WHERE GLA_GDNTYPENORMNR IN " +
               t.types + ");");
    m.DropColumn("M_GDNLAGER", "GLG_NH4_N_NIVEAU");
    // The old program's temporary table, left by a run that failed half-way.
    m.DropTableIfExists("X_STDAFGR");

    RecomputeFieldApplications(c);

    m.AddColumn("M_HANDGDN_REGNSKAB", "HGR_UREA", "CHAR(1)", "'N'");
    m.AddColumn("M_NAVNLISTE", "NLT_IKKEREGVIRK", "CHAR(1)", "'N'");
    m.Exec("UPDATE M_HUSDYRGDNHAEND SET GHN_LOVKRAVNR = 13 WHERE GHN_HAENDTYPE IN (0,7) AND GHN_REF_ID IN "
           "(SELECT HDH_ID FROM M_HUSDYRHOLD WHERE HDH_HUSDYRTYPE_ID IN (60,61,119));");
    m.Exec("UPDATE M_HUSDYRGDNHAEND SET GHN_LOVKRAVNR = 13 WHERE (GHN_HAENDTYPE = 1) AND (GHN_REF_ID = 27);");
    // Livestock, grazing, production-profile and livestock manure-event data of harvest year 2004
    // on, and the expected manure yield of field crops from 2004.
    m.Exec("DELETE FROM M_HUSDYRHOLD WHERE (HDH_AAR >= 2004);");
    const std::string start = m.DateLiteral(HarvestYearStart(2004));
    m.Exec("DELETE FROM M_GRAESNINGSPERIODE WHERE (GPO_STARTDATO >= " + start + ");");
    m.Exec("DELETE FROM M_PRODUKTIONSPROFIL WHERE (PPR_STARTDATO >= " + start + ");");
    m.Exec("DELETE FROM M_HUSDYRGDNHAEND WHERE ( GHN_HAENDTYPE IN (0, 7) AND (GHN_AAR >= 2004) );");
    m.Exec("UPDATE M_MARKAFGR SET MAF_FORVUDBGDN = -1E+125 WHERE (MAF_HOSTAAR >= 2004);");
}

} // namespace

const TStepDefinition Upg17Step{
    "Zuzi (Upg17.dll)", 0, 17, 17, 18, -1, 8, true, TSchemaGeneration::Gen4, ConvertProperty, nullptr, true};

} // namespace kv::upg
