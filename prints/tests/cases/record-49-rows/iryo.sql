INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES ('青空医院', '青空医院');
INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 生年月日, レセプト様式) VALUES (1, '青木一郎', 'ｱｵｷ ｲﾁﾛｳ', 1, '1950-03-04', 0);
INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 生年月日, レセプト様式) VALUES (2, '伊藤花子', 'ｲﾄｳ ﾊﾅｺ', 2, '2020-01-05', 0);
INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (1, 202404);
INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (2, 202404);
INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, 診療行為名, 点数, セット検査)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 49)
SELECT 1, 202404, (i - 1) / 7 + 1, (i - 1) % 7 + 1, 1200, 0, 0, 1, 2, 1, '処置' || printf('%02d', i), 10 + i % 3, 0 FROM n;
INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, 診療行為名, 点数, セット検査)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
SELECT 2, 202404, (i - 1) / 7 + 1, (i - 1) % 7 + 1, 1200, 0, 0, 1, 2, 1, '検査' || printf('%02d', i), 10 + i % 3, 0 FROM n;
