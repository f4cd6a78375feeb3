UPDATE tbl_norm_kvaelstoffiks_afgr SET f_kva_prodgrennr = 150 WHERE f_kva_id = 1;
UPDATE tbl_norm_kvaelstoffiks_afgr SET f_kva_prodgrennr = 152 WHERE f_kva_id = 2;
UPDATE tbl_norm_kvaelstoffiks_afgr SET f_kva_prodgrennr = 160 WHERE f_kva_id = 3;
