ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER;
INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES ('青空クリニック', '青空医院');
-- Ten municipalities of five lines each (heading, ◇国民保険◇, ≪一般≫,
-- 外来３割, 国民保険合計), the last of six (外来２割 too): 56 lines.
INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 本人家族区分, 年齢種別)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 11)
SELECT i, '患者' || i, '01' || (100000 + i), 2, 3, 1, 0 FROM n;
INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 本人家族区分, 年齢種別)
VALUES (12, '患者12', '01100011', 2, 2, 1, 0);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額)
SELECT 患者ID, 202404, 1, 1000, 0, 300 FROM T_患者;
