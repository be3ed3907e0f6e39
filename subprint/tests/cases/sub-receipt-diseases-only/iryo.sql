ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER;
ALTER TABLE T_月次診療 ADD COLUMN 受給者番号 TEXT;
ALTER TABLE T_月次診療 ADD COLUMN 負担者番号 TEXT;
ALTER TABLE T_医療機関マスター ADD COLUMN 病床数 INTEGER;
INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 保険者番号, 保険者外来負担割合, レセプト様式, 本人家族区分) VALUES
 (1, '多病太郎', 'ｱ', '06130012', 3, 0, 1);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点) VALUES (1, 200804, 1, 1000);
WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 45)
INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日)
 SELECT 1, n, '病' || n, '2008-04-01', 0, NULL FROM d;
