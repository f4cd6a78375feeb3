// The technical installations area.
#include "evledger/registration/dm_tekniske_anlaeg.h"

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/registration/registration_area.h"

namespace kv {

// Entry i must name the dataset that Kind(i) returns. The two lists are kept apart, so a change of
// order has to be made in both.
const char* const TdmTekniskeAnlaeg::KindNames[6] = {"Opbevaringsanlæg for husdyrgødning",
                                                     "Spildevandsanlæg",
                                                     "Fylde- og vaskepladser",
                                                     "Brændstoftanke",
                                                     "Vandindvindingsanlæg",
                                                     "Staldanlæg"};

namespace {

// A visible column: a norm text (format empty) or a number with its format.
struct TColumn {
    // Must begin with "f_": the constructor cuts those two characters off to name the lookup
    // column of a text.
    const char* Field;
    const char* Label;
    const char* Format;
    // Decides the column's tag ahead of its position in the list.
    bool Year;
};

} // namespace

// Builds all six lists from one table of columns, so a new column is a new entry there and needs
// no code of its own. normer is kept by reference in the open handlers and must outlive this area.
TdmTekniskeAnlaeg::TdmTekniskeAnlaeg(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAndet& normer)
    : TPeriodListArea(dbEvEjendom, session) {
    struct TKind {
        TEvChain& chain;
        const char* table;
        const char* tag;
        std::vector<TColumn> columns;
    };
    // The chains are members with initializers in the class, so they exist before this body runs
    // and can be referred to here. Within a kind, the order of the columns is the order in which
    // their fields are added.
    const TKind kinds[] = {
        {OpbevAnlaegHusdg,
         "tbl_opbev_anlaeg_husdg",
         "oah",
         {{"f_oah_tek_type_id", "Type", "", false},
          {"f_oah_opbevaringskapacitet_m3", "Kapacitet, m³", "#####", false},
          {"f_oah_byggetidspunkt_aarstal", "Byggeår", "####", true},
          {"f_oah_beholderkontrol_aarstal", "Beholderkontrol|år", "####", true},
          {"f_oah_anl_overdaekn_id", "Overdækning|Type", "", false}}},
        {Spildevandsanlaeg,
         "tbl_spildevandsanlaeg",
         "sva",
         {{"f_sva_tek_spildevandstype_id", "Type", "", false},
          {"f_sva_anl_anlaeg_id", "Anlægstype", "", false},
          {"f_sva_anlaegsaar", "Anlægsår", "####", true},
          {"f_sva_anl_bortledn_id", "Bortledning til", "", false}}},
        {FyldeRengoeringspladser,
         "tbl_fylde_rengoeringspladser",
         "frp",
         {{"f_frp_tek_type_id", "Type", "", false},
          {"f_frp_anl_befaestn_id", "Befæstning, type", "", false},
          {"f_frp_anlaegsaar", "Anlægsår", "####", true},
          {"f_frp_anl_bortledn_id", "Bortledning til", "", false}}},
        {Braendstoftanke,
         "tbl_braendstoftanke",
         "bst",
         {{"f_bst_tek_type_id", "Type", "", false},
          {"f_bst_kapacitet_l", "Kapacitet, l", "######", false},
          {"f_bst_anl_placerin_id", "Placering", "", false},
          {"f_bst_anl_optankpl_id", "Optankningsplads", "", false}}},
        {Vandindvindingsanlaeg,
         "tbl_vandindvindingsanlaeg",
         "via",
         {{"f_via_tek_type_id", "Type", "", false},
          {"f_via_anl_id", "Anvendelse", "", false},
          {"f_via_vandindvind_tillad_m3", "Vandindvindingstilladelse|m³", "######", false},
          {"f_via_udloebsaar", "Vandindvindingstilladelse|Udløbsår", "####", true}}},
        {Staldanlaeg,
         "tbl_staldanlaeg",
         "sal",
         {{"f_sal_tek_type_id", "Type", "", false},
          {"f_sal_tek_husdyrgdn_id", "Husdyrgødning", "", false},
          {"f_sal_kapacitet_pladser_baase", "Stipladser/båse", "######", false},
          {"f_sal_byggeaar", "Byggeår", "####", true},
          {"f_sal_renoveret_aar", "Renoveret, år", "####", true},
          {"f_sal_tek_ventilation_id", "Ventilation", "", false}}},
    };
    for (const TKind& k : kinds) {
        TClientDataSet& c = k.chain.cds;
        std::vector<std::string> textIds;
        bool first = true;
        for (const TColumn& col : k.columns) {
            // Year is tested first, then position: f_oah_tek_type_id gets 11 as the first column,
            // f_oah_opbevaringskapacitet_m3 gets 1 and f_oah_byggetidspunkt_aarstal gets
            // 100000001.
            const int tag = col.Year ? 100000001 : first ? 11 : 1;
            const std::string field = col.Field;
            if (*col.Format == '\0') {
                // The text column shows the text; its id stays hidden behind it.
                TextLookup(c, "lf_" + field.substr(2), col.Label, 200, tag, normer.cdsNormTekster, field);
                // Remembered here and added as a field further down, so that the hidden ids come
                // after the visible columns. f_oah_tek_type_id, for example, is shown through
                // lf_oah_tek_type_id.
                textIds.push_back(field);
            } else {
                Design(c.AddField<TIntegerField>(field), col.Label, 70, col.Format, tag);
            }
            first = false;
        }
        // The first three characters of the dataset's name are replaced by "qry": a name of the
        // form cdsX gives qryXSletPeriode. A name shorter than three characters would make substr
        // throw.
        AddList(k.chain, k.table, k.tag, "par_per_id", "ID",
                "qry" + k.chain.cds.Name.substr(3) + "SletPeriode");
        for (const std::string& id : textIds) {
            c.AddField<TIntegerField>(id).Visible = false;
        }
        // The texts valid in the period resolve the lines' text columns.
        auto opening = c.BeforeOpen;
        // The previous handler is copied after AddList has run and is called first, so what it
        // does on opening is kept. The lambda takes that copy by value because the local variable
        // is gone when a dataset opens.
        c.BeforeOpen = [this, opening, &normer](TDataSet& ds) {
            opening(ds);
            // The period is read from the session at each opening, not when the area is built, so
            // reopening after a change of period asks for the texts of the new one.
            normer.NormTekster.OpenForPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        };
    }
    // The field exists only once the loop has added it, so this has to follow. Of the six kinds,
    // this is the one whose type is made mandatory here.
    TField& type = OpbevAnlaegHusdg.cds.FieldByName("f_oah_tek_type_id");
    type.Required = true;
    type.ConstraintErrorMessage = "Der er ikke angivet type";
}

TClientDataSet* TdmTekniskeAnlaeg::Kind(int kind) {
    TEvChain* chains[] = {&OpbevAnlaegHusdg, &Spildevandsanlaeg,     &FyldeRengoeringspladser,
                          &Braendstoftanke,  &Vandindvindingsanlaeg, &Staldanlaeg};
    // The range is tested before the array is indexed, so -1 or 6 gives null. The pointer is to a
    // member and is valid as long as the area lives.
    return kind < 0 || kind > 5 ? nullptr : &chains[kind]->cds;
}

} // namespace kv
