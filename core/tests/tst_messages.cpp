/*
 * Checks that Messages passes each kind of box to whichever backend is installed, filling an empty
 * caption with the application title, that questions take their default button when neither a test
 * backend nor a program backend is set, and that AskStep turns each kind of StepResult into a
 * shown box, a question or nothing. RecordingBackend turns each call into one string, so a whole
 * run of calls can be compared with a single QCOMPARE. Installed swaps a backend in for one scope
 * and puts the earlier one back. initTestCase sets the title first, and every expected caption
 * depends on it.
 */
#include "core/Messages.h"
#include "core/ui/AskStep.h"

#include <QtTest>

namespace {

// Records every box as "kind|icon|text|caption|default second button" and
// answers questions with `answer`.
class RecordingBackend : public Messages::Backend {
public:
    QStringList calls;
    // Every question kind returns this; show ignores it, so a test can flip it between calls to
    // tell the answers apart.
    bool answer = true;

    void show(Messages::Icon icon, const QString &text, const QString &caption) override
    {
        record(QStringLiteral("show"), icon, text, caption, false);
    }
    bool question(const QString &text, const QString &caption, bool defaultNo) override
    {
        return record(QStringLiteral("question"), Messages::Icon::None, text, caption, defaultNo);
    }
    bool okCancel(const QString &text, const QString &caption, bool defaultCancel, Messages::Icon icon) override
    {
        return record(QStringLiteral("okCancel"), icon, text, caption, defaultCancel);
    }
    bool retryCancel(const QString &text, const QString &caption, Messages::Icon icon) override
    {
        return record(QStringLiteral("retryCancel"), icon, text, caption, false);
    }

private:
    bool record(const QString &kind, Messages::Icon icon, const QString &text, const QString &caption, bool second)
    {
        // The two-argument arg fills %3 and %4 at once; the flag comes out as 0 or 1, which is how
        // the expected strings write it.
        calls << QStringLiteral("%1|%2|%3|%4|%5").arg(kind).arg(int(icon)).arg(text, caption).arg(second);
        return answer;
    }
};

// Installs a backend for one test and restores the one before.
class Installed {
public:
    // setBackend hands back the backend it replaced, and the constructor keeps it so the
    // destructor can put it back.
    explicit Installed(Messages::Backend *b) : m_old(Messages::setBackend(b)) {}
    // Runs even when a failed QVERIFY returns early, so a later test never sees this test's
    // backend.
    ~Installed() { Messages::setBackend(m_old); }

private:
    Messages::Backend *m_old;
};

// Plain ints, so the expectations build the icon field the same way record does.
constexpr int None = int(Messages::Icon::None);
constexpr int Warning = int(Messages::Icon::Warning);
constexpr int Information = int(Messages::Icon::Information);

} // namespace

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    // Every call below that passes an empty caption must come back with this text as its caption.
    void initTestCase() { Messages::setAppTitle(QStringLiteral("Orvane Test")); }
    void eachKindReachesTheBackend();
    void withoutBackendQuestionsTakeTheirDefault();
    void stepIsShownOrAskedAsTheModelGaveIt();
};

// Each call leaves out different arguments. plain shows with no icon, okCancel keeps the icon it
// was given and its default-cancel flag as 1, retryCancel falls to a warning icon, and question
// keeps its own caption.
void TestMessages::eachKindReachesTheBackend()
{
    RecordingBackend rec;
    Installed installed(&rec);
    Messages::plain(QStringLiteral("a"));
    QVERIFY(Messages::okCancel(QStringLiteral("b"), QString(), true, Messages::Icon::Information));
    // Set after okCancel has returned true, so the two later calls show that their result is the
    // backend's answer.
    rec.answer = false;
    QVERIFY(!Messages::retryCancel(QStringLiteral("c")));
    QVERIFY(!Messages::question(QStringLiteral("d"), QStringLiteral("Own caption"), true));
    QCOMPARE(rec.calls, (QStringList{
                            QStringLiteral("show|%1|a|Orvane Test|0").arg(None),
                            QStringLiteral("okCancel|%1|b|Orvane Test|1").arg(Information),
                            QStringLiteral("retryCancel|%1|c|Orvane Test|0").arg(Warning),
                            QStringLiteral("question|%1|d|Own caption|1").arg(None),
                        }));
}

void TestMessages::withoutBackendQuestionsTakeTheirDefault()
{
    // No test backend and the program's console fallback: nothing waits for
    // an answer, every question takes its default button.
    Installed installed(nullptr);
    Messages::setProgramBackend(nullptr);
    QVERIFY(Messages::question(QStringLiteral("Yes by default?")));
    QVERIFY(!Messages::question(QStringLiteral("No by default?"), QString(), true));
    QVERIFY(Messages::okCancel(QStringLiteral("OK by default?")));
    QVERIFY(!Messages::okCancel(QStringLiteral("Cancel by default?"), QString(), true));
    // With nobody to ask, retry/cancel takes cancel, so the result is false.
    QVERIFY(!Messages::retryCancel(QStringLiteral("Retry?")));
}

void TestMessages::stepIsShownOrAskedAsTheModelGaveIt()
{
    RecordingBackend rec;
    Installed installed(&rec);
    // A refusal is shown with its own icon and never asked, so the step stops however the backend
    // would answer.
    QCOMPARE(AskStep(StepResult::refused(QStringLiteral("r"), Messages::Icon::Warning)), StepAnswer::Stopped);
    // The second argument becomes the question's default-No flag (1 in the record), and a true
    // answer maps to Yes.
    QCOMPARE(AskStep(StepResult::confirm(QStringLiteral("q"), true)), StepAnswer::Yes);
    rec.answer = false;
    QCOMPARE(AskStep(StepResult::confirm(QStringLiteral("q2"))), StepAnswer::No);
    // done() reaches no backend at all; only three calls appear in the expected list.
    QCOMPARE(AskStep(StepResult::done()), StepAnswer::Stopped);
    QCOMPARE(rec.calls, (QStringList{
                            QStringLiteral("show|%1|r|Orvane Test|0").arg(Warning),
                            QStringLiteral("question|%1|q|Orvane Test|1").arg(None),
                            QStringLiteral("question|%1|q2|Orvane Test|0").arg(None),
                        }));
}

// No GUI application object is needed, because boxes only reach the recording backend or the
// console fallback.
QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
