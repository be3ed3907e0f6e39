/*
 * Checks that the treatment-entry window, the patient search and the treatment dialogs show their
 * grids, bars and texts whole and readable when opened at screen size. Qt Test calls init before
 * every test and cleanup after it. init opens the test databases, loads the treatment fixture and
 * fixes the clock at 9:00 on 1 October 2002, which the calendar and item expectations rely on.
 * Most tests open the window through open(), which shows patient 101. They then check geometry
 * with GridFitProblem, or text colours with textContrast, which measures the rendered pixels.
 */
#include "daily/ui/FormKanjaSearch.h"
#include "daily/ui/FormSinryo.h"
#include "daily/ui/FormSinryoChange.h"
#include "daily/ui/FormSinryoList.h"
#include "daily/ui/FormSinryoSinryo.h"
#include "daily/ui/FormSinryoView.h"
#include "daily/ui/SeikyuPanel.h"
#include "sinryo_support.h"

#include "core/Clock.h"
#include "core/CodeTables.h"
#include "core/DataBase1.h"
#include "core/PatientHold.h"
#include "core/ui/FormFunction.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/MonthCalendar.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ui/GridFit.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <cmath>

using namespace TestSupport;

// Treatment entry and the patient search at 1024 x 768.
class TestSinryoLayout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void treatmentEntryFitsTheScreen();
    void numberColumnStaysAfterADate();
    void calendarShowsItsMonthOnly();
    void billingPanelReadsWhenHeldElsewhere();
    void patientSearchHasNoSidewaysScrollBar();
    // Qt Test pairs this with the slot of the same name without the suffix and runs that slot once
    // per row added here.
    void dialogsShowTheirColumns_data();
    void dialogsShowTheirColumns();

private:
    // Returns a bool instead of using QVERIFY, because QVERIFY returns void from the function it
    // is in; callers wrap the result in QVERIFY.
    bool open(TfrmSinryo &w);
    // Recreated in init and dropped in cleanup, so each test starts from freshly opened databases
    // and fixture.
    std::unique_ptr<TestEnv> env;
};

void TestSinryoLayout::init()
{
    env = std::make_unique<TestEnv>();
    QVERIFY(env->openDatabases());
    // Needs the databases opened on the line above; a failed load stops the test before it runs.
    QVERIFY(loadSinryoFixture(TDM1::DBIryo(), TDM1::DBYakuzai()));
    Clock::setFixed(QDateTime(QDate(2002, 10, 1), QTime(9, 0)));
}

void TestSinryoLayout::cleanup()
{
    // Undoes init in reverse order: first the fixed time, then the environment with its databases.
    Clock::setFixed(QDateTime());
    env.reset();
}

// Patient 101 on 1 October 2002, the item grid shown (F5).
bool TestSinryoLayout::open(TfrmSinryo &w)
{
    QString why;
    if (!ShowAtScreenSize(&w, &why)) {
        // The reason is only logged, because a helper returning bool cannot use QVERIFY2.
        qWarning() << why;
        return false;
    }
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return false;
    // Focus is set first so that the simulated Return reaches the code field and commits patient
    // 101.
    w.EditCode->setFocus();
    w.EditCode->setText(QStringLiteral("101"));
    QTest::keyClick(w.EditCode, Qt::Key_Return);
    w.FuncOnClick(5);
    // Lets the page switch and its layout settle before the visibility check below.
    QApplication::processEvents();
    // Succeeds only if both the patient was loaded and the item page became visible.
    return w.Model().PatientID() == 101 && w.ItemPage()->isVisible();
}

void TestSinryoLayout::treatmentEntryFitsTheScreen()
{
    TfrmSinryo w;
    QVERIFY(open(w));

    // The function-key bar whole in its panel.
    QVERIFY(frmFunction);
    // rect() starts at 0,0 in the panel's own coordinates, so the bar's geometry is compared as
    // relative to the panel.
    QVERIFY2(w.PanelFunction->rect().contains(frmFunction->geometry()),
             qPrintable(QStringLiteral("bar %1 x %2 in a panel of %3 x %4")
                            .arg(frmFunction->width()).arg(frmFunction->height())
                            .arg(w.PanelFunction->width()).arg(w.PanelFunction->height())));

    // The disease band at least as wide as its columns, dates whole.
    QString problem = GridFitProblem(w.GridSyobyo, {{2, QStringLiteral("R08.12.28")}, {3, QStringLiteral("3: 死亡")},
                                                    {4, QStringLiteral("R08.12.28")}});
    // GridFitProblem returns an empty string when every sample fits its column, and otherwise a
    // description that becomes the failure message.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The five disease columns add up to 32 + 355 + 103 + 71 + 96 = 657 px, the smallest viewport
    // width that passes.
    const int columns = 32 + 355 + 103 + 71 + 96;
    QVERIFY(w.GridSyobyo->viewport()->width() >= columns);

    // Eight item rows at least, section names on one line.
    QTableWidget *items = w.ItemPage()->GridMeisai;
    // With wrapping on, long section names could break onto a second line instead of being
    // measured on one.
    QVERIFY(!items->wordWrap());
    // Column 1 is checked against both a fixed name and the longest name in SinryoCodeList; column
    // 2 against 34 half-width characters.
    problem = GridFitProblem(items, {{1, QStringLiteral("外来管理加算")}, {1, LongestName(SinryoCodeList)},
                                     {2, QString(34, QChar(0xFF71))}, {3, QStringLiteral("9999.99")},
                                     {10, QStringLiteral("9,999,999")}});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The default row height times 8 gives the smallest viewport height that passes.
    const int rowHeight = items->verticalHeader()->defaultSectionSize();
    QVERIFY2(items->viewport()->height() >= 8 * rowHeight,
             qPrintable(QStringLiteral("%1 px for rows of %2").arg(items->viewport()->height()).arg(rowHeight)));

    // The month's sections in their own colours, whole and scrollable.
    QTableWidget *sections = w.ItemPage()->GridSinryo;
    QVERIFY(sections->isVisible());
    QVERIFY(sections->isEnabled());
    // The month's section grid may be scrolled but never takes keyboard focus.
    QVERIFY(sections->focusPolicy() == Qt::NoFocus);
    // The value in row 1, column 5 comes from the fixture loaded in init.
    QCOMPARE(sections->item(1, 5)->text(), QStringLiteral("144"));
    problem = GridFitProblem(sections, {{0, QStringLiteral("11 初　　診")}, {5, QStringLiteral("999,999")}});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestSinryoLayout::numberColumnStaysAfterADate()
{
    TfrmSinryo w;
    QVERIFY(open(w));
    w.GridSyobyo->setFocus();
    // Moving from column 1 to the date in column 4 would scroll the grid sideways if the columns
    // did not fit. Both checks below require that the number column stays at x = 0.
    w.GridSyobyo->setCurrentCell(0, 1);
    w.GridSyobyo->setCurrentCell(0, 4);
    QApplication::processEvents();
    QCOMPARE(w.GridSyobyo->horizontalScrollBar()->value(), 0);
    QCOMPARE(w.GridSyobyo->columnViewportPosition(0), 0);
}

namespace {

// The highest contrast of any pixel of w's picture against the ground it
// is drawn on: the contrast of its text.
double textContrast(QWidget *w, const QRect &inside = QRect())
{
    // Relative luminance as in WCAG: each sRGB channel is linearised, then weighted by how bright
    // it looks.
    auto luminance = [](const QColor &c) {
        auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    // The ground comes from the widget's palette, not from its pixels, so every rendered pixel is
    // compared against that one colour.
    const double ground = luminance(w->palette().color(w->backgroundRole()));
    // A rectangle of size (-1, -1) at the origin asks QWidget::grab for the whole widget.
    const QImage image = w->grab(inside.isValid() ? inside : QRect(QPoint(0, 0), QSize(-1, -1))).toImage();
    // Starts at 1, the ratio of a colour against itself, so a picture with nothing drawn returns
    // 1.
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double l = luminance(image.pixelColor(x, y));
            // The ratio is (lighter + 0.05) / (darker + 0.05); black on white gives 1.05 / 0.05 =
            // 21, and the callers require at least 4.5.
            best = std::max(best, (std::max(l, ground) + 0.05) / (std::min(l, ground) + 0.05));
        }
    return best;
}

} // namespace

// A patient held by another program is shown read-only: the billing
// panel's texts (the month, the captions, the medical cost, the boxes'
// captions), the patient's fields, the diseases' and the day's items'
// captions and values, the page total, the treatment days and the
// treatment class keep a readable colour on their ground; the fields and
// boxes are locked.
void TestSinryoLayout::billingPanelReadsWhenHeldElsewhere()
{
    const QString otherName = QStringLiteral("the other program");
    {
        // A second named connection to the same SQLite file takes the hold, so the window sees
        // patient 101 held by someone else.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherName);
        other.setDatabaseName(TDM1::DBIryo().databaseName());
        QVERIFY(other.open());
        TPatientHold hold = TPatientHold::take(other, 101);
        QVERIFY(hold.held());
        {
            TfrmSinryo w;
            QVERIFY(ShowAtScreenSize(&w));
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            w.EditCode->setFocus();
            w.EditCode->setText(QStringLiteral("101"));
            QTest::keyClick(w.EditCode, Qt::Key_Return);
            QCOMPARE(w.Model().PatientID(), 101);
            QVERIFY(w.Model().ReadOnly());
            auto *panel = w.findChild<TSeikyuPanel *>();
            QVERIFY(panel);
            QVERIFY(!panel->isEnabled());
            QVERIFY(!panel->memoItibuFutan->isEnabled());
            QVERIFY(!panel->ckAutoItibuhutan->isEnabled());
            QCOMPARE(panel->LabelIryoHi->text(), QStringLiteral("1,650"));
            int texts = 0;
            QList<QWidget *> shown;
            for (QLabel *l : panel->findChildren<QLabel *>())
                shown << l;
            for (QCheckBox *c : panel->findChildren<QCheckBox *>())
                shown << c;
            for (QWidget *t : shown) {
                // Reading the "text" property works for both QLabel and QCheckBox, so a single
                // loop covers both kinds.
                const QString text = t->property("text").toString();
                if (!t->isVisible() || text.isEmpty())
                    continue;
                ++texts;
                const double contrast = textContrast(t);
                QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: contrast %2").arg(text).arg(contrast)));
            }
            // Guards against passing vacuously when most texts are hidden or empty.
            QVERIFY(texts >= 7);
            // The amounts and the patient's fields read alike, inside their
            // frames (whose shadow lines would read as text).
            QList<QPair<QWidget *, QString>> fields{{panel->memoItibuFutan, panel->memoItibuFutan->text()},
                                                    {panel->memoYakuzaiFutan, panel->memoYakuzaiFutan->text()}};
            QVERIFY(!w.lblName->text().isEmpty());
            for (QLabel *l : w.pnlKihon->findChildren<QLabel *>())
                // (The sex keeps its own blue or red.)
                if (l->frameShape() == QFrame::Panel && !l->text().isEmpty() && l != w.lblSex)
                    fields.append({l, l->text()});
            // The two amounts plus at least three framed patient labels.
            QVERIFY(fields.size() >= 5);
            // So do the items of the day, their column captions, the page
            // total, the treatment days and the treatment class.
            auto *page = w.findChild<TfrmSinryoSinryo *>();
            QVERIFY(page);
            QTableWidget *grid = page->GridMeisai;
            QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("再診料"));
            // F5 shows the day's items, locked as well.
            QTest::keyClick(&w, Qt::Key_F5);
            // QTRY_VERIFY keeps polling until the grid shows after the F5 key, since the switch
            // may not be immediate.
            QTRY_VERIFY(grid->isVisible());
            QVERIFY(!grid->isEnabled());
            // Taken after the grid is visible, when the cell has a real position in the viewport.
            const QRect cell = grid->visualItemRect(grid->item(0, 2));
            fields.append({grid->viewport(), grid->item(0, 2)->text()});
            // Built in the header viewport's coordinates, so the grab below hits the caption of
            // column 2 only.
            const QRect caption(grid->horizontalHeader()->sectionViewportPosition(2), 0,
                                grid->horizontalHeader()->sectionSize(2), grid->horizontalHeader()->height());
            fields.append({page->pnlTensu, page->pnlTensu->text()});
            QVERIFY(page->pnlTensu->text().endsWith(QStringLiteral(" 点")));
            fields.append({page->memSinryoNisu, page->memSinryoNisu->text()});
            fields.append({panel->cmbSinryoKubun, panel->cmbSinryoKubun->currentText()});
            fields.append({grid->horizontalHeader()->viewport(), grid->horizontalHeaderItem(2)->text()});
            QHeaderView *diseases = w.GridSyobyo->horizontalHeader();
            const QRect diseaseCaption(diseases->sectionViewportPosition(1), 0, diseases->sectionSize(1), diseases->height());
            fields.append({diseases->viewport(), w.GridSyobyo->horizontalHeaderItem(1)->text()});
            // Every field must have text and be disabled; each one is then measured on its own
            // region.
            for (const auto &[field, text] : fields) {
                QVERIFY2(!text.isEmpty(), qPrintable(field->objectName()));
                QVERIFY(!field->isEnabled());
                // Shrinking by 3 px keeps frame shadow lines out of the measurement. Viewports use
                // the cell or caption rectangle shrunk by 2 px instead.
                QRect inside = field->contentsRect().adjusted(3, 3, -3, -3);
                if (field == grid->viewport())
                    inside = cell.adjusted(2, 2, -2, -2);
                else if (field == grid->horizontalHeader()->viewport())
                    inside = caption.adjusted(2, 2, -2, -2);
                else if (field == diseases->viewport())
                    inside = diseaseCaption.adjusted(2, 2, -2, -2);
                else if (field == panel->cmbSinryoKubun)
                    inside.setWidth(inside.width() / 2);  // the value, not the arrow
                const double contrast = textContrast(field, inside);
                QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: contrast %2").arg(text).arg(contrast)));
            }
        }
        hold.release();
        other.close();
    }
    // Called only after the QSqlDatabase object has gone out of scope; removing a connection that
    // is still referenced makes Qt warn that it is in use.
    QSqlDatabase::removeDatabase(otherName);
}

void TestSinryoLayout::calendarShowsItsMonthOnly()
{
    TfrmSinryo w;
    QVERIFY(open(w));
    QCalendarWidget *cal = w.Calendar;
    // The day grid inside QCalendarWidget, whose model gives each cell's colour and whose viewport
    // takes the clicks.
    auto *table = cal->findChild<QTableView *>();
    QVERIFY(table);
    // October 2002 begins on a Tuesday: 29 and 30 September before it,
    // 1 and 2 November after the 31st.
    const QColor blank = cal->palette().color(QPalette::Base);
    // Row 0 holds the day names. With weeks starting on Sunday, (1,0) is 29 September, (1,2) is 1
    // October, (5,4) is the 31st and (5,5) is 1 November.
    const struct { int row, col; bool neighbour; } cells[] = {
        {1, 0, true}, {1, 1, true}, {1, 2, false}, {5, 4, false}, {5, 5, true}, {6, 6, true}};
    for (const auto &c : cells) {
        const QModelIndex index = table->model()->index(c.row, c.col);
        QCOMPARE(IsNeighbourDayCell(cal, c.row, c.col), c.neighbour);
        const QColor text = index.data(Qt::ForegroundRole).value<QBrush>().color();
        QCOMPARE(text == blank, c.neighbour);
    }
    // A click on a blank cell changes nothing.
    const QDate before = cal->selectedDate();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 0)).center());
    QCOMPARE(cal->selectedDate(), before);
    // Cell (2,4) is the Thursday of the second week, 10 October.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(2, 4)).center());
    QCOMPARE(cal->selectedDate(), QDate(2002, 10, 10));
}

void TestSinryoLayout::patientSearchHasNoSidewaysScrollBar()
{
    TfrmKanjaSearch dlg;
    QString why;
    QVERIFY2(ShowAtScreenSize(&dlg, &why), qPrintable(why));
    // Column 0 takes an eight-digit sample, column 1 twenty wide characters and column 2 twenty
    // half-width characters.
    const QString problem = GridFitProblem(dlg.GridKanjaList, {{0, GridSampleDigits(8)}, {1, GridSampleWide(20)},
                                                                {2, QString(20, QChar(0xFF71))}});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

namespace {
// Stored as int in the data rows and turned back into this enum by the switch in the test.
enum TreatmentDialog { DayCopy, Picker, ChangeCategories, ChangeItems };
const QString HalfWidthName(34, QChar(0xFF71)); // the name editor's 34 characters
} // namespace

void TestSinryoLayout::dialogsShowTheirColumns_data()
{
    QTest::addColumn<int>("dialog");
    // lastColumn is passed to WindowGridFitProblem together with the grid and its samples.
    QTest::addColumn<GridSamples>("samples");
    QTest::addColumn<int>("lastColumn");
    QTest::newRow("day copy") << int(DayCopy)
                              << GridSamples{{0, HalfWidthName}, {1, QStringLiteral("9999.99")}, {3, QStringLiteral("99")}}
                              << 3;
    QTest::newRow("item picker") << int(Picker)
                                 << GridSamples{{0, GridSampleDigits(6)}, {1, HalfWidthName}, {1, GridSampleWide(20)},
                                                {2, QStringLiteral("9999999.99")}}
                                 << 2;
    QTest::newRow("change, categories") << int(ChangeCategories)
                                        << GridSamples{{0, QStringLiteral("9999")}, {1, GridSampleWide(16)}} << 1;
    QTest::newRow("change, points") << int(ChangeItems)
                                    << GridSamples{{0, QStringLiteral("99")}, {1, LongestName(SinryoCodeList)},
                                                   {2, HalfWidthName}, {10, QStringLiteral("9,999,999")}}
                                    << 10;
}

void TestSinryoLayout::dialogsShowTheirColumns()
{
    // The dialogs of treatment entry show their longest values whole, with
    // no sideways scroll bar, at the size they open with.
    QFETCH(int, dialog);
    QFETCH(GridSamples, samples);
    QFETCH(int, lastColumn);
    // Only the first of the two rows is filled; it is the data handed to the change dialog.
    QVector<TSinryoRow> rows(2);
    rows[0][ColKubun] = QStringLiteral("初診");
    rows[0][ColName] = QStringLiteral("初診料");
    rows[0][ColTensu] = QStringLiteral("270");
    // The window owns the dialog; grid only points into it.
    std::unique_ptr<QWidget> window;
    QTableWidget *grid = nullptr;
    switch (dialog) {
    case DayCopy: {
        auto *dlg = new TfrmSinryoList(TDM1::DBIryo());
        window.reset(dlg);
        grid = dlg->GridList;
        break;
    }
    case Picker: {
        auto *picker = new TfrmSinryoView(nullptr);
        window.reset(picker);
        grid = picker->GridYakuzai;
        break;
    }
    default: {
        auto *dlg = new TfrmSinryoChange(rows, 0, 0, TDM1::DBYakuzai());
        window.reset(dlg);
        // One dialog class serves both change rows; the row decides which of its grids is checked.
        grid = dialog == ChangeCategories ? dlg->GridSinryo : dlg->GridMeisai;
        break;
    }
    }
    // With delete-on-close off, unique_ptr stays the only owner even if the dialog closes itself.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QString why;
    QVERIFY2(ShowAtScreenSize(window.get(), &why), qPrintable(why));
    if (dialog == ChangeItems) {
        // The items grid is on the second tab, so that tab is shown before the grid is measured.
        static_cast<TfrmSinryoChange *>(window.get())->PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
    }
    const QString problem = WindowGridFitProblem(window.get(), grid, samples, lastColumn);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// QTEST_MAIN supplies main with a QApplication. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestSinryoLayout)
#include "tst_sinryolayout.moc"
