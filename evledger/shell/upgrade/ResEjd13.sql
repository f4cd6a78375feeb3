ALTER TABLE tbl_salg_beh_org_goedn_kons ADD COLUMN f_sok_de_start_beh DOUBLE;
ALTER TABLE tbl_salg_beh_org_goedn_kons ADD COLUMN f_sok_de_slut_beh DOUBLE;
ALTER TABLE tbl_kvaelstoffiksering_detail ADD COLUMN f_kvd_jordtype_id INTEGER;
ALTER TABLE tbl_kvaelstoffiksering_detail ADD COLUMN f_kvd_n_goedsk_kg_n_pr_ha_husd INTEGER;
ALTER TABLE tbl_kvaelstoffiksering_detail ADD COLUMN f_kvd_udbytteenhed_id INTEGER;
ALTER TABLE tbl_xferev_kvaelstoffiksering ADD COLUMN f_xferevnfix_jordtype INTEGER;
ALTER TABLE tbl_xferev_kvaelstoffiksering ADD COLUMN f_xferevnfix_n_goedsk_husdyr DOUBLE;
ALTER TABLE tbl_udbr_husdyrgoedn_kons ADD COLUMN f_uhk_udn_krav_husdyrgdn DOUBLE;
ALTER TABLE tbl_udbr_husdyrgoedn_kons ADD COLUMN f_uhk_udn_krav_anden_org_gdn DOUBLE;
ALTER TABLE tbl_udbr_husdyrgoedn_kons ADD COLUMN f_uhk_vis_ikke_dialog INTEGER;
CREATE TABLE kv_ny_tbl_xferev_besaetning (
  f_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevbes_husdyrart INTEGER NOT NULL,
  f_xferevbes_staldsystem INTEGER NOT NULL,
  f_xferevbes_antal_aarsdyr DOUBLE,
  f_xferevbes_indgangs_vaegt DOUBLE,
  f_xferevbes_afgangs_vaegt DOUBLE,
  f_xferevbes_graespct_pr_husdyrh INTEGER,
  f_xferevbes_antal_de DOUBLE,
  f_xferevbes_prod_parm INTEGER);
INSERT INTO kv_ny_tbl_xferev_besaetning (f_id, f_xferevbes_husdyrart, f_xferevbes_staldsystem, f_xferevbes_antal_aarsdyr, f_xferevbes_indgangs_vaegt, f_xferevbes_afgangs_vaegt, f_xferevbes_graespct_pr_husdyrh)
SELECT f_id, f_xferevbes_husdyrart, f_xferevbes_staldsystem, f_xferevbes_antal_aarsdyr, f_xferevbes_indgangs_vaegt, f_xferevbes_afgangs_vaegt, f_xferevbes_graespct_pr_husdyrh FROM tbl_xferev_besaetning;
DROP TABLE tbl_xferev_besaetning;
ALTER TABLE kv_ny_tbl_xferev_besaetning RENAME TO tbl_xferev_besaetning;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_gr_n_pr_kg_vare DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_gr_p_pr_kg_vare DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_gr_k_pr_kg_vare DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_gr_mg_pr_kg_vare DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_gr_s_pr_kg_vare DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_gr_cu_pr_kg_vare DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_gr_zn_pr_kg_vare DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_procent_af_vare_n DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_procent_af_vare_p DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_procent_af_vare_k DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_procent_af_vare_mg DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_procent_af_vare_s DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_procent_af_vare_cu DOUBLE;
ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_procent_af_vare_zn DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_gr_n_pr_kg_vare DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_gr_p_pr_kg_vare DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_gr_k_pr_kg_vare DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_gr_mg_pr_kg_vare DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_gr_s_pr_kg_vare DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_mg_cu_pr_kg_vare DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_mg_zn_pr_kg_vare DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_procent_af_vare_n DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_procent_af_vare_p DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_procent_af_vare_k DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_procent_af_vare_mg DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_procent_af_vare_s DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_procent_af_vare_cu DOUBLE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_procent_af_vare_zn DOUBLE;
ALTER TABLE tbl_medlem ADD COLUMN f_med_nr VARCHAR(20) COLLATE NOCASE;
