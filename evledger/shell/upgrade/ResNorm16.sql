DELETE FROM tbl_xferev_norm_goedningsnormgrp;
DELETE FROM tbl_xferev_norm_pltdirbekendtg;
DELETE FROM tbl_xferev_norm_sproejtemiddel;
DELETE FROM tbl_xferev_norm_staldsystem;
DELETE FROM tbl_norm_afgroeder WHERE f_afg_niv_id = 1;
@DEMO tbl_norm_afgroeder f_afg_id f_afg_startdato f_afg_slutdato f_afg_niv_id f_afg_afgroede f_afg_prodgrennr f_afg_enh_id
DELETE FROM tbl_norm_fodermiddel WHERE f_fdm_niv_id = 1;
@DEMO tbl_norm_fodermiddel f_fdm_id f_fdm_startdato f_fdm_slutdato f_fdm_niv_id f_fdm_fodermiddel f_fdm_toerstof_pct
DELETE FROM tbl_norm_handelsgoedning WHERE f_han_niv_id = 1;
@DEMO tbl_norm_handelsgoedning f_han_id f_han_startdato f_han_slutdato f_han_niv_id f_han_handelsgoedning f_han_n_pct f_han_p_pct f_han_k_pct
DELETE FROM tbl_norm_kommune WHERE f_kom_niv_id = 1;
@DEMO tbl_norm_kommune f_kom_id f_kom_startdato f_kom_slutdato f_kom_niv_id f_kom_kommune
DELETE FROM tbl_norm_sproejtemiddel WHERE f_spr_niv_id = 1;
@DEMO tbl_norm_sproejtemiddel f_spr_id f_spr_startdato f_spr_slutdato f_spr_niv_id f_spr_handelsnavn f_spr_enh_id
DELETE FROM tbl_norm_tekster WHERE f_tek_niv_id = 1;
@DEMO tbl_norm_tekster f_tek_id f_tek_startdato f_tek_slutdato f_tek_niv_id f_tek_teg_id f_tek_tekst
DELETE FROM tbl_norm_husdyrart_tbl_norm_staldsystem WHERE f_hsasta_niv_id = 1;
@DEMO tbl_norm_husdyrart_tbl_norm_staldsystem f_hsasta_startdato f_hsasta_niv_id f_hsasta_hsa_id f_hsasta_sta_id f_hsasta_kg_n_pr_DE_ab_lager
DELETE FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'STRUKTURVERSION';
ALTER TABLE tbl_xferev_norm_pltdirbekendtg ADD COLUMN f_xferevnpdb_ingen_beregnning INTEGER;
@DEMO tbl_xferev_norm_goedningsnormgrp f_xferevngn_markid f_xferevngn_evid
@DEMO tbl_xferev_norm_pltdirbekendtg f_xferevnpdb_markid BKG_NORMTID BKG_SLUTTID f_xferevnpdb_evid f_gna_startdato f_gna_slutdato f_xferevnpdb_ingen_beregnning
@DEMO tbl_xferev_norm_sproejtemiddel f_xferevnsm_markid f_xferevnsm_evid
@DEMO tbl_xferev_norm_staldsystem f_xferevnss_markid f_xferevnss_evid f_xferevnss_startdato f_xferevnss_slutdato
