-- Tables of YakuzaiData.Mdb as the file is shipped.
-- Dates are stored as text 'YYYY-MM-DD'.

CREATE TABLE T_薬剤 (
  ID INTEGER,
  Ｐコード INTEGER,
  薬剤名 TEXT,
  単位 TEXT,
  点数・薬価 REAL,
  計算区分 INTEGER,
  使用区分 INTEGER,
  明細区分 INTEGER,
  点麻区分 INTEGER,
  診療日数 INTEGER,
  プリセット REAL,
  修正年月日 TEXT,
  最終使用日 TEXT,
  重量 REAL,
  診療区分 INTEGER
);
CREATE INDEX IX_薬剤_ID ON T_薬剤 (ID);
CREATE INDEX IX_薬剤_Ｐコード ON T_薬剤 (Ｐコード);

CREATE TABLE Ｐコード (
  ID INTEGER,
  Ｐコード INTEGER,
  医事名称 TEXT,
  医事属性 INTEGER
);

CREATE TABLE T_約束処方名 (
  ID INTEGER,
  約束処方名 TEXT,
  登録年月日 TEXT,
  最終利用日 TEXT
);

CREATE TABLE T_約束処方 (
  ID INTEGER,
  行 INTEGER,
  薬剤ID INTEGER,
  数量 REAL
);

CREATE TABLE T_セット検査名 (
  ID INTEGER,
  Ｐコード INTEGER,
  検査名 TEXT,
  点数 INTEGER,
  登録年月日 TEXT,
  最終利用日 TEXT
);

CREATE TABLE T_セット検査 (
  ID INTEGER,
  行 INTEGER,
  検査内容 TEXT
);
