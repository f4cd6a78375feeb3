DELETE FROM tbl_norm_afgroeder WHERE f_afg_niv_id = 1;
INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, f_afg_prodgrennr, f_afg_enh_id)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'Vårbyg', 101, 100000003);
INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, f_afg_prodgrennr, f_afg_enh_id)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Vinterhvede', 102, 100000003);
INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, f_afg_prodgrennr, f_afg_enh_id)
VALUES (100000003, '2000-01-01 00:00:00', 1, 'Kløvergræs', 150, 100000002);
DELETE FROM tbl_norm_afgroedeprodukter WHERE f_afp_niv_id = 1;
INSERT INTO tbl_norm_afgroedeprodukter (f_afp_id, f_afp_startdato, f_afp_niv_id, f_afp_afgroedeprodukt, f_afp_toerstofprocent)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'Bygkerne', 85.0);
INSERT INTO tbl_norm_afgroedeprodukter (f_afp_id, f_afp_startdato, f_afp_niv_id, f_afp_afgroedeprodukt, f_afp_toerstofprocent)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Halm', 85.0);
DELETE FROM tbl_norm_handelsgoedning WHERE f_han_niv_id = 1;
INSERT INTO tbl_norm_handelsgoedning (f_han_id, f_han_startdato, f_han_niv_id, f_han_handelsgoedning, f_han_n_pct, f_han_p_pct, f_han_k_pct)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'NPK 21-3-10', 21.0, 3.0, 10.0);
INSERT INTO tbl_norm_handelsgoedning (f_han_id, f_han_startdato, f_han_niv_id, f_han_handelsgoedning, f_han_n_pct, f_han_p_pct, f_han_k_pct)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Kalkammonsalpeter', 27.0, 0.0, 0.0);
DELETE FROM tbl_norm_sproejtemiddel WHERE f_spr_niv_id = 1;
INSERT INTO tbl_norm_sproejtemiddel (f_spr_id, f_spr_startdato, f_spr_niv_id, f_spr_handelsnavn, f_spr_enh_id)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'Roundup Bio', 100000001);
INSERT INTO tbl_norm_sproejtemiddel (f_spr_id, f_spr_startdato, f_spr_niv_id, f_spr_handelsnavn, f_spr_enh_id)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Tilt 250 EC', 100000001);
INSERT INTO tbl_norm_sproejtemiddel (f_spr_id, f_spr_startdato, f_spr_niv_id, f_spr_handelsnavn, f_spr_enh_id)
VALUES (100000003, '2000-01-01 00:00:00', 1, 'Flyvehavremiddel Æ', 100000001);
DELETE FROM tbl_norm_fodermiddel WHERE f_fdm_niv_id = 1;
INSERT INTO tbl_norm_fodermiddel (f_fdm_id, f_fdm_startdato, f_fdm_niv_id, f_fdm_fodermiddel, f_fdm_toerstof_pct)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'Byg', 85.0);
INSERT INTO tbl_norm_fodermiddel (f_fdm_id, f_fdm_startdato, f_fdm_niv_id, f_fdm_fodermiddel, f_fdm_toerstof_pct)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Sojaskrå', 88.0);
DELETE FROM tbl_norm_braendstofart WHERE f_brt_id < 100000000;
INSERT INTO tbl_norm_braendstofart (f_brt_id, f_brt_art)
VALUES (1, 'Fossil energi');
INSERT INTO tbl_norm_braendstofart (f_brt_id, f_brt_art)
VALUES (2, 'Biomasse');
DELETE FROM tbl_norm_braendstoftype WHERE f_bra_niv_id = 1;
INSERT INTO tbl_norm_braendstoftype (f_bra_id, f_bra_startdato, f_bra_niv_id, f_bra_braendstof, f_bra_brt_id, f_bra_omregningsfaktor)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'Dieselolie', 1, 35.9);
INSERT INTO tbl_norm_braendstoftype (f_bra_id, f_bra_startdato, f_bra_niv_id, f_bra_braendstof, f_bra_brt_id, f_bra_omregningsfaktor)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Halm', 2, 14.5);
DELETE FROM tbl_norm_kommune WHERE f_kom_niv_id = 1;
INSERT INTO tbl_norm_kommune (f_kom_id, f_kom_startdato, f_kom_niv_id, f_kom_kommune)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'Viborg');
INSERT INTO tbl_norm_kommune (f_kom_id, f_kom_startdato, f_kom_niv_id, f_kom_kommune)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Århus');
DELETE FROM tbl_norm_tekster WHERE f_tek_niv_id = 1;
INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_startdato, f_tek_niv_id, f_tek_teg_id, f_tek_tekst)
VALUES (100000001, '2000-01-01 00:00:00', 1, 2, 'Dybstrøelse');
INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_startdato, f_tek_niv_id, f_tek_teg_id, f_tek_tekst)
VALUES (100000002, '2000-01-01 00:00:00', 1, 2, 'Spalter');
INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_startdato, f_tek_niv_id, f_tek_teg_id, f_tek_tekst)
VALUES (100000003, '2000-01-01 00:00:00', 1, 5, 'Kommunal genbrugsplads');
DELETE FROM tbl_xferev_norm_sproejtemiddel;
INSERT INTO tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid)
VALUES (5001, 100000001);
INSERT INTO tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid)
VALUES (5002, 100000002);
INSERT INTO tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid)
VALUES (5003, 100000003);
