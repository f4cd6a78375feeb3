UPDATE tbl_norm_udsaed SET f_uds_prodgrennr = 1 WHERE f_uds_id = 1;
UPDATE tbl_norm_udsaed SET f_uds_prodgrennr = 2 WHERE f_uds_id = 2;
