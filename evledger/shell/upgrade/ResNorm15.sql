INSERT INTO tbl_norm_diverse (f_div_beskrivelse, f_div_vaerdi)
SELECT 'tbl_norm_affald_opbevaring_l', '100000001'
WHERE NOT EXISTS (SELECT 1 FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'tbl_norm_affald_opbevaring_l');
INSERT INTO tbl_norm_diverse (f_div_beskrivelse, f_div_vaerdi)
SELECT 'tbl_norm_affald_opbevaring_v', '1000001'
WHERE NOT EXISTS (SELECT 1 FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'tbl_norm_affald_opbevaring_v');
INSERT INTO tbl_norm_diverse (f_div_beskrivelse, f_div_vaerdi)
SELECT 'tbl_norm_affald_bortskaffelse_l', '100000001'
WHERE NOT EXISTS (SELECT 1 FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'tbl_norm_affald_bortskaffelse_l');
INSERT INTO tbl_norm_diverse (f_div_beskrivelse, f_div_vaerdi)
SELECT 'tbl_norm_affald_bortskaffelse_v', '1000001'
WHERE NOT EXISTS (SELECT 1 FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'tbl_norm_affald_bortskaffelse_v');
