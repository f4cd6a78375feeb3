// The livestock norm tables.
#include "evledger/norms/dm_normer_husdyr.h"

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/norms/norm_table_kinds.h"
#include "evledger/norms/nutrient_columns.h"
#include "evledger/shell/dataset_helpers.h"

namespace kv {

namespace {

// Opens a look-up dataset with the rows of the current period (every row on the norm pages).
void OpenForPeriod(TNormTable& t) {
    // A table that is already open keeps its rows and the period it was opened with. A caller that
    // needs fresh rows closes it first, as the open action of NormHusdyrart does with the texts.
    if (!t.cds.Active()) {
        // The period goes in before Open, because it is a parameter of the query that Open runs.
        t.SetPeriod(t.Context().CurrentPeriodStart, t.Context().CurrentPeriodEnd);
        t.cds.Open();
    }
}

} // namespace

// The levels and texts belong to andet, which must exist before this module and outlive it. The
// body sets up a table before the ones that look it up: manure groups, then manure types, then
// stable systems, then the manure per livestock type and stable system. The open actions follow
// the same chain the other way, each opening the tables it looks up before its own query. They
// capture this, so the module must not move.
TdmNormerHusdyr::TdmNormerHusdyr(TDAODatabase& db, TEvSession& ctx, TdmNormerAndet& andet)
    : NormGoedningsgruppe(
          db, ctx,
          UnlevelledList({"NormGoedningsgruppe", "tbl_norm_goedningsgruppe", "gdg"}, {}, "Gødningsgruppe ID"),
          nullptr),
      NormHusdyrart(
          db, ctx,
          NationalNorms({"NormHusdyrart", "tbl_norm_husdyrart", "hsa"}, {}, "Husdyrart ID", {NoStartMessage}),
          &andet.cdsNormNiveau),
      NormOrganiskGoedning(db, ctx,
                           LevelledNorms({"NormOrganiskGoedning", "tbl_norm_organisk_goedntype", "org"},
                                         "f_org_goedning", "Organisk goedning ID"),
                           &andet.cdsNormNiveau),
      NormFodermiddel(db, ctx,
                      LevelledNorms({"NormFodermiddel", "tbl_norm_fodermiddel", "fdm"}, {}, "Fodermiddel ID",
                                    {NoStartMessage, UnfilteredAfterClose}),
                      &andet.cdsNormNiveau),
      NormStaldsystem(db, ctx,
                      NationalNorms({"NormStaldsystem", "tbl_norm_staldsystem", "sta"}, {}, "Staldsystem ID"),
                      &andet.cdsNormNiveau),
      NormHusdyrartStaldsystem(
          db, ctx,
          NationalNorms({"NormHusdyrartStaldsystem", "tbl_norm_husdyrart_tbl_norm_staldsystem", "hsasta"}, {},
                        "", {[](TNormTableDef& d) { d.NewRowToday = true; }}),
          &andet.cdsNormNiveau),
      NormStroelse(
          db, ctx,
          LevelledNorms({"NormStroelse", "tbl_norm_stroelse", "str"}, "f_str_stroelse", "Stroelse ID"),
          &andet.cdsNormNiveau),
      NormFoderhalm(
          db, ctx, LevelledNorms({"NormFoderhalm", "tbl_norm_foderhalm", "fdh"}, "f_fdh_art", "Foderhalm ID"),
          &andet.cdsNormNiveau),
      NormAeg(db, ctx, LevelledNorms({"NormAeg", "tbl_norm_aeg", "aeg"}, "f_aeg_art", "Aeg ID"),
              &andet.cdsNormNiveau),
      NormMaelk(db, ctx, LevelledNorms({"NormMaelk", "tbl_norm_maelk", "mlk"}, "f_mlk_art", "Maelk ID"),
                &andet.cdsNormNiveau),
      NormHusdyr(db, ctx,
                 LevelledNorms({"NormHusdyr", "tbl_norm_husdyr", "hsd"}, "f_hsd_husdyr", "Husdyr ID"),
                 &andet.cdsNormNiveau),
      NormHusdyrStaldsystemBesaetning(db, ctx,
                                      UnlevelledRows({"NormHusdyrStaldsystemBesaetning",
                                                      "tbl_norm_husdyrart_tbl_norm_staldsystem", "sta"}),
                                      nullptr) {
    // A pointer, so that the open action of the livestock types can copy it and still use it after
    // the constructor has returned.
    TNormTable* texts = &andet.NormTekster;

    // Manure groups.
    TNormTable& gdg = NormGoedningsgruppe;
    TNormTable::Require(gdg.Str("f_gdg_goedningsgruppe", 50, "Gødningsgruppe"),
                        "Gødningsgruppe skal udfyldes");
    gdg.Finish();
    gdg.cds.SetIndexFieldNames("f_gdg_goedningsgruppe");
    // Closing the query makes the next opening run it again; no period is bound for the groups.
    gdg.OpenQuery = [this] { NormGoedningsgruppe.qry.Close(); };

    // Livestock types.
    TNormTable& hsa = NormHusdyrart;
    TNormTable::Require(hsa.Str("f_hsa_husdyrart", 50, "Husdyrart", 11), "Husdyrart skal udfyldes");
    // Category and type are both rows of the shared text table, told apart by the key column they
    // are looked up through.
    hsa.Lookup("lf_hsa_kategori", "Kategori", "f_hsa_tek_kategori_id", texts->cds, "f_tek_id", "f_tek_tekst",
               50, "Kategori ID", "Kategori skal udfyldes");
    hsa.Lookup("lf_hsa_type", "Type", "f_hsa_tek_type_id", texts->cds, "f_tek_id", "f_tek_tekst", 50,
               "Type ID", "Type skal udfyldes");
    // The call returns the new field by reference, which lets the limit be set on the same line.
    hsa.Real("f_hsa_antal_de_pr_dyr", "Antal til 1 DE", "###0,##").MaxValue = 9999.99;
    hsa.Real("f_hsa_standard_indg_vaegt_kg", "Standard vægt|Indgang", "###0,#");
    hsa.Real("f_hsa_standard_afg_vaegt_kg", "Standard vægt|Afgang", "###0,#");
    hsa.Real("f_hsa_konstant_1", "Konstant|1", "0,#########");
    hsa.Real("f_hsa_konstant_2", "Konstant|2", "0,########");
    hsa.Real("f_hsa_konstant_3", "Konstant|3", "#0,####");
    hsa.Int("f_hsa_fe_pr_de", "FE pr DE", "####");
    // Column name and heading come from the same index, so kNutrients and kNutrientLabels must
    // keep the same order. The part of a heading before the bar is shared by the seven columns.
    for (int i = 0; i < 7; ++i) {
        hsa.Real(std::string("f_hsa_kg_") + kNutrients[i] + "_pr_de_ab_dyr",
                 std::string("Indhold, kg pr DE ab dyr|") + kNutrientLabels[i],
                 i < 5 ? "####0,###" : "###0,###");
    }
    // The two numbers are the first nutrient index and the one after the last, so 0 and 7 cover
    // the seven nutrients; 100 is the highest percentage accepted.
    PercentContents(hsa, 0, 7, "#0,##", 100);
    hsa.Finish();
    AlfaAndLevelIndexes(hsa, "f_hsa_husdyrart");
    // An index can be chosen by name once it exists, so this has to follow AlfaAndLevelIndexes.
    hsa.cds.SetIndexName("idx_alfa");
    hsa.CloseAlso.push_back(&texts->cds);
    hsa.OpenQuery = [this, texts] {
        // A filter left on the texts would hide rows, and the category and type of some livestock
        // would then show blank.
        texts->cds.SetFiltered(false);
        // Without this close OpenForPeriod would find the texts open and leave them with the rows
        // of an earlier period.
        texts->cds.Close();
        OpenForPeriod(*texts);
        OpenNormQuery(NormHusdyrart.qry, NormHusdyrart.Context().TablesPageShown);
    };

    // Organic manure types.
    TNormTable& org = NormOrganiskGoedning;
    TNormTable::Require(org.Str("f_org_goedning", 50, "Navn", 11), "Navn skal udfyldes");
    org.Lookup("lf_org_gruppe", "Gruppe", "f_org_gdg_id", gdg.cds, "f_gdg_id", "f_gdg_goedningsgruppe", 50,
               "Gruppe ID", "Gruppe skal udfyldes");
    // One display format per nutrient, in the index order of kNutrients; a change of that order
    // must be made here too.
    const char* orgFormats[] = {"#0,##", "#0,##", "##0,##", "#0,##", "##0,##", "0,###", "0,###"};
    for (int i = 0; i < 7; ++i) {
        org.Real(std::string("f_org_kg_") + kNutrients[i] + "_pr_ton_ab_lager",
                 std::string("Indhold, kg pr ton ab lager|") + kNutrientLabels[i], orgFormats[i]);
    }
    org.Int("f_org_kg_n_pr_de", "Kg N pr DE", "####");
    org.Int("f_org_n_virkning_aar1_pct", "N virkningsprocent|År 1", "###").MaxValue = 100;
    org.Int("f_org_n_virkning_aar2_pct", "N virkningsprocent|År 2", "###").MaxValue = 100;
    org.Finish();
    AlfaAndLevelIndexes(org, "f_org_goedning");
    org.CloseAlso.push_back(&gdg.cds);
    org.OpenQuery = [this] {
        // The groups are opened if they are closed and otherwise left alone. No period is set for
        // them, in contrast to the texts that the livestock types look up.
        if (!NormGoedningsgruppe.cds.Active()) {
            NormGoedningsgruppe.cds.Open();
        }
        OpenNormQuery(NormOrganiskGoedning.qry, NormOrganiskGoedning.Context().TablesPageShown);
    };

    // Feed: contents per kg dry matter, shown per kg product and as percent of dry matter.
    TNormTable& fdm = NormFodermiddel;
    TNormTable::Require(fdm.Str("f_fdm_fodermiddel", 50, "Navn", 11), "Navn skal udfyldes");
    // The fields for code, lot and dry matter are kept as references because the calculations
    // further down are built on them.
    TField& code = TNormTable::Require(fdm.Int("f_fdm_fodermiddelkode", "Kode", "###"), "Kode skal udfyldes");
    TField& lot = TNormTable::Require(fdm.Int("f_fdm_partinr", "Parti", "##"), "Parti skal udfyldes");
    fdm.Int("f_fdm_gruppenr", "Gruppe", "##");
    TField& fdmDm =
        TNormTable::Require(fdm.Real("f_fdm_toerstof_pct", "Tørstof|%", "##0,#"), "Tørstof % skal udfyldes");
    // A share of the product's weight, so 100 is the natural limit. The contents per kg product
    // are worked out from this field, which is also why it must be filled in.
    fdmDm.MaxValue = 100;
    fdm.Real("f_fdm_kg_ts_pr_fe", "Tørstof|kg pr FE", "#0,##");
    // The vectors stored, product and pct run in parallel: one index means the same nutrient in
    // all three. The loop that fills forms relies on this, so add to them in the same order.
    std::vector<TField*> stored;
    // Index 0 holds protein and has a limit of its own; the loop below therefore starts at 1.
    stored.push_back(&fdm.Real("f_fdm_protein_gr_pr_kg_ts", "Indhold, g pr kg TS|Protein", "###0,#"));
    stored.back()->MaxValue = 3000;
    for (int i = 1; i < 5; ++i) {
        stored.push_back(&fdm.Real(std::string("f_fdm_gr_") + kNutrients[i] + "_pr_kg_ts",
                                   std::string("Indhold, g pr kg TS|") + kNutrientLabels[i],
                                   i == 1 ? "###0,#" : "####,#"));
        // 1000 g per kg is the whole kilogram, so no content can be higher.
        stored.back()->MaxValue = 1000;
    }
    for (int i = 5; i < 7; ++i) {
        stored.push_back(&fdm.Real(std::string("f_fdm_mg_") + kNutrients[i] + "_pr_kg_ts",
                                   std::string("Indhold, mg pr kg TS|") + kNutrientLabels[i], "#####0,#"));
        // These two are measured in mg, so the limit of 100000 mg per kg equals 100 g per kg.
        stored.back()->MaxValue = 100000;
    }
    // The names as the registration areas know them, the two odd ones included.
    const char* productNames[] = {"cf_fdm_gr_N_pr_kg_vare", "cf_fdm_gr_pr_p_kg_vare",
                                  "cf_fdm_gr_k_pr_kg_vare", "cf_fdm_gr_mg_pr_kg_ts",
                                  "cf_fdm_gr_s_pr_kg_vare", "cf_fdm_mg_cu_pr_kg_vare",
                                  "cf_fdm_mg_zn_pr_kg_vare"};
    std::vector<TField*> product;
    for (int i = 0; i < 7; ++i) {
        const std::string label = std::string(i < 5 ? "Indhold, g pr kg vare|" : "Indhold, mg pr kg vare|") +
                                  (i == 0 ? "Protein" : kNutrientLabels[i]);
        // Calculated fields are not stored. Their names are listed above and not built from
        // kNutrients, because they do not follow one pattern; the list must stay in nutrient
        // order.
        product.push_back(
            &fdm.Calc(productNames[i], TFieldType::ftFloat, label, i < 5 ? "####,#" : "#####0,#"));
        // The same limits as for the stored contents. They suffice, since dry matter is at most
        // the whole product: 200 g per kg dry matter at 88 % dry matter is 176 g per kg product.
        product.back()->MaxValue = i == 0 ? 3000 : i < 5 ? 1000 : 100000;
    }
    std::vector<TField*> pct;
    pct.push_back(&fdm.Calc("cf_fdm_pct_N_af_ts", TFieldType::ftFloat, "Indhold, % af TS|Protein", "###,#"));
    // Grams per kg divided by 10 gives percent, so the limit of 3000 g for protein becomes 300
    // here.
    pct.back()->MaxValue = 300;
    // Percentages exist for indexes 0 to 4, the contents measured in grams. The two in mg get
    // none, which leaves pct with five entries.
    for (int i = 1; i < 5; ++i) {
        pct.push_back(&fdm.Calc(std::string("cf_fdm_pct_") + kNutrients[i] + "_af_ts", TFieldType::ftFloat,
                                std::string("Indhold, % af TS|") + kNutrientLabels[i], "###,#"));
    }
    TField& codeLot = fdm.Calc("cf_fdm_kode_parti", TFieldType::ftString, "Kode-parti", {}, 60);
    // Kept out of the grid; the field is there for code that wants code and lot as one text.
    codeLot.Visible = false;
    fdm.Finish();
    fdm.cds.AddIndex("idx_fodermiddel", "f_fdm_fodermiddel");
    fdm.cds.AddIndex("idx_kode_parti", "f_fdm_fodermiddelkode;f_fdm_partinr");
    fdm.cds.AddIndex("idx_periode_foder",
                     "f_fdm_startdato;f_fdm_fodermiddel;f_fdm_fodermiddelkode;f_fdm_partinr");
    fdm.cds.AddIndex("idx_alfa_fodermiddel", "f_fdm_fodermiddel");
    fdm.cds.AddIndex("idx_alfa_kode_parti", "f_fdm_fodermiddelkode;f_fdm_partinr");
    // The level indexes put the rows of one level together, ordered within it by name here and by
    // code and lot in the next.
    fdm.cds.AddIndex("idx_niveau_fodermiddel", "f_fdm_niv_id;f_fdm_fodermiddel");
    fdm.cds.AddIndex("idx_niveau_kode_parti", "f_fdm_niv_id;f_fdm_fodermiddelkode;f_fdm_partinr");
    fdm.cds.SetIndexFieldNames("f_fdm_fodermiddel");
    std::vector<TContentForms> forms;
    for (std::size_t i = 0; i < 7; ++i) {
        // pct has no entry at 5 and 6, so those forms carry a null pointer instead of reading past
        // the end of the vector.
        forms.push_back({stored[i], product[i], i < 5 ? pct[i] : nullptr});
    }
    // The object keeps pointers to fields of NormFodermiddel. Its member is declared after the
    // tables, so it is destroyed before the fields it points to.
    feedContents_ = std::make_unique<TDryMatterContents>(fdmDm, std::move(forms));
    // Captures the addresses of the fields and not the local references, so the copies held by the
    // event handlers remain valid after the constructor.
    auto codeAndLot = [codeLot = &codeLot, code = &code, lot = &lot] {
        // The dash keeps pairs apart: code 12 with lot 3 gives "12-3" and code 1 with lot 23 gives
        // "1-23", where plain joining would give "123" for both.
        const std::string text = code->AsString() + "-" + lot->AsString();
        // Writes on a real difference only, so recalculating an unchanged row does not set the
        // field again.
        if (codeLot->AsString() != text) {
            codeLot->SetAsString(text);
        }
    };
    // With this off, OnCalcFields does not run on each edit of a field. The OnChange handlers on
    // code and lot below therefore keep the joined text right while a row is being edited.
    fdm.cds.AutoCalcFields = false;
    fdm.cds.OnCalcFields = [this, codeAndLot](TDataSet&) {
        // The joined text and the contents do not depend on each other, so the order of these two
        // calls is free.
        codeAndLot();
        feedContents_->Calculate();
    };
    code.OnChange = [codeAndLot](TField&) { codeAndLot(); };
    lot.OnChange = [codeAndLot](TField&) { codeAndLot(); };

    // Stable systems.
    TNormTable& sta = NormStaldsystem;
    TNormTable::Require(sta.Str("f_sta_staldsystem", 50, "Navn", 11), "Navn skal udfyldes");
    sta.Lookup("lf_sta_husdyrgoedning", "Husdyrgødning", "f_sta_org_id", org.cds, "f_org_id",
               "f_org_goedning", 50, "Husdyrgødning ID", "Husdyrgødning skal udfyldes");
    sta.Int("f_sta_n_virkning_aar1_pct", "N virkningsprocent|År1", "##");
    sta.Int("f_sta_n_virkning_aar2_pct", "N virkningsprocent|År 2", "##");
    sta.Real("f_sta_stald_lager_tab_pct", "Stald- og lager tab %", "#0,#");
    sta.Finish();
    sta.cds.SetIndexFieldNames("f_sta_staldsystem");
    // The manure types close with the stable systems, and closing those closes the manure groups
    // in turn through their own CloseAlso entry.
    sta.CloseAlso.push_back(&org.cds);
    sta.OpenQuery = [this] {
        TNormTable& manure = NormOrganiskGoedning;
        // The flag is read at each opening, so the livestock registration has to set it before the
        // stable systems open and clear it afterwards.
        if (LivestockOpening) {
            // The zero dates make the manure query offer every type, whatever its validity.
            manure.SetPeriod(0, 0);
            // The new period takes effect at the next opening, so manure types that are already
            // open must be closed or they would keep their old selection.
            manure.cds.Close();
        }
        // True after the close above and on a first opening; outside livestock opening, an open
        // manure list is used as it stands.
        if (!manure.cds.Active()) {
            manure.cds.Open();
        }
        OpenNormQuery(NormStaldsystem.qry, NormStaldsystem.Context().TablesPageShown);
    };

    // The manure of a livestock type in a stable system.
    TNormTable& hsasta = NormHusdyrartStaldsystem;
    // The row itself holds the two ids; the names of stable system and livestock type come from
    // the tables set up above.
    hsasta.Lookup("lf_hsasta_staldsystem", "Staldsystem", "f_hsasta_sta_id", sta.cds, "f_sta_id",
                  "f_sta_staldsystem", 50, "Staldsystem ID", "Staldsystem skal udfyldes");
    hsasta.Lookup("lf_hsasta_husdyrart", "Husdyrart", "f_hsasta_hsa_id", hsa.cds, "f_hsa_id",
                  "f_hsa_husdyrart", 50, "Husdyrart ID", "Husdyrart skal udfyldes");
    for (int i = 0; i < 7; ++i) {
        hsasta.Real(std::string("f_hsasta_kg_") + kNutrients[i] + "_pr_DE_ab_lager",
                    std::string("Indhold i husdyrgødning, kg pr. DE ab lager|") + kNutrientLabels[i],
                    "###,#");
    }
    hsasta.Finish();
    hsasta.CloseAlso.push_back(&sta.cds);
    hsasta.CloseAlso.push_back(&hsa.cds);
    hsasta.OpenQuery = [this] {
        // Both look-up tables must have rows before the combinations show, or the names would be
        // blank. Opening them runs their own open actions, which bring in the manure types and the
        // texts.
        OpenForPeriod(NormStaldsystem);
        OpenForPeriod(NormHusdyrart);
        OpenNormQuery(NormHusdyrartStaldsystem.qry, NormHusdyrartStaldsystem.Context().TablesPageShown);
    };

    // Bedding.
    TNormTable& str = NormStroelse;
    TNormTable::Require(str.Str("f_str_stroelse", 50, "Navn"), "Navn skal udfyldes");
    // Require hands back the field it was given, so the limit can be chained to it.
    TNormTable::Require(str.Real("f_str_toerstof_pct", "Tørstof %", "#0,#"), "Tørstof % skal udfyldes")
        .MaxValue = 100;
    ContentsPerKgDryMatter(str, "##0,#", true);
    str.Finish();

    // Feed straw.
    TNormTable& fdh = NormFoderhalm;
    TNormTable::Require(fdh.Str("f_fdh_art", 50, "Art", 11), "Art skal udfyldes");
    TNormTable::Require(fdh.Real("f_fdh_toerstofprocent", "Tørstof %", "#0,#"), "Tørstof % skal udfyldes");
    fdh.Real("f_fdh_protein1_pct_af_ts", "Procentvis indhold af TS|Protein 1", "#0,#").MaxValue = 100;
    fdh.Real("f_fdh_protein2_pct_af_ts", "Procentvis indhold af TS|Protein 2", "#0,#").MaxValue = 100;
    fdh.Finish();
    AlfaAndLevelIndexes(fdh, "f_fdh_art");

    // Eggs, milk, animals.
    TNormTable& aeg = NormAeg;
    TNormTable::Require(aeg.Str("f_aeg_art", 50, "Art"), "Art skal udfyldes");
    // Nitrogen is added by itself because its format and its limit of 99.99 differ from the 9.999
    // of the others; PercentContents then starts at index 1 and not at 0.
    aeg.Real("f_aeg_n_pct", "Procentvis indhold|N", "#0,##").MaxValue = 99.99;
    PercentContents(aeg, 1, 7, "0,###", 9.999);
    aeg.Finish();
    AlfaAndLevelIndexes(aeg, "f_aeg_art");

    TNormTable& mlk = NormMaelk;
    TNormTable::Require(mlk.Str("f_mlk_art", 50, "Art", 11), "Art skal udfyldes");
    // Starts at index 1, so milk gets no percentage column for index 0.
    PercentContents(mlk, 1, 7, "0,###", 100);
    mlk.Finish();
    AlfaAndLevelIndexes(mlk, "f_mlk_art");

    TNormTable& hsd = NormHusdyr;
    TNormTable::Require(hsd.Str("f_hsd_husdyr", 50, "Navn", 11), "Navn skal udfyldes");
    // Animals take all seven nutrients from index 0 with a common limit of 9.999.
    PercentContents(hsd, 0, 7, "0,###", 9.999);
    hsd.Finish();
    AlfaAndLevelIndexes(hsd, "f_hsd_husdyr");

    TNormTable& besaetning = NormHusdyrStaldsystemBesaetning;
    // Gives one row per pair of livestock type and stable system: a stable system allowed for
    // three types comes three times, with different values in f_hsasta_hsa_id, and the
    // registration has to pick by that column. The period is tested against the dates of the
    // stable system, and an empty end date counts as still valid. Dates on the linking row play no
    // part.
    besaetning.qry.SetSQL(
        "SELECT f_sta_id, f_hsasta_hsa_id, f_sta_startdato, f_sta_niv_id, f_sta_slutdato, f_sta_staldsystem, "
        "f_sta_n_virkning_aar1_pct, f_sta_org_id, f_sta_n_virkning_aar2_pct, f_sta_stald_lager_tab_pct "
        "FROM tbl_norm_husdyrart_tbl_norm_staldsystem INNER JOIN tbl_norm_staldsystem ON f_hsasta_sta_id = "
        "f_sta_id "
        "WHERE datetime(f_sta_startdato) <= datetime(:par_periode_slutdato) AND (datetime(f_sta_slutdato) >= "
        "datetime(:par_periode_startdato) OR f_sta_slutdato IS NULL)");
    // The rows join two tables, so there is no single table to write an edit to.
    besaetning.cds.ReadOnly = true;
    // Two orders for the selection list: by level and then name, or by name across the levels.
    besaetning.cds.AddIndex("idx_niveau", "f_sta_niv_id;f_sta_staldsystem");
    besaetning.cds.AddIndex("idx_alfa", "f_sta_staldsystem");
}

} // namespace kv
