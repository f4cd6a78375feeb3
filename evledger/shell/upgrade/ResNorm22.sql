DROP TABLE IF EXISTS tbl_norm_fodermiddel_tmp;
CREATE TABLE tbl_norm_fodermiddel_tmp (
  f_fdm_id INT NOT NULL PRIMARY KEY,
  f_fdm_startdato DATETIME,
  f_fdm_slutdato DATETIME,
  f_fdm_niv_id INTEGER,
  f_fdm_fodermiddel VARCHAR(50) COLLATE NOCASE,
  f_fdm_fodermiddelkode INTEGER,
  f_fdm_partinr INTEGER,
  f_fdm_gruppenr INTEGER,
  f_fdm_toerstof_pct DOUBLE,
  f_fdm_kg_ts_pr_fe DOUBLE,
  f_fdm_protein_gr_pr_kg_ts DOUBLE,
  f_fdm_gr_p_pr_kg_ts DOUBLE,
  f_fdm_gr_k_pr_kg_ts DOUBLE,
  f_fdm_gr_mg_pr_kg_ts DOUBLE,
  f_fdm_gr_s_pr_kg_ts DOUBLE,
  f_fdm_mg_cu_pr_kg_ts DOUBLE,
  f_fdm_mg_zn_pr_kg_ts DOUBLE);
ALTER TABLE tbl_norm_fodermiddel_tmp ADD COLUMN f_fdm_kilde VARCHAR(8) COLLATE NOCASE;
DROP TABLE tbl_norm_fodermiddel_tmp;
