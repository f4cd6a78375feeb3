ALTER TABLE tbl_norm_afgroeder ADD COLUMN f_afg_BI_afgr BIT;
ALTER TABLE tbl_xferev_norm_husdyrart ADD COLUMN f_xferevnha_mark_staldsystem_id INTEGER;
ALTER TABLE tbl_xferev_norm_husdyrart ADD COLUMN f_xferevnha_ev_staldsystem_id INTEGER;
DROP INDEX idx_xferevnha_par;
CREATE UNIQUE INDEX idx_xferevnha_par ON tbl_xferev_norm_husdyrart (f_xferevnha_markid, f_xferevnha_evid, f_xferevnha_mark_staldsystem_id);
ALTER TABLE tbl_norm_kvaelstoffiks_afgr ADD COLUMN f_kva_fikseret_andel_pct_2 INTEGER;
CREATE TABLE tbl_norm_kvaelstoffiks_afgr_type (
  f_kvat_id INT NOT NULL PRIMARY KEY,
  f_kvat_navn VARCHAR(50) COLLATE NOCASE NOT NULL,
  f_kvat_k1 DOUBLE,
  f_kvat_k2 DOUBLE,
  f_kvat_k3 DOUBLE,
  f_kvat_k4 DOUBLE);
@DEMO tbl_norm_kvaelstoffiks_afgr_type f_kvat_id f_kvat_navn f_kvat_k1 f_kvat_k2 f_kvat_k3 f_kvat_k4
UPDATE tbl_norm_afgroeder SET f_afg_BI_afgr = 1 WHERE f_afg_niv_id = 1 AND f_afg_id IN (1, 2);
DELETE FROM tbl_norm_afgroeder WHERE f_afg_id = 3 AND f_afg_niv_id = 1 AND f_afg_afgroede = 'Kløvergræs' AND f_afg_prodgrennr = 150;
INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, f_afg_prodgrennr, f_afg_enh_id, f_afg_BI_afgr)
VALUES (3, '2000-01-01 00:00:00', 1, 'Kløvergræs med frø', 150, 7, 0);
INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, f_afg_prodgrennr, f_afg_enh_id, f_afg_BI_afgr)
VALUES (4, '2000-01-01 00:00:00', 1, 'Bygærthelsæd', 160, 7, 0);
INSERT INTO tbl_xferev_norm_husdyrart (f_xferevnha_markid, f_xferevnha_evid, f_xferevnha_mark_normtid, f_xferevnha_mark_staldsystem_id, f_xferevnha_ev_staldsystem_id)
VALUES (1, 1, '2000-01-01 00:00:00', 12, 2);
DELETE FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'tbl_norm_afgroeder_l';
INSERT INTO tbl_norm_diverse (f_div_beskrivelse, f_div_vaerdi)
VALUES ('tbl_norm_afgroeder_l', '100000001');
