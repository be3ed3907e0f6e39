INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES ('青空クリニック', '青空医院');
INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (7, '労災'), (1, '一般'), (3, '生活保護');
