INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, レセプト様式)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 36)
SELECT i, '患者' || i, 'ｶﾝｼﾞｬ' || printf('%02d', i), 1 + i % 2, i % 3 FROM n;
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 控除金額)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 36)
SELECT i, 202404, 1, i * 1000, 0, i * 100, 0 FROM n;
INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES ('青空クリニック', '青空医院');
