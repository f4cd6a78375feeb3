CREATE TABLE tbl_xferev_afgroeder (
  f_xferevafg_afgroede INTEGER NOT NULL,
  f_xferevafg_afgroede_areal DOUBLE,
  f_xferevafg_udb_ho_pro_mgd_pr_ha DOUBLE,
  f_xferevafg_enhed INTEGER NOT NULL);
CREATE UNIQUE INDEX XPKtbl_xferev_afgroeder ON tbl_xferev_afgroeder (f_xferevafg_afgroede);
CREATE TABLE tbl_xferev_aktivstof (
  f_xferevasf_sprojte_middel_navn VARCHAR(250) COLLATE NOCASE NOT NULL,
  f_xferevast_sprojte_middel_normnr INTEGER NOT NULL,
  f_xferevasf_sprojte_middel_mgd DOUBLE);
CREATE UNIQUE INDEX XPKtbl_xferev_aktivstof ON tbl_xferev_aktivstof (f_xferevast_sprojte_middel_normnr);
CREATE TABLE tbl_xferev_areal_og_produktion (
  f_xferevap_dyrket_areal DOUBLE,
  f_xferevap_ej_dyrket_areal DOUBLE,
  f_xferevap_forpagt_areal DOUBLE,
  f_xferevap_harmoni_areal DOUBLE);
CREATE TABLE tbl_xferev_behandlingsindex (
  f_xferevbix_afgrode INTEGER NOT NULL,
  f_xferevbix_sort VARCHAR(250) COLLATE NOCASE,
  f_xferevbix_afgrode_areal DOUBLE,
  f_xferevbix_bix_ukrudt DOUBLE,
  f_xferevbix_bix_vaekstreg DOUBLE,
  f_xferevbix_bix_sygdomme DOUBLE,
  f_xferevbix_bix_skadedyr DOUBLE);
CREATE TABLE tbl_xferev_besaetning (
  f_xferevbes_husdyrart INTEGER NOT NULL,
  f_xferevbes_staldsystem INTEGER NOT NULL,
  f_xferevbes_antal_aarsdyr INTEGER,
  f_xferevbes_indgangs_vaegt DOUBLE,
  f_xferevbes_afgangs_vaegt DOUBLE,
  f_xferevbes_graespct_pr_husdyrh INTEGER);
CREATE UNIQUE INDEX XPKtbl_xferev_besaetning ON tbl_xferev_besaetning (f_xferevbes_husdyrart, f_xferevbes_staldsystem);
CREATE TABLE tbl_xferev_husdyrgdn_udbragt (
  f_xferevhgu_id INTEGER NOT NULL,
  f_xferevhgu_type INTEGER NOT NULL,
  f_xferevhgu_kg_n INTEGER,
  f_xferevhgu_kg_p INTEGER,
  f_xferevhgu_kg_k INTEGER,
  f_xferevhgu_kg_mg INTEGER,
  f_xferevhgu_kg_s INTEGER);
CREATE UNIQUE INDEX XPKtbl_xferev_husdyrgdn_udbragt ON tbl_xferev_husdyrgdn_udbragt (f_xferevhgu_id, f_xferevhgu_type);
CREATE TABLE tbl_xferev_jordtype (
  f_xferevjt_jordtype INTEGER NOT NULL,
  f_xferevjt_jordtype_areal DOUBLE);
CREATE UNIQUE INDEX XPKtbl_xferev_jordtype ON tbl_xferev_jordtype (f_xferevjt_jordtype);
CREATE TABLE tbl_xferev_koeb_og_beh_handelsg (
  f_xferevkbh_id INTEGER NOT NULL,
  f_xferevkbh_hand_gdn_kg_n INTEGER,
  f_xferevkbh_hand_gdn_kg_p INTEGER,
  f_xferevkbh_hand_gdn_kg_k INTEGER,
  f_xferevkbh_hand_gdn_kg_mg INTEGER,
  f_xferevkbh_hand_gdn_kg_s INTEGER,
  f_xferevkbh_hand_gdn_kg_cu INTEGER,
  f_xferevkbh_hand_gdn_kg_zn INTEGER);
CREATE UNIQUE INDEX XPKtbl_xferev_koeb_og_beh_handelsg ON tbl_xferev_koeb_og_beh_handelsg (f_xferevkbh_id);
CREATE TABLE tbl_xferev_koeb_og_beh_udsaed (
  f_xferevkbu_udsaed_art INTEGER NOT NULL,
  f_xferevkbu_reg_udsaed_mgd_kg INTEGER);
CREATE UNIQUE INDEX XPKtbl_xferev_koeb_og_beh_udsaed ON tbl_xferev_koeb_og_beh_udsaed (f_xferevkbu_udsaed_art);
CREATE TABLE tbl_xferev_koeb_org_goedn (
  f_xferevkog_id INTEGER NOT NULL,
  f_xferevkog_type INTEGER NOT NULL,
  f_xferevkog_gdn_kg_n INTEGER,
  f_xferevkog_gdn_kg_p INTEGER,
  f_xferevkog_gdn_kg_k INTEGER,
  f_xferevkog_gdn_kg_mg INTEGER,
  f_xferevkog_gdn_kg_s INTEGER,
  f_xferevkog_gdn_kg_n_pr_de INTEGER);
CREATE UNIQUE INDEX XPKtbl_xferev_koeb_org_goedn ON tbl_xferev_koeb_org_goedn (f_xferevkog_id, f_xferevkog_type);
CREATE TABLE tbl_xferev_kvaelstoffiksering (
  f_xferevnfix_afgrode_n_fik INTEGER NOT NULL,
  f_xferevnfix_afg_areal_n_fik INTEGER,
  f_xferevnfix_udb_pro_n_fik_pr_ha INTEGER,
  f_xferevnfix_enhed INTEGER NOT NULL,
  f_xferevnfix_hang_n_fik_pr_ha INTEGER);
CREATE TABLE tbl_xferev_markvanding (
  f_xferevmv_markvand_areal DOUBLE NOT NULL);
CREATE TABLE tbl_xferev_referencetal (
  f_xferevref_pld_afg_fordeling DOUBLE,
  f_xferevref_gdn_norm_grp DOUBLE,
  f_xferevref_fjernet_halm_top DOUBLE,
  f_xferevref_areal DOUBLE);
CREATE TABLE tbl_xferev_salg_og_beh_org_goedn (
  f_xferevsbog_id INTEGER NOT NULL,
  f_xferevsbog_type INTEGER NOT NULL,
  f_xferevsbog_kg_n INTEGER,
  f_xferevsbog_kg_p INTEGER,
  f_xferevsbog_kg_k INTEGER,
  f_xferevsbog_kg_mg INTEGER,
  f_xferevsbog_kg_s INTEGER,
  f_xferevsbog_kg_n_pr_de INTEGER);
CREATE UNIQUE INDEX XPKtbl_xferev_salg_og_beh_org_goedn ON tbl_xferev_salg_og_beh_org_goedn (f_xferevsbog_id, f_xferevsbog_type);
