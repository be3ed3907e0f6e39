/*
 * Checks receipt building, from hand-made data up to the print job, against SQLite fixtures. The
 * helpers build a TReceiptData from a patient map, month 202404 and the payer flags read from that
 * map. Rule slots (payer flags, header and digit boxes, section rows, band texts, disease slots,
 * totals) call the rule functions on such data directly. Reader and job slots each open a fresh
 * TestEnv, fill it by script and read through TReceiptReader, TReceiptData::Load or
 * TReceiptJobReader. Sheet slots pass data through TReceiptSheet into a ReportPage and inspect its
 * texts, run positions and rendered images. Job slots take a state of each receipt on Read, change
 * the file, and expect MarkIssued to set レセプト発行済 only where the printed content is unchanged and
 * to list the others.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "core/SqliteStatement.h"
#include "prints/ReceiptData.h"
#include "prints/ReceiptGeometry.h"
#include "prints/ReceiptIssued.h"
#include "prints/ReceiptRules.h"
#include "prints/ReceiptSections.h"
#include "prints/ReceiptSheet.h"
#include "prints/ReceiptText.h"
#include "prints/tests/printeddetail_support.h"
#include "prints/tests/sheettable_support.h"

#include <QtTest>

#include <array>
#include <limits>

using namespace TestSupport;

namespace {

// The four patient columns the payer rules read: receipt type and three burden numbers, with empty
// strings standing for none.
QHash<QString, QVariant> patient(int type, const QString &sichoson, const QString &kouhi1, const QString &kouhi2)
{
    return {{QStringLiteral("レセプト様式"), type},
            {QStringLiteral("市町村負担番号"), sichoson},
            {QStringLiteral("公費①負担番号"), kouhi1},
            {QStringLiteral("公費②負担番号"), kouhi2}};
}

// Flags is read from Kanja once here. Columns inserted into Kanja afterwards, as headerBoxes does
// with age and family kind, leave Flags as it was read.
TReceiptData dataOf(int type, const QString &sichoson = QString(), const QString &kouhi1 = QString(),
                    const QString &kouhi2 = QString())
{
    TReceiptData d;
    d.Month = 202404;
    d.Kanja = patient(type, sichoson, kouhi1, kouhi2);
    d.Flags = ReadPayerFlags(d.Kanja);
    return d;
}

// Opens the test's database files and fills them.
bool openWith(TestEnv &env, const QString &script)
{
    // The script runs only if the databases opened, so a failed open is never reported as a script
    // error.
    return env.openDatabases() && execScript(TDM1::DBIryo(), script);
}

// Returns the first row with that code. qFatal ends the whole test run, not just the current row,
// so every code looked up must be a row of the 35.
const TReceiptSectionRow &rowOf(const std::vector<TReceiptSectionRow> &rows, int code)
{
    for (const TReceiptSectionRow &r : rows)
        if (r.Code == code)
            return r;
    qFatal("no row %d", code);
}

} // namespace

// Slots are independent. Every slot that touches the database opens its own TestEnv, so none sees
// another's fixture.
class TestReceipt : public QObject {
    Q_OBJECT
private slots:
    void payerFlags_data();
    void payerFlags();
    void payerFlagsStartAfresh();
    void headerBoxes_data();
    void headerBoxes();
    void digitBoxes_data();
    void digitBoxes();
    void sectionRows_data();
    void sectionRows();
    void sectionRowsSkipForeignCodes();
    void sectionRowsWithoutValues();
    void bandTexts();
    void diseaseSlots();
    void totals_data();
    void totals();
    void loadPatientMonth();
    void prescriptionsCountedWithoutSurcharges_data();
    void prescriptionsCountedWithoutSurcharges();
    void readerGroupsDetailsByTheirCodesText();
    void readerTakesEachPatientFromTheFileAsItIsThen();
    void jobMarksOnlyReceiptsWhoseMonthIsAsRead();
    void jobStateIsWhatTheReceiptPrints_data();
    void jobStateIsWhatTheReceiptPrints();
    void jobListsThePatientItPrinted_data();
    void jobListsThePatientItPrinted();
    void sheetStateTakesEveryReal();
    void tableOfSheetsListsWhatTheReceiptPrints();
    void printedDetailIsWhatTheReceiptPrints_data();
    void printedDetailIsWhatTheReceiptPrints();
    void patientListsFailOnAReadError();
    void choosePatients();
    void continuationSheet();
    void paperModes();
    void formGeometry();
    void labelsPrintWhole();
};

void TestReceipt::payerFlags_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("sichoson");
    QTest::addColumn<QString>("kouhi1");
    QTest::addColumn<QString>("kouhi2");
    QTest::addColumn<QString>("expected");  // Rouken Kouhi1Law Kouhi2Law Kouhi41 LocalSubsidy Genbaku

    // Law numbers are the first two characters of a burden number read as a number. 12345678 gives
    // 12 and " 1234567" gives 1; "ab123456" gives 0. A trailing $ does not count.
    QTest::newRow("none") << 0 << "" << "" << "" << "0 0 0 0 0 0";
    QTest::newRow("rouken") << 3 << "27123456$" << "" << "" << "1 0 0 0 0 0";
    QTest::newRow("not digits") << 0 << "" << "ab123456" << "" << "0 0 0 0 0 0";
    QTest::newRow("blank before digit") << 0 << "" << " 1234567" << "" << "0 1 0 0 0 0";
    // A second burden number starting with 41 sets Kouhi41 as well as giving Kouhi2Law 41.
    QTest::newRow("kouhi41 second") << 5 << "" << "12345678" << "41234567" << "0 12 41 1 0 0";
    // Law 91 or 90 sets LocalSubsidy for types 1 and 9 here. Law 92 with type 2 or 10 does not set
    // it.
    QTest::newRow("local subsidy social") << 1 << "" << "91123456" << "" << "0 91 0 0 1 0";
    QTest::newRow("local subsidy 90 second") << 9 << "" << "" << "90123456" << "0 0 90 0 1 0";
    QTest::newRow("no local subsidy national") << 2 << "" << "92123456" << "" << "0 92 0 0 0 0";
    QTest::newRow("no local subsidy type 10") << 10 << "" << "92123456" << "" << "0 92 0 0 0 0";
    QTest::newRow("genbaku") << 4 << "27000001" << "19123456" << "" << "1 19 0 0 0 1";
}

void TestReceipt::payerFlags()
{
    QFETCH(int, type);
    QFETCH(QString, sichoson);
    QFETCH(QString, kouhi1);
    QFETCH(QString, kouhi2);
    QFETCH(QString, expected);
    const TReceiptPayerFlags f = ReadPayerFlags(patient(type, sichoson, kouhi1, kouhi2));
    // The six values are printed in one fixed order, so a single QCOMPARE shows every flag of the
    // row at once.
    const QString got = QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(int(f.Rouken))
                            .arg(f.Kouhi1Law)
                            .arg(f.Kouhi2Law)
                            .arg(int(f.Kouhi41))
                            .arg(int(f.LocalSubsidy))
                            .arg(int(f.Genbaku));
    QCOMPARE(got, expected);
}

void TestReceipt::payerFlagsStartAfresh()
{
    // A patient without payers after one with every flag keeps none of them.
    QVERIFY(ReadPayerFlags(patient(1, QStringLiteral("27000001"), QStringLiteral("41123456"),
                                   QStringLiteral("91123456"))).LocalSubsidy);
    // The second map holds only the receipt type, and all its payer flags and laws must come out
    // zero. A flag left over from the full first call would fail here.
    const TReceiptPayerFlags f = ReadPayerFlags({{QStringLiteral("レセプト様式"), 1}});
    QVERIFY(!f.Rouken && !f.Kouhi41 && !f.LocalSubsidy && !f.Genbaku);
    QCOMPARE(f.Kouhi1Law, 0);
    QCOMPARE(f.Kouhi2Law, 0);
}

void TestReceipt::headerBoxes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("sichoson");
    QTest::addColumn<QString>("kouhi1");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("ageKind");
    QTest::addColumn<int>("honnin");
    QTest::addColumn<QString>("ika1");
    QTest::addColumn<QString>("ika2");
    QTest::addColumn<QString>("ika3");

    // The third box follows 本人家族区分: 1 gives 2 本外 and 2 gives 6 家外, 4 三外 with age kind 3. Kind 0
    // leaves it empty. Law 12 in the first burden number turns 1 単独 into 2 ２併.
    QTest::newRow("social self") << 0 << "" << "" << 202404 << 0 << 1 << "1 社 " << "1 単独" << "2 本外";
    QTest::newRow("social family") << 6 << "" << "" << 202404 << 0 << 2 << "1 社 " << "1 単独" << "6 家外";
    QTest::newRow("national with law 12") << 7 << "" << "12345678" << 202404 << 0 << 1 << "1 国 " << "2 ２併" << "2 本外";
    QTest::newRow("type 0 with law 12") << 0 << "" << "12345678" << 202404 << 0 << 1 << "1 社 " << "2 ２併" << "2 本外";
    QTest::newRow("kouhi only with payer") << 9 << "" << "54123456" << 202404 << 0 << 0 << "2 公費" << "1 単独" << "";
    QTest::newRow("other") << 10 << "" << "" << 202404 << 0 << 0 << "2 公費" << "1 単独" << "";
    QTest::newRow("local subsidy") << 5 << "" << "90123456" << 202404 << 0 << 1 << "1 社 " << "1 単独" << "2 本外";
    QTest::newRow("rouken genbaku") << 3 << "27000001" << "19123456" << 202404 << 0 << 1 << "3 老人" << "1 単独" << "2 本外";
    QTest::newRow("rouken national") << 4 << "27000001" << "" << 202404 << 0 << 1 << "3 老人" << "1 単独" << "2 本外";
    QTest::newRow("retired") << 8 << "" << "" << 202404 << 0 << 2 << "4 退職" << "1 単独" << "6 家外";
    // From 200210 on, age kinds 1 and 2 replace the third box with 0 高外8 and 8 高外9. In 200209, age
    // kind 2 still gives 2 本外 from family kind 1.
    QTest::newRow("age 1 from 200210") << 2 << "" << "" << 200210 << 1 << 1 << "1 国 " << "1 単独" << "0 高外8";
    QTest::newRow("age 2 from 200210") << 2 << "" << "" << 200210 << 2 << 1 << "1 国 " << "1 単独" << "8 高外9";
    QTest::newRow("age 2 in 200209") << 2 << "" << "" << 200209 << 2 << 1 << "1 国 " << "1 単独" << "2 本外";
    QTest::newRow("age 3") << 1 << "" << "" << 202404 << 3 << 2 << "1 社 " << "1 単独" << "4 三外";
    QTest::newRow("no kind") << 1 << "" << "" << 202404 << 0 << 0 << "1 社 " << "1 単独" << "";
    // An unknown type 11 leaves the first box empty.
    QTest::newRow("unknown type") << 11 << "" << "" << 202404 << 0 << 0 << "" << "1 単独" << "";
}

void TestReceipt::headerBoxes()
{
    QFETCH(int, type);
    QFETCH(QString, sichoson);
    QFETCH(QString, kouhi1);
    QFETCH(int, month);
    QFETCH(int, ageKind);
    QFETCH(int, honnin);
    // Month, age kind and family kind are set after dataOf, so only these vary between rows while
    // the flags stay as read.
    TReceiptData d = dataOf(type, sichoson, kouhi1);
    d.Month = month;
    d.Kanja.insert(QStringLiteral("年齢種別"), ageKind);
    d.Kanja.insert(QStringLiteral("本人家族区分"), honnin);
    const std::array<QString, 3> boxes = TMainReceiptRules().HeaderBoxes(d);
    QTEST(boxes[0], "ika1");
    QTEST(boxes[1], "ika2");
    QTEST(boxes[2], "ika3");
}

void TestReceipt::digitBoxes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("insurer");
    QTest::addColumn<QString>("boxes");  // joined by '|'

    // Insurer numbers drop the trailing $ and blanks and stand right-aligned in eight boxes: seven
    // digits gain a leading 0, six digits two blank boxes, and none gives eight blanks.
    QTest::newRow("insurer 8") << "12345678$" << true << "1|2|3|4|5|6|7|8";
    QTest::newRow("insurer 7") << "1234567" << true << "0|1|2|3|4|5|6|7";
    QTest::newRow("insurer 7 stored") << "1234567 $" << true << "0|1|2|3|4|5|6|7";
    QTest::newRow("insurer 6") << "123456" << true << " | |1|2|3|4|5|6";
    QTest::newRow("insurer none") << "" << true << " | | | | | | | ";
    QTest::newRow("payer 8") << "12345678$" << false << "1|2|3|4|5|6|7|8";
    // Payer numbers go through ReceiptNumberText first. A blank first character becomes 0, a short
    // number stays left-aligned with blank boxes after it, and letters are kept. A single
    // character fills one box and leaves seven empty strings, not blanks.
    QTest::newRow("payer below 10") << "05123456$" << false << "0|5|1|2|3|4|5|6";
    QTest::newRow("payer blank first") << " 5123456$" << false << "0|5|1|2|3|4|5|6";
    QTest::newRow("payer short") << "271234  $" << false << "2|7|1|2|3|4| | ";
    QTest::newRow("payer one character") << "5" << false << "5|||||||";
    QTest::newRow("payer letters") << "ab123456" << false << "a|b|1|2|3|4|5|6";
}

void TestReceipt::digitBoxes()
{
    QFETCH(QString, stored);
    QFETCH(bool, insurer);
    QFETCH(QString, boxes);
    const QStringList got = insurer ? InsurerDigitBoxes(stored) : SetDigitBoxes(ReceiptNumberText(stored), 8);
    QCOMPARE(got.join(QLatin1Char('|')), boxes);
    // The 7-box rows never take the leading 0.
    QCOMPARE(SetDigitBoxes(QStringLiteral("0512345"), 7).join(QString()), QStringLiteral("0512345"));
    QCOMPARE(SetDigitBoxes(QStringLiteral(" 512345"), 7).first(), QStringLiteral(" "));
}

void TestReceipt::sectionRows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("points");
    QTest::addColumn<QVariant>("count");
    QTest::addColumn<qint64>("inner");
    QTest::addColumn<bool>("multiShohou");
    QTest::addColumn<QString>("unitPrice");

    // Unit prices are derived per code. 1210 and 1280 divide points by count, dropping the
    // remainder: 147 / 2 gives 73. A count of 0 prints no price.
    QTest::newRow("1210 points by count") << 1210 << QVariant(146) << QVariant(2) << qint64(0) << false << "73";
    QTest::newRow("1210 drops remainder") << 1210 << QVariant(147) << QVariant(2) << qint64(0) << false << "73";
    QTest::newRow("1210 count 0") << 1210 << QVariant(73) << QVariant(0) << qint64(0) << false << "";
    QTest::newRow("1280") << 1280 << QVariant(104) << QVariant(2) << qint64(0) << false << "52";
    QTest::newRow("1232 none") << 1232 << QVariant(65) << QVariant(1) << qint64(0) << false << "";
    // 2120 takes the inner points off before dividing: (33 - 6) / 3 = 9.
    QTest::newRow("2120 minus inner") << 2120 << QVariant(33) << QVariant(3) << qint64(6) << false << "9";
    QTest::newRow("2120 count 0") << 2120 << QVariant(33) << QVariant(0) << qint64(0) << false << "";
    QTest::newRow("2320") << 2320 << QVariant(20) << QVariant(2) << qint64(0) << false << "10";
    QTest::newRow("2520 single") << 2520 << QVariant(68) << QVariant(1) << qint64(0) << false << "68";
    // 2520 prints its points as the price only for a single prescription. With MultiShohou set the
    // price stays empty.
    QTest::newRow("2520 several") << 2520 << QVariant(136) << QVariant(2) << qint64(0) << true << "";
    QTest::newRow("2520 count 0") << 2520 << QVariant(68) << QVariant(0) << qint64(0) << false << "";
    QTest::newRow("2100 none") << 2100 << QVariant(30) << QVariant(14) << qint64(0) << false << "";
    // 1111 to 1113 print a text in place of a price.
    QTest::newRow("1111 text") << 1111 << QVariant(85) << QVariant(1) << qint64(0) << false << "時間外";
    QTest::newRow("1112 text") << 1112 << QVariant(250) << QVariant(1) << qint64(0) << false << "休日";
    QTest::newRow("1113 text") << 1113 << QVariant(480) << QVariant(1) << qint64(0) << false << "深夜";
    QTest::newRow("1110 none") << 1110 << QVariant(288) << QVariant(1) << qint64(0) << false << "";
}

void TestReceipt::sectionRows()
{
    QFETCH(int, code);
    QFETCH(QVariant, points);
    QFETCH(QVariant, count);
    QFETCH(qint64, inner);
    QFETCH(bool, multiShohou);
    QFETCH(QString, unitPrice);
    TReceiptData d = dataOf(0);
    d.MultiShohou = multiShohou;
    d.Sums = {{code, points, count, inner}};
    // The row list always has 35 rows, whatever Sums holds. true asks for values;
    // sectionRowsWithoutValues passes false.
    const std::vector<TReceiptSectionRow> rows = ReceiptSectionRows(d, TMainReceiptRules(), true);
    QCOMPARE(rows.size(), size_t(35));
    // 1111 .. 1113 stand in the single row of section 11.
    const TReceiptSectionRow &row = rowOf(rows, code / 100 == 11 ? 1110 : code);
    // Points and Count print as the stored values' text.
    QCOMPARE(row.UnitPrice, unitPrice);
    QCOMPARE(row.Points, points.toString());
    QCOMPARE(row.Count, count.toString());
}

void TestReceipt::sectionRowsSkipForeignCodes()
{
    // A code that is no row of its section leaves every other row filled.
    TReceiptData d = dataOf(0);
    // 1299 and 3999 match no row, and the other codes must still land in their rows.
    d.Sums = {{1210, 73, 1, 0}, {1232, 65, 1, 0}, {1280, 52, 1, 0}, {1299, 5, 1, 0},
              {3999, 1, 1, 0},  {7000, 36, 1, 0}, {7010, 210, 1, 0}, {8020, 68, 1, 0}};
    const std::vector<TReceiptSectionRow> rows = ReceiptSectionRows(d, TMainReceiptRules(), true);
    QCOMPARE(rowOf(rows, 1210).Points, QStringLiteral("73"));
    QCOMPARE(rowOf(rows, 1280).Points, QStringLiteral("52"));
    QCOMPARE(rowOf(rows, 1232).Points, QStringLiteral("65"));
    QCOMPARE(rowOf(rows, 7010).Points, QStringLiteral("210"));
    QCOMPARE(rowOf(rows, 7000).Points, QStringLiteral("36"));
    QCOMPARE(rowOf(rows, 8020).Points, QStringLiteral("68"));
    QCOMPARE(rowOf(rows, 1233).Points, QString());
    // 3999 being in Sums must leave every row of section 30 empty.
    for (const TReceiptSectionRow &r : rows)
        if (r.Section == 30)
            QVERIFY(r.Points.isEmpty());
    // The closing row of each block.
    int closing = 0;
    for (const TReceiptSectionRow &r : rows)
        closing += r.LastOfBlock;
    // Eleven rows close a block: 1234 closes one, and 1210 does not.
    QCOMPARE(closing, 11);
    QVERIFY(rowOf(rows, 1234).LastOfBlock);
    QVERIFY(!rowOf(rows, 1210).LastOfBlock);
}

void TestReceipt::sectionRowsWithoutValues()
{
    TReceiptData d = dataOf(0);
    d.Sums = {{1280, 52, 1, 0}, {2100, 30, 14, 0}};
    // Without values only the label fields are filled. Points and Count stay empty even though
    // Sums holds figures.
    const std::vector<TReceiptSectionRow> rows = ReceiptSectionRows(d, TMainReceiptRules(), false);
    const TReceiptSectionRow &kanri = rowOf(rows, 1280);
    // 1280's column text is blank and its mark is ×. 2100 shows column 21, no mark and unit 単.
    QCOMPARE(QStringList({kanri.Column.trimmed(), kanri.Name, kanri.Mark, kanri.Unit, kanri.Points}).join(QLatin1Char('|')),
             QStringLiteral("|外来管理加算|×|回|"));
    const TReceiptSectionRow &naifuku = rowOf(rows, 2100);
    QCOMPARE(QStringList({naifuku.Column, naifuku.Name, naifuku.Mark, naifuku.Unit, naifuku.Count}).join(QLatin1Char('|')),
             QStringLiteral("21|内服薬剤||単|"));
}

void TestReceipt::bandTexts()
{
    // The era year and the month and day are padded to two places with a blank. A null date and
    // one before the supported eras give empty text.
    QCOMPARE(ReceiptBirthDayText(QDate(1960, 1, 5)), QStringLiteral("昭和35年 1月 5日"));
    QCOMPARE(ReceiptBirthDayText(QDate(1932, 9, 30)), QStringLiteral("昭和 7年 9月30日"));
    QCOMPARE(ReceiptBirthDayText(QDate(2019, 5, 1)), QStringLiteral("令和 1年 5月 1日"));
    QCOMPARE(ReceiptBirthDayText(QDate()), QString());
    QCOMPARE(ReceiptBirthDayText(QDate(1800, 1, 1)), QString());
    // A stored date that cannot exist, or no value at all, reads as a null QDate.
    QCOMPARE(ReceiptStoredDate(QStringLiteral("2024-02-30")), QDate());
    QCOMPARE(ReceiptStoredDate(QVariant()), QDate());

    TReceiptData d = dataOf(0);
    const TMainReceiptRules rules;
    d.Kanja.insert(QStringLiteral("保険者外来負担割合"), 3);
    QCOMPARE(rules.RatioText(d), QStringLiteral("７　割"));
    d.Kanja.insert(QStringLiteral("保険者外来負担割合"), 0);
    QCOMPARE(rules.RatioText(d), QStringLiteral("１０　割"));

    // Two codes are joined by \n\r\n\r, a second-column code alone or a first-column code alone
    // prints its own text, and code 6 prints nothing.
    QCOMPARE(ReceiptTokkiText(1, 2), QStringLiteral(" 公 \n\r\n\r 長 "));
    QCOMPARE(ReceiptTokkiText(0, 11), QStringLiteral("治験"));
    QCOMPARE(ReceiptTokkiText(10, 0), QStringLiteral("第三"));
    QCOMPARE(ReceiptTokkiText(0, 6), QString());
    QCOMPARE(ReceiptSyokumuText(2), QStringLiteral("下船後３ヶ月以内"));
    QCOMPARE(ReceiptSexText(2), QStringLiteral("女"));
    QCOMPARE(ReceiptSexText(3), QString());

    // The marks: ○国 for national receipts, the circle by 91 > 92 > 90.
    QVERIFY(ReceiptMarks(dataOf(10)).Kokuho);
    QVERIFY(!ReceiptMarks(dataOf(10)).OtherExpense);
    QVERIFY(!ReceiptMarks(dataOf(9)).Kokuho);
    QCOMPARE(ReceiptMarks(dataOf(0, {}, QStringLiteral("90000001"), QStringLiteral("91000001"))).Circle,
             TReceiptMarks::Place::Syo);
    QCOMPARE(ReceiptMarks(dataOf(0, {}, QStringLiteral("90000001"), QStringLiteral("92000001"))).Circle,
             TReceiptMarks::Place::Bo);
    QCOMPARE(ReceiptMarks(dataOf(0, {}, QStringLiteral("90000001"))).Circle, TReceiptMarks::Place::Nyu);
    QCOMPARE(ReceiptMarks(dataOf(7, {}, QStringLiteral("91000001"))).Circle, TReceiptMarks::Place::None);
    // The genbaku text needs a municipal number as well as law 19.
    QCOMPARE(ReceiptGenbakuText(dataOf(3, QStringLiteral("27000001"), QStringLiteral("19000001"))), QStringLiteral("１９"));
    QCOMPARE(ReceiptGenbakuText(dataOf(3, {}, QStringLiteral("19000001"))), QString());
}

void TestReceipt::diseaseSlots()
{
    TReceiptData d = dataOf(0);
    // Seven diseases for five slots. Only disease 1 has outcome 1, and each starts on the day of
    // its number in 2002-03.
    for (int i = 1; i <= 7; ++i)
        d.Diseases.push_back({i, QStringLiteral("病名%1").arg(i), QDate(2002, 3, i), i == 1 ? 1 : 0, QDate()});
    d.Diseases[1].Start = QDate();  // no start date: no number, and the next keeps it
    TReceiptDiseaseSlots s = ReceiptDiseaseSlots(d);
    // Five slots are used. Disease 2, with no start date, is indented by three blanks and gets no
    // number, so disease 3 takes (2) and disease 5 takes (4). 2002 prints as era year 14.
    QCOMPARE(s.Used, 5);
    QCOMPARE(s.Names[0], QStringLiteral("(1)病名1"));
    QCOMPARE(s.Starts[0], QStringLiteral("(1)14年03月01日"));
    QCOMPARE(s.Outcomes[0], QStringLiteral("(1)治癒"));
    QCOMPARE(s.Names[1], QStringLiteral("   病名2"));
    QCOMPARE(s.Starts[1], QString());
    QCOMPARE(s.Names[2], QStringLiteral("(2)病名3"));
    QCOMPARE(s.Starts[4], QStringLiteral("(4)14年03月05日"));
    QCOMPARE(s.DiseaseNo, 5);

    d.DeathInMonth = true;
    s = ReceiptDiseaseSlots(d);
    // With DeathInMonth set, 死亡 stands alone in slot index 2, and the other outcomes, 治癒 included,
    // are emptied.
    QCOMPARE(QStringList(s.Outcomes.begin(), s.Outcomes.end()).join(QLatin1Char('|')), QStringLiteral("||死亡||"));
    d.Diseases.clear();
    s = ReceiptDiseaseSlots(d);
    // With no diseases at all, slot index 2 still gets 死亡 and the names stay empty.
    QCOMPARE(s.Outcomes[2], QStringLiteral("死亡"));
    QCOMPARE(s.Names[0], QString());
}

void TestReceipt::totals_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("sichoson");
    QTest::addColumn<QString>("kouhi1");
    QTest::addColumn<int>("month");
    // Where the figures print: claim, drug copayment, copayment, days;
    // each "H" for the insurance row, "1" for the first public row, "-" nowhere.
    QTest::addColumn<QString>("places");

    // Each row traces where the four figures land. A pure public-expense type puts all of them in
    // the first public row, and 41 moves both copayments there. With 老人 the copayment prints in
    // the insurance row before 200210 and nowhere from then on.
    QTest::newRow("social") << 0 << "" << "" << 202404 << "H H - H";
    QTest::newRow("kouhi only") << 9 << "" << "" << 202404 << "1 1 - 1";
    QTest::newRow("kouhi41") << 0 << "" << "41000001" << 202404 << "H 1 1 H";
    QTest::newRow("kouhi41 with rouken") << 3 << "27000001" << "41000001" << 202404 << "H 1 - H";
    QTest::newRow("rouken before 200210") << 3 << "27000001" << "" << 200209 << "H H H H";
    QTest::newRow("rouken from 200210") << 3 << "27000001" << "" << 200210 << "H H - H";
}

void TestReceipt::totals()
{
    QFETCH(int, type);
    QFETCH(QString, sichoson);
    QFETCH(QString, kouhi1);
    QFETCH(int, month);
    QFETCH(QString, places);
    TReceiptData d = dataOf(type, sichoson, kouhi1);
    d.Month = month;
    // The claim of 12340 is expected to print as 1234, the days of 3 as full-width ３.
    d.Getuji = {{QStringLiteral("保険請求点"), 12340},
                {QStringLiteral("保険薬剤一部負担金額"), 120},
                {QStringLiteral("保険一部負担金額"), 3700},
                {QStringLiteral("保険診療日数"), 3}};
    const TMainReceiptRules rules;
    const TReceiptTotals t = rules.Totals(d);
    const TReceiptDays days = rules.Days(d);
    // Gives H when only the insurance field holds the value, 1 when only the first public field
    // does, and - when both are empty. Anything else, such as both filled or a different text,
    // gives ? and fails the comparison.
    const auto place = [](const QString &hoken, const QString &kohi1, const QString &value) {
        if (hoken == value && kohi1.isEmpty())
            return QStringLiteral("H");
        if (kohi1 == value && hoken.isEmpty())
            return QStringLiteral("1");
        return hoken.isEmpty() && kohi1.isEmpty() ? QStringLiteral("-") : QStringLiteral("?");
    };
    const QString got = QStringList({place(t.HokenSeikyu, t.Kohi1Seikyu, QStringLiteral("1234")),
                                     place(t.HokenYakuzai, t.Kohi1Yakuzai, QStringLiteral("120")),
                                     place(t.HokenItibu, t.Kohi1Itibu, QStringLiteral("3700")),
                                     place(days.Hoken, days.Kohi1, QStringLiteral("３"))})
                            .join(QLatin1Char(' '));
    QCOMPARE(got, places);
    // The second public row stays empty in every case.
    QCOMPARE(t.Kohi2Seikyu + t.Kohi2Yakuzai + t.Kohi2Itibu + days.Kohi2, QString());

    // Nothing prints for amounts of 0.
    d.Getuji = {{QStringLiteral("保険請求点"), 0}, {QStringLiteral("保険診療日数"), 0}};
    const TReceiptTotals none = rules.Totals(d);
    QCOMPARE(none.HokenSeikyu + none.Kohi1Seikyu + none.HokenItibu + none.Kohi1Itibu + rules.Days(d).Hoken
                 + rules.Days(d).Kohi1,
             QString());
}

void TestReceipt::readerGroupsDetailsByTheirCodesText()
{
    // Grouped by the first two characters of the code as written, not by
    // its value: 10000 before 1210, 950 with 9500, 5 before 50 and 500,
    // a row without a code first; then by day, row, code.
    TestEnv env;
    QVERIFY(openWith(env, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式) VALUES (1, '甲', 'ｺｳ', 0), (2, '乙', 'ｵﾂ', 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) VALUES (1, 202404, 1000), (2, 202404, 500);\n"
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 診療行為名, 回数) VALUES\n"
        " (1, 202404, 2, 1, 10000, 'a', 1), (1, 202404, 1, 2, 9500, 'b', 1), (1, 202404, 1, 1, 950, 'c', 1),\n"
        " (1, 202404, 3, 1, 1210, 'd', 1), (1, 202404, 1, 3, 1210, 'e', 1), (2, 202404, 1, 1, 1210, 'f', 1),\n"
        " (1, 202404, 4, 1, NULL, 'n', 1), (1, 202404, 5, 1, 5, 'g', 1), (1, 202404, 2, 2, 50, 'i', 1),\n"
        " (1, 202404, 1, 4, 500, 'h', 1);\n")));
    const auto names = [](const TReceiptData &d) {
        QStringList out;
        for (const TReceiptDetail &m : d.Details)
            out << QStringLiteral("%1:%2").arg(m.Name, m.NoCode ? QStringLiteral("-") : QString::number(m.Code));
        return out.join(QLatin1Char(','));
    };
    // Worked from the fixture: the row with no code comes first. 1210's group holds e (day 1)
    // before d (day 3). 5 stands alone. 500 and 50 share 50, so h (day 1) precedes i (day 2). 950
    // and 9500 share 95, ordered by row on day 1.
    const QString expected = QStringLiteral("n:-,a:10000,e:1210,d:1210,g:5,h:500,i:50,c:950,b:9500");
    // One reader for a run: each patient reads as alone.
    TReceiptReader reader(TDM1::DBIryo());
    TReceiptData d;
    QVERIFY(reader.Read(1, 202404, 1, &d));
    QCOMPARE(names(d), expected);
    QCOMPARE(d.kanjaText(QStringLiteral("氏名")), QStringLiteral("甲"));
    QVERIFY(reader.Read(2, 202404, 1, &d));
    QCOMPARE(names(d), QStringLiteral("f:1210"));
    QCOMPARE(d.kanjaText(QStringLiteral("氏名")), QStringLiteral("乙"));
    QCOMPARE(d.getujiNumber(QStringLiteral("保険請求点")), qint64(500));
    QVERIFY(reader.Read(1, 202404, 1, &d));
    QCOMPARE(names(d), expected);
    QCOMPARE(d.getujiNumber(QStringLiteral("保険請求点")), qint64(1000));
}

void TestReceipt::readerTakesEachPatientFromTheFileAsItIsThen()
{
    // Each patient is read from one state of the file, and that state is
    // let go of before the next: what another program saved in between is
    // on the next sheet, and the connection is left outside a transaction
    // (the issued flags written after the job commit at once).
    TestEnv env;
    QVERIFY(openWith(env, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式) VALUES (1, '甲', 'ｺｳ', 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) VALUES (1, 202404, 1000);\n")));
    const QSqlDatabase db = TDM1::DBIryo();
    const QString file = scalar(db, QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'")).toString();
    {
        // In a block so that the local handle is destroyed. The connection stays registered and is
        // fetched again by name below.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(file);
        QVERIFY(other.open());
    }
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("other"));
    TReceiptReader reader(db);
    TReceiptData d;
    QString error;
    QVERIFY(reader.Read(1, 202404, 1, &d, &error));
    // No transaction is left open after a read.
    QVERIFY(!SqliteStatement::inTransaction(db));
    // A write from the other connection between two reads shows on the second read.
    QVERIFY(exec(other, QStringLiteral("UPDATE T_月次診療 SET 保険請求点 = 1234 WHERE 患者ID = 1")));
    QVERIFY(reader.Read(1, 202404, 1, &d, &error));
    QCOMPARE(d.getujiNumber(QStringLiteral("保険請求点")), qint64(1234));
    // No such patient-month: nothing read, nothing left open.
    QVERIFY(!reader.Read(1, 202405, 1, &d, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(!SqliteStatement::inTransaction(db));

    // Inside a transaction of its caller the reader reads what the caller
    // wrote and leaves the transaction to it.
    QVERIFY(exec(db, QStringLiteral("BEGIN")));
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 保険請求点 = 777 WHERE 患者ID = 1")));
    QVERIFY(reader.Read(1, 202404, 1, &d, &error));
    QCOMPARE(d.getujiNumber(QStringLiteral("保険請求点")), qint64(777));
    QVERIFY(SqliteStatement::inTransaction(db));
    QVERIFY(exec(db, QStringLiteral("ROLLBACK")));
    QVERIFY(reader.Read(1, 202404, 1, &d, &error));
    QCOMPARE(d.getujiNumber(QStringLiteral("保険請求点")), qint64(1234));
    // The other connection is closed but not removed.
    QSqlDatabase::database(QStringLiteral("other")).close();
}

void TestReceipt::loadPatientMonth()
{
    TestEnv env;
    QVERIFY(openWith(env, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式, 公費①負担番号) VALUES (1, '甲', 'ｺｳ', 0, '41123456$');\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) VALUES (1, 202404, 1000);\n"
        "INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日) VALUES\n"
        " (1, 1, '開始前', '2024-05-01', 0, NULL),\n"
        " (1, 2, '終了済', '2024-01-01', 1, '2024-03-31'),\n"
        " (1, 3, '開始日なし', NULL, 0, NULL),\n"
        " (1, 4, '月内終了', '2024-01-01', 2, '2024-04-30'),\n"
        " (1, 5, '読めない日付', '2024-13-45', 0, 'x'),\n"
        " (1, 6, '死亡', '2020-02-02', 3, '2024-04-15');\n"
        "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) VALUES\n"
        " (1, 202404, 1, 2120, 11, 1, NULL), (1, 202404, 2, 2120, 11, 1, NULL),\n"
        " (1, 202404, 1, 1210, 73, 1, 0), (1, 202405, 1, 1210, 73, 1, 0), (2, 202404, 1, 1210, 73, 1, 0);\n"
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 診療行為名, 回数) VALUES\n"
        " (1, 202404, 3, 1, 2520, '処方料', 1), (1, 202404, 1, 1, 2520, '処方料', 1), (1, 202404, 1, 2, 1210, '再診料', 1);\n")));
    const QSqlDatabase db = TDM1::DBIryo();

    TReceiptData d;
    QString error;
    QVERIFY(TReceiptData::Load(db, 1, 202404, 1, &d, &error));
    QVERIFY(error.isEmpty());
    QStringList names;
    for (const TReceiptDisease &s : d.Diseases)
        names << s.Name;
    // Diseases are filtered against the month: one starting in 2024-05 and one closed on
    // 2024-03-31 are dropped. No start date and unreadable dates are kept. An outcome dated
    // 2024-04-15 sets DeathInMonth.
    QCOMPARE(names.join(QLatin1Char(',')), QStringLiteral("開始日なし,月内終了,読めない日付,死亡"));
    QVERIFY(d.DeathInMonth);
    // Two 2520 detail rows on different days set MultiShohou, and the stored 41123456$ sets
    // Kouhi41.
    QVERIFY(d.MultiShohou);
    QVERIFY(d.Flags.Kouhi41);
    // Rows of 202405 and of patient 2 are ignored, and Sums come ordered by code. The two 2120
    // rows of days 1 and 2 add up to 22 points and count 2, and NULL inner points read as 0.
    QCOMPARE(d.Sums.size(), size_t(2));
    QCOMPARE(d.Sums[0].Code, 1210);
    QCOMPARE(d.Sums[1].Code, 2120);
    QCOMPARE(d.Sums[1].Points.toInt(), 22);
    QCOMPARE(d.Sums[1].Count.toInt(), 2);
    QCOMPARE(d.Sums[1].Inner, qint64(0));
    QCOMPARE(d.Details.size(), size_t(3));
    // By section, then day and row: 再診料, then 処方料 of day 1 and day 3.
    QCOMPARE(d.Details[0].Code, 1210);
    QCOMPARE(d.Details[1].Code, 2520);
    QCOMPARE(d.Details[2].Code, 2520);

    // Up to the disease column: no sums, no details.
    QVERIFY(TReceiptData::Load(db, 1, 202404, 3, &d, &error));
    QVERIFY(d.Sums.empty() && d.Details.empty());
    // Loading up to that column still fills the same four diseases.
    QCOMPARE(d.Diseases.size(), size_t(4));

    // No month row: nothing, and no error.
    QVERIFY(!TReceiptData::Load(db, 1, 202403, 1, &d, &error));
    QVERIFY(error.isEmpty());
    // A failed load leaves d cleared, KanjaID 0 included, rather than holding the earlier patient.
    QCOMPARE(d.KanjaID, 0);
}

void TestReceipt::prescriptionsCountedWithoutSurcharges_data()
{
    // The detail rows of the month folding into 2520, each "day:code:計算区分:points"
    // (計算区分 2 a surcharge), and the unit price 処方 prints.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("unitPrice");
    // Worked: day 8 stores 60 points, count 1 and inner 18. The price prints 42, so the
    // surcharge's points are not counted as a second prescription.
    QTest::newRow("one with its surcharge") << QStringList{"8:2520:1:42", "8:2529:2:18"} << "42";
    QTest::newRow("one entered as 2528 with its surcharge") << QStringList{"12:2528:1:42", "12:2529:2:18"} << "42";
    QTest::newRow("two, each with its surcharge")
        << QStringList{"4:2520:1:42", "4:2529:2:18", "18:2528:1:42", "18:2529:2:18"} << "";
    QTest::newRow("two of 2520 and 2528") << QStringList{"4:2520:1:42", "18:2528:1:42"} << "";
    // A 2529 row stored with kind 1 counts as a prescription, making two.
    QTest::newRow("2529 entered as a prescription") << QStringList{"4:2520:1:42", "18:2529:1:68"} << "";
    // An empty kind is stored as NULL and counts as a prescription.
    QTest::newRow("one, its kind not stored") << QStringList{"4:2520::42"} << "42";
}

void TestReceipt::prescriptionsCountedWithoutSurcharges()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, unitPrice);
    TestEnv env;
    QVERIFY(openWith(env, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式) VALUES (1, '甲', 'ｺｳ', 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) VALUES (1, 202404, 1000);\n")));
    const QSqlDatabase db = TDM1::DBIryo();
    // The points rows as treatment entry stores them: a day's rows under
    // 2520, a surcharge in the points and the inner points, not the count.
    QMap<int, std::array<int, 3>> days;  // points, count, inner
    int line = 0;
    // Each row goes into the detail table under its own code and kind, while its day's points row
    // under 2520 adds its points, counts only non-surcharge rows, and puts surcharge points in the
    // inner points.
    for (const QString &r : rows) {
        const QStringList f = r.split(QLatin1Char(':'));
        const int day = f[0].toInt(), points = f[3].toInt();
        const bool surcharge = f[2] == QLatin1String("2");
        QVERIFY(exec(db, QStringLiteral("INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 計算区分,"
                                        " 診療行為名, 回数, 点数) VALUES (1, 202404, ?, ?, ?, ?, '処方料', 1, ?)"),
                     {day, ++line, f[1].toInt(), f[2].isEmpty() ? QVariant() : QVariant(f[2].toInt()), points}));
        auto &d = days[day];
        d[0] += points;
        d[1] += surcharge ? 0 : 1;
        d[2] += surcharge ? points : 0;
    }
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        QVERIFY(exec(db, QStringLiteral("INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数)"
                                        " VALUES (1, 202404, ?, 2520, ?, ?, ?)"),
                     {it.key(), it.value()[0], it.value()[1], it.value()[2]}));

    TReceiptData d;
    QString error;
    QVERIFY(TReceiptData::Load(db, 1, 202404, 1, &d, &error));
    // MultiShohou is true exactly in the rows whose expected price is empty.
    QCOMPARE(d.MultiShohou, unitPrice.isEmpty());
    const std::vector<TReceiptSectionRow> sections = ReceiptSectionRows(d, TMainReceiptRules(), true);
    const TReceiptSectionRow &shohou = rowOf(sections, 2520);
    QCOMPARE(shohou.UnitPrice, unitPrice);
    int points = 0, count = 0;
    for (const auto &v : days) {
        points += v[0];
        count += v[1];
    }
    // The printed points are the sum of every day's points, surcharges included, while the count
    // holds prescriptions only.
    QCOMPARE(shohou.Points, QString::number(points));
    QCOMPARE(shohou.Count, QString::number(count));
}

void TestReceipt::choosePatients()
{
    TestEnv env;
    QVERIFY(openWith(env, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, フリカナ, レセプト様式) VALUES (1, 'ｲ', 0), (2, 'ｱ', 2), (3, 'ｳ', 9), (4, 'ｴ', 10), (5, 'ｵ', 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点, レセプト発行済) VALUES (1, 202404, 730, 0),\n"
        " (2, 202404, 2880, NULL), (3, 202404, 1260, 1), (4, 202404, 990, 0), (5, 202403, 730, 0);\n")));
    const QSqlDatabase db = TDM1::DBIryo();
    // Runs ReceiptPatients for 202404 with the given type, group and mode, returning the ids
    // joined by commas, or the error text if it fails.
    const auto ids = [&db](int type, int group, int mode) {
        QList<int> out;
        QString error;
        if (!ReceiptPatients(db, {202404, type, group, mode}, &out, &error))
            return QStringLiteral("error ") + error;
        QStringList s;
        for (int id : out)
            s << QString::number(id);
        return s.join(QLatin1Char(','));
    };
    // Mode 1 leaves out patient 3, whose flag is 1, while modes 2 and 3 include him. Group 1 takes
    // patients 1 and 3, group 2 patient 2, and patient 4 of type 10 appears with type 10 and group
    // 0. Patient 5 has no 202404 row and never appears.
    QCOMPARE(ids(-1, 1, 1), QStringLiteral("1"));
    QCOMPARE(ids(-1, 1, 2), QStringLiteral("1,3"));
    QCOMPARE(ids(-1, 1, 3), QStringLiteral("1,3"));
    QCOMPARE(ids(-1, 2, 1), QStringLiteral("2"));  // a NULL flag is not issued
    QCOMPARE(ids(10, 0, 2), QStringLiteral("4"));
    QCOMPARE(ids(0, 0, 1), QStringLiteral("1"));
}

void TestReceipt::continuationSheet()
{
    TReceiptData d = dataOf(0);
    d.HasClinic = true;
    d.Clinic.名称１ = QStringLiteral("青空医院");
    d.Kanja.insert(QStringLiteral("氏名"), QStringLiteral("山田太郎"));
    d.Getuji = {{QStringLiteral("保険請求点"), 12340}, {QStringLiteral("保険診療日数"), 3}};
    d.Diseases.push_back({1, QStringLiteral("感冒"), QDate(2024, 4, 1), 0, QDate()});
    d.Sums = {{1210, 73, 1, 0}};
    const TMainReceiptRules rules;
    TReceiptSheet sheet(rules);
    // The same data is built as sheet 1 and sheet 2 of one receipt.
    const QStringList first = sheet.BuildSheet(TReceiptSplit(d, {}, 1), TReceiptPaper::Plain, 1).texts();
    const QStringList next = sheet.BuildSheet(TReceiptSplit(d, {}, 1), TReceiptPaper::Plain, 2).texts();
    const QString zenko = QStringLiteral("※※※　前項のつづき　※※※");
    QVERIFY(first.contains(QStringLiteral("1234")));
    QVERIFY(first.contains(QStringLiteral("(1)感冒")));
    QVERIFY(!first.contains(zenko));
    // Sheet 2 carries the continuation line, the patient's name and the section labels, but none
    // of the figures, disease lines or clinic name of sheet 1.
    QVERIFY(next.contains(zenko));
    QVERIFY(next.contains(QStringLiteral("山田太郎")));
    QVERIFY(next.contains(QStringLiteral("21")));  // the section labels stay
    for (const QString &gone : {QStringLiteral("1234"), QStringLiteral("(1)感冒"), QStringLiteral("73"), QStringLiteral("３")})
        QVERIFY2(!next.contains(gone), qPrintable(gone));
    for (const QString &line : next)
        QVERIFY2(!line.contains(QStringLiteral("青空医院")), qPrintable(line));
}

void TestReceipt::paperModes()
{
    TReceiptData d = dataOf(2);
    d.Kanja.insert(QStringLiteral("氏名"), QStringLiteral("山田太郎"));
    const TMainReceiptRules rules;
    TReceiptSheet sheet(rules);
    // Preview draws the form's own labels (国, 21). Preprinted omits them but keeps the patient's
    // data.
    const ReportPage preview = sheet.BuildSheet(TReceiptSplit(d, {}, 1), TReceiptPaper::Preview, 1);
    const ReportPage pre = sheet.BuildSheet(TReceiptSplit(d, {}, 1), TReceiptPaper::Preprinted, 1);
    const ReportPage plain = sheet.BuildSheet(TReceiptSplit(d, {}, 1), TReceiptPaper::Plain, 1);
    QVERIFY(preview.texts().contains(QStringLiteral("国")));
    QVERIFY(preview.texts().contains(QStringLiteral("21")));
    QVERIFY(!pre.texts().contains(QStringLiteral("国")));
    QVERIFY(!pre.texts().contains(QStringLiteral("21")));
    QVERIFY(pre.texts().contains(QStringLiteral("山田太郎")));
    // The preview shows the form in green, plain paper in black.
    const QImage green = preview.toImage(1.0);
    const QImage black = plain.toImage(1.0);
    // Counts the pixels matching pred, sampling every second row and column.
    const auto count = [](const QImage &img, auto pred) {
        int n = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                n += pred(QColor(img.pixel(x, y)));
        return n;
    };
    const auto isGreen = [](const QColor &c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 40; };
    QVERIFY(count(green, isGreen) > 1000);
    QCOMPARE(count(black, isGreen), 0);
    // The pre-printed sheet has no rules: far less ink than plain paper.
    const auto isInk = [](const QColor &c) { return c.lightness() < 128; };
    // Preprinted must use less than a fifth of plain paper's dark pixels.
    QVERIFY(count(pre.toImage(1.0), isInk) * 5 < count(black, isInk));
    // After a pre-printed sheet the next preview is the whole form again.
    QCOMPARE(sheet.BuildSheet(TReceiptSplit(d, {}, 1), TReceiptPaper::Preview, 1).texts(), preview.texts());
    // Whatever paper the sheet before was on, a sheet prints as the first
    // sheet of a new form does, in its colours and with its rules.
    for (const TReceiptPaper paper : {TReceiptPaper::Plain, TReceiptPaper::Preprinted, TReceiptPaper::Plain,
                                      TReceiptPaper::Preview, TReceiptPaper::Preprinted, TReceiptPaper::Preview}) {
        // Each pass compares the reused sheet with a fresh one on the same paper, after a run of
        // papers in mixed order, so no colour or rule of a previous sheet may carry over.
        TReceiptSheet fresh(rules);
        QCOMPARE(sheet.BuildSheet(TReceiptSplit(d, {}, 1), paper, 1).toImage(1.0),
                 fresh.BuildSheet(TReceiptSplit(d, {}, 1), paper, 1).toImage(1.0));
    }

    // Each sheet starts from the design: a national receipt after a social
    // one with a local subsidy hides the marks, and the next social one
    // shows them again.
    const TReceiptData social = dataOf(0, {}, QStringLiteral("90123456$"));
    const QStringList first = sheet.BuildSheet(TReceiptSplit(social, {}, 1), TReceiptPaper::Preview, 1).texts();
    QVERIFY(first.contains(QStringLiteral("乳")) && first.contains(QStringLiteral("○")));
    QVERIFY(!first.contains(QStringLiteral("国")));
    const QStringList national = sheet.BuildSheet(TReceiptSplit(d, {}, 1), TReceiptPaper::Preview, 1).texts();
    QVERIFY(!national.contains(QStringLiteral("乳")));
    QCOMPARE(national.count(QStringLiteral("○")), 1);  // the 国 mark's only
    QCOMPARE(sheet.BuildSheet(TReceiptSplit(social, {}, 1), TReceiptPaper::Preview, 1).texts(), first);
}

void TestReceipt::formGeometry()
{
    // The stated places of the form: the page, the bands from y 9, the
    // section area at (35, 350) with its blocks, the header's boxes at the
    // right end of x 35 .. 765.
    TReceiptData d = dataOf(0);
    // 1110 and 1311 lie in the one-row blocks 11 and 13, and 8000 in block 80. The figures 291,
    // 225 and 4321 are looked for below.
    d.Sums = {{1110, 291, 1, 0}, {1311, 225, 1, 0}, {8000, 4321, 1, 0}};
    const TMainReceiptRules rules;
    TReceiptSheet sheet(rules);
    const ReportPage page = sheet.BuildSheet(TReceiptSplit(d, {}, 1), TReceiptPaper::Preview, 1);
    QCOMPARE(page.size(), QSizeF(794, 1123));
    // The blocks of one row (11, 13) print their figures in the size of
    // the other blocks' rows.
    const auto sizeOf = [&page](const QString &text) {
        for (const ReportPage::TextRun &r : page.textRuns())
            if (r.text == text)
                return r.size;
        return 0;
    };
    QCOMPARE(sizeOf(QStringLiteral("4321")), ReceiptGeometry::FontRow);
    QCOMPARE(sizeOf(QStringLiteral("291")), ReceiptGeometry::FontRow);
    QCOMPARE(sizeOf(QStringLiteral("225")), ReceiptGeometry::FontRow);
    // Some run of the text starts in the box (its baseline inside it).
    const auto at = [&page](const QString &text, qreal left, qreal top, qreal width, qreal height) {
        for (const ReportPage::TextRun &r : page.textRuns())
            if (r.text == text && r.pos.x() >= left && r.pos.x() < left + width && r.pos.y() > top
                && r.pos.y() <= top + height)
                return true;
        return false;
    };
    // The blocks of one row are 20 high; 14 and 20 give that room.
    QVERIFY(at(QStringLiteral("11"), 35, 350, 18, 20));
    // The rows below are 16 high. Block 20 starts at 350 + 20 + 80 + 20 + 92 = 562, and block 80
    // at 350 + 512 = 862.
    QVERIFY(at(QStringLiteral("12"), 35, 350 + 20, 18, 16));
    QVERIFY(at(QStringLiteral("20"), 35, 350 + 20 + 80 + 20 + 92, 18, 16));
    QVERIFY(at(QStringLiteral("80"), 35, 350 + 512, 18, 16));
    // 薬剤 (8000) is the third row of block 80; its points stand before the drawn box.
    QVERIFY(at(QStringLiteral("4321"), 35 + 18 + 200, 350 + 512 + 32, 74 - 10, 16));
    // The three 46-wide header boxes start at 35 + 592, so the third ends at 35 + 592 + 3 * 46 =
    // 765.
    QVERIFY(at(QStringLiteral("1 社 "), 35 + 592, 9 + 37, 46, 23));
    QVERIFY(at(QStringLiteral("1 単独"), 35 + 638, 9 + 37, 46, 23));
    QVERIFY(at(QStringLiteral("1 医科"), 35, 9 + 37, 592, 23));
    QVERIFY(at(QStringLiteral("市町村"), 35, 9 + 60, 40, 36));
    QVERIFY(at(QStringLiteral("交"), 35, 9 + 1047 - 20 - 22, 730, 22));
}

void TestReceipt::labelsPrintWhole()
{
    // Every fixed label of the form prints whole, also where its box is too
    // narrow for its design size: the form's own captions in every band,
    // and the section rows' column texts, names, marks and units.
    TReceiptData d = dataOf(2);
    const TMainReceiptRules rules;
    TReceiptSheet sheet(rules);
    const ReportPage page = sheet.BuildSheet(TReceiptSplit(d, {}, 1), TReceiptPaper::Preview, 1);
    // The texts in drawing order, one label's spread characters joined.
    QString printed;
    // Runs are concatenated in drawing order, so a label drawn as several spread runs is still
    // found as one string.
    for (const ReportPage::TextRun &r : page.textRuns())
        printed += r.text;
    QStringList labels;
    // Collects each enabled, non-blank layout item in the design colour, with its line breaks
    // removed, as a label.
    sheet.layout().forEachItem([&labels](ReportItem &it) {
        if (it.color() == TReceiptSheet::DesignColor() && it.isEnabled() && !it.text().trimmed().isEmpty())
            labels << QString(it.text()).remove(QLatin1Char('\n'));
    });
    for (const TReceiptSectionRow &row : ReceiptSectionRows(d, rules, false))
        for (const QString &text : {row.Column, row.Name, row.Mark, row.Unit})
            if (!text.trimmed().isEmpty())
                labels << text;
    QVERIFY(labels.contains(QStringLiteral("皮下筋肉内")));
    // More than 100 labels, one of them the long 皮下筋肉内, ensure the collection actually found the
    // form's labels before every one is checked.
    QVERIFY(labels.size() > 100);
    for (const QString &label : labels)
        QVERIFY2(printed.contains(label), qPrintable(label));
}

void TestReceipt::jobMarksOnlyReceiptsWhoseMonthIsAsRead()
{
    TestEnv env;
    QVERIFY(openWith(env, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式) VALUES (1, '青木', 'ｱｵｷ', 0), (2, '井上', 'ｲﾉｳｴ', 0), "
        "(3, '上田', 'ｳｴﾀﾞ', 0), (4, '江口', 'ｴｸﾞﾁ', 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額) VALUES "
        "(1, 202404, 2, 14870, 4460), (2, 202404, 1, 6530, 1960), (3, 202404, 1, 8760, 2630), (4, 202404, 3, 21940, 6580);\n"
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査) "
        "VALUES (2, 202404, 3, 1, 1210, 1, 1, '再診料', 0, 1, 73, 0);\n"
        "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) VALUES (2, 202404, 3, 1210, 73, 1, 0);\n")));
    const QSqlDatabase db = TDM1::DBIryo();
    TReceiptJobReader job(db);
    QList<TGetujiPrinted> printed;
    for (int id : {1, 2, 3, 4}) {
        TReceiptData d;
        TGetujiPrinted read;
        QString error;
        // Each Read returns a state with a valid Stamp and leaves no transaction open.
        QVERIFY2(job.Read(id, 202404, 1, &d, &read, &error), qPrintable(error));
        QVERIFY(read.Stamp.isValid());
        QVERIFY(!SqliteStatement::inTransaction(db));
        printed.append(read);
    }
    // While the sheets print: a day of 井上 saved (its rows and figures),
    // the copay of 上田 typed in the copayment list, and the bill of 青木
    // marked by the bill run, which is no change of his month.
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査) "
        "VALUES (2, 202404, 17, 1, 1210, 1, 1, '再診料', 0, 1, 73, 0);\n"
        "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) VALUES (2, 202404, 17, 1210, 73, 1, 0);\n"
        "UPDATE T_月次診療 SET 保険診療日数 = 2, 保険請求点 = 7260, 保険一部負担金額 = 2180 WHERE 患者ID = 2;\n"
        "UPDATE T_月次診療 SET 保険一部負担金額 = 2480, 保険一部負担金額修正 = 1 WHERE 患者ID = 3;\n"
        "UPDATE T_月次診療 SET 請求書発行済 = 1, 領収書発行済 = 1 WHERE 患者ID = 1;\n")));
    QList<TGetujiChangedPatient> changed;
    QString error;
    // Patient 2 gained a day and new figures, and patient 3's copay was corrected, so both stay
    // unmarked. Patient 1's bill flags are not part of the receipt, so 1 and 4 are marked.
    QVERIFY2(job.MarkIssued(printed, &changed, &error), qPrintable(error));
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(患者ID || ':' || IFNULL(レセプト発行済, 0)) FROM "
                                       "(SELECT 患者ID, レセプト発行済 FROM T_月次診療 ORDER BY 患者ID)")).toString(),
             QStringLiteral("1:1,2:0,3:0,4:1"));
    // Each unmarked patient is listed as id, full-width space and name, in id order.
    QCOMPARE(ChangedDuringPrintMessage(changed),
             QStringLiteral("印刷中に変更された患者は発行済みにしませんでした：\n2　井上\n3　上田"));
    // The figures others wrote stay as they wrote them.
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(保険請求点 || '/' || 保険一部負担金額) FROM "
                                       "(SELECT * FROM T_月次診療 ORDER BY 患者ID)")).toString(),
             QStringLiteral("14870/4460,7260/2180,8760/2480,21940/6580"));
}

void TestReceipt::jobStateIsWhatTheReceiptPrints_data()
{
    QTest::addColumn<QString>("change");  // made to 井上 (2) while the sheets print
    QTest::addColumn<bool>("other");      // by another connection to the file
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("listed");
    const QString marked = QStringLiteral("1:1,2:1,3:1");
    const QString left = QStringLiteral("1:1,2:0,3:1");
    const QString inoue = QStringLiteral("2　井上");
    struct Case {
        const char *name;
        QString change;
        QString flags;
        QString listed;
    };
    // Re-inserting identical rows, rebuilding a page in another row order, re-saving the same
    // disease, and changing 控除金額 or the bill flags all leave the print the same, so patient 2 is
    // marked. Insurer number, a new disease, copay and points change the print. A renumbered
    // patient is listed and left under his new id 12.
    const Case cases[] = {
        {"nothing", QString(), marked, QString()},
        {"another patient's day", QStringLiteral(
             "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査) "
             "VALUES (1, 202404, 20, 1, 1210, 1, 1, '再診料', 0, 1, 73, 0);\n"
             "UPDATE T_月次診療 SET 保険請求点 = 15600 WHERE 患者ID = 1;\n"), QStringLiteral("1:0,2:1,3:1"),
         QStringLiteral("1　青木")},
        // Saved again with the same values: the rows get new places in the
        // table, the sheet prints the same.
        {"row saved again", QStringLiteral(
             "DELETE FROM T_月次診療明細 WHERE 患者ID = 2 AND ページ日 = 3 AND 行 = 1;\n"
             "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査) "
             "VALUES (2, 202404, 3, 1, 1210, 1, 1, '再診料', 0, 1, 73, 0);\n"), marked, QString()},
        {"page saved again", QStringLiteral(
             "DELETE FROM T_月次診療明細 WHERE 患者ID = 2 AND ページ日 = 3;\n"
             "DELETE FROM T_月次診療点数 WHERE 患者ID = 2 AND ページ日 = 3;\n"
             "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) VALUES "
             "(2, 202404, 3, 2120, 11, 1, 0), (2, 202404, 3, 1210, 73, 1, 0);\n"
             "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査) "
             "VALUES (2, 202404, 3, 2, 2120, 5, 2, '処方料', 0, 1, 11, 0), (2, 202404, 3, 1, 1210, 1, 1, '再診料', 0, 1, 73, 0);\n"),
         marked, QString()},
        {"disease saved again", QStringLiteral(
             "DELETE FROM T_傷病名 WHERE 患者ID = 2;\n"
             "INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日, 主傷病) VALUES "
             "(2, 1, '急性上気道炎', '2024-04-03', 0, NULL, 1);\n"), marked, QString()},
        {"deduction recalculated", QStringLiteral("UPDATE T_月次診療 SET 控除金額 = 980 WHERE 患者ID = 2;\n"), marked,
         QString()},
        {"bill marked", QStringLiteral("UPDATE T_月次診療 SET 請求書発行済 = 1, 領収書発行済 = 1 WHERE 患者ID = 2;\n"),
         marked, QString()},
        {"insurer number", QStringLiteral("UPDATE T_患者 SET 保険者番号 = '06139012' WHERE 患者ID = 2;\n"), left, inoue},
        {"disease saved", QStringLiteral(
             "INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日, 主傷病) VALUES "
             "(2, 2, '急性胃腸炎', '2024-04-17', 0, NULL, 0);\n"), left, inoue},
        {"copay typed", QStringLiteral("UPDATE T_月次診療 SET 保険一部負担金額 = 2080 WHERE 患者ID = 2;\n"), left, inoue},
        {"points row moved", QStringLiteral("UPDATE T_月次診療点数 SET 点数 = 72 WHERE 患者ID = 2 AND Ｐコード = 1210;\n"),
         left, inoue},
        {"renumbered", QStringLiteral(
             "UPDATE T_患者 SET 患者ID = 12 WHERE 患者ID = 2;\n"
             "UPDATE T_傷病名 SET 患者ID = 12 WHERE 患者ID = 2;\n"
             "UPDATE T_月次診療 SET 患者ID = 12 WHERE 患者ID = 2;\n"
             "UPDATE T_月次診療明細 SET 患者ID = 12 WHERE 患者ID = 2;\n"
             "UPDATE T_月次診療点数 SET 患者ID = 12 WHERE 患者ID = 2;\n"), QStringLiteral("1:1,3:1,12:0"),
         QStringLiteral("12　井上")},
    };
    // Every case runs twice: changed through this connection and through a separate one.
    for (const Case &c : cases) {
        QTest::addRow("%s, this connection", c.name) << c.change << false << c.flags << c.listed;
        QTest::addRow("%s, another connection", c.name) << c.change << true << c.flags << c.listed;
    }
}

void TestReceipt::jobStateIsWhatTheReceiptPrints()
{
    // A receipt is marked while it would still print as it was printed:
    // what it prints of the patient, his diseases, the month record and
    // the rows, not where the rows stand in the table nor the columns it
    // does not print.
    QFETCH(QString, change);
    QFETCH(bool, other);
    QFETCH(QString, flags);
    QFETCH(QString, listed);
    TestEnv env;
    QVERIFY(openWith(env, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 生年月日, 保険者番号, 保険者記号・番号, レセプト様式) VALUES "
        "(1, '青木', 'ｱｵｷ', 1, '1956-03-14', '06130105', '12・345', 0), (2, '井上', 'ｲﾉｳｴ', 2, '1972-11-02', '06130105', '7・81', 0), "
        "(3, '上田', 'ｳｴﾀﾞ', 1, '1988-06-25', '32130017', '3・406', 1);\n"
        "INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日, 主傷病) VALUES "
        "(2, 1, '急性上気道炎', '2024-04-03', 0, NULL, 1);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額, 控除金額) VALUES "
        "(1, 202404, 2, 14870, 4460, 0), (2, 202404, 1, 840, 250, 0), (3, 202404, 1, 8760, 2630, 0);\n"
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査) "
        "VALUES (2, 202404, 3, 1, 1210, 1, 1, '再診料', 0, 1, 73, 0), (2, 202404, 3, 2, 2120, 5, 2, '処方料', 0, 1, 11, 0);\n"
        "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) VALUES "
        "(2, 202404, 3, 1210, 73, 1, 0), (2, 202404, 3, 2120, 11, 1, 0);\n")));
    const QSqlDatabase db = TDM1::DBIryo();
    TReceiptJobReader job(db);
    QList<TGetujiPrinted> printed;
    for (int id : {1, 2, 3}) {
        TReceiptData d;
        TGetujiPrinted read;
        QString error;
        QVERIFY2(job.Read(id, 202404, 1, &d, &read, &error), qPrintable(error));
        printed.append(read);
    }
    if (!change.isEmpty()) {
        if (other) {
            const QString name = QStringLiteral("another program");
            {
                // In a block so that the handle is destroyed before removeDatabase, which Qt
                // requires of a connection that is removed.
                QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                second.setDatabaseName(db.databaseName());
                QVERIFY(second.open());
                QVERIFY(execScript(second, change));
                second.close();
            }
            QSqlDatabase::removeDatabase(name);
        } else {
            QVERIFY(execScript(db, change));
        }
    }
    QList<TGetujiChangedPatient> changed;
    QString error;
    QVERIFY2(job.MarkIssued(printed, &changed, &error), qPrintable(error));
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(患者ID || ':' || IFNULL(レセプト発行済, 0)) FROM "
                                       "(SELECT 患者ID, レセプト発行済 FROM T_月次診療 ORDER BY 患者ID)")).toString(),
             flags);
    QCOMPARE(ChangedDuringPrintMessage(changed),
             listed.isEmpty() ? QString() : QStringLiteral("印刷中に変更された患者は発行済みにしませんでした：\n") + listed);
}

void TestReceipt::jobListsThePatientItPrinted_data()
{
    QTest::addColumn<QString>("change");  // made to 田中 (170) while the sheets print
    QTest::addColumn<QString>("listed");
    // The patient is deleted, and a new one registered takes the row the
    // file frees (SQLite gives the highest rowid again).
    QTest::newRow("deleted, a new patient registered") << QStringLiteral(
        "DELETE FROM T_患者 WHERE 患者ID = 170;\n"
        "DELETE FROM T_月次診療 WHERE 患者ID = 170;\n"
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式) VALUES (999, '新患者', 'ｼﾝｶﾝｼﾞｬ', 0);\n")
                                                       << QStringLiteral("170　田中");
    // The register gives the highest number again as well.
    QTest::newRow("deleted, a new patient under his number") << QStringLiteral(
        "DELETE FROM T_患者 WHERE 患者ID = 170;\n"
        "DELETE FROM T_月次診療 WHERE 患者ID = 170;\n"
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式) VALUES (170, '新患者', 'ｼﾝｶﾝｼﾞｬ', 0);\n")
                                                             << QStringLiteral("170　田中");
    // Renumbering lists the new id 171, and renaming still lists the name as printed, 田中.
    QTest::newRow("renumbered") << QStringLiteral(
        "UPDATE T_患者 SET 患者ID = 171 WHERE 患者ID = 170;\n"
        "UPDATE T_月次診療 SET 患者ID = 171 WHERE 患者ID = 170;\n") << QStringLiteral("171　田中");
    QTest::newRow("renamed") << QStringLiteral("UPDATE T_患者 SET 氏名 = '田中一' WHERE 患者ID = 170;\n")
                             << QStringLiteral("170　田中");
}

void TestReceipt::jobListsThePatientItPrinted()
{
    // The list after a job names the patient as his sheet printed him.
    QFETCH(QString, change);
    QFETCH(QString, listed);
    TestEnv env;
    QVERIFY(openWith(env, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式) VALUES (12, '青木', 'ｱｵｷ', 0), (170, '田中', 'ﾀﾅｶ', 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額) VALUES "
        "(12, 202404, 2, 14870, 4460), (170, 202404, 1, 6530, 1960);\n")));
    const QSqlDatabase db = TDM1::DBIryo();
    TReceiptJobReader job(db);
    QList<TGetujiPrinted> printed;
    for (int id : {12, 170}) {
        TReceiptData d;
        TGetujiPrinted read;
        QString error;
        QVERIFY2(job.Read(id, 202404, 1, &d, &read, &error), qPrintable(error));
        printed.append(read);
    }
    QVERIFY(execScript(db, change));
    QList<TGetujiChangedPatient> changed;
    QString error;
    QVERIFY2(job.MarkIssued(printed, &changed, &error), qPrintable(error));
    QCOMPARE(ChangedDuringPrintMessage(changed), QStringLiteral("印刷中に変更された患者は発行済みにしませんでした：\n") + listed);
    // Patient 12 is marked and no other month row is.
    QCOMPARE(scalar(db, QStringLiteral("SELECT レセプト発行済 FROM T_月次診療 WHERE 患者ID = 12")).toInt(), 1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療 WHERE 患者ID <> 12 AND レセプト発行済 = 1")).toInt(), 0);
}

void TestReceipt::sheetStateTakesEveryReal()
{
    // A REAL in a printed column of a damaged or hand-edited file: every
    // value gives a state, a whole one the state of that integer, and two
    // values that print apart give two states.
    const double big = 9223372036854775808.0; // 2^63
    const double inf = std::numeric_limits<double>::infinity();
    // Feeds one value into a fresh TSheetState and returns its quint64 state.
    const auto state = [](const QVariant &v) {
        TSheetState s;
        s.add(v);
        return s.value();
    };
    // Whole reals share the integer's state, 3.0 with 3 and -2^63 with the smallest qint64. 0.0
    // matches a null value, and -0.0 matches an empty string.
    QCOMPARE(state(QVariant(3.0)), state(QVariant(3)));
    QCOMPARE(state(QVariant(-big)), state(QVariant(std::numeric_limits<qint64>::min())));
    QCOMPARE(state(QVariant(0.0)), state(QVariant()));
    QCOMPARE(state(QVariant(-0.0)), state(QVariant(QString())));
    // Eight reals that print differently, including 2^63, both infinities and 2.5, must give eight
    // different states.
    const QList<double> apart = {big, -big, 2 * big, 1e300, -1e300, inf, -inf, 2.5};
    QSet<quint64> states;
    for (double v : apart)
        states.insert(state(QVariant(v)));
    QCOMPARE(states.size(), apart.size());
    // NaN gives a state different from all of these and the same on every call.
    const quint64 nan = state(QVariant(std::numeric_limits<double>::quiet_NaN()));
    QVERIFY(!states.contains(nan));
    QCOMPARE(state(QVariant(std::numeric_limits<double>::quiet_NaN())), nan);
}

void TestReceipt::tableOfSheetsListsWhatTheReceiptPrints()
{
    // Every column of the month record and of the patient whose value the
    // receipt prints is in its row of the table of sheets (its state and
    // the writes that clear its flag go by that row), and no other.
    TestEnv env;
    QVERIFY(env.openDatabases());
    const TMainReceiptRules rules;
    // The columns the receipt's texts read must be exactly those listed in the receipt row of the
    // table of sheets, no more and no fewer.
    QCOMPARE(SheetTable::ColumnsThatPrint(TDM1::DBIryo(), SheetTable::ReceiptTexts(rules)),
             SheetTable::ColumnsOfTable(GetujiSheet(TGetujiSheetKind::Receipt)));
}

void TestReceipt::printedDetailIsWhatTheReceiptPrints_data()
{
    // The cases and the check come from printeddetail_support and are run here with the main
    // receipt rules.
    PrintedDetail::AddCases();
}

void TestReceipt::printedDetailIsWhatTheReceiptPrints()
{
    // Each column of a detail row the receipt prints, changed in treatment
    // entry: the receipt prints otherwise, its flag falls, the job's state
    // of it moves; the price does none of these.
    PrintedDetail::Check(TMainReceiptRules());
}

void TestReceipt::patientListsFailOnAReadError()
{
    // The selection window's list and the preview's patient jump read each
    // patient of the run's list: a page of the file that cannot be read
    // fails them with the file's fault, never a shorter list.
    TestEnv env;
    // Four hundred patients with long names, each with a 202404 month row.
    QVERIFY(openWith(env, QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)\n"
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 保険者番号, 保険者記号・番号, レセプト様式) "
        "SELECT i, printf('患者%03d　長い名前の列', i), printf('ｶﾝｼﾞｬ%03d', i), 1 + i % 2, '06130105', printf('12・%d', i), 0 FROM n;\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) SELECT 患者ID, 202404, 1000 + 患者ID FROM T_患者;\n")));
    const QSqlDatabase db = TDM1::DBIryo();
    TReceiptChoice choice;
    choice.Month = 202404;
    choice.ReceiptType = 0;
    // PrintMode 2 lists all 400 patients of type 0.
    choice.PrintMode = 2;
    QList<int> ids;
    QVERIFY(ReceiptPatients(db, choice, &ids));
    QCOMPARE(ids.size(), 400);
    QList<TReceiptListRow> rows;
    QList<TPreviewSinryoCandidate> candidates;
    QString error;
    QVERIFY2(ReceiptListRows(db, 202404, ids, &rows, &error), qPrintable(error));
    QVERIFY2(ReceiptCandidates(db, ids, &candidates, &error), qPrintable(error));
    QCOMPARE(rows.size(), 400);
    QCOMPARE(candidates.size(), 400);

    // A patient deleted meanwhile is left out; that is no failure.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_患者 WHERE 患者ID = 7")));
    QVERIFY2(ReceiptListRows(db, 202404, ids, &rows, &error), qPrintable(error));
    QVERIFY2(ReceiptCandidates(db, ids, &candidates, &error), qPrintable(error));
    QCOMPARE(rows.size(), 399);
    QCOMPARE(candidates.size(), 399);

    // Damages the file page holding patient 300's row. Both list functions must then return false
    // with an empty list and the file's corruption message.
    const qint64 row = scalar(db, QStringLiteral("SELECT rowid FROM T_患者 WHERE 患者ID = 300")).toLongLong();
    QVERIFY(DamagePageOfRow(env.path(QStringLiteral("IryoData.Mdb")), QStringLiteral("T_患者"), row));
    error.clear();
    QVERIFY(!ReceiptListRows(db, 202404, ids, &rows, &error));
    QVERIFY(rows.isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("データベースのファイルが壊れています．")), qPrintable(error));
    error.clear();
    QVERIFY(!ReceiptCandidates(db, ids, &candidates, &error));
    QVERIFY(candidates.isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("データベースのファイルが壊れています．")), qPrintable(error));
}

QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
