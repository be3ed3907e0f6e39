INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES (NULL, '青空医院');
INSERT INTO T_法別番号 (ID, 法別番号, 法別名)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 145)
SELECT i, (i - 1) % 99 + 1, '法' || i FROM n;
-- Number 0 is never listed.
INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (146, 0, 'ゼロ');
