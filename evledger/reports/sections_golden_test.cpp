// The six period sections on one property over three periods, as PDF pages whose text is kept in
// testdata/golden/ (rewritten only with KORVANE_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "evledger/reports/qr_affald.h"
#include "evledger/reports/qr_energi.h"
#include "evledger/reports/qr_ev_areal_og_produktion.h"
#include "evledger/reports/qr_ev_pesticider.h"
#include "evledger/reports/qr_tekniske_anlaeg.h"
#include "evledger/reports/qr_vand.h"
#include "evledger/reports/sections_fixture_test_support.h"
#include "platform/report/golden/golden_pages.h"
#include "platform/report/gui_test_application.h"
#include "platform/report/layout_check.h"
#include "platform/report/report_output.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using namespace report;

// Fills the three periods unevenly on purpose of coverage: 2004 has the detail rows and texts,
// while 2003 and 2002 have only some of the tables, so the pages show filled and empty columns
// side by side.
class SectionsGoldenTest : public SectionsFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SectionsFixture::SetUp());
        // The period ids exist only after the base SetUp has run, so they are wrapped for binding
        // here.
        const Variant y4 = Variant::Int(p2004), y3 = Variant::Int(p2003), y2 = Variant::Int(p2002);
        // Units 1 (kg) and 2 (l) come first because the crop, spray, fuel and waste rows below
        // refer to them by id.
        AddNorm("tbl_norm_enheder", "enh", 1, {{"f_enh_enhed", Variant::Text("kg")}});
        AddNorm("tbl_norm_enheder", "enh", 2, {{"f_enh_enhed", Variant::Text("l")}});
        // The ids 501 and 601 are what the waste row and the tank row below point to.
        AddNormText(501, 90, "Spildolie");
        AddNormText(601, 70, "Overjordisk tank");
        AddNorm("tbl_norm_afgroeder", "afg", 21,
                {{"f_afg_afgroede", Variant::Text("Vårbyg")}, {"f_afg_enh_id", Variant::Int(1)}});
        AddNorm("tbl_norm_jordtype", "jrd", 31, {{"f_jrd_jb_nr", Variant::Int(4)}});
        AddNorm("tbl_norm_husdyrart", "hsa", 41, {{"f_hsa_husdyrart", Variant::Text("Malkekøer")}});
        AddNorm("tbl_norm_sproejtemiddel", "spr", 1,
                {{"f_spr_handelsnavn", Variant::Text("Roundup")},
                 {"f_spr_tek_sproejtemtype_id", Variant::Int(272)},
                 {"f_spr_fareklasse_1", Variant::Text("Xi")},
                 {"f_spr_enh_id", Variant::Int(2)}});
        // Fuel 11 is counted in litres and carries the factor 36, which the 2003 fuel rows below
        // agree with.
        AddNorm("tbl_norm_braendstoftype", "bra", 11,
                {{"f_bra_braendstof", Variant::Text("Dieselolie")},
                 {"f_bra_enh_id", Variant::Int(2)},
                 {"f_bra_brt_id", Variant::Int(1)},
                 {"f_bra_omregningsfaktor", Variant::Float(36)}});

        // Field irrigation has a detail row in 2004, 12000 m3 on 10 ha or 1200 m3 per ha, but only
        // a totals row in 2003 and nothing in 2002.
        Exec("INSERT INTO tbl_vand_markvanding_detail (f_vmd_per_id, f_vmd_vand_til_markvanding_m3, "
             "f_vmd_vandet_areal_akt_aar_ha) VALUES (:p1, 12000, 10)",
             {y4});
        Exec("INSERT INTO tbl_vand_kons (f_vnk_per_id, f_vnk_markvand_m3) VALUES (:p1, 9000)", {y3});
        // The meter name holds a Danish letter and double quotes, so both have to survive the way
        // through the database and the PDF to the stored text.
        Exec("INSERT INTO tbl_vand_oevrigt_detail (f_vod_per_id, f_vod_vandmaaler, "
             "f_vod_vandforbrug_registr_m3) "
             "VALUES (:p1, 'Brønd \"Øst\"', 100)",
             {y4});
        // The same totals in all three periods, so each value column has a figure to show.
        for (const Variant& p : {y2, y3, y4}) {
            Exec("INSERT INTO tbl_vand_oevrigt_kons (f_vok_per_id, f_vok_vandforb_registr_m3, "
                 "f_vok_vandforb_stald_m3_pr_de) VALUES (:p1, 1234, 5.24)",
                 {p});
        }
        // The amount has a decimal and is above a thousand, so the stored text also fixes how such
        // a figure is rounded and grouped.
        Exec("INSERT INTO tbl_affald (f_aff_per_id, f_aff_tek_affald_id, f_aff_maengde_pr_aar, f_aff_enh_id) "
             "VALUES (:p1, 501, 1234.6, 1)",
             {y4});
        Exec("INSERT INTO tbl_braendstoftanke (f_bst_per_id, f_bst_tek_type_id, f_bst_kapacitet_l) "
             "VALUES (:p1, 601, 12500)",
             {y4});
        Exec("INSERT INTO tbl_areal (f_are_per_id, f_are_dyrket_ha, f_are_samlet_ha, f_are_harmoniareal) "
             "VALUES (:p1, 100, 120, 100)",
             {y4});
        // The 2003 row leaves out the harmony area, and 2002 has no area row at all.
        Exec("INSERT INTO tbl_areal (f_are_per_id, f_are_dyrket_ha, f_are_samlet_ha) VALUES (:p1, 90, 110)",
             {y3});
        // This and the next insert give crop 21 two rows in one period. By area the mean yield is
        // (10 x 6000 + 30 x 8000) / 40 = 7500, while a plain mean would be 7000, so the two ways
        // of averaging can be told apart.
        Exec("INSERT INTO tbl_afgroeder (f_agr_per_id, f_agr_afg_id, f_agr_areal_ha, "
             "f_agr_udbytte_kg_el_fe_pr_ha) "
             "VALUES (:p1, 21, 10, 6000)",
             {y4});
        Exec("INSERT INTO tbl_afgroeder (f_agr_per_id, f_agr_afg_id, f_agr_areal_ha, "
             "f_agr_udbytte_kg_el_fe_pr_ha) "
             "VALUES (:p1, 21, 30, 8000)",
             {y4});
        // Soil type 31 is the norm row with JB number 4 added above.
        Exec("INSERT INTO tbl_jordtype (f_jrt_per_id, f_jrt_jrd_id, f_jrt_jordtype, f_jrt_antal_ha) "
             "VALUES (:p1, 31, 'T', 40)",
             {y4});
        Exec("INSERT INTO tbl_besaetning_detail (f_bed_per_id, f_bed_hsa_id, f_bed_ant_aarsdyr_el_dyr_prod) "
             "VALUES (:p1, 41, 100)",
             {y4});
        // The herd totals are 120 here and 100 in the 2002 row further down; 2003 has none.
        Exec("INSERT INTO tbl_besaetning_kons (f_bek_per_id, f_bek_antal_de_ialt, f_bek_antal_de_afs_modt) "
             "VALUES (:p1, 120, 120)",
             {y4});
        Exec("INSERT INTO tbl_husdyr (f_hus_per_id, f_hus_maelkeudn_kg_pr_aarsso, "
             "f_hus_fdrud_slsv_fe_pr_kg_tilv) "
             "VALUES (:p1, 8500, 285)",
             {y4});
        // Spray 1 is the norm row above, counted in unit 2, so this is 4 litres.
        Exec("INSERT INTO tbl_pesticider_aktivstof_detail (f_pad_per_id, f_pad_spr_id, "
             "f_pad_forbrugt_paa_bedrift) "
             "VALUES (:p1, 1, 4)",
             {y4});
        // The reference figure is in kWh here but in MJ in the 2002 totals below. At 3.6 MJ per
        // kWh, 151667 kWh is about 546001 MJ, close to the 546000 stored there.
        Exec("INSERT INTO tbl_forbrug_el_detail (f_eed_per_id, f_eed_elmaaler, f_eed_forbrug_bedrift_kwh, "
             "f_eed_forbrug_stald_kwh, f_eed_referencetal_stald_kwh) VALUES (:p1, 'Stald', 1000, 1000, "
             "151667)",
             {y4});
        Exec("INSERT INTO tbl_forbrug_el_kons (f_eek_per_id, f_eek_referencetal_stald_mj) VALUES (:p1, "
             "546000)",
             {y2});
        Exec("INSERT INTO tbl_besaetning_kons (f_bek_per_id, f_bek_antal_de_ialt) VALUES (:p1, 100)", {y2});
        // 100 litres at the factor 36 make 3600 MJ, the figure the totals row of the next insert
        // stores for the same period. A change to one of the three numbers needs the others
        // changed with it.
        Exec("INSERT INTO tbl_forbr_fossil_energi_detail (f_efd_per_id, f_efd_bra_id, f_efd_forbrug_bedrift) "
             "VALUES (:p1, 11, 100)",
             {y3});
        Exec("INSERT INTO tbl_forbr_fossil_energi_kons (f_efk_per_id, f_efk_forbrug_bedrift_mj) VALUES (:p1, "
             "3600)",
             {y3});
        // Only 2004 gets period texts. Between them they carry Danish letters in both cases, a
        // dash outside ASCII and a bold tag, so encoding and markup both reach the compared pages.
        SetText(p2004, "f_per_bem_vand_indledning", "Vandet kommer fra egen brønd – æøå ÆØÅ.");
        SetText(p2004, "f_per_bem_affald_indledning", "<b>Affald</b> sorteres på gården.");
        SetText(p2004, "f_per_bem_teknanl_braendstof", "Tanken er dobbeltvægget.");
        SetText(p2004, "f_per_bem_arealprod_afslutning", "Slut på areal og produktion.");
        SetText(p2004, "f_per_bem_pest_afslutning", "Sprøjtejournal føres løbende.");
        SetText(p2004, "f_per_bem_energi_forbrug_bedr", "Forbruget er faldet.");
    }
};

// Prints each section as a job's output, checks its layout, writes it as a PDF and compares the
// text read back from each page with the stored one.
TEST_F(SectionsGoldenTest, EachSectionsPdfPagesReadAsTheirStoredText) {
    // Without pdftotext the pages cannot be read back, so the test is skipped rather than failed.
    if (!PopplerAvailable()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    // The first part of each pair names the PDF and the stored text files; renaming one means
    // renaming its stored files as well.
    std::vector<std::pair<std::string, std::unique_ptr<TqrEv>>> sections;
    sections.emplace_back("vand", std::make_unique<TqrVand>(env()));
    sections.emplace_back("affald", std::make_unique<TqrAffald>(env()));
    sections.emplace_back("tekniske_anlaeg", std::make_unique<TqrTekniskeAnlaeg>(env()));
    sections.emplace_back("areal_og_produktion", std::make_unique<TqrEvArealOgProduktion>(env()));
    sections.emplace_back("pesticider", std::make_unique<TqrEvPesticider>(env()));
    sections.emplace_back("energi", std::make_unique<TqrEnergi>(env()));
    const fs::path render = fs::path(KV_EV_REPORTS_RENDER) / "sections";
    fs::create_directories(render);
    for (auto& [name, section] : sections) {
        // Two previous periods beside the current one bring 2004, 2003 and 2002 onto the pages.
        section->PreviousPeriods = 2;
        section->PageNumber = 0;
        // The first run supplies the page total; the pages kept from the second run are the ones
        // checked, since only they were made with that total known.
        env().Job.TotalPages = int(section->Run().pages.size());
        const PreparedReport pages = section->Run();
        section->AfterOutput();
        // Findings are compared as text, so a failure lists them, and the expectation lets the
        // remaining sections run.
        EXPECT_EQ(report::LayoutFindingsText(report::CheckLayout(pages)), "") << name;
        const fs::path pdf = render / (name + ".pdf");
        WritePdf(pages, pdf, 1, name);
        // Pages count from 0 in the report but from 1 in the PDF and the file names: the first
        // page of "vand" is compared with vand_p1.txt.
        for (std::size_t p = 0; p < pages.pages.size(); ++p) {
            const std::string stem = name + "_p" + std::to_string(p + 1) + ".txt";
            const GoldenResult result = CompareWithStoredText(PdfPageText(pdf, int(p + 1)),
                                                              fs::path(KV_EV_REPORTS_GOLDEN) / stem, render);
            EXPECT_TRUE(result.ok) << stem << ": " << result.message;
        }
    }
}

} // namespace
} // namespace kv
