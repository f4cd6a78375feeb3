/*
 * Builds the table of lines to be typed on the registration pages, with what must be found in the
 * database afterwards. A TypedLine names its page by node, lists cells in the order they are
 * typed, pairs queries with the values they must return and can give an entry to be refused.
 * TypedLines() is the way in: it starts from a literal list, where helpers build lines of a common
 * shape, then adds one line for each entry of Installations() and the lines that need loops or a
 * shared query ending. Cell order matters, since a later cell can overwrite what an earlier one
 * set.
 */
#include "evledger/registration/pages/typed_lines_test_support.h"

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "evledger/registration/registration_fixture_test_support.h"

namespace kv {
namespace {

// Looks the text up by id, so that the text chosen in a drop-down and the id expected in the
// database come from the same row of the fixture's DataSources. The search runs from the front and
// the first match wins. An unknown id gives an empty string and no error, so a wrong id shows
// itself only as an empty text to choose.
std::string TextOf(int id) {
    for (const auto& d : DataSources) {
        if (d.id == id) {
            return d.text;
        }
    }
    return {};
}

// The group sums of an area's Sum page: the line's kind chosen in its drop-down (stored by id in
// kindColumn), an amount (with the twins that set it) and the seven nutrients in kg, each stored in
// the sum line, and the N in the period's totals. tag is the sum table's, konsN the totals' N
// column; tooMany is refused by the amount column.
TypedLine NutrientSumLine(const char* name, int node, const std::string& table, const std::string& tag,
                          TypedCell kind, const std::string& kindColumn, int kindId,
                          std::vector<TypedCell> amounts, const std::string& amountColumn, int amount,
                          const std::string& nutrientColumn, const std::string& konsTable,
                          const std::string& konsN, const std::string& tooMany) {
    // The ending shared by the queries on the sum table, with :p1 for the period's id. Tag sas and
    // the crops' table give " FROM tbl_salg_beh_afgroede_sum WHERE f_sas_per_id = :p1". It leans
    // on the sum table naming its period column after its tag; the totals' table gets an ending of
    // its own further down.
    const std::string where = " FROM " + table + " WHERE f_" + tag + "_per_id = :p1";
    // The kind is the first cell, so it is chosen before the amount and the nutrients are typed.
    // Its cell comes from the caller in full because the name need not follow the tag: the seed
    // sums have tag kus, but their drop-down is lf_kud_udsaed. The 1 after the node marks a line
    // of a Sum page, where the detail lines have 0. The braces are read by position; the empty
    // ones are the checks and the refusal, which are filled in below.
    TypedLine line{name, node, 1, {std::move(kind)}, {}, table, "f_" + tag + "_per_id", {}};
    line.stored.push_back({"SELECT " + kindColumn + where, Variant::Int(kindId)});
    // The amounts follow in the caller's order and the last one decides. For crops sold 48000 kg
    // is typed, then 490 hkg (49000 kg), then 50 tonnes, and the amount expected is 50000. Whoever
    // adds or reorders a twin must change amount with it. The vector is a parameter taken by
    // value, so its cells can be moved out.
    for (TypedCell& c : amounts) {
        line.cells.push_back(std::move(c));
    }
    // Only the stored column is asked for. The twins, whose names begin with cf_ in the sum lines,
    // have no query of their own; that they work is seen from the value they leave in this column.
    line.stored.push_back({"SELECT " + amountColumn + where, Variant::Int(amount)});
    const char* const symbols[] = {"n", "p", "k", "mg", "s", "cu", "zn"};
    // The seven figures differ from one another, so a value stored under the wrong nutrient would
    // be noticed. The first, 800 for N, is used again as the period's total at the end of this
    // function, and ManureSumLine reckons its animal units from it: 800 at 100 a unit is 8. A
    // change here has to be carried to both places.
    const int kg[] = {800, 120, 250, 50, 60, 1, 2};
    for (int i = 0; i < 7; ++i) {
        std::string column = nutrientColumn;
        // nutrientColumn has an @ where the symbol goes: f_kfs_kg_@_ialt becomes f_kfs_kg_mg_ialt
        // in the fourth round. The copy is made anew in each round, so the mark is there again for
        // the next symbol. The mark is required: without it find returns npos and replace throws
        // std::out_of_range. Only the first one is replaced.
        column.replace(column.find('@'), 1, symbols[i]);
        // The text typed and the value expected come from the same array entry, so they cannot
        // drift apart: 120 is typed as "120" and asked for as the integer 120.
        line.cells.push_back({column, std::to_string(kg[i])});
        line.stored.push_back({"SELECT " + column + where, Variant::Int(kg[i])});
    }
    // The totals' columns begin with their own tag: f_sgk_... has its period in f_sgk_per_id.
    line.stored.push_back(
        {"SELECT " + konsN + " FROM " + konsTable + " WHERE f_" + konsN.substr(2, 3) + "_per_id = :p1",
         Variant::Int(800)});
    // The refusal is made in the stored amount column and not in a twin. How much is too much
    // depends on the column, so the text comes from the caller: 123456 for crops sold, but
    // 123456789 for feed bought.
    line.refused = {amountColumn, tooMany};
    // At this point the totals' query is the last entry of stored. TypedLines() counts on that for
    // RoughageBoughtInSums, where it rewrites the query in stored.back(), so a check added to this
    // function must go in before the totals. ManureSumLine appends its own checks after it.
    return line;
}

// A Sum page whose lines are of a goods kind.
TypedLine SumLine(const char* name, int node, int goods, const std::string& table, const std::string& tag,
                  std::vector<TypedCell> amounts, const std::string& amountColumn, int amount,
                  const std::string& nutrientColumn, const std::string& konsTable, const std::string& konsN,
                  const std::string& tooMany) {
    // The drop-down and the id column follow from the tag: sas gives lf_sas_varetype and
    // f_sas_var_id. The text chosen is the same, Korn, for every caller, while the id expected is
    // the caller's: Grain for crops sold, FeedGoods for feed bought. goods must therefore be the
    // id that the page in question stores when that text is chosen.
    return NutrientSumLine(name, node, table, tag, {"lf_" + tag + "_varetype", "Korn"},
                           "f_" + tag + "_var_id", goods, std::move(amounts), amountColumn, amount,
                           nutrientColumn, konsTable, konsN, tooMany);
}

// An organic manure's Sum line also takes the N per animal unit and the N utilisation it is held to
// in its first and second year; the animal units follow from its N.
TypedLine ManureSumLine(TypedLine line, const std::string& tag, const std::string& konsTable,
                        const std::string& konsUnits) {
    // Table and period column are read back from the line, so this needs one that is already
    // built; in TypedLines() it gets the result of NutrientSumLine. The line is taken by value,
    // extended and handed back, which lets the calls be nested.
    const std::string where = " FROM " + line.table + " WHERE " + line.periodColumn + " = :p1";
    // The first entry spells out std::tuple and so settles the element type; the other two are
    // braces read as that type. Only the first column name is built from the tag, as f_UdnKrav and
    // f_EftVirkKrav carry none. The text typed and the number expected stand side by side and must
    // be changed together. These cells come after the nutrients, so the 800 kg N is in place when
    // the 100 kg per animal unit is typed.
    for (const auto& [column, typed, stored] : {std::tuple{"f_" + tag + "_kg_n_pr_de", "100", 100.0},
                                                {std::string("f_UdnKrav"), "60", 60.0},
                                                {std::string("f_EftVirkKrav"), "15", 15.0}}) {
        line.cells.push_back({column, typed});
        // These are asked for as Float although whole numbers are typed, while the nutrients of
        // the same line are asked for as Int.
        line.stored.push_back({"SELECT " + column + where, Variant::Float(stored)});
    }
    // 800 kg N at 100 kg per animal unit.
    line.stored.push_back({"SELECT " + konsUnits + " FROM " + konsTable + " WHERE f_" +
                               konsUnits.substr(2, 3) + "_per_id = :p1",
                           Variant::Float(8)});
    return line;
}

// A feed line's seven contents in their three forms (per kg dry matter, per kg product, percent of
// the product; Cu and Zn in mg), each form typed over the others and the percent last: it holds,
// and the other two follow from it at the line's dry matter.
void AddContentsInThreeForms(TypedLine& line, const std::string& tag, const std::string& where,
                             double dryMatter, const std::array<std::string, 7>& perKgDm,
                             const std::array<std::string, 7>& perKgProduct, const std::string& pctStem) {
    // The arrays here and the two column lists run in step: index i is the same nutrient in each
    // of them. Index 0 is labelled n, but the figure typed there is protein, as the column
    // f_kfd_protein_g_pr_kg_ts and the callers' sums show. N is reckoned from it by dividing by
    // 6,25, which is why the totals expected in the callers are so much smaller than the protein.
    const char* const symbols[] = {"n", "p", "k", "mg", "s", "cu", "zn"};
    const char* const dmTyped[] = {"140", "3", "4", "1,5", "2", "8", "30"};
    const char* const productTyped[] = {"110", "2,5", "3,5", "1,2", "1,8", "7", "25"};
    const char* const pctTyped[] = {"12", "0,32", "0,4", "0,16", "0,2", "0,01", "0,02"};
    // The numbers behind pctTyped, whose texts have a decimal comma: "0,32" there is 0.32 here.
    // Neither array is derived from the other, so both must be changed at once.
    const double pcts[] = {12, 0.32, 0.4, 0.16, 0.2, 0.01, 0.02};
    // One form is typed for all seven nutrients before the next form begins, which leaves the
    // percent as the last word on each. The earlier figures differ from those the percents lead
    // to: 140 is typed where 150 must stand, and 110 where 120 must stand. A figure left over from
    // an earlier form would therefore be noticed. The cells are appended, so the caller must
    // already have put the dry matter among the line's cells.
    for (int i = 0; i < 7; ++i) {
        line.cells.push_back({perKgDm[i], dmTyped[i]});
    }
    for (int i = 0; i < 7; ++i) {
        line.cells.push_back({perKgProduct[i], productTyped[i]});
    }
    for (int i = 0; i < 7; ++i) {
        // The percent columns are regular in both tables and can be put together: kfd and the stem
        // procent_af_vare_ give f_kfd_procent_af_vare_n. The names of the other two forms are
        // passed as lists because they differ between the tables, as in f_kfd_protein_g_pr_kg_ts
        // against f_fod_g_protein_pr_kg_ts.
        const std::string pct = "f_" + tag + "_" + pctStem + symbols[i];
        line.cells.push_back({pct, pctTyped[i]});
        // Turns percent of the product into content per kg dry matter, with dryMatter itself a
        // percent. At 80, 12 percent gives 12 * 1000 / 80 = 150 g and 0,32 percent gives 4 g. From
        // index 5, Cu and Zn, the factor is a thousand times larger because they are in mg: 0,01
        // percent gives 125 mg. dryMatter must not be zero and must be the figure the line types.
        const double perDm = pcts[i] * (i >= 5 ? 1000000.0 : 1000.0) / dryMatter;
        line.stored.push_back({"SELECT " + pct + where, Variant::Float(pcts[i])});
        line.stored.push_back({"SELECT " + perKgDm[i] + where, Variant::Float(perDm)});
        // Back from dry matter to product: 150 * 80 / 100 = 120 g of protein and 125 * 80 / 100 =
        // 100 mg of Cu. The dry matter cancels out here, so this figure depends on the percent
        // alone, while the one per kg dry matter changes with both.
        line.stored.push_back({"SELECT " + perKgProduct[i] + where, Variant::Float(perDm * dryMatter / 100)});
    }
}

// A roughage line, counted in FE: the feed chosen by name and by code and lot, the amounts typed
// (FE and their twins in kg, ae, hkg and tonnes, each the last word on the FE) at the norm's 1,2 kg
// dry matter a FE, then 1,25 typed over it (the FE stay), and the contents per kg dry matter with
// the percent of dry matter of the first five typed over them: 16 % protein holds as 160 g.
TypedLine RoughageLine(const char* name, int node, const std::string& tag, const std::string& table,
                       std::vector<TypedCell> amounts, const std::vector<std::pair<std::string, int>>& fe,
                       const std::array<std::string, 7>& contents, const std::array<std::string, 5>& pcts,
                       StoredValue kons, RefusedValue refused) {
    const std::string where = " FROM " + table + " WHERE f_" + tag + "_per_id = :p1";
    // Name and code both point at the one feed Silage, so a single id is checked for the two
    // cells. The column holding it is not named alike in the tables: tag god has
    // f_god_fdm_kode_parti_id, while kgd and sgd have f_kgd_fdm_id and f_sgd_fdm_id. A further
    // table with another name would need its own case here. The refusal is the caller's and is
    // moved in as it stands.
    TypedLine line{name,
                   node,
                   0,
                   {{"lf_" + tag + "_fodermiddel", "Græsensilage"}, {"lf_" + tag + "_kode_parti", "501-1"}},
                   {{"SELECT f_" + tag + (tag == "god" ? "_fdm_kode_parti_id" : "_fdm_id") + where,
                     Variant::Int(Silage)}},
                   table,
                   "f_" + tag + "_per_id",
                   std::move(refused)};
    // Traced for the roughage bought: 30000 FE, then 37200 kg, which at 1,2 is 31000 FE, then 320
    // ae for 32000, 400 hkg for 33333 and 42 tonnes for 35000. Each step gives another figure, so
    // it shows if the last one did not take effect. The kg, hkg and tonnes are turned into FE at
    // 1,2, while an ae is 100 FE whatever the dry matter.
    for (TypedCell& c : amounts) {
        line.cells.push_back(std::move(c));
    }
    // Pairs of a stored FE column and the whole number it must hold after the last twin. Roughage
    // bought and sold have three, for the amount and the stocks at the start and the end; roughage
    // fed has one.
    for (const auto& [field, value] : fe) {
        line.stored.push_back({"SELECT " + field + where, Variant::Int(value)});
    }
    // This has to come after the amounts. At 1,2 the 42 tonnes make 35000 FE; with 1,25 typed
    // first they would make 33600. The FE stay, so the dry matter behind them grows to 35000 *
    // 1,25 = 43750 kg, and that is the figure the N total is reckoned from.
    line.cells.push_back({"f_" + tag + "_kg_ts_pr_fe", "1,25"});
    line.stored.push_back({"SELECT f_" + tag + "_kg_ts_pr_fe" + where, Variant::Float(1.25)});
    // Each percent typed differs from the one the grams show, or the cell would keep its value.
    const char* const typed[] = {"150", "3", "25", "1,8", "2,2", "8", "30"};
    const char* const pctTyped[] = {"16", "0,4", "2,8", "0,3", "0,3"};
    // What must be stored once the percents are in. The first five are ten times the percent,
    // since one percent of dry matter is 10 g a kg: 16 gives 160, 0,4 gives 4 and 2,8 gives 28.
    // The last two have no percent cell, so they keep what was typed for them, 8 and 30.
    const double held[] = {160, 4, 28, 3, 3, 8, 30};
    for (int i = 0; i < 7; ++i) {
        // contents must be in the order protein, P, K, Mg, S, Cu, Zn to match typed and held. The
        // names are passed in full because the tables do not agree on them:
        // f_kgd_protein_gr_pr_kg_ts, but f_sgd_gr_protein_pr_kg_ts.
        line.cells.push_back({contents[i], typed[i]});
        line.stored.push_back({"SELECT " + contents[i] + where, Variant::Float(held[i])});
    }
    // A separate loop, run when the seven contents are in. Typed before them, the percents would
    // be overwritten and the protein would end at 150 and not 160. No check is added here, as held
    // already has the figures the percents leave. These names are passed in too, since even their
    // case varies: cf_kgd_pct_Mg_ts against cf_god_pct_mg_ts.
    for (int i = 0; i < 5; ++i) {
        line.cells.push_back({pcts[i], pctTyped[i]});
    }
    // The period's total draws on the FE, the 1,25 and the 160 g at once, so it is off if one of
    // them is. N is the protein divided by 6,25: 35000 FE give 7000 kg protein and 1120 kg N. A
    // change to the figures in this function changes the total expected by each of the three
    // callers.
    line.stored.push_back(std::move(kons));
    return line;
}

// A line with a further refusal.
TypedLine AlsoRefusing(TypedLine line, RefusedValue refused) {
    // The line's first refusal is left alone and this one is put in a list beside it. Organic
    // manure bought in sums comes with an amount that is too large and gets a decimal in
    // f_EftVirkKrav as its second. The line is taken by value and handed back, so the call can be
    // wrapped round another helper's result.
    line.alsoRefused.push_back(std::move(refused));
    return line;
}

// A list whose line is one norm text chosen in its drop-down, on a page of several lists.
TypedLine TextLine(const char* name, int node, int list, const std::string& tag, const std::string& lookup,
                   const std::string& table, int text) {
    // One id serves twice: TextOf turns it into the text to choose, and the id itself is what must
    // be stored. The refusal is left empty, so such a line has nothing to be refused. The list
    // number stands last because it comes after the refusal in TypedLine.
    TypedLine line{name, node, 0, {{lookup, TextOf(text)}}, {}, table, "f_" + tag + "_per_id", {}, list};
    // The id's column follows the tag: bop gives f_bop_tek_id in tbl_beholdningsopgoerelser. The
    // lookup's name is passed in instead, as its ending differs from list to list, such as
    // lf_bop_beholdning and lf_den_datakilde.
    line.stored.push_back({"SELECT f_" + tag + "_tek_id FROM " + table + " WHERE f_" + tag + "_per_id = :p1",
                           Variant::Int(text)});
    return line;
}

} // namespace

// Five lists that share one shape, numbered 1 to 5; list 0 of the same page, the manure stores, is
// written out in TypedLines(). A column gives its field, a group and the text typed. With a group
// the text is chosen in a drop-down and an id is stored; with group 0 the typed number itself is
// stored. The vector is a local static, built on the first call and kept until the program ends,
// so a caller may hold on to the reference and must not expect to change it.
const std::vector<Installation>& Installations() {
    // The columns stand in the order they are typed. A column with group 0 needs a whole number as
    // its text, because InstallationLine reads the expected value from it. In the first entry
    // group 73 leads to the id 100000173, while the year 1985 is expected as 1985. The last item
    // of an entry is the text to be refused, made in one of its group 0 columns: five digits for a
    // year, or seven for a capacity.
    static const std::vector<Installation> kinds = {
        {"SewageOfTheInstallations",
         1,
         "tbl_spildevandsanlaeg",
         "sva",
         {{"f_sva_tek_spildevandstype_id", 73, "Husspildevand"},
          {"f_sva_anl_anlaeg_id", 74, "Nedsivningsanlæg"},
          {"f_sva_anlaegsaar", 0, "1985"},
          {"f_sva_anl_bortledn_id", 75, "Offentlig kloak"}},
         {"f_sva_anlaegsaar", "12345"}},
        {"FillingAndWashingPlacesOfTheInstallations",
         2,
         "tbl_fylde_rengoeringspladser",
         "frp",
         {{"f_frp_tek_type_id", 33, "Vaskeplads"},
          {"f_frp_anl_befaestn_id", 34, "Beton med afløb"},
          {"f_frp_anlaegsaar", 0, "2001"},
          {"f_frp_anl_bortledn_id", 35, "Opsamlingstank"}},
         {"f_frp_anlaegsaar", "12345"}},
        {"FuelTanksOfTheInstallations",
         3,
         "tbl_braendstoftanke",
         "bst",
         {{"f_bst_tek_type_id", 22, "Overjordisk tank"},
          {"f_bst_kapacitet_l", 0, "2500"},
          {"f_bst_anl_placerin_id", 23, "Under tag"},
          {"f_bst_anl_optankpl_id", 24, "Tæt belægning"}},
         {"f_bst_kapacitet_l", "1234567"}},
        {"WaterAbstractionOfTheInstallations",
         4,
         "tbl_vandindvindingsanlaeg",
         "via",
         {{"f_via_tek_type_id", 76, "Boring"},
          {"f_via_anl_id", 77, "Markvanding"},
          {"f_via_vandindvind_tillad_m3", 0, "50000"},
          {"f_via_udloebsaar", 0, "2012"}},
         {"f_via_vandindvind_tillad_m3", "1234567"}},
        {"StablesOfTheInstallations",
         5,
         "tbl_staldanlaeg",
         "sal",
         {{"f_sal_tek_type_id", 78, "Kostald"},
          {"f_sal_tek_husdyrgdn_id", 79, "Gylle"},
          {"f_sal_kapacitet_pladser_baase", 0, "180"},
          {"f_sal_byggeaar", 0, "1995"},
          {"f_sal_renoveret_aar", 0, "2003"},
          {"f_sal_tek_ventilation_id", 80, "Naturlig ventilation"}},
         {"f_sal_kapacitet_pladser_baase", "1234567"}},
    };
    return kinds;
}

// The id expected for a chosen text is reckoned from its group alone: 73 gives 100000173.
// Different groups give different ids, but there is room for only one text in a group; a second
// text of the same group would need an id of its own. Group 0 is not meant for this function, as
// InstallationLine uses it to mark a typed number.
int InstallationText(int group) {
    return 100000100 + group;
}

namespace {

// Turns one entry of Installations() into a line on page 3, in the list the entry names. Cells and
// checks start empty and grow together, one of each for every column, so the number of checks
// follows the table. The period column comes from the tag: sva gives f_sva_per_id. There is no
// check on a totals table for these lists, only on what the line itself stores.
TypedLine InstallationLine(const Installation& kind) {
    const std::string period = "f_" + kind.tag + "_per_id";
    TypedLine line{kind.name, 3, 0, {}, {}, kind.table, period, kind.refused, kind.list};
    for (const InstallationColumn& c : kind.columns) {
        // A text is chosen in the lookup field, which is named like the column but with lf_ for
        // f_. substr(2) drops the two leading characters, so f_sva_anl_bortledn_id is typed as
        // lf_sva_anl_bortledn_id. This works only for fields that begin with f_. A typed number
        // goes into the column under its own name.
        line.cells.push_back({c.group ? "lf_" + c.field.substr(2) : c.field, c.typed});
        // The query asks for the column and not the lookup, since the column is what the table
        // holds. For group 0 the number expected is read from the typed text, "2500" giving 2500.
        // std::stoi throws when the text does not begin with a number and stops at the first
        // character that does not fit, so "12,5" would be expected as 12.
        line.stored.push_back({"SELECT " + c.field + " FROM " + kind.table + " WHERE " + period + " = :p1",
                               Variant::Int(c.group ? InstallationText(c.group) : std::stoi(c.typed))});
    }
    return line;
}

} // namespace

// Returns a new vector on each call, in a set order. A row is read by position: name, node, 0 for
// a detail line or 1 for a Sum line, cells, checks, table, period column and refusal. After these
// come, where given, the list number, a set of columns and further refusals; -1 fills the list's
// place when only the later fields are wanted. Typed texts have a decimal comma and the expected
// values are C++ numbers, so "30,5" is looked for as 30.5.
std::vector<TypedLine> TypedLines() {
    // The totals expected are worked out by hand from the cells, so a changed cell means reckoning
    // them again. Electricity: 12000 kWh less 500 private leaves 11500. Bedding: 5000 kg at 85 %
    // is 4250 kg dry matter, 170 kg protein at 40 g, and 27 kg N after dividing by 6,25. Milk fits
    // 6,38 instead: 3400 / 6,38 is 533. Animals bought: 3050 kg at 2,6 % is 79,3, expected as 79.
    // Treatment index: 0,8 + 1,25 + 0,3 + 0,1 = 2,45. Where a total is asked for as Int, it is the
    // rounded figure.
    std::vector<TypedLine> lines = {
        {"Electricity",
         34,
         0,
         {{"f_eed_elmaaler", "Stald \"gl.\" Ø"},
          {"f_eed_elforbrug_registr_kwh", "12000"},
          {"f_eed_forbrug_privat_kwh", "500"},
          {"f_eed_forbrug_stald_kwh", "8000"},
          {"f_eed_forbrug_mark_kwh", "3500"},
          {"f_eed_referencetal_stald_kwh", "9000"},
          {"f_eed_referencetal_mark_kwh", "4000"}},
         {{"SELECT f_eed_elmaaler FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p1",
           Variant::Text("Stald \"gl.\" Ø")},
          {"SELECT f_eed_elforbrug_registr_kwh FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p1",
           Variant::Int(12000)},
          {"SELECT f_eed_forbrug_privat_kwh FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p1",
           Variant::Int(500)},
          {"SELECT f_eed_forbrug_bedrift_kwh FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p1",
           Variant::Int(11500)},
          {"SELECT f_eed_forbrug_stald_kwh FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p1",
           Variant::Int(8000)},
          {"SELECT f_eed_forbrug_mark_kwh FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p1",
           Variant::Int(3500)},
          {"SELECT f_eed_referencetal_stald_kwh FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p1",
           Variant::Int(9000)},
          {"SELECT f_eed_referencetal_mark_kwh FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p1",
           Variant::Int(4000)},
          {"SELECT f_eek_forbrug_bedrift_kwh FROM tbl_forbrug_el_kons WHERE f_eek_per_id = :p1",
           Variant::Int(11500)},
          {"SELECT f_eek_forbrug_stald_kwh FROM tbl_forbrug_el_kons WHERE f_eek_per_id = :p1",
           Variant::Int(8000)}},
         "tbl_forbrug_el_detail",
         "f_eed_per_id",
         {"f_eed_elforbrug_registr_kwh", "-500"}},
        {"CropsOfTheAreaPage",
         2,
         0,
         {{"lf_agr_afgroede", "Vinterhvede"},
          {"f_agr_areal_ha", "12"},
          {"f_agr_udbytte_kg_el_fe_pr_ha", "7000"},
          // The twins in hkg and tonnes each set the yield in kg.
          {"cf_agr_udbytte_kg_el_fe_pr_ha_100", "72"},
          {"cf_agr_udbytte_kg_el_fe_pr_ha_1000", "8"}},
         {{"SELECT f_agr_afg_id FROM tbl_afgroeder WHERE f_agr_per_id = :p1", Variant::Int(100000002)},
          {"SELECT f_agr_areal_ha FROM tbl_afgroeder WHERE f_agr_per_id = :p1", Variant::Float(12)},
          {"SELECT f_agr_udbytte_kg_el_fe_pr_ha FROM tbl_afgroeder WHERE f_agr_per_id = :p1",
           Variant::Float(8000)},
          {"SELECT f_agr_enhed FROM tbl_afgroeder WHERE f_agr_per_id = :p1", Variant::Int(1)}},
         "tbl_afgroeder",
         "f_agr_per_id",
         {"f_agr_areal_ha", "1000"}},
        {"SoilTypesOfTheAreaPage",
         2,
         0,
         {{"lf_jrt_jbnr", "4"}, {"f_jrt_antal_ha", "30,5"}},
         {{"SELECT f_jrt_jrd_id FROM tbl_jordtype WHERE f_jrt_per_id = :p1", Variant::Int(100000001)},
          {"SELECT f_jrt_antal_ha FROM tbl_jordtype WHERE f_jrt_per_id = :p1", Variant::Float(30.5)},
          {"SELECT f_jrt_jordtype FROM tbl_jordtype WHERE f_jrt_per_id = :p1",
           Variant::Text("Lerblandet sandjord")}},
         "tbl_jordtype",
         "f_jrt_per_id",
         {"f_jrt_antal_ha", "12345"},
         1},
        {"DesignatedAreasOfTheAreaPage",
         2,
         0,
         {{"lf_udp_omraadeudpegning", "Nitratfølsomt område"}},
         {{"SELECT f_udp_tek_omrudpegn_id FROM tbl_omraadeudpegning WHERE f_udp_per_id = :p1",
           Variant::Int(DesignatedArea)}},
         "tbl_omraadeudpegning",
         "f_udp_per_id",
         {},
         2},
        {"StrawAndWood",
         36,
         0,
         {{"lf_ehd_type", "Halm, 15% vand"},
          {"f_ehd_forbrug_bedrift", "20000"},
          {"f_ehd_forbrug_stald", "15000"},
          {"f_ehd_forbrug_mark", "2000"},
          {"f_ehd_forbrug_andet", "3000"},
          {"f_ehd_referencetal_stald", "14000"},
          {"f_ehd_referencetal_mark", "1500"}},
         {{"SELECT f_ehd_bra_id FROM tbl_forbrug_halm_trae_detail WHERE f_ehd_per_id = :p1",
           Variant::Int(StrawFuel)},
          {"SELECT f_ehd_forbrug_bedrift FROM tbl_forbrug_halm_trae_detail WHERE f_ehd_per_id = :p1",
           Variant::Float(20000)},
          {"SELECT f_ehd_forbrug_stald FROM tbl_forbrug_halm_trae_detail WHERE f_ehd_per_id = :p1",
           Variant::Float(15000)},
          {"SELECT f_ehd_forbrug_mark FROM tbl_forbrug_halm_trae_detail WHERE f_ehd_per_id = :p1",
           Variant::Float(2000)},
          {"SELECT f_ehd_forbrug_andet FROM tbl_forbrug_halm_trae_detail WHERE f_ehd_per_id = :p1",
           Variant::Float(3000)},
          {"SELECT f_ehd_referencetal_stald FROM tbl_forbrug_halm_trae_detail WHERE f_ehd_per_id = :p1",
           Variant::Int(14000)},
          {"SELECT f_ehd_referencetal_mark FROM tbl_forbrug_halm_trae_detail WHERE f_ehd_per_id = :p1",
           Variant::Int(1500)},
          // 15 MJ per kg straw.
          {"SELECT f_ehk_forbrug_bedrift_mj FROM tbl_forbrug_halm_trae_kons WHERE f_ehk_per_id = :p1",
           Variant::Int(300000)},
          {"SELECT f_ehk_forbrug_stald_mj FROM tbl_forbrug_halm_trae_kons WHERE f_ehk_per_id = :p1",
           Variant::Int(225000)},
          {"SELECT f_ehk_forbrug_mark_mj FROM tbl_forbrug_halm_trae_kons WHERE f_ehk_per_id = :p1",
           Variant::Int(30000)}},
         "tbl_forbrug_halm_trae_detail",
         "f_ehd_per_id",
         {"f_ehd_forbrug_bedrift", "-20000"}},
        {"Bedding",
         28,
         0,
         {{"lf_std_stroeelse", "Byghalm, snittet"}, {"f_std_maengde_kg", "5000"}},
         {{"SELECT f_std_str_id FROM tbl_stroelse_detail WHERE f_std_per_id = :p1", Variant::Int(100000001)},
          {"SELECT f_std_maengde_kg FROM tbl_stroelse_detail WHERE f_std_per_id = :p1", Variant::Int(5000)},
          // 85 % dry matter with 40 g protein and 1 g P per kg of it: 27 kg N, 4 kg P.
          {"SELECT f_stk_kg_n FROM tbl_stroelse_kons WHERE f_stk_per_id = :p1", Variant::Int(27)},
          {"SELECT f_stk_kg_p FROM tbl_stroelse_kons WHERE f_stk_per_id = :p1", Variant::Int(4)}},
         "tbl_stroelse_detail",
         "f_std_per_id",
         {"f_std_maengde_kg", "123456789"}},
        SumLine("CropsSoldInSums", 18, Grain, "tbl_salg_beh_afgroede_sum", "sas",
                {{"f_sas_solgt_mgd_kg", "48000"},
                 {"cf_sas_solgt_mgd_hkg", "490"},
                 {"cf_sas_solgt_mgd_ton", "50"}},
                "f_sas_solgt_mgd_kg", 50000, "f_sas_kg_@", "tbl_salg_beh_afgroede_kons",
                "f_sak_solgt_mgd_kg_n", "123456"),
        SumLine("RoughageSoldInSums", 19, RoughageGoods, "tbl_salg_beh_grovfoder_sum", "sgs",
                {{"f_sgs_solgt_maengde_fe", "30000"}, {"cf_sgs_solgt_maengde_ae", "310"}},
                "f_sgs_solgt_maengde_fe", 31000, "f_sgs_kg_@", "tbl_salg_beh_grovfoder_kons",
                "f_sgk_solgt_mgd_kg_n", "123456"),
        SumLine("FeedAndStrawBoughtInSums", 9, FeedGoods, "tbl_koeb_beh_foder_halm_sum", "kfs",
                {{"f_kfs_indkoebt_maengde_kg", "20000"},
                 {"cf_kfs_indkoebt_maengde_hkg", "210"},
                 {"cf_kfs_indkoebt_maengde_ton", "22"}},
                "f_kfs_indkoebt_maengde_kg", 22000, "f_kfs_kg_@_ialt", "tbl_koeb_beh_foder_halm_kons",
                "f_kfk_kg_n", "123456789"),
        // Each amount in kg, then in tonnes: the tonnes typed hold.
        {"FertiliserBoughtInDetail",
         11,
         0,
         {{"lf_khd_handelsgoedning", "NPK 21-3-10"},
          {"f_khd_maengde_indkoebt_kg", "9000"},
          {"f_khd_beholdning_start_kg", "2000"},
          {"f_khd_beholdning_slut_kg", "1000"},
          {"f_khd_jordbeholdning_start_kg", "500"},
          {"f_khd_jordbeholdning_slut_kg", "400"},
          {"cf_khd_maengde_indkoebt_ton", "10"},
          {"cf_khd_beholdning_slut_ton", "3"},
          {"cf_khd_beholdning_start_ton", "1,5"},
          {"cf_khd_jordbeholdning_start_ton", "0,6"},
          {"cf_khd_jordbeholdning_slut_ton", "0,2"},
          {"f_khd_n_pct", "21"},
          {"f_khd_p_pct", "3"},
          {"f_khd_k_pct", "10"},
          {"f_khd_mg_pct", "1,5"},
          {"f_khd_s_pct", "2"},
          {"f_khd_cu_pct", "0,025"},
          {"f_khd_zn_pct", "0,01"}},
         {{"SELECT f_khd_han_id FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Int(Npk)},
          {"SELECT f_khd_maengde_indkoebt_kg FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Int(10000)},
          {"SELECT f_khd_beholdning_start_kg FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Int(3000)},
          {"SELECT f_khd_beholdning_slut_kg FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Int(1500)},
          {"SELECT f_khd_jordbeholdning_start_kg FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Int(600)},
          {"SELECT f_khd_jordbeholdning_slut_kg FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Int(200)},
          {"SELECT f_khd_n_pct FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Float(21)},
          {"SELECT f_khd_p_pct FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Float(3)},
          {"SELECT f_khd_k_pct FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Float(10)},
          {"SELECT f_khd_mg_pct FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Float(1.5)},
          {"SELECT f_khd_s_pct FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Float(2)},
          {"SELECT f_khd_cu_pct FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Float(0.025)},
          {"SELECT f_khd_zn_pct FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1",
           Variant::Float(0.01)},
          // 21 % N of 10 t bought and of 3 t in store at the start.
          {"SELECT f_khk_indk_mgd_kg_n FROM tbl_koeb_beh_handelsg_kons WHERE f_khk_per_id = :p1",
           Variant::Int(2100)},
          {"SELECT f_khk_beholdn_start_kg_n FROM tbl_koeb_beh_handelsg_kons WHERE f_khk_per_id = :p1",
           Variant::Int(630)}},
         "tbl_koeb_beh_handelsg_detail",
         "f_khd_per_id",
         {"f_khd_maengde_indkoebt_kg", "1234567"}},
        SumLine("FertiliserBoughtInSums", 11, FertiliserGoods, "tbl_koeb_beh_handelsg_sum", "khs",
                {{"f_khs_indkoebt_maengde_kg", "9000"}, {"cf_khs_indkoebt_maengde_ton", "10"}},
                "f_khs_indkoebt_maengde_kg", 10000, "f_khs_kg_@_ialt", "tbl_koeb_beh_handelsg_kons",
                "f_khk_indk_mgd_kg_n", "1234567"),
        TextLine("StocksOfTheDataBasis", 1, 0, "bop", "lf_bop_beholdning", "tbl_beholdningsopgoerelser",
                 StockText),
        TextLine("EnergySourcesOfTheDataBasis", 1, 1, "den", "lf_den_datakilde", "tbl_datagrundlag_energi",
                 100000051),
        TextLine("SoilStocksOfTheDataBasis", 1, 2, "jop", "lf_jop_jordbeholdning", "tbl_jordbeholdninger",
                 100000052),
        TextLine("NutrientSourcesOfTheDataBasis", 1, 3, "dns", "lf_dns_datakilde", "tbl_datagrundlag_ns",
                 100000053),
        TextLine("PesticideSourcesOfTheDataBasis", 1, 4, "dpe", "lf_dpe_datakilde",
                 "tbl_datagrundlag_pesticider", 100000054),
        TextLine("WaterSourcesOfTheDataBasis", 1, 5, "dva", "lf_dva_datakilde", "tbl_datagrundlag_vand",
                 100000055),
        TextLine("OtherSourcesOfTheDataBasis", 1, 6, "doe", "lf_doe_datakilde", "tbl_datagrundlag_oevrige",
                 100000056),
        {"ManureStoresOfTheInstallations",
         3,
         0,
         {{"lf_oah_tek_type_id", "Gyllebeholder"},
          {"f_oah_opbevaringskapacitet_m3", "2400"},
          {"f_oah_byggetidspunkt_aarstal", "1998"},
          {"f_oah_beholderkontrol_aarstal", "2003"},
          {"lf_oah_anl_overdaekn_id", "Teltdug"}},
         {{"SELECT f_oah_tek_type_id FROM tbl_opbev_anlaeg_husdg WHERE f_oah_per_id = :p1",
           Variant::Int(StoreText)},
          {"SELECT f_oah_opbevaringskapacitet_m3 FROM tbl_opbev_anlaeg_husdg WHERE f_oah_per_id = :p1",
           Variant::Int(2400)},
          {"SELECT f_oah_byggetidspunkt_aarstal FROM tbl_opbev_anlaeg_husdg WHERE f_oah_per_id = :p1",
           Variant::Int(1998)},
          {"SELECT f_oah_beholderkontrol_aarstal FROM tbl_opbev_anlaeg_husdg WHERE f_oah_per_id = :p1",
           Variant::Int(2003)},
          {"SELECT f_oah_anl_overdaekn_id FROM tbl_opbev_anlaeg_husdg WHERE f_oah_per_id = :p1",
           Variant::Int(CoverText)}},
         "tbl_opbev_anlaeg_husdg",
         "f_oah_per_id",
         {"f_oah_opbevaringskapacitet_m3", "240000"},
         0},
        {"FossilFuel",
         35,
         0,
         {{"lf_efd_type", "Dieselolie"},
          {"f_efd_indkoebt_mgd", "5000"},
          {"f_efd_start_beholdning", "1000"},
          {"f_efd_slut_beholdning", "1500"},
          {"f_efd_forbrug_udenfor_bedrift", "500"},
          {"f_efd_forbrug_bedrift", "4000"},
          {"f_efd_forbrug_stald", "1000"},
          {"f_efd_forbrug_mark", "3000"},
          {"f_efd_referencetal_stald", "900"},
          {"f_efd_referencetal_mark", "2800"}},
         {{"SELECT f_efd_bra_id FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = :p1",
           Variant::Int(DieselFuel)},
          {"SELECT f_efd_indkoebt_mgd FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = :p1",
           Variant::Int(5000)},
          {"SELECT f_efd_start_beholdning FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = :p1",
           Variant::Int(1000)},
          {"SELECT f_efd_slut_beholdning FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = :p1",
           Variant::Int(1500)},
          {"SELECT f_efd_forbrug_udenfor_bedrift FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = "
           ":p1",
           Variant::Int(500)},
          {"SELECT f_efd_forbrug_bedrift FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = :p1",
           Variant::Int(4000)},
          {"SELECT f_efd_forbrug_stald FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = :p1",
           Variant::Int(1000)},
          {"SELECT f_efd_forbrug_mark FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = :p1",
           Variant::Int(3000)},
          {"SELECT f_efd_referencetal_stald FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = :p1",
           Variant::Int(900)},
          {"SELECT f_efd_referencetal_mark FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = :p1",
           Variant::Int(2800)},
          // 36,2 MJ per litre.
          {"SELECT f_efk_forbrug_bedrift_mj FROM tbl_forbr_fossil_energi_kons WHERE f_efk_per_id = :p1",
           Variant::Int(144800)}},
         "tbl_forbr_fossil_energi_detail",
         "f_efd_per_id",
         {"f_efd_indkoebt_mgd", "1234567"}},
        SumLine("FeedFedInSums", 26, FeedGoods, "tbl_foder_opfodret_sum", "fos",
                {{"f_fos_opfodret_maegde_kg", "60000"},
                 {"cf_fos_opfodret_maengde_hkg", "610"},
                 {"cf_fos_opfodret_maengde_ton", "62"}},
                "f_fos_opfodret_maegde_kg", 62000, "f_fos_kg_@", "tbl_foder_opfodret_kons", "f_fok_kg_n",
                "123456789"),
        SumLine("RoughageFedInSums", 27, RoughageFedGoods, "tbl_grovfoder_opfodret_sum", "gos",
                {{"f_gos_opfodret_maengde_fe", "40000"}, {"cf_gos_opfodret_maengde_ae", "410"}},
                "f_gos_opfodret_maengde_fe", 41000, "f_gos_kg_@", "tbl_grovfoder_opfodret_kons", "f_gok_kg_n",
                "1234567"),
        {"TreatmentIndex",
         31,
         0,
         {{"lf_pbd_afgroede", "Vinterhvede"},
          {"f_pbd_sort", "Hereford"},
          {"f_pbd_areal_ha", "12,5"},
          {"f_pbd_behindex_udkrudt", "0,8"},
          {"f_pbd_behindex_sygdom", "1,25"},
          {"f_pbd_behindex_skadedyr", "0,3"},
          {"f_pbd_behindex_vaekstreg", "0,1"}},
         {{"SELECT f_pbd_afg_id FROM tbl_pesticider_beh_index_detail WHERE f_pbd_per_id = :p1",
           Variant::Int(100000002)},
          {"SELECT f_pbd_sort FROM tbl_pesticider_beh_index_detail WHERE f_pbd_per_id = :p1",
           Variant::Text("Hereford")},
          {"SELECT f_pbd_areal_ha FROM tbl_pesticider_beh_index_detail WHERE f_pbd_per_id = :p1",
           Variant::Float(12.5)},
          {"SELECT f_pbd_behindex_udkrudt FROM tbl_pesticider_beh_index_detail WHERE f_pbd_per_id = :p1",
           Variant::Float(0.8)},
          {"SELECT f_pbd_behindex_sygdom FROM tbl_pesticider_beh_index_detail WHERE f_pbd_per_id = :p1",
           Variant::Float(1.25)},
          {"SELECT f_pbd_behindex_skadedyr FROM tbl_pesticider_beh_index_detail WHERE f_pbd_per_id = :p1",
           Variant::Float(0.3)},
          {"SELECT f_pbd_behindex_vaekstreg FROM tbl_pesticider_beh_index_detail WHERE f_pbd_per_id = :p1",
           Variant::Float(0.1)},
          // The crop's index is the sum of the four.
          {"SELECT f_pbd_behindex_afgroede FROM tbl_pesticider_beh_index_detail WHERE f_pbd_per_id = :p1",
           Variant::Float(2.45)},
          // The crop's target index comes with the crop.
          {"SELECT f_pbd_referencetal_afgroede FROM tbl_pesticider_beh_index_detail WHERE f_pbd_per_id = :p1",
           Variant::Float(2.2)},
          {"SELECT f_pbk_samlet_areal_bedrift_ha FROM tbl_pesticider_beh_index_kons WHERE f_pbk_per_id = :p1",
           Variant::Float(12.5)}},
         "tbl_pesticider_beh_index_detail",
         "f_pbd_per_id",
         {"f_pbd_behindex_sygdom", "12"}},
        {"FieldIrrigation",
         38,
         0,
         {{"f_vmd_anlaeg", "Boring ved Å"},
          {"f_vmd_vand_til_markvanding_m3", "12000"},
          {"f_vmd_vandet_areal_akt_aar_ha", "25,5"},
          {"f_vmd_vandingstilladelse_m3", "15000"},
          {"f_vmd_referencetal_markvand_m3", "10000"}},
         {{"SELECT f_vmd_anlaeg FROM tbl_vand_markvanding_detail WHERE f_vmd_per_id = :p1",
           Variant::Text("Boring ved Å")},
          {"SELECT f_vmd_vand_til_markvanding_m3 FROM tbl_vand_markvanding_detail WHERE f_vmd_per_id = :p1",
           Variant::Int(12000)},
          {"SELECT f_vmd_vandet_areal_akt_aar_ha FROM tbl_vand_markvanding_detail WHERE f_vmd_per_id = :p1",
           Variant::Float(25.5)},
          {"SELECT f_vmd_vandingstilladelse_m3 FROM tbl_vand_markvanding_detail WHERE f_vmd_per_id = :p1",
           Variant::Int(15000)},
          {"SELECT f_vmd_referencetal_markvand_m3 FROM tbl_vand_markvanding_detail WHERE f_vmd_per_id = :p1",
           Variant::Int(10000)},
          {"SELECT f_vnk_markvand_m3 FROM tbl_vand_kons WHERE f_vnk_per_id = :p1", Variant::Int(12000)},
          // 12000 m³ over 25,5 ha: 47 mm.
          {"SELECT f_vnk_markvand_mm_pr_ha FROM tbl_vand_kons WHERE f_vnk_per_id = :p1", Variant::Int(47)},
          {"SELECT f_vnk_vandingstillad_m3 FROM tbl_vand_kons WHERE f_vnk_per_id = :p1",
           Variant::Int(15000)}},
         "tbl_vand_markvanding_detail",
         "f_vmd_per_id",
         {"f_vmd_vandet_areal_akt_aar_ha", "-3"}},
        {"OtherWater",
         39,
         0,
         {{"f_vod_vandmaaler", "Måler 2"},
          {"f_vod_vandforbrug_registr_m3", "2500"},
          {"f_vod_vandforbrug_stald_m3", "2000"},
          {"f_vod_vandforbrug_mark_m3", "500"},
          {"f_vod_referencetal_stald_m3", "1800"},
          {"f_vod_referencetal_mark_m3", "400"}},
         {{"SELECT f_vod_vandmaaler FROM tbl_vand_oevrigt_detail WHERE f_vod_per_id = :p1",
           Variant::Text("Måler 2")},
          {"SELECT f_vod_vandforbrug_registr_m3 FROM tbl_vand_oevrigt_detail WHERE f_vod_per_id = :p1",
           Variant::Int(2500)},
          {"SELECT f_vod_vandforbrug_stald_m3 FROM tbl_vand_oevrigt_detail WHERE f_vod_per_id = :p1",
           Variant::Int(2000)},
          {"SELECT f_vod_vandforbrug_mark_m3 FROM tbl_vand_oevrigt_detail WHERE f_vod_per_id = :p1",
           Variant::Int(500)},
          {"SELECT f_vod_referencetal_stald_m3 FROM tbl_vand_oevrigt_detail WHERE f_vod_per_id = :p1",
           Variant::Int(1800)},
          {"SELECT f_vod_referencetal_mark_m3 FROM tbl_vand_oevrigt_detail WHERE f_vod_per_id = :p1",
           Variant::Int(400)},
          {"SELECT f_vok_vandforb_registr_m3 FROM tbl_vand_oevrigt_kons WHERE f_vok_per_id = :p1",
           Variant::Int(2500)},
          {"SELECT f_vok_vandforb_stald_m3 FROM tbl_vand_oevrigt_kons WHERE f_vok_per_id = :p1",
           Variant::Int(2000)},
          {"SELECT f_vok_vandforb_mark_m3 FROM tbl_vand_oevrigt_kons WHERE f_vok_per_id = :p1",
           Variant::Int(500)}},
         "tbl_vand_oevrigt_detail",
         "f_vod_per_id",
         {"f_vod_vandforbrug_registr_m3", "12,5",
          "Kolonnen \"Vandforbrug,m³ Registreret\" tager kun hele tal"}},
        {"MilkSale",
         21,
         0,
         {{"lf_smd_art", "Komælk"}, {"f_smd_solgt_mgd_kg", "100000"}, {"f_smd_protein_pct", "3,4"}},
         {{"SELECT f_smd_mlk_id FROM tbl_salg_maelk_detail WHERE f_smd_per_id = :p1",
           Variant::Int(100000001)},
          {"SELECT f_smd_solgt_mgd_kg FROM tbl_salg_maelk_detail WHERE f_smd_per_id = :p1",
           Variant::Int(100000)},
          {"SELECT f_smd_protein_pct FROM tbl_salg_maelk_detail WHERE f_smd_per_id = :p1",
           Variant::Float(3.4)},
          // 3400 kg protein is 533 kg N; 0,095 % P is 95 kg.
          {"SELECT f_smk_kg_n FROM tbl_salg_maelk_kons WHERE f_smk_per_id = :p1", Variant::Int(533)},
          {"SELECT f_smk_kg_p FROM tbl_salg_maelk_kons WHERE f_smk_per_id = :p1", Variant::Int(95)}},
         "tbl_salg_maelk_detail",
         "f_smd_per_id",
         {"f_smd_solgt_mgd_kg", "99999999"}},
        {"EggSale",
         22,
         0,
         {{"lf_sed_art", "Hønseæg"}, {"f_sed_solgt_mgd_kg", "1000"}},
         {{"SELECT f_sed_aeg_id FROM tbl_salg_aeg_detail WHERE f_sed_per_id = :p1", Variant::Int(100000001)},
          {"SELECT f_sed_solgt_mgd_kg FROM tbl_salg_aeg_detail WHERE f_sed_per_id = :p1", Variant::Int(1000)},
          {"SELECT f_sek_kg_n FROM tbl_salg_aeg_kons WHERE f_sek_per_id = :p1", Variant::Int(18)}},
         "tbl_salg_aeg_detail",
         "f_sed_per_id",
         {"f_sed_solgt_mgd_kg", "-1000"}},
        // The amount and unit first: choosing the type afterwards keeps them.
        {"Waste",
         40,
         0,
         {{"f_aff_maengde_pr_aar", "12"},
          {"lf_aff_enhed", "l"},
          {"lf_aff_affaldstype", "Spildolie"},
          {"lf_aff_opbevaring", "Tank med spildbakke"},
          {"lf_aff_bortskaffelse", "Kommunal modtagestation"}},
         {{"SELECT f_aff_tek_affald_id FROM tbl_affald WHERE f_aff_per_id = :p1", Variant::Int(WasteOil)},
          {"SELECT f_aff_anl_opbevaring_id FROM tbl_affald WHERE f_aff_per_id = :p1",
           Variant::Int(WasteTank)},
          {"SELECT f_aff_anl_bortskaf_id FROM tbl_affald WHERE f_aff_per_id = :p1",
           Variant::Int(WasteStation)},
          {"SELECT f_aff_maengde_pr_aar FROM tbl_affald WHERE f_aff_per_id = :p1", Variant::Float(12)},
          {"SELECT f_aff_enh_id FROM tbl_affald WHERE f_aff_per_id = :p1", Variant::Int(5)},
          {"SELECT f_aff_niveau FROM tbl_affald WHERE f_aff_per_id = :p1", Variant::Int(1)}},
         "tbl_affald",
         "f_aff_per_id",
         {"f_aff_maengde_pr_aar", "9999999"}},
        {"Herd",
         6,
         0,
         {{"lf_bed_husdyrart", "Malkeko, stor race"},
          {"lf_bed_staldsystem", "Sengestald, spalter"},
          {"f_bed_ant_aarsdyr_el_dyr_prod", "120"},
          {"f_bed_andel_aar_paa_graes_pct", "25"},
          {"f_bed_antal_de", "120,5"},
          {"f_bed_stald_lagertab_pct_af_n", "18"},
          {"f_bed_antal_dyr_per_start", "118"},
          {"f_bed_gns_vaegt_per_start_kg", "590"},
          {"f_bed_antal_dyr_per_slut", "121"},
          {"f_bed_gns_vaegt_per_slut_kg", "610,5"}},
         {{"SELECT f_bed_hsa_id FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1", Variant::Int(Cow)},
          {"SELECT f_bed_sta_id FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1", Variant::Int(Slats)},
          {"SELECT f_bed_ant_aarsdyr_el_dyr_prod FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
           Variant::Float(120)},
          {"SELECT f_bed_andel_aar_paa_graes_pct FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
           Variant::Float(25)},
          {"SELECT f_bed_antal_de FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
           Variant::Float(120.5)},
          {"SELECT f_bed_stald_lagertab_pct_af_n FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
           Variant::Float(18)},
          {"SELECT f_bed_antal_dyr_per_start FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
           Variant::Float(118)},
          {"SELECT f_bed_gns_vaegt_per_start_kg FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
           Variant::Float(590)},
          {"SELECT f_bed_antal_dyr_per_slut FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
           Variant::Float(121)},
          {"SELECT f_bed_gns_vaegt_per_slut_kg FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
           Variant::Float(610.5)},
          {"SELECT f_bek_antal_de_kvaeg FROM tbl_besaetning_kons WHERE f_bek_per_id = :p1",
           Variant::Float(120.5)}},
         "tbl_besaetning_detail",
         "f_bed_per_id",
         {"f_bed_andel_aar_paa_graes_pct", "12,5", "Kolonnen \"Tid på græs, %\" tager kun hele tal"},
         -1,
         // A cow is counted in animals, not weighed in and out.
         {"f_bed_indgangsvaegt_kg", "f_bed_afgangsvaegt_kg"},
         {{"f_bed_andel_aar_paa_graes_pct", "101", OutOfRange, "MoreThanTheWholeYearOnGrass"}}},
        // The contents typed over those the manure brings.
        {"OrganicManureBoughtInDetail",
         12,
         0,
         {{"lf_kod_organiskgoedning", "Kvæggylle"},
          {"f_kod_indkoebt_maengde_ton", "300"},
          {"f_kod_kg_n_pr_ton", "5,2"},
          {"f_kod_kg_p_pr_ton", "0,85"},
          {"f_kod_kg_k_pr_ton", "4,5"},
          {"f_kod_kg_mg_pr_ton", "0,5"},
          {"f_kod_kg_s_pr_ton", "0,6"},
          {"f_kod_kg_cu_pr_ton", "0,025"},
          {"f_kod_kg_zn_pr_ton", "0,15"},
          {"f_kod_kg_n_pr_de", "104"}},
         {{"SELECT f_kod_org_id FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_per_id = :p1",
           Variant::Int(CattleSlurry)},
          {"SELECT f_kod_indkoebt_maengde_ton FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_per_id = "
           ":p1",
           Variant::Float(300)},
          {"SELECT f_kod_kg_n_pr_ton FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_per_id = :p1",
           Variant::Float(5.2)},
          {"SELECT f_kod_kg_p_pr_ton FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_per_id = :p1",
           Variant::Float(0.85)},
          {"SELECT f_kod_kg_k_pr_ton FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_per_id = :p1",
           Variant::Float(4.5)},
          {"SELECT f_kod_kg_mg_pr_ton FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_per_id = :p1",
           Variant::Float(0.5)},
          {"SELECT f_kod_kg_s_pr_ton FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_per_id = :p1",
           Variant::Float(0.6)},
          {"SELECT f_kod_kg_cu_pr_ton FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_per_id = :p1",
           Variant::Float(0.025)},
          {"SELECT f_kod_kg_zn_pr_ton FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_per_id = :p1",
           Variant::Float(0.15)},
          {"SELECT f_kod_kg_n_pr_de FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_per_id = :p1",
           Variant::Int(104)},
          // Typed over the norm's: the line's level is the user's own.
          {"SELECT f_kod_niveau FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_per_id = :p1",
           Variant::Int(3)},
          // 300 t at 5,2 kg N: 1560 kg, 15 animal units at 104 kg N each.
          {"SELECT f_kok_husdg_kg_n FROM tbl_koeb_organisk_goedning_kons WHERE f_kok_per_id = :p1",
           Variant::Int(1560)},
          {"SELECT f_kok_husdg_kg_p FROM tbl_koeb_organisk_goedning_kons WHERE f_kok_per_id = :p1",
           Variant::Int(255)},
          {"SELECT f_kok_de_svarende_til_hsdgmgd FROM tbl_koeb_organisk_goedning_kons WHERE f_kok_per_id = "
           ":p1",
           Variant::Float(15)}},
         "tbl_koeb_organisk_goedning_detail",
         "f_kod_per_id",
         {"f_kod_indkoebt_maengde_ton", "123456"},
         -1,
         {},
         // A decimal beyond the column's three: refused with its box, never dropped with a beep.
         {{"f_kod_kg_cu_pr_ton", "0,0255", "Kolonnen \"Indhold, kg pr ton Cu\" tager højst 3 decimaler",
           "AFourthDecimal"}}},
        // The box names the column with the head line it stands under.
        AlsoRefusing(
            ManureSumLine(NutrientSumLine("OrganicManureBoughtInSums", 12, "tbl_koeb_organisk_goedning_sum",
                                          "kos", {"lf_kos_goedning", "Husdyrgødning"}, "f_kos_gdg_id",
                                          ManureGroup, {{"f_kos_indkoebt_maengde_ton", "300"}},
                                          "f_kos_indkoebt_maengde_ton", 300, "f_kos_kg_@",
                                          "tbl_koeb_organisk_goedning_kons", "f_kok_husdg_kg_n", "123456"),
                          "kos", "tbl_koeb_organisk_goedning_kons", "f_kok_de_svarende_til_hsdgmgd"),
            {"f_EftVirkKrav", "12,5", "Kolonnen \"N udnyttelseskrav, % 2. år\" tager kun hele tal",
             "InTheSecondYear"}),
        {"OrganicManureSoldInDetail",
         23,
         0,
         {{"lf_sod_type", "Kvæggylle"},
          {"f_sod_solgt_mgd_ton", "300"},
          {"f_sod_start_beholdn_ton", "100"},
          {"f_sod_slut_beholdn_ton", "50,5"},
          {"f_sod_start_jordbeholdn_ton", "20"},
          {"f_sod_slut_jordbeholdn_ton", "10"},
          {"f_sod_kg_n_pr_ton", "5,2"},
          {"f_sod_kg_p_pr_ton", "0,85"},
          {"f_sod_kg_k_pr_ton", "4,5"},
          {"f_sod_kg_mg_pr_ton", "0,5"},
          {"f_sod_kg_s_pr_ton", "0,6"},
          {"f_sod_kg_cu_pr_ton", "0,025"},
          {"f_sod_kg_zn_pr_ton", "0,15"},
          {"f_sod_kg_n_pr_de", "104"}},
         {{"SELECT f_sod_org_id FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Int(CattleSlurry)},
          {"SELECT f_sod_solgt_mgd_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(300)},
          {"SELECT f_sod_start_beholdn_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(100)},
          {"SELECT f_sod_slut_beholdn_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(50.5)},
          {"SELECT f_sod_start_jordbeholdn_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(20)},
          {"SELECT f_sod_slut_jordbeholdn_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(10)},
          {"SELECT f_sod_kg_n_pr_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(5.2)},
          {"SELECT f_sod_kg_p_pr_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(0.85)},
          {"SELECT f_sod_kg_k_pr_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(4.5)},
          {"SELECT f_sod_kg_mg_pr_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(0.5)},
          {"SELECT f_sod_kg_s_pr_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(0.6)},
          {"SELECT f_sod_kg_cu_pr_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(0.025)},
          {"SELECT f_sod_kg_zn_pr_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Float(0.15)},
          {"SELECT f_sod_kg_n_pr_de FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
           Variant::Int(104)},
          // 300 t sold and 100 t in stock at 5,2 kg N a tonne; 15 animal units at 104 kg N each.
          {"SELECT f_sok_husdg_solgt_kg_n FROM tbl_salg_beh_org_goedn_kons WHERE f_sok_per_id = :p1",
           Variant::Int(1560)},
          {"SELECT f_sok_husdg_start_beh_kg_n FROM tbl_salg_beh_org_goedn_kons WHERE f_sok_per_id = :p1",
           Variant::Int(520)},
          {"SELECT f_sok_de_svarende_til_hsdgmgd FROM tbl_salg_beh_org_goedn_kons WHERE f_sok_per_id = :p1",
           Variant::Float(15)}},
         "tbl_salg_beh_org_goedn_detail",
         "f_sod_per_id",
         {"f_sod_solgt_mgd_ton", "123456"}},
        ManureSumLine(NutrientSumLine("OrganicManureSoldInSums", 23, "tbl_salg_beh_org_goedn_sum", "sos",
                                      {"lf_sos_varetype", "Husdyrgødning"}, "f_sos_var_id", ManureGoods,
                                      {{"f_sos_solgt_mgd_ton", "300"}}, "f_sos_solgt_mgd_ton", 300,
                                      "f_sos_kg_@", "tbl_salg_beh_org_goedn_kons", "f_sok_husdg_solgt_kg_n",
                                      "123456"),
                      "sos", "tbl_salg_beh_org_goedn_kons", "f_sok_de_svarende_til_hsdgmgd"),
        // Each amount typed in kg, then in hkg and tonnes: the last one typed holds.
        {"SeedBoughtInDetail",
         13,
         0,
         {{"lf_kud_udsaed", "Vårbyg"},
          {"f_kud_indkoebt_maengde_kg", "4000"},
          {"f_kud_indkoebt_maengde_hkg", "45"},
          {"f_kud_indkoebt_maengde_ton", "5"},
          {"f_kud_beholdning_start_kg", "1000"},
          {"cf_kud_beholdning_start_hkg", "15"},
          {"cf_kud_beholdning_start_ton", "2"},
          {"f_kud_beholdning_slut_kg", "500"},
          {"cf_kud_beholdning_slut_hkg", "8"},
          {"cf_kud_beholdning_slut_ton", "1"},
          {"f_kud_jordbeholdning_start_kg", "200"},
          {"cf_kud_jordbeholdning_start_hkg", "4"},
          {"cf_kud_jordbeholdning_start_ton", "1"},
          {"f_kud_jordbeholdning_slut_kg", "300"},
          {"cf_kud_jordbeholdning_slut_hkg", "25"},
          {"cf_kud_jordbeholdning_slut_ton", "3"}},
         {{"SELECT f_kud_uds_id FROM tbl_koeb_beh_udsaed_detail WHERE f_kud_per_id = :p1",
           Variant::Int(BarleySeed)},
          {"SELECT f_kud_indkoebt_maengde_kg FROM tbl_koeb_beh_udsaed_detail WHERE f_kud_per_id = :p1",
           Variant::Int(5000)},
          {"SELECT f_kud_beholdning_start_kg FROM tbl_koeb_beh_udsaed_detail WHERE f_kud_per_id = :p1",
           Variant::Int(2000)},
          {"SELECT f_kud_beholdning_slut_kg FROM tbl_koeb_beh_udsaed_detail WHERE f_kud_per_id = :p1",
           Variant::Int(1000)},
          {"SELECT f_kud_jordbeholdning_start_kg FROM tbl_koeb_beh_udsaed_detail WHERE f_kud_per_id = :p1",
           Variant::Int(1000)},
          {"SELECT f_kud_jordbeholdning_slut_kg FROM tbl_koeb_beh_udsaed_detail WHERE f_kud_per_id = :p1",
           Variant::Int(3000)},
          // 85 % dry matter with 20 g N per kg of it.
          {"SELECT f_kuk_kg_n FROM tbl_koeb_beh_udsaed_kons WHERE f_kuk_per_id = :p1", Variant::Int(85)},
          {"SELECT f_kuk_beholdn_start_kg_n FROM tbl_koeb_beh_udsaed_kons WHERE f_kuk_per_id = :p1",
           Variant::Int(34)},
          {"SELECT f_kuk_jordbeholdn_slut_kg_n FROM tbl_koeb_beh_udsaed_kons WHERE f_kuk_per_id = :p1",
           Variant::Int(51)}},
         "tbl_koeb_beh_udsaed_detail",
         "f_kud_per_id",
         {"f_kud_indkoebt_maengde_kg", "1234567"}},
        NutrientSumLine("SeedBoughtInSums", 13, "tbl_koeb_beh_udsaed_sum", "kus", {"lf_kud_udsaed", "Vårbyg"},
                        "f_kus_uds_id", BarleySeed,
                        {{"f_kus_indkoebt_maengde_kg", "4000"},
                         {"cf_kus_indkoebt_maengde_hkg", "45"},
                         {"cf_kus_indkoebt_maengde_ton", "5"}},
                        "f_kus_indkoebt_maengde_kg", 5000, "f_kus_kg_@", "tbl_koeb_beh_udsaed_kons",
                        "f_kuk_kg_n", "123456"),
        {"AppliedManureInDetail",
         29,
         0,
         {{"lf_uhd_goedningstype", "Kvæggylle"},
          {"f_uhd_udbragt_maengde_ton", "300"},
          {"f_uhd_kg_n_pr_ton", "5,2"},
          {"f_uhd_kg_p_pr_ton", "0,85"},
          {"f_uhd_kg_k_pr_ton", "4,5"},
          {"f_uhd_kg_mg_pr_ton", "0,5"},
          {"f_uhd_kg_s_pr_ton", "0,6"},
          {"f_uhd_kg_cu_pr_ton", "0,025"},
          {"f_uhd_kg_zn_pr_ton", "0,15"}},
         {{"SELECT f_uhd_org_id FROM tbl_udbr_husdyrgoedn_detail WHERE f_uhd_per_id = :p1",
           Variant::Int(CattleSlurry)},
          {"SELECT f_uhd_udbragt_maengde_ton FROM tbl_udbr_husdyrgoedn_detail WHERE f_uhd_per_id = :p1",
           Variant::Float(300)},
          {"SELECT f_uhd_kg_n_pr_ton FROM tbl_udbr_husdyrgoedn_detail WHERE f_uhd_per_id = :p1",
           Variant::Float(5.2)},
          {"SELECT f_uhd_kg_p_pr_ton FROM tbl_udbr_husdyrgoedn_detail WHERE f_uhd_per_id = :p1",
           Variant::Float(0.85)},
          {"SELECT f_uhd_kg_k_pr_ton FROM tbl_udbr_husdyrgoedn_detail WHERE f_uhd_per_id = :p1",
           Variant::Float(4.5)},
          {"SELECT f_uhd_kg_mg_pr_ton FROM tbl_udbr_husdyrgoedn_detail WHERE f_uhd_per_id = :p1",
           Variant::Float(0.5)},
          {"SELECT f_uhd_kg_s_pr_ton FROM tbl_udbr_husdyrgoedn_detail WHERE f_uhd_per_id = :p1",
           Variant::Float(0.6)},
          {"SELECT f_uhd_kg_cu_pr_ton FROM tbl_udbr_husdyrgoedn_detail WHERE f_uhd_per_id = :p1",
           Variant::Float(0.025)},
          {"SELECT f_uhd_kg_zn_pr_ton FROM tbl_udbr_husdyrgoedn_detail WHERE f_uhd_per_id = :p1",
           Variant::Float(0.15)},
          // 300 t at 5,2 kg N and 0,85 kg P a tonne.
          {"SELECT f_uhk_kg_n_udbragt_hsdg FROM tbl_udbr_husdyrgoedn_kons WHERE f_uhk_per_id = :p1",
           Variant::Int(1560)},
          {"SELECT f_uhk_kg_p_udbragt_hsdg FROM tbl_udbr_husdyrgoedn_kons WHERE f_uhk_per_id = :p1",
           Variant::Int(255)}},
         "tbl_udbr_husdyrgoedn_detail",
         "f_uhd_per_id",
         {"f_uhd_udbragt_maengde_ton", "1234567"}},
        NutrientSumLine("AppliedManureInSums", 29, "tbl_udbr_husdyrgoedn_sum", "uhs",
                        {"lf_uhs_goedningstype", "Husdyrgødning"}, "f_uhs_gdg_id", ManureGroup,
                        {{"f_uhs_udbragt_maengde_ton", "300"}}, "f_uhs_udbragt_maengde_ton", 300,
                        "f_uhs_kg_@", "tbl_udbr_husdyrgoedn_kons", "f_uhk_kg_n_udbragt_hsdg", "123456"),
        // 2,6 % N and 0,5 % P of the live weight.
        {"AnimalsBoughtInSums",
         8,
         1,
         {{"lf_kds_husdyrart", "Slagtesvin"}, {"f_kds_indkoebt_ialt_kg", "25000"}},
         {{"SELECT f_kds_hsd_id FROM tbl_koeb_af_dyr_sum WHERE f_kds_per_id = :p1", Variant::Int(Finisher)},
          {"SELECT f_kds_indkoebt_ialt_kg FROM tbl_koeb_af_dyr_sum WHERE f_kds_per_id = :p1",
           Variant::Int(25000)},
          {"SELECT f_kdk_kg_n FROM tbl_koeb_af_dyr_kons WHERE f_kdk_per_id = :p1", Variant::Int(650)},
          {"SELECT f_kdk_kg_p FROM tbl_koeb_af_dyr_kons WHERE f_kdk_per_id = :p1", Variant::Int(125)}},
         "tbl_koeb_af_dyr_sum",
         "f_kds_per_id",
         {"f_kds_indkoebt_ialt_kg", "1234567"}},
        {"AnimalsBoughtInDetail",
         8,
         0,
         {{"lf_kdd_husdyrart", "Slagtesvin"},
          {"f_kdd_antal_dyr_indkoebt_stk", "100"},
          {"f_kdd_indgangsvaegt_kg_pr_stk", "30,5"}},
         {{"SELECT f_kdd_hsd_id FROM tbl_koeb_af_dyr_detail WHERE f_kdd_per_id = :p1",
           Variant::Int(Finisher)},
          {"SELECT f_kdd_antal_dyr_indkoebt_stk FROM tbl_koeb_af_dyr_detail WHERE f_kdd_per_id = :p1",
           Variant::Int(100)},
          {"SELECT f_kdd_indgangsvaegt_kg_pr_stk FROM tbl_koeb_af_dyr_detail WHERE f_kdd_per_id = :p1",
           Variant::Float(30.5)},
          // 3050 kg live weight.
          {"SELECT f_kdk_kg_n FROM tbl_koeb_af_dyr_kons WHERE f_kdk_per_id = :p1", Variant::Int(79)},
          {"SELECT f_kdk_kg_p FROM tbl_koeb_af_dyr_kons WHERE f_kdk_per_id = :p1", Variant::Int(15)}},
         "tbl_koeb_af_dyr_detail",
         "f_kdd_per_id",
         {"f_kdd_antal_dyr_indkoebt_stk", "1234567"}},
        {"AnimalsSoldInSums",
         20,
         1,
         {{"f_sds_solgt_ialt_kg", "20000"}, {"lf_sds_husdyrart", "Slagtesvin"}},
         {{"SELECT f_sds_hsd_id FROM tbl_salg_dyr_sum WHERE f_sds_per_id = :p1", Variant::Int(Finisher)},
          {"SELECT f_sds_solgt_ialt_kg FROM tbl_salg_dyr_sum WHERE f_sds_per_id = :p1", Variant::Int(20000)},
          {"SELECT f_sdk_solgt_kg_n FROM tbl_salg_dyr_kons WHERE f_sdk_per_id = :p1", Variant::Int(520)}},
         "tbl_salg_dyr_sum",
         "f_sds_per_id",
         {"f_sds_solgt_ialt_kg", "1234567"},
         -1,
         {"f_sds_tilvaekst_ialt_kg"}},
        {"AnimalsSoldInDetail",
         20,
         0,
         {{"lf_sdd_husdyrart", "Slagtesvin"},
          {"f_sdd_afgangsvaegt_kg", "110,5"},
          {"f_sdd_antal_dyr_stk", "100"}},
         {{"SELECT f_sdd_hsd_id FROM tbl_salg_dyr_detail WHERE f_sdd_per_id = :p1", Variant::Int(Finisher)},
          {"SELECT f_sdd_antal_dyr_stk FROM tbl_salg_dyr_detail WHERE f_sdd_per_id = :p1", Variant::Int(100)},
          {"SELECT f_sdd_afgangsvaegt_kg FROM tbl_salg_dyr_detail WHERE f_sdd_per_id = :p1",
           Variant::Float(110.5)},
          {"SELECT f_sdd_solgt_ialt_kg FROM tbl_salg_dyr_detail WHERE f_sdd_per_id = :p1",
           Variant::Int(11050)},
          // 11050 kg live weight.
          {"SELECT f_sdk_solgt_kg_n FROM tbl_salg_dyr_kons WHERE f_sdk_per_id = :p1", Variant::Int(287)},
          {"SELECT f_sdk_solgt_kg_p FROM tbl_salg_dyr_kons WHERE f_sdk_per_id = :p1", Variant::Int(55)}},
         "tbl_salg_dyr_detail",
         "f_sdd_per_id",
         {"f_sdd_afgangsvaegt_kg", "12345"},
         -1,
         {"f_sdd_tilvaekst_pr_prod_dyr_kg"}},
    };
    // The installations are taken from their table, so a new entry in Installations() becomes a
    // line without a change here. They come after the literal list and before the lines built
    // below. kind refers into the static vector, and InstallationLine copies what it needs.
    for (const Installation& kind : Installations()) {
        lines.push_back(InstallationLine(kind));
    }
    // A clover grass opens its clover share, area and yield once chosen: 7000 FE a ha on 10 ha at
    // 1,2 kg dry matter a FE, 30 % clover with 4 % N in its dry matter and 75 % of it fixed on JB 4.
    const std::string fixation = " FROM tbl_kvaelstoffiksering_detail WHERE f_kvd_per_id = :p1";
    // Worked through: 7000 FE on 10 ha is 70000 FE, at 1,2 kg 84000 kg dry matter, of which 30 %
    // clover is 25200 kg; 4 % N makes 1008 kg and 75 % of that is 756 kg. The crop has to be the
    // first cell, since it opens the others. The refused clover share of 101 brings its own choice
    // of crop along for the same reason. The 75 is checked but not typed. Soil type 4 is stored
    // under the same id as in SoilTypesOfTheAreaPage.
    lines.push_back(
        {"NitrogenFixation",
         15,
         0,
         {{"lf_kvd_afgroede", "Kløvergræs"},
          {"f_kvd_antal_ha", "10"},
          {"lf_kvd_jordtype", "4"},
          {"f_kvd_udbytte_kg_el_fe_pr_ha", "7000"},
          {"f_kvd_kloeverprocent_pct_af_ts", "30"}},
         {{"SELECT f_kvd_kva_id" + fixation, Variant::Int(CloverGrass)},
          {"SELECT f_kvd_jordtype_id" + fixation, Variant::Int(100000001)},
          {"SELECT f_kvd_kloeverprocent_pct_af_ts" + fixation, Variant::Int(30)},
          {"SELECT f_kvd_antal_ha" + fixation, Variant::Float(10)},
          {"SELECT f_kvd_udbytte_kg_el_fe_pr_ha" + fixation, Variant::Int(7000)},
          {"SELECT f_kvd_fikseret_andet_pct" + fixation, Variant::Int(75)},
          {"SELECT f_kvd_kg_n_fikseret" + fixation, Variant::Int(756)},
          {"SELECT f_kvk_kg_n_fikseret FROM tbl_kvaelsstoffiksering_kons WHERE f_kvk_per_id = :p1",
           Variant::Int(756)}},
         "tbl_kvaelstoffiksering_detail",
         "f_kvd_per_id",
         {"f_kvd_kloeverprocent_pct_af_ts", "101", OutOfRange, {}, {{"lf_kvd_afgroede", "Kløvergræs"}}}});
    // A concentrate bought and in store, typed at 80 % dry matter over the norm's 87 %; each amount
    // in kg, then hkg and tonnes: the tonnes hold. 12 % protein of the product is 150 g per kg DM.
    {
        // The ending for the queries on the detail table; the totals have another table and are
        // written out. The braces round this block and the later ones keep where and line local,
        // so the same names can be used again. A query copied from one block to another therefore
        // takes on the other block's table and period column.
        const std::string where = " FROM tbl_koeb_beh_foder_halm_detail WHERE f_kfd_per_id = :p1";
        // Amounts rise with every step: 20000, 21000 and 22000 kg bought, 2000, 2500 and 3000 at
        // the start, 1000, 1500 and 2000 at the end. The totals also need the contents that the
        // call below adds. Stock at the start: 3000 kg at 80 % is 2400 kg dry matter, 360 kg
        // protein at 150 g, and 360 / 6,25 = 57,6, expected as 58 kg N. P bought: 17600 kg dry
        // matter at 4 g is 70,4, expected as 70.
        TypedLine line{
            "FeedAndStrawBoughtInDetail",
            9,
            0,
            {{"lf_kfd_fodermiddel", "Byg"},
             {"lf_kfd_kode_parti", "101-1"},
             {"f_kfd_indkoebt_maengde_kg", "20000"},
             {"cf_kfd_indkoebt_maengde_hkg", "210"},
             {"cf_kfd_indkoebt_maengde_ton", "22"},
             {"f_kfd_beholdning_start_kg", "2000"},
             {"f_kfd_beholdning_slut_kg", "1000"},
             {"cf_kfd_beholdning_start_hkg", "25"},
             {"cf_kfd_beholdning_slut_hkg", "15"},
             {"cf_kfd_beholdning_start_ton", "3"},
             {"cf_kfd_beholdning_slut_ton", "2"},
             {"f_kfd_toerstof_pct", "80"}},
            {{"SELECT f_kfd_fdm_id" + where, Variant::Int(BarleyFeed)},
             {"SELECT f_kfd_indkoebt_maengde_kg" + where, Variant::Int(22000)},
             {"SELECT f_kfd_beholdning_start_kg" + where, Variant::Int(3000)},
             {"SELECT f_kfd_beholdning_slut_kg" + where, Variant::Int(2000)},
             {"SELECT f_kfd_toerstof_pct" + where, Variant::Float(80)},
             // 22 t at 80 % DM and 150 g protein per kg DM: 2640 kg protein, 422 kg N.
             {"SELECT f_kfk_kg_n FROM tbl_koeb_beh_foder_halm_kons WHERE f_kfk_per_id = :p1",
              Variant::Int(422)},
             {"SELECT f_kfk_beholdn_start_kg_n FROM tbl_koeb_beh_foder_halm_kons WHERE f_kfk_per_id = :p1",
              Variant::Int(58)},
             {"SELECT f_kfk_kg_p FROM tbl_koeb_beh_foder_halm_kons WHERE f_kfk_per_id = :p1",
              Variant::Int(70)}},
            "tbl_koeb_beh_foder_halm_detail",
            "f_kfd_per_id",
            {"f_kfd_toerstof_pct", "101"}};
        // The 80 must be the dry matter typed in the last cell above, because the contents
        // expected are reckoned from it; at 87 the protein would be expected as 138 and not 150.
        // The product columns for Cu and Zn have gr in their names, but the figures expected there
        // are in mg: 0,01 % of the product is 100. The call adds its cells after the dry matter,
        // as the reckoning needs.
        AddContentsInThreeForms(line, "kfd", where, 80,
                                {"f_kfd_protein_g_pr_kg_ts", "f_kfd_gr_p_pr_kg_ts", "f_kfd_gr_k_pr_kg_ts",
                                 "f_kfd_gr_mg_pr_kg_ts", "f_kfd_gr_s_pr_kg_ts", "f_kfd_mg_cu_pr_kg_ts",
                                 "f_kfd_mg_zn_pr_kg_ts"},
                                {"f_kfd_gr_n_pr_kg_vare", "f_kfd_gr_p_pr_kg_vare", "f_kfd_gr_k_pr_kg_vare",
                                 "f_kfd_gr_mg_pr_kg_vare", "f_kfd_gr_s_pr_kg_vare", "f_kfd_gr_cu_pr_kg_vare",
                                 "f_kfd_gr_zn_pr_kg_vare"},
                                "procent_af_vare_");
        lines.push_back(line);
    }
    // 35000 FE bought at 1,25 kg dry matter with 160 g protein a kg: 7000 kg protein, 1120 kg N.
    lines.push_back(RoughageLine(
        "RoughageBoughtInDetail", 10, "kgd", "tbl_koeb_beh_grovfoder_detail",
        {{"f_kgd_indkoebt_maengde_fe", "30000"},
         {"cf_kgd_indkoebt_maengde_kg", "37200"},
         {"cf_kgd_indkoebt_maengde_ae", "320"},
         {"cf_kgd_indkoebt_maengde_hkg", "400"},
         {"cf_kgd_indkoebt_maengde_ton", "42"},
         {"f_kgd_beholdning_start_fe", "1000"},
         {"f_kgd_beholdning_slut_fe", "500"},
         {"cf_kgd_beholdning_start_kg", "2400"},
         {"cf_kgd_beholdning_slut_kg", "1200"},
         {"cf_kgd_beholdning_start_ae", "25"},
         {"cf_kgd_beholdning_slut_ae", "15"},
         {"cf_kgd_beholdning_start_hkg", "36"},
         {"cf_kgd_beholdning_slut_hkg", "24"},
         {"cf_kgd_beholdning_start_ton", "4,2"},
         {"cf_kgd_beholdning_slut_ton", "3"}},
        {{"f_kgd_indkoebt_maengde_fe", 35000},
         {"f_kgd_beholdning_start_fe", 3500},
         {"f_kgd_beholdning_slut_fe", 2500}},
        {"f_kgd_protein_gr_pr_kg_ts", "f_kgd_gr_p_pr_kg_ts", "f_kgd_gr_k_pr_kg_ts", "f_kgd_gr_mg_pr_kg_ts",
         "f_kgd_gr_s_pr_kg_ts", "f_kgd_mg_cu_pr_kg_ts", "f_kgd_mg_zn_pr_kg_ts"},
        {"cf_kgd_pct_n_ts", "cf_kgd_pct_p_ts", "cf_kgd_pct_k_ts", "cf_kgd_pct_Mg_ts", "cf_kgd_pct_S_ts"},
        {"SELECT f_kgk_kg_n FROM tbl_koeb_beh_grovfoder_kons WHERE f_kgk_periode_id = :p1",
         Variant::Int(1120)},
        {"f_kgd_kg_ts_pr_fe", "1000"}));
    {
        // SumLine takes the totals' period column from the three letters after f_ and would ask
        // for f_kgk_per_id, which this table does not use. The line is therefore built as usual,
        // kept in a local, and its last query is replaced. That stored.back() is the totals' query
        // rests on NutrientSumLine adding it last. Only the query text changes; the 800 expected
        // stays.
        TypedLine sums =
            SumLine("RoughageBoughtInSums", 10, RoughageFedGoods, "tbl_koeb_beh_grovfoder_sum", "kgs",
                    {{"f_kgs_indkoebt_maengde_fe", "30000"}, {"cf_kgs_indkoebt_maengde_ae", "310"}},
                    "f_kgs_indkoebt_maengde_fe", 31000, "f_kgs_kg_@_ialt", "tbl_koeb_beh_grovfoder_kons",
                    "f_kgk_kg_n", "1234567");
        // Its totals name their period column in full.
        sums.stored.back().query =
            "SELECT f_kgk_kg_n FROM tbl_koeb_beh_grovfoder_kons WHERE f_kgk_periode_id = :p1";
        lines.push_back(sums);
    }
    // Built like the roughage bought, but the stock cells end differently: the ae come after the
    // tonnes and have the last word. The tonnes leave 3500 and 2500 FE, and then 40 and 30 ae make
    // them 4000 and 3000. The amount sold still ends with the tonnes, 42000 / 1,2 = 35000 FE, so
    // its N is 1120 again. The cells cannot be put in the other line's order without changing the
    // FE expected.
    lines.push_back(RoughageLine(
        "RoughageSoldInDetail", 19, "sgd", "tbl_salg_beh_grovfoder_detail",
        {{"f_sgd_solgt_maengde_fe", "30000"},
         {"cf_sgd_solgt_maengde_kg", "37200"},
         {"cf_sgd_solgt_maengde_ae", "320"},
         {"cf_sgd_solgt_maengde_hkg", "400"},
         {"cf_sgd_solgt_maengde_ton", "42"},
         {"f_sgd_start_beholdn_fe", "1000"},
         {"f_sgd_slut_beholdn_fe", "500"},
         {"cf_sgd_beholdning_start_kg", "2400"},
         {"cf_sgd_beholdning_slut_kg", "1200"},
         {"cf_sgd_beholdning_start_hkg", "36"},
         {"cf_sgd_beholdning_slut_hkg", "24"},
         {"cf_sgd_beholdning_start_ton", "4,2"},
         {"cf_sgd_beholdning_slut_ton", "3"},
         {"cf_sgd_beholdning_start_ae", "40"},
         {"cf_sgd_beholdning_slut_ae", "30"}},
        {{"f_sgd_solgt_maengde_fe", 35000},
         {"f_sgd_start_beholdn_fe", 4000},
         {"f_sgd_slut_beholdn_fe", 3000}},
        {"f_sgd_gr_protein_pr_kg_ts", "f_sgd_gr_p_pr_kg_ts", "f_sgd_gr_k_pr_kg_ts", "f_sgd_gr_mg_pr_kg_ts",
         "f_sgd_gr_s_pr_kg_ts", "f_sgd_mg_cu_pr_kg_ts", "f_sgd_mg_zn_pr_kg_ts"},
        {"cf_sgd_pct_n_ts", "cf_sgd_pct_p_ts", "cf_sgd_pct_k_ts", "cf_sgd_pct_Mg_ts", "cf_sgd_pct_s_ts"},
        {"SELECT f_sgk_solgt_mgd_kg_n FROM tbl_salg_beh_grovfoder_kons WHERE f_sgk_per_id = :p1",
         Variant::Int(1120)},
        {"f_sgd_kg_ts_pr_fe", "100"}));
    // 44000 FE fed at 1,25 kg dry matter with 160 g protein a kg: 1408 kg N.
    lines.push_back(RoughageLine(
        "RoughageFedInDetail", 27, "god", "tbl_grovfoder_opfodret_detail",
        {{"f_god_opfodret_maengde_fe", "40000"},
         {"cf_god_opfodret_maengde_kg", "49200"},
         {"cf_god_opfodret_maengde_ae", "420"},
         {"cf_god_opfodret_maengde_hkg", "516"},
         {"cf_god_opfodret_maengde_ton", "52,8"}},
        {{"f_god_opfodret_maengde_fe", 44000}},
        {"f_god_gr_protein_pr_kg_ts", "f_god_gr_p_pr_kg_ts", "f_god_gr_k_pr_kg_ts", "f_god_gr_mg_pr_kg_ts",
         "f_god_gr_s_pr_kg_ts", "f_god_mg_cu_pr_kg_ts", "f_god_mg_zn_pr_kg_ts"},
        {"cf_god_pct_n_ts", "cf_god_pct_p_ts", "cf_god_pct_k_ts", "cf_god_pct_mg_ts", "cf_god_pct_s_ts"},
        {"SELECT f_gok_kg_n FROM tbl_grovfoder_opfodret_kons WHERE f_gok_per_id = :p1", Variant::Int(1408)},
        {"f_god_gr_protein_pr_kg_ts", "3001"}));
    // Wheat sold and in store, typed at 80 % dry matter over the norm's 85 %; each amount in kg,
    // then hkg and tonnes: the tonnes hold. The protein as percent of the product, then per kg dry
    // matter, then per kg product: the last holds, 100 g a kg product is 125 g a kg dry matter.
    {
        const std::string where = " FROM tbl_salg_beh_afgroede_detail WHERE f_sad_per_id = :p1";
        // The N total rests on the protein typed further down: 22000 kg at 80 % is 17600 kg dry
        // matter, 2200 kg protein at 125 g, and 2200 / 6,25 = 352. Protein alone is typed as a
        // percent as well, and that cell comes first here, while AddContentsInThreeForms types the
        // percents last; hence the loops below in its place. A dry matter of 100 is the refused
        // entry, where the feed bought has 101.
        TypedLine line{
            "CropsSoldInDetail",
            18,
            0,
            {{"lf_sad_afgroede", "Hvede, kerne"},
             {"f_sad_solgt_mgd_kg", "20000"},
             {"cf_sad_solgt_mgd_hkg", "210"},
             {"cf_sad_solgt_mgd_ton", "22"},
             {"f_sad_beholdn_start_kg", "2000"},
             {"cf_sad_beholdn_start_hkg", "25"},
             {"cf_sad_beholdn_start_ton", "3"},
             {"f_sad_beholdn_slut_kg", "1000"},
             {"cf_sad_beholdn_slut_hkg", "15"},
             {"cf_sad_beholdn_slut_ton", "2"},
             {"f_sad_toerstof_pct", "80"},
             {"f_sad_pct_protein_af_vare", "10"}},
            {{"SELECT f_sad_afp_id" + where, Variant::Int(WheatGrain)},
             {"SELECT f_sad_solgt_mgd_kg" + where, Variant::Int(22000)},
             {"SELECT f_sad_beholdn_start_kg" + where, Variant::Int(3000)},
             {"SELECT f_sad_beholdn_slut_kg" + where, Variant::Int(2000)},
             {"SELECT f_sad_toerstof_pct" + where, Variant::Float(80)},
             // 22 t at 80 % dry matter and 125 g protein a kg of it: 2200 kg protein, 352 kg N.
             {"SELECT f_sak_solgt_mgd_kg_n FROM tbl_salg_beh_afgroede_kons WHERE f_sak_per_id = :p1",
              Variant::Int(352)}},
            "tbl_salg_beh_afgroede_detail",
            "f_sad_per_id",
            {"f_sad_toerstof_pct", "100"}};
        // These names are used both as cells to type in and in the queries, so they must be
        // spelled just as the columns are. Five of the seven end in pr_gk_ts and the first two in
        // pr_kg_ts.
        const char* const perDm[] = {"f_sad_gr_protein_pr_kg_ts", "f_sad_gr_p_pr_kg_ts",
                                     "f_sad_gr_k_pr_gk_ts",       "f_sad_gr_mg_pr_gk_ts",
                                     "f_sad_gr_s_pr_gk_ts",       "f_sad_mg_cu_pr_gk_ts",
                                     "f_sad_mg_zn_pr_gk_ts"};
        // The cells per kg product have no query of their own; their effect is read from the
        // column of the same index in perDm. For Cu and Zn the names say gr, but the figures are
        // handled as mg: 8 a kg product at 80 % dry matter is 10 in f_sad_mg_cu_pr_gk_ts.
        const char* const perProduct[] = {"cf_sad_gr_protein_pr_kg_vare", "cf_sad_gr_p_pr_kg_vare",
                                          "cf_sad_gr_k_pr_kg_vare",       "cf_sad_gr_mg_pr_kg_vare",
                                          "cf_sad_gr_s_pr_kg_vare",       "cf_sad_gr_cu_pr_kg_vare",
                                          "cf_sad_gr_zn_pr_kg_vare"};
        // A figure per kg product that the one per kg dry matter already shows changes nothing.
        const char* const dmTyped[] = {"120", "3", "5", "1,2", "1,5", "5", "30"};
        // Divided by 0,8 these give the figures in held: 100 becomes 125, 3,2 becomes 4 and 1,6
        // becomes 2. K and Zn are the two that change nothing, as 4 and 24 are what 5 and 30 a kg
        // dry matter already show. Protein does change: 10 percent made it 125, the 120 typed
        // after that lowered it, and 100 a kg product brings it back to 125.
        const char* const productTyped[] = {"100", "3,2", "4", "0,8", "1,6", "8", "24"};
        const double held[] = {125, 4, 5, 1, 2, 10, 30};
        // The seven figures per kg dry matter go in before those per kg product, so that the
        // latter hold. In the opposite order the protein would end at 120 and not 125, and the N
        // sold would be 338 kg and not 352.
        for (int i = 0; i < 7; ++i) {
            line.cells.push_back({perDm[i], dmTyped[i]});
        }
        for (int i = 0; i < 7; ++i) {
            line.cells.push_back({perProduct[i], productTyped[i]});
            // std::string is spelled out because perDm[i] is a plain C string, and two of those
            // cannot be joined with +. Cell and check are added in the same round but for
            // different columns: the cell is per kg product, the check per kg dry matter.
            line.stored.push_back({std::string("SELECT ") + perDm[i] + where, Variant::Float(held[i])});
        }
        lines.push_back(line);
    }
    // The same concentrate fed: 62 t at 120 g protein per kg product is 7440 kg protein, 1190 kg N.
    {
        const std::string where = " FROM tbl_foder_opfodret_detail WHERE f_fod_per_id = :p1";
        // Feed, lot and dry matter are those of the feed bought, but there is one amount and no
        // stocks: 60000, 61000, then 62000 kg. At 80 % that is 49600 kg dry matter. With 150 g
        // protein it gives 7440 kg, or 1190 kg N after dividing by 6,25, and with 4 g P it gives
        // 198,4, expected as 198. Both totals depend on the contents the call below adds, so a
        // changed percent there changes them.
        TypedLine line{
            "FeedFedInDetail",
            26,
            0,
            {{"lf_fod_fodermiddel", "Byg"},
             {"lf_fod_kode_parti", "101-1"},
             {"f_fod_opfodret_maengde_kg", "60000"},
             {"cf_fod_opfodret_maengde_hkg", "610"},
             {"cf_fod_opfodret_maengde_ton", "62"},
             {"f_fod_toerstofprocent", "80"}},
            {{"SELECT f_fod_fdm_id" + where, Variant::Int(BarleyFeed)},
             {"SELECT f_fod_opfodret_maengde_kg" + where, Variant::Int(62000)},
             {"SELECT f_fod_toerstofprocent" + where, Variant::Float(80)},
             {"SELECT f_fok_kg_n FROM tbl_foder_opfodret_kons WHERE f_fok_per_id = :p1", Variant::Int(1190)},
             {"SELECT f_fok_kg_p FROM tbl_foder_opfodret_kons WHERE f_fok_per_id = :p1", Variant::Int(198)}},
            "tbl_foder_opfodret_detail",
            "f_fod_per_id",
            {"f_fod_opfodret_maengde_kg", "123456789"}};
        // The percents and the dry matter are the same as for the feed bought, so the contents
        // expected are the same and only the column names differ. Both lists must keep the order
        // protein, P, K, Mg, S, Cu, Zn, since the helper switches from g to mg at the sixth name.
        // Here the product columns for Cu and Zn have mg in their names.
        AddContentsInThreeForms(line, "fod", where, 80,
                                {"f_fod_g_protein_pr_kg_ts", "f_fod_gr_p_pr_kg_ts", "f_fod_gr_k_pr_kg_ts",
                                 "f_fod_gr_mg_pr_kg_ts", "f_fod_gr_s_pr_kg_ts", "f_fod_mg_cu_pr_kg_ts",
                                 "f_fod_mg_zn_pr_kg_ts"},
                                {"f_fod_gr_n_pr_kg_vare", "f_fod_gr_p_pr_kg_vare", "f_fod_gr_k_pr_kg_vare",
                                 "f_fod_gr_mg_pr_kg_vare", "f_fod_gr_s_pr_kg_vare", "f_fod_mg_cu_pr_kg_vare",
                                 "f_fod_mg_zn_pr_kg_vare"},
                                "procent_af_vare_");
        lines.push_back(line);
    }
    // 12000 m³ of irrigation water with 2,5 mg N a litre bring 30 kg N.
    {
        const std::string where = " FROM tbl_vanding_detail WHERE f_vad_per_id = :p1";
        // The totals lie in another table with a tag of its own, vak where the line has vad, so
        // they need a second ending.
        const std::string kons = " FROM tbl_vanding_kons WHERE f_vak_per_id = :p1";
        // One mg a litre is one g a m³, so the kg are the m³ times the mg, divided by 1000: N
        // 12000 * 2,5 / 1000 = 30, K 36 and S 96. P and Mg are checked on the line only and have
        // no check on the totals. The water is asked for as Int and the contents as Float, also
        // where they are whole numbers.
        lines.push_back({"IrrigationWaterOfTheDeposition",
                         16,
                         0,
                         {{"f_vad_vandmaengde_m3", "12000"},
                          {"f_vad_mg_n_pr_l", "2,5"},
                          {"f_vad_mg_p_pr_l", "0,1"},
                          {"f_vad_mg_k_pr_l", "3"},
                          {"f_vad_mg_mg_pr_l", "4"},
                          {"f_vad_mg_s_pr_l", "8"}},
                         {{"SELECT f_vad_vandmaengde_m3" + where, Variant::Int(12000)},
                          {"SELECT f_vad_mg_n_pr_l" + where, Variant::Float(2.5)},
                          {"SELECT f_vad_mg_p_pr_l" + where, Variant::Float(0.1)},
                          {"SELECT f_vad_mg_k_pr_l" + where, Variant::Float(3)},
                          {"SELECT f_vad_mg_mg_pr_l" + where, Variant::Float(4)},
                          {"SELECT f_vad_mg_s_pr_l" + where, Variant::Float(8)},
                          {"SELECT f_vak_vanding_kg_n" + kons, Variant::Int(30)},
                          {"SELECT f_vak_vanding_kg_k" + kons, Variant::Int(36)},
                          {"SELECT f_vak_vanding_kg_s" + kons, Variant::Int(96)}},
                         "tbl_vanding_detail",
                         "f_vad_per_id",
                         {"f_vad_vandmaengde_m3", "1234567"}});
    }
    // 10 ha spring barley on JB 1-4 without irrigation in climate area 2, its straw removed and
    // grown as a second crop: the norm's 45 kg N a ha, without the deposition a main crop adds.
    {
        const std::string where = " FROM tbl_reftal_n_overskud_detail WHERE f_rnd_per_id = :p1";
        // In the two cells where a single space is typed, the value stored is 1. The crop is
        // chosen before its norm group. The 45 is a figure per ha, so the 10,5 ha typed do not
        // enter into it, and changing the area alone leaves this check as it is. The balance is
        // not typed; it follows from the crop, the group and the two marks. The refused area,
        // 1000, is the same as for the crops of the area page.
        lines.push_back({"CropsOfTheReferenceFigures",
                         24,
                         0,
                         {{"lf_rnd_afgroede", "Vårbyg"},
                          {"lf_rnd_normgruppe", "JB 1-4, uvandet"},
                          {"f_rnd_afgroede_2_termin", " "},
                          {"f_rnd_areal_ha", "10,5"},
                          {"f_rnd_halm_top_fjernet", " "}},
                         {{"SELECT f_rnd_gna_id" + where, Variant::Int(ReferenceBarley)},
                          {"SELECT f_rnd_gdn_id" + where, Variant::Int(ReferenceNormGroup)},
                          {"SELECT f_rnd_afgroede_2_termin" + where, Variant::Int(1)},
                          {"SELECT f_rnd_areal_ha" + where, Variant::Float(10.5)},
                          {"SELECT f_rnd_halm_top_fjernet" + where, Variant::Int(1)},
                          {"SELECT f_rnd_afgr_kvaelsstofbalance" + where, Variant::Int(45)}},
                         "tbl_reftal_n_overskud_detail",
                         "f_rnd_per_id",
                         {"f_rnd_areal_ha", "1000"}});
    }
    // 20 l bought, 5 l in store and 2 l on the fields at the start, 3 and 1 at the end, 4 used
    // elsewhere: 19 l used at 360 g active substance a litre.
    const std::string pesticide = " FROM tbl_pesticider_aktivstof_detail WHERE f_pad_per_id = :p1";
    // With the cells as typed: 20 + 5 + 2,5 l, less 3 + 1,5 l at the end and 4 l elsewhere, leaves
    // 19 l, and 19 * 0,36 = 6,84 kg, asked for as Float to keep its decimals. The unit, 5, is not
    // typed but comes with the product; it is also the id the waste line expects for l. The name
    // f_pad_slut_beheholdning is spelled the same in cell and query and has to stay as the column
    // has it.
    lines.push_back(
        {"ActiveSubstance",
         32,
         0,
         {{"lf_pad_sproejtemiddel", "Glyfosat 360"},
          {"f_pad_maengde", "20"},
          {"f_pad_start_beholdning", "5"},
          {"f_pad_slut_beheholdning", "3"},
          {"f_pad_start_jordbeholdning", "2,5"},
          {"f_pad_slut_jordbeholdning", "1,5"},
          {"f_pad_anvendt_udenfor_bedrift", "4"}},
         {{"SELECT f_pad_spr_id" + pesticide, Variant::Int(Glyphosate)},
          {"SELECT f_pad_enhed" + pesticide, Variant::Int(5)},
          {"SELECT f_pad_maengde" + pesticide, Variant::Float(20)},
          {"SELECT f_pad_start_beholdning" + pesticide, Variant::Float(5)},
          {"SELECT f_pad_slut_beheholdning" + pesticide, Variant::Float(3)},
          {"SELECT f_pad_start_jordbeholdning" + pesticide, Variant::Float(2.5)},
          {"SELECT f_pad_slut_jordbeholdning" + pesticide, Variant::Float(1.5)},
          {"SELECT f_pad_anvendt_udenfor_bedrift" + pesticide, Variant::Float(4)},
          {"SELECT f_pad_forbrugt_paa_bedrift" + pesticide, Variant::Float(19)},
          {"SELECT f_pak_kg_aktivstof_ialt FROM tbl_pesticider_aktivstof_kons WHERE f_pak_per_id = :p1",
           Variant::Float(6.84)}},
         "tbl_pesticider_aktivstof_detail",
         "f_pad_per_id",
         {"f_pad_maengde", "12345"}});
    return lines;
}

} // namespace kv
