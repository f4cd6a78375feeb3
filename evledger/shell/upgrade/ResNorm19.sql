INSERT INTO tbl_norm_fodermiddel (f_fdm_id, f_fdm_startdato, f_fdm_niv_id, f_fdm_fodermiddel, f_fdm_toerstof_pct)
SELECT 3, '2000-01-01 00:00:00', 1, 'Hvede', 85.0
WHERE NOT EXISTS (SELECT 1 FROM tbl_norm_fodermiddel WHERE f_fdm_id = 3);
