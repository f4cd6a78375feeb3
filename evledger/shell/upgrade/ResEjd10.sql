ALTER TABLE tbl_koeb_beh_foder_halm_detail ADD COLUMN f_kfd_ukendt_foderblanding VARCHAR(150) COLLATE NOCASE;
ALTER TABLE tbl_koeb_beh_grovfoder_detail ADD COLUMN f_kgd_ukendt_foderblanding VARCHAR(150) COLLATE NOCASE;
ALTER TABLE tbl_foder_opfodret_detail ADD COLUMN f_fod_ukendt_foderblanding VARCHAR(150) COLLATE NOCASE;
ALTER TABLE tbl_grovfoder_opfodret_detail ADD COLUMN f_god_ukendt_foderblanding VARCHAR(150) COLLATE NOCASE;
