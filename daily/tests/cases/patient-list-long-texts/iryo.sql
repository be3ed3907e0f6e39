-- The class and age-kind columns come with the program's schema upgrade;
-- the rows need them before it runs.
ALTER TABLE T_患者 ADD COLUMN 診療区分 INTEGER;
ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER;
INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES (NULL, '青空医院');
INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (1, '特定疾患療養管理指導対象慢性疾患');
INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 生年月日, 保険者番号, 保険者記号・番号, レセプト様式, 本人家族区分,
                   保険者外来負担割合, 診療区分, 年齢種別)
VALUES (1, '寿限無寿限無五劫の擦り切れ海砂利水魚の水', 'ｼﾞｭｹﾞﾑ', '1932-09-30', '06130011',
        '記号１２３・番号1234567890123456789012', 0, 1, 1, 1, 1);
