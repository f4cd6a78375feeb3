ALTER TABLE tbl_norm_afgroeder ADD COLUMN f_afg_maaltal_ukrudt DOUBLE;
ALTER TABLE tbl_norm_afgroeder ADD COLUMN f_afg_maaltal_sygdomme DOUBLE;
ALTER TABLE tbl_norm_afgroeder ADD COLUMN f_afg_maaltal_skadedyr DOUBLE;
ALTER TABLE tbl_norm_afgroeder ADD COLUMN f_afg_maaltal_vaekstreg DOUBLE;
