#pragma once
// What a receipt prints of a detail row, checked end to end for one kind
// of receipt: a day is saved by treatment entry's store, the receipt is
// marked issued, one cell of one row is changed and saved again without a
// recalculation (the points rows stay as they were, so only the detail
// rows can tell). A printed column changes what the receipt prints, clears
// the receipt's issued flag in the save, and changes the print job's state
// of the sheet; a column it does not print does none of these. A column
// left out of the printed detail record (daily/GetujiSheets) fails one of
// the three.

#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "daily/SinryoPage.h"
#include "daily/SinryoRow.h"
#include "daily/SinryoSections.h"
#include "daily/SinryoStore.h"
#include "prints/ReceiptData.h"
#include "prints/ReceiptIssued.h"
#include "prints/ReceiptRemarks.h"
#include "prints/ReceiptRules.h"
#include "prints/ReceiptSheet.h"

#include <QtTest>

namespace PrintedDetail {

// Day 3 of April 2024 of 西田 (1): 再診料; a drug block 薬Ａ 2錠 and
// 薬Ｃ 1g given 7 days; 消炎鎮痛処置 once; a self-paid 文書料 (4010, a
// code the receipts count in no section, so they leave it off).
inline bool LoadFixture()
{
    return TestSupport::execScript(TDM1::DBYakuzai(), QStringLiteral(
               "INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 診療日数, 明細区分) VALUES\n"
               " (1, 1210, '再診料', NULL, 73, 1, 1, 1), (2, 2100, '薬Ａ', '錠', 12.3, 4, 0, 1),\n"
               " (3, 2100, '薬Ｂ', '錠', 5.6, 4, 0, 1), (4, 2100, '薬Ｃ', 'g', 10, 4, 0, 1),\n"
               " (6, 4000, '消炎鎮痛処置', NULL, 35, 1, 0, 1), (7, 6020, '末梢血液一般', NULL, 21, 1, 0, 1),\n"
               " (8, 4010, '文書料（自費）', NULL, 3000, 2, 0, 1);\n"
               "INSERT INTO Ｐコード (ID, Ｐコード, 医事名称, 医事属性) VALUES\n"
               " (1, 1210, '再診', 0), (2, 2100, '内服薬剤', 0), (3, 4000, '処置', 0), (4, 6020, '検査', 0);\n"))
           && TestSupport::execScript(TDM1::DBIryo(), QStringLiteral(
               "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 生年月日, 保険者番号, 保険者記号・番号, 保険者外来負担割合, "
               "レセプト様式, 本人家族区分) VALUES (1, '西田和夫', 'ﾆｼﾀﾞｶｽﾞｵ', 1, '1961-08-17', '06130105', '24・1187', 3, 0, 1);\n"
               "INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日, 主傷病) VALUES\n"
               " (1, 1, '腰痛症', '2024-04-03', 0, NULL, 1);\n"
               "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額) VALUES (1, 202404, 1, 129, 390);\n"
               "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, 診療行為名, 点数, セット検査) VALUES\n"
               " (1, 202404, 3, 1, 1210, 1, 73, 0, 1, 1, '再診料', 73, 0),\n"
               " (1, 202404, 3, 2, 2100, 2, 12.3, 2, NULL, 4, '薬Ａ', 0, 0),\n"
               " (1, 202404, 3, 3, 2100, 4, 10, 1, 7, 4, '薬Ｃ', 3, 0),\n"
               " (1, 202404, 3, 4, 4000, 6, 35, 0, 1, 1, '消炎鎮痛処置', 35, 0),\n"
               " (1, 202404, 3, 5, 4010, 8, 3000, 1, 1, 2, '文書料（自費）', 300, 0);\n"
               "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) VALUES\n"
               " (1, 202404, 3, 1210, 73, 1, 0), (1, 202404, 3, 2100, 21, 7, 0), (1, 202404, 3, 4000, 35, 1, 0);\n"));
}

// The cases: a cell of a row of day 3 (from 1) and the text it takes.
inline void AddCases()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("prints");
    QTest::newRow("Ｐコード: 処置 entered as a test") << 4 << int(ColPCode) << QStringLiteral("6020") << true;
    QTest::newRow("医事ID: another item, its unit g") << 2 << int(ColIjiID) << QStringLiteral("4") << true;
    QTest::newRow("計算区分: 処置 as a drug") << 4 << int(ColKeisan) << QStringLiteral("4") << true;
    QTest::newRow("診療行為名") << 1 << int(ColName) << QStringLiteral("再診料（電話等）") << true;
    QTest::newRow("数量") << 2 << int(ColSuryo) << QStringLiteral("3.00") << true;
    QTest::newRow("回数") << 4 << int(ColKaisu) << QStringLiteral("2") << true;
    QTest::newRow("点数") << 4 << int(ColTensu) << QStringLiteral("36") << true;
    QTest::newRow("セット検査: its unit no longer taken from the master") << 3 << int(ColSetKensa) << QStringLiteral("1")
                                                                         << true;
    // A self-paid row is left off the receipt: a change of it prints
    // nothing otherwise; a row made self-paid leaves the receipt.
    QTest::newRow("self-paid row: 数量 (not printed)") << 5 << int(ColSuryo) << QStringLiteral("2.00") << false;
    QTest::newRow("self-paid row: 診療行為名 (not printed)") << 5 << int(ColName) << QStringLiteral("診断書料（自費）")
                                                         << false;
    QTest::newRow("Ｐコード: 処置 entered as self-paid") << 4 << int(ColPCode) << QStringLiteral("4010") << true;
    // The price is not printed: the points are.
    QTest::newRow("点数・薬価 (not printed)") << 2 << int(ColTensuYakka) << QStringLiteral("12.4") << false;
}

// Every sheet of the patient-month as the receipt of the rules prints it,
// read from the file; state: the print job's state of it.
inline QStringList Printed(const TReceiptRules &rules, quint64 *state)
{
    TReceiptReader reader(TDM1::DBIryo(), &rules);
    TReceiptData data;
    QString error;
    if (!reader.Read(1, 202404, 2, &data, &error))
        return {QStringLiteral("not read: ") + error};
    *state = ReceiptState(data);
    TReceiptMaster master;
    if (!LoadReceiptMaster(TDM1::DBYakuzai(), &master, &error))
        return {QStringLiteral("no master: ") + error};
    const TReceiptSplit split(data, master, 2, &rules);
    TReceiptSheet sheet(rules);
    QStringList texts;
    for (int k = 1; k <= split.SheetCount(); ++k)
        texts << sheet.BuildSheet(split, TReceiptPaper::Plain, k).texts();
    return texts;
}

inline void Check(const TReceiptRules &rules)
{
    QFETCH(int, row);
    QFETCH(int, cell);
    QFETCH(QString, value);
    QFETCH(bool, prints);
    TestSupport::TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(LoadFixture());
    const QSqlDatabase db = TDM1::DBIryo();
    const TSinryoSections &sections = DefaultSinryoSections();
    TSinryoStore store(db, TDM1::DBYakuzai());
    QVERIFY(store.CopyMonthToWork(1, 202404));
    TSinryoPage page;
    page.Rows = store.LoadPage(1, 202404, 3);
    page.RecalcPage(sections);
    QVERIFY(store.SavePage(1, 202404, 3, page, sections));
    QVERIFY(TestSupport::execScript(db, QStringLiteral("UPDATE T_月次診療 SET レセプト発行済 = 1;\n")));
    quint64 before = 0, after = 0;
    const QStringList printedBefore = Printed(rules, &before);
    QVERIFY(printedBefore.join(QString()).contains(QStringLiteral("消炎鎮痛処置")));

    page.Rows[row - 1][size_t(cell)] = value;
    QVERIFY(store.SaveRows(1, 202404, 3, page, {row}, sections));
    const QStringList printedAfter = Printed(rules, &after);
    QVERIFY2(env.messages.shown.isEmpty(), qPrintable(env.messages.lastText()));
    QCOMPARE(printedAfter != printedBefore, prints);
    QCOMPARE(after != before, prints);
    QCOMPARE(TestSupport::scalar(db, QStringLiteral("SELECT レセプト発行済 FROM T_月次診療")).toInt(), prints ? 0 : 1);
}

} // namespace PrintedDetail
