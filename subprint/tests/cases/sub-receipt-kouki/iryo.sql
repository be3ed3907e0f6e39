ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER;
ALTER TABLE T_月次診療 ADD COLUMN 受給者番号 TEXT;
ALTER TABLE T_月次診療 ADD COLUMN 負担者番号 TEXT;
ALTER TABLE T_医療機関マスター ADD COLUMN 病床数 INTEGER;
INSERT INTO T_医療機関マスター (名称１, 名称２, 住所１, 県番号, 機関コード, 病床数) VALUES ('青空医院', '内科', '東京都千代田区', '13', '1234567', 7);
INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 生年月日, 保険者番号, 保険者外来負担割合, レセプト様式, 本人家族区分, 年齢種別) VALUES
 (1, '後期一郎', 'ｱ', 1, '1930-01-05', '39131234', 1, 4, 1, 2),
 (2, '老人二郎', 'ｲ', 1, '1932-11-20', '27131234', 3, 4, 1, 2);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, レセプト発行済) VALUES (1, 200804, 2, 1500, 0), (2, 200804, 1, 800, 1);
