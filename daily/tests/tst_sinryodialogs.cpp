/*
 * Widget tests for the billing panel TSeikyuPanel, the change dialog TfrmSinryoChange, the
 * day-copy dialog TfrmSinryoList, and the panel inside TfrmSinryo. Panel tests bind the panel to a
 * TSeikyu and a share, drive it with keys and focus moves, and check both the shown text and the
 * bound fields. Dialog tests seed tables directly and answer message boxes through
 * env.messages.answers. They read outcomes from ChangeResult, the caller's row vector or result().
 * Clock::setFixed pins today's date where the month matters, and an empty QDateTime undoes it at
 * the end.
 */
#include "core/DataBase1.h"
#include "core/Clock.h"
#include "daily/ui/FormSinryo.h"
#include "daily/ui/FormSinryoChange.h"
#include "daily/ui/FormSinryoList.h"
#include "daily/Futankin.h"
#include "daily/ui/SeikyuPanel.h"
#include "daily/SinryoModel.h"
#include "daily/SinryoPage.h"
#include "sinryo_support.h"
#include "testsupport/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace TestSupport;

namespace {

// The billing panel over its own month summary at share 3, shown in a host
// with another field to move the focus to.
struct ShownPanel {
    // Declared first, so it is built before the widgets and, by member order, destroyed after
    // them.
    TestEnv env;
    TSeikyu s;
    const int share = 3;
    QWidget host;
    // Both fields are children of host, so Qt deletes them along with host.
    QLineEdit *other = new QLineEdit(&host);
    TSeikyuPanel *panel = new TSeikyuPanel(&host);
    bool show()
    {
        // The panel keeps the addresses of s and share, so both must outlive its use; they live in
        // the same fixture.
        panel->Model.Bind(&s, &share);
        host.show();
        // The focus-driven behaviour needs an active window; if activation fails, show() returns
        // false and the test stops.
        return QTest::qWaitForWindowActive(&host);
    }
};

} // namespace

class TestSinryoDialogs : public QObject {
    Q_OBJECT
private slots:
    void panelTypedCopay();
    void panelAmountsKeepTheirDigits();
    void panelAutoBoxRecomputesInBillingArea();
    void panelTreatmentClass();
    void panelInTreatmentEntry();
    void changeCategoryPage();
    void changePointsPage();
    void dayListButtons();
    void dayListEmpty();
    void dayCopyFromF7();
};

void TestSinryoDialogs::panelTypedCopay()
{
    ShownPanel fx;
    TSeikyu &s = fx.s;
    QLineEdit *other = fx.other;
    TSeikyuPanel *panel = fx.panel;
    int entered = 0;
    connect(panel, &TSeikyuPanel::billingAreaEntered, [&] { ++entered; });
    QVERIFY(fx.show());
    panel->SetMedicalCost(12340);
    // 3702 is shown as 3,700: the copay is rounded to tens and grouped with commas.
    panel->SetCopay(3702);
    QCOMPARE(panel->memoItibuFutan->text(), QStringLiteral("3,700"));
    QCOMPARE(panel->LabelIryoHi->text(), QStringLiteral("12,340"));

    // Typed and left with the mouse: rounded, still automatic.
    panel->memoItibuFutan->setFocus();
    // Giving the copay field focus must have emitted billingAreaEntered at least once.
    QVERIFY(entered > 0);
    panel->memoItibuFutan->clear();
    QTest::keyClicks(panel->memoItibuFutan, QStringLiteral("1234"));
    other->setFocus();
    QCOMPARE(panel->memoItibuFutan->text(), QStringLiteral("1,230"));
    // Leaving with the mouse rounds 1234 to 1230 but does not mark the copay as typed by hand.
    QCOMPARE(s.Copay, 1230);
    QCOMPARE(s.ManualCopay, 0);
    QVERIFY(panel->ckAutoItibuhutan->isChecked());

    // Typed with Enter: typed by hand, the focus goes to the drug copay.
    panel->memoItibuFutan->setFocus();
    panel->memoItibuFutan->clear();
    QTest::keyClicks(panel->memoItibuFutan, QStringLiteral("5555"));
    QTest::keyClick(panel->memoItibuFutan, Qt::Key_Return);
    QCOMPARE(s.ManualCopay, 1);
    QVERIFY(!panel->ckAutoItibuhutan->isChecked());
    QVERIFY(panel->memoYakuzaiFutan->hasFocus());
    // 5555 is stored as 5560, so a trailing 5 rounds up to the next ten.
    QCOMPARE(s.Copay, 5560);

    // Letters do not get in.
    QTest::keyClicks(panel->memoYakuzaiFutan, QStringLiteral("a1"));
    QVERIFY(!panel->memoYakuzaiFutan->text().contains(QLatin1Char('a')));
    QTest::keyClick(panel->memoYakuzaiFutan, Qt::Key_Return);
    // Return in the drug copay field sends the focus back to the copay field, so Return cycles
    // between the two.
    QVERIFY(panel->memoItibuFutan->hasFocus());
}

void TestSinryoDialogs::panelAmountsKeepTheirDigits()
{
    ShownPanel fx;
    TSeikyu &s = fx.s;
    QLineEdit *other = fx.other;
    TSeikyuPanel *panel = fx.panel;
    QVERIFY(fx.show());
    panel->SetMedicalCost(401470);
    panel->SetCopay(120440);

    // An amount of six digits shows whole; entering and leaving the field
    // keeps it.
    QCOMPARE(panel->memoItibuFutan->text(), QStringLiteral("120,440"));
    panel->memoItibuFutan->setFocus();
    other->setFocus();
    QCOMPARE(s.Copay, 120440);
    QCOMPARE(panel->memoItibuFutan->text(), QStringLiteral("120,440"));
    // Return on an amount that was not edited leaves ManualCopay at 0.
    QTest::keyClick(panel->memoItibuFutan, Qt::Key_Return);
    QCOMPARE(s.ManualCopay, 0);

    // Pasted or dropped text is held to digits, as typing is.
    panel->memoYakuzaiFutan->setFocus();
    panel->memoYakuzaiFutan->clear();
    // insert() bypasses key typing; "-5" and the seven-digit 1234567 are both refused whole,
    // leaving the field empty.
    panel->memoYakuzaiFutan->insert(QStringLiteral("-5"));
    QCOMPARE(panel->memoYakuzaiFutan->text(), QString());
    panel->memoYakuzaiFutan->insert(QStringLiteral("1234567"));
    QCOMPARE(panel->memoYakuzaiFutan->text(), QString());

    // A text that is no amount is refused when the field is left, and the
    // stored amount stays.
    panel->SetDrugCopay(500);
    panel->memoYakuzaiFutan->setFocus();
    panel->memoYakuzaiFutan->setText(QStringLiteral("1.5"));
    other->setFocus();
    // The message names the accepted range, and the field shows the stored 500 again.
    QCOMPARE(fx.env.messages.lastText(), QStringLiteral("金額は0から999,999までの整数で入力してください。"));
    QCOMPARE(s.DrugCopay, 500);
    QCOMPARE(panel->memoYakuzaiFutan->text(), QStringLiteral("500"));
}

void TestSinryoDialogs::panelAutoBoxRecomputesInBillingArea()
{
    TestEnv env;
    TSeikyu s;
    int share = 3;
    TSeikyuPanel panel;
    panel.Model.Bind(&s, &share);
    bool billing = false;
    // IsBillingArea decides whether checking the auto box recomputes the copay.
    panel.IsBillingArea = [&] { return billing; };
    panel.SetMedicalCost(12340);
    panel.SetCopay(9990);
    panel.SetManualCopay(1);
    QVERIFY(!panel.ckAutoItibuhutan->isChecked());

    // Outside the billing area, checking the box only clears ManualCopay and keeps 9990.
    panel.ckAutoItibuhutan->setChecked(true); // another area has the focus
    QCOMPARE(s.ManualCopay, 0);
    QCOMPARE(s.Copay, 9990);
    panel.ckAutoItibuhutan->setChecked(false);
    billing = true;
    panel.ckAutoItibuhutan->setChecked(true);
    // Inside the area the copay is recomputed: the expected 3700 matches 12340 × 3 / 10 = 3702
    // rounded to tens.
    QCOMPARE(s.Copay, 3700);
    QCOMPARE(panel.memoItibuFutan->text(), QStringLiteral("3,700"));

    panel.SetFullSelfPay(1);
    QVERIFY(panel.ckAllPayKranke->isChecked());
    panel.ckAllPayKranke->setChecked(false);
    QCOMPARE(s.FullSelfPay, 0);

    // Welfare number from the second public expense.
    QVERIFY(panel.LoadWelfare(51, QStringLiteral("5100001"), 12, QStringLiteral("123456789")));
    QCOMPARE(panel.EditSeihoBango->text(), QStringLiteral("1234567"));
    QVERIFY(panel.EditSeihoBango->isEnabled());
    QCOMPARE(s.WelfareNumber, QStringLiteral("1234567"));

    panel.SetMonth(2024, 1);
    // The month label uses full-width digits.
    QCOMPARE(panel.pnlIryoDate->text(), QStringLiteral("２０２４年１月分"));
    // Clear resets both the amounts and their labels to "0".
    panel.Clear();
    QCOMPARE(panel.LabelIryoHi->text(), QStringLiteral("0"));
    QCOMPARE(panel.memoItibuFutan->text(), QStringLiteral("0"));
}

void TestSinryoDialogs::panelTreatmentClass()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    TSeikyuPanel panel;
    panel.LoadTreatmentClasses(db);
    // With an empty T_診療区分, only the fixed "00:未登録" entry is listed.
    QCOMPARE(panel.cmbSinryoKubun->count(), 1);
    QCOMPARE(panel.cmbSinryoKubun->itemText(0), QStringLiteral("00:未登録"));

    // Classes are inserted out of ID order; the expected item 2 being "02:在宅" shows they are
    // listed by ID after the 00 entry.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (2, '在宅'), (1, '外来')")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, 診療区分) VALUES (1, 'A', 0)")));
    panel.LoadTreatmentClasses(db);
    QCOMPARE(panel.cmbSinryoKubun->itemText(2), QStringLiteral("02:在宅"));
    // An unknown code leaves no selection (-1) rather than keeping the old one.
    panel.ShowTreatmentClass(7);
    QCOMPARE(panel.cmbSinryoKubun->currentIndex(), -1);
    panel.ShowTreatmentClass(1);
    QCOMPARE(panel.cmbSinryoKubun->currentIndex(), 1);

    int patient = 1;
    panel.CurrentPatientID = [&] { return patient; };
    QList<QPair<int, bool>> chosen;
    connect(&panel, &TSeikyuPanel::treatmentClassChosen, [&](int code, bool written) { chosen.append({code, written}); });
    // The choice is written to T_患者 for the patient that CurrentPatientID returns, and
    // treatmentClassChosen reports (2, true).
    panel.cmbSinryoKubunClick(2);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 診療区分 FROM T_患者 WHERE 患者ID=1")).toInt(), 2);
    patient = 99; // no such patient: said, not hidden
    panel.cmbSinryoKubunClick(1);
    // A failed write still emits the signal, now with written false, and shows exactly one
    // message.
    QCOMPARE(chosen, (QList<QPair<int, bool>>{{2, true}, {1, false}}));
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY(env.messages.lastText().startsWith(QStringLiteral("診療区分を登録できませんでした。")));
}

void TestSinryoDialogs::panelInTreatmentEntry()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(loadSinryoFixture(db, TDM1::DBYakuzai()));
    QVERIFY(exec(db, QStringLiteral("UPDATE T_患者 SET 公費②法別番号=12, 公費②受給番号='98765432', 診療区分=0 WHERE 患者ID=101")));
    // Pinning the clock to 2002-10-01 makes the month summary 200210 and the label "２００２年１０月分".
    Clock::setFixed(QDateTime(QDate(2002, 10, 1), QTime(9, 0)));
    {
        TfrmSinryo w;
        TSeikyuPanel *panel = w.AttachSeikyuPanel();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.EditCode->setFocus();
        w.EditCode->setText(QStringLiteral("101"));
        // Return in the code field loads patient 101, and the focus area becomes billing.
        QTest::keyClick(w.EditCode, Qt::Key_Return);
        QVERIFY(w.Model().HasPatient());
        const TSeikyu &s = w.Model().Seikyu;
        QVERIFY(s.MedicalCost > 0);
        QCOMPARE(panel->LabelIryoHi->text(), Futankin::FormatYen(s.MedicalCost));
        QCOMPARE(panel->memoItibuFutan->text(), Futankin::FormatYen(s.Copay));
        QCOMPARE(panel->pnlIryoDate->text(), QStringLiteral("２００２年１０月分"));
        // The welfare number comes from the second public expense and is
        // written with the month summary at the next return to area 0.
        QCOMPARE(panel->EditSeihoBango->text(), QStringLiteral("9876543"));
        QCOMPARE(w.Model().FocusArea(), int(TSinryoModel::AreaBilling));
        QCOMPARE(panel->cmbSinryoKubun->currentIndex(), 0);
        // Leaving for the patient area writes the month summary, which the query below reads back.
        w.SetFocusArea(TSinryoModel::AreaPatient);
        QCOMPARE(scalar(db, QStringLiteral("SELECT 生保受給者番号 FROM T_月次診療 WHERE 患者ID=101 AND 診療年月=200210")).toString(),
                 QStringLiteral("9876543"));

        // A copay typed by hand reaches the month summary.
        panel->memoItibuFutan->setFocus();
        QCOMPARE(w.Model().FocusArea(), int(TSinryoModel::AreaBilling));
        panel->memoItibuFutan->clear();
        QTest::keyClicks(panel->memoItibuFutan, QStringLiteral("1234"));
        QTest::keyClick(panel->memoItibuFutan, Qt::Key_Return);
        w.EditCode->setFocus();
        w.SetFocusArea(TSinryoModel::AreaPatient);
        // The typed 1234 is saved rounded to 1230, with the hand-typed flag stored as 1.
        QCOMPARE(scalar(db, QStringLiteral("SELECT 保険一部負担金額 FROM T_月次診療 WHERE 患者ID=101 AND 診療年月=200210")).toInt(), 1230);
        QCOMPARE(scalar(db, QStringLiteral("SELECT 保険一部負担金額修正 FROM T_月次診療 WHERE 患者ID=101 AND 診療年月=200210")).toInt(), 1);
        w.close();
    }
    // Unpins the clock so that later tests see the real time.
    Clock::setFixed(QDateTime());
}

static void loadCategories()
{
    // Category names in Ｐコード feed the confirmation text, as in 【検査】 for 6000.
    QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("INSERT INTO Ｐコード (ID, Ｐコード, 医事名称) VALUES"
                                                   " (1, 1210, '再診'), (2, 2100, '内服'), (3, 6000, '検査')")));
}

static QVector<TSinryoRow> itemRows()
{
    // Three item rows and a trailing empty row; RecalcPage with the default sections fills in the
    // derived columns before the dialogs see them.
    QVector<TSinryoRow> rows{makeRow(QStringLiteral("1210"), 1, QStringLiteral("12.3"), QString(), QStringLiteral("1")),
                             makeRow(QStringLiteral("2100"), 4, QStringLiteral("18"), QStringLiteral("2.00"), QString()),
                             makeRow(QStringLiteral("2100"), 4, QStringLiteral("10"), QStringLiteral("1.00"), QStringLiteral("1")),
                             TSinryoRow{}};
    TSinryoPage page;
    page.Rows = rows;
    page.RecalcPage(DefaultSinryoSections());
    return page.Rows;
}

void TestSinryoDialogs::changeCategoryPage()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    loadCategories();
    QVector<TSinryoRow> rows = itemRows();

    {
        TfrmSinryoChange dlg(rows, 3, 2, TDM1::DBYakuzai());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("診療区分変更"));
        QCOMPARE(dlg.GridSinryo->rowCount(), 3);
        // A ChangeResult set before FormShow selects the grid row with that code (2100 is row 1);
        // FormShow then resets it to NoChange.
        dlg.ChangeResult = 2100;
        dlg.FormShow();
        QCOMPARE(dlg.GridSinryo->currentRow(), 1);
        QCOMPARE(dlg.ChangeResult, TSinryoChange::NoChange);
        dlg.GridSinryo->setCurrentCell(2, 0);
        env.messages.answers = {true};
        // After "yes" to the question, ChangeResult becomes the code of the chosen row, 6000.
        dlg.btnOKClick();
        QCOMPARE(dlg.ChangeResult, 6000);
        QCOMPARE(env.messages.questions, QStringList{QStringLiteral("選択行を【検査】で再登録します。よろしいですか？")});
    }
    {
        TfrmSinryoChange dlg(rows, 2, 3, TDM1::DBYakuzai());
        dlg.ChangeResult = 9999; // no such category: the first row
        dlg.FormShow();
        QCOMPARE(dlg.GridSinryo->currentRow(), 0);
        // After "no", nothing is chosen.
        env.messages.answers = {false};
        dlg.btnOKClick();
        QCOMPARE(dlg.ChangeResult, TSinryoChange::NoChange);
    }
    {
        TfrmSinryoChange dlg(rows, 2, 3, TDM1::DBYakuzai());
        dlg.ChangeResult = 1210;
        dlg.FormShow();
        env.messages.clear();
        // Cancel ends without asking anything.
        dlg.btnCancelClick();
        QCOMPARE(dlg.ChangeResult, TSinryoChange::NoChange);
        QVERIFY(env.messages.questions.isEmpty());
    }
}

void TestSinryoDialogs::changePointsPage()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    loadCategories();
    QVector<TSinryoRow> rows = itemRows();
    const QVector<TSinryoRow> before = rows;

    for (bool confirm : {true, false}) {
        // Each pass restores the rows, because a confirmed change writes into the vector the
        // dialog was given.
        rows = before;
        TfrmSinryoChange dlg(rows, 2, 3, TDM1::DBYakuzai());
        dlg.ChangeResult = 2100;
        dlg.FormShow();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(dlg.GridMeisai->rowCount(), 3); // two rows and the empty one
        // The points tab puts the focus straight into MemoTensu.
        dlg.PageControl1->setCurrentIndex(1);
        QVERIFY(dlg.MemoTensu->isVisible());
        QVERIFY(dlg.MemoTensu->hasFocus());
        QCOMPARE(dlg.MemoTensu->text(), QStringLiteral("0")); // inside the block

        QTest::keyClicks(dlg.MemoTensu, QStringLiteral("4"));
        QTest::keyClick(dlg.MemoTensu, Qt::Key_Return);
        // The typed 4 is kept as "40" in the price column while the grid shows 4, and Return moves
        // to the next row.
        QCOMPARE(dlg.Change.Rows[0][ColTensuYakka], QStringLiteral("40"));
        QCOMPARE(dlg.GridMeisai->item(0, ColTensu)->text(), QStringLiteral("4"));
        QCOMPARE(dlg.GridMeisai->currentRow(), 1);

        // "1.5" cannot be typed whole; what gets in is read as digits only.
        dlg.MemoTensu->setText(QStringLiteral("1.5"));
        // Down also commits the field and moves on, here to the empty last row.
        QTest::keyClick(dlg.MemoTensu, Qt::Key_Down);
        QCOMPARE(dlg.Change.Rows[1][ColTensuYakka], QStringLiteral("10"));
        QCOMPARE(dlg.GridMeisai->currentRow(), 2);
        QTest::keyClick(dlg.MemoTensu, Qt::Key_Return); // after the last row: back to row 1
        QCOMPARE(dlg.GridMeisai->currentRow(), 0);

        env.messages.clear();
        env.messages.answers = {confirm};
        dlg.btnOKClick();
        // The result is PointsChanged whatever the answer; only "yes" copies the new points into
        // rows.
        QCOMPARE(dlg.ChangeResult, TSinryoChange::PointsChanged);
        QCOMPARE(env.messages.questions, QStringList{QStringLiteral("点数の変更を登録します。よろしいですか？")});
        QCOMPARE(rows[1][ColTensuYakka], confirm ? QStringLiteral("40") : QStringLiteral("18"));
        // Rows of another category (row 0) and rows not in the block stay untouched in both
        // passes.
        QCOMPARE(rows[0][ColTensuYakka], QStringLiteral("12.3"));
        QCOMPARE(rows[2][ColTensuYakka], QStringLiteral("10"));
    }
}

// Sets only the columns the day list shows; the rest keep their table defaults.
static bool addRow(int p, int date, int row, const QString &name, double suryo, int kaisu)
{
    return exec(TDM1::DBIryo(),
                QStringLiteral("INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, 診療行為名, 数量, 回数)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {p, date / 100, date % 100, row, name, suryo, kaisu});
}

void TestSinryoDialogs::dayListButtons()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    // Seven days across December and January, all before the listed date; the rows on 20240110
    // itself must not appear.
    for (int d : {20240102, 20240103, 20240105, 20240109, 20231201, 20231215, 20231228})
        QVERIFY(addRow(1, d, 1, QStringLiteral("day %1").arg(d), 1, 1));
    QVERIFY(addRow(1, 20240109, 2, QStringLiteral("second"), 0.4, 0));
    QVERIFY(addRow(1, 20240110, 1, QStringLiteral("the day itself"), 1, 1));

    TfrmSinryoList dlg(TDM1::DBIryo());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("日付ＤＯ"));
    dlg.ListDays(1, QStringLiteral("山田 太郎"), 20240110);
    // The name is shown with one leading space.
    QCOMPARE(dlg.pnlName->text(), QStringLiteral(" 山田 太郎"));
    QCOMPARE(dlg.DayList.size(), 7);
    QCOMPARE(dlg.DateButtons.size(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(dlg.DateButtons[i]->objectName(), QStringLiteral("btnSinryo%1").arg(i + 1));
        // Buttons are stacked 25 pixels apart from y = 8, so the seventh sits at 158.
        QCOMPARE(dlg.DateButtons[i]->y(), 8 + 25 * i);
    }
    QCOMPARE(dlg.DateButtons[0]->text(), QStringLiteral(" 1月 9日"));
    QCOMPARE(dlg.DateButtons[6]->text(), QStringLiteral("12月 1日"));
    // The newest day is shown.
    QVERIFY(dlg.DateButtons[0]->isChecked());
    QCOMPARE(dlg.ChosenDate, 20240109);
    QCOMPARE(dlg.GridList->rowCount(), 2);
    // The row with quantity 0.4 and count 0 shows empty quantity and count cells.
    QCOMPARE(dlg.GridList->item(1, 0)->text(), QStringLiteral("second"));
    QCOMPARE(dlg.GridList->item(1, 1)->text(), QString());
    QCOMPARE(dlg.GridList->item(1, 3)->text(), QString());

    // Buttons run newest first (0109, 0105, 0103, 0102, 1228, ...), so index 4 is 20231228.
    dlg.DateButtons[4]->click();
    QCOMPARE(dlg.ChosenDate, 20231228);
    QCOMPARE(dlg.GridList->rowCount(), 1);
    // Copy closes with the chosen date as the result.
    dlg.btnCopyClick();
    QCOMPARE(dlg.result(), 20231228);

    // Before returns the newest listed day, whichever day is shown.
    dlg.btnBeforeClick();
    QCOMPARE(dlg.result(), 20240109);
    dlg.btnCancelClick();
    QCOMPARE(dlg.result(), -1);
}

void TestSinryoDialogs::dayListEmpty()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    TfrmSinryoList dlg(TDM1::DBIryo());
    // A result of 0 beforehand shows whether any button closed the dialog.
    dlg.setResult(0);
    dlg.ListDays(1, QStringLiteral("A"), 20240110);
    QCOMPARE(dlg.DateButtons.size(), 1);
    // With no earlier days, one placeholder button is shown and nothing can be chosen.
    QCOMPARE(dlg.DateButtons[0]->text(), QStringLiteral("診療無し"));
    dlg.DateButtons[0]->click(); // does nothing
    QCOMPARE(dlg.ChosenDate, 0);
    dlg.btnBeforeClick();
    dlg.btnCopyClick();
    QCOMPARE(dlg.result(), 0); // still open
    dlg.reject();
    // Only reject closes it, with -1.
    QCOMPARE(dlg.result(), -1);
}

void TestSinryoDialogs::dayCopyFromF7()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(loadSinryoFixture(db, TDM1::DBYakuzai()));
    Clock::setFixed(QDateTime(QDate(2002, 10, 8), QTime(9, 0)));
    TSinryoModel model(db, TDM1::DBYakuzai());
    // Day 8 is the day the copy goes into.
    model.SetCalendarDate(QDate(2002, 10, 8));
    model.LoadPatient(101);
    model.LoadPage(false);

    // Enter in the dialog takes the newest earlier day (2002-10-01).
    QList<int> listed;
    // RunDayCopy blocks in the modal dialog, so the zero timer fires only once the dialog's loop
    // is running and can press keys in it.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TfrmSinryoList *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        listed = QList<int>(dlg->DayList.begin(), dlg->DayList.end());
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    // RunDayCopy returns true when a day was copied.
    QVERIFY(TfrmSinryoList::RunDayCopy(model, QStringLiteral("山田太郎"), nullptr));
    // The stored rows without a day (ページ日 0) are listed as the day before the 1st.
    QCOMPARE(listed, (QList<int>{20021001, 20021000, 20020903}));
    // Four rows of the chosen day now exist on day 8.
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_月次診療明細 WHERE 患者ID=101 AND 診療年月=200210 AND ページ日=8")).toInt(), 4);

    // Cancel copies nothing.
    QTimer::singleShot(0, [] {
        // The check skips the key press when no modal dialog is active.
        if (auto *dlg = qobject_cast<TfrmSinryoList *>(QApplication::activeModalWidget()))
            QTest::keyClick(dlg, Qt::Key_Escape);
    });
    QVERIFY(!TfrmSinryoList::RunDayCopy(model, QStringLiteral("山田太郎"), nullptr));
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_月次診療明細 WHERE 患者ID=101 AND 診療年月=200210 AND ページ日=8")).toInt(), 4);
    Clock::setFixed(QDateTime());
}

QTEST_MAIN(TestSinryoDialogs)
#include "tst_sinryodialogs.moc"
