ALTER TABLE T_月次診療 ADD COLUMN 全額自己負担 INTEGER;
ALTER TABLE T_患者 ADD COLUMN 診療区分 INTEGER;
ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER;
INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES (1, 138057, '青空市');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
INSERT INTO T_診療区分 (診療ID, 診療区分名) SELECT i, '区分' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 診療区分, 年齢種別, 公費①法別番号)
  SELECT i, 'p' || i, '138057', 2, 3, i, 0, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額)
  SELECT i, 202404, 1, 1000, 0, 300 FROM n;
