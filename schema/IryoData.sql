-- Tables of IryoData.Mdb as the file is shipped.
-- Dates are stored as text 'YYYY-MM-DD'; Yes/No columns as 0/1.
-- Columns and tables that the programs' own upgrade adds are not here.

CREATE TABLE T_患者 (
  患者ID INTEGER,
  氏名 TEXT,
  フリカナ TEXT,
  性別 INTEGER,
  生年月日 TEXT,
  保険者番号 TEXT,
  保険者記号・番号 TEXT,
  保険者外来負担割合 INTEGER,
  保険者入院負担割合 INTEGER,
  保険者有効期限 TEXT,
  保険者法別番号 INTEGER,
  市町村負担番号 TEXT,
  市町村受給番号 TEXT,
  市町村負担割合 INTEGER,
  市町村有効期限 TEXT,
  市町村法別番号 INTEGER,
  公費①負担番号 TEXT,
  公費①受給番号 TEXT,
  公費①負担割合 INTEGER,
  公費①有効期限 TEXT,
  公費①法別番号 INTEGER,
  公費②負担番号 TEXT,
  公費②受給番号 TEXT,
  公費②負担割合 INTEGER,
  公費②有効期限 TEXT,
  公費②法別番号 INTEGER,
  レセプト様式 INTEGER,
  本人家族区分 INTEGER,
  職務上の事由 INTEGER,
  職員区分 INTEGER,
  特記事項 INTEGER,
  特記事項１ INTEGER,
  補助割合 INTEGER,
  血液型 TEXT,
  原爆 INTEGER,
  登録日 TEXT,
  備考 TEXT
);
CREATE UNIQUE INDEX IX_患者_患者ID ON T_患者 (患者ID);
CREATE INDEX IX_患者_保険者番号 ON T_患者 (保険者番号);
CREATE INDEX IX_患者_公費①受給番号 ON T_患者 (公費①受給番号);
CREATE INDEX IX_患者_公費①負担番号 ON T_患者 (公費①負担番号);
CREATE INDEX IX_患者_公費②受給番号 ON T_患者 (公費②受給番号);
CREATE INDEX IX_患者_公費②負担番号 ON T_患者 (公費②負担番号);

CREATE TABLE T_傷病名 (
  患者ID INTEGER,
  行 INTEGER,
  傷病名 TEXT,
  診療開始日 TEXT,
  転帰 INTEGER,
  転帰年月日 TEXT,
  主傷病 INTEGER
);
CREATE INDEX IX_傷病名_患者ID ON T_傷病名 (患者ID, 行);

CREATE TABLE T_月次診療 (
  患者ID INTEGER,
  診療年月 INTEGER,
  保険診療日数 INTEGER,
  公費①診療日数 INTEGER,
  公費②診療日数 INTEGER,
  保険請求点 INTEGER,
  保険薬剤一部負担金額 INTEGER,
  保険一部負担金額 INTEGER,
  公費①請求点 INTEGER,
  公費①薬剤一部負担金額 INTEGER,
  公費①一部負担金額 INTEGER,
  公費②請求点 INTEGER,
  公費②薬剤一部負担金額 INTEGER,
  公費②一部負担金額 INTEGER,
  生保受給者番号 TEXT,
  修正 INTEGER,
  レセプト発行済 INTEGER DEFAULT 0,
  請求書発行済 INTEGER DEFAULT 0,
  領収書発行済 INTEGER DEFAULT 0,
  控除金額 INTEGER DEFAULT 0
);
CREATE INDEX IX_月次診療_患者月 ON T_月次診療 (患者ID, 診療年月);
CREATE INDEX IX_月次診療_月 ON T_月次診療 (診療年月);

CREATE TABLE T_月次診療明細 (
  患者ID INTEGER,
  診療年月 INTEGER,
  ページ日 INTEGER,
  行 INTEGER,
  Ｐコード INTEGER,
  医事ID INTEGER,
  点数・薬価 REAL,
  数量 REAL,
  回数 INTEGER,
  計算区分 INTEGER,
  診療行為名 TEXT,
  点数 INTEGER,
  セット検査 INTEGER
);
CREATE INDEX IX_月次診療明細_キー ON T_月次診療明細 (患者ID, 診療年月, ページ日, 行);

CREATE TABLE T_月次診療点数 (
  患者ID INTEGER,
  診療年月 INTEGER,
  ページ日 INTEGER,
  Ｐコード INTEGER,
  点数 INTEGER,
  回数 INTEGER
);
CREATE INDEX IX_月次診療点数_キー ON T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード);

CREATE TABLE TEMP_月次診療明細 (
  患者ID INTEGER,
  診療年月 INTEGER,
  ページ日 INTEGER,
  行 INTEGER,
  Ｐコード INTEGER,
  医事ID INTEGER,
  点数・薬価 REAL,
  数量 REAL,
  回数 INTEGER,
  計算区分 INTEGER,
  診療行為名 TEXT,
  点数 INTEGER,
  セット検査 INTEGER
);

CREATE TABLE TEMP_月次診療点数 (
  患者ID INTEGER,
  診療年月 INTEGER,
  ページ日 INTEGER,
  Ｐコード INTEGER,
  点数 INTEGER,
  回数 INTEGER
);

CREATE TABLE T_医療機関マスター (
  表示名称 TEXT,
  名称１ TEXT,
  名称２ TEXT,
  郵便番号 TEXT,
  住所１ TEXT,
  住所２ TEXT,
  電話番号 TEXT,
  県番号 TEXT,
  機関コード TEXT
);

CREATE TABLE T_法別番号 (
  ID INTEGER,
  法別番号 INTEGER,
  法別名 TEXT
);
CREATE INDEX IX_法別番号_ID ON T_法別番号 (ID);
CREATE INDEX IX_法別番号_法別番号 ON T_法別番号 (法別番号);

CREATE TABLE T_保険者マスター (
  ID INTEGER,
  保険者番号 INTEGER,
  保険者名 TEXT
);

CREATE TABLE T_診療区分 (
  診療ID INTEGER,
  診療区分名 TEXT
);
