INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名) VALUES (1, 2100, 'ﾅｲﾌｸ');
