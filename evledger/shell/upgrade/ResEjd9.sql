ALTER TABLE tbl_pesticider_beh_index_detail DROP COLUMN f_pbd_behindex_kvik;
ALTER TABLE tbl_pesticider_beh_index_detail DROP COLUMN f_pbd_behindex_flyvehavre;
ALTER TABLE tbl_pesticider_beh_index_detail DROP COLUMN f_pbd_gns_behindex_bedrift;
ALTER TABLE tbl_pesticider_beh_index_detail DROP COLUMN f_pbd_referencetal_bedrift;
ALTER TABLE tbl_pesticider_beh_index_detail ADD COLUMN f_pbd_Maal_ukrudt DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_detail ADD COLUMN f_pbd_Maal_sygdomme DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_detail ADD COLUMN f_pbd_Maal_skadedyr DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_detail ADD COLUMN f_pbd_Maal_vaekstreg DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_sumBI_ukrudt DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_sumBI_sygdomme DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_sumBI_skadedyr DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_sumBI_vaekstreg DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_sumMaal_ukrudt DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_sumMaal_sygdomme DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_sumMaal_skadedyr DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_sumMaal_vaekstreg DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_BI_ialt_Bedrift DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_Maal_ialt_Bedrift DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_sumBI_incl_Kvik DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_sumMaal_incl_Kvik DOUBLE;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_BI_forhold_Maal DOUBLE;
ALTER TABLE tbl_xferev_kvaelstoffiksering ADD COLUMN f_xferevnfix_AntalGange INTEGER;
CREATE TABLE tbl_pesticider_beh_index_maaltal (
  f_pbd_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_pbd_per_id INTEGER NOT NULL,
  f_pbd_kvik_BI DOUBLE,
  f_pbd_kvik_Maal_id INTEGER,
  f_pbd_flyvehavremidler_BI DOUBLE);
