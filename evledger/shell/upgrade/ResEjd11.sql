ALTER TABLE tbl_xferev_referencetal ADD COLUMN f_xferevref_termin INTEGER;
CREATE TABLE tbl_xferev_Glyphosat_og_Flyvhavre (
  f_xferevGF_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevGF_type INTEGER NOT NULL,
  f_xferevGF_Value DOUBLE);
ALTER TABLE tbl_xferev_koeb_org_goedn ADD COLUMN f_xferevkog_udnkrav DOUBLE;
ALTER TABLE tbl_xferev_koeb_org_goedn ADD COLUMN f_xferevkog_eftvirkkrav DOUBLE;
ALTER TABLE tbl_xferev_salg_og_beh_org_goedn ADD COLUMN f_xferevsbog_udnkrav DOUBLE;
ALTER TABLE tbl_xferev_salg_og_beh_org_goedn ADD COLUMN f_xferevsbog_eftvirkkrav DOUBLE;
