UPDATE tbl_reftal_kons
SET f_rek_areal_dyrket = (SELECT a.f_are_dyrket_ha FROM tbl_areal a
  WHERE a.f_are_per_id = tbl_reftal_kons.f_rek_per_id ORDER BY a.f_are_id LIMIT 1)
WHERE EXISTS (SELECT 1 FROM tbl_areal a WHERE a.f_are_per_id = tbl_reftal_kons.f_rek_per_id);
