#include "daily/ui/FormSinryo.h"
#include "daily/SinryoPreviewLink.h"
#include "sinryo_support.h"

#include "core/ui/FormFunction.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/UnitShare.h"
#include "testsupport/TestSupport.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;
using namespace Qt::StringLiterals;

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
    void diseaseDateTypedAsShown_data();
    void diseaseDateTypedAsShown();
    void unknownPatientNumber();
    void diseaseRowsInsertedAndDeleted();
    void functionKeysTakeTheOpenDiseaseEditor_data();
    void functionKeysTakeTheOpenDiseaseEditor();
    void f9KeepsTheTypedStartDate();
    void diseaseDateRefused_data();
    void diseaseDateRefused();
    void numberColumnDeletesWithCrossAndNavy();
    void deleteKeyInAnEditorDeletesTheRow();
    void scrollingClosesTheEditor();
    void deletedWhileEditing();
    void controlCharactersNeverReachADiseaseCell_data();
    void controlCharactersNeverReachADiseaseCell();

private:
    void typeInCell(TfrmSinryo &w, int row, int col, const QString &text);
    QLineEdit *openEditor(TfrmSinryo &w);
    QLineEdit *openCell(TfrmSinryo &w, int row, int col);
    void typeTwoDiseases(TfrmSinryo &w);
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

QLineEdit *TestFormSinryo::openCell(TfrmSinryo &w, int row, int col)
{
    w.GridSyobyo->setFocus();
    w.GridSyobyo->setCurrentCell(row, col);
    if (!openEditor(w))
        w.GridSyobyo->editItem(w.GridSyobyo->item(row, col));
    return openEditor(w);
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

// Shows the window with a patient; false when it does not become active.
static bool openOnPatient(TfrmSinryo &w, int id)
{
    w.show();
    if (!QTest::qWaitForWindowActive(&w))
        return false;
    showPatient(w, id);
    return w.Model().PatientID() == id;
}

// 高血圧症 and 感冒 in the first two rows, the empty row below them.
void TestFormSinryo::typeTwoDiseases(TfrmSinryo &w)
{
    typeInCell(w, 0, 1, QStringLiteral("高血圧症"));
    typeInCell(w, 1, 1, QStringLiteral("感冒"));
    QCOMPARE(w.GridSyobyo->rowCount(), 3);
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

// A date typed into either date editor of the disease grid, key by key as
// a clerk types it, is stored as the day it names, in any era of the table
// and in the Western forms; a text that is no date is refused with the
// forms a date takes, and the stored row stays as it was.
void TestFormSinryo::diseaseDateTypedAsShown_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // empty: refused
    QTest::addColumn<QString>("stored");
    const auto both = [](const char *name, const QString &typed, const QString &shown, const QString &stored) {
        QTest::newRow(qPrintable(QStringLiteral("start %1").arg(QLatin1String(name)))) << 2 << typed << shown << stored;
        QTest::newRow(qPrintable(QStringLiteral("outcome %1").arg(QLatin1String(name)))) << 4 << typed << shown << stored;
    };
    both("as the grid shows it", u"R08.12.01"_s, u"R08.12.01"_s, u"2026-12-01"_s);
    both("without zeros", u"R8.12.1"_s, u"R08.12.01"_s, u"2026-12-01"_s);
    both("lower case, slashes", u"r8/12/1"_s, u"R08.12.01"_s, u"2026-12-01"_s);
    both("first reiwa day", u"r1.5.1"_s, u"R01.05.01"_s, u"2019-05-01"_s);
    both("heisei past its end", u"H31.05.01"_s, u"R01.05.01"_s, u"2019-05-01"_s);
    both("heisei", u"h14.10.1"_s, u"H14.10.01"_s, u"2002-10-01"_s);
    both("showa", u"S64.1.7"_s, u"S64.01.07"_s, u"1989-01-07"_s);
    both("taisho", u"t15.12.24"_s, u"T15.12.24"_s, u"1926-12-24"_s);
    both("meiji", u"m45.7.29"_s, u"M45.07.29"_s, u"1912-07-29"_s);
    both("western with slashes", u"2026/12/01"_s, u"R08.12.01"_s, u"2026-12-01"_s);
    both("western with points", u"2026.12.1"_s, u"R08.12.01"_s, u"2026-12-01"_s);
    // Two digits without an era are a Western year of this century.
    both("two-digit western year", u"08.12.01"_s, u"H20.12.01"_s, u"2008-12-01"_s);
    both("western with hyphens", u"2026-12-01"_s, QString(), QString());
    both("era form without points", u"R081201"_s, QString(), QString());
    both("month 13", u"R08.13.01"_s, QString(), QString());
    both("30 February", u"R08.2.30"_s, QString(), QString());
    both("era year 0", u"R00.12.01"_s, QString(), QString());
    both("western year after an era", u"R2026.1.1"_s, QString(), QString());
    both("letter of no era", u"K08.12.01"_s, QString(), QString());
    both("before the first era", u"1800/01/01"_s, QString(), QString());
    both("garbage", u"abc"_s, QString(), QString());
}

void TestFormSinryo::diseaseDateTypedAsShown()
{
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日) "
                                                "VALUES (101, 1, '感冒', '2002-10-01', 1, '2002-10-20')")));
    const QString column = col == 2 ? QStringLiteral("診療開始日") : QStringLiteral("転帰年月日");
    const QString query = QStringLiteral("SELECT %1 FROM T_傷病名 WHERE 患者ID=101").arg(column);
    const QString before = scalar(TDM1::DBIryo(), query).toString();
    TfrmSinryo w;
    QVERIFY(openOnPatient(w, 101));
    const QString beforeShown = w.GridSyobyo->item(0, col)->text();
    QLineEdit *e = openCell(w, 0, col);
    QVERIFY(e);
    e->selectAll();
    QTest::keyClicks(e, typed);
    QCOMPARE(e->text(), typed); // nothing typed is dropped
    env->messages.clear();
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    if (shown.isEmpty()) {
        QCOMPARE(env->messages.shown.size(), 1);
        QCOMPARE(env->messages.lastText(), (col == 2 ? u"開始日の日付を入力してください．"_s : u"転帰日の日付を入力してください．"_s)
                                               + u"\n入力例：R08.12.01　R8.12.1　2026/12/01\n"
                                                 u"元号は頭文字（M・T・S・H・R）で，区切りは「.」か「/」です．"_s);
        QCOMPARE(w.GridSyobyo->item(0, col)->text(), beforeShown);
        e = openEditor(w);
        QVERIFY(e);
        QCOMPARE(e->text(), typed);
        // Left as it is, the window keeps it open: nothing is stored.
        QVERIFY(!w.close());
        QApplication::processEvents();
        QCOMPARE(scalar(TDM1::DBIryo(), query).toString(), before);
        return;
    }
    QVERIFY2(env->messages.shown.isEmpty(), qPrintable(env->messages.lastText()));
    QCOMPARE(w.GridSyobyo->item(0, col)->text(), shown);
    QTest::keyClick(&w, Qt::Key_F12);
    QVERIFY(!w.isVisible());
    QCOMPARE(scalar(TDM1::DBIryo(), query).toString(), stored);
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
    // The inserted row is drawn in its own colour, the others as ever.
    const QColor inserted(0xF7, 0xFD, 0xD8);
    QCOMPARE(w.GridSyobyo->item(1, 1)->background().color(), inserted);
    QCOMPARE(w.GridSyobyo->item(1, 0)->background().color(), inserted);
    QCOMPARE(w.GridSyobyo->item(1, 1)->foreground().color(), QColor(Qt::black));
    QCOMPARE(w.GridSyobyo->item(2, 1)->background().style(), Qt::NoBrush);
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

// A disease typed into an open cell is written by every way out of the
// disease area: the function keys take the editor before they act.
void TestFormSinryo::functionKeysTakeTheOpenDiseaseEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("button");
    QTest::newRow("F12") << int(Qt::Key_F12) << false;
    QTest::newRow("F1") << int(Qt::Key_F1) << false;
    QTest::newRow("F6") << int(Qt::Key_F6) << false;
    QTest::newRow("F8") << int(Qt::Key_F8) << false;
    QTest::newRow("F1 button") << int(Qt::Key_F1) << true;
}

void TestFormSinryo::functionKeysTakeTheOpenDiseaseEditor()
{
    QFETCH(int, key);
    QFETCH(bool, button);
    TfrmSinryo w;
    QVERIFY(openOnPatient(w, 102)); // F1 goes on to 101
    QLineEdit *e = openCell(w, 0, 1);
    QVERIFY(e);
    typeText(e, QStringLiteral("感冒"));
    if (button) {
        TfrmFunction *bar = w.PanelFunction->findChild<TfrmFunction *>();
        QVERIFY(bar);
        QTest::mouseClick(bar->FuncButton(key - Qt::Key_F1 + 1), Qt::LeftButton);
    } else {
        QTest::keyClick(e, Qt::Key(key));
    }
    QApplication::processEvents();
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(行 || ':' || 傷病名) FROM T_傷病名 WHERE 患者ID=102"))
                 .toString(),
             QStringLiteral("1:感冒"));
    w.close();
}

// F9 in the disease grid takes the start date still being typed before it
// inserts the new row.
void TestFormSinryo::f9KeepsTheTypedStartDate()
{
    TfrmSinryo w;
    QVERIFY(openOnPatient(w, 101));
    typeInCell(w, 0, 1, QStringLiteral("感冒")); // Enter goes on to the start date
    QCOMPARE(w.GridSyobyo->currentColumn(), 2);
    QLineEdit *e = openEditor(w);
    QVERIFY(e);
    QTest::keyClicks(e, QStringLiteral("h14.10.1"));
    QTest::keyClick(e, Qt::Key_F9);
    QApplication::processEvents();
    QCOMPARE(w.GridSyobyo->rowCount(), 3);
    QCOMPARE(w.GridSyobyo->item(1, 1)->text(), QStringLiteral("感冒"));
    QCOMPARE(w.GridSyobyo->item(1, 2)->text(), QStringLiteral("H14.10.01"));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 傷病名 || '|' || 診療開始日 FROM T_傷病名 WHERE 患者ID=101")).toString(),
             QStringLiteral("感冒|2002-10-01"));
    // The name editor of the inserted row has the focus; what is typed
    // there is written on leaving as well.
    QCOMPARE(w.GridSyobyo->currentRow(), 0);
    QCOMPARE(w.GridSyobyo->currentColumn(), 1);
    e = openEditor(w);
    QVERIFY(e);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e));
    typeText(e, QStringLiteral("高血圧症"));
    QTest::keyClick(e, Qt::Key_F12);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(行 || ':' || 傷病名) FROM T_傷病名 WHERE 患者ID=101"))
                 .toString(),
             QStringLiteral("1:高血圧症,2:感冒"));
}

// A start or outcome date that is no date is refused where it is typed,
// whichever way the editor is left: a message, and the editor opens again
// with the text and the focus. Nothing is stored as no date meanwhile.
void TestFormSinryo::diseaseDateRefused_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("col");
    QTest::newRow("Enter") << QStringLiteral("enter") << 2;
    QTest::newRow("Right at the end") << QStringLiteral("right") << 2;
    QTest::newRow("F12") << QStringLiteral("f12") << 2;
    QTest::newRow("patient number") << QStringLiteral("editcode") << 2;
    QTest::newRow("close box") << QStringLiteral("close") << 2;
    QTest::newRow("outcome date, F1") << QStringLiteral("f1") << 4;
}

void TestFormSinryo::diseaseDateRefused()
{
    QFETCH(QString, way);
    QFETCH(int, col);
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日) "
                                                "VALUES (101, 1, '感冒', '2002-10-01', 1, '2002-10-20')")));
    TfrmSinryo w;
    QVERIFY(openOnPatient(w, 101));
    const QString before = w.GridSyobyo->item(0, col)->text();
    QLineEdit *e = openCell(w, 0, col);
    QVERIFY(e);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("H14.13.45"));
    env->messages.clear();
    if (way == QLatin1String("enter"))
        QTest::keyClick(e, Qt::Key_Return);
    else if (way == QLatin1String("right"))
        QTest::keyClick(e, Qt::Key_Right);
    else if (way == QLatin1String("f12"))
        QTest::keyClick(e, Qt::Key_F12);
    else if (way == QLatin1String("f1"))
        QTest::keyClick(e, Qt::Key_F1);
    else if (way == QLatin1String("editcode"))
        w.EditCode->setFocus();
    else
        QVERIFY(!w.close());
    QApplication::processEvents();
    QVERIFY(w.isVisible());
    QCOMPARE(env->messages.shown.size(), 1);
    QCOMPARE(env->messages.lastText(), (col == 2 ? QStringLiteral("開始日の日付を入力してください．")
                                                 : QStringLiteral("転帰日の日付を入力してください．"))
                                           + u'\n' + TypedDateForms());
    QCOMPARE(env->messages.shown.last().caption, QStringLiteral("入力エラー"));
    // The cell keeps its date; the editor holds the typed text, with the focus.
    QCOMPARE(w.GridSyobyo->item(0, col)->text(), before);
    QCOMPARE(w.GridSyobyo->currentRow(), 0);
    QCOMPARE(w.GridSyobyo->currentColumn(), col);
    e = openEditor(w);
    QVERIFY(e);
    QCOMPARE(e->text(), QStringLiteral("H14.13.45"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e));
    QCOMPARE(w.Model().PatientID(), 101);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_傷病名 WHERE 診療開始日 IS NULL OR 転帰年月日 IS NULL")).toInt(), 0);
    // Corrected, it is taken.
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("H14.10.5"));
    QTest::keyClick(e, Qt::Key_F12);
    QVERIFY(!w.isVisible());
    QCOMPARE(scalar(TDM1::DBIryo(), col == 2 ? QStringLiteral("SELECT 診療開始日 FROM T_傷病名 WHERE 患者ID=101")
                                             : QStringLiteral("SELECT 転帰年月日 FROM T_傷病名 WHERE 患者ID=101"))
                 .toString(),
             QStringLiteral("2002-10-05"));
}

namespace {
// Messages that let the test look at the window while a question is open.
class ProbeMessages : public FakeMessages {
public:
    bool question(const QString &text, const QString &caption, bool defaultNo) override
    {
        if (during)
            during();
        return FakeMessages::question(text, caption, defaultNo);
    }
    std::function<void()> during;
};

void moveMouse(QWidget *viewport, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}
} // namespace

// The number column deletes a row: a cross cursor over it, and the row in
// navy with white text while the question is open (further clicks wait).
void TestFormSinryo::numberColumnDeletesWithCrossAndNavy()
{
    TfrmSinryo w;
    QVERIFY(openOnPatient(w, 101));
    typeTwoDiseases(w);
    QWidget *viewport = w.GridSyobyo->viewport();
    moveMouse(viewport, w.GridSyobyo->visualItemRect(w.GridSyobyo->item(1, 0)).center());
    QCOMPARE(viewport->cursor().shape(), Qt::CrossCursor);
    moveMouse(viewport, w.GridSyobyo->visualItemRect(w.GridSyobyo->item(1, 1)).center());
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);

    ProbeMessages probe;
    Messages::setBackend(&probe);
    QColor background, text;
    int questionsDuring = -1;
    bool probed = false;
    probe.during = [&] {
        if (probed)
            return;
        probed = true;
        background = w.GridSyobyo->item(0, 1)->background().color();
        text = w.GridSyobyo->item(0, 1)->foreground().color();
        // Another click on a number meanwhile does nothing.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, w.GridSyobyo->visualItemRect(w.GridSyobyo->item(1, 0)).center());
        questionsDuring = probe.questions.size();
    };
    probe.answers = {false, true};
    QTest::mouseClick(viewport, Qt::LeftButton, {}, w.GridSyobyo->visualItemRect(w.GridSyobyo->item(0, 0)).center());
    QCOMPARE(background, QColor(0, 0, 0x80));
    QCOMPARE(text, QColor(Qt::white));
    QCOMPARE(questionsDuring, 0);
    QCOMPARE(probe.questions, QStringList{QStringLiteral("選択行を削除します。\rよろしいですか？")});
    // Cancel: the row stays, in the grid's own colours again.
    QCOMPARE(w.GridSyobyo->rowCount(), 3);
    QCOMPARE(w.GridSyobyo->item(0, 1)->background().style(), Qt::NoBrush);
    QVERIFY(!w.GridSyobyo->item(0, 1)->data(Qt::ForegroundRole).isValid());
    // OK: it goes.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, w.GridSyobyo->visualItemRect(w.GridSyobyo->item(0, 0)).center());
    QCOMPARE(w.GridSyobyo->rowCount(), 2);
    QCOMPARE(w.GridSyobyo->item(0, 1)->text(), QStringLiteral("感冒"));
    Messages::setBackend(&env->messages);
    w.close();
}

// Delete deletes the current row also while a cell editor has the focus;
// the empty row for typing stays.
void TestFormSinryo::deleteKeyInAnEditorDeletesTheRow()
{
    TfrmSinryo w;
    QVERIFY(openOnPatient(w, 101));
    typeTwoDiseases(w);
    QLineEdit *e = openCell(w, 0, 2);
    QVERIFY(e);
    QTest::keyClick(e, Qt::Key_Delete);
    QApplication::processEvents();
    QCOMPARE(w.GridSyobyo->rowCount(), 2);
    QCOMPARE(w.GridSyobyo->item(0, 1)->text(), QStringLiteral("感冒"));
    QVERIFY(w.GridSyobyo->hasFocus() || w.GridSyobyo->isAncestorOf(QApplication::focusWidget()));
    e = openCell(w, 1, 1);
    QVERIFY(e);
    QTest::keyClick(e, Qt::Key_Delete);
    QApplication::processEvents();
    QCOMPARE(w.GridSyobyo->rowCount(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(行 || ':' || 傷病名) FROM T_傷病名")).toString(),
             QStringLiteral("1:感冒"));
}

// Scrolling the disease grid takes and closes the open editor and gives
// the grid the focus.
void TestFormSinryo::scrollingClosesTheEditor()
{
    for (int i = 1; i <= 40; ++i)
        QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 転帰) VALUES (101, ?, ?, 0)"),
                     {i, QStringLiteral("病名%1").arg(i)}));
    TfrmSinryo w;
    QVERIFY(openOnPatient(w, 101));
    QCOMPARE(w.GridSyobyo->rowCount(), 41);
    QScrollBar *bar = w.GridSyobyo->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QLineEdit *e = openCell(w, 0, 1);
    QVERIFY(e);
    e->selectAll();
    typeText(e, QStringLiteral("感冒"));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QApplication::processEvents();
    QVERIFY(bar->value() > 0);
    QVERIFY(!openEditor(w));
    QCOMPARE(w.GridSyobyo->item(0, 1)->text(), QStringLiteral("感冒"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.GridSyobyo));
    // A wheel turn as well.
    bar->setValue(0);
    QVERIFY(openCell(w, 0, 1));
    const QPoint at = w.GridSyobyo->viewport()->rect().center();
    QWheelEvent wheel(at, w.GridSyobyo->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.GridSyobyo->viewport(), &wheel);
    QApplication::processEvents();
    QVERIFY(bar->value() > 0);
    QVERIFY(!openEditor(w));
    w.close();
}

// A shown window deleted while a disease editor is open goes quietly.
void TestFormSinryo::deletedWhileEditing()
{
    QPointer<TfrmSinryo> w = new TfrmSinryo;
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    showPatient(*w, 101);
    QLineEdit *e = openCell(*w, 0, 1);
    QVERIFY(e);
    typeText(e, QStringLiteral("感冒"));
    delete w.data();
    QApplication::processEvents();
    QVERIFY(!w);
    QVERIFY(frmSinryo == nullptr);
}

void TestFormSinryo::controlCharactersNeverReachADiseaseCell_data()
{
    QTest::addColumn<QString>("how");  // "paste" (keys), "menu paste", "input method" or "key"
    QTest::addColumn<int>("col");      // the name or the outcome cell
    QTest::addColumn<QString>("text"); // what comes in
    QTest::addColumn<QString>("cell"); // what the cell holds, and is stored
    // A cell of a table copied elsewhere, a line with its line break, a
    // name copied from a text with a bell and an escape in it.
    QTest::newRow("tab pasted") << "paste" << 1 << u"腰痛\t症"_s << u"腰痛 症"_s;
    QTest::newRow("line break pasted") << "paste" << 1 << u"高血圧症\r\n（本態性）"_s << u"高血圧症 （本態性）"_s;
    QTest::newRow("other control characters pasted") << "paste" << 1 << u"胃\u0007炎\u001b\u007f\u0085"_s << u"胃炎"_s;
    QTest::newRow("line feed committed by the input method") << "input method" << 1 << u"胃潰瘍\n"_s << u"胃潰瘍 "_s;
    QTest::newRow("control key typed") << "key" << 1 << u"\u0007"_s << u""_s;
    QTest::newRow("outcome: tab pasted") << "menu paste" << 3 << u"\t"_s << u" "_s;
}

// A name never holds a control character: the receipt would print it as
// it stands, the rest of the name on another line.
void TestFormSinryo::controlCharactersNeverReachADiseaseCell()
{
    QFETCH(QString, how);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, cell);
    TfrmSinryo w;
    QVERIFY(openOnPatient(w, 101));
    if (col != 1)
        typeInCell(w, 0, 1, QStringLiteral("腰痛症"));
    QLineEdit *e = openCell(w, 0, col);
    QVERIFY(e);
    e->clear();
    if (how == QStringLiteral("paste")) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    } else if (how == QStringLiteral("menu paste")) {
        QApplication::clipboard()->setText(text);
        e->paste();
    } else if (how == QStringLiteral("input method")) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(e, &commit);
    } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_G, Qt::ControlModifier, text);
        QApplication::sendEvent(e, &press);
    }
    QCOMPARE(e->text(), cell);
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    QCOMPARE(w.GridSyobyo->item(0, col)->data(Qt::EditRole).toString(), cell);
    // Back to the patient number: the diseases are written as the cells hold them.
    w.EditCode->setFocus();
    QApplication::processEvents();
    const QString stored = scalar(TDM1::DBIryo(), QStringLiteral("SELECT ifnull(傷病名, '') || '/' || 転帰 FROM T_傷病名 WHERE 患者ID=101"))
                               .toString();
    if (col == 1)
        QCOMPARE(stored, cell.isEmpty() ? QString() : cell + QStringLiteral("/0"));
    else
        QCOMPARE(stored, QStringLiteral("腰痛症/0"));
    w.close();
}

QTEST_MAIN(TestFormSinryo)
#include "tst_formsinryo.moc"
