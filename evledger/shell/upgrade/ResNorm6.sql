INSERT INTO tbl_xferev_norm_husdyrart (f_xferevnha_markid, f_xferevnha_evid)
VALUES (1101, 100000001);
INSERT INTO tbl_xferev_norm_husdyrart (f_xferevnha_markid, f_xferevnha_evid)
VALUES (1201, 100000002);
