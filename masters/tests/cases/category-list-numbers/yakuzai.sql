INSERT INTO Ｐコード (ID, Ｐコード, 医事名称, 医事属性)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70)
SELECT i + 10, 5000 + i, '処置' || i, i % 6 FROM n;
INSERT INTO Ｐコード (ID, Ｐコード, 医事名称, 医事属性) VALUES
 (1, 1110, '初診', 1), (2, 2100, '内服', 3), (3, 9999, '不明', 7);
