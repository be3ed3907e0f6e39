INSERT INTO Ｐコード (ID, Ｐコード, 医事名称) VALUES (1, 2100, '内服');
INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位) VALUES (1, 2100, 'ｶﾞｽﾀｰ錠', '錠'), (2, 2200, 'ﾛｷｿﾆﾝ', '錠');
INSERT INTO T_約束処方名 (ID, 約束処方名, 登録年月日, 最終利用日) VALUES
 (7, 'ｱｻﾉｸｽﾘ', '2023-04-01', '2023-12-20'), (3, 'ﾋﾙﾉｸｽﾘ', '2023-05-01', NULL);
INSERT INTO T_約束処方 (ID, 行, 薬剤ID, 数量)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 54)
SELECT 7, i, 1, 2 FROM n;
INSERT INTO T_約束処方 (ID, 行, 薬剤ID, 数量)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70)
SELECT 3, i, 2, 1.5 FROM n;
