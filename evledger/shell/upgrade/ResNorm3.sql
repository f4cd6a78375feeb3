INSERT INTO tbl_norm_affald_opbevaring (f_afo_id, f_afo_startdato, f_afo_niv_id, f_afo_tek_affald_type_id, f_afo_tek_affald_opbevar_id)
VALUES (100000001, '2000-01-01 00:00:00', 1, 100000003, 100000001);
INSERT INTO tbl_norm_affald_opbevaring (f_afo_id, f_afo_startdato, f_afo_niv_id, f_afo_tek_affald_type_id, f_afo_tek_affald_opbevar_id)
VALUES (100000002, '2000-01-01 00:00:00', 1, 100000002, 100000002);
