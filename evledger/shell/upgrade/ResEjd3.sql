INSERT INTO tbl_reftal_kons (f_rek_per_id, f_rek_areal_dyrket)
SELECT DISTINCT a.f_are_per_id, r.f_rek_areal_dyrket
FROM tbl_areal a LEFT JOIN tbl_reftal_kons r ON r.f_rek_per_id = a.f_are_per_id
WHERE r.f_rek_id IS NULL AND a.f_are_per_id IS NOT NULL;
