DELETE FROM tbl_xferev_norm_goedningsnormgrp;
DELETE FROM tbl_xferev_norm_pltdirbekendtg;
DELETE FROM tbl_xferev_norm_sproejtemiddel;
DELETE FROM tbl_xferev_norm_staldsystem;
DELETE FROM tbl_norm_afgroeder WHERE f_afg_niv_id = 1;
INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, f_afg_prodgrennr, f_afg_enh_id)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'Vårbyg', 101, 100000003);
INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, f_afg_prodgrennr, f_afg_enh_id)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Vinterhvede', 102, 100000003);
INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, f_afg_prodgrennr, f_afg_enh_id)
VALUES (100000003, '2000-01-01 00:00:00', 1, 'Kløvergræs', 150, 100000002);
DELETE FROM tbl_norm_fodermiddel WHERE f_fdm_niv_id = 1;
INSERT INTO tbl_norm_fodermiddel (f_fdm_id, f_fdm_startdato, f_fdm_niv_id, f_fdm_fodermiddel, f_fdm_toerstof_pct)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'Byg', 85.0);
INSERT INTO tbl_norm_fodermiddel (f_fdm_id, f_fdm_startdato, f_fdm_niv_id, f_fdm_fodermiddel, f_fdm_toerstof_pct)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Sojaskrå', 88.0);
DELETE FROM tbl_norm_handelsgoedning WHERE f_han_niv_id = 1;
INSERT INTO tbl_norm_handelsgoedning (f_han_id, f_han_startdato, f_han_niv_id, f_han_handelsgoedning, f_han_n_pct, f_han_p_pct, f_han_k_pct)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'NPK 21-3-10', 21.0, 3.0, 10.0);
INSERT INTO tbl_norm_handelsgoedning (f_han_id, f_han_startdato, f_han_niv_id, f_han_handelsgoedning, f_han_n_pct, f_han_p_pct, f_han_k_pct)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Kalkammonsalpeter', 27.0, 0.0, 0.0);
DELETE FROM tbl_norm_kommune WHERE f_kom_niv_id = 1;
INSERT INTO tbl_norm_kommune (f_kom_id, f_kom_startdato, f_kom_niv_id, f_kom_kommune)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'Viborg');
INSERT INTO tbl_norm_kommune (f_kom_id, f_kom_startdato, f_kom_niv_id, f_kom_kommune)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Århus');
DELETE FROM tbl_norm_sproejtemiddel WHERE f_spr_niv_id = 1;
INSERT INTO tbl_norm_sproejtemiddel (f_spr_id, f_spr_startdato, f_spr_niv_id, f_spr_handelsnavn, f_spr_enh_id)
VALUES (100000001, '2000-01-01 00:00:00', 1, 'Roundup Bio', 100000001);
INSERT INTO tbl_norm_sproejtemiddel (f_spr_id, f_spr_startdato, f_spr_niv_id, f_spr_handelsnavn, f_spr_enh_id)
VALUES (100000002, '2000-01-01 00:00:00', 1, 'Tilt 250 EC', 100000001);
INSERT INTO tbl_norm_sproejtemiddel (f_spr_id, f_spr_startdato, f_spr_niv_id, f_spr_handelsnavn, f_spr_enh_id)
VALUES (100000003, '2000-01-01 00:00:00', 1, 'Flyvehavremiddel Æ', 100000001);
DELETE FROM tbl_norm_tekster WHERE f_tek_niv_id = 1;
INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_startdato, f_tek_niv_id, f_tek_teg_id, f_tek_tekst)
VALUES (100000001, '2000-01-01 00:00:00', 1, 2, 'Dybstrøelse');
INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_startdato, f_tek_niv_id, f_tek_teg_id, f_tek_tekst)
VALUES (100000002, '2000-01-01 00:00:00', 1, 2, 'Spalter');
INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_startdato, f_tek_niv_id, f_tek_teg_id, f_tek_tekst)
VALUES (100000003, '2000-01-01 00:00:00', 1, 5, 'Kommunal genbrugsplads');
DELETE FROM tbl_norm_husdyrart_tbl_norm_staldsystem WHERE f_hsasta_niv_id = 1;
INSERT INTO tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_startdato, f_hsasta_niv_id, f_hsasta_hsa_id, f_hsasta_sta_id, f_hsasta_kg_n_pr_DE_ab_lager)
VALUES ('2000-01-01 00:00:00', 1, 100000001, 100000001, 98.5);
INSERT INTO tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_startdato, f_hsasta_niv_id, f_hsasta_hsa_id, f_hsasta_sta_id, f_hsasta_kg_n_pr_DE_ab_lager)
VALUES ('2000-01-01 00:00:00', 1, 100000002, 100000002, 90.0);
DELETE FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'STRUKTURVERSION';
ALTER TABLE tbl_xferev_norm_pltdirbekendtg ADD COLUMN f_xferevnpdb_ingen_beregnning INTEGER;
INSERT INTO tbl_xferev_norm_goedningsnormgrp (f_xferevngn_markid, f_xferevngn_evid)
VALUES (1, 100000001);
INSERT INTO tbl_xferev_norm_pltdirbekendtg (f_xferevnpdb_markid, BKG_NORMTID, BKG_SLUTTID, f_xferevnpdb_evid, f_gna_startdato, f_gna_slutdato, f_xferevnpdb_ingen_beregnning)
VALUES (1, '2003-08-01 00:00:00', '2099-12-31 00:00:00', 100000001, '2000-01-01 00:00:00', '2099-12-31 00:00:00', 0);
INSERT INTO tbl_xferev_norm_pltdirbekendtg (f_xferevnpdb_markid, BKG_NORMTID, BKG_SLUTTID, f_xferevnpdb_evid, f_gna_startdato, f_gna_slutdato, f_xferevnpdb_ingen_beregnning)
VALUES (2, '2003-08-01 00:00:00', '2099-12-31 00:00:00', 100000002, '2000-01-01 00:00:00', '2099-12-31 00:00:00', 1);
INSERT INTO tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid)
VALUES (5001, 100000001);
INSERT INTO tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid)
VALUES (5002, 100000002);
INSERT INTO tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid)
VALUES (5003, 100000003);
INSERT INTO tbl_xferev_norm_staldsystem (f_xferevnss_markid, f_xferevnss_evid, f_xferevnss_startdato, f_xferevnss_slutdato)
VALUES (11, 100000001, '2000-01-01 00:00:00', NULL);
INSERT INTO tbl_xferev_norm_staldsystem (f_xferevnss_markid, f_xferevnss_evid, f_xferevnss_startdato, f_xferevnss_slutdato)
VALUES (12, 100000002, '2000-01-01 00:00:00', NULL);
