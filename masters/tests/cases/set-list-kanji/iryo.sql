INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES (NULL, '青空医院');
