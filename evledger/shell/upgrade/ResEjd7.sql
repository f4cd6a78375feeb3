ALTER TABLE tbl_koeb_organisk_goedning_sum ADD COLUMN f_UdnKrav DOUBLE;
ALTER TABLE tbl_koeb_organisk_goedning_sum ADD COLUMN f_EftVirkKrav DOUBLE;
ALTER TABLE tbl_salg_beh_org_goedn_sum ADD COLUMN f_UdnKrav DOUBLE;
ALTER TABLE tbl_salg_beh_org_goedn_sum ADD COLUMN f_EftVirkKrav DOUBLE;
DROP INDEX XPKtbl_xferev_besaetning;
