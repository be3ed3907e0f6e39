INSERT INTO Ｐコード (ID, Ｐコード, 医事名称) VALUES (1, 6000, '検査');
INSERT INTO T_セット検査名 (ID, Ｐコード, 検査名, 点数, 登録年月日, 最終利用日) VALUES
 (1, 6000, 'ﾕｳｶﾞﾀ', 1200, '2023-04-01', NULL), (2, 6999, 'ｱｻｶﾞﾀ', 300, '2023-04-02', '2023-11-30');
INSERT INTO T_セット検査 (ID, 行, 検査内容)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
SELECT 1, i, 'ｹﾝｻ' || printf('%02d', i) FROM n;
INSERT INTO T_セット検査 (ID, 行, 検査内容) VALUES (2, 1, 'AST'), (2, 2, 'ALT');
