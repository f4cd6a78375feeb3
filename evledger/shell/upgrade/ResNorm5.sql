INSERT INTO tbl_xferev_norm_enhed (f_xferevneh_markid, f_xferevneh_evid)
VALUES (1, 100000001);
INSERT INTO tbl_xferev_norm_enhed (f_xferevneh_markid, f_xferevneh_evid)
VALUES (2, 100000002);
INSERT INTO tbl_xferev_norm_enhed (f_xferevneh_markid, f_xferevneh_evid)
VALUES (3, 100000003);
