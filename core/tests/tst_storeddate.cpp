/*
 * Checks that ReadStoredDate turns stored text, or a QVariant, into a QDate and gives a null QDate
 * unless the whole input forms one valid date. text_data pairs each stored string with its
 * expected date. text runs each string through the QString form and the QVariant form, so both
 * must agree. values covers variants that hold no text.
 */
#include "core/StoredDate.h"

#include <QDateTime>
#include <QtTest>

class TestStoredDate : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void values();
};

void TestStoredDate::text_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("expected");
    // A null QDate is the rejected result, so every row that expects it asserts the whole text is
    // refused, not just a readable date prefix.
    const QDate none;
    QTest::newRow("dashes") << "2002-10-01" << QDate(2002, 10, 1);
    QTest::newRow("short month and day") << "1950-1-5" << QDate(1950, 1, 5);
    // 1988 is a leap year, so February 29 is accepted here, while 2002-02-30 further down is
    // refused.
    QTest::newRow("slashes") << "1988/02/29" << QDate(1988, 2, 29);
    QTest::newRow("short slashes") << "1988/2/9" << QDate(1988, 2, 9);
    QTest::newRow("blanks around") << " 2002-10-01 " << QDate(2002, 10, 1);
    QTest::newRow("time") << "2024-12-31 10:00:00" << QDate(2024, 12, 31);
    QTest::newRow("time without seconds") << "2024-12-31 9:05" << QDate(2024, 12, 31);
    QTest::newRow("iso time with fraction") << "2024-12-31T23:59:59.123" << QDate(2024, 12, 31);
    // The date prefix is valid in each of these rows, so anything left after the date or time must
    // make the reader refuse the whole text.
    QTest::newRow("trailing sql") << "2002-10-01'--" << none;
    QTest::newRow("trailing word") << "2002-10-01x" << none;
    QTest::newRow("trailing digit") << "2002-10-011" << none;
    QTest::newRow("time and more") << "2002-10-01 10:00:00 UTC" << none;
    // Hours run 0 to 23, so 24:00 is refused even though the date before it is valid.
    QTest::newRow("hour 24") << "2002-10-01 24:00" << none;
    QTest::newRow("mixed separators") << "2002-10/01" << none;
    QTest::newRow("no such day") << "2002-02-30" << none;
    QTest::newRow("month 13") << "2002-13-01" << none;
    QTest::newRow("month 0") << "2002-00-10" << none;
    QTest::newRow("letter in the day") << "2002-10-0a" << none;
    // Only digits count inside a field: the blank before the 1 makes the month unreadable, though
    // blanks around the whole text are allowed.
    QTest::newRow("blank in the month") << "2002- 1-01" << none;
    QTest::newRow("two-digit year") << "02-10-01" << none;
    QTest::newRow("full-width digits") << "２００２-10-01" << none;
    QTest::newRow("era text") << "H14.10.01" << none;
    QTest::newRow("empty") << "" << none;
}

void TestStoredDate::text()
{
    QFETCH(QString, stored);
    QFETCH(QDate, expected);
    QCOMPARE(ReadStoredDate(stored), expected);
    // Wrapping the same text in a QVariant must not change the result.
    QCOMPARE(ReadStoredDate(QVariant(stored)), expected);
}

void TestStoredDate::values()
{
    QCOMPARE(ReadStoredDate(QVariant()), QDate());
    // A variant that has the string type but holds no value reads as no date.
    QCOMPARE(ReadStoredDate(QVariant(QMetaType(QMetaType::QString))), QDate());
    QCOMPARE(ReadStoredDate(QVariant(QDate(1950, 1, 5))), QDate(1950, 1, 5));
    // A date-time variant keeps only its date, so the 08:00 is dropped.
    QCOMPARE(ReadStoredDate(QVariant(QDateTime(QDate(1950, 1, 5), QTime(8, 0)))), QDate(1950, 1, 5));
    QCOMPARE(ReadStoredDate(QVariant(19500105)), QDate()); // a number is no date
}

QTEST_GUILESS_MAIN(TestStoredDate)
#include "tst_storeddate.moc"
