CREATE TABLE tbl_udbr_husdyrgoedn_sum (
  f_uhs_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_uhs_per_id INTEGER,
  f_uhs_gdg_id INTEGER,
  f_uhs_udbragt_maengde_ton DOUBLE,
  f_uhs_kg_n INTEGER,
  f_uhs_kg_p INTEGER,
  f_uhs_kg_k INTEGER,
  f_uhs_kg_mg INTEGER,
  f_uhs_kg_s INTEGER,
  f_uhs_kg_cu INTEGER,
  f_uhs_kg_zn INTEGER,
  f_uhs_niveau INTEGER);
CREATE INDEX idx_uhs_per_id ON tbl_udbr_husdyrgoedn_sum (f_uhs_per_id);
CREATE INDEX idx_uhs_gdg_id ON tbl_udbr_husdyrgoedn_sum (f_uhs_gdg_id);
