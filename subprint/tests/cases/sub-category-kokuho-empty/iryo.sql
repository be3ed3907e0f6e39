ALTER TABLE T_月次診療 ADD COLUMN 全額自己負担 INTEGER;
ALTER TABLE T_患者 ADD COLUMN 診療区分 INTEGER;
ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER;
INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES ('青空クリニック', '青空医院');
INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES (1, 138057, '青空市');
INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (1, '内科');
INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 本人家族区分, 診療区分) VALUES
  (1, '社保本人', '06131234', 0, 3, 1, 1),
  (2, '社保家族', '06131234', 1, 3, 2, 1);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額) VALUES
  (1, 202404, 2, 12340, 0, 3700),
  (2, 202404, 1, 5430, 0, 1630);
