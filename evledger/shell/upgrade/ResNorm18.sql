CREATE TABLE tbl_norm_maaltal_glyphosatmidler (
  f_mgm_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_mgm_startdato DATETIME,
  f_mgm_slutdato DATETIME,
  f_mgm_maaltal DOUBLE);
@DEMO tbl_norm_maaltal_glyphosatmidler f_mgm_startdato f_mgm_slutdato f_mgm_maaltal
