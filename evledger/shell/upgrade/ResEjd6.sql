CREATE TABLE kv_ny_tbl_xferev_afgroeder (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevafg_afgroede INTEGER NOT NULL,
  f_xferevafg_afgroede_areal DOUBLE,
  f_xferevafg_udb_ho_pro_mgd_pr_ha DOUBLE,
  f_xferevafg_enhed INTEGER NOT NULL);
INSERT INTO kv_ny_tbl_xferev_afgroeder (f_xferevafg_afgroede, f_xferevafg_afgroede_areal, f_xferevafg_udb_ho_pro_mgd_pr_ha, f_xferevafg_enhed)
SELECT f_xferevafg_afgroede, f_xferevafg_afgroede_areal, f_xferevafg_udb_ho_pro_mgd_pr_ha, f_xferevafg_enhed FROM tbl_xferev_afgroeder;
DROP TABLE tbl_xferev_afgroeder;
ALTER TABLE kv_ny_tbl_xferev_afgroeder RENAME TO tbl_xferev_afgroeder;
CREATE UNIQUE INDEX XPKtbl_xferev_afgroeder ON tbl_xferev_afgroeder (f_xferevafg_afgroede);
CREATE TABLE kv_ny_tbl_xferev_aktivstof (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevasf_sprojte_middel_navn VARCHAR(250) COLLATE NOCASE NOT NULL,
  f_xferevast_sprojte_middel_normnr INTEGER NOT NULL,
  f_xferevasf_sprojte_middel_mgd DOUBLE);
INSERT INTO kv_ny_tbl_xferev_aktivstof (f_xferevasf_sprojte_middel_navn, f_xferevast_sprojte_middel_normnr, f_xferevasf_sprojte_middel_mgd)
SELECT f_xferevasf_sprojte_middel_navn, f_xferevast_sprojte_middel_normnr, f_xferevasf_sprojte_middel_mgd FROM tbl_xferev_aktivstof;
DROP TABLE tbl_xferev_aktivstof;
ALTER TABLE kv_ny_tbl_xferev_aktivstof RENAME TO tbl_xferev_aktivstof;
CREATE UNIQUE INDEX XPKtbl_xferev_aktivstof ON tbl_xferev_aktivstof (f_xferevast_sprojte_middel_normnr);
CREATE TABLE kv_ny_tbl_xferev_areal_og_produktion (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevap_dyrket_areal DOUBLE,
  f_xferevap_ej_dyrket_areal DOUBLE,
  f_xferevap_forpagt_areal DOUBLE,
  f_xferevap_harmoni_areal DOUBLE);
INSERT INTO kv_ny_tbl_xferev_areal_og_produktion (f_xferevap_dyrket_areal, f_xferevap_ej_dyrket_areal, f_xferevap_forpagt_areal, f_xferevap_harmoni_areal)
SELECT f_xferevap_dyrket_areal, f_xferevap_ej_dyrket_areal, f_xferevap_forpagt_areal, f_xferevap_harmoni_areal FROM tbl_xferev_areal_og_produktion;
DROP TABLE tbl_xferev_areal_og_produktion;
ALTER TABLE kv_ny_tbl_xferev_areal_og_produktion RENAME TO tbl_xferev_areal_og_produktion;
CREATE TABLE kv_ny_tbl_xferev_behandlingsindex (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevbix_afgrode INTEGER NOT NULL,
  f_xferevbix_sort VARCHAR(250) COLLATE NOCASE,
  f_xferevbix_afgrode_areal DOUBLE,
  f_xferevbix_bix_ukrudt DOUBLE,
  f_xferevbix_bix_vaekstreg DOUBLE,
  f_xferevbix_bix_sygdomme DOUBLE,
  f_xferevbix_bix_skadedyr DOUBLE);
INSERT INTO kv_ny_tbl_xferev_behandlingsindex (f_xferevbix_afgrode, f_xferevbix_sort, f_xferevbix_afgrode_areal, f_xferevbix_bix_ukrudt, f_xferevbix_bix_vaekstreg, f_xferevbix_bix_sygdomme, f_xferevbix_bix_skadedyr)
SELECT f_xferevbix_afgrode, f_xferevbix_sort, f_xferevbix_afgrode_areal, f_xferevbix_bix_ukrudt, f_xferevbix_bix_vaekstreg, f_xferevbix_bix_sygdomme, f_xferevbix_bix_skadedyr FROM tbl_xferev_behandlingsindex;
DROP TABLE tbl_xferev_behandlingsindex;
ALTER TABLE kv_ny_tbl_xferev_behandlingsindex RENAME TO tbl_xferev_behandlingsindex;
CREATE TABLE kv_ny_tbl_xferev_besaetning (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevbes_husdyrart INTEGER NOT NULL,
  f_xferevbes_staldsystem INTEGER NOT NULL,
  f_xferevbes_antal_aarsdyr INTEGER,
  f_xferevbes_indgangs_vaegt DOUBLE,
  f_xferevbes_afgangs_vaegt DOUBLE,
  f_xferevbes_graespct_pr_husdyrh INTEGER);
INSERT INTO kv_ny_tbl_xferev_besaetning (f_xferevbes_husdyrart, f_xferevbes_staldsystem, f_xferevbes_antal_aarsdyr, f_xferevbes_indgangs_vaegt, f_xferevbes_afgangs_vaegt, f_xferevbes_graespct_pr_husdyrh)
SELECT f_xferevbes_husdyrart, f_xferevbes_staldsystem, f_xferevbes_antal_aarsdyr, f_xferevbes_indgangs_vaegt, f_xferevbes_afgangs_vaegt, f_xferevbes_graespct_pr_husdyrh FROM tbl_xferev_besaetning;
DROP TABLE tbl_xferev_besaetning;
ALTER TABLE kv_ny_tbl_xferev_besaetning RENAME TO tbl_xferev_besaetning;
CREATE UNIQUE INDEX XPKtbl_xferev_besaetning ON tbl_xferev_besaetning (f_xferevbes_husdyrart, f_xferevbes_staldsystem);
CREATE TABLE kv_ny_tbl_xferev_husdyrgdn_udbragt (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevhgu_id INTEGER NOT NULL,
  f_xferevhgu_type INTEGER NOT NULL,
  f_xferevhgu_kg_n INTEGER,
  f_xferevhgu_kg_p INTEGER,
  f_xferevhgu_kg_k INTEGER,
  f_xferevhgu_kg_mg INTEGER,
  f_xferevhgu_kg_s INTEGER);
INSERT INTO kv_ny_tbl_xferev_husdyrgdn_udbragt (f_xferevhgu_id, f_xferevhgu_type, f_xferevhgu_kg_n, f_xferevhgu_kg_p, f_xferevhgu_kg_k, f_xferevhgu_kg_mg, f_xferevhgu_kg_s)
SELECT f_xferevhgu_id, f_xferevhgu_type, f_xferevhgu_kg_n, f_xferevhgu_kg_p, f_xferevhgu_kg_k, f_xferevhgu_kg_mg, f_xferevhgu_kg_s FROM tbl_xferev_husdyrgdn_udbragt;
DROP TABLE tbl_xferev_husdyrgdn_udbragt;
ALTER TABLE kv_ny_tbl_xferev_husdyrgdn_udbragt RENAME TO tbl_xferev_husdyrgdn_udbragt;
CREATE UNIQUE INDEX XPKtbl_xferev_husdyrgdn_udbragt ON tbl_xferev_husdyrgdn_udbragt (f_xferevhgu_id, f_xferevhgu_type);
CREATE TABLE kv_ny_tbl_xferev_jordtype (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevjt_jordtype INTEGER NOT NULL,
  f_xferevjt_jordtype_areal DOUBLE);
INSERT INTO kv_ny_tbl_xferev_jordtype (f_xferevjt_jordtype, f_xferevjt_jordtype_areal)
SELECT f_xferevjt_jordtype, f_xferevjt_jordtype_areal FROM tbl_xferev_jordtype;
DROP TABLE tbl_xferev_jordtype;
ALTER TABLE kv_ny_tbl_xferev_jordtype RENAME TO tbl_xferev_jordtype;
CREATE UNIQUE INDEX XPKtbl_xferev_jordtype ON tbl_xferev_jordtype (f_xferevjt_jordtype);
CREATE TABLE kv_ny_tbl_xferev_koeb_og_beh_handelsg (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevkbh_id INTEGER NOT NULL,
  f_xferevkbh_hand_gdn_kg_n INTEGER,
  f_xferevkbh_hand_gdn_kg_p INTEGER,
  f_xferevkbh_hand_gdn_kg_k INTEGER,
  f_xferevkbh_hand_gdn_kg_mg INTEGER,
  f_xferevkbh_hand_gdn_kg_s INTEGER,
  f_xferevkbh_hand_gdn_kg_cu INTEGER,
  f_xferevkbh_hand_gdn_kg_zn INTEGER);
INSERT INTO kv_ny_tbl_xferev_koeb_og_beh_handelsg (f_xferevkbh_id, f_xferevkbh_hand_gdn_kg_n, f_xferevkbh_hand_gdn_kg_p, f_xferevkbh_hand_gdn_kg_k, f_xferevkbh_hand_gdn_kg_mg, f_xferevkbh_hand_gdn_kg_s, f_xferevkbh_hand_gdn_kg_cu, f_xferevkbh_hand_gdn_kg_zn)
SELECT f_xferevkbh_id, f_xferevkbh_hand_gdn_kg_n, f_xferevkbh_hand_gdn_kg_p, f_xferevkbh_hand_gdn_kg_k, f_xferevkbh_hand_gdn_kg_mg, f_xferevkbh_hand_gdn_kg_s, f_xferevkbh_hand_gdn_kg_cu, f_xferevkbh_hand_gdn_kg_zn FROM tbl_xferev_koeb_og_beh_handelsg;
DROP TABLE tbl_xferev_koeb_og_beh_handelsg;
ALTER TABLE kv_ny_tbl_xferev_koeb_og_beh_handelsg RENAME TO tbl_xferev_koeb_og_beh_handelsg;
CREATE UNIQUE INDEX XPKtbl_xferev_koeb_og_beh_handelsg ON tbl_xferev_koeb_og_beh_handelsg (f_xferevkbh_id);
CREATE TABLE kv_ny_tbl_xferev_koeb_og_beh_udsaed (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevkbu_udsaed_art INTEGER NOT NULL,
  f_xferevkbu_reg_udsaed_mgd_kg INTEGER);
INSERT INTO kv_ny_tbl_xferev_koeb_og_beh_udsaed (f_xferevkbu_udsaed_art, f_xferevkbu_reg_udsaed_mgd_kg)
SELECT f_xferevkbu_udsaed_art, f_xferevkbu_reg_udsaed_mgd_kg FROM tbl_xferev_koeb_og_beh_udsaed;
DROP TABLE tbl_xferev_koeb_og_beh_udsaed;
ALTER TABLE kv_ny_tbl_xferev_koeb_og_beh_udsaed RENAME TO tbl_xferev_koeb_og_beh_udsaed;
CREATE UNIQUE INDEX XPKtbl_xferev_koeb_og_beh_udsaed ON tbl_xferev_koeb_og_beh_udsaed (f_xferevkbu_udsaed_art);
CREATE TABLE kv_ny_tbl_xferev_koeb_org_goedn (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevkog_id INTEGER NOT NULL,
  f_xferevkog_type INTEGER NOT NULL,
  f_xferevkog_gdn_kg_n INTEGER,
  f_xferevkog_gdn_kg_p INTEGER,
  f_xferevkog_gdn_kg_k INTEGER,
  f_xferevkog_gdn_kg_mg INTEGER,
  f_xferevkog_gdn_kg_s INTEGER,
  f_xferevkog_gdn_kg_n_pr_de INTEGER);
INSERT INTO kv_ny_tbl_xferev_koeb_org_goedn (f_xferevkog_id, f_xferevkog_type, f_xferevkog_gdn_kg_n, f_xferevkog_gdn_kg_p, f_xferevkog_gdn_kg_k, f_xferevkog_gdn_kg_mg, f_xferevkog_gdn_kg_s, f_xferevkog_gdn_kg_n_pr_de)
SELECT f_xferevkog_id, f_xferevkog_type, f_xferevkog_gdn_kg_n, f_xferevkog_gdn_kg_p, f_xferevkog_gdn_kg_k, f_xferevkog_gdn_kg_mg, f_xferevkog_gdn_kg_s, f_xferevkog_gdn_kg_n_pr_de FROM tbl_xferev_koeb_org_goedn;
DROP TABLE tbl_xferev_koeb_org_goedn;
ALTER TABLE kv_ny_tbl_xferev_koeb_org_goedn RENAME TO tbl_xferev_koeb_org_goedn;
CREATE UNIQUE INDEX XPKtbl_xferev_koeb_org_goedn ON tbl_xferev_koeb_org_goedn (f_xferevkog_id, f_xferevkog_type);
CREATE TABLE kv_ny_tbl_xferev_kvaelstoffiksering (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevnfix_afgrode_n_fik INTEGER NOT NULL,
  f_xferevnfix_afg_areal_n_fik INTEGER,
  f_xferevnfix_udb_pro_n_fik_pr_ha INTEGER,
  f_xferevnfix_enhed INTEGER NOT NULL,
  f_xferevnfix_hang_n_fik_pr_ha INTEGER);
INSERT INTO kv_ny_tbl_xferev_kvaelstoffiksering (f_xferevnfix_afgrode_n_fik, f_xferevnfix_afg_areal_n_fik, f_xferevnfix_udb_pro_n_fik_pr_ha, f_xferevnfix_enhed, f_xferevnfix_hang_n_fik_pr_ha)
SELECT f_xferevnfix_afgrode_n_fik, f_xferevnfix_afg_areal_n_fik, f_xferevnfix_udb_pro_n_fik_pr_ha, f_xferevnfix_enhed, f_xferevnfix_hang_n_fik_pr_ha FROM tbl_xferev_kvaelstoffiksering;
DROP TABLE tbl_xferev_kvaelstoffiksering;
ALTER TABLE kv_ny_tbl_xferev_kvaelstoffiksering RENAME TO tbl_xferev_kvaelstoffiksering;
CREATE TABLE kv_ny_tbl_xferev_markvanding (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevmv_markvand_areal DOUBLE NOT NULL);
INSERT INTO kv_ny_tbl_xferev_markvanding (f_xferevmv_markvand_areal)
SELECT f_xferevmv_markvand_areal FROM tbl_xferev_markvanding;
DROP TABLE tbl_xferev_markvanding;
ALTER TABLE kv_ny_tbl_xferev_markvanding RENAME TO tbl_xferev_markvanding;
CREATE TABLE kv_ny_tbl_xferev_referencetal (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevref_pld_afg_fordeling DOUBLE,
  f_xferevref_gdn_norm_grp DOUBLE,
  f_xferevref_fjernet_halm_top DOUBLE,
  f_xferevref_areal DOUBLE);
INSERT INTO kv_ny_tbl_xferev_referencetal (f_xferevref_pld_afg_fordeling, f_xferevref_gdn_norm_grp, f_xferevref_fjernet_halm_top, f_xferevref_areal)
SELECT f_xferevref_pld_afg_fordeling, f_xferevref_gdn_norm_grp, f_xferevref_fjernet_halm_top, f_xferevref_areal FROM tbl_xferev_referencetal;
DROP TABLE tbl_xferev_referencetal;
ALTER TABLE kv_ny_tbl_xferev_referencetal RENAME TO tbl_xferev_referencetal;
CREATE TABLE kv_ny_tbl_xferev_salg_og_beh_org_goedn (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevsbog_id INTEGER NOT NULL,
  f_xferevsbog_type INTEGER NOT NULL,
  f_xferevsbog_kg_n INTEGER,
  f_xferevsbog_kg_p INTEGER,
  f_xferevsbog_kg_k INTEGER,
  f_xferevsbog_kg_mg INTEGER,
  f_xferevsbog_kg_s INTEGER,
  f_xferevsbog_kg_n_pr_de INTEGER);
INSERT INTO kv_ny_tbl_xferev_salg_og_beh_org_goedn (f_xferevsbog_id, f_xferevsbog_type, f_xferevsbog_kg_n, f_xferevsbog_kg_p, f_xferevsbog_kg_k, f_xferevsbog_kg_mg, f_xferevsbog_kg_s, f_xferevsbog_kg_n_pr_de)
SELECT f_xferevsbog_id, f_xferevsbog_type, f_xferevsbog_kg_n, f_xferevsbog_kg_p, f_xferevsbog_kg_k, f_xferevsbog_kg_mg, f_xferevsbog_kg_s, f_xferevsbog_kg_n_pr_de FROM tbl_xferev_salg_og_beh_org_goedn;
DROP TABLE tbl_xferev_salg_og_beh_org_goedn;
ALTER TABLE kv_ny_tbl_xferev_salg_og_beh_org_goedn RENAME TO tbl_xferev_salg_og_beh_org_goedn;
CREATE UNIQUE INDEX XPKtbl_xferev_salg_og_beh_org_goedn ON tbl_xferev_salg_og_beh_org_goedn (f_xferevsbog_id, f_xferevsbog_type);
