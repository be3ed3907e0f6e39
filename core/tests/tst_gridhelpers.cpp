/*
 * Qt Test cases for the QTableWidget helpers: reading and writing single cells, deleting and
 * inserting rows, finding a cell's text, finding where a number belongs in a sorted column, and
 * clearing rows. Each case builds a grid with fill(). In that grid, column 1 and the UserRole data
 * of column 0 record each row's original index, so a test can see where every row ended up after a
 * move. column() reads a whole column back through GridCell, so expectations compare as plain
 * string lists. Rows outside the grid are expected to be ignored, never to grow or shrink it.
 */
#include "core/ui/GridHelpers.h"

#include <QTableWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// A grid of rows with the texts of column 0 given, column 1 = "r" + row,
// and the row number kept as data of column 0.
void fill(QTableWidget &g, const QStringList &col0)
{
    g.setColumnCount(2);
    g.setRowCount(int(col0.size()));
    for (int r = 0; r < col0.size(); ++r) {
        auto *item = new QTableWidgetItem(col0[r]);
        // The original index stored as item data lets deleteRow and insertRow check that data
        // travels with its row, not only the text.
        item->setData(Qt::UserRole, r);
        g.setItem(r, 0, item);
        // "r" plus the index in column 1 shows that every column of a row shifts together, e.g.
        // after deleting row 1 of four, column 1 reads r0, r2, r3.
        g.setItem(r, 1, new QTableWidgetItem(u"r%1"_s.arg(r)));
    }
}

// Goes through GridCell rather than item(), so a cell with no item reads as a null QString and new
// empty rows compare equal to QString().
QStringList column(const QTableWidget &g, int c)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << GridCell(&g, r, c);
    return out;
}
} // namespace

class TestGridHelpers : public QObject {
    Q_OBJECT
private slots:
    void cells();
    void deleteRow();
    void insertRow();
    void insertAtTheLastRow();
    void findText();
    void findInsertRow_data();
    void findInsertRow();
    void clearRows();
};

void TestGridHelpers::cells()
{
    QTableWidget g(2, 2);
    QCOMPARE(GridCell(&g, 0, 0), QString()); // no item
    QCOMPARE(GridCell(&g, 5, 0), QString()); // outside
    SetGridCell(&g, 1, 1, u"x"_s);
    QCOMPARE(g.item(1, 1)->text(), u"x"_s);
    SetGridCell(&g, 2, 0, u"y"_s); // outside: nothing
    // The count stays 2, so SetGridCell never adds rows to reach row 2.
    QCOMPARE(g.rowCount(), 2);
}

void TestGridHelpers::deleteRow()
{
    QTableWidget g;
    fill(g, {u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    GridDeleteRow(&g, 1);
    QCOMPARE(column(g, 0), (QStringList{u"a"_s, u"c"_s, u"d"_s}));
    QCOMPARE(column(g, 1), (QStringList{u"r0"_s, u"r2"_s, u"r3"_s}));
    QCOMPARE(g.item(1, 0)->data(Qt::UserRole).toInt(), 2); // data moves with the text
    // Row 3 is one past the three remaining rows and -1 is before the first; both calls must leave
    // the grid as it was.
    GridDeleteRow(&g, 3);
    GridDeleteRow(&g, -1);
    QCOMPARE(g.rowCount(), 3);
}

void TestGridHelpers::insertRow()
{
    QTableWidget g;
    fill(g, {u"a"_s, u"b"_s, u"c"_s});
    GridInsertRow(&g, 1);
    QCOMPARE(column(g, 0), (QStringList{u"a"_s, QString(), u"b"_s, u"c"_s}));
    QCOMPARE(column(g, 1), (QStringList{u"r0"_s, QString(), u"r1"_s, u"r2"_s}));
    QVERIFY(g.item(1, 0) && g.item(1, 1)); // the new row has items
    // The inserted row gets fresh items with no UserRole data, not copies of a neighbour, while
    // old row 1 ("b") now sits at row 2 still holding 1.
    QVERIFY(!g.item(1, 0)->data(Qt::UserRole).isValid());
    QCOMPARE(g.item(2, 0)->data(Qt::UserRole).toInt(), 1);
    // Nine is far past the four rows, so nothing is inserted.
    GridInsertRow(&g, 9);
    QCOMPARE(g.rowCount(), 4);
}

void TestGridHelpers::insertAtTheLastRow()
{
    QTableWidget g;
    fill(g, {u"a"_s, u"b"_s, u"c"_s});
    // Inserting at index 2 of three rows puts the empty row above "c", which moves to row 3
    // keeping its "r2".
    GridInsertRow(&g, 2);
    QCOMPARE(g.rowCount(), 4);
    QCOMPARE(column(g, 0), (QStringList{u"a"_s, u"b"_s, QString(), u"c"_s}));
    QCOMPARE(GridCell(&g, 3, 1), u"r2"_s);
    // Appending below the last row works as well.
    GridInsertRow(&g, 4);
    // Index 4 equals the row count, so this appends, unlike index 9 in insertRow; the new last row
    // has items in column 1 as well.
    QCOMPARE(g.rowCount(), 5);
    QVERIFY(g.item(4, 1));
}

void TestGridHelpers::findText()
{
    QTableWidget g;
    // Rows 0 and 3 differ only in case, row 2 is the full-width spelling. "ABC" finds row 0
    // because the first match wins; "ＡＢＣ" finds only row 2, so case is ignored but full-width and
    // ASCII letters stay distinct; "1" gives -1, so the whole cell must match, not a prefix of
    // "12".
    fill(g, {u"Abc"_s, u"12"_s, u"ａｂｃ"_s, u"abc"_s});
    QCOMPARE(GridFindText(&g, 0, u"ABC"_s), 0);
    QCOMPARE(GridFindText(&g, 0, u"12"_s), 1);
    QCOMPARE(GridFindText(&g, 0, u"ＡＢＣ"_s), 2);
    QCOMPARE(GridFindText(&g, 0, u"1"_s), -1);
    QCOMPARE(GridFindText(&g, 1, u"R3"_s), 3);
}

void TestGridHelpers::findInsertRow_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("row");
    // Column: "3", "x", "10", " 20", "" (the empty row kept below the data).
    QTest::newRow("smallest") << 1 << 0;
    // 5 passes "3" and the non-number "x" in row 1, then stops before "10" at row 2; cells that
    // are not numbers are skipped.
    QTest::newRow("between") << 5 << 2;
    QTest::newRow("equal goes after") << 10 << 3;
    // " 20" with its leading blank still counts as 20, so 15 goes before it at row 3.
    QTest::newRow("blanks around a number") << 15 << 3;
    // 25 is above every number and lands on the empty row 4, not after it at 5, which keeps the
    // empty row last.
    QTest::newRow("largest") << 25 << 4;
}

void TestGridHelpers::findInsertRow()
{
    QFETCH(int, number);
    QFETCH(int, row);
    QTableWidget g;
    fill(g, {u"3"_s, u"x"_s, u"10"_s, u" 20"_s, QString()});
    QCOMPARE(GridFindInsertRow(&g, 0, number), row);
}

void TestGridHelpers::clearRows()
{
    QTableWidget g;
    fill(g, {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s});
    // Ten rows end up as row 0 plus one empty row; the empty row's items are new, with no UserRole
    // data.
    GridClearRows(&g, 10, 1);
    QCOMPARE(g.rowCount(), 2);
    QCOMPARE(column(g, 0), (QStringList{u"0"_s, QString()}));
    QCOMPARE(column(g, 1), (QStringList{u"r0"_s, QString()}));
    QVERIFY(g.item(1, 0) && !g.item(1, 0)->data(Qt::UserRole).isValid());
    // From row 0 everything goes and one empty row stays.
    GridClearRows(&g, 0);
    QCOMPARE(g.rowCount(), 1);
    QCOMPARE(column(g, 0), QStringList{QString()});
    // An empty grid gets its empty row.
    QTableWidget empty(0, 3);
    GridClearRows(&empty, 0);
    QCOMPARE(empty.rowCount(), 1);
    // The added empty row has an item in every column, here up to column 2.
    QVERIFY(empty.item(0, 2));
}

QTEST_MAIN(TestGridHelpers)
#include "tst_gridhelpers.moc"
