/*
 * Gives each test a private program folder with faked message boxes, file dialogs and printers,
 * plus helpers for SQL fixtures, for damaging one SQLite page and for reading PDF files back
 * through pdftotext and pdfinfo. TestEnv's constructor points AppPaths, Messages, FileDialogs and
 * Printers at its own members. Its destructor closes the databases and sets all of them back, so
 * the fakes serve only while that TestEnv lives. FakeMessages and FakeFileDialogs answer from
 * queues that a test fills before the code under test asks. The PDF helpers run the external tools
 * synchronously and give empty results or -1 when a tool fails.
 */
#include "testsupport/TestSupport.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/UnitShare.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace TestSupport {

void FakeMessages::show(Messages::Icon icon, const QString &text, const QString &caption)
{
    shown.append({icon, text, caption});
}

bool FakeMessages::question(const QString &text, const QString &, bool defaultNo)
{
    questions.append(text);
    defaultsNo.append(defaultNo);
    // Once the queue runs dry, every further question gets defaultAnswer; the text and the default
    // button are recorded either way.
    if (answers.empty())
        return defaultAnswer;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

TestEnv::TestEnv()
{
    AppPaths::setProgramDir(m_tmp.path());
    AppPaths::setUserConfigDir(m_tmp.path() + QStringLiteral("/user"));
    Messages::setBackend(&messages);
    FileDialogs::setBackend(&fileDialogs);
    Printers::setProvider(&printers);
    QDir().mkpath(pdfDir());
    // The PDF printer's folder is stored as a setting, so that print jobs write their files under
    // this test's folder.
    RegWriteString(QStringLiteral("PdfFolder"), pdfDir());
}

TestEnv::~TestEnv()
{
    // This runs before m_tmp is destroyed, which happens only after this body, so no database
    // stays open on files in the folder when the folder goes.
    closeDatabases();
    Messages::setBackend(nullptr);
    FileDialogs::setBackend(nullptr);
    Printers::setProvider(nullptr);
    // An invalid QDateTime undoes any fixed time that a test set.
    Clock::setFixed(QDateTime());
    AppPaths::setProgramDir(QString());
    AppPaths::setUserConfigDir(QString());
}

QString TestEnv::dir() const { return AppPaths::withTrailingSeparator(m_tmp.path()); }
QString TestEnv::pdfDir() const { return dir() + QStringLiteral("pdf/"); }

void TestEnv::setPrinters(const QStringList &names, const QString &def)
{
    // Printers keeps only the raw pointer; the unique_ptr keeps the provider alive until the
    // destructor clears it.
    m_customPrinters = std::make_unique<Printers::FixedProvider>(names, def);
    Printers::setProvider(m_customPrinters.get());
}

void TestEnv::copyShippedDatabases()
{
    const QString bin = AppPaths::withTrailingSeparator(qEnvironmentVariable("ORVANE_BIN_DIR")) + QStringLiteral("empty/");
    for (const QString &name : {QStringLiteral("IryoData.Mdb"), QStringLiteral("YakuzaiData.Mdb")}) {
        // The old copy is removed first, because QFile::copy does not overwrite an existing file.
        QFile::remove(path(name));
        if (!QFile::copy(bin + name, path(name)))
            qWarning() << "cannot copy" << bin + name;
        // Owner read and write are set so that the copy can be written whatever the permissions of
        // the shipped file.
        QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
    }
}

bool TestEnv::openDatabases()
{
    copyShippedDatabases();
    return openCopiedDatabases();
}

bool TestEnv::openCopiedDatabases()
{
    // Every TestEnv reuses one static TDM1; the result of DM1Create is kept in m_dbOpen.
    static TDM1 dm;
    m_dbOpen = dm.DM1Create();
    return m_dbOpen;
}

void TestEnv::closeDatabases()
{
    // DM1 is checked because it may be null when no database was opened.
    if (DM1)
        DM1->Close();
    m_dbOpen = false;
}

bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        qWarning() << "prepare failed:" << sql << q.lastError().text();
        return false;
    }
    // Values bind by position in list order, so the list must match the '?' markers one for one.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << "exec failed:" << sql << q.lastError().text();
        return false;
    }
    return true;
}

bool execScript(const QSqlDatabase &db, const QString &script)
{
    // Splitting only where a ';' ends a line keeps semicolons inside a line intact. For "a;\nb;"
    // the pieces are "a" and "b;", and the trailing ';' of the last piece is chopped below.
    const QStringList statements = script.split(QRegularExpression(QStringLiteral(";\\s*\\n")), Qt::SkipEmptyParts);
    for (QString s : statements) {
        s = s.trimmed();
        if (s.endsWith(QLatin1Char(';')))
            s.chop(1);
        if (s.isEmpty())
            continue;
        // The script stops at the first failure; the statements already run stay applied, because
        // no transaction wraps them.
        if (!exec(db, s))
            return false;
    }
    return true;
}

bool DamagePageOfRow(const QString &path, const QString &table, qint64 rowid)
{
    const QString connection = QStringLiteral("damage-page");
    qint64 page = 0, pageSize = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        bool ok = db.open();
        QSqlQuery q(db);
        // What the log holds goes into the file first: the damage is then
        // not hidden behind a newer copy of the page.
        ok = ok && q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
        ok = ok && q.exec(QStringLiteral("PRAGMA page_size")) && q.next();
        pageSize = ok ? q.value(0).toLongLong() : 0;
        // The leaves hold the rows in rowid order: the row's place among
        // them finds its leaf.
        ok = ok && q.prepare(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE rowid < ?").arg(table));
        q.addBindValue(rowid);
        ok = ok && q.exec() && q.next();
        const qint64 place = ok ? q.value(0).toLongLong() : -1;
        // dbstat is an SQLite virtual table that exists only in builds that enable it; without it
        // the prepare fails and nothing is damaged.
        ok = ok && q.prepare(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf' "
                                            "ORDER BY path"));
        q.addBindValue(table);
        ok = ok && q.exec();
        // The walk finds the leaf whose cells cover the row's place. With leaves of 40 and 35
        // cells and a place of 50, the first leaf fails (50 < 40 is false), seen becomes 40, and
        // the second leaf is picked because 50 < 75.
        for (qint64 seen = 0; ok && page == 0 && q.next(); seen += q.value(1).toLongLong())
            if (place < seen + q.value(1).toLongLong())
                page = q.value(0).toLongLong();
        // page stays 0 when the place lies beyond the cells of the last leaf, for example when the
        // row is not in the table.
        if (!ok || page <= 1)
            qWarning() << "no page to damage:" << q.lastError().text();
        // The query and the handle are finished inside this block, so removeDatabase does not find
        // the connection still in use.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (page <= 1)
        return false;
    {
        QFile f(path);
        // Pages are numbered from 1: page 3 of a file with 4096-byte pages starts at offset 8192,
        // and its first 8 bytes, the b-tree page header, become 0xff.
        if (!f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * pageSize) || f.write(QByteArray(8, char(0xff))) != 8) {
            qWarning() << "cannot damage" << path;
            return false;
        }
    }
    // A commit of another connection makes those open on the file drop the
    // pages they hold: they read the damaged one from the file again.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    bool ok = db.open();
    {
        QSqlQuery q(db);
        // Writing user_version back unchanged makes a commit that alters no data.
        ok = ok && q.exec(QStringLiteral("PRAGMA user_version")) && q.next();
        const qint64 version = ok ? q.value(0).toLongLong() : 0;
        // The read is finished before the same query object runs the write.
        q.finish();
        ok = ok && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        if (!ok)
            qWarning() << "cannot commit after the damage:" << q.lastError().text();
    }
    db.close();
    // db is emptied first so that no handle to the connection remains when it is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    // A failed prepare is not checked here: the exec below then fails, and its warning carries the
    // error.
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // A query that returns no row also gives an invalid QVariant.
    if (!q.exec() || !q.next()) {
        qWarning() << "scalar failed:" << sql << q.lastError().text();
        return QVariant();
    }
    return q.value(0);
}

QStringList pdfPages(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          pdfPath, QStringLiteral("-")});
    // The wait lasts at most 60 s; a tool that is missing, too slow or failing gives an empty
    // list.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // When pdftotext ends each page with a form feed, the split leaves an empty last piece, which
    // is dropped below; a last page holding only blanks is dropped as well.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

int pdfPageCount(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // A pdfinfo line such as "Pages:  3" gives 3; output without that line gives -1.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

std::vector<PdfWord> pdfWords(const QString &pdfPath, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(5);
        // pdftotext -bbox writes HTML, so the word text comes escaped; only these four entities
        // are turned back.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), text});
    }
    return words;
}

QString wordNearRule(const std::vector<PdfWord> &words, const QList<double> &xs, double yTop, double yBottom,
                     double gap)
{
    for (const PdfWord &w : words) {
        // Words wholly above yTop or wholly below yBottom are skipped; a word that only touches
        // the band is still checked.
        if (w.yMax < yTop || w.yMin > yBottom)
            continue;
        for (double x : xs) {
            // distance is -1 when x lies within the word's span, so a word the rule crosses always
            // counts. Otherwise it is the gap to the nearer edge: a rule at 100 and a word
            // spanning 104..130 give 4, which is clear with a gap of 3.
            const double distance = x < w.xMin ? w.xMin - x : x > w.xMax ? x - w.xMax : -1;
            if (distance < gap)
                return QStringLiteral("\"%1\" at x %2..%3, y %4 is %5 pt from the rule at x %6")
                    .arg(w.text)
                    .arg(w.xMin)
                    .arg(w.xMax)
                    .arg(w.yMin)
                    .arg(distance)
                    .arg(x);
        }
    }
    return QString();
}

QString wordNearRowRule(const std::vector<PdfWord> &words, const QList<double> &ys, double gap)
{
    for (const PdfWord &w : words) {
        // A word belongs to the row its vertical middle falls in. yMin 100 and yMax 110 give 105,
        // inside the row 90..120, so above and below are both 10 and pass a gap of 5.
        const double mid = (w.yMin + w.yMax) / 2;
        for (qsizetype i = 0; i + 1 < ys.size(); ++i) {
            if (mid < ys.at(i) || mid > ys.at(i + 1))
                continue;
            const double above = w.yMin - ys.at(i);
            const double below = ys.at(i + 1) - w.yMax;
            if (above < gap || below < gap)
                return QStringLiteral("\"%1\" at y %2..%3 is %4 pt under the rule at y %5 and %6 pt over the one at y %7")
                    .arg(w.text)
                    .arg(w.yMin)
                    .arg(w.yMax)
                    .arg(above)
                    .arg(ys.at(i))
                    .arg(below)
                    .arg(ys.at(i + 1));
            // The first row that holds the middle ends the search for that word; a middle lying
            // exactly on a rule belongs to the row above it.
            break;
        }
    }
    return QString();
}

QString sourceDir()
{
    // Fixture files are found through ORVANE_TEST_SOURCE_DIR, which the test run has to set.
    return AppPaths::withTrailingSeparator(qEnvironmentVariable("ORVANE_TEST_SOURCE_DIR"));
}

} // namespace TestSupport
