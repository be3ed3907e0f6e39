INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (1, 0, 'ゼロ');
