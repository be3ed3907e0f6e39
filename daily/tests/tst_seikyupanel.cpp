/*
 * Checks the billing panel model TSeikyuPanelModel and the Futankin helpers. The cases cover yen
 * formatting with thousands separators, and how a typed copay is parsed, rounded to tens and
 * flagged as manual. They also cover the automatic-copay box, the drug copay and how the welfare
 * number is chosen from the two public-expense laws. The model is bound to a TSeikyu and a share
 * value and writes its results straight into that bound summary.
 */
#include "daily/Futankin.h"
#include "daily/SeikyuPanelModel.h"

#include <QtTest>

class TestSeikyuPanel : public QObject {
    Q_OBJECT
private slots:
    void formatYen_data();
    void formatYen();
    void typedCopay_data();
    void typedCopay();
    void autoBox();
    void welfareOnLoad_data();
    void welfareOnLoad();
    void welfareTyped();
};

void TestSeikyuPanel::formatYen_data()
{
    QTest::addColumn<qint64>("yen");
    QTest::addColumn<QString>("text");
    // Groups of three digits are separated by commas, and a minus sign goes in front of the
    // digits.
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("hundreds") << qint64(370) << "370";
    QTest::newRow("thousands") << qint64(1230) << "1,230";
    QTest::newRow("millions") << qint64(1234560) << "1,234,560";
    QTest::newRow("negative") << qint64(-12340) << "-12,340";
}

void TestSeikyuPanel::formatYen()
{
    QFETCH(qint64, yen);
    QFETCH(QString, text);
    QCOMPARE(Futankin::FormatYen(yen), text);
}

// Copay 3,700 stored; the user types a text, presses Enter or not, and
// leaves the field.
void TestSeikyuPanel::typedCopay_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<int>("copay");
    QTest::addColumn<int>("manual");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    // Columns: the text typed, whether Enter was pressed, then the stored copay, manual flag and
    // shown text. The amount is rounded to tens, with 1234 giving 1230 and 1235 giving 1240. The
    // manual flag is set only by Enter with a value different from the stored 3,700. Fractions,
    // negatives and seven digits are refused and leave 3,700 in place, and an empty field stores
    // 0.
    QTest::newRow("1234 left with the mouse") << "1234" << false << 1230 << 0 << "1,230" << false;
    QTest::newRow("1234 with Enter") << "1234" << true << 1230 << 1 << "1,230" << false;
    QTest::newRow("1235 rounds up") << "1235" << true << 1240 << 1 << "1,240" << false;
    QTest::newRow("same value with Enter") << "3700" << true << 3700 << 0 << "3,700" << false;
    QTest::newRow("same value with commas") << "3,700" << true << 3700 << 0 << "3,700" << false;
    QTest::newRow("commas removed") << "12,345" << false << 12350 << 0 << "12,350" << false;
    QTest::newRow("a fraction is refused") << "12.5" << true << 3700 << 0 << "3,700" << true;
    QTest::newRow("a negative amount is refused") << "-50" << true << 3700 << 0 << "3,700" << true;
    QTest::newRow("seven digits are refused") << "1,234,560" << false << 3700 << 0 << "3,700" << true;
    QTest::newRow("six digits with commas") << "120,440" << true << 120440 << 1 << "120,440" << false;
    QTest::newRow("empty counts 0") << "" << false << 0 << 0 << "0" << false;
}

void TestSeikyuPanel::typedCopay()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(int, copay);
    QFETCH(int, manual);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    TSeikyu s;
    const int share = 3;
    TSeikyuPanelModel m;
    m.Bind(&s, &share);
    m.SetMedicalCost(12340);
    // SetCopay rounds 3702 to 3700, so typing 3700 or 3,700 counts as no change.
    m.SetCopay(3702);
    QCOMPARE(s.Copay, 3700);
    if (enter)
        QCOMPARE(m.CopayReturn(typed), manual == 1);
    // Leaving the field is checked in every row, after Enter when one was pressed.
    QCOMPARE(m.CopayExit(typed).kind == StepResult::Kind::Refused, refused);
    QCOMPARE(s.Copay, copay);
    QCOMPARE(s.ManualCopay, manual);
    QCOMPARE(Futankin::FormatYen(s.Copay), shown);

    // The drug copay keeps commas out but is not rounded. A negative number or one with an inner
    // space is refused and the old value stays, and an empty text is accepted as 0.
    m.DrugCopayExit(QStringLiteral("1,234"));
    QCOMPARE(s.DrugCopay, 1234); // the drug copay is not rounded
    QCOMPARE(m.DrugCopayExit(QStringLiteral("-5")).kind, StepResult::Kind::Refused);
    QCOMPARE(s.DrugCopay, 1234); // refused: never stored as 0 or wrapped
    QCOMPARE(m.DrugCopayExit(QStringLiteral("1 234")).kind, StepResult::Kind::Refused);
    QCOMPARE(s.DrugCopay, 1234);
    QCOMPARE(m.DrugCopayExit(QString()).kind, StepResult::Kind::Done);
    QCOMPARE(s.DrugCopay, 0);
}

void TestSeikyuPanel::autoBox()
{
    TSeikyu s;
    const int share = 3;
    TSeikyuPanelModel m;
    m.Bind(&s, &share);
    // 12,345 as medical cost gives 1,234 points, with halves going to even.
    m.SetMedicalCost(12345); // 1,234.5 points round to 1,234 (halves to even)
    m.SetManualCopay(1);
    m.SetCopay(5000);

    // Checked while another area has the focus: only the flag.
    m.AutoCopayChanged(true, false);
    QCOMPARE(s.ManualCopay, 0);
    QCOMPARE(s.Copay, 5000);

    m.AutoCopayChanged(false, true);
    QCOMPARE(s.ManualCopay, 1);
    QCOMPARE(s.Copay, 5000);

    // Checked with the focus, the copay is recomputed as points times share: 1,234 × 3 = 3,702,
    // rounded to 3,700.
    m.AutoCopayChanged(true, true);
    QCOMPARE(s.ManualCopay, 0);
    QCOMPARE(s.Copay, 3700); // 1,234 x 3 = 3,702

    m.FullSelfPayChanged(true);
    QCOMPARE(s.FullSelfPay, 1);
    QCOMPARE(s.Copay, 3700); // amounts stay
    // Clear zeroes the amounts and the full self-pay flag.
    m.Clear();
    QCOMPARE(s.Copay, 0);
    QCOMPARE(s.MedicalCost, 0);
    QCOMPARE(s.FullSelfPay, 0);
}

void TestSeikyuPanel::welfareOnLoad_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("law1");
    QTest::addColumn<QString>("jukyu1");
    QTest::addColumn<int>("law2");
    QTest::addColumn<QString>("jukyu2");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("filled");

    // Columns: the stored number, the two laws with their recipient numbers, then the text shown,
    // whether the field is enabled and whether the number was filled in. A law 12 number is used
    // cut to 7 characters, with the first expense winning over the second. A number already stored
    // is shown without its leading spaces and is never replaced. With no law 12 and nothing
    // stored, the field is disabled and empty.
    QTest::newRow("second public expense under 12")
        << "" << 51 << "5100001" << 12 << "123456789" << "1234567" << true << true;
    QTest::newRow("first wins over second")
        << "" << 12 << "7654321" << 12 << "1234567" << "7654321" << true << true;
    QTest::newRow("stored number kept")
        << "   0042" << 12 << "7654321" << 0 << "" << "0042" << true << false;
    QTest::newRow("stored number without law 12")
        << "0042" << 0 << "" << 0 << "" << "0042" << true << false;
    QTest::newRow("no law 12, nothing stored")
        << "" << 51 << "5100001" << 0 << "" << "" << false << false;
    QTest::newRow("stored beyond 7 characters is cut")
        << "123456789" << 0 << "" << 0 << "" << "1234567" << true << false;
}

void TestSeikyuPanel::welfareOnLoad()
{
    QFETCH(QString, stored);
    QFETCH(int, law1);
    QFETCH(QString, jukyu1);
    QFETCH(int, law2);
    QFETCH(QString, jukyu2);
    QFETCH(QString, shown);
    QFETCH(bool, enabled);
    QFETCH(bool, filled);

    TSeikyu s;
    s.WelfareNumber = stored;
    TSeikyuPanelModel m;
    // The welfare number does not use the share, so none is bound.
    m.Bind(&s, nullptr);
    const auto f = m.LoadWelfare(law1, jukyu1, law2, jukyu2);
    QCOMPARE(f.Text, shown);
    QCOMPARE(f.Enabled, enabled);
    QCOMPARE(f.Filled, filled);
    // Only a filled-in number is written to the summary; otherwise the stored text is left exactly
    // as it was, padding included.
    QCOMPARE(s.WelfareNumber, filled ? shown : stored);

    // Recomputing after the calendar gives the same text and enabled state as loading.
    const auto again = m.WelfareAfterCalendar(law1, law2);
    QCOMPARE(again.Text, shown);
    QCOMPARE(again.Enabled, enabled);
}

void TestSeikyuPanel::welfareTyped()
{
    // Without Bind the model writes into its own summary, read back through Seikyu(). WelfareExit
    // trims the text, and a blank entry stores an empty number.
    TSeikyuPanelModel m; // not bound: works on its own summary
    m.WelfareExit(QStringLiteral(" 42 "));
    QCOMPARE(m.Seikyu().WelfareNumber, QStringLiteral("42"));
    m.WelfareExit(QStringLiteral("   "));
    QCOMPARE(m.Seikyu().WelfareNumber, QString());
    // The month summary stores it right-aligned in 7; it reads back as typed.
    QCOMPARE(Futankin::WelfareNumberShown(QStringLiteral("     42")), QStringLiteral("42"));
}

QTEST_GUILESS_MAIN(TestSeikyuPanel)
#include "tst_seikyupanel.moc"
