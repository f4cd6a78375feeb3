INSERT INTO tbl_norm_affald_bortskaffelse (f_afb_id, f_afb_startdato, f_afb_niv_id, f_afb_tek_affald_type_id, f_afb_tek_affald_bortskaf_id)
VALUES (100000001, '2000-01-01 00:00:00', 1, 100000003, 100000001);
INSERT INTO tbl_norm_affald_bortskaffelse (f_afb_id, f_afb_startdato, f_afb_niv_id, f_afb_tek_affald_type_id, f_afb_tek_affald_bortskaf_id)
VALUES (100000002, '2000-01-01 00:00:00', 1, 100000003, 100000002);
INSERT INTO tbl_norm_affald_bortskaffelse (f_afb_id, f_afb_startdato, f_afb_niv_id, f_afb_tek_affald_type_id, f_afb_tek_affald_bortskaf_id)
VALUES (100000003, '2000-01-01 00:00:00', 1, 100000002, 100000001);
