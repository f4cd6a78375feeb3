// The sales areas' test fixture.
#include "evledger/registration/product_fixture_test_support.h"

namespace kv {

// Extends the base fixture with norm rows for one crop product, two feeds and two goods kinds,
// then builds the norm modules and the two sale areas on top. The base SetUp has to run first, and
// norms has to exist before the areas, because both are constructed from its members.
void ProductAreas::SetUp() {
    RegistrationFixture::SetUp();
    AddNorm("tbl_norm_afgroedeprodukter", "afp", Wheat,
            {{"f_afp_afgroedeprodukt", Variant::Text("Hvede, kerne")},
             {"f_afp_toerstofprocent", Variant::Float(85)},
             {"f_afp_gr_protein_pr_kg_ts", Variant::Float(110)},
             {"f_afp_gr_p_pr_kg_ts", Variant::Float(3.5)}});
    // Silage has the same key value as Wheat, 100000001; the rows lie in different norm tables, so
    // they do not collide.
    AddNorm("tbl_norm_fodermiddel", "fdm", Silage,
            {{"f_fdm_fodermiddel", Variant::Text("Græsensilage")},
             {"f_fdm_fodermiddelkode", Variant::Int(501)},
             {"f_fdm_partinr", Variant::Int(1)},
             {"f_fdm_toerstof_pct", Variant::Float(35)},
             {"f_fdm_kg_ts_pr_fe", Variant::Float(1.2)},
             {"f_fdm_protein_gr_pr_kg_ts", Variant::Float(150)},
             {"f_fdm_gr_p_pr_kg_ts", Variant::Float(3)}});
    AddNorm("tbl_norm_fodermiddel", "fdm", Barley,
            {{"f_fdm_fodermiddel", Variant::Text("Byg")},
             {"f_fdm_fodermiddelkode", Variant::Int(101)},
             {"f_fdm_partinr", Variant::Int(1)},
             {"f_fdm_toerstof_pct", Variant::Float(87)}});
    AddNorm("tbl_norm_varetype", "var", Grain,
            {{"f_var_varetype", Variant::Text("Korn")}, {"f_var_gruppenr", Variant::Int(5)}});
    AddNorm("tbl_norm_varetype", "var", Hay,
            {{"f_var_varetype", Variant::Text("Hø")}, {"f_var_gruppenr", Variant::Int(6)}});
    norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
    crops = std::make_unique<TdmSalgBeholdningAfgroeder>(dbEvEjendom, session, norms->dmNormerAfgroeder,
                                                         norms->dmNormerAndet);
    roughage = std::make_unique<TdmSalgBeholdningGrovfoder>(dbEvEjendom, session, norms->dmNormerHusdyr,
                                                            norms->dmNormerAndet);
}

// Reads a stored total by SQL instead of through the areas' datasets, so a test compares with what
// was written. Period 0 means period1.
Variant ProductAreas::KonsOf(const std::string& table, const std::string& column, int period) {
    // Assumes a three-letter tag: f_sak_ plus per_id gives the period column f_sak_per_id.
    const std::string tag = column.substr(0, 6); // "f_sak_"
    return Scalar(dbEvEjendom, "SELECT " + column + " FROM " + table + " WHERE " + tag + "per_id = :p1",
                  {Variant::Int(period ? period : period1)});
}

} // namespace kv
