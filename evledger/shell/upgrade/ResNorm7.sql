INSERT INTO tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid)
VALUES (5001, 100000001);
INSERT INTO tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid)
VALUES (5002, 100000002);
INSERT INTO tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid)
VALUES (5003, 100000003);
