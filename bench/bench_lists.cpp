// The patient lists in reading order on 10,000 generated patients:
// the registered-patient list (TKanjaList::Build, order by reading) and
// the reading order that F1/F2 of the patient window walk
// (TKanjaData::ReadingOrder), each against a bare program doing the same
// work with plain SQLite and ICU (one sort key per reading, sorted with
// ties by patient number). The lists must come out identical.
//
//   bench_lists [runs]
#include "bench/BenchSupport.h"
#include "core/CodeTables.h"
#include "core/Gengou.h"
#include "core/SqlFunctions.h"
#include "daily/KanjaData.h"
#include "daily/KanjaList.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <random>

namespace {

// The generator writes exactly this many patients, and main checks that both lists have this many
// entries.
constexpr int Patients = 10000;
// A fixed date as yyyymmdd, given both to TKanjaList::Build and to GetAge, so the ages do not
// depend on the clock.
constexpr int Today = 20241015;

// Readings as the clinic stores them (half-width katakana, a blank between
// family and given name), with voiced and small kana, some full-width or
// hiragana ones, shared readings, empty and missing ones.
QString reading(std::mt19937 &rnd)
{
    // Splitting on blanks gives one entry per kana unit, and a voiced or small pair such as ｶﾞ or
    // ｷｬ counts as one unit, so a word of n picks can hold more than n characters.
    static const QStringList kana = QStringLiteral(
        "ｱ ｲ ｳ ｴ ｵ ｶ ｷ ｸ ｹ ｺ ｻ ｼ ｽ ｾ ｿ ﾀ ﾁ ﾂ ﾃ ﾄ ﾅ ﾆ ﾇ ﾈ ﾉ ﾊ ﾋ ﾌ ﾍ ﾎ ﾏ ﾐ ﾑ ﾒ ﾓ ﾔ ﾕ ﾖ ﾗ ﾘ ﾙ ﾚ ﾛ ﾜ ﾝ "
        "ｶﾞ ｷﾞ ｸﾞ ｺﾞ ｻﾞ ｼﾞ ﾀﾞ ﾄﾞ ﾊﾞ ﾋﾞ ﾊﾟ ﾌﾟ ｷｬ ｼｭ ﾁｮ ｯ ｰ").split(QLatin1Char(' '));
    auto word = [&](int n) {
        QString w;
        for (int i = 0; i < n; ++i)
            w += kana[int(rnd() % kana.size())];
        return w;
    };
    // A family word of 2 to 4 units, a blank, then a given word of 2 to 4 units.
    QString r = word(2 + int(rnd() % 3)) + QLatin1Char(' ') + word(2 + int(rnd() % 3));
    // One reading in 20 goes through NFKC (full-width) and one in 20 through KanaFold (hiragana);
    // the other 18 stay half-width.
    switch (rnd() % 20) {
    case 0:
        return r.normalized(QString::NormalizationForm_KC); // full-width katakana
    case 1:
        return KanaFold(r); // hiragana
    default:
        return r;
    }
}

bool fillPatients(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // The transaction opened here covers every insert below and ends only at the COMMIT after the
    // loop.
    sqlite3_exec(db, "BEGIN; INSERT INTO T_診療区分 VALUES (1, '内科'), (2, '外科'), (3, '小児科');", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 生年月日, レセプト様式, 保険者番号, 保険者記号・番号, "
                       "本人家族区分, 保険者外来負担割合, 診療区分, 年齢種別, 市町村負担番号, 市町村受給番号, 市町村負担割合, "
                       "公費①負担番号, 公費①受給番号, 公費①負担割合, 補助割合) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &s, nullptr);
    // A fixed seed, so every run builds the same 10,000 rows.
    std::mt19937 rnd(29);
    QVector<int> ids(Patients);
    std::iota(ids.begin(), ids.end(), 1);
    // Rows go in out of number order, so both sides must sort by reading with ties by number, and
    // cannot rely on the order SQLite returns them in.
    std::shuffle(ids.begin(), ids.end(), rnd); // stored out of number order
    QStringList readings;
    // A null QString binds SQL NULL and an empty one binds empty text, so a missing reading and an
    // empty reading reach the database as two different values.
    auto text = [&](int col, const QString &v) {
        if (v.isNull()) {
            sqlite3_bind_null(s, col);
            return;
        }
        const QByteArray b = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is destroyed when the lambda
        // returns.
        sqlite3_bind_text(s, col, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    const QString names = QStringLiteral("山田佐藤鈴木高橋田中伊藤渡辺中村小林加藤吉田太郎花子一郎美香健二");
    for (int id : ids) {
        QString r = reading(rnd);
        // Picks 0 to 7 reuse an earlier reading (only once there is one), 8 leaves it NULL, 9
        // makes it empty, and 10 to 99 keep the generated one.
        const int pick = int(rnd() % 100);
        if (pick < 8 && !readings.isEmpty())
            r = readings[int(rnd() % readings.size())]; // a reading shared with others
        else if (pick == 8)
            r = QString();
        else if (pick == 9)
            r = QStringLiteral("");
        // Null and empty readings are kept here as well, so a later shared pick can copy them.
        readings << r;
        // Bindings carry over after a reset, so every column is bound again on each row.
        sqlite3_reset(s);
        sqlite3_bind_int(s, 1, id);
        // The first 20 characters hold 10 two-character family names and the next 10 hold 5 given
        // names, hence the offsets 0–18 and 20–28.
        text(2, names.mid(int(rnd() % 10) * 2, 2) + QLatin1Char(' ') + names.mid(20 + int(rnd() % 5) * 2, 2));
        text(3, pick == 8 ? QString() : r);
        // One birth date in 25 is NULL, and days stop at 28 so every date is valid in every month.
        text(4, rnd() % 25 == 0 ? QString()
                                : QString::asprintf("%04d-%02d-%02d", 1920 + int(rnd() % 100), 1 + int(rnd() % 12),
                                                    1 + int(rnd() % 28)));
        sqlite3_bind_int(s, 5, int(rnd() % 11));
        text(6, QString::asprintf("%08d", int(rnd() % 100000000)));
        text(7, QStringLiteral("記号%1・%2").arg(rnd() % 1000).arg(rnd() % 100));
        sqlite3_bind_int(s, 8, 1 + int(rnd() % 2));
        sqlite3_bind_int(s, 9, int(rnd() % 4) * 10);
        sqlite3_bind_int(s, 10, int(rnd() % 5));
        sqlite3_bind_int(s, 11, int(rnd() % 4));
        // One patient in 4 gets municipal numbers and a municipal share of 1; the others get NULL
        // numbers and 0.
        const bool welfare = rnd() % 4 == 0;
        text(12, welfare ? QString::asprintf("%08d$", int(rnd() % 100000000)) : QString());
        text(13, welfare ? QString::asprintf("%07d$", int(rnd() % 10000000)) : QString());
        sqlite3_bind_int(s, 14, welfare ? 1 : 0);
        text(15, rnd() % 10 == 0 ? QStringLiteral("54123456") : QString());
        text(16, QString());
        sqlite3_bind_int(s, 17, 0);
        sqlite3_bind_int(s, 18, rnd() % 10 == 0 ? 50 : 0);
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
            return false;
        }
    }
    sqlite3_finalize(s);
    // The result depends only on the COMMIT; the earlier exec's result is not checked.
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The bare program: one connection, its collator, its statements.
class Bare {
public:
    explicit Bare(const QString &file)
    {
        sqlite3_open(file.toUtf8().constData(), &m_db);
        UErrorCode status = U_ZERO_ERROR;
        // One Japanese collator serves both lists, so their sort keys come from the same rules.
        m_collator.reset(icu::Collator::createInstance(icu::Locale::getJapanese(), status));
    }
    ~Bare() { sqlite3_close(m_db); }

    // row is the entry's index in registeredList's unsorted lines; readingOrder leaves it 0.
    struct Keyed {
        QByteArray key; // empty for a missing reading, which sorts first
        bool null = true;
        int id = 0;
        int row = 0;
    };

    // Appends the sort key of a reading (UTF-16 from SQLite).
    void keyOf(sqlite3_stmt *s, int col, Keyed &k)
    {
        // A NULL reading leaves key empty and null true, so it sorts ahead of any text, even an
        // empty one.
        k.null = sqlite3_column_type(s, col) == SQLITE_NULL;
        if (k.null)
            return;
        const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(s, col));
        // The byte count is taken after sqlite3_column_text16, so it counts UTF-16 bytes; halving
        // it gives the number of code units.
        const int n = sqlite3_column_bytes16(s, col) / 2;
        // getSortKey returns the full length even when the buffer is too small, so a longer key
        // grows m_buffer and is made again; the grown buffer is kept for later calls.
        int size = m_collator->getSortKey(text, n, reinterpret_cast<uint8_t *>(m_buffer.data()), int(m_buffer.size()));
        if (size > m_buffer.size()) {
            m_buffer.resize(size);
            size = m_collator->getSortKey(text, n, reinterpret_cast<uint8_t *>(m_buffer.data()), size);
        }
        k.key = QByteArray(m_buffer.constData(), size);
    }

    static void sortKeyed(QVector<Keyed> &keys)
    {
        // NULLs first, then the keys bytewise; where one key is the start of the other the shorter
        // sorts first ("ab" before "abc"), and equal keys (a shared reading) fall back to the
        // lower patient number.
        std::sort(keys.begin(), keys.end(), [](const Keyed &a, const Keyed &b) {
            if (a.null != b.null)
                return a.null;
            if (const int c = std::memcmp(a.key.constData(), b.key.constData(), std::min(a.key.size(), b.key.size()));
                c != 0)
                return c < 0;
            if (a.key.size() != b.key.size())
                return a.key.size() < b.key.size();
            return a.id < b.id;
        });
    }

    QList<int> readingOrder()
    {
        sqlite3_stmt *s = nullptr;
        // No ORDER BY: every row is read once and the order comes from sortKeyed alone.
        sqlite3_prepare_v2(m_db, "SELECT 患者ID, フリカナ FROM T_患者", -1, &s, nullptr);
        QVector<Keyed> keys;
        keys.reserve(Patients);
        while (sqlite3_step(s) == SQLITE_ROW) {
            Keyed k;
            k.id = sqlite3_column_int(s, 0);
            keyOf(s, 1, k);
            keys.append(std::move(k));
        }
        sqlite3_finalize(s);
        sortKeyed(keys);
        QList<int> out;
        out.reserve(keys.size());
        for (const Keyed &k : keys)
            out.append(k.id);
        return out;
    }

    QList<TKanjaListLine> registeredList()
    {
        // Class number to its cell text; only the first row of a number is kept.
        QHash<int, QString> classes;
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT 診療ID, 診療区分名 FROM T_診療区分 ORDER BY 診療ID", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const int id = sqlite3_column_int(s, 0);
            if (!classes.contains(id))
                classes.insert(id, QString::asprintf("%.2d:", id) + textOf(s, 1));
        }
        sqlite3_finalize(s);
        sqlite3_prepare_v2(m_db,
                           "SELECT 患者ID, 氏名, フリカナ, 生年月日, レセプト様式, 保険者番号, 保険者記号・番号, 本人家族区分, "
                           "保険者外来負担割合, 診療区分, 年齢種別, 市町村負担番号, 市町村受給番号, 市町村負担割合, "
                           "公費①負担番号, 公費①受給番号, 公費①負担割合, 公費②負担番号, 公費②受給番号, 公費②負担割合, "
                           "補助割合 FROM T_患者",
                           -1, &s, nullptr);
        QVector<Keyed> keys;
        QList<TKanjaListLine> unsorted;
        while (sqlite3_step(s) == SQLITE_ROW) {
            TKanjaListLine l;
            const int id = sqlite3_column_int(s, 0);
            l.KanjaID = QString::asprintf("%.8d", id);
            l.Simei = textOf(s, 1);
            l.Furigana = textOf(s, 2);
            const char *birth = reinterpret_cast<const char *>(sqlite3_column_text(s, 3));
            int y = 0, m = 0, d = 0;
            // Only text that parses as yyyy-mm-dd fills Birth and Age; NULL or other text leaves
            // both empty.
            if (birth && std::sscanf(birth, "%4d-%2d-%2d", &y, &m, &d) == 3) {
                // For example, 1985-03-07 becomes 19850307.
                const int date = y * 10000 + m * 100 + d;
                const TWarekiStr w = SeirekiToWarekiStr(date);
                l.Birth = w.Letter + w.Year + QLatin1Char('.') + w.Month + QLatin1Char('.') + w.Day;
                l.Age = QString::number(GetAge(date, Today));
            }
            const int type = sqlite3_column_int(s, 4);
            // HokenTypeList is indexed directly, so NULL and values outside 0..10 leave HokenType
            // empty.
            if (sqlite3_column_type(s, 4) != SQLITE_NULL && type >= 0 && type <= 10)
                l.HokenType = HokenTypeList[type].Name;
            // Padded with blanks to 8 characters, and cut to 8 when longer.
            l.HokenNo = textOf(s, 5).leftJustified(8, QLatin1Char(' '), true);
            l.Kigo = textOf(s, 6);
            const int honnin = sqlite3_column_int(s, 7);
            l.Honnin = honnin == 1 ? QStringLiteral("本人") : honnin == 2 ? QStringLiteral("家族") : QString();
            l.Futan = share(s, 8);
            // Class numbers with no row (the generator writes 0 to 4, but only 1 to 3 exist) show
            // as 00:未指定.
            l.SinryoKubun = classes.value(sqlite3_column_int(s, 9), QStringLiteral("00:未指定"));
            const int ageType = sqlite3_column_int(s, 10);
            // Entry 0 is never used: only age types 1 to 3 get a name.
            const char16_t *ageNames[] = {u"", u"老８", u"老９", u"３歳"};
            l.AgeType = ageType >= 1 && ageType <= 3 ? QString::fromUtf16(ageNames[ageType]) : QString();
            // The three payers' number, recipient and share columns follow one another in threes
            // from column 11, so payer p uses columns 11+3p to 13+3p.
            QString *payers[3][3] = {{&l.SichoFutanNo, &l.SichoJukyuNo, &l.SichoWari},
                                     {&l.Kouhi1FutanNo, &l.Kouhi1JukyuNo, &l.Kouhi1Wari},
                                     {&l.Kouhi2FutanNo, &l.Kouhi2JukyuNo, &l.Kouhi2Wari}};
            for (int p = 0; p < 3; ++p) {
                *payers[p][0] = TKanjaList::PayerCells(textOf(s, 11 + 3 * p), 8);
                *payers[p][1] = TKanjaList::PayerCells(textOf(s, 12 + 3 * p), 7);
                *payers[p][2] = payers[p][0]->trimmed().isEmpty() ? QString() : textOf(s, 13 + 3 * p);
            }
            l.Hojo = share(s, 20);
            Keyed k;
            k.id = id;
            // The line's index before it is appended, so the sorted keys can find it again.
            k.row = int(unsorted.size());
            keyOf(s, 2, k);
            keys.append(std::move(k));
            unsorted.append(std::move(l));
        }
        sqlite3_finalize(s);
        sortKeyed(keys);
        QList<TKanjaListLine> lines;
        lines.reserve(keys.size());
        // Each row appears once among the keys, so each line is moved out exactly once.
        for (const Keyed &k : keys)
            lines.append(std::move(unsorted[k.row]));
        return lines;
    }

private:
    static QString textOf(sqlite3_stmt *s, int col)
    {
        const auto *t = static_cast<const char16_t *>(sqlite3_column_text16(s, col));
        // A NULL column gives a null QString, not an empty one.
        return t ? QString::fromUtf16(t, sqlite3_column_bytes16(s, col) / 2) : QString();
    }
    static QString share(sqlite3_stmt *s, int col)
    {
        const int n = sqlite3_column_int(s, col);
        // Zero, and NULL read as zero, give an empty cell.
        return n == 0 ? QString() : QString::number(n);
    }

    sqlite3 *m_db = nullptr;
    std::unique_ptr<icu::Collator> m_collator;
    // The sort-key buffer starts at 256 bytes and only grows.
    QByteArray m_buffer = QByteArray(256, '\0');
};

bool sameLines(const QList<TKanjaListLine> &a, const QList<TKanjaListLine> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const TKanjaListLine &x = a[i], &y = b[i];
        // All 22 cells of a line are compared as one list, and the first line that differs is
        // printed whole on each side.
        const QStringList xs = {x.KanjaID, x.Simei, x.Furigana, x.Birth, x.Age, x.HokenType, x.HokenNo, x.Kigo,
                                x.Honnin, x.Futan, x.SinryoKubun, x.AgeType, x.SichoFutanNo, x.SichoJukyuNo,
                                x.SichoWari, x.Kouhi1FutanNo, x.Kouhi1JukyuNo, x.Kouhi1Wari, x.Kouhi2FutanNo,
                                x.Kouhi2JukyuNo, x.Kouhi2Wari, x.Hojo};
        const QStringList ys = {y.KanjaID, y.Simei, y.Furigana, y.Birth, y.Age, y.HokenType, y.HokenNo, y.Kigo,
                                y.Honnin, y.Futan, y.SinryoKubun, y.AgeType, y.SichoFutanNo, y.SichoJukyuNo,
                                y.SichoWari, y.Kouhi1FutanNo, y.Kouhi1JukyuNo, y.Kouhi1Wari, y.Kouhi2FutanNo,
                                y.Kouhi2JukyuNo, y.Kouhi2Wari, y.Hojo};
        if (xs != ys) {
            std::printf("line %d differs: %s / %s\n", i, qPrintable(xs.join(QLatin1Char('|'))),
                        qPrintable(ys.join(QLatin1Char('|'))));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least one run; 15 when no count is given.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("IryoData.Mdb"));
    if (!bench::makeIryoFile(file) || !fillPatients(file)) {
        std::fprintf(stderr, "cannot make the database file\n");
        return 1;
    }
    // The program's side uses a named Qt connection with its SQL functions registered before
    // either list is built.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("project"));
    db.setDatabaseName(file);
    if (!db.open() || !RegisterSqlFunctions(db))
        return 1;
    // The bare side opens its own connection to the same file.
    Bare bare(file);

    bool same = true;
    bench::Times listProject, listBare;
    QList<TKanjaListLine> projectLines, bareLines;
    // The lists of the last run on each side are the ones compared.
    bench::interleave(
        runs, listProject, listBare, nullptr,
        [&] { projectLines = TKanjaList::Build(db, {0, 0, 0}, Today); },
        [&] { bareLines = bare.registeredList(); });
    // Beyond matching line for line, the list must hold every generated patient.
    same = sameLines(projectLines, bareLines) && projectLines.size() == Patients;
    bench::printRow("registered-patient list, 10,000, reading", listProject, listBare, "ms");

    bench::Times orderProject, orderBare;
    QList<int> projectOrder, bareOrder;
    bench::interleave(
        runs, orderProject, orderBare, nullptr, [&] { projectOrder = TKanjaData::ReadingOrder(db); },
        [&] { bareOrder = bare.readingOrder(); });
    bench::printRow("F1/F2 reading-order list, 10,000", orderProject, orderBare, "ms");
    // Both orders are compared as lists of patient numbers, and must also hold every patient.
    if (projectOrder != bareOrder || projectOrder.size() != Patients) {
        std::printf("READING ORDER DIFFERS\n");
        same = false;
    }
    // Any difference in either list makes the exit status 1.
    if (!same) {
        std::printf("RESULTS DIFFER\n");
        return 1;
    }
    std::printf("lists identical (%d patients)\n", Patients);
    return 0;
}
