// The feed areas' test fixture.
#include "evledger/registration/feed_fixture_test_support.h"

namespace kv {

// Prepares the feed tests: it adds a handful of feed norms and goods kinds to the norm database
// and constructs the norm modules and the four feed areas on top. The base fixture has to be set
// up first, as the databases and session come from it. Tests then open the data sets through
// OpenAll, change them, and read stored totals with KonsOf.
void FeedAreas::SetUp() {
    RegistrationFixture::SetUp();
    // Puts name, code and lot number 1 in front of the given values, so each feed below lists just
    // the figures that set it apart.
    auto feed = [&](int id, const char* name, int code, std::vector<std::pair<std::string, Variant>> values) {
        values.insert(values.begin(), {{"f_fdm_fodermiddel", Variant::Text(name)},
                                       {"f_fdm_fodermiddelkode", Variant::Int(code)},
                                       {"f_fdm_partinr", Variant::Int(1)}});
        AddNorm("tbl_norm_fodermiddel", "fdm", id, values);
    };
    feed(Barley, "Byg", 101,
         {{"f_fdm_toerstof_pct", Variant::Float(87)},
          {"f_fdm_protein_gr_pr_kg_ts", Variant::Float(200)},
          {"f_fdm_gr_p_pr_kg_ts", Variant::Float(4)},
          {"f_fdm_mg_cu_pr_kg_ts", Variant::Float(5)}});
    feed(Soya, "Sojaskrå", 102,
         {{"f_fdm_toerstof_pct", Variant::Float(100)}, {"f_fdm_protein_gr_pr_kg_ts", Variant::Float(125)}});
    feed(Silage, "Græsensilage", 501,
         {{"f_fdm_toerstof_pct", Variant::Float(35)},
          {"f_fdm_kg_ts_pr_fe", Variant::Float(1.2)},
          {"f_fdm_protein_gr_pr_kg_ts", Variant::Float(150)},
          {"f_fdm_gr_p_pr_kg_ts", Variant::Float(3)}});
    // 0.4 kg per FE rounds to 0 while Silage's 1.2 rounds to 1, so the two feeds part where the
    // factor must round to something other than 0.
    feed(Hay, "Hø", 510,
         {{"f_fdm_toerstof_pct", Variant::Float(85)}, {"f_fdm_kg_ts_pr_fe", Variant::Float(0.4)}});
    // Has no contents or dry matter. Its id -1 is the one that unlocks the field for a feed name
    // typed by hand.
    feed(Typed, "(Fodermiddel - skriv)", 0, {});
    AddNorm("tbl_norm_varetype", "var", Concentrate,
            {{"f_var_varetype", Variant::Text("Kraftfoder")}, {"f_var_gruppenr", Variant::Int(1)}});
    AddNorm("tbl_norm_varetype", "var", Beets,
            {{"f_var_varetype", Variant::Text("Roer")}, {"f_var_gruppenr", Variant::Int(2)}});
    // A kind of group 3, which a lookup limited to group 1 or 2 must leave out.
    AddNorm("tbl_norm_varetype", "var", Beets + 1,
            {{"f_var_varetype", Variant::Text("Handelsgødning")}, {"f_var_gruppenr", Variant::Int(3)}});
    // Made before the areas, which receive references to its modules; as the first of these
    // members it is also destroyed last.
    norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
    feedBought = std::make_unique<TdmKoebBeholdningFoderHalm>(dbEvEjendom, session, norms->dmNormerHusdyr,
                                                              norms->dmNormerAndet);
    roughageBought = std::make_unique<TdmKoebAfGrovfoder>(dbEvEjendom, session, norms->dmNormerHusdyr,
                                                          norms->dmNormerAndet);
    feedFed =
        std::make_unique<TdmFoderOpfodret>(dbEvEjendom, session, norms->dmNormerHusdyr, norms->dmNormerAndet);
    roughageFed = std::make_unique<TdmGrovfoderOpfodret>(dbEvEjendom, session, norms->dmNormerHusdyr,
                                                         norms->dmNormerAndet);
}

// Period 0 stands for period1. Table and column names are joined into the SQL text, and only the
// period is bound as a parameter.
Variant FeedAreas::KonsOf(const std::string& table, const std::string& periodColumn,
                          const std::string& column, int period) {
    return Scalar(dbEvEjendom, "SELECT " + column + " FROM " + table + " WHERE " + periodColumn + " = :p1",
                  {Variant::Int(period ? period : period1)});
}

void FeedAreas::OpenAll(TClientDataSet& detail, TClientDataSet& sum, TClientDataSet& kons) {
    detail.Open();
    sum.Open();
    kons.Open();
}

// Closes in the reverse order of OpenAll, the totals first and the lines last.
void FeedAreas::CloseAll(TClientDataSet& detail, TClientDataSet& sum, TClientDataSet& kons) {
    kons.Close();
    sum.Close();
    detail.Close();
}

} // namespace kv
