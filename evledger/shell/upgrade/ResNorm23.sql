CREATE TABLE kv_ny_tbl_norm_husdyrart_tbl_norm_staldsystem (
  f_hsasta_id INT NOT NULL PRIMARY KEY,
  f_hsasta_startdato DATETIME,
  f_hsasta_slutdato DATETIME,
  f_hsasta_niv_id INTEGER,
  f_hsasta_sta_id INTEGER,
  f_hsasta_hsa_id INTEGER,
  f_hsasta_kg_n_pr_DE_ab_lager DOUBLE,
  f_hsasta_kg_p_pr_DE_ab_lager DOUBLE,
  f_hsasta_kg_k_pr_DE_ab_lager DOUBLE,
  f_hsasta_kg_mg_pr_DE_ab_lager DOUBLE,
  f_hsasta_kg_s_pr_DE_ab_lager DOUBLE,
  f_hsasta_kg_cu_pr_DE_ab_lager DOUBLE,
  f_hsasta_kg_zn_pr_DE_ab_lager DOUBLE);
INSERT INTO kv_ny_tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_id, f_hsasta_startdato, f_hsasta_slutdato, f_hsasta_niv_id, f_hsasta_sta_id, f_hsasta_hsa_id, f_hsasta_kg_n_pr_DE_ab_lager, f_hsasta_kg_p_pr_DE_ab_lager, f_hsasta_kg_k_pr_DE_ab_lager, f_hsasta_kg_mg_pr_DE_ab_lager, f_hsasta_kg_s_pr_DE_ab_lager, f_hsasta_kg_cu_pr_DE_ab_lager, f_hsasta_kg_zn_pr_DE_ab_lager)
SELECT CASE WHEN f_hsasta_niv_id IS 1 THEN 0 ELSE 1000000 END + row_number() OVER (PARTITION BY f_hsasta_niv_id IS 1 ORDER BY rowid), f_hsasta_startdato, f_hsasta_slutdato, f_hsasta_niv_id, f_hsasta_sta_id, f_hsasta_hsa_id, f_hsasta_kg_n_pr_DE_ab_lager, f_hsasta_kg_p_pr_DE_ab_lager, f_hsasta_kg_k_pr_DE_ab_lager, f_hsasta_kg_mg_pr_DE_ab_lager, f_hsasta_kg_s_pr_DE_ab_lager, f_hsasta_kg_cu_pr_DE_ab_lager, f_hsasta_kg_zn_pr_DE_ab_lager
FROM tbl_norm_husdyrart_tbl_norm_staldsystem;
DROP TABLE tbl_norm_husdyrart_tbl_norm_staldsystem;
ALTER TABLE kv_ny_tbl_norm_husdyrart_tbl_norm_staldsystem RENAME TO tbl_norm_husdyrart_tbl_norm_staldsystem;
CREATE UNIQUE INDEX idx_hsasta_hsa_id ON tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_hsa_id, f_hsasta_sta_id);
