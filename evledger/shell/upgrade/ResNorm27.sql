DELETE FROM tbl_norm_sproejtemiddel WHERE f_spr_id = 3 AND f_spr_niv_id = 1 AND f_spr_handelsnavn = 'Flyvehavremiddel Æ' AND f_spr_enh_id = 5;
INSERT INTO tbl_norm_sproejtemiddel (f_spr_id, f_spr_startdato, f_spr_niv_id, f_spr_handelsnavn, f_spr_enh_id)
VALUES (3, '2000-01-01 00:00:00', 1, 'Flyvehavremiddel Æ, ny', 5);
INSERT INTO tbl_norm_sproejtemiddel (f_spr_id, f_spr_startdato, f_spr_niv_id, f_spr_handelsnavn, f_spr_enh_id)
VALUES (4, '2000-01-01 00:00:00', 1, 'Kvikmiddel', 5);
INSERT INTO tbl_norm_staldsystem (f_sta_id, f_sta_startdato, f_sta_niv_id, f_sta_staldsystem, f_sta_n_virkning_aar1_pct, f_sta_n_virkning_aar2_pct)
VALUES (3, '2000-01-01 00:00:00', 1, 'Fast gulv, ajle', 35, 10);
INSERT INTO tbl_xferev_norm_staldsystem (f_xferevnss_markid, f_xferevnss_evid, f_xferevnss_startdato)
VALUES (13, 3, '2000-01-01 00:00:00');
INSERT INTO tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid)
VALUES (5004, 4);
DELETE FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'tbl_norm_sproejtemiddel_l';
INSERT INTO tbl_norm_diverse (f_div_beskrivelse, f_div_vaerdi)
VALUES ('tbl_norm_sproejtemiddel_l', '100000001');
DELETE FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'tbl_norm_staldsystem_l';
INSERT INTO tbl_norm_diverse (f_div_beskrivelse, f_div_vaerdi)
VALUES ('tbl_norm_staldsystem_l', '100000001');
