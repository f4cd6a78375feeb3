// The data basis and accounting practice area.
#include "evledger/registration/dm_datagrundlag_regnskabspraksis.h"

#include "evledger/norms/dm_normer_andet.h"

namespace kv {

// Builds the seven lists from one table of specs, so they differ only in the values given there.
// Each pass of the loop adds the lookup, the list with its period deletion and the text column,
// then hooks opening and closing to the norm texts that all seven share in normer_.
TdmDatagrundlagRegnskabspraksis::TdmDatagrundlagRegnskabspraksis(TDAODatabase& dbEvEjendom,
                                                                 TEvSession& session, TdmNormerAndet& normer)
    : TPeriodListArea(dbEvEjendom, session), normer_(normer) {
    // The tag is the part that varies in the column names: "dns" gives f_dns_tek_id here and
    // f_dns_per_id in the copy order below.
    struct TSpec {
        TEvChain& chain;
        const char* table;
        const char* tag;
        const char* keyLabel;
        const char* lookup;
        const char* lookupLabel;
        int lookupTag;
        bool required;
        const char* deleteName;
    };
    // In the order the period deletion runs them; the page shows them in the order of Subjects().
    const TSpec specs[] = {
        {DatagrundlagNs, "tbl_datagrundlag_ns", "dns", "Næringsstof ID", "lf_dns_datakilde", "Datakilde", 1,
         false, "qryDatagrundlagNsSletPeriode"},
        {DatagrundlagPesticider, "tbl_datagrundlag_pesticider", "dpe", "Pesticid ID", "lf_dpe_datakilde",
         "Datakilde", 1, false, "qryDatagrundlagPesticiderSletPeriode"},
        {DatagrundlagEnergi, "tbl_datagrundlag_energi", "den", "Energi ID", "lf_den_datakilde", "Datakilde",
         1, true, "qryDatagrundlagEnergiSletPeriode"},
        {DatagrundlagVand, "tbl_datagrundlag_vand", "dva", "Vand ID", "lf_dva_datakilde", "Datakilde", 1,
         true, "qryDatagrundlagVandSletPeirode"},
        {DatakildeOevrige, "tbl_datagrundlag_oevrige", "doe", "Øvrige ID", "lf_doe_datakilde", "Datakilde", 1,
         true, "qryDatagrundlagOevrigeSletPeriode"},
        {Beholdningsopgoerelse, "tbl_beholdningsopgoerelser", "bop", "Beholdningsopgørelse ID",
         "lf_bop_beholdning", "Beholdning, opgjort", 11, true, "qryBeholdningsopgoerelseSletPeriode"},
        {Jordbeholdninger, "tbl_jordbeholdninger", "jop", "Jordbeholdning ID", "lf_jop_jordbeholdning",
         "Jordbeholdning, opgjort", 1, true, "qryJordbeholdningerSletPeriode"},
    };
    for (const TSpec& s : specs) {
        TClientDataSet& c = s.chain.cds;
        const std::string textId = std::string("f_") + s.tag + "_tek_id";
        TextLookup(c, s.lookup, s.lookupLabel, 200, s.lookupTag, normer_.cdsNormTekster, textId);
        AddList(s.chain, s.table, s.tag, "par_periode_id", s.keyLabel, s.deleteName);
        // The two stock lists ask for a "Beholdning" in their label and error text; the other five
        // ask for a "Datakilde".
        const bool stock = std::string(s.tag) == "bop" || std::string(s.tag) == "jop";
        TField& text = c.AddField<TIntegerField>(textId);
        text.DisplayLabel = stock ? "Beholdning ID" : "Datakilde ID";
        text.Visible = false;
        // Nutrients and pesticides may be posted without a text; the other five subjects may not.
        text.Required = s.required;
        text.ConstraintErrorMessage =
            stock ? "Der er ikke valgt nogen beholdning" : "Der er ikke valgt nogen datakilde";
        // Only the texts valid in the period are offered.
        auto opening = c.BeforeOpen;
        // The handler already in place is copied before it is replaced and runs first, so its work
        // is kept. The texts are then opened for the session's period as it stands at each
        // opening, not as it was at construction.
        c.BeforeOpen = [this, opening](TDataSet& ds) {
            opening(ds);
            normer_.NormTekster.OpenForPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        };
        // The text set is shared, so the first list to close also closes it for the others; the
        // check lets the remaining lists close in any order.
        c.BeforeClose = [this](TDataSet&) {
            if (normer_.cdsNormTekster.Active()) {
                normer_.cdsNormTekster.Close();
            }
        };
    }
    // Pairs each table with its period column, in the same order as Subjects() and not that of the
    // specs. A new subject needs an entry in all three places.
    SetCopyOrder({{"tbl_beholdningsopgoerelser", "f_bop_per_id"},
                  {"tbl_datagrundlag_energi", "f_den_per_id"},
                  {"tbl_jordbeholdninger", "f_jop_per_id"},
                  {"tbl_datagrundlag_ns", "f_dns_per_id"},
                  {"tbl_datagrundlag_pesticider", "f_dpe_per_id"},
                  {"tbl_datagrundlag_vand", "f_dva_per_id"},
                  {"tbl_datagrundlag_oevrige", "f_doe_per_id"}});
}

// The pointers refer to this module's own datasets, so the result must not outlive the module.
// Callers may index it by position: 0 is the stock counts and 6 the other sources.
std::vector<TdmDatagrundlagRegnskabspraksis::TSubject> TdmDatagrundlagRegnskabspraksis::Subjects() {
    return {{"Beholdningsopgørelser", &cdsBeholdningsopgoerelse, 31},
            {"Energi", &cdsDatagrundlagEnergi, 28},
            {"Jordbeholdninger", &cdsJordbeholdninger, 32},
            {"Næringsstoffer", &cdsDatagrundlagNs, 26},
            {"Pesticider", &cdsDatagrundlagPesticider, 27},
            {"Vand", &cdsDatagrundlagVand, 29},
            {"Øvrige", &cdsDatakildeOevrige, 30}};
}

} // namespace kv
