ALTER TABLE tbl_norm_kvaelstoffiks_afgr ADD COLUMN f_kva_prodgrennr INTEGER;
ALTER TABLE tbl_norm_udsaed ADD COLUMN f_uds_prodgrennr INTEGER;
