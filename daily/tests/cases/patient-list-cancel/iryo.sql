INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES (NULL, '青空医院');
INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式, 本人家族区分)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 23)
SELECT i, '患者' || i, 'ｶﾝｼﾞｬ' || i, 2, 2 FROM n;
