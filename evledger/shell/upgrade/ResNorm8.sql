INSERT INTO tbl_xferev_norm_staldsystem (f_xferevnss_markid, f_xferevnss_evid)
VALUES (11, 100000001);
INSERT INTO tbl_xferev_norm_staldsystem (f_xferevnss_markid, f_xferevnss_evid)
VALUES (12, 100000002);
