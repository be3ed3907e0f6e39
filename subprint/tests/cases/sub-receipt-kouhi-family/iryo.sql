ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER;
ALTER TABLE T_月次診療 ADD COLUMN 受給者番号 TEXT;
ALTER TABLE T_月次診療 ADD COLUMN 負担者番号 TEXT;
ALTER TABLE T_医療機関マスター ADD COLUMN 病床数 INTEGER;
INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式, 本人家族区分, 保険者外来負担割合, 年齢種別, 公費①負担番号, 公費①受給番号, 公費①法別番号) VALUES
 (1, '公費花子', 'ｺｳﾋ', 9, 2, 1, 1, '12123456$', '1234567$', 12);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額) VALUES (1, 200804, 4, 12340, 500);
