DELETE FROM tbl_norm_afgroeder WHERE f_afg_niv_id = 1;
@DEMO tbl_norm_afgroeder f_afg_id f_afg_startdato f_afg_slutdato f_afg_niv_id f_afg_afgroede f_afg_prodgrennr f_afg_enh_id
DELETE FROM tbl_norm_afgroedeprodukter WHERE f_afp_niv_id = 1;
@DEMO tbl_norm_afgroedeprodukter f_afp_id f_afp_startdato f_afp_slutdato f_afp_niv_id f_afp_afgroedeprodukt f_afp_toerstofprocent
DELETE FROM tbl_norm_handelsgoedning WHERE f_han_niv_id = 1;
@DEMO tbl_norm_handelsgoedning f_han_id f_han_startdato f_han_slutdato f_han_niv_id f_han_handelsgoedning f_han_n_pct f_han_p_pct f_han_k_pct
DELETE FROM tbl_norm_sproejtemiddel WHERE f_spr_niv_id = 1;
@DEMO tbl_norm_sproejtemiddel f_spr_id f_spr_startdato f_spr_slutdato f_spr_niv_id f_spr_handelsnavn f_spr_enh_id
DELETE FROM tbl_norm_fodermiddel WHERE f_fdm_niv_id = 1;
@DEMO tbl_norm_fodermiddel f_fdm_id f_fdm_startdato f_fdm_slutdato f_fdm_niv_id f_fdm_fodermiddel f_fdm_toerstof_pct
DELETE FROM tbl_norm_braendstofart WHERE f_brt_id < 100000000;
INSERT INTO tbl_norm_braendstofart (f_brt_id, f_brt_art)
VALUES (1, 'Fossil energi');
INSERT INTO tbl_norm_braendstofart (f_brt_id, f_brt_art)
VALUES (2, 'Biomasse');
DELETE FROM tbl_norm_braendstoftype WHERE f_bra_niv_id = 1;
@DEMO tbl_norm_braendstoftype f_bra_id f_bra_startdato f_bra_slutdato f_bra_niv_id f_bra_braendstof f_bra_brt_id f_bra_omregningsfaktor
DELETE FROM tbl_norm_kommune WHERE f_kom_niv_id = 1;
@DEMO tbl_norm_kommune f_kom_id f_kom_startdato f_kom_slutdato f_kom_niv_id f_kom_kommune
DELETE FROM tbl_norm_tekster WHERE f_tek_niv_id = 1;
@DEMO tbl_norm_tekster f_tek_id f_tek_startdato f_tek_slutdato f_tek_niv_id f_tek_teg_id f_tek_tekst
DELETE FROM tbl_xferev_norm_sproejtemiddel;
@DEMO tbl_xferev_norm_sproejtemiddel f_xferevnsm_markid f_xferevnsm_evid
