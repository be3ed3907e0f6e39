/*
 * Checks TReceiptRules2008, the rules of the 2008 receipt, and compares it with TMainReceiptRules
 * wherever the two must differ. The cases cover the header boxes, ratio, number boxes, public
 * numbers and marks, totals, days, the disease band and which diseases are listed, section row
 * labels and values, and the special-remark text. Other cases check how TReceiptSplit spreads
 * remark rows over sheets. Database cases cover the patient lists for receipts, the bed count, and
 * SaveRecipientNumber with its outcomes when the row changed meanwhile. dataOf and detail build
 * the in-memory input, and the TestEnv cases insert rows by SQL first.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "prints/ReceiptGeometry.h"
#include "prints/ReceiptRemarks.h"
#include "prints/ReceiptSections.h"
#include "prints/ReceiptSheet.h"
#include "subprint/ReceiptRules2008.h"
#include "subprint/SubReceipt.h"
#include "subprint/SubSchema.h"
#include "prints/tests/printeddetail_support.h"
#include "prints/tests/sheettable_support.h"

#include <QSqlQuery>
#include <QtTest>

using namespace TestSupport;

namespace {

// A patient-month of the given type with the columns the header reads.
TReceiptData dataOf(int type, int ageKind = 0, int rate = 3, int person = 1, int law1 = 0,
                    const QString &insurer = QStringLiteral("06130012"), int month = 200804)
{
    TReceiptData d;
    d.Month = month;
    d.Kanja = {{QStringLiteral("レセプト様式"), type},
               {QStringLiteral("年齢種別"), ageKind},
               {QStringLiteral("保険者外来負担割合"), rate},
               {QStringLiteral("本人家族区分"), person},
               {QStringLiteral("公費①法別番号"), law1},
               {QStringLiteral("保険者番号"), insurer}};
    // Flags are worked out from Kanja only here. A test that edits d.Kanja later leaves Flags as
    // they were built.
    d.Flags = ReadPayerFlags(d.Kanja);
    return d;
}

TReceiptDetail detail(int ijiId, const QString &name, double quantity, int count, int points)
{
    // Every detail shares Code 2100 and Keisan 4. Only the ID, name, quantity, count and points
    // vary between calls.
    TReceiptDetail m;
    m.Code = 2100;
    m.IjiID = ijiId;
    m.Keisan = 4;
    m.Name = name;
    m.Quantity = quantity;
    m.Count = count;
    m.Points = points;
    return m;
}

// The columns the print program's set-up adds, where they are missing.
void addSubColumns(const QSqlDatabase &db)
{
    // The results of both ALTER statements are not checked. On a database that already has a
    // column, the statement fails and the test goes on.
    QSqlQuery q(db);
    q.exec(QStringLiteral("ALTER TABLE T_月次診療 ADD COLUMN 負担者番号 TEXT"));
    q.exec(QStringLiteral("ALTER TABLE T_医療機関マスター ADD COLUMN 病床数 INTEGER"));
}

QString remarkText(const std::vector<TReceiptRemarkRow> &rows)
{
    // Empty rows are skipped. Each other row becomes "Code|Text|Total", one row per line.
    QStringList out;
    for (const TReceiptRemarkRow &r : rows) {
        if (r.kind == TReceiptRemarkRow::Kind::Empty)
            continue;
        out << r.Code + QLatin1Char('|') + r.Text + QLatin1Char('|') + r.Total;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

class TestReceiptRules2008 : public QObject {
    Q_OBJECT
private slots:
    void tableOfSheetsListsWhatTheReceiptPrints();
    void printedDetailIsWhatTheReceiptPrints_data();
    void printedDetailIsWhatTheReceiptPrints();
    void headerBoxes_data();
    void headerBoxes();
    void ratio_data();
    void ratio();
    void numberBoxes_data();
    void numberBoxes();
    void publicNumbersAndMarks();
    void totals_data();
    void totals();
    void days();
    void diseaseBand();
    void listsDisease_data();
    void listsDisease();
    void readerListsByItsRules();
    void rowLabelsOfItsOwnTable();
    void tokkiOfItsOwnTable_data();
    void tokkiOfItsOwnTable();
    void sectionRowsByOwnCode();
    void remarkBlocksStayWhole();
    void diseasesContinueWithoutDetails();
    void patientsOfGroups();
    void bedCount();
    void recipientNumber_data();
    void recipientNumber();
    void recipientNumberAgainstAChange_data();
    void recipientNumberAgainstAChange();
};

void TestReceiptRules2008::headerBoxes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("ageKind");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("person");
    QTest::addColumn<int>("law1");
    QTest::addColumn<QString>("insurer");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("boxes");

    const QString other = QStringLiteral("06130012");
    // Insurer numbers starting 39 give "後期" in both 200803 and 200804. With 27131234 the first box
    // stays "老人", and the third box for age kind 2 and rate 1 changes from "高外9" in 200803 to
    // "高外一" from 200804.
    QTest::newRow("4 late-elderly") << 4 << 2 << 1 << 1 << 0 << "39131234" << 200804 << "3 後期|1 単独|8 高外一";
    QTest::newRow("4 late-elderly before 200804") << 4 << 2 << 1 << 1 << 0 << "39131234" << 200803 << "3 後期|1 単独|8 高外一";
    QTest::newRow("4 Rouken 200803") << 4 << 2 << 1 << 1 << 0 << "27131234" << 200803 << "3 老人|1 単独|8 高外9";
    QTest::newRow("4 Rouken 200804") << 4 << 2 << 1 << 1 << 0 << "27131234" << 200804 << "3 老人|1 単独|8 高外一";
    QTest::newRow("4 with law1") << 4 << 3 << 3 << 1 << 54 << "27131234" << 200804 << "3 老人|2 ２併|4 三外";
    QTest::newRow("4 age kind 2 rate 3") << 4 << 2 << 3 << 1 << 0 << "27131234" << 200804 << "3 老人|1 単独|0 高外7";
    // "3X131234" gets the same boxes as 27131234 in 200803, not the 後期 ones.
    QTest::newRow("4 insurer not a number") << 4 << 2 << 1 << 1 << 0 << "3X131234" << 200803 << "3 老人|1 単独|8 高外9";
    QTest::newRow("0 age kind 1 rate 1") << 0 << 1 << 1 << 1 << 0 << other << 200804 << "1 社|1 単独|8 高外一";
    QTest::newRow("0 age kind 1 rate 2") << 0 << 1 << 2 << 1 << 0 << other << 200804 << "1 社|1 単独|0 高外8";
    // Type 0 with age kind 2 and rate 2 leaves the third box empty, while age kind 1 with rate 2
    // gives "0 高外8".
    QTest::newRow("0 age kind 2 rate 2: none") << 0 << 2 << 2 << 1 << 0 << other << 200804 << "1 社|1 単独|";
    QTest::newRow("0 young") << 0 << 0 << 3 << 2 << 0 << other << 200804 << "1 社|1 単独|2 本外";
    QTest::newRow("1 young") << 1 << 0 << 3 << 1 << 0 << other << 200804 << "1 社|1 単独|6 家外";
    QTest::newRow("1 age kind 3 is not aged") << 1 << 3 << 2 << 2 << 0 << other << 200804 << "1 社|1 単独|6 家外";
    QTest::newRow("2 age code") << 2 << 3 << 2 << 1 << 0 << other << 200804 << "1 国|1 単独|4 三外";
    QTest::newRow("2 person 1") << 2 << 0 << 3 << 1 << 0 << other << 200804 << "1 国|1 単独|2 本外";
    QTest::newRow("2 family") << 2 << 0 << 3 << 2 << 0 << other << 200804 << "1 国|1 単独|6 家外";
    QTest::newRow("3 no law1") << 3 << 0 << 3 << 1 << 0 << other << 200804 << "1 社|1 単独|6 家外";
    // On types 3, 5 and 6, law 54 in 公費① makes the second box "2 ２併". The local-subsidy laws 90
    // and 91 keep it "1 単独".
    QTest::newRow("3 law1") << 3 << 0 << 3 << 1 << 54 << other << 200804 << "1 社|2 ２併|2 本外";
    QTest::newRow("3 local subsidy") << 3 << 0 << 3 << 1 << 91 << other << 200804 << "1 社|1 単独|2 本外";
    QTest::newRow("5 aged") << 5 << 1 << 3 << 1 << 54 << other << 200804 << "1 社|1 単独|0 高外7";
    QTest::newRow("5 law1") << 5 << 0 << 3 << 1 << 54 << other << 200804 << "1 社|2 ２併|2 本外";
    QTest::newRow("5 local subsidy") << 5 << 0 << 3 << 1 << 90 << other << 200804 << "1 社|1 単独|2 本外";
    QTest::newRow("5 no law1") << 5 << 0 << 3 << 1 << 0 << other << 200804 << "1 社|1 単独|2 本外";
    QTest::newRow("6 law1") << 6 << 0 << 3 << 1 << 54 << other << 200804 << "1 社|2 ２併|6 家外";
    QTest::newRow("7 aged") << 7 << 2 << 1 << 1 << 54 << other << 200804 << "1 国|2 ２併|8 高外一";
    QTest::newRow("7 family") << 7 << 0 << 3 << 2 << 54 << other << 200804 << "1 国|2 ２併|6 家外";
    QTest::newRow("8 age code") << 8 << 1 << 3 << 1 << 54 << other << 200804 << "4 退職|1 単独|0 高外7";
    QTest::newRow("8 law1 person 1") << 8 << 0 << 3 << 1 << 54 << other << 200804 << "4 退職|2 ２併|2 本外";
    QTest::newRow("8 family") << 8 << 0 << 3 << 2 << 0 << other << 200804 << "4 退職|1 単独|6 家外";
    QTest::newRow("9 person 1") << 9 << 0 << 3 << 1 << 12 << other << 200804 << "2 公費|1 単独|2 本外";
    QTest::newRow("9 family") << 9 << 0 << 3 << 2 << 12 << other << 200804 << "2 公費|1 単独|6 家外";
    // Type 10 fills none of the three boxes.
    QTest::newRow("10") << 10 << 1 << 1 << 1 << 0 << other << 200804 << "||";
}

void TestReceiptRules2008::headerBoxes()
{
    QFETCH(int, type);
    QFETCH(int, ageKind);
    QFETCH(int, rate);
    QFETCH(int, person);
    QFETCH(int, law1);
    QFETCH(QString, insurer);
    QFETCH(int, month);
    QFETCH(QString, boxes);
    // The three boxes are joined with "|" so that one string compares all of them.
    const std::array<QString, 3> b =
        TReceiptRules2008().HeaderBoxes(dataOf(type, ageKind, rate, person, law1, insurer, month));
    QCOMPARE(b[0] + QLatin1Char('|') + b[1] + QLatin1Char('|') + b[2], boxes);
}

void TestReceiptRules2008::ratio_data()
{
    QTest::addColumn<int>("ageKind");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("age kind 1 rate 1") << 1 << 1 << "８　割";
    QTest::newRow("age kind 2 rate 1") << 2 << 1 << "９　割";
    QTest::newRow("rate 3") << 0 << 3 << "７　割";
}

void TestReceiptRules2008::ratio()
{
    QFETCH(int, ageKind);
    QFETCH(int, rate);
    QFETCH(QString, text);
    QCOMPARE(TReceiptRules2008().RatioText(dataOf(0, ageKind, rate)), text);
}

void TestReceiptRules2008::numberBoxes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("boxes");
    // The digits are right-aligned in count boxes, and the leading boxes stay blank. A closing "$"
    // and surrounding blanks are dropped: " 12 $" in 7 boxes leaves the last two as 1 and 2. Past
    // the box count, "123456789" in 8 boxes keeps its first eight digits. A leading zero stays a
    // box of its own.
    QTest::newRow("insurer of six") << "123456" << 8 << "||1|2|3|4|5|6";
    QTest::newRow("closing dollar") << "1234567$" << 7 << "1|2|3|4|5|6|7";
    QTest::newRow("short with dollar") << "54123$" << 8 << "|||5|4|1|2|3";
    QTest::newRow("blanks trimmed") << " 12 $" << 7 << "|||||1|2";
    QTest::newRow("cut to the boxes") << "123456789" << 8 << "1|2|3|4|5|6|7|8";
    QTest::newRow("leading zero kept") << "01130012" << 8 << "0|1|1|3|0|0|1|2";
    QTest::newRow("empty") << "" << 7 << "||||||";
}

void TestReceiptRules2008::numberBoxes()
{
    QFETCH(QString, stored);
    QFETCH(int, count);
    QFETCH(QString, boxes);
    QCOMPARE(TReceiptRules2008().NumberBoxes(stored, count).join(QLatin1Char('|')), boxes);
    // InsurerBoxes must give the same eight boxes as NumberBoxes with a count of 8.
    if (count == 8)
        QCOMPARE(TReceiptRules2008().InsurerBoxes(stored).join(QLatin1Char('|')), boxes);
}

void TestReceiptRules2008::publicNumbersAndMarks()
{
    TReceiptRules2008 rules;
    TReceiptData d = dataOf(5, 0, 3, 1, 54);
    d.Kanja.insert(QStringLiteral("公費①負担番号"), QStringLiteral("54111111$"));
    d.Kanja.insert(QStringLiteral("公費①受給番号"), QStringLiteral("7654321$"));
    d.Kanja.insert(QStringLiteral("公費②負担番号"), QStringLiteral("21000000$"));
    d.Kanja.insert(QStringLiteral("公費②受給番号"), QStringLiteral("2222222$"));

    // The patient's numbers while the month has none, or blanks.
    d.Getuji.insert(QStringLiteral("生保受給者番号"), QStringLiteral("   "));
    // The month's 生保受給者番号 holds only blanks, so it does not replace the patient's 受給番号, and all
    // four numbers come from Kanja as stored, "$" included.
    TReceiptPublicNumbers n = rules.PublicNumbers(d);
    QCOMPARE(n.Futan1, QStringLiteral("54111111$"));
    QCOMPARE(n.Jukyu1, QStringLiteral("7654321$"));
    QCOMPARE(n.Futan2, QStringLiteral("21000000$"));
    QCOMPARE(n.Jukyu2, QStringLiteral("2222222$"));

    // The month's numbers replace them.
    d.Getuji.insert(QStringLiteral("負担者番号"), QStringLiteral("12345678"));
    d.Getuji.insert(QStringLiteral("生保受給者番号"), QStringLiteral("123"));
    n = rules.PublicNumbers(d);
    QCOMPARE(n.Futan1, QStringLiteral("12345678"));
    QCOMPARE(n.Jukyu1, QStringLiteral("123"));
    // Type 5 is a social type. Kokuho is off and OtherExpense is on, and law 54 puts the circle on
    // no mark.
    TReceiptMarks m = rules.Marks(d);
    QVERIFY(!m.Kokuho);
    QVERIFY(m.OtherExpense);
    QCOMPARE(m.Circle, TReceiptMarks::Place::None);

    // A local subsidy on a social type: every public box blank, the circle on its mark.
    const std::pair<int, TReceiptMarks::Place> places[] = {
        {90, TReceiptMarks::Place::Nyu}, {91, TReceiptMarks::Place::Syo}, {92, TReceiptMarks::Place::Bo}};
    // On social type 5, the laws 90, 91 and 92 blank all four public numbers, even the month's,
    // and put the circle on Nyu, Syo or Bo in turn.
    for (const auto &[law, place] : places) {
        d.Kanja.insert(QStringLiteral("公費①法別番号"), law);
        n = rules.PublicNumbers(d);
        QVERIFY(n.Futan1.isEmpty() && n.Jukyu1.isEmpty() && n.Futan2.isEmpty() && n.Jukyu2.isEmpty());
        QCOMPARE(rules.Marks(d).Circle, place);
    }
    // Not on type 9, nor on a national type.
    for (int type : {9, 2}) {
        // The law is still 92 from the loop above. Types 9 and 2 ignore it: the month's 負担者番号
        // shows and no circle is set.
        d.Kanja.insert(QStringLiteral("レセプト様式"), type);
        QCOMPARE(rules.PublicNumbers(d).Futan1, QStringLiteral("12345678"));
        QCOMPARE(rules.Marks(d).Circle, TReceiptMarks::Place::None);
    }
    // d now has type 2, a national type, so Kokuho is on and OtherExpense is off.
    m = rules.Marks(d);
    QVERIFY(m.Kokuho);
    QVERIFY(!m.OtherExpense);
}

void TestReceiptRules2008::totals_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("law1");
    QTest::addColumn<int>("law2");
    QTest::addColumn<int>("kohi1Days");
    QTest::addColumn<int>("kohi2Days");
    // Seikyu 保険|①, Yakuzai ①|②, Itibu ①|②
    QTest::addColumn<QString>("shown");
    // 保険請求点 12345 shows as "1,234". With law 54 in ① on type 2, the drug copay 110 and the copay
    // 1,230 go into the ① columns. Law 19 in ①, even with 54 in ②, shows no copays. Type 7 with 54
    // only in ② puts them in the ② columns.
    QTest::newRow("national law1") << 2 << 54 << 0 << 0 << 0 << "1,234||110||1,230|";
    QTest::newRow("national law1 19") << 2 << 19 << 54 << 0 << 0 << "1,234|||||";
    QTest::newRow("national law2 54") << 7 << 0 << 54 << 0 << 0 << "1,234|||110||1,230";
    QTest::newRow("national law2 19") << 8 << 0 << 19 << 0 << 0 << "1,234|||||";
    QTest::newRow("social: no copays") << 0 << 54 << 0 << 0 << 0 << "1,234|||||";
    QTest::newRow("type 10: no copays") << 10 << 54 << 0 << 0 << 0 << "1,234|||||";
    // Type 9 moves the claim from the insurance column into the ① column.
    QTest::newRow("type 9 in ①") << 9 << 12 << 0 << 0 << 0 << "|1,234||||";
    // Any nonzero public treatment days blank the insurance claim, while the copays of law 54
    // still show. Type 0 with days in ② shows nothing at all.
    QTest::newRow("public days 1: no points") << 2 << 54 << 0 << 1 << 0 << "||110||1,230|";
    QTest::newRow("public days 2: no points") << 0 << 0 << 0 << 0 << 3 << "|||||";
}

void TestReceiptRules2008::totals()
{
    QFETCH(int, type);
    QFETCH(int, law1);
    QFETCH(int, law2);
    QFETCH(int, kohi1Days);
    QFETCH(int, kohi2Days);
    QFETCH(QString, shown);
    TReceiptData d = dataOf(type, 0, 3, 1, law1);
    d.Kanja.insert(QStringLiteral("公費②法別番号"), law2);
    d.Getuji = {{QStringLiteral("保険請求点"), 12345},
                {QStringLiteral("保険薬剤一部負担金額"), 110},
                {QStringLiteral("保険一部負担金額"), 1230},
                {QStringLiteral("公費①診療日数"), kohi1Days},
                {QStringLiteral("公費②診療日数"), kohi2Days}};
    const TReceiptTotals t = TReceiptRules2008().Totals(d);
    QCOMPARE(QStringList({t.HokenSeikyu, t.Kohi1Seikyu, t.Kohi1Yakuzai, t.Kohi2Yakuzai, t.Kohi1Itibu, t.Kohi2Itibu})
                 .join(QLatin1Char('|')),
             shown);
    // Whatever the row, these three texts stay empty.
    QVERIFY(t.HokenYakuzai.isEmpty() && t.HokenItibu.isEmpty() && t.Kohi2Seikyu.isEmpty());
}

void TestReceiptRules2008::days()
{
    TReceiptRules2008 rules;
    TReceiptData d = dataOf(0);
    d.Getuji = {{QStringLiteral("保険診療日数"), 12}, {QStringLiteral("公費①診療日数"), 3},
                {QStringLiteral("公費②診療日数"), 2}};
    TReceiptDays days = rules.Days(d);
    // Type 0 shows the insurance days in full-width digits. It leaves ① blank even with 3 days
    // there, and shows ② as "２".
    QCOMPARE(days.Hoken, QStringLiteral("１２"));
    QVERIFY(days.Kohi1.isEmpty());
    QCOMPARE(days.Kohi2, QStringLiteral("２"));
    d.Kanja.insert(QStringLiteral("レセプト様式"), 9);
    d.Getuji.insert(QStringLiteral("公費②診療日数"), 0);
    days = rules.Days(d);
    QVERIFY(days.Hoken.isEmpty());
    // Type 9 moves the insurance days, 12, into the ① box, and a ② of 0 prints blank.
    QCOMPARE(days.Kohi1, QStringLiteral("１２"));
    QVERIFY(days.Kohi2.isEmpty());
}

void TestReceiptRules2008::diseaseBand()
{
    TReceiptData d = dataOf(0);
    for (int i = 1; i <= 7; ++i)
        d.Diseases.push_back({i, QStringLiteral("病%1").arg(i), QDate(2008, 4, i), i == 2 ? 1 : 0, QDate()});
    TReceiptRules2008 rules;
    TReceiptDiseaseSlots s = rules.DiseaseSlots(d);
    QCOMPARE(s.Used, 5);
    // Five slots hold diseases 1 to 5. DiseaseNo is 6, the number of the first disease left for
    // the remark column.
    QCOMPARE(s.DiseaseNo, 6);
    QCOMPARE(s.Names[0], QStringLiteral("(1)病1"));
    QCOMPARE(s.Names[4], QStringLiteral("(5)病5"));
    QCOMPARE(s.Starts[1], QStringLiteral("(2)20年04月02日"));
    QCOMPARE(s.Outcomes[1], QStringLiteral("治癒"));
    QVERIFY(s.Outcomes[0].isEmpty());
    // With DeathInMonth set, the third slot shows "死亡" and the second slot's "治癒" no longer shows.
    d.DeathInMonth = true;
    s = rules.DiseaseSlots(d);
    QCOMPARE(s.Outcomes[2], QStringLiteral("死亡"));
    QVERIFY(s.Outcomes[1].isEmpty());

    // The sixth and seventh head the remark column with short dates, then the line.
    d.DeathInMonth = false;
    // The diseases beyond the band go to the remark rows of the first sheet, ahead of any details.
    const TReceiptSplit split(d, TReceiptMaster(), 2, &rules);
    const std::vector<TReceiptRemarkRow> &rows = split.RemarkRows(1);
    QCOMPARE(rows[0].Text, QStringLiteral("(6)病6"));
    QCOMPARE(rows[0].Date, QStringLiteral("20.04.06"));
    QCOMPARE(rows[1].Text, QStringLiteral("(7)病7"));
    QCOMPARE(rows[2].kind, TReceiptRemarkRow::Kind::Line);

    // On the sheet, by the boxes of the texts as painted, the first row
    // stands 1 mm under the band's top rule and the fifth 1 mm over its
    // bottom one.
    namespace G = ReceiptGeometry;
    // Layout units are converted to PDF points by 0.75, that is 72/96.
    constexpr double pt = 0.75;
    TReceiptSheet sheet(rules);
    const std::vector<PdfWord> words = pageWords(sheet.BuildSheet(split, TReceiptPaper::Preview, 1));
    const double left = G::MarginLeft + G::Form.left();
    // The band's top is the form's top edge plus the heights of the bands above it. Its bottom is
    // that top plus G::BandSyobyo.
    const double top = G::MarginTop + G::Form.top() + G::BandMark + G::BandTop + G::BandHoken + G::BandName;
    const double bottom = top + G::BandSyobyo;
    std::vector<PdfWord> band;
    QString names;
    for (const PdfWord &w : words) {
        // A word counts as in the band when its centre lies between the right of SyobyoStrip and
        // the left of NisuStrip, and between the band's top and bottom, and it is not blank.
        const double x = (w.xMin + w.xMax) / 2, y = (w.yMin + w.yMax) / 2;
        if (x > (left + G::SyobyoStrip.right()) * pt && x < (left + G::NisuStrip.left()) * pt && y > top * pt
            && y < bottom * pt && !w.text.trimmed().isEmpty()) {
            band.push_back(w);
            names += w.text;
        }
    }
    QVERIFY2(names.contains(QStringLiteral("(1)病1")) && names.contains(QStringLiteral("(5)病5")), qPrintable(names));
    // The tolerance is one millimetre in points plus half a point, against the band's top and
    // bottom rules.
    const QString fault = wordNearRowRule(band, {top * pt, bottom * pt}, MmPoints + 0.5 * pt);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestReceiptRules2008::listsDisease_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QDate>("outcomeDate");
    QTest::addColumn<bool>("listed2008");
    QTest::addColumn<bool>("listedMain");
    const QDate none;
    // Month 200805 throughout.
    QTest::newRow("open, no outcome date") << QDate(2008, 4, 1) << 0 << none << true << true;
    // Outcome 0 with an outcome date before the month is still listed by the 2008 rules, but
    // dropped by the main rules.
    QTest::newRow("open, outcome date before the month") << QDate(2007, 1, 9) << 0 << QDate(2008, 3, 31) << true << false;
    QTest::newRow("open, outcome date later") << QDate(2008, 5, 20) << 0 << QDate(2008, 7, 1) << true << true;
    // A cure dated before the month drops the disease under both rules. A cure or death dated
    // within 200805 keeps it.
    QTest::newRow("cured before the month") << QDate(2008, 1, 9) << 1 << QDate(2008, 4, 30) << false << false;
    QTest::newRow("cured in the month") << QDate(2008, 1, 9) << 1 << QDate(2008, 5, 1) << true << true;
    QTest::newRow("died in the month") << QDate(2008, 1, 9) << 3 << QDate(2008, 5, 31) << true << true;
    QTest::newRow("outcome without a date") << QDate(2008, 1, 9) << 2 << none << true << true;
    QTest::newRow("starts after the month") << QDate(2008, 6, 1) << 0 << none << false << false;
    QTest::newRow("open, starts after, ended before") << QDate(2008, 6, 1) << 0 << QDate(2008, 4, 1) << false << false;
    // With no start date and an open outcome, only the 2008 rules list the disease.
    QTest::newRow("no start date") << none << 0 << QDate(2008, 2, 1) << true << false;
}

void TestReceiptRules2008::listsDisease()
{
    QFETCH(QDate, start);
    QFETCH(int, outcome);
    QFETCH(QDate, outcomeDate);
    QFETCH(bool, listed2008);
    QFETCH(bool, listedMain);
    const TReceiptDisease s{1, QStringLiteral("高血圧症"), start, outcome, outcomeDate};
    QCOMPARE(TReceiptRules2008().ListsDisease(s, 200805), listed2008);
    QCOMPARE(TMainReceiptRules().ListsDisease(s, 200805), listedMain);
}

void TestReceiptRules2008::readerListsByItsRules()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    const QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式) VALUES (1, '青木一郎', 'ｱｵｷ', 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) VALUES (1, 200805, 4130);\n"
        "INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日) VALUES "
        "(1, 1, '高血圧症', '2007-01-09', 0, '2008-03-31'), (1, 2, '急性気管支炎', '2008-04-02', 1, '2008-04-20'), "
        "(1, 3, '胃潰瘍', '2008-05-07', 3, '2008-05-30');\n")));
    // The reader lists the diseases of patient 1 for 200805 under the given rules and reports
    // DeathInMonth through death. On a read error the list holds only the error text.
    const auto names = [&db](const TReceiptRules *rules, bool *death) {
        TReceiptReader reader(db, rules);
        TReceiptData d;
        QString error;
        if (!reader.Read(1, 200805, 2, &d, &error))
            return QStringList{error};
        QStringList out;
        for (const TReceiptDisease &s : d.Diseases)
            out << s.Name;
        *death = d.DeathInMonth;
        return out;
    };
    TReceiptRules2008 rules;
    bool death = false;
    // 高血圧症 (open, outcome date 2008-03-31) stays under the 2008 rules. 急性気管支炎, cured on
    // 2008-04-20, goes. 胃潰瘍, which died on 2008-05-30, stays and sets DeathInMonth.
    QCOMPARE(names(&rules, &death), QStringList({QStringLiteral("高血圧症"), QStringLiteral("胃潰瘍")}));
    QVERIFY(death);
    death = false;
    // Given no rules, the reader drops 高血圧症, as TMainReceiptRules does in listsDisease.
    QCOMPARE(names(nullptr, &death), QStringList({QStringLiteral("胃潰瘍")}));
    QVERIFY(death);
}

void TestReceiptRules2008::rowLabelsOfItsOwnTable()
{
    const auto labels = [](const TReceiptRules &rules) {
        QHash<int, QString> out;
        for (const TReceiptSectionRow &r : ReceiptSectionRows(dataOf(0), rules, false))
            out.insert(r.Code, r.Column + QLatin1Char('|') + r.Name + QLatin1Char('|') + r.Mark + QLatin1Char('|') + r.Unit);
        return out;
    };
    const QHash<int, QString> sub = labels(TReceiptRules2008());
    // 35 section rows, each keyed by its code and joined as Column|Name|Mark|Unit.
    QCOMPARE(sub.size(), 35);
    QCOMPARE(sub.value(1420), QStringLiteral("|深夜 ・ 救急||回"));
    QCOMPARE(sub.value(2200), QStringLiteral("22|頓服薬剤||単"));
    QCOMPARE(sub.value(2100), QStringLiteral("21|内服薬剤||単"));
    QCOMPARE(sub.value(2120), QStringLiteral("|内服調剤|×|回"));
    QCOMPARE(sub.value(2520), QStringLiteral("25|処方|×|回"));
    QCOMPARE(sub.value(1280), QStringLiteral("|外来管理加算|×|回"));
    QCOMPARE(sub.value(3310), QStringLiteral("33|その他||回"));
    QCOMPARE(sub.value(8030), QStringLiteral("|その他||"));
    // The main receipt keeps the main program's table.
    const QHash<int, QString> main = labels(TMainReceiptRules());
    // The same codes carry other labels under the main rules: "深夜・緊急" and "屯服薬剤", against "深夜 ・
    // 救急" and "頓服薬剤" under the 2008 rules.
    QCOMPARE(main.value(1420), QStringLiteral("  |深夜・緊急||回"));
    QCOMPARE(main.value(2200), QStringLiteral("22|屯服薬剤||単"));
}

void TestReceiptRules2008::tokkiOfItsOwnTable_data()
{
    QTest::addColumn<int>("tokki");
    QTest::addColumn<int>("tokki1");
    QTest::addColumn<QString>("text2008");
    QTest::addColumn<QString>("textMain");
    QTest::newRow("late elderly") << 4 << 0 << "後保" << "老保";
    QTest::newRow("second box only") << 0 << 1 << "公" << " 公 ";
    // Both boxes set: the texts are joined with "\n\r\n\r". The main rules pad "公" with blanks and
    // write "老保" for "後保".
    QTest::newRow("both") << 1 << 4 << "公\n\r\n\r後保" << " 公 \n\r\n\r老保";
    // Code 6 has no text under either table.
    QTest::newRow("no remark 6") << 6 << 0 << "" << "";
}

void TestReceiptRules2008::tokkiOfItsOwnTable()
{
    QFETCH(int, tokki);
    QFETCH(int, tokki1);
    QFETCH(QString, text2008);
    QFETCH(QString, textMain);
    TReceiptData d = dataOf(0);
    d.Kanja.insert(QStringLiteral("特記事項"), tokki);
    d.Kanja.insert(QStringLiteral("特記事項１"), tokki1);
    QCOMPARE(TReceiptRules2008().TokkiText(d), text2008);
    QCOMPARE(TMainReceiptRules().TokkiText(d), textMain);
}

void TestReceiptRules2008::sectionRowsByOwnCode()
{
    TReceiptData d = dataOf(0);
    // Each sum starts with a section code and its points. 2120 has a count of 6.
    d.Sums = {{1111, 246, 1, 0}, {1311, 80, 1, 0}, {2120, 42, 6, 0}, {8030, 50, 1, 0}};
    const auto rowsOf = [&d](const TReceiptRules &rules) {
        QHash<int, QString> values;
        for (const TReceiptSectionRow &r : ReceiptSectionRows(d, rules, true))
            values.insert(r.Code, r.Points + QLatin1Char('/') + r.UnitPrice);
        return values;
    };
    const QHash<int, QString> rows2008 = rowsOf(TReceiptRules2008());
    // Under the 2008 rules a sum counts only on the row of its own code, so 1111 leaves row 1110
    // empty.
    QCOMPARE(rows2008.value(1110), QStringLiteral("/"));      // 1111 is not the row's code
    QCOMPARE(rows2008.value(1311), QStringLiteral("80/"));
    QCOMPARE(rows2008.value(2120), QStringLiteral("42/"));    // no unit price
    QCOMPARE(rows2008.value(8030), QStringLiteral("50/"));
    // The main receipt keeps its rules.
    const QHash<int, QString> rowsMain = rowsOf(TMainReceiptRules());
    QCOMPARE(rowsMain.value(1110), QStringLiteral("246/時間外"));
    // The main rules put 1111's 246 on row 1110 with "時間外", and give 2120 a unit price of 7, which
    // is 42 points over a count of 6.
    QCOMPARE(rowsMain.value(2120), QStringLiteral("42/7"));
}

void TestReceiptRules2008::remarkBlocksStayWhole()
{
    TReceiptData d = dataOf(0);
    // Block A + B on days 3 and 17, block C + D on day 10: the details come
    // in day order, as the receipt reads them.
    d.Details = {detail(101, QStringLiteral("A"), 2, 14, 0), detail(102, QStringLiteral("B"), 1, 14, 30),
                 detail(103, QStringLiteral("C"), 3, 7, 0), detail(104, QStringLiteral("D"), 1, 7, 12),
                 detail(101, QStringLiteral("A"), 2, 14, 0), detail(102, QStringLiteral("B"), 1, 14, 30)};
    TReceiptMaster master;
    // Each ID gets a unit text, which shows up in the remarks as "錠" and "包" after the quantity.
    master.insert(101, {QStringLiteral("錠"), 1});
    master.insert(102, {QStringLiteral("錠"), 1});
    master.insert(103, {QStringLiteral("錠"), 1});
    master.insert(104, {QStringLiteral("包"), 1});
    TReceiptRules2008 rules;
    const TReceiptSplit split(d, master, 2, &rules);
    QCOMPARE(split.SheetCount(), 1);
    // The two A + B days merge into one block. B's count is 14 + 14, giving "30×28". The C + D
    // block follows, although its day lies between them. "*" marks the first line of each block.
    // D's count is padded to two places, "12× 7". All of this fits on one sheet.
    QCOMPARE(remarkText(split.RemarkRows(1)), QStringLiteral("(21)|*A 2錠|\n| B 1錠|30×28\n|*C 3錠|\n| D 1包|12× 7"));
}

void TestReceiptRules2008::diseasesContinueWithoutDetails()
{
    TReceiptData d = dataOf(0);
    // 45 diseases and no details: five go in the band, forty go in the remark rows.
    for (int i = 1; i <= 45; ++i)
        d.Diseases.push_back({i, QStringLiteral("病%1").arg(i), QDate(2008, 4, 1), 0, QDate()});
    TReceiptRules2008 rules;
    const TReceiptSplit split(d, TReceiptMaster(), 2, &rules);
    QCOMPARE(split.SheetCount(), 2);
    QStringList printed;
    for (int k = 1; k <= 2; ++k)
        for (const TReceiptRemarkRow &r : split.RemarkRows(k))
            if (r.kind == TReceiptRemarkRow::Kind::Disease)
                printed << r.Text.trimmed();
    // Diseases 6 to 45 are each printed once. The second sheet starts at disease 41, so the first
    // sheet holds diseases 6 to 40.
    QCOMPARE(printed.size(), 40);
    QCOMPARE(printed.first(), QStringLiteral("(6)病6"));
    QCOMPARE(printed.last(), QStringLiteral("(45)病45"));
    QCOMPARE(split.RemarkRows(2).front().Text, QStringLiteral("(41)病41"));
}

void TestReceiptRules2008::patientsOfGroups()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, フリカナ, レセプト様式) VALUES (1, 'ｵ', 0), (2, 'ｱ', 2), (3, 'ｳ', 9), (4, 'ｴ', 10),"
        " (5, 'ｲ', 0), (6, 'ｶ', 4);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点, レセプト発行済) VALUES (1, 200804, 0, 1), (2, 200804, 100, 0),"
        " (3, 200804, 100, NULL), (4, 200804, 100, 0), (5, 200803, 100, 0), (6, 200804, 100, 1);\n"
        "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数) VALUES (1, 200804, 3, 1210, 0, 1);\n")));
    QList<int> ids;
    // Patients 3 (ｳ) and 1 (ｵ) come in フリカナ order. Patient 1 is listed although its receipt is
    // issued and its only point row has 0 points. Patient 5 has only a 200803 row and never
    // appears.
    QVERIFY(SubReceiptPatients(TDM1::DBIryo(), 200804, -1, 1, &ids));
    QCOMPARE(ids, QList<int>({3, 1}));  // issued and costless ones (a row of 0 points) too
    QVERIFY(SubReceiptPatients(TDM1::DBIryo(), 200804, -1, 2, &ids));
    // Patients 2, 4 and 6 (ｱ, ｴ, ｶ) come in フリカナ order. Patient 6 is listed although its receipt
    // is issued.
    QCOMPARE(ids, QList<int>({2, 4, 6}));
    // A type of 10 narrows the list to patient 4.
    QVERIFY(SubReceiptPatients(TDM1::DBIryo(), 200804, 10, 0, &ids));
    QCOMPARE(ids, QList<int>({4}));
    QVERIFY(SubReceiptPatients(TDM1::DBIryo(), 200804, -1, 0, &ids));
    QVERIFY(ids.isEmpty());

    QList<TSubReceiptRow> rows;
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("UPDATE T_患者 SET 公費①法別番号=12, 公費①負担番号='12123456$',"
                                                " 公費①受給番号='1234567$' WHERE 患者ID=3")));
    QVERIFY(LoadSubReceiptList(TDM1::DBIryo(), 200804, 9, 0, &rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].KouhiLaw, QStringLiteral("12"));
    // The list shows the stored numbers without their closing "$".
    QCOMPARE(rows[0].Futan, QStringLiteral("12123456"));
    QCOMPARE(rows[0].Jukyu, QStringLiteral("1234567"));
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("UPDATE T_月次診療 SET 生保受給者番号=' 99 ' WHERE 患者ID=3")));
    QVERIFY(LoadSubReceiptList(TDM1::DBIryo(), 200804, 9, 0, &rows));
    // The month's own number replaces the patient's 受給番号 as stored, with its blanks.
    QCOMPARE(rows[0].Jukyu, QStringLiteral(" 99 "));
}

void TestReceiptRules2008::bedCount()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    const QSqlDatabase db = TDM1::DBIryo();
    addSubColumns(db);
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_医療機関マスター (名称１, 名称２, 病床数) VALUES ('医院', '内科 Velmora', 5)")));
    // Up to 200803, UpdateBedCount leaves the stored 5. For 200804 it stores 110. Once 名称２ is
    // NULL, it stores 0 for 200805.
    QVERIFY(UpdateBedCount(db, 200803));
    QCOMPARE(ReadBedCount(db), 5);
    QVERIFY(UpdateBedCount(db, 200804));
    QCOMPARE(ReadBedCount(db), 110);
    QVERIFY(exec(db, QStringLiteral("UPDATE T_医療機関マスター SET 名称２=NULL")));
    QVERIFY(UpdateBedCount(db, 200805));
    QCOMPARE(ReadBedCount(db), 0);
    TReceiptRules2008 rules;
    QVERIFY(rules.BedText(TReceiptData()).isEmpty());
    rules.SetBedCount(110);
    // BedText is empty until SetBedCount gives a count, then shows it in full-width brackets.
    QCOMPARE(rules.BedText(TReceiptData()), QStringLiteral("（110床）"));
}

void TestReceiptRules2008::recipientNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("issued"); // レセプト発行済 after: a receipt printed with another number is issued again
    // Up to seven half-width digits, or nothing, are written as typed, blanks included. A written
    // number lowers レセプト発行済 to 0, so the receipt counts as not yet issued.
    QTest::newRow("three digits") << "123" << true << "123" << 0;
    QTest::newRow("seven digits") << "1234567" << true << "1234567" << 0;
    QTest::newRow("blanks around kept as typed") << " 123 " << true << " 123 " << 0;
    QTest::newRow("empty clears") << "" << true << "" << 0;
    // A refused number leaves 'old' and the issued flag of 1 untouched, and an error is reported.
    QTest::newRow("eight digits") << "12345678" << false << "old" << 1;
    QTest::newRow("letters") << "12a" << false << "old" << 1;
    QTest::newRow("full-width digits") << "１２３" << false << "old" << 1;
    QTest::newRow("quote") << "1'2" << false << "old" << 1;
}

void TestReceiptRules2008::recipientNumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    QFETCH(int, issued);
    TestEnv env;
    QVERIFY(env.openDatabases());
    const QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (1, '青木')")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 生保受給者番号, レセプト発行済) "
                                    "VALUES (1, 200804, 'old', 1), (1, 200805, 'other', 1)")));
    QString error;
    const TGetujiWriter::Outcome outcome = SaveRecipientNumber(db, 200804, 1, typed, QStringLiteral("old"), &error);
    QCOMPARE(outcome == TGetujiWriter::Outcome::Written, ok);
    QCOMPARE(error.isEmpty(), ok);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 生保受給者番号 FROM T_月次診療 WHERE 診療年月=200804")).toString(), stored);
    QCOMPARE(scalar(db, QStringLiteral("SELECT レセプト発行済 FROM T_月次診療 WHERE 診療年月=200804")).toInt(), issued);
    // The 200805 row of the same patient keeps both its number and its flag.
    QCOMPARE(scalar(db, QStringLiteral("SELECT 生保受給者番号 || レセプト発行済 FROM T_月次診療 WHERE 診療年月=200805")).toString(),
             QStringLiteral("other1"));
    // No such patient-month: not written, and said so.
    QVERIFY(SaveRecipientNumber(db, 200804, 2, QStringLiteral("1"), QVariant(), &error) != TGetujiWriter::Outcome::Written);
    QVERIFY(!error.isEmpty());
}

void TestReceiptRules2008::recipientNumberAgainstAChange_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("stored");
    const int changed = int(TGetujiWriter::Outcome::Changed);
    // StoredJukyu, read before the change, no longer matches the row, so the new number is refused
    // with Changed and the other window's number stays.
    QTest::newRow("number typed in another window: refused") << "UPDATE T_月次診療 SET 生保受給者番号='2345678'" << changed
                                                               << "2345678|8760|2630";
    // With the row gone, the save gives Changed and nothing is written back.
    QTest::newRow("month deleted: refused") << "DELETE FROM T_月次診療" << changed << "";
    QTest::newRow("patient deleted: refused") << "DELETE FROM T_患者" << int(TGetujiWriter::Outcome::PatientGone)
                                              << "1234567|8760|2630";
    // Treatment entry's figures are no column of the window: the number
    // is written beside them.
    QTest::newRow("figures changed: written") << "UPDATE T_月次診療 SET 保険請求点=9490, 保険一部負担金額=2850"
                                              << int(TGetujiWriter::Outcome::Written) << "7654321|9490|2850";
}

void TestReceiptRules2008::recipientNumberAgainstAChange()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, outcome);
    QFETCH(QString, stored);
    TestEnv env;
    QVERIFY(env.openDatabases());
    const QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, レセプト様式, 公費①法別番号) VALUES (1, '青木', 0, 12);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点, 保険一部負担金額, 生保受給者番号) VALUES (1, 200804, 8760, 2630, '1234567');\n")));
    QList<TSubReceiptRow> rows;
    // rows.at(0).StoredJukyu holds '1234567' as loaded, the value that SaveRecipientNumber expects
    // to still find.
    QVERIFY(LoadSubReceiptList(db, 200804, 0, 0, &rows));
    QCOMPARE(rows.size(), 1);
    QVERIFY(exec(db, meanwhile));
    QString error;
    // A refusal must carry the matching fixed message. A written save leaves the figures changed
    // meanwhile as they are.
    QCOMPARE(int(SaveRecipientNumber(db, 200804, 1, QStringLiteral("7654321"), rows.at(0).StoredJukyu, &error)), outcome);
    if (outcome == int(TGetujiWriter::Outcome::Changed))
        QCOMPARE(error, ChangedElsewhereMessage());
    if (outcome == int(TGetujiWriter::Outcome::PatientGone))
        QCOMPARE(error, PatientGoneMessage());
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(生保受給者番号 || '|' || 保険請求点 || '|' || 保険一部負担金額) "
                                       "FROM T_月次診療")).toString(),
             stored);
}

void TestReceiptRules2008::tableOfSheetsListsWhatTheReceiptPrints()
{
    // Every column of the month record (the print program's own among
    // them) and of the patient whose value the 2008 receipt prints is in
    // its row of the table of sheets, and no other.
    TestEnv env;
    QVERIFY(env.openDatabases());
    QCOMPARE(AddSubColumns(TDM1::DBIryo()), QString());
    const TReceiptRules2008 rules;
    // The columns that reach the texts the 2008 rules produce must equal exactly the SubReceipt
    // row of the table of sheets.
    QCOMPARE(SheetTable::ColumnsThatPrint(TDM1::DBIryo(), SheetTable::ReceiptTexts(rules)),
             SheetTable::ColumnsOfTable(GetujiSheet(TGetujiSheetKind::SubReceipt)));
}

void TestReceiptRules2008::printedDetailIsWhatTheReceiptPrints_data()
{
    // The rows of the data table come from PrintedDetail::AddCases, and Check below runs them with
    // the 2008 rules.
    PrintedDetail::AddCases();
}

void TestReceiptRules2008::printedDetailIsWhatTheReceiptPrints()
{
    // Each column of a detail row the 2008 receipt prints, changed in
    // treatment entry: the receipt prints otherwise and the receipt flag,
    // which stands for it too, falls; the price does neither.
    PrintedDetail::Check(TReceiptRules2008());
}

QTEST_MAIN(TestReceiptRules2008)
#include "tst_receiptrules2008.moc"
