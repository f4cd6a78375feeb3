CREATE TABLE tbl_xferev_norm_pltdirbekendtg (
  f_xferevnpdb_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevnpdb_markid INTEGER NOT NULL,
  BKG_NORMTID DATETIME NOT NULL,
  BKG_SLUTTID DATETIME NOT NULL,
  f_xferevnpdb_evid INTEGER NOT NULL,
  f_gna_startdato DATETIME NOT NULL,
  f_gna_slutdato DATETIME NOT NULL);
CREATE INDEX idx_xferevnpdb_markid ON tbl_xferev_norm_pltdirbekendtg (f_xferevnpdb_markid);
CREATE INDEX idx_xferevnpdb_normtid ON tbl_xferev_norm_pltdirbekendtg (BKG_NORMTID);
