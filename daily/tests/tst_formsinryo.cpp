#include "daily/ui/FormSinryo.h"
#include "daily/SinryoPreviewLink.h"
#include "sinryo_support.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/UnitShare.h"
#include "testsupport/TestSupport.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {
// A preview that records what the database held when it was told to refresh.
class FakePreview : public TSinryoPreviewLink {
public:
    void RefreshPreview() override
    {
        ++refreshed;
        diseasesAtRefresh = scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_傷病名")).toInt();
        summaryAtRefresh = scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt();
    }
    int refreshed = 0;
    int diseasesAtRefresh = -1;
    int summaryAtRefresh = -1;
};
} // namespace

class TestFormSinryo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void focusAreasSave();
    void f1SavesPreviousPatient();
    void closeBoxSavesThenRefreshesPreview();
    void elderlyHighlight();
    void diseaseDateTyped();
    void unknownPatientNumber();
    void diseaseRowsInsertedAndDeleted();

private:
    void typeInCell(TfrmSinryo &w, int row, int col, const QString &text);
    QLineEdit *openEditor(TfrmSinryo &w);
    std::unique_ptr<TestEnv> env;
};

void TestFormSinryo::init()
{
    env = std::make_unique<TestEnv>();
    QVERIFY(env->openDatabases());
    QVERIFY(loadSinryoFixture(TDM1::DBIryo(), TDM1::DBYakuzai()));
    Clock::setFixed(QDateTime(QDate(2002, 10, 1), QTime(9, 0)));
}

void TestFormSinryo::cleanup()
{
    SinryoPreview::SetReceiptLink(nullptr);
    env.reset();
}

// Keys for ASCII text; other text arrives as the input method commits it.
static void typeText(QLineEdit *e, const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(e, text);
    else
        e->insert(text);
}

QLineEdit *TestFormSinryo::openEditor(TfrmSinryo &w)
{
    QApplication::processEvents();
    return qobject_cast<QLineEdit *>(w.GridSyobyo->indexWidget(w.GridSyobyo->currentIndex()));
}

void TestFormSinryo::typeInCell(TfrmSinryo &w, int row, int col, const QString &text)
{
    w.GridSyobyo->setFocus();
    w.GridSyobyo->setCurrentCell(row, col);
    w.GridSyobyo->editItem(w.GridSyobyo->item(row, col));
    QLineEdit *e = openEditor(w);
    QVERIFY(e);
    e->selectAll();
    typeText(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
}

static void showPatient(TfrmSinryo &w, int id)
{
    w.EditCode->setFocus();
    w.EditCode->setText(QString::number(id));
    QTest::keyClick(w.EditCode, Qt::Key_Return);
}

void TestFormSinryo::focusAreasSave()
{
    TfrmSinryo w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    showPatient(w, 101);
    QCOMPARE(w.Model().PatientID(), 101);
    QCOMPARE(w.lblName->text(), QStringLiteral("山田太郎"));
    QCOMPARE(w.Model().FocusArea(), int(TSinryoModel::AreaPatient));
    typeInCell(w, 0, 1, QStringLiteral("高血圧症"));
    QCOMPARE(w.Model().FocusArea(), int(TSinryoModel::AreaDiseases));
    QCOMPARE(w.GridSyobyo->rowCount(), 2); // a new empty row below
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_傷病名")).toInt(), 0);
    // Back to the patient number: the diseases and the month summary are written.
    w.EditCode->setFocus();
    QApplication::processEvents();
    QCOMPARE(w.Model().FocusArea(), int(TSinryoModel::AreaPatient));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 傷病名 FROM T_傷病名 WHERE 患者ID=101")).toString(),
             QStringLiteral("高血圧症"));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 保険請求点 FROM T_月次診療 WHERE 患者ID=101")).toInt(), 1650);
    // The calendar is area 0 as well; the billing panel area 3.
    w.pnlSeikyugaku->setFocusPolicy(Qt::StrongFocus);
    w.pnlSeikyugaku->setFocus();
    QApplication::processEvents();
    QCOMPARE(w.Model().FocusArea(), int(TSinryoModel::AreaBilling));
    w.Calendar->setFocus();
    QApplication::processEvents();
    QCOMPARE(w.Model().FocusArea(), int(TSinryoModel::AreaPatient));
    w.close();
}

void TestFormSinryo::f1SavesPreviousPatient()
{
    TfrmSinryo w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    showPatient(w, 102);
    // The billing panel changed the drug copayment.
    w.SetFocusArea(TSinryoModel::AreaBilling);
    w.Model().Seikyu.DrugCopay = 100;
    QTest::keyClick(&w, Qt::Key_F1);
    QCOMPARE(w.Model().PatientID(), 101); // next in reading order
    QCOMPARE(w.EditCode->text(), QStringLiteral("101"));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 保険薬剤一部負担金額 FROM T_月次診療 WHERE 患者ID=102")).toInt(), 100);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療 WHERE 患者ID=101")).toInt(), 0);
    QTest::keyClick(&w, Qt::Key_F2);
    QCOMPARE(w.Model().PatientID(), 102);
    w.close();
}

void TestFormSinryo::closeBoxSavesThenRefreshesPreview()
{
    FakePreview preview;
    SinryoPreview::SetReceiptLink(&preview);
    auto *w = new TfrmSinryo;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->ShowPatientMonth(101, 200210);
    QCOMPARE(w->Model().CurrentYearMonth(), 200210);
    w->btnMeisaiZoom->click();
    // A disease typed and still in its editor when the close box is clicked.
    w->GridSyobyo->setFocus();
    w->GridSyobyo->setCurrentCell(0, 1);
    w->GridSyobyo->editItem(w->GridSyobyo->item(0, 1));
    QLineEdit *e = openEditor(*w);
    QVERIFY(e);
    typeText(e, QStringLiteral("感冒"));
    const int refreshedBefore = preview.refreshed;
    QVERIFY(w->close());
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 傷病名 FROM T_傷病名 WHERE 患者ID=101")).toString(),
             QStringLiteral("感冒"));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 保険請求点 FROM T_月次診療 WHERE 患者ID=101")).toInt(), 1650);
    // The preview was told after the saves.
    QCOMPARE(preview.refreshed, refreshedBefore + 1);
    QCOMPARE(preview.diseasesAtRefresh, 1);
    QCOMPARE(preview.summaryAtRefresh, 1);
    QCOMPARE(RegReadInteger(QStringLiteral("SinryoMode"), -1), 2);
    QCOMPARE(RegReadDate(QStringLiteral("LastUpDate"), QDateTime()).date(), QDate(2002, 10, 1));
}

void TestFormSinryo::elderlyHighlight()
{
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("UPDATE T_患者 SET 生年月日=NULL WHERE 患者ID=101")));
    TfrmSinryo w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QColor face = w.palette().color(QPalette::Button);
    showPatient(w, 102); // born 1932-09-30, 70 at the end of October 2002
    QCOMPARE(w.pnlSeikyugaku->palette().color(QPalette::Window), QColor(0, 255, 255));
    QCOMPARE(w.lblNenrei->text(), QStringLiteral("70歳"));
    showPatient(w, 101); // no birth date: no highlight left over
    QCOMPARE(w.pnlSeikyugaku->palette().color(QPalette::Window), face);
    QCOMPARE(w.lblBirthDay->text(), QString());
    QCOMPARE(w.lblNenrei->text(), QString());
    w.close();
}

void TestFormSinryo::diseaseDateTyped()
{
    TfrmSinryo w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    showPatient(w, 101);
    typeInCell(w, 0, 1, QStringLiteral("感冒"));
    typeInCell(w, 0, 2, QStringLiteral("h14.10.1"));
    QCOMPARE(w.GridSyobyo->item(0, 2)->text(), QStringLiteral("H14.10.01"));
    // An outcome key other than 1 to 3 gives 0.
    typeInCell(w, 0, 3, QStringLiteral("x"));
    QCOMPARE(w.GridSyobyo->item(0, 3)->text(), QStringLiteral("0"));
    typeInCell(w, 0, 3, QStringLiteral("1"));
    QCOMPARE(w.GridSyobyo->item(0, 3)->text(), QStringLiteral("1"));
    QTest::keyClick(&w, Qt::Key_F12);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 診療開始日 || '|' || 転帰 FROM T_傷病名 WHERE 患者ID=101")).toString(),
             QStringLiteral("2002-10-01|1"));
}

void TestFormSinryo::unknownPatientNumber()
{
    TfrmSinryo w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    showPatient(w, 101);
    showPatient(w, 555);
    QCOMPARE(env->messages.lastText(), QStringLiteral("患者番号が検索できませんでした。"));
    QCOMPARE(w.EditCode->text(), QStringLiteral("101"));
    QCOMPARE(w.Model().PatientID(), 101);
    // F3: the search's choice is shown.
    w.searchFunction = [] { return 102; };
    QTest::keyClick(&w, Qt::Key_F3);
    QCOMPARE(w.Model().PatientID(), 102);
    w.close();
}

void TestFormSinryo::diseaseRowsInsertedAndDeleted()
{
    TfrmSinryo w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    showPatient(w, 101);
    typeInCell(w, 0, 1, QStringLiteral("高血圧症"));
    typeInCell(w, 1, 1, QStringLiteral("感冒"));
    QCOMPARE(w.GridSyobyo->rowCount(), 3);
    // F9 in the disease grid: an empty row above the current one.
    w.GridSyobyo->setCurrentCell(1, 1);
    QTest::keyClick(&w, Qt::Key_F9);
    QApplication::processEvents();
    QCOMPARE(w.GridSyobyo->rowCount(), 4);
    QCOMPARE(w.GridSyobyo->item(2, 1)->text(), QStringLiteral("感冒"));
    // Left empty, it goes again when another cell is chosen.
    w.GridSyobyo->setCurrentCell(0, 2);
    QApplication::processEvents();
    QCOMPARE(w.GridSyobyo->rowCount(), 3);
    QCOMPARE(w.GridSyobyo->item(1, 1)->text(), QStringLiteral("感冒"));
    // A click on the number of a row asks, then deletes it.
    env->messages.answers = {false, true};
    emit w.GridSyobyo->cellClicked(0, 0);
    QCOMPARE(w.GridSyobyo->rowCount(), 3);
    emit w.GridSyobyo->cellClicked(0, 0);
    QCOMPARE(w.GridSyobyo->rowCount(), 2);
    QCOMPARE(env->messages.questions.last(), QStringLiteral("選択行を削除します。\rよろしいですか？"));
    QTest::keyClick(&w, Qt::Key_F12);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(行 || ':' || 傷病名) FROM T_傷病名")).toString(),
             QStringLiteral("1:感冒"));
}

QTEST_MAIN(TestFormSinryo)
#include "tst_formsinryo.moc"
