ALTER TABLE tbl_besaetning_kons ADD COLUMN f_bek_vis_ikke_dialog INTEGER;
ALTER TABLE tbl_pesticider_beh_index_kons ADD COLUMN f_pbk_vis_ikke_dialog INTEGER;
