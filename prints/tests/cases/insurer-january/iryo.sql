ALTER TABLE T_月次診療 ADD COLUMN 全額自己負担 INTEGER;
ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER;
INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES ('青空クリニック', '青空医院');
INSERT INTO T_患者 (患者ID, 氏名, レセプト様式, 本人家族区分, 年齢種別) VALUES (1, '社保', 0, 1, 0);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 全額自己負担) VALUES
  (1, 202101, 1, 1000, 0, 300, 0);
