ALTER TABLE tbl_reftal_kons ADD COLUMN f_rek_staldlagertab DOUBLE;
ALTER TABLE tbl_reftal_kons ADD COLUMN f_rek_marktab_indk_husdyr DOUBLE;
ALTER TABLE tbl_reftal_kons ADD COLUMN f_ref_marktab_indk_org DOUBLE;
ALTER TABLE tbl_reftal_kons ADD COLUMN f_rek_marktab_solgt_husdyr DOUBLE;
ALTER TABLE tbl_reftal_kons ADD COLUMN f_rek_antal_de_besaet DOUBLE;
ALTER TABLE tbl_reftal_kons ADD COLUMN f_rek_areal_dyrket DOUBLE;
ALTER TABLE tbl_reftal_kons ADD COLUMN f_rek_n_overskud_saedskifte DOUBLE;
