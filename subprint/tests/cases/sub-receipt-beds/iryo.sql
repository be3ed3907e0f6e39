ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER;
ALTER TABLE T_月次診療 ADD COLUMN 受給者番号 TEXT;
ALTER TABLE T_月次診療 ADD COLUMN 負担者番号 TEXT;
ALTER TABLE T_医療機関マスター ADD COLUMN 病床数 INTEGER;
INSERT INTO T_医療機関マスター (名称１, 名称２, 住所１, 県番号, 機関コード) VALUES ('青空医院', 'Velmora診療所', '東京都千代田区', '13', '1234567');
INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 保険者番号, 保険者外来負担割合, レセプト様式, 本人家族区分) VALUES
 (1, '病床太郎', 'ｱ', '06130012', 3, 0, 1);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点) VALUES (1, 200804, 1, 3760);
INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数) VALUES
 (1, 200804, 1, 8030, 57, 1), (1, 200804, 1, 1111, 246, 1), (1, 200804, 2, 1210, 73, 1);
