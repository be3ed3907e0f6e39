INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式) VALUES (1, '山田太郎', 'ﾔﾏﾀﾞﾀﾛｳ', 0);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) VALUES (1, 202404, 12340);
