INSERT INTO tbl_reftal_kons (f_rek_per_id, f_rek_areal_dyrket)
SELECT a.f_are_per_id, a.f_are_dyrket_ha FROM tbl_areal a
WHERE a.f_are_per_id IS NOT NULL
  AND a.f_are_id = (SELECT MIN(b.f_are_id) FROM tbl_areal b WHERE b.f_are_per_id = a.f_are_per_id)
  AND NOT EXISTS (SELECT 1 FROM tbl_reftal_kons r WHERE r.f_rek_per_id = a.f_are_per_id);
