INSERT INTO T_医療機関マスター (名称１) VALUES ('青空医院');
INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, レセプト様式) VALUES
 (1, '青木一郎', 'ｱｵｷ', 1, 0),
 (2, '伊藤二郎', 'ｲﾄｳ', 1, 0),
 (3, '上田三子', 'ｳｴﾀﾞ', 2, 0),
 (4, '江口四郎', 'ｴｸﾞﾁ', 1, 0),
 (5, '小川五子', 'ｵｶﾞﾜ', 2, 0),
 (6, '加藤六郎', 'ｶﾄｳ', 1, 0);
-- 1: no medical cost but a copay; 2: an ordinary month; 3: negative
-- copays; 4: copays all deducted (claim 0); 5: no row of the month;
-- 6: NULL amounts.
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 控除金額) VALUES
 (1, 202404, 0, 0, 500, 0),
 (2, 202404, 10000, 100, 2900, 0),
 (3, 202404, 3000, -100, -200, 0),
 (4, 202404, 4000, 0, 1200, 1200),
 (5, 202403, 5000, 0, 1500, 0),
 (6, 202404, NULL, NULL, NULL, NULL);
