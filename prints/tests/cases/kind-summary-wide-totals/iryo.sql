INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES ('青空クリニック', '青空医院');
INSERT INTO T_患者 (患者ID, 氏名, レセプト様式)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 137)
SELECT i, '患者' || i, CASE i % 4 WHEN 0 THEN 0 WHEN 1 THEN 2 WHEN 2 THEN 1 ELSE 4 END FROM n;
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 137)
SELECT i, 202404, 1 + i % 5, 8731 * 10 + i * 1013, i % 3 * 10, 2619 * 10 + i * 37 FROM n;
INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 137)
SELECT i, 202404, 1, 1210, 73, 1 FROM n;
