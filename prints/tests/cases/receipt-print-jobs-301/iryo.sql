WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 301)
INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式, 本人家族区分) SELECT n, '患者' || n, printf('ｱ%04d', n), 0, 1 FROM d;
WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 301)
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) SELECT n, 202404, 100 FROM d;
