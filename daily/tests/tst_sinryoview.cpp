/*
 * Tests the picker in two layers. TSinryoPicker is driven directly: a mode, an optional group
 * press and search text go in with a row context, and the test checks the listed IDs, the pressed
 * group and whether the search field should be cleared. TfrmSinryoView is then driven through
 * widgets and key or input-method events, with FakeHost recording each host callback. initTestCase
 * must run first, because every expected ID comes from the master fixture it loads.
 */
#include "testsupport/MasterFixture.h"
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "daily/ui/FormSinryoView.h"
#include "daily/SinryoPicker.h"
#include "daily/SinryoViewHost.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <set>

using namespace TestSupport;

namespace {

// Stands in for the item grid.
class FakeHost : public TSinryoViewHost {
public:
    // The picker reads these as the current grid row's code, whether that row holds an item, and
    // the typed flag; SetNameTyped writes typed back, so tests can check that the view set it.
    QString code;
    bool hasItem = false;
    bool typed = false;
    // Each PickerChosen call appends the view's ChosenID at that moment; the two counters count
    // cancel and hide callbacks.
    QStringList chosen;
    int cancelled = 0;
    int hidden = 0;
    // Must be set before anything can call PickerChosen, which dereferences it; every view test
    // assigns it right after constructing the view.
    TfrmSinryoView *view = nullptr;

    QString PickerRowCode() const override { return code; }
    bool PickerRowHasItem() const override { return hasItem; }
    bool NameTyped() const override { return typed; }
    void SetNameTyped(bool t) override { typed = t; }
    void PickerChosen() override { chosen << view->ChosenID(); }
    void PickerCancelled() override { ++cancelled; }
    void PickerHidden() override { ++hidden; }
};

// Keeps the picker's row order, so QCOMPARE against a list also checks ordering.
QStringList ids(const QList<TPickerRow> &rows)
{
    QStringList out;
    for (const TPickerRow &r : rows)
        out << r.ID;
    return out;
}

// Reads one picker row per grid row, so a result matches only when the grid shows the picker's
// rows in order.
QStringList listedIds(const TfrmSinryoView &view)
{
    QStringList out;
    for (int r = 0; r < view.GridYakuzai->rowCount(); ++r)
        out << view.Picker().Rows()[r].ID;
    return out;
}

} // namespace

class TestSinryoView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void search_data();
    void search();
    void releasedGroupListsEveryCodeOnce();
    void codeRanges_data();
    void codeRanges();
    void priceFormat_data();
    void priceFormat();
    void currentRowIsFirstNameMatch();

    void inputMethodCommitSearchesOnce();
    void groupButtonSwitchesToSingleItems();
    void enterWithoutTextReleasesGroup();
    void textNotTypedIsClearedFromField();
    void chooseAndCancel();

private:
    std::unique_ptr<TestEnv> m_env;
};

// Loads the fixture into the DBYakuzai database; a failure here aborts the whole test case.
void TestSinryoView::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    QVERIFY(MasterFixture::Load(TDM1::DBYakuzai()));
}

void TestSinryoView::cleanupTestCase() { m_env.reset(); }

void TestSinryoView::search_data()
{
    QTest::addColumn<int>("mode");
    // pressed is the group the picker reports afterwards; it is compared only in Tandoku mode.
    QTest::addColumn<int>("group");    // group button pressed before, 0 none
    QTest::addColumn<QString>("code"); // the grid row's code
    QTest::addColumn<bool>("hasItem");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("pressed");

    // Order of an unfiltered listing, which is not sorted by ID.
    const QStringList all = {"1", "2", "3", "4", "13", "11", "12", "10", "9", "5", "6", "7", "8"};
    using L = QStringList;
    // Example: code 6020 lies in group 60's range, 6000 to 7000, so the picker presses 60 and
    // lists only IDs 5, 6 and 7.
    QTest::newRow("row 6020 lists 6000-6999") << 0 << 0 << "6020" << true << false << "" << L{"5", "6", "7"} << 60;
    QTest::newRow("row 1210 lists 1200-1299") << 0 << 0 << "1210" << true << false << "" << L{"2"} << 12;
    QTest::newRow("empty row lists all") << 0 << 0 << "" << false << false << "" << all << 0;
    QTest::newRow("group 11") << 0 << 11 << "" << false << false << "" << L{"1"} << 11;
    QTest::newRow("group 20") << 0 << 20 << "" << false << false << "" << L{"3", "4", "13", "11", "12", "10"} << 20;
    // Typed hiragana matches half-width katakana names. Matching is by prefix, so "かさん" finds
    // nothing. The characters % and _ match literally, and full-width digits and percent match
    // their half-width forms.
    QTest::newRow("hiragana finds half-width") << 0 << 0 << "" << false << true << "けつ" << L{"6"} << 0;
    QTest::newRow("full-width katakana") << 0 << 0 << "" << false << true << "ケン" << L{"7"} << 0;
    QTest::newRow("voiced kana") << 0 << 0 << "" << false << true << "がす" << L{"3"} << 0;
    QTest::newRow("prefix, not substring") << 0 << 0 << "" << false << true << "かさん" << L{} << 0;
    QTest::newRow("group and text") << 0 << 60 << "" << false << true << "けん" << L{"7"} << 60;
    QTest::newRow("text within the row's group") << 0 << 0 << "6020" << true << true << "け" << L{"6", "7"} << 60;
    QTest::newRow("apostrophe") << 0 << 0 << "" << false << true << "o'" << L{"10"} << 0;
    QTest::newRow("percent matches itself") << 0 << 0 << "" << false << true << "100%" << L{"11"} << 0;
    QTest::newRow("full-width percent") << 0 << 0 << "" << false << true << "１００％" << L{"11"} << 0;
    QTest::newRow("underscore matches itself") << 0 << 0 << "" << false << true << "10_" << L{} << 0;
    // With typed false the text is ignored, so an empty row lists everything.
    QTest::newRow("text not typed is ignored") << 0 << 0 << "" << false << false << "けつ" << all << 0;
    QTest::newRow("sets by name") << 1 << 0 << "" << false << true << "かん" << L{"2"} << 0;
    // In modes 1 and 2 a filled row does not narrow the list.
    QTest::newRow("sets unfiltered on a filled row") << 1 << 0 << "6020" << true << true << "かん" << L{"1", "2"} << 0;
    QTest::newRow("sets all") << 1 << 0 << "" << false << false << "" << L{"1", "2"} << 0;
    QTest::newRow("presets by name") << 2 << 0 << "" << false << true << "カゼ" << L{"1"} << 0;
    QTest::newRow("presets all") << 2 << 0 << "" << false << true << "" << L{"1", "2"} << 0;
    QTest::newRow("presets apostrophe") << 2 << 0 << "" << false << true << "'" << L{} << 0;
}

void TestSinryoView::search()
{
    QFETCH(int, mode);
    QFETCH(int, group);
    QFETCH(QString, code);
    QFETCH(bool, hasItem);
    QFETCH(bool, typed);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(int, pressed);

    TSinryoPicker picker;
    picker.SetMode(mode);
    if (group)
        picker.GroupPressed(group);
    QVERIFY(picker.Search(text, {code, hasItem, typed}));
    QCOMPARE(ids(picker.Rows()), expected);
    if (mode == TSinryoPicker::Tandoku)
        QCOMPARE(picker.PressedGroup(), pressed);
    // In every row, the field is to be cleared exactly when the text was not typed.
    QCOMPARE(picker.ClearSearchField(), !typed);
}

void TestSinryoView::releasedGroupListsEveryCodeOnce()
{
    TSinryoPicker picker;
    picker.SetMode(TSinryoPicker::Tandoku);
    const TPickerContext row6020{"6020", true, false};
    QVERIFY(picker.Search(QString(), row6020));
    QCOMPARE(ids(picker.Rows()), (QStringList{"5", "6", "7"}));

    // Example: the row still says 6020, but after the release all 13 IDs are listed once each and
    // no group is pressed.
    picker.GroupReleased();
    QVERIFY(picker.Search(QString(), row6020));
    const QStringList listed = ids(picker.Rows());
    QCOMPARE(listed.size(), 13);
    QCOMPARE(int(std::set<QString>(listed.begin(), listed.end()).size()), 13);
    QCOMPARE(picker.PressedGroup(), 0);

    // The release lasts one search: the next one follows the row again.
    QVERIFY(picker.Search(QString(), row6020));
    QCOMPARE(ids(picker.Rows()), (QStringList{"5", "6", "7"}));
}

void TestSinryoView::codeRanges_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // Groups 11 and 14 span 100 codes, while groups 20, 60 and 80 span 1000.
    QTest::newRow("11") << 11 << 1100 << 1200;
    QTest::newRow("14") << 14 << 1400 << 1500;
    QTest::newRow("20") << 20 << 2000 << 3000;
    QTest::newRow("60") << 60 << 6000 << 7000;
    QTest::newRow("80") << 80 << 8000 << 9000;
}

void TestSinryoView::codeRanges()
{
    QFETCH(int, group);
    QFETCH(int, low);
    QFETCH(int, high);
    const auto range = TSinryoPicker::CodeRange(group);
    QCOMPARE(range.first, low);
    QCOMPARE(range.second, high);
}

void TestSinryoView::priceFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // At most two decimals, with trailing zeros dropped: 0.456 rounds to "0.46", and 270.0 prints
    // as "270".
    QTest::newRow("integer") << 270.0 << "270";
    QTest::newRow("one decimal") << 12.3 << "12.3";
    QTest::newRow("two decimals") << 1.25 << "1.25";
    QTest::newRow("rounded") << 0.456 << "0.46";
    QTest::newRow("zero") << 0.0 << "0";
}

void TestSinryoView::priceFormat()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(TSinryoPicker::FormatPrice(value), text);
}

void TestSinryoView::currentRowIsFirstNameMatch()
{
    TSinryoPicker picker;
    picker.SetMode(TSinryoPicker::Tandoku);
    // Half-width "ｶﾛ" matches only ID 4, which becomes the current row. Cells holds the three
    // displayed texts for that row.
    QVERIFY(picker.Search(QStringLiteral("ｶﾛ"), {QString(), false, true}));
    QCOMPARE(ids(picker.Rows()), QStringList{"4"});
    QCOMPARE(picker.CurrentRow(), 0);
    const TPickerRow &row = picker.Rows().first();
    QCOMPARE(row.Code, 2100);
    QCOMPARE(row.Unit, QStringLiteral("錠"));
    QCOMPARE(row.Kind, 4);
    QCOMPARE(row.Cells, (QStringList{"2100", "ｶﾛﾅｰﾙ錠200", "5"}));
}

void TestSinryoView::inputMethodCommitSearchesOnce()
{
    FakeHost host;
    TfrmSinryoView view(&host);
    host.view = &view;
    view.ShowPicker();
    view.EditSearch->setFocus();
    // Counts searches, so the test can prove that preedit updates do not search.
    QSignalSpy spy(&view, &TfrmSinryoView::Searched);

    // Composition of three characters, then the commit.
    for (const QString &pre : {QStringLiteral("け"), QStringLiteral("けつ"), QStringLiteral("けつえ")}) {
        QInputMethodEvent composing(pre, {});
        QCoreApplication::sendEvent(view.EditSearch, &composing);
    }
    QCOMPARE(spy.count(), 0);
    // Only the commit triggers a search; it emits Searched once and marks the name as typed.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("けつえ"));
    QCoreApplication::sendEvent(view.EditSearch, &commit);

    QCOMPARE(spy.count(), 1);
    QVERIFY(host.typed);
    QCOMPARE(listedIds(view), QStringList{"6"});
}

void TestSinryoView::groupButtonSwitchesToSingleItems()
{
    FakeHost host;
    TfrmSinryoView view(&host);
    host.view = &view;
    view.ShowPicker();
    // The set mode lists sets and renames the second column header.
    view.btnSetKensa->click();
    QCOMPARE(view.Picker().PickerMode(), int(TSinryoPicker::SetKensa));
    QCOMPARE(listedIds(view), (QStringList{"1", "2"}));
    QCOMPARE(view.GridYakuzai->horizontalHeaderItem(1)->text(), QStringLiteral("セット検査名称"));

    // A group button returns the view to Tandoku mode and checks both that mode's button and the
    // group's button.
    view.btnSinryo[8]->click(); // 60 検査
    QCOMPARE(view.Picker().PickerMode(), int(TSinryoPicker::Tandoku));
    QVERIFY(view.btnTandoku->isChecked());
    QVERIFY(view.btnSinryo[8]->isChecked());
    QCOMPARE(listedIds(view), (QStringList{"5", "6", "7"}));

    // Group buttons replace one another. Clicking the checked button again releases it and lists
    // all 13 IDs.
    view.btnSinryo[0]->click(); // 11 初診 replaces 60
    QVERIFY(!view.btnSinryo[8]->isChecked());
    QCOMPARE(listedIds(view), QStringList{"1"});

    view.btnSinryo[0]->click(); // released: everything
    QVERIFY(!view.btnSinryo[0]->isChecked());
    QCOMPARE(listedIds(view).size(), 13);
}

void TestSinryoView::enterWithoutTextReleasesGroup()
{
    FakeHost host;
    TfrmSinryoView view(&host);
    host.view = &view;
    view.ShowPicker();
    view.btnSinryo[4]->click(); // 20 投薬
    QCOMPARE(listedIds(view).size(), 6);
    // Return with an empty field while group 20 is pressed releases the group instead of choosing
    // a row, so the host sees no choice.
    QTest::keyClick(view.EditSearch, Qt::Key_Return);
    QVERIFY(!view.btnSinryo[4]->isChecked());
    QCOMPARE(listedIds(view).size(), 13);
    QVERIFY(host.chosen.isEmpty());
}

void TestSinryoView::textNotTypedIsClearedFromField()
{
    FakeHost host;
    host.code = QStringLiteral("6020");
    host.hasItem = true;
    TfrmSinryoView view(&host);
    host.view = &view;
    view.ShowPicker();
    // SearchFor fills the field without marking it typed. The text is therefore ignored and
    // cleared, and the row's group 60 is pressed.
    view.SearchFor(QStringLiteral("ｹﾂｴｷｹﾝｻ")); // the row's own name copied in
    QVERIFY(view.EditSearch->text().isEmpty());
    QCOMPARE(listedIds(view), (QStringList{"5", "6", "7"}));
    QVERIFY(view.btnSinryo[8]->isChecked());
}

void TestSinryoView::chooseAndCancel()
{
    FakeHost host;
    TfrmSinryoView view(&host);
    host.view = &view;
    view.ShowPicker();
    // "-1" is reported before anything has been chosen.
    QCOMPARE(view.ChosenID(), QStringLiteral("-1"));
    QVERIFY(host.chosen.isEmpty());

    // Typing "10" lists IDs 11 and 12 by prefix match.
    QTest::keyClicks(view.EditSearch, QStringLiteral("10"));
    QVERIFY(host.typed);
    QCOMPARE(listedIds(view), (QStringList{"11", "12"}));
    // Return in the field chooses current row 0, ID 11.
    QTest::keyClick(view.EditSearch, Qt::Key_Return);
    QCOMPARE(host.chosen, QStringList{"11"});
    QVERIFY(view.isVisible()); // stays open for the next row

    // Return in the grid chooses the grid's current row, here ID 12.
    view.GridYakuzai->setCurrentCell(1, 0);
    QTest::keyClick(view.GridYakuzai, Qt::Key_Return);
    QCOMPARE(host.chosen, (QStringList{"11", "12"}));

    // Escape hides the view, empties ChosenID and calls the cancel and hide callbacks once each,
    // without adding a choice.
    QTest::keyClick(view.EditSearch, Qt::Key_Escape);
    QVERIFY(!view.isVisible());
    QVERIFY(view.ChosenID().isEmpty());
    QCOMPARE(host.cancelled, 1);
    QCOMPARE(host.hidden, 1);
    QCOMPARE(host.chosen.size(), 2);
}

QTEST_MAIN(TestSinryoView)
#include "tst_sinryoview.moc"
