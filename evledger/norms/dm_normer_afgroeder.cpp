// The crop norm tables.
#include "evledger/norms/dm_normer_afgroeder.h"

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/norms/norm_table_kinds.h"
#include "evledger/norms/nutrient_columns.h"
#include "evledger/shell/dataset_helpers.h"

namespace kv {

// Sets up the crop norm tables and reads single figures from two of them. The initialiser list
// gives each table its database table, column prefix and kind of norm; the body then adds the
// fields, calls Finish and attaches sort orders and handlers. Look-up fields read the datasets of
// other tables, some here and some in andet, so andet must live as long as this object. The
// handlers capture this, so the object must also stay at its address. The two reading methods open
// their dataset on first use and share it, cursor and filter included, with whatever else uses it.
TdmNormerAfgroeder::TdmNormerAfgroeder(TDAODatabase& db, TEvSession& ctx, TdmNormerAndet& andet)
    : NormAfgroeder(
          db, ctx,
          LevelledNorms({"NormAfgroeder", "tbl_norm_afgroeder", "afg"}, "f_afg_afgroede", "Afgroede ID"),
          &andet.cdsNormNiveau),
      NormAfgroedeprodukter(db, ctx,
                            LevelledNorms({"NormAfgroedeprodukter", "tbl_norm_afgroedeprodukter", "afp"},
                                          "f_afp_afgroedeprodukt", "Afgrødeprodukt ID"),
                            &andet.cdsNormNiveau),
      NormDeposition(db, ctx,
                     NationalNorms({"NormDeposition", "tbl_norm_deposition", "dep"}, "f_dep_gruppenr",
                                   "Deposition ID", {[](TNormTableDef& d) { d.IdTag = 10000001; }}),
                     &andet.cdsNormNiveau),
      NormGoednnormAfgroede(db, ctx,
                            NationalNorms({"NormGoednnormAfgroede", "tbl_norm_goednnorm_afgroede", "gna"}, {},
                                          "Gødningsnorm afgrøde ID", {StartAndLevelOptional}),
                            &andet.cdsNormNiveau),
      NormHandelsgoedning(db, ctx,
                          LevelledNorms({"NormHandelsgoedning", "tbl_norm_handelsgoedning", "han"},
                                        "f_han_handelsgoedning", "Handelsgoedning ID"),
                          &andet.cdsNormNiveau),
      NormJordtype(db, ctx,
                   NationalNorms({"NormJordtype", "tbl_norm_jordtype", "jrd"}, "f_jrd_jb_nr", "Jordtype ID",
                                 {LevelKeptLocked}),
                   &andet.cdsNormNiveau),
      NormKvaelstoffiksAfgrType(
          db, ctx, UnlevelledList({"NormKvaelstoffiksAfgrType", "tbl_norm_kvaelstoffiks_afgr_type", "kvat"}),
          nullptr),
      NormKvaelstoffiksAfgr(db, ctx,
                            LevelledNorms({"NormKvaelstoffiksAfgr", "tbl_norm_kvaelstoffiks_afgr", "kva"},
                                          "f_kva_afgroede", "Kvælstoffikserende afgrøde ID",
                                          {[](TNormTableDef& d) { d.EndTag = 10000011; }}),
                            &andet.cdsNormNiveau),
      NormGoedningsnormgruppe(
          db, ctx,
          NationalNorms({"NormGoedningsnormgruppe", "tbl_norm_goedningsnormgruppe", "gdn"},
                        "f_gdn_goedningsnormgruppe", "Gødningsnormgruppe ID", {LevelKeptLocked}),
          &andet.cdsNormNiveau),
      NormKvaelstofoverskud(db, ctx,
                            NationalNorms({"NormKvaelstofoverskud", "tbl_norm_kvaelstofoverskud", "kvo"}, {},
                                          "Kvælstofoverskud ID"),
                            &andet.cdsNormNiveau),
      NormSproejtemiddel(db, ctx,
                         LevelledNorms({"NormSproejtemiddel", "tbl_norm_sproejtemiddel", "spr"},
                                       "f_spr_handelsnavn", "Sprøjtemiddel ID"),
                         &andet.cdsNormNiveau),
      NormUdsaed(db, ctx, LevelledNorms({"NormUdsaed", "tbl_norm_udsaed", "uds"}, "f_uds_udsaed", "Udsæd ID"),
                 &andet.cdsNormNiveau),
      NormVandingsvand(db, ctx,
                       LevelledNorms({"NormVandingsvand", "tbl_norm_vandingsvand", "van"}, {},
                                     "Vandingsvand ID", {AdministratorsOnly}),
                       &andet.cdsNormNiveau),
      NormMaaltalGlyphosatmidler(
          db, ctx,
          UnlevelledRows({"NormMaaltalGlyphosatmidler", "tbl_norm_maaltal_glyphosatmidler", "mgm"},
                         {[](TNormTableDef& d) { d.AutoNumberId = true; }}),
          nullptr) {
    // Units and texts belong to andet and serve the look-ups of several tables below, so a filter
    // or cursor move on them is seen by all of those tables.
    TDataSet& units = andet.cdsNormEnheder;
    TDataSet& texts = andet.cdsNormTekster;

    // Crops.
    TNormTable& afg = NormAfgroeder;
    // Require takes a field that may not be left empty, with the message for the user, and hands
    // the same field back so that it can be set up further.
    TNormTable::Require(afg.Str("f_afg_afgroede", 50, "Navn"), "Afgrøde navn skal udfyldes");
    afg.Bool("f_afg_BI_afgr", "BI afgr.");
    // The limit of 9999 is the largest number that the four digits of the format can show.
    afg.Int("f_afg_prodgrennr", "Prod. gren", "####", 100000001).MaxValue = 9999;
    // The row stores only the unit's id in f_afg_enh_id; the look-up finds that id in f_enh_id and
    // shows f_enh_enhed in its place. The other look-ups below follow the same pattern.
    afg.Lookup("lf_afg_enhed", "Enhed", "f_afg_enh_id", units, "f_enh_id", "f_enh_enhed", 10, "Enhed",
               "Enhed skal udfyldes");
    afg.Real("f_afg_referencetal", "Måltal | Afgrøde", "0,##");
    afg.Real("f_afg_maaltal_ukrudt", "Måltal | Ukrudt", "0,##");
    afg.Real("f_afg_maaltal_sygdomme", "Måltal | Sygdomme", "0,##");
    afg.Real("f_afg_maaltal_skadedyr", "Måltal | Skadedyr", "0,##");
    afg.Real("f_afg_maaltal_vaekstreg", "Måltal | Vækstreg.", "0,##");
    afg.Finish();
    afg.CloseAlso.push_back(&units);

    // Crop products: stored per kg dry matter, shown per kg product and as percentages.
    TNormTable& afp = NormAfgroedeprodukter;
    TNormTable::Require(afp.Str("f_afp_afgroedeprodukt", 50, "Navn"), "Navn skal udfyldes");
    // Kept in a variable because the conversions between dry matter and product need it. At 85 %
    // dry matter, a content of 100 g per kg dry matter is 85 g per kg product, so without this
    // figure the product forms can't be worked out.
    TField& afpDm = TNormTable::Require(afp.Real("f_afp_toerstofprocent", "Tørstof %", "#0,#"),
                                        "Tørstof % skal udfyldes");
    afpDm.MaxValue = 100;
    const std::vector<TField*> afpStored = ContentsPerKgDryMatter(afp, "##0,#", true);
    // The position in this list is the nutrient's index, as it is in afpStored and afpPct. Index 0
    // is added by hand since its column is named for protein rather than taken from kNutrients.
    std::vector<TField*> afpProduct;
    afpProduct.push_back(&afp.Calc("cf_afp_gr_protein_pr_kg_vare", TFieldType::ftFloat,
                                   "Indhold, g pr kg vare|Protein", "####,#"));
    for (int i = 1; i < 5; ++i) {
        afpProduct.push_back(&afp.Calc(std::string("cf_afp_gr_") + kNutrients[i] + "_pr_kg_vare",
                                       TFieldType::ftFloat,
                                       std::string("Indhold, g pr kg vare|") + kNutrientLabels[i], "####,#"));
    }
    // Indexes 5 and 6 are given in mg instead of g, in both the column name and the heading. This
    // loop must follow the one above to keep list position and nutrient index equal.
    for (int i = 5; i < 7; ++i) {
        afpProduct.push_back(
            &afp.Calc(std::string("cf_afp_mg_") + kNutrients[i] + "_pr_kg_vare", TFieldType::ftFloat,
                      std::string("Indhold, mg pr kg vare|") + kNutrientLabels[i], "####,#"));
    }
    // Percentages of dry matter exist for indexes 0 to 4 only; the two nutrients counted in mg
    // have none.
    std::vector<TField*> afpPct;
    afpPct.push_back(
        &afp.Calc("cf_afp_pct_protein_af_toerstof", TFieldType::ftFloat, "Indhold, % af TS|N", "##0,#"));
    afpPct.back()->MaxValue = 100;
    for (int i = 1; i < 5; ++i) {
        afpPct.push_back(&afp.Calc(std::string("cf_afp_pct_") + kNutrients[i] + "_af_ts", TFieldType::ftFloat,
                                   std::string("Indhold, % af TS|") + kNutrientLabels[i], "##0,#"));
    }
    // Protein alone is also shown as a percentage of the product itself.
    TField& afpPctProduct =
        afp.Calc("cf_afp_protein_pct_af_vare", TFieldType::ftFloat, "% af vare|Protein", "###,#");
    afpPctProduct.MaxValue = 100;
    afp.Finish();
    AlfaAndLevelIndexes(afp, "f_afp_afgroedeprodukt");
    std::vector<TContentForms> afpForms;
    // Gathers the forms of one nutrient so that they can be converted into each other; a null
    // pointer marks a form it lacks. Index 0 has all four, index 3 has the stored figure, the
    // product figure and the percentage of dry matter, and index 6 has just the first two.
    for (std::size_t i = 0; i < 7; ++i) {
        afpForms.push_back(
            {afpStored[i], afpProduct[i], i < 5 ? afpPct[i] : nullptr, i == 0 ? &afpPctProduct : nullptr});
    }
    productContents_ = std::make_unique<TDryMatterContents>(afpDm, std::move(afpForms));
    // The handlers keep the forms in step while a row is edited; a recalculation after every
    // change would overwrite the figure being typed before its handler reads it.
    afp.cds.AutoCalcFields = false;
    // The calculated fields are not stored, so they are filled here from the stored contents and
    // the dry matter percentage.
    afp.cds.OnCalcFields = [this](TDataSet&) { productContents_->Calculate(); };

    // Deposition.
    TNormTable& dep = NormDeposition;
    dep.Int("f_dep_gruppenr", "Gruppenr", "###");
    // One format for each nutrient index. It has to agree with the choice of type below: indexes
    // 0, 2 and 4 are whole numbers and have formats without decimals, while index 5, for example,
    // is a real number shown with "0,###".
    const char* depFormats[] = {"##", "0,#", "##", "0,#", "##", "0,###", "0,###"};
    for (int i = 0; i < 7; ++i) {
        const std::string name = std::string("f_dep_kg_") + kNutrients[i] + "_pr_ha";
        const std::string label = std::string("Indhold, kg pr ha|") + kNutrientLabels[i];
        if (i == 0 || i == 2 || i == 4) {
            dep.Int(name, label, depFormats[i]);
        } else {
            dep.Real(name, label, depFormats[i]);
        }
    }
    dep.Finish();

    // Fertiliser-norm crops and groups.
    TNormTable& gna = NormGoednnormAfgroede;
    TNormTable::Require(gna.Str("f_gna_afgroede", 50, "Afgrøde"), "Afgrøde mangler");
    gna.Finish();
    // Sorts the crops by name instead of by id.
    gna.cds.SetIndexFieldNames("f_gna_afgroede");

    TNormTable& gdn = NormGoedningsnormgruppe;
    gdn.Int("f_gdn_goedningsnormgruppe", "Gruppe", "#");
    TNormTable::Require(gdn.Str("f_gdn_jordtype_vanding", 50, "Jordtype og vanding"),
                        "Jordtype og vanding skal udfyldes");
    gdn.Finish();

    // Mineral fertilisers.
    TNormTable& han = NormHandelsgoedning;
    TNormTable::Require(han.Str("f_han_handelsgoedning", 50, "Navn"), "Navn skal udfyldes");
    // The three calls split nutrient indexes 0 to 6 without gap or overlap: 0 to 4, then 5, then
    // 6. Each limit is the largest percentage its format can show, such as 9.999 for "0,###", so a
    // change to one calls for a change to the other.
    PercentContents(han, 0, 5, "#0,#", 99.9);
    PercentContents(han, 5, 6, "#0,###", 99.999);
    PercentContents(han, 6, 7, "0,###", 9.999);
    han.Finish();
    AlfaAndLevelIndexes(han, "f_han_handelsgoedning");

    // Soil types.
    TNormTable& jrd = NormJordtype;
    jrd.Int("f_jrd_jb_nr", "JB nr", "##");
    TNormTable::Require(jrd.Str("f_jrd_jordtype", 50, "Jordtype"), "Jordtype skal udfyldes");
    jrd.Finish();

    // Constants of the N-fixing crop groups: the key is typed by the user and is the text id of
    // the crop type (group 84).
    TNormTable& kvat = NormKvaelstoffiksAfgrType;
    TField& kvatId = TNormTable::Require(kvat.Int("f_kvat_id", "Nr", "###"), "Nr skal udfyldes");
    // The key is typed rather than numbered by the database, so it must be written with the row
    // (pfInUpdate) as well as used to find the row again (pfInWhere and pfInKey).
    kvatId.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    TNormTable::Require(kvat.Str("f_kvat_navn", 50, "Afgrøde gruppe"), "Afgrøde gruppe skal udfyldes");
    // The names f_kvat_k1 to f_kvat_k4 are put together again in the look-ups of the N-fixing
    // crops and in Beregningskonstant, so all three places must change together.
    for (int k = 1; k <= 4; ++k) {
        kvat.Real("f_kvat_k" + std::to_string(k), "Beregningskonstanter|K" + std::to_string(k),
                  "#,########0");
    }
    kvat.Finish(false);
    // Does no more than close the query; no period is set here, unlike in the handler for N
    // surplus.
    kvat.OpenQuery = [this] { NormKvaelstoffiksAfgrType.qry.Close(); };

    // N-fixing crops.
    TNormTable& kva = NormKvaelstoffiksAfgr;
    TNormTable::Require(kva.Str("f_kva_afgroede", 50, "Navn"), "Navn skal udfyldes");
    kva.Lookup("lf_kva_enhed", "Udbytte enhed", "f_kva_enh_id", units, "f_enh_id", "f_enh_enhed", 10, "Enhed",
               "Enhed skal udfyldes");
    kva.Real("f_kva_n_faktor", "N faktor", "0,##");
    kva.Real("f_kva_kg_ts_pr_fe", "Tørstof|kg pr FE", "0,##");
    kva.Real("f_kva_n_indhold_pct_af_ts", "N indhold|% af TS", "#0,##").MaxValue = 100;
    kva.Int("f_kva_fikseret_andel_pct", "Fikseret andel %|JB 1-4", "##");
    kva.Int("f_kva_fikseret_andel_pct_2", "Fikseret andel %|JB 5-12", "##");
    kva.Real("f_kva_toerstofprocent", "Tørstof %", "#0,#").MaxValue = 100;
    kva.Int("f_kva_kg_n_fikseret", "N fikseret|kg", "###");
    // The type's text and the four constants below hang on the same stored id,
    // f_kva_tek_afgroedetype_id.
    kva.Lookup("lf_kva_type", "Type", "f_kva_tek_afgroedetype_id", texts, "f_tek_id", "f_tek_tekst", 50,
               "Afgrødetype ID");
    kva.Int("f_kva_prodgrennr", "Prod. gren", "####").MaxValue = 9999;
    // Works because a constants row has the same id as the text of its crop type. A crop with type
    // 273 shows text 273 and, from the row with f_kvat_id 273, the columns f_kvat_k1 to f_kvat_k4.
    for (int k = 1; k <= 4; ++k) {
        TField& f =
            kva.Lookup("lf_kva_k" + std::to_string(k), "Beregningskonstanter|K" + std::to_string(k),
                       "f_kva_tek_afgroedetype_id", kvat.cds, "f_kvat_id", "f_kvat_k" + std::to_string(k), 0,
                       "Afgrødetype ID", {}, 1000001, TFieldType::ftFloat);
        f.DisplayFormat = "#,########0";
        // The constants belong to the crop group and are edited in its own table, not through a
        // single crop.
        f.ReadOnly = true;
    }
    kva.Finish();
    AlfaAndLevelIndexes(kva, "f_kva_afgroede");
    kva.CloseAlso.push_back(&units);
    kva.CloseAlso.push_back(&texts);

    // N surplus: its crop and group look-ups see every row whatever their validity.
    TNormTable& kvo = NormKvaelstofoverskud;
    kvo.Lookup("lf_kvo_afgroede", "Afgrøde", "f_kvo_gna_id", gna.cds, "f_gna_id", "f_gna_afgroede", 50,
               "Afgrøde ID", {}, 11);
    // Typed as an integer and aligned right because the group is shown by its number, not by a
    // name.
    kvo.Lookup("lf_kvo_goedningsnormgruppe", "Gruppe", "f_kvo_gdn_id", gdn.cds, "f_gdn_id",
               "f_gdn_goedningsnormgruppe", 0, "Gruppe ID", "Gruppe skal udfyldes", 1, TFieldType::ftInteger)
        .Alignment = TAlignment::taRightJustify;
    kvo.Int("f_kvo_klimaomraade", "Klimaområde", "#");
    const std::pair<const char*, const char*> surplus[] = {
        {"f_kvo_n_ovs_top_fj_kg_pr_ha", "N overskud|Top fjernet"},
        {"f_kvo_n_ovs_top_ej_fj_kg_pr_ha", "N overskud|Top ej fjernet"}};
    // A surplus can be negative, hence the limits on both sides; three digits is also what the
    // format has room for.
    for (const auto& [col, label] : surplus) {
        TField& f = kvo.Int(col, label, "###");
        f.MinValue = -999;
        f.MaxValue = 999;
    }
    kvo.Finish();
    kvo.CloseAlso.push_back(&gdn.cds);
    // Runs each time the N surplus rows are to be read. The two look-up tables are opened before
    // the query, so that crop and group can be shown for its rows.
    kvo.OpenQuery = [this] {
        const TDateTime now = Now();
        for (TNormTable* t : {&NormGoednnormAfgroede, &NormGoedningsnormgruppe}) {
            // A dataset that is already open holds the rows of its earlier period, so it is closed
            // before the new period is set and read.
            if (t->cds.Active()) {
                t->cds.Close();
            }
            // Dates count in days, so this spans about a thousand years each way and takes in past
            // and future norms alike. Both tables keep this period when the handler is done.
            t->SetPeriod(now - 365000, now + 365000);
            t->cds.Open();
        }
        // TablesPageShown is read at each opening, so the query follows the state at that moment
        // and not the one when the handler was set.
        OpenNormQuery(NormKvaelstofoverskud.qry, NormKvaelstofoverskud.Context().TablesPageShown);
    };

    // Pesticides.
    TNormTable& spr = NormSproejtemiddel;
    TNormTable::Require(spr.Str("f_spr_handelsnavn", 50, "Handelsnavn"), "Handelsnavn skal udfyldes");
    spr.Lookup("lf_spr_enhed", "Enhed", "f_spr_enh_id", units, "f_enh_id", "f_enh_enhed", 10, "Enhed",
               "Enhed skal udfyldes");
    // Name and content with the same number describe one active substance. Two loops, not one,
    // keep the five names side by side and then the five contents, each run under its shared
    // heading before the bar.
    for (int i = 1; i <= 5; ++i) {
        spr.Str("f_spr_aktivstof_navn_" + std::to_string(i), 50, "Aktivstof|" + std::to_string(i));
    }
    for (int i = 1; i <= 5; ++i) {
        spr.Real("f_spr_aktivstof_indhold_" + std::to_string(i),
                 "Indhold aktivstof, g pr enhed|" + std::to_string(i), "##0,###");
    }
    spr.Lookup("lf_spr_type", "Type", "f_spr_tek_sproejtemtype_id", texts, "f_tek_id", "f_tek_tekst", 50,
               "Sprøjtemiddeltype ID", "Type skal udfyldes");
    spr.Str("f_spr_fareklasse_1", 50, "Fareklasse|1");
    spr.Str("f_spr_fareklasse_2", 50, "Fareklasse|2");
    spr.Finish();
    spr.CloseAlso.push_back(&units);
    spr.CloseAlso.push_back(&texts);

    // Seed.
    TNormTable& uds = NormUdsaed;
    TNormTable::Require(uds.Str("f_uds_udsaed", 50, "Navn"), "Navn skal udfyldes");
    uds.Real("f_uds_toerstof_pct", "Tørstof %", "##,#");
    // The contents of seed are kept per kg dry matter only; no product figures are calculated from
    // them, so the returned fields are not needed.
    ContentsPerKgDryMatter(uds, "##0,#", false);
    // The column stays in the dataset and can be read, but is not shown.
    uds.Int("f_uds_prodgrennr", "Prod. gren").Visible = false;
    uds.Finish();
    AlfaAndLevelIndexes(uds, "f_uds_udsaed");

    // Irrigation water.
    TNormTable& van = NormVandingsvand;
    // All seven contents are in mg per litre; indexes 5 and 6 get three decimals where the others
    // get one.
    for (int i = 0; i < 7; ++i) {
        van.Real(std::string("f_van_mg_") + kNutrients[i] + "_pr_l",
                 std::string("Indhold, mg pr l|") + kNutrientLabels[i], i < 5 ? "##0,#" : "0,###");
    }
    van.Finish();

    // Target figures of glyphosate products by validity.
    TNormTable& mgm = NormMaaltalGlyphosatmidler;
    mgm.Date("f_mgm_startdato", "Periode|Fra", 10000011);
    mgm.Date("f_mgm_slutdato", "Periode|Til", 11);
    mgm.Real("f_mgm_maaltal", "Måltal", "0,##");
    mgm.Finish();
    // Closes the query together with the dataset, so that it does not stay open on its own.
    mgm.cds.AfterClose = [this](TDataSet&) { NormMaaltalGlyphosatmidler.qry.Close(); };
}

// Moves the cursor of the shared dataset when the id is found, which affects later calls. With
// rows 4 and 5, asking for 5 leaves the cursor there, and asking for the unknown id 9 then gives
// the figure of row 5 again.
double TdmNormerAfgroeder::GlyphosatMaaltal(int id) {
    TClientDataSet& cds = NormMaaltalGlyphosatmidler.cds;
    if (!cds.Active()) {
        cds.Open();
    }
    if (cds.Locate("f_mgm_id", {Variant::Int(id)})) {
        return cds.FieldByName("f_mgm_maaltal").AsFloat();
    }
    // Has to come before the last read, which needs a current row. A failed Locate leaves the
    // cursor where it was, so with rows present there is one to fall back on.
    if (cds.IsEmpty()) {
        return -1;
    }
    return cds.FieldByName("f_mgm_maaltal").AsFloat();
}

// Narrows the constants to one group with a filter and reads the column named after k. For group
// 273 and k = 2 the filter is "f_kvat_id = 273" and the column f_kvat_k2. A filter that was set on
// the dataset beforehand is cleared, not restored.
void TdmNormerAfgroeder::Beregningskonstant(int typeId, int k, Variant& value) {
    // Set first, so that each path that finds nothing leaves 0. It is an integer where a found
    // constant is a float, so callers should read it with AsFloat.
    value = Variant::Int(0);
    TClientDataSet& cds = NormKvaelstoffiksAfgrType.cds;
    if (!cds.Active()) {
        cds.Open();
    }
    // The dataset is opened before this block, as there is no filter to remove if opening fails.
    try {
        cds.First();
        cds.SetFilter("f_kvat_id = " + std::to_string(typeId));
        cds.SetFiltered(true);
        if (!cds.IsEmpty()) {
            // FindField gives null for an unknown column, so k = 5 ends with 0 and not with an
            // exception.
            const TField* f = cds.FindField("f_kvat_k" + std::to_string(k));
            if (f && !f->IsNull()) {
                value = f->Value();
            }
        }
    } catch (...) {
        // The filter must go on failure too: the K look-ups of the N-fixing crops read this same
        // dataset and would otherwise find only the one group.
        cds.SetFiltered(false);
        cds.SetFilter("");
        throw;
    }
    cds.SetFiltered(false);
    cds.SetFilter("");
}

} // namespace kv
