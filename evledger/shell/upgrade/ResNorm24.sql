DROP INDEX idx_hsasta_hsa_id;
CREATE INDEX idx_hsasta_hsa_id ON tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_hsa_id, f_hsasta_sta_id);
