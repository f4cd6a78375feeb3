CREATE TABLE tbl_xferev_norm_enhed (
  f_xferevneh_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevneh_markid INTEGER NOT NULL,
  f_xferevneh_evid INTEGER NOT NULL);
CREATE UNIQUE INDEX idx_xferevneh_par ON tbl_xferev_norm_enhed (f_xferevneh_markid, f_xferevneh_evid);
CREATE INDEX idx_xferevneh_evid ON tbl_xferev_norm_enhed (f_xferevneh_evid);
CREATE TABLE tbl_xferev_norm_goedningsnormgrp (
  f_xferevngn_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevngn_markid INTEGER NOT NULL,
  f_xferevngn_evid INTEGER NOT NULL);
CREATE UNIQUE INDEX idx_xferevngn_par ON tbl_xferev_norm_goedningsnormgrp (f_xferevngn_markid, f_xferevngn_evid);
CREATE INDEX idx_xferevngn_evid ON tbl_xferev_norm_goedningsnormgrp (f_xferevngn_evid);
CREATE TABLE tbl_xferev_norm_husdyrart (
  f_xferevnha_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevnha_markid INTEGER NOT NULL,
  f_xferevnha_evid INTEGER NOT NULL);
CREATE UNIQUE INDEX idx_xferevnha_par ON tbl_xferev_norm_husdyrart (f_xferevnha_markid, f_xferevnha_evid);
CREATE INDEX idx_xferevnha_evid ON tbl_xferev_norm_husdyrart (f_xferevnha_evid);
CREATE TABLE tbl_xferev_norm_sproejtemiddel (
  f_xferevnsm_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevnsm_markid INTEGER NOT NULL,
  f_xferevnsm_evid INTEGER NOT NULL);
CREATE UNIQUE INDEX idx_xferevnsm_par ON tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid);
CREATE INDEX idx_xferevnsm_evid ON tbl_xferev_norm_sproejtemiddel (f_xferevnsm_evid);
CREATE TABLE tbl_xferev_norm_staldsystem (
  f_xferevnss_id INTEGER PRIMARY KEY AUTOINCREMENT,
  f_xferevnss_markid INTEGER NOT NULL,
  f_xferevnss_evid INTEGER NOT NULL);
CREATE UNIQUE INDEX idx_xferevnss_par ON tbl_xferev_norm_staldsystem (f_xferevnss_markid, f_xferevnss_evid);
CREATE INDEX idx_xferevnss_evid ON tbl_xferev_norm_staldsystem (f_xferevnss_evid);
