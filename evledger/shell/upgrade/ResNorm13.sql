DROP TABLE tbl_xferev_norm_staldsystem;
CREATE TABLE tbl_xferev_norm_staldsystem (
  f_xferevnss_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevnss_markid INTEGER NOT NULL,
  f_xferevnss_evid INTEGER NOT NULL,
  f_xferevnss_startdato DATETIME,
  f_xferevnss_slutdato DATETIME);
CREATE UNIQUE INDEX idx_xferevnss_par ON tbl_xferev_norm_staldsystem (f_xferevnss_markid, f_xferevnss_evid, f_xferevnss_startdato);
CREATE INDEX idx_xferevnss_evid ON tbl_xferev_norm_staldsystem (f_xferevnss_evid);
@DEMO tbl_xferev_norm_staldsystem f_xferevnss_markid f_xferevnss_evid f_xferevnss_startdato f_xferevnss_slutdato
