#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "prints/ReceiptGeometry.h"
#include "prints/ReceiptRemarks.h"
#include "prints/ReceiptSheet.h"

#include <QtTest>

using namespace TestSupport;

namespace {

using Kind = TReceiptRemarkRow::Kind;

// A detail row: receipt code, master ID, calculation kind, name, quantity,
// count, points, set examination.
TReceiptDetail row(int code, qint64 iji, int keisan, const QString &name, double quantity, int count, int points,
                   int setKensa = 0)
{
    TReceiptDetail d;
    d.Code = code;
    d.IjiID = iji;
    d.Keisan = keisan;
    d.Name = name;
    d.Quantity = quantity;
    d.Count = count;
    d.Points = points;
    d.SetKensa = setKensa;
    return d;
}

// Master: 1 錠, 2 g, 3 no unit, 9 未表示.
TReceiptMaster master()
{
    return {{1, {QStringLiteral("錠"), 1}}, {2, {QStringLiteral("g"), 1}}, {3, {QString(), 1}}, {9, {QString(), 0}}};
}

// A three-drug block of 32 points given on `days` days.
std::vector<TReceiptDetail> block(int days)
{
    std::vector<TReceiptDetail> rows;
    for (int i = 0; i < days; ++i) {
        rows.push_back(row(2100, 1, 4, QStringLiteral("薬Ａ"), 3, 1, 0));
        rows.push_back(row(2100, 2, 4, QStringLiteral("薬Ｂ"), 0.5, 1, 0));
        rows.push_back(row(2100, 1, 4, QStringLiteral("薬Ｃ"), 2, 1, 32));
    }
    return rows;
}

// The groups as "section|item/item|points|count; ...".
QString groupsText(const std::vector<TReceiptRemarkGroup> &groups)
{
    QStringList out;
    for (const TReceiptRemarkGroup &g : groups)
        out << QStringLiteral("%1|%2|%3|%4").arg(g.Section).arg(g.Items.join(QLatin1Char('/'))).arg(g.Points).arg(g.Count);
    return out.join(QStringLiteral("; "));
}

// A row as one line: kind letter, then code, text, date, outcome, total.
QString rowText(const TReceiptRemarkRow &r)
{
    static const char kinds[] = {'-', 'D', 'L', 'E'};
    QStringList parts{QString(QLatin1Char(kinds[int(r.kind)]))};
    if (r.kind == Kind::Empty || r.kind == Kind::Line)
        return parts.first();
    parts << r.Code << r.Text;
    if (r.kind == Kind::Disease)
        parts << r.Date << r.Outcome << (r.Wide ? QStringLiteral("wide") : QString());
    else
        parts << r.Total;
    return parts.join(QLatin1Char('|'));
}

// The non-empty rows of a sheet, one line each.
QStringList sheetText(const TReceiptSplit &split, int k)
{
    QStringList out;
    for (const TReceiptRemarkRow &r : split.RemarkRows(k))
        if (r.kind != Kind::Empty)
            out << rowText(r);
    return out;
}

TReceiptData patient(int id, const QString &name)
{
    TReceiptData d;
    d.KanjaID = id;
    d.Month = 202404;
    d.Kanja = {{QStringLiteral("氏名"), name}, {QStringLiteral("レセプト様式"), 0}};
    d.Getuji = {{QStringLiteral("保険請求点"), 12340}, {QStringLiteral("保険診療日数"), 3}};
    d.HasClinic = true;
    d.Clinic.名称１ = QStringLiteral("青空医院");
    return d;
}

void addDiseases(TReceiptData &d, int n)
{
    for (int i = 1; i <= n; ++i)
        d.Diseases.push_back({i, QStringLiteral("病名%1").arg(i), QDate(2024, 4, (i - 1) % 28 + 1), 1, QDate(2024, 4, 29)});
}

// Groups of their own in sections 21 .. 21 + sections - 1 (2100 内服, 2200
// 屯服, 2300 外用), `each` per section.
std::vector<TReceiptDetail> singles(int sections, int each)
{
    std::vector<TReceiptDetail> rows;
    for (int s = 0; s < sections; ++s)
        for (int i = 0; i < each; ++i)
            rows.push_back(row((21 + s) * 100, 3, 2, QStringLiteral("行為%1-%2").arg(21 + s).arg(i), 1, 1, 10 + i));
    return rows;
}

} // namespace

class TestReceiptRemarks : public QObject {
    Q_OBJECT
private slots:
    void groups_data();
    void groups();
    void quantityText_data();
    void quantityText();
    void rowsOfOneSheet();
    void longDiseaseName();
    void longEntries_data();
    void longEntries();
    void longEntryGoesOnOverTheNextRow();
    void continuationSheets();
    void sheetsIndependentOfOrder();
    void printModeThree();
    void masterReadOnce();
    void largeItemCodeReachesTheRemarks();
    void textsKeepClearOfRules();
};

void TestReceiptRemarks::groups_data()
{
    QTest::addColumn<std::vector<TReceiptDetail>>("details");
    QTest::addColumn<QString>("expected");

    QTest::newRow("three-drug block") << block(1) << QStringLiteral("21|薬Ａ 3錠/薬Ｂ 0.5g/薬Ｃ 2錠|32|1");
    QTest::newRow("same block on 14 days") << block(14) << QStringLiteral("21|薬Ａ 3錠/薬Ｂ 0.5g/薬Ｃ 2錠|32|14");
    QTest::newRow("hidden item discards the block so far")
        << std::vector<TReceiptDetail>{row(2100, 1, 4, QStringLiteral("薬Ａ"), 3, 1, 0),
                                       row(2100, 9, 4, QStringLiteral("隠し"), 1, 1, 0),
                                       row(2100, 2, 4, QStringLiteral("薬Ｂ"), 1, 1, 12)}
        << QStringLiteral("21|薬Ｂ 1g|12|1");
    QTest::newRow("surcharge and kind 0 stand alone inside a block")
        << std::vector<TReceiptDetail>{row(2100, 1, 4, QStringLiteral("薬Ａ"), 3, 1, 0),
                                       row(2100, 3, 2, QStringLiteral("割増\"夜\""), 1, 2, 5),
                                       row(2100, 2, 4, QStringLiteral("薬Ｂ"), 1, 1, 12),
                                       row(1210, 3, 0, QStringLiteral("再診"), 1, 0, 73)}
        << QStringLiteral("21|割増\"夜\"|5|2; 21|薬Ｂ 1g|12|1; 12|再診|0|0");
    QTest::newRow("equal names merge only with equal points")
        << std::vector<TReceiptDetail>{row(1311, 3, 2, QStringLiteral("加算"), 1, 1, 50),
                                       row(1311, 3, 2, QStringLiteral("加算"), 1, 1, 80),
                                       row(1311, 3, 2, QStringLiteral("加算"), 1, 2, 50),
                                       row(1400, 3, 2, QStringLiteral("加算"), 1, 1, 50)}
        << QStringLiteral("13|加算|50|3; 13|加算|80|1; 14|加算|50|1");
    QTest::newRow("set examination: no master, quantity only with a unit")
        << std::vector<TReceiptDetail>{row(6000, 9, 1, QStringLiteral("検査Ａ"), 1, 1, 0, 1),
                                       row(6000, 9, 1, QStringLiteral("検査Ｂ"), 1, 1, 0, 1),
                                       row(6000, 9, 1, QStringLiteral("判断料"), 1, 1, 144, 1)}
        << QStringLiteral("60|検査Ａ/検査Ｂ/判断料|144|1");
    QTest::newRow("kind 4 first item keeps its quantity without a unit")
        << std::vector<TReceiptDetail>{row(3110, 3, 4, QStringLiteral("注射薬"), 2, 1, 0),
                                       row(3110, 3, 4, QStringLiteral("溶解液"), 1, 1, 20)}
        << QStringLiteral("31|注射薬 2/溶解液|20|1");
    QTest::newRow("unknown master item shows, without unit")
        << std::vector<TReceiptDetail>{row(4000, 77, 1, QStringLiteral("処置"), 1, 1, 30)}
        << QStringLiteral("40|処置|30|1");
    QTest::newRow("self-paid and uncoded rows are left off, with or without points")
        << std::vector<TReceiptDetail>{row(4020, 3, 1, QStringLiteral("創傷処置"), 1, 1, 52),
                                       row(4010, 3, 2, QStringLiteral("診断書料（自費）"), 1, 1, 330),
                                       row(2100, 1, 4, QStringLiteral("薬Ａ"), 3, 1, 0),
                                       row(4010, 3, 3, QStringLiteral("文書料（自費）"), 1, 1, 0),
                                       row(2100, 2, 4, QStringLiteral("薬Ｂ"), 1, 1, 12),
                                       row(4010, 3, 3, QStringLiteral("文書料（自費）"), 1, 1, 0),
                                       row(0, 3, 1, QStringLiteral("コードなし"), 1, 1, 0),
                                       row(6020, 3, 1, QStringLiteral("末梢血液一般検査"), 1, 1, 21)}
        << QStringLiteral("40|創傷処置|52|1; 21|薬Ａ 3錠/薬Ｂ 1g|12|1; 60|末梢血液一般検査|21|1");
    QTest::newRow("block without its points row is dropped")
        << std::vector<TReceiptDetail>{row(1210, 3, 2, QStringLiteral("再診"), 1, 1, 73),
                                       row(2100, 1, 4, QStringLiteral("薬Ａ"), 3, 1, 0)}
        << QStringLiteral("12|再診|73|1");
}

void TestReceiptRemarks::groups()
{
    QFETCH(std::vector<TReceiptDetail>, details);
    QTEST(groupsText(BuildRemarkGroups(details, master())), "expected");
}

void TestReceiptRemarks::quantityText_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 2.0 << QStringLiteral("2");
    QTest::newRow("half") << 0.5 << QStringLiteral("0.5");
    QTest::newRow("two places") << 1.25 << QStringLiteral("1.25");
    QTest::newRow("rounded") << 0.333 << QStringLiteral("0.33");
    QTest::newRow("large") << 100000.0 << QStringLiteral("100000");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
}

void TestReceiptRemarks::quantityText()
{
    QFETCH(double, quantity);
    QTEST(RemarkQuantityText(quantity), "text");
}

void TestReceiptRemarks::rowsOfOneSheet()
{
    // Six diseases: the sixth first, the separator, then the groups; the
    // section number once per section, a dotted line between sections.
    TReceiptData d = patient(1, QStringLiteral("山田太郎"));
    addDiseases(d, 6);
    d.Details = block(14);
    d.Details.push_back(row(2100, 3, 2, QStringLiteral("調剤料"), 1, 1, 9));
    d.Details.push_back(row(6000, 3, 2, QStringLiteral("尿検査"), 1, 1, 26));
    const TReceiptSplit split(d, master(), 1);
    QCOMPARE(split.SheetCount(), 1);
    QCOMPARE(split.RemarkRows(1).size(), size_t(35));
    const QStringList expected = {
        QStringLiteral("D|| (6)病名6|06.04.06|治癒|"),
        QStringLiteral("L"),
        QStringLiteral("E|(21)|*薬Ａ 3錠|"),
        QStringLiteral("E|| 薬Ｂ 0.5g|"),
        QStringLiteral("E|| 薬Ｃ 2錠|32×14"),
        QStringLiteral("E||*調剤料| 9× 1"),
        QStringLiteral("L"),
        QStringLiteral("E|(60)|*尿検査|26× 1"),
    };
    QCOMPARE(sheetText(split, 1), expected);

    // Five diseases or fewer: no disease lines and no separator; a death in
    // the month prints no outcome.
    TReceiptData five = d;
    five.Diseases.pop_back();
    QCOMPARE(sheetText(TReceiptSplit(five, master(), 1), 1).first(), QStringLiteral("E|(21)|*薬Ａ 3錠|"));
    TReceiptData died = d;
    died.DeathInMonth = true;
    QCOMPARE(sheetText(TReceiptSplit(died, master(), 1), 1).first(), QStringLiteral("D|| (6)病名6|06.04.06||"));

    // The page: the rows print in the remark column, the separator as a
    // dotted line.
    const TMainReceiptRules rules;
    TReceiptSheet sheet(rules);
    const QStringList texts = sheet.BuildSheet(split, TReceiptPaper::Plain, 1).texts();
    for (const QString &t : {QStringLiteral(" (6)病名6"), QStringLiteral("06.04.06"), QStringLiteral("(21)"),
                             QStringLiteral("*薬Ａ 3錠"), QStringLiteral(" 薬Ｃ 2錠"), QStringLiteral("32×14"),
                             QStringLiteral("(60)")})
        QVERIFY2(texts.contains(t), qPrintable(t));
    QCOMPARE(texts.count(QStringLiteral("(21)")), 1);

    // The dotted line is data: it prints on pre-printed forms too, across
    // the column at the middle of its row (the second row: y 366 .. 382).
    for (TReceiptPaper paper : {TReceiptPaper::Plain, TReceiptPaper::Preprinted}) {
        const QImage img = sheet.BuildSheet(split, paper, 1).toImage(1.0);
        int best = 0;
        for (int y = 368; y <= 380; ++y) {
            int dark = 0;
            for (int x = 420; x < 760; ++x)
                dark += QColor(img.pixel(x, y)).lightness() < 128;
            best = qMax(best, dark);
        }
        QVERIFY2(best > 100, qPrintable(QString::number(best)));
    }
}

void TestReceiptRemarks::longDiseaseName()
{
    // Over 30 bytes: the name alone over the date column, then seven blanks
    // with the date and outcome. Without a start date the name takes one row.
    TReceiptData d = patient(1, QStringLiteral("山田太郎"));
    addDiseases(d, 5);
    const QString longName = QStringLiteral("とても長い病名の例をここに");  // 30 bytes with " (6)"
    d.Diseases.push_back({6, longName, QDate(2024, 4, 2), 2, QDate(2024, 4, 20)});
    d.Diseases.push_back({7, longName + QStringLiteral("だ"), QDate(), 1, QDate(2024, 4, 20)});
    d.Diseases.push_back({8, QStringLiteral("最後"), QDate(2024, 4, 3), 0, QDate()});
    d.Diseases.push_back({9, longName + QStringLiteral("だ"), QDate(2024, 4, 4), 1, QDate(2024, 4, 20)});
    const QStringList expected = {
        QStringLiteral("D|| (6)") + longName + QStringLiteral("|06.04.02|中止|"),
        QStringLiteral("D|| (7)") + longName + QStringLiteral("だ||治癒|wide"),
        QStringLiteral("D|| (8)最後|06.04.03||"),
        QStringLiteral("D|| (9)") + longName + QStringLiteral("だ|||wide"),
        QStringLiteral("D||       |06.04.04|治癒|"),
        QStringLiteral("L"),
    };
    QCOMPARE(sheetText(TReceiptSplit(d, master(), 1), 1), expected);
}

void TestReceiptRemarks::longEntries_data()
{
    // The room takes about 21 full-width characters as they are, 42 at
    // half their width.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("rest");
    const QString loxo = QStringLiteral("*ロキソプロフェンナトリウム錠６０ｍｇ「サワイ」 3錠");
    QTest::newRow("short") << QStringLiteral("*カロナール錠２００ 3錠") << QStringLiteral("*カロナール錠２００ 3錠") << QString();
    QTest::newRow("condensed, whole") << loxo << loxo << QString();
    const QString forty = QStringLiteral("ボノプラザンフマル酸塩・アモキシシリン水和物カプセル・クラリスロマイシン錠２００");
    QTest::newRow("the quantity and unit go on together")
        << QStringLiteral("*") + forty + QStringLiteral(" 1シート") << QStringLiteral("*") + forty
        << QStringLiteral("1シート");
    QTest::newRow("a further item's quantity too")
        << QStringLiteral(" ") + forty + QStringLiteral(" 0.5包") << QStringLiteral(" ") + forty
        << QStringLiteral("0.5包");
    // A name longer than half the room takes: cut after the most of its
    // characters that fit condensed to half.
    const QString fifty = QString(50, QChar(0x30A2));  // ア x 50
    ReportFont half = ReceiptRemarkFont();
    half.stretch = RemarkLeastStretch;
    int fit = 0;
    while (half.metrics().horizontalAdvance(QStringLiteral("*") + fifty.left(fit + 1)) <= ReceiptRemarkTextRoom())
        ++fit;
    QVERIFY(fit > 30 && fit < 50);
    QTest::newRow("cut within a name, the last word whole")
        << QStringLiteral("*") + fifty + QStringLiteral(" 2錠") << QStringLiteral("*") + fifty.left(fit)
        << fifty.mid(fit) + QStringLiteral(" 2錠");
}

void TestReceiptRemarks::longEntries()
{
    QFETCH(QString, line);
    QString rest = QStringLiteral("x");
    QTEST(RemarkRowText(line, &rest), "head");
    QTEST(rest, "rest");
}

void TestReceiptRemarks::longEntryGoesOnOverTheNextRow()
{
    // A block whose first drug's line is too long even at half its width:
    // its quantity and unit go on over the next row after a blank, then
    // the block's further drug with the points; the next entry keeps its "*".
    TReceiptData d = patient(1, QStringLiteral("山田太郎"));
    const QString forty = QStringLiteral("ボノプラザンフマル酸塩・アモキシシリン水和物カプセル・クラリスロマイシン錠２００");
    const QString loxo = QStringLiteral("ロキソプロフェンナトリウム錠６０ｍｇ「サワイ」");
    d.Details = {row(2100, 1, 4, forty, 2.5, 7, 0), row(2100, 2, 4, QStringLiteral("薬Ｂ"), 1, 7, 157),
                 row(2100, 1, 4, loxo, 3, 7, 19)};
    const TReceiptSplit split(d, master(), 1);
    const QStringList expected = {
        QStringLiteral("E|(21)|*") + forty + QStringLiteral("|"),
        QStringLiteral("E|| 2.5錠|"),
        QStringLiteral("E|| 薬Ｂ 1g|157× 7"),
        QStringLiteral("E||*") + loxo + QStringLiteral(" 3錠|19× 7"),
    };
    QCOMPARE(sheetText(split, 1), expected);

    // On the sheet each line is one text, whole, condensed into the room
    // before the points at its own height.
    const TMainReceiptRules rules;
    TReceiptSheet sheet(rules);
    const ReportPage page = sheet.BuildSheet(split, TReceiptPaper::Plain, 1);
    const qreal room = ReceiptRemarkTextRoom();
    int seen = 0;
    for (const ReportPage::TextRun &r : page.textRuns()) {
        if (r.text != QLatin1Char('*') + forty && r.text != QLatin1Char('*') + loxo + QStringLiteral(" 3錠"))
            continue;
        ++seen;
        QCOMPARE(r.size, ReceiptRemarkFont().size);
        QVERIFY2(r.box.width() <= room + 0.01, qPrintable(r.text));
        QVERIFY2(r.box.width() < ReceiptRemarkFont().metrics().horizontalAdvance(r.text), qPrintable(r.text));
    }
    QCOMPARE(seen, 2);
}

void TestReceiptRemarks::continuationSheets()
{
    // 3 sections of 30 single groups: 90 entries and 2 separators need 92
    // rows, three sheets. Each sheet starts afresh: no separator at its top,
    // the section number again before its first new group.
    TReceiptData d = patient(1, QStringLiteral("山田太郎"));
    d.Details = singles(3, 30);
    // A three-line block that breaks over the first sheet's end.
    d.Details.insert(d.Details.begin() + 33, {row(2200, 1, 4, QStringLiteral("薬Ａ"), 1, 1, 0),
                                              row(2200, 1, 4, QStringLiteral("薬Ｂ"), 1, 1, 0),
                                              row(2200, 1, 4, QStringLiteral("薬Ｃ"), 1, 1, 40)});
    const TReceiptSplit split(d, master(), 1);
    QCOMPARE(split.SheetCount(), 3);
    const QStringList first = sheetText(split, 1);
    QCOMPARE(first.size(), 35);
    QCOMPARE(first.first(), QStringLiteral("E|(21)|*行為21-0|10× 1"));
    QCOMPARE(first.at(30), QStringLiteral("L"));
    QCOMPARE(first.at(31), QStringLiteral("E|(22)|*行為22-0|10× 1"));
    QCOMPARE(first.at(34), QStringLiteral("E||*薬Ａ 1錠|"));
    const QStringList second = sheetText(split, 2);
    QCOMPARE(second.at(0), QStringLiteral("E|| 薬Ｂ 1錠|"));  // the block goes on without a number
    QCOMPARE(second.at(1), QStringLiteral("E|| 薬Ｃ 1錠|40× 1"));
    QCOMPARE(second.at(2), QStringLiteral("E|(22)|*行為22-3|13× 1"));
    QVERIFY(!split.RemarkRows(3).empty());
    QVERIFY(split.RemarkRows(4).empty());

    // Sheets 2 and 3 carry the continuation mark and no clinic, diseases,
    // days or totals; sheet k is the same whenever it is drawn.
    addDiseases(d, 1);
    const TReceiptSplit withDisease(d, master(), 1);
    const TMainReceiptRules rules;
    TReceiptSheet sheet(rules);
    const QString zenko = QStringLiteral("※※※　前項のつづき　※※※");
    const QStringList third = sheet.BuildSheet(withDisease, TReceiptPaper::Plain, 3).texts();
    const QStringList page1 = sheet.BuildSheet(withDisease, TReceiptPaper::Plain, 1).texts();
    QVERIFY(!page1.contains(zenko));
    QVERIFY(page1.contains(QStringLiteral("1234")));
    for (int k : {2, 3}) {
        const QStringList texts = sheet.BuildSheet(withDisease, TReceiptPaper::Plain, k).texts();
        QVERIFY(texts.contains(zenko));
        QVERIFY(texts.contains(QStringLiteral("山田太郎")));
        for (const QString &gone : {QStringLiteral("青空医院"), QStringLiteral("(1)病名1"), QStringLiteral("1234"),
                                    QStringLiteral("３")})
            QVERIFY2(!texts.join(QLatin1Char('\n')).contains(gone), qPrintable(gone));
    }
    QCOMPARE(sheet.BuildSheet(withDisease, TReceiptPaper::Plain, 3).texts(), third);
}

void TestReceiptRemarks::sheetsIndependentOfOrder()
{
    // Nothing of one patient reaches another's sheets: B after A (and after
    // A's mode-3 sheet) is B alone.
    TReceiptData a = patient(1, QStringLiteral("山田太郎"));
    a.Details = singles(2, 40);
    addDiseases(a, 7);
    TReceiptData b = patient(2, QStringLiteral("鈴木花子"));
    b.Details = block(2);
    const TMainReceiptRules rules;
    TReceiptSheet alone(rules);
    const QStringList bAlone = alone.BuildSheet(TReceiptSplit(b, master(), 1), TReceiptPaper::Plain, 1).texts();

    TReceiptSheet sheet(rules);
    const TReceiptSplit splitA(a, master(), 1);
    QCOMPARE(splitA.SheetCount(), 3);
    sheet.BuildSheet(splitA, TReceiptPaper::Plain, 1);  // A left unfinished
    QCOMPARE(sheet.BuildSheet(TReceiptSplit(b, master(), 1), TReceiptPaper::Plain, 1).texts(), bAlone);
    sheet.BuildSheet(TReceiptSplit(a, master(), 3), TReceiptPaper::Plain, 1);
    QCOMPARE(sheet.BuildSheet(TReceiptSplit(b, master(), 1), TReceiptPaper::Plain, 1).texts(), bAlone);
    QVERIFY(bAlone.contains(QStringLiteral(" 薬Ｃ 2錠")));
    QVERIFY(!bAlone.join(QLatin1Char('\n')).contains(QStringLiteral("行為")));
    QVERIFY(!bAlone.join(QLatin1Char('\n')).contains(QStringLiteral("病名")));
}

void TestReceiptRemarks::printModeThree()
{
    // Up to the disease column: the disease lines only.
    TReceiptData d = patient(1, QStringLiteral("山田太郎"));
    addDiseases(d, 7);
    d.Details = singles(3, 30);
    const TReceiptSplit split(d, master(), 3);
    QCOMPARE(split.SheetCount(), 1);
    QCOMPARE(sheetText(split, 1), (QStringList{QStringLiteral("D|| (6)病名6|06.04.06|治癒|"),
                                               QStringLiteral("D|| (7)病名7|06.04.07|治癒|"), QStringLiteral("L")}));

    // Disease lines that do not fit go on; they are not lost.
    d.Diseases.clear();
    addDiseases(d, 47);
    const TReceiptSplit many(d, master(), 3);
    QCOMPARE(many.SheetCount(), 2);
    QCOMPARE(sheetText(many, 2).first(), QStringLiteral("D|| (41)病名41|06.04.13|治癒|"));
    QCOMPARE(sheetText(many, 2).last(), QStringLiteral("L"));
}

void TestReceiptRemarks::masterReadOnce()
{
    // The first row of an ID counts; units are trimmed; NULL 明細区分 hides.
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(execScript(TDM1::DBYakuzai(),
                       QStringLiteral("INSERT INTO T_薬剤 (ID, 単位, 明細区分) VALUES"
                                      " (1, ' 錠 ', 1), (1, 'g', 0), (2, NULL, 2), (3, 'mL', NULL);")));
    TReceiptMaster m;
    QString error;
    QVERIFY2(LoadReceiptMaster(TDM1::DBYakuzai(), &m, &error), qPrintable(error));
    QCOMPARE(m.size(), 3);
    QCOMPARE(m.value(1).Unit, QStringLiteral("錠"));
    QCOMPARE(m.value(1).Shown, 1);
    QCOMPARE(m.value(2).Unit, QString());
    QCOMPARE(m.value(3).Shown, 0);
    QVERIFY(!LoadReceiptMaster(TDM1::DBIryo(), &m, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(m.isEmpty());
}

void TestReceiptRemarks::largeItemCodeReachesTheRemarks()
{
    // Item 3000000000 needs more than 32 bits; the hidden item before it
    // holds that code cut to 32 bits.
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(execScript(TDM1::DBYakuzai(), QStringLiteral("INSERT INTO T_薬剤 (ID, 単位, 明細区分) VALUES"
                                                         " (-1294967296, 'x', 0), (3000000000, '包', 1);")));
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式) VALUES (1, '甲', 'ｺｳ', 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) VALUES (1, 202404, 14);\n"
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査)"
        " VALUES (1, 202404, 1, 1, 2100, 3000000000, 4, '薬Ｌ', 2, 7, 2, 0);\n")));
    TReceiptData d;
    QString error;
    QVERIFY2(TReceiptData::Load(TDM1::DBIryo(), 1, 202404, 1, &d, &error), qPrintable(error));
    QCOMPARE(d.Details.size(), size_t(1));
    QCOMPARE(d.Details.front().IjiID, 3000000000LL);
    TReceiptMaster m;
    QVERIFY2(LoadReceiptMaster(TDM1::DBYakuzai(), &m, &error), qPrintable(error));
    QCOMPARE(groupsText(BuildRemarkGroups(d.Details, m)), QStringLiteral("21|薬Ｌ 2包|2|7"));
}

void TestReceiptRemarks::textsKeepClearOfRules()
{
    // By the boxes of the texts as painted: the remark column's texts keep
    // 1 mm from the code column's rule (every "*" whole), from the frame's
    // right rule (the outcomes) and from its top and bottom (the first and
    // the last row); the captions written downwards keep 1 mm from every
    // rule of their strips, their first character from the band's top; the
    // diseases keep 1 mm from the rules around their band.
    namespace G = ReceiptGeometry;
    TReceiptData d = patient(1, QStringLiteral("山田太郎"));
    addDiseases(d, 7);
    d.Details = singles(2, 40);
    const std::vector<TReceiptDetail> drugs = block(3);
    d.Details.insert(d.Details.begin(), drugs.begin(), drugs.end());
    const TReceiptSplit split(d, master(), 1);
    QVERIFY(split.SheetCount() > 1);  // the column filled to its last row
    const TMainReceiptRules rules;
    TReceiptSheet sheet(rules);
    constexpr double pt = 0.75;
    const double gap = MmPoints + 0.5 * pt;  // 1 mm from the edge of a solid rule (1 unit wide)
    const double left = G::MarginLeft + G::Form.left(), top = G::MarginTop + G::Form.top();
    const double syobyoTop = top + G::BandMark + G::BandTop + G::BandHoken + G::BandName;
    const double middleTop = syobyoTop + G::BandSyobyo;
    const double syukeiTop = middleTop + G::BandMiddle;

    // The words whose boxes lie inside x0 .. x1, y0 .. y1 (units).
    const auto inside = [](const std::vector<PdfWord> &words, double x0, double y0, double x1, double y1) {
        std::vector<PdfWord> in;
        for (const PdfWord &w : words)
            if (w.xMin >= x0 * pt && w.xMax <= x1 * pt && w.yMin >= y0 * pt && w.yMax <= y1 * pt)
                in.push_back(w);
        return in;
    };
    struct Strip {
        QString caption;
        QRectF rect;  // on the page
    };
    const Strip strips[] = {
        {QStringLiteral("氏名"), G::NameStrip.translated(left, syobyoTop - G::BandName)},
        {QStringLiteral("傷病名"), G::SyobyoStrip.translated(left, syobyoTop)},
        {QStringLiteral("診療開始日"), G::StartStrip.translated(left, syobyoTop)},
        {QStringLiteral("転記"), G::TenkiStrip.translated(left, syobyoTop)},
        {QStringLiteral("診療実日数"), G::NisuStrip.translated(left, syobyoTop)},
        {QStringLiteral("療費の給付"), G::SyukeiStrip.translated(left, syukeiTop)},
    };
    for (int k = 1; k <= 2; ++k) {
        const std::vector<PdfWord> words = pageWords(sheet.BuildSheet(split, TReceiptPaper::Preview, k));
        const double remarkLeft = left + G::RemarkArea.left(), remarkRight = left + G::RemarkArea.right();
        const std::vector<PdfWord> remarks = inside(words, remarkLeft, middleTop, remarkRight, syukeiTop);
        QString entries;
        for (const PdfWord &w : remarks)
            entries += w.text;
        QVERIFY2(entries.contains(k == 1 ? QStringLiteral("(6)病名6") : QStringLiteral("*行為")), qPrintable(entries));
        QVERIFY(entries.contains(QStringLiteral("*")));
        QString fault = wordNearRule(remarks, {remarkLeft * pt, (remarkLeft + G::RemarkCode) * pt, remarkRight * pt},
                                     middleTop * pt, syukeiTop * pt, gap);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("sheet %1: ").arg(k) + fault));
        fault = wordNearRowRule(remarks, {middleTop * pt, syukeiTop * pt}, gap);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("sheet %1: ").arg(k) + fault));

        for (const Strip &s : strips) {
            const QRectF &r = s.rect;
            const std::vector<PdfWord> in = inside(words, r.left(), r.top(), r.right(), r.bottom());
            QString caption;
            for (const PdfWord &w : in)
                caption += w.text;
            QCOMPARE(caption.remove(QLatin1Char(' ')), s.caption);
            fault = wordNearRule(in, {r.left() * pt, r.right() * pt}, r.top() * pt, r.bottom() * pt, gap);
            QVERIFY2(fault.isEmpty(), qPrintable(s.caption + QStringLiteral(": ") + fault));
            fault = wordNearRowRule(in, {r.top() * pt, r.bottom() * pt}, gap);
            QVERIFY2(fault.isEmpty(), qPrintable(s.caption + QStringLiteral(": ") + fault));
        }

        // The diseases, their start dates and outcomes keep 1 mm from the
        // rules of the strips beside them. A word is taken by its middle.
        const double syobyoBottom = syobyoTop + G::BandSyobyo;
        const QList<double> columnRules = {(left + G::SyobyoStrip.right()) * pt, (left + G::StartStrip.left()) * pt,
                                           (left + G::StartStrip.right()) * pt, (left + G::TenkiStrip.left()) * pt,
                                           (left + G::TenkiStrip.right()) * pt, (left + G::NisuStrip.left()) * pt};
        std::vector<PdfWord> diseases;
        for (const PdfWord &w : words) {
            const double x = (w.xMin + w.xMax) / 2, y = (w.yMin + w.yMax) / 2;
            const bool inColumn = (x > columnRules[0] && x < columnRules[1]) || (x > columnRules[2] && x < columnRules[3])
                                  || (x > columnRules[4] && x < columnRules[5]);
            if (inColumn && y > syobyoTop * pt && y < syobyoBottom * pt)
                diseases.push_back(w);
        }
        QString names;
        for (const PdfWord &w : diseases)
            names += w.text;
        if (k == 1)
            QVERIFY2(names.contains(QStringLiteral("病名1")) && names.contains(QStringLiteral("病名5")), qPrintable(names));
        fault = wordNearRule(diseases, columnRules, syobyoTop * pt, syobyoBottom * pt, gap);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("sheet %1: ").arg(k) + fault));
        // The first row 1 mm under the band's top rule, the fifth 1 mm over its bottom one.
        fault = wordNearRowRule(diseases, {syobyoTop * pt, syobyoBottom * pt}, gap);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("sheet %1: ").arg(k) + fault));

        // The box at the right of the totals: its "※" captions start clear
        // of its left rule, the "点" units end clear of its right one. A
        // word is taken by its middle, so that one lying on a rule counts.
        const double sonotaLeft = left + G::SonotaLeft, sonotaRight = sonotaLeft + G::SonotaWidth;
        QList<double> rows = {syukeiTop * pt};
        for (int i = 0; i <= 3; ++i)
            rows.append((syukeiTop + G::SyukeiHead + i * G::SyukeiRow) * pt);
        std::vector<PdfWord> sonota;
        for (const PdfWord &w : words) {
            const double x = (w.xMin + w.xMax) / 2, y = (w.yMin + w.yMax) / 2;
            if (x > sonotaLeft * pt && x < sonotaRight * pt && y > rows.front() && y < rows.back())
                sonota.push_back(w);
        }
        QString captions;
        for (const PdfWord &w : sonota)
            captions += w.text;
        QCOMPARE(captions.count(QStringLiteral("※")), 3);
        QCOMPARE(captions.count(QStringLiteral("点")), 3);
        fault = wordNearRule(sonota, {sonotaLeft * pt, sonotaRight * pt}, rows.front(), rows.back(), gap);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("sheet %1: ").arg(k) + fault));
        fault = wordNearRowRule(sonota, rows, gap);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("sheet %1: ").arg(k) + fault));
    }
}

QTEST_MAIN(TestReceiptRemarks)
#include "tst_receiptremarks.moc"
