ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER;
ALTER TABLE T_月次診療 ADD COLUMN 受給者番号 TEXT;
ALTER TABLE T_月次診療 ADD COLUMN 負担者番号 TEXT;
ALTER TABLE T_医療機関マスター ADD COLUMN 病床数 INTEGER;
INSERT INTO T_医療機関マスター (名称１, 名称２, 住所１, 県番号, 機関コード) VALUES ('青空医院', 'Velmora', '東京都千代田区', '13', '1234567');
INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 保険者番号, 保険者外来負担割合, レセプト様式, 本人家族区分) VALUES
 (1, '秋山一郎', 'ｱ', '06130012', 3, 0, 1);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点) VALUES (1, 200804, 5, 45670);
INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数) VALUES (1, 200804, 1, 4000, 4567, 40);
WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 40)
INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査)
 SELECT 1, 200804, 1, n, 4000, 0, 2, '処置' || n, 1, 1, 100 + n, 0 FROM d;
INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日) VALUES (1, 1, '感冒', '2008-04-01', 0, NULL);
