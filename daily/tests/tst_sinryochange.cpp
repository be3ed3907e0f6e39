/*
 * Exercises TSinryoChange, which turns points typed into a row back into a row price and copies a
 * selection of page rows for editing. Rows come from short specs and are recalculated with
 * TSinryoPage::RecalcPage. They are then edited through ApplyTypedPoints and recalculated again,
 * so the typed points can be checked against the page total. Other checks cover parsing the typed
 * text, formatting a price to at most four decimals, writing edited prices back to the page and
 * finding a category row by code.
 */
#include "daily/SinryoCalc.h"
#include "daily/SinryoChange.h"
#include "daily/SinryoPage.h"
#include "sinryo_support.h"

#include <QtTest>

// Registered so the row specs and the PointsEdit result can travel as data columns.
Q_DECLARE_METATYPE(QList<QStringList>)
Q_DECLARE_METATYPE(TSinryoChange::PointsEdit)

using Edit = TSinryoChange::PointsEdit;

class TestSinryoChange : public QObject {
    Q_OBJECT
private slots:
    void typedPoints_data();
    void typedPoints();
    void pointsToPrice_data();
    void pointsToPrice();
    void priceText_data();
    void priceText();
    void rowsCopiedAndPricesWrittenBack();
    void category();
};

// Row spec: code, kind, price, quantity, count.
static TSinryoPage pageOf(const QList<QStringList> &spec)
{
    TSinryoPage page;
    for (const QStringList &s : spec)
        page.Rows.append(makeRow(s[0], s[1].toInt(), s[2], s[3], s[4]));
    // Ends the page in an empty row, as the grid does.
    page.Rows.append(TSinryoRow{});
    return page;
}

// Only plain ASCII digits, with blanks around them trimmed, give a number. A decimal point, a
// sign, full-width digits or no text at all give none.
void TestSinryoChange::typedPoints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("points"); // -1: no number
    QTest::newRow("digits") << "20" << 20;
    QTest::newRow("blanks around") << " 7 " << 7;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("decimal point") << "1.5" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("blank") << "  " << -1;
    QTest::newRow("sign") << "-3" << -1;
    QTest::newRow("full-width digits") << "２０" << -1;
}

void TestSinryoChange::typedPoints()
{
    QFETCH(QString, text);
    QFETCH(int, points);
    const std::optional<int> p = TSinryoChange::TypedPoints(text);
    // -1 stands for an empty optional, since no valid input yields a negative number.
    QCOMPARE(p.value_or(-1), points);
}

// A page is recalculated, the points of one row are typed, and the page is
// recalculated again: the row (or its block) must come to what was typed.
void TestSinryoChange::pointsToPrice_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("row");          // index of the edited row
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("price");    // column 8 afterwards
    QTest::addColumn<int>("pointsBefore"); // page total before
    QTest::addColumn<int>("pointsAfter");  // page total after the recalculation

    // 12.3 shows 13 because kind 1 rounds up; typing 20 sets the price to 20.
    QTest::newRow("kind 1: 12.3 shows 13, typed 20")
        << QList<QStringList>{{"1210", "1", "12.3", "", "1"}} << 0 << "20" << Edit::PriceSet
        << "20" << 13 << 20;
    // The surcharge price is per count: 10 x 2 = 20 before and 15 x 2 = 30 after.
    QTest::newRow("kind 2: surcharge 10 x 2, typed 15")
        << QList<QStringList>{{"1210", "2", "10", "", "2"}} << 0 << "15" << Edit::PriceSet
        << "15" << 20 << 30;
    // 10.5 x 3 / 10 = 3.15 shows 3. For 10 points the price becomes 10 x 10 / 3 = 33.3333, and
    // 33.3333 x 3 / 10 = 9.99999 shows 10 again.
    QTest::newRow("kind 4 closing its block: 10.5 x 3, typed 10")
        << QList<QStringList>{{"2100", "4", "10.5", "3.00", "1"}} << 0 << "10" << Edit::PriceSet
        << "33.3333" << 3 << 10;
    // 100 x 1 / 10 = 10 points, times count 2, gives 20. Typing 4 sets the price to 40, and 4 x 2
    // = 8.
    QTest::newRow("kind 3 closing its block: 100 x 1, typed 4")
        << QList<QStringList>{{"2100", "3", "100", "1.00", "2"}} << 0 << "4" << Edit::PriceSet
        << "40" << 20 << 8;
    // The block was 18 x 2 / 10 = 3.6 plus 1.0, showing 5. Typing 4 makes the first row's price
    // 40, worth 8, so the closing row shows 9.
    QTest::newRow("kind 4 inside a block: 18 x 2, typed 4 adds 4")
        << QList<QStringList>{{"2100", "4", "18", "2.00", ""}, {"2100", "4", "10", "1.00", "1"}}
        << 0 << "4" << Edit::PriceSet << "40" << 5 << 9;
    // Kinds 0 and 5 are worth nothing by price, so the price is set to 0 and the page total stays
    // 0.
    QTest::newRow("kind 0 gets price 0")
        << QList<QStringList>{{"8000", "0", "50", "", "3"}} << 0 << "5" << Edit::PriceSet << "0"
        << 0 << 0;
    QTest::newRow("kind 5 gets price 0")
        << QList<QStringList>{{"8000", "5", "50", "", "1"}} << 0 << "5" << Edit::PriceSet << "0"
        << 0 << 0;
    // Typing the points the row already shows changes nothing, and the price keeps its decimals.
    QTest::newRow("stored number again: nothing")
        << QList<QStringList>{{"1210", "1", "12.3", "", "1"}} << 0 << "13" << Edit::None << "12.3"
        << 13 << 13;
    QTest::newRow("1.5 is no number: nothing")
        << QList<QStringList>{{"1210", "1", "12.3", "", "1"}} << 0 << "1.5" << Edit::None
        << "12.3" << 13 << 13;
    QTest::newRow("empty is no number: nothing")
        << QList<QStringList>{{"1210", "1", "12.3", "", "1"}} << 0 << "" << Edit::None << "12.3"
        << 13 << 13;
    // A drug row gets no price when its quantity is empty or 0.
    QTest::newRow("drug without quantity: nothing")
        << QList<QStringList>{{"2100", "4", "10.5", "", "1"}} << 0 << "10" << Edit::None << "10.5"
        << 1 << 1;
    QTest::newRow("drug with quantity 0: nothing")
        << QList<QStringList>{{"2100", "4", "10.5", "0.00", "1"}} << 0 << "10" << Edit::None
        << "10.5" << 1 << 1;
}

void TestSinryoChange::pointsToPrice()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(Edit, edit);
    QFETCH(QString, price);
    QFETCH(int, pointsBefore);
    QFETCH(int, pointsAfter);

    const TSinryoSections &sections = DefaultSinryoSections();
    TSinryoPage page = pageOf(rows);
    page.RecalcPage(sections);
    QCOMPARE(page.PageTotal, pointsBefore);
    // Kept so an unedited points cell can be compared with its value before the edit.
    const QString pointsCell = page.Rows[row][ColTensu];

    QCOMPARE(TSinryoChange::ApplyTypedPoints(page.Rows[row], typed), edit);
    QCOMPARE(page.Rows[row][ColTensuYakka], price);
    // After PriceSet the points cell holds the typed text until the next recalculation; otherwise
    // it keeps its old value.
    QCOMPARE(page.Rows[row][ColTensu], edit == Edit::PriceSet ? typed : pointsCell);

    page.RecalcPage(sections);
    QCOMPARE(page.PageTotal, pointsAfter);
    // A row without a count sits inside a block, and its points land on the closing row. So the
    // typed value is compared only on rows with a count and a kind from 1 to 4.
    if (edit == Edit::PriceSet && SinryoCalc::CellInt(page.Rows[row][ColKaisu], 0) != 0
        && SinryoCalc::CellInt(page.Rows[row][ColKeisan], 0) >= 1
        && SinryoCalc::CellInt(page.Rows[row][ColKeisan], 0) <= 4)
        QCOMPARE(page.Rows[row][ColTensu], typed); // the recalculation gives the typed points
}

// Prices are written with at most four decimals, rounded at the fifth. Trailing zeros are dropped,
// and so is the decimal point for whole values.
void TestSinryoChange::priceText_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 12.0 << "12";
    QTest::newRow("two decimals") << 3.25 << "3.25";
    QTest::newRow("thirds") << 100.0 / 3.0 << "33.3333";
    QTest::newRow("two thirds") << 200.0 / 3.0 << "66.6667";
    QTest::newRow("5th decimal rounds up") << 1.23456 << "1.2346";
    QTest::newRow("5th decimal rounds down") << 1.23454 << "1.2345";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("zero") << 0.0 << "0";
}

void TestSinryoChange::priceText()
{
    QFETCH(double, price);
    QFETCH(QString, text);
    QCOMPARE(TSinryoChange::PriceText(price), text);
}

// Grid rows 2 and 3 form a drug block. Their prices go to a TSinryoChange copy and come back after
// one of them is edited.
void TestSinryoChange::rowsCopiedAndPricesWrittenBack()
{
    TSinryoPage page = pageOf({{"1210", "1", "12.3", "", "1"},
                               {"2100", "4", "18", "2.00", ""},
                               {"2100", "4", "10", "1.00", "1"},
                               {"8000", "0", "0", "", "1"}});
    page.Rows[0][ColKubun] = QStringLiteral("再診");
    page.RecalcPage(DefaultSinryoSections());

    TSinryoChange change;
    // Grid rows are 1-based, so 3 and 2 select page rows 1 and 2. The selection order is
    // normalised into FirstItemRow and LastItemRow.
    change.LoadRows(page.Rows, 3, 2); // grid rows, selected upwards
    QCOMPARE(change.FirstItemRow, 2);
    QCOMPARE(change.LastItemRow, 3);
    QCOMPARE(change.Rows.size(), 3); // two copies and an empty row
    QCOMPARE(change.Rows[0][ColTensuYakka], QStringLiteral("18"));
    QCOMPARE(change.Rows[1][ColKaisu], QStringLiteral("1"));
    QVERIFY(change.Rows[2][ColIjiID].isEmpty());

    // Points typed into the empty row after the copies are discarded.
    QCOMPARE(TSinryoChange::ApplyTypedPoints(change.Rows[2], QStringLiteral("5")), Edit::Cleared);
    QVERIFY(change.Rows[2][ColTensu].isEmpty());

    QCOMPARE(TSinryoChange::ApplyTypedPoints(change.Rows[0], QStringLiteral("4")), Edit::PriceSet);
    change.WritePrices(page.Rows);
    // The edited copy's price of 40 goes back to grid row 2, and the other copied row writes back
    // its unchanged 10.
    QCOMPARE(page.Rows[1][ColTensuYakka], QStringLiteral("40"));
    QCOMPARE(page.Rows[2][ColTensuYakka], QStringLiteral("10"));
    QCOMPARE(page.Rows[0][ColTensuYakka], QStringLiteral("12.3")); // outside the selection
    // Grid row 4 also lies outside the selection and keeps the 0 it started with.
    QCOMPARE(page.Rows[3][ColTensuYakka], QStringLiteral("0"));
}

void TestSinryoChange::category()
{
    const QVector<TPCodeItem> cats{{"1210", "再診"}, {"2100", "内服"}, {"x", "broken"}};
    // CategoryRowOf gives the list index of the numeric code, or -1. ResultOfCategory turns a code
    // text into a number and gives NoChange when the text is not a number or is empty.
    QCOMPARE(TSinryoChange::CategoryRowOf(cats, 2100), 1);
    QCOMPARE(TSinryoChange::CategoryRowOf(cats, 9999), -1);
    QCOMPARE(TSinryoChange::ResultOfCategory(cats[1].Code), 2100);
    QCOMPARE(TSinryoChange::ResultOfCategory(cats[2].Code), TSinryoChange::NoChange);
    QCOMPARE(TSinryoChange::ResultOfCategory(QString()), TSinryoChange::NoChange);

}

QTEST_GUILESS_MAIN(TestSinryoChange)
#include "tst_sinryochange.moc"
