CREATE TABLE tbl_norm_affald_bortskaffelse (
  f_afb_id INT NOT NULL PRIMARY KEY,
  f_afb_startdato DATETIME,
  f_afb_slutdato DATETIME,
  f_afb_niv_id INTEGER,
  f_afb_tek_affald_type_id INTEGER,
  f_afb_tek_affald_bortskaf_id INTEGER);
CREATE INDEX idx_afb_niv_id ON tbl_norm_affald_bortskaffelse (f_afb_niv_id);
CREATE INDEX idx_afb_tek_affald_type_id ON tbl_norm_affald_bortskaffelse (f_afb_tek_affald_type_id);
CREATE INDEX idx_afb_tek_affald_bortskaf_id ON tbl_norm_affald_bortskaffelse (f_afb_tek_affald_bortskaf_id);
CREATE TABLE tbl_norm_affald_opbevaring (
  f_afo_id INT NOT NULL PRIMARY KEY,
  f_afo_startdato DATETIME,
  f_afo_slutdato DATETIME,
  f_afo_niv_id INTEGER,
  f_afo_tek_affald_type_id INTEGER,
  f_afo_tek_affald_opbevar_id INTEGER);
CREATE INDEX idx_afo_niv_id ON tbl_norm_affald_opbevaring (f_afo_niv_id);
CREATE INDEX idx_afo_tek_affald_type_id ON tbl_norm_affald_opbevaring (f_afo_tek_affald_type_id);
CREATE INDEX idx_afo_tek_affald_opbevar_id ON tbl_norm_affald_opbevaring (f_afo_tek_affald_opbevar_id);
