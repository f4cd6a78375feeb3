// Upg16: a property or exchange database from structure version 16 to 17 and the norm database
// from 7 to 8.
#include "maintenance/converters/converter_steps.h"

#include <cstdint>
#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/odbc/dyn_sql.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"

namespace kv::upg {

namespace {

// The organic nitrogen is multiplied by 7 in its 32-bit column: a value whose product would not
// fit stops the step before anything of it is written, naming the sub-field year that holds it.
void RefuseOrganicNitrogenOutOfRange(TConversion& m) {
    constexpr int32_t Factor = 7;
    constexpr int32_t Largest = INT32_MAX / Factor;
    int32_t subField = 0;
    int32_t year = 0;
    char property[9] = {};
    int32_t orgn2 = 0;
    TDynSQL query("DMA_ORGN2", m.Db());
    query.AddColumn("DMA_DELMARK_ID", &subField, 'I');
    query.AddColumn("DMA_HOSTAAR", &year, 'I');
    query.AddColumn("DMA_EJENDOM_ID", property, 'C', 8);
    query.AddColumn("DMA_ORGN2", &orgn2, 'I');
    query.Execute(
        "select DMA_DELMARK_ID, DMA_HOSTAAR, DMA_EJENDOM_ID, DMA_ORGN2 from M_DELMARKAAR where DMA_ORGN2 <> "
        "-2147483647 and (DMA_ORGN2 > " +
        std::to_string(Largest) + " or DMA_ORGN2 < " + std::to_string(-Largest) + ")");
    m.CountStatement();
    if (!query.Succeeded())
        return;
    throw EKvFatalErr(
        Format("Delmarkår %0:s i høstår %1:s på ejendom %2:s: DMA_ORGN2 %3:s gange %4:s giver %5:s, "
               "som ikke kan gemmes i kolonnen (32-bit heltal). Databasen er ikke konverteret.",
               {std::to_string(subField), std::to_string(year), Cp1252ToUtf8(property), std::to_string(orgn2),
                std::to_string(Factor), std::to_string(static_cast<int64_t>(orgn2) * Factor)}));
}

// Standard treatments and consumptions live in the norm and in the property databases.
void WidenStandardComments(TStepContext& c) {
    c.Main().WidenToChar254("M_STDBEHANDLING", "SBH_KOMMENTAR");
    c.Main().WidenToChar254("M_STDMARKFORBRUG", "SMF_KOMMENTAR");
}

void ConvertProperty(TStepContext& c) {
    WidenStandardComments(c);
    TConversion& m = c.Main();
    // The time columns of field consumptions go from integer tenths to real units; a missing
    // integer stays missing (the new column's default). Divided by 10.0: an integer division
    // would drop the tenths outside Access.
    m.AddColumn("M_MARKFORBRUG", "MFB_TIDX", "DOUBLE", "-1E+125");
    m.AddColumn("M_MARKFORBRUG", "MFB_TIDEFFX", "DOUBLE", "-1E+125");
    m.Exec("UPDATE M_MARKFORBRUG SET MFB_TIDX = MFB_TID/10.0 WHERE MFB_TID <> -2147483647;");
    m.Exec("UPDATE M_MARKFORBRUG SET MFB_TIDEFFX = MFB_TIDEFF/10.0 WHERE MFB_TIDEFF <> -2147483647;");
    m.DropColumn("M_MARKFORBRUG", "MFB_TID");
    m.DropColumn("M_MARKFORBRUG", "MFB_TIDEFF");
    m.AddColumn("M_MARKFORBRUG", "MFB_TID", "DOUBLE", "-1E+125");
    m.AddColumn("M_MARKFORBRUG", "MFB_TIDEFF", "DOUBLE", "-1E+125");
    m.Exec("UPDATE M_MARKFORBRUG SET MFB_TID = MFB_TIDX, MFB_TIDEFF = MFB_TIDEFFX;");
    m.DropColumn("M_MARKFORBRUG", "MFB_TIDX");
    m.DropColumn("M_MARKFORBRUG", "MFB_TIDEFFX");
    m.WidenToChar254("M_MARKFORBRUG", "MFB_KOMMENTAR");

    m.AddColumn("M_DELMARKAAR", "DMA_OKO_KONV_MARK", "CHAR(1)", "' '");
    m.Exec("UPDATE M_DELMARKAAR SET DMA_OKO_KONV_MARK = DMA_OKOTILSKUD, DMA_ORGNINDBERET = 'N';");
    RefuseOrganicNitrogenOutOfRange(m);
    m.Exec("UPDATE M_DELMARKAAR SET DMA_ORGN2 = (DMA_ORGN2*7) WHERE DMA_ORGN2 <> -2147483647;");
    m.Exec("UPDATE M_DELMARKAAR SET DMA_ORGN2 = 3000 WHERE DMA_ORGN2 > 3000;");
    m.DropColumn("M_DELMARKAAR", "DMA_OKOTILSKUD");

    m.AddColumn("M_HUSDYRHOLD", "HDH_NKORRFORPRODUKTION", "CHAR(1)", "'J'");
    m.AddColumn("M_HUSDYRHOLD", "HDH_BESKRIVELSE", "CHAR(254)", "' '");
    m.AddColumn("M_GDNLAGER", "GLG_PROJEKTERETKAPACITET", "LONG", "-2147483647");
    m.AddColumn("M_GDNLAGER", "GLG_KAPACITETMDR", "LONG", "-2147483647");
    for (const char* column : {"NLT_DEBEDRIFT", "NLT_ANTALDE", "NLT_KGN"})
        m.AddColumn("M_NAVNLISTE", column, "LONG", "-2147483647");
    m.AddColumn("M_EJENDOMAAR", "EAA_FORHOJEDEUDBYTTE", "CHAR(1)", "'N'");
    m.WidenToChar254("M_BEHANDLING", "BHD_KOMMENTAR");

    // The livestock, manure-event, grazing and production-profile data of harvest year 2003 on.
    m.Exec("DELETE from M_HUSDYRGDNHAEND where ((GHN_HAENDTYPE=0) OR (GHN_HAENDTYPE=1) OR (GHN_HAENDTYPE=7)) "
           "AND (GHN_AAR >= 2003);");
    m.Exec("DELETE from M_HUSDYRHOLD where HDH_AAR >= 2003;");
    const std::string start = m.DateLiteral(HarvestYearStart(2003));
    m.Exec("DELETE from M_GRAESNINGSPERIODE where GPO_STARTDATO >= " + start + ";");
    m.Exec("DELETE from M_PRODUKTIONSPROFIL where PPR_STARTDATO >= " + start + ";");
}

} // namespace

const TStepDefinition Upg16Step{
    "Zuzi (Upg16.dll)",   7, 16, 16, 17, 7, 8, false, TSchemaGeneration::Gen2, ConvertProperty,
    WidenStandardComments};

} // namespace kv::upg
