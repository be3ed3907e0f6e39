// The month-end receipt run against a bare program. N generated
// patient-months (3 to 8 diseases, 8 to 15 treatment days, some with
// continuation sheets) are printed on plain paper to the built-in PDF
// printer through the real print path: the receipt report in the
// treatment preview, its print dialog and printing window, the receipt
// engine reading each patient from the database, a new job every 300
// sheets and the issued flags. The bare program reads and writes what the
// project does with plain SQLite on its own connections (the patient list
// in its ICU order, the drug master, each patient's five reads in one read
// transaction, of the month record and the patient only the columns the
// receipt prints, each value kept and hashed into a 64-bit state as it is
// read, its type asked once, and the file's data_version and
// total_changes; the issued flags of a file's patients in one write
// transaction after the file is closed, each set where nothing was written
// to the file since its patient was read, or else where his five reads
// taken again hash the same) and paints the same pages (taken down from a
// first run's page models) its own way straight onto a QPdfWriter, a new
// file every 300 sheets, with no engine, no report frame and not through
// the report layer's painter: each rule once, the rules of one pen in one
// call, the texts by font, each distinct text of a font laid out once into
// glyph runs and drawn from them (kept from run to run, as the report
// layer keeps its own).
//
// The runs alternate (project, bare, bare, project, ...: each side first
// every other round) and the median and spread of each are shown, with the
// median and spread of the ratios of the rounds, as the machine may be
// busy. The PDF text of both is compared. Peak memory is measured in a
// process of its own per size.
//
//   bench_receipt                 N = 260 (about 300 sheets) and 1000 (about
//                                 1,150 sheets), 5 rounds; then memory at
//                                 250 and 1000
//   bench_receipt N [ROUNDS]
//   bench_receipt --memory N
//   bench_receipt --engine N      reading and building the sheets alone, no painting
//   bench_receipt --project N [R] one side alone, R runs after a first run
//   bench_receipt --bare N [R]    of that side, for profiling each side on
//                                 its own
#include "core/AppPaths.h"
#include "core/CodeTables.h"
#include "core/DataBase1.h"
#include "core/Printers.h"
#include "core/UnitShare.h"
#include "core/report/PrintJob.h"
#include "prints/ReceiptIssued.h"
#include "prints/ReceiptSheet.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"
#include "prints/ui/RepSinryoNyuinGai.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QTemporaryDir>
#include <QTextItem>
#include <QTextLayout>
#include <QGlyphRun>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Month = 202404;

long peakKb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// A small fixed generator, so that every run prints the same month.
class Random {
public:
    explicit Random(quint32 seed) : m_state(seed) {}
    int between(int lo, int hi)  // lo..hi
    {
        m_state = m_state * 1664525u + 1013904223u;
        return lo + int((m_state >> 8) % quint32(hi - lo + 1));
    }

private:
    quint32 m_state;
};

bool exec(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

struct Drug {
    int id;
    const char *name;
    const char *unit;
    int points;
};
const Drug Drugs[] = {
    {101, "ムコダイン錠５００ｍｇ", "錠", 0},     {102, "ビオフェルミン散", "g", 0},
    {103, "カロナール錠２００", "錠", 32},        {104, "ロキソニン錠６０ｍｇ", "錠", 8},
    {105, "メジコン錠１５ｍｇ", "錠", 0},         {106, "セネガシロップ", "mL", 12},
    {107, "アムロジピン錠５ｍｇ", "錠", 9},       {108, "ブロプレス錠８", "錠", 21},
    {109, "メトホルミン塩酸塩錠２５０ｍｇ", "錠", 6}, {110, "ガスター錠２０ｍｇ", "錠", 7},
    {111, "ムコスタ錠１００ｍｇ", "錠", 5},       {112, "クラリス錠２００", "錠", 14},
    {113, "アレグラ錠６０ｍｇ", "錠", 11},        {114, "マグミット錠３３０ｍｇ", "錠", 3},
    {115, "リピトール錠１０ｍｇ", "錠", 19},      {116, "ツムラ葛根湯エキス顆粒", "g", 4},
};
const char *const Diseases[] = {"本態性高血圧症", "２型糖尿病", "脂質異常症", "急性上気道炎", "慢性胃炎",
                                "アレルギー性鼻炎", "便秘症", "腰痛症", "不眠症", "逆流性食道炎",
                                "気管支喘息", "変形性膝関節症"};
const char *const Family[] = {"山田", "佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "中村"};
const char *const Kana[] = {"ﾔﾏﾀﾞ", "ｻﾄｳ", "ｽｽﾞｷ", "ﾀｶﾊｼ", "ﾀﾅｶ", "ｲﾄｳ", "ﾜﾀﾅﾍﾞ", "ﾅｶﾑﾗ"};
const char *const Given[] = {"太郎", "花子", "一郎", "幸子", "健", "美紀"};
const char *const GivenKana[] = {"ﾀﾛｳ", "ﾊﾅｺ", "ｲﾁﾛｳ", "ｻﾁｺ", "ｹﾝ", "ﾐｷ"};

// The month's treatment of N patients, social insurance receipts.
bool generate(int n)
{
    QSqlDatabase yakuzai = TDM1::DBYakuzai();
    QSqlQuery m(yakuzai);
    m.prepare(QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 明細区分) VALUES (?, 2100, ?, ?, ?, 4, 1)"));
    for (const Drug &d : Drugs)
        if (!exec(m, {d.id, QString::fromUtf8(d.name), QString::fromUtf8(d.unit), d.points}))
            return false;

    QSqlDatabase db = TDM1::DBIryo();
    db.transaction();
    QSqlQuery clinic(db);
    clinic.prepare(QStringLiteral("INSERT INTO T_医療機関マスター (名称１, 住所１, 県番号, 機関コード) VALUES (?, ?, ?, ?)"));
    if (!exec(clinic, {QStringLiteral("オルヴェイン内科クリニック"), QStringLiteral("東京都千代田区千代田１－１"),
                       QStringLiteral("13"), QStringLiteral("1234567")}))
        return false;
    QSqlQuery kanja(db), getuji(db), disease(db), detail(db), points(db);
    kanja.prepare(QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 生年月日, 保険者番号, 保険者記号・番号,"
                                 " 保険者外来負担割合, レセプト様式, 本人家族区分) VALUES (?, ?, ?, ?, ?, ?, ?, 3, ?, ?)"));
    getuji.prepare(QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額,"
                                  " レセプト発行済) VALUES (?, ?, ?, ?, ?, 0)"));
    disease.prepare(QStringLiteral("INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日) VALUES (?, ?, ?, ?, ?, ?)"));
    detail.prepare(QStringLiteral("INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分,"
                                  " 診療行為名, 数量, 回数, 点数, セット検査) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    points.prepare(QStringLiteral("INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数) VALUES (?, ?, ?, ?, ?, ?)"));

    Random rnd(20240401);
    const int types[] = {0, 0, 0, 1, 1, 3, 5, 9};
    for (int id = 1; id <= n; ++id) {
        const int f = rnd.between(0, 7), g = rnd.between(0, 5);
        const QString birth = QString::asprintf("%04d-%02d-%02d", rnd.between(1930, 2015), rnd.between(1, 12),
                                                rnd.between(1, 28));
        if (!exec(kanja, {id, QString::fromUtf8(Family[f]) + QString::fromUtf8(Given[g]),
                          QString::fromUtf8(Kana[f]) + QLatin1Char(' ') + QString::fromUtf8(GivenKana[g]),
                          g % 2 ? 2 : 1, birth, QString::asprintf("0113%04d", id % 97),
                          QString::asprintf("記号%d・%d", id % 31, id), types[id % 8], 1 + id % 2}))
            return false;

        const int diseases = rnd.between(3, 8);
        for (int k = 1; k <= diseases; ++k) {
            const bool ended = rnd.between(0, 9) == 0;
            if (!exec(disease, {id, k, QString::fromUtf8(Diseases[(id + k * 5) % 12]),
                                QString::asprintf("20%02d-%02d-%02d", rnd.between(15, 24), rnd.between(1, 12),
                                                  rnd.between(1, 28)),
                                ended ? 1 : 0, ended ? QVariant(QStringLiteral("2024-04-20")) : QVariant()}))
                return false;
        }

        // Treatment days; a regular prescription, and for one patient in
        // six a prescription that changes every visit (continuation sheets).
        const int days = rnd.between(8, 15);
        const bool varied = id % 6 == 0;
        const int regular = rnd.between(0, 12);
        int total = 0;
        for (int d = 0; d < days; ++d) {
            const int day = 1 + d * 2;
            int row = 0;
            auto add = [&](int code, int iji, int keisan, const QString &name, double qty, int count, int pts,
                           int set) {
                total += pts * qMax(1, count);
                return exec(detail, {id, Month, day, ++row, code, iji, keisan, name, qty, count, pts, set})
                       && (keisan == 4 && pts == 0 ? true : exec(points, {id, Month, day, code, pts, qMax(1, count)}));
            };
            if (!add(1210, 0, 1, QStringLiteral("再診料"), 1, 1, 72, 0)
                || !add(1280, 0, 1, QStringLiteral("外来管理加算"), 1, 1, 52, 0))
                return false;
            const int first = varied ? (regular + d) % 14 : regular;
            const int count = varied ? rnd.between(2, 4) : 3;
            for (int k = 0; k < count; ++k) {
                const Drug &dr = Drugs[(first + k) % 16];
                if (!add(2100, dr.id, 4, QString::fromUtf8(dr.name), 1 + (k % 3), k + 1 == count ? 14 : 0,
                         k + 1 == count ? 45 + first : 0, 0))
                    return false;
            }
            if (!add(2520, 0, 1, QStringLiteral("処方料"), 1, 1, 68, 0))
                return false;
            if (d % 4 == 0 && (!add(6020, 0, 1, QStringLiteral("末梢血液一般"), 1, 0, 0, 1)
                               || !add(6020, 0, 1, QStringLiteral("ＨｂＡ１ｃ"), 1, 0, 0, 2)
                               || !add(6020, 0, 1, QStringLiteral("ＡＳＴ・ＡＬＴ"), 1, 1, 93, 3)))
                return false;
            if (d % 5 == 2 && !add(3110, 0, 1, QStringLiteral("皮下筋肉内注射"), 1, 1, 22, 0))
                return false;
        }
        if (!exec(getuji, {id, Month, days, total, total * 3 / 10 / 10 * 10}))
            return false;
    }
    return db.commit();
}

bool setUp(QTemporaryDir &tmp, int n)
{
    AppPaths::setProgramDir(tmp.path());
    AppPaths::setUserConfigDir(tmp.path() + QStringLiteral("/user"));
    RegWriteString(QStringLiteral("PdfFolder"), tmp.path() + QStringLiteral("/pdf"));
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/empty/");
    for (const QString &name : {QStringLiteral("IryoData.Mdb"), QStringLiteral("YakuzaiData.Mdb")}) {
        if (!QFile::copy(bin + name, tmp.filePath(name))) {
            std::fprintf(stderr, "cannot copy %s (build the orvane_databases target)\n", qPrintable(bin + name));
            return false;
        }
        QFile::setPermissions(tmp.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    static TDM1 dm;
    return dm.DM1Create() && generate(n);
}

// The run's choice: the social insurance receipts of the month, with
// reissues, so that every run prints every patient.
TReceiptChoice runChoice()
{
    TReceiptChoice choice;
    choice.Month = Month;
    choice.Group = 1;
    choice.PrintMode = 2;
    return choice;
}

// The run's patients in its order, and the drug master it splits them with.
QList<int> runPatients(TReceiptMaster *master)
{
    QList<int> ids;
    ReceiptPatients(TDM1::DBIryo(), runChoice(), &ids);
    LoadReceiptMaster(TDM1::DBYakuzai(), master);
    return ids;
}

// One month-end run through the receipt report and its print dialog.
// Returns the PDF files written.
QStringList printRun()
{
    const TReceiptChoice choice = runChoice();
    auto *rep = new TrptSinryoNyuinGai;
    if (!rep->PreviewMonth(choice, true))
        return {};
    TfrmPrintSetSinryo *dialog = EnsurePrintSetSinryo();
    dialog->SetOwner(rep);
    dialog->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
    rep->PrintAll();
    const QStringList files = rep->LastPdfPaths();
    rep->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return files;
}

// The bare program's database: its own connections to the same files, the
// statements prepared once, every value taken as a program would keep it
// (numbers as numbers, texts as QStrings) until its patient's sheets are
// painted.
class BareDb {
public:
    explicit BareDb(const QString &dir)
    {
        ok = open(dir + QStringLiteral("/IryoData.Mdb"), &m_iryo) && open(dir + QStringLiteral("/YakuzaiData.Mdb"), &m_yakuzai);
        if (!ok)
            return;
        UErrorCode status = U_ZERO_ERROR;
        m_collator.reset(icu::Collator::createInstance(icu::Locale::getJapanese(), status));
        ok = U_SUCCESS(status)
             && sqlite3_create_collation_v2(m_iryo, "JAPANESE", SQLITE_UTF8, m_collator.get(), &BareDb::collate,
                                            nullptr)
                    == SQLITE_OK;
        // Of the month record and the patient, the columns the receipt
        // prints.
        const TGetujiSheet &sheet = GetujiSheet(TGetujiSheetKind::Receipt);
        const auto columns = [](const QStringList &names) {
            QByteArray list;
            for (const QString &n : names)
                list += (list.isEmpty() ? "\"" : ", \"") + n.toUtf8() + '"';
            return list;
        };
        const QByteArray getuji = "SELECT " + columns(sheet.MonthColumns) + " FROM T_月次診療 WHERE 患者ID=? AND 診療年月=?";
        const QByteArray kanja = "SELECT rowid, " + columns(sheet.PatientColumns) + " FROM T_患者 WHERE 患者ID=?";
        const char *const sql[] = {
            "SELECT T_月次診療.患者ID FROM T_月次診療 INNER JOIN T_患者 ON T_月次診療.患者ID = T_患者.患者ID"
            " WHERE T_月次診療.診療年月=? AND T_患者.レセプト様式 IN (SELECT value FROM json_each(?))"
            " ORDER BY T_患者.フリカナ COLLATE JAPANESE, T_月次診療.患者ID",
            "BEGIN",
            getuji.constData(),
            kanja.constData(),
            "SELECT 行, 傷病名, 診療開始日, 転帰, 転帰年月日 FROM T_傷病名 WHERE 患者ID=? ORDER BY 行",
            "SELECT Ｐコード, Sum(点数), Sum(回数), IFNULL(Sum(内加算点数), 0) FROM T_月次診療点数"
            " WHERE 患者ID=? AND 診療年月=? GROUP BY Ｐコード ORDER BY Ｐコード",
            "SELECT Ｐコード, ページ日, 行, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査"
            " FROM T_月次診療明細 WHERE 患者ID=? AND 診療年月=? ORDER BY ページ日, 行",
            "ROLLBACK",
            "BEGIN IMMEDIATE",
            "UPDATE T_月次診療 SET レセプト発行済=1 WHERE 患者ID=? AND 診療年月=?",
            "COMMIT",
            "SELECT 表示名称, 名称１, 名称２, 郵便番号, 住所１, 住所２, 電話番号, 県番号, 機関コード"
            " FROM T_医療機関マスター LIMIT 1",
            "SELECT (SELECT data_version FROM pragma_data_version), total_changes()",
            "SELECT 患者ID, 氏名 FROM T_患者 WHERE rowid=?",
        };
        for (const char *q : sql) {
            sqlite3_stmt *st = nullptr;
            ok = ok && sqlite3_prepare_v3(m_iryo, q, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) == SQLITE_OK;
            m_st.push_back(st);
            m_columns.push_back(ok ? sqlite3_column_count(st) : 0);
        }
        ok = ok
             && sqlite3_prepare_v3(m_yakuzai, "SELECT ID, 単位, 明細区分 FROM T_薬剤", -1, SQLITE_PREPARE_PERSISTENT,
                                   &m_master, nullptr)
                    == SQLITE_OK;
        if (!ok)
            std::fprintf(stderr, "bare: %s\n", sqlite3_errmsg(m_iryo));
    }
    ~BareDb()
    {
        for (sqlite3_stmt *st : m_st)
            sqlite3_finalize(st);
        sqlite3_finalize(m_master);
        sqlite3_close(m_iryo);
        sqlite3_close(m_yakuzai);
    }

    // The run's patients (the social insurance receipt types), the drug
    // master and the clinic.
    QList<int> patients(int month)
    {
        QList<int> ids;
        sqlite3_stmt *st = m_st[List];
        sqlite3_bind_int(st, 1, month);
        QByteArray types = "[";
        for (const TComboType &t : HokenTypeList)
            if (IsSyahoType(t.Code))
                types += QByteArray::number(t.Code) + ',';
        types.back() = ']';
        sqlite3_bind_text(st, 2, types.constData(), int(types.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            ids << sqlite3_column_int(st, 0);
        sqlite3_reset(st);
        m_values.clear();
        quint64 unused = 0;
        for (sqlite3_stmt *q : {m_master, m_st[Clinic]}) {
            const int columns = sqlite3_column_count(q);
            while (sqlite3_step(q) == SQLITE_ROW)
                takeRow(q, 0, columns, &unused);
            sqlite3_reset(q);
        }
        return ids;
    }

    // What the run keeps of a printed patient to mark him.
    struct Printed {
        int id = 0;
        quint64 state = 0;
        sqlite3_int64 row = 0;  // his row of T_患者, which a new number keeps
        sqlite3_int64 version = -1, changes = -1;
    };

    // The patient's five reads in one read transaction, the printed values
    // hashed as they are read, and the file's stamp.
    bool read(int id, int month, Printed *p)
    {
        m_values.clear();
        m_texts.clear();
        p->id = id;
        bool done = step(m_st[Begin]) && fiveReads(id, month, p);
        sqlite3_stmt *st = m_st[Stamp];
        done = done && sqlite3_step(st) == SQLITE_ROW;
        if (done) {
            p->version = sqlite3_column_int64(st, 0);
            p->changes = sqlite3_column_int64(st, 1);
        }
        sqlite3_reset(st);
        return step(m_st[Rollback]) && done;
    }

    // The issued flags of a file's patients, in one write transaction: a
    // patient read before another write to the file is read again, and one
    // whose sheet would print otherwise now is left unissued and named.
    bool markIssued(const QList<Printed> &printed, int month, QStringList *changed)
    {
        if (printed.isEmpty())
            return true;
        if (!step(m_st[BeginWrite]))
            return false;
        sqlite3_stmt *stamp = m_st[Stamp];
        bool done = sqlite3_step(stamp) == SQLITE_ROW;
        const sqlite3_int64 version = done ? sqlite3_column_int64(stamp, 0) : -1;
        const sqlite3_int64 changes = done ? sqlite3_column_int64(stamp, 1) : -1;
        sqlite3_reset(stamp);
        sqlite3_stmt *st = m_st[Issue];
        for (const Printed &p : printed) {
            bool same = done && p.version == version && p.changes == changes;
            if (done && !same) {
                Printed now;
                m_values.clear();
                m_texts.clear();
                done = fiveReads(p.id, month, &now);
                same = done && now.state == p.state;
            }
            if (done && !same) {
                sqlite3_stmt *name = m_st[Name];
                sqlite3_bind_int64(name, 1, p.row);
                const int rc = sqlite3_step(name);
                changed->append(QString::number(rc == SQLITE_ROW ? sqlite3_column_int(name, 0) : p.id)
                                + QStringLiteral("　")
                                + (rc == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char *>(
                                                                            sqlite3_column_text(name, 1)))
                                                    : QString()));
                sqlite3_reset(name);
                done = rc == SQLITE_ROW || rc == SQLITE_DONE;
            } else if (done) {
                sqlite3_bind_int(st, 1, p.id);
                sqlite3_bind_int(st, 2, month);
                done = step(st);
            }
            if (!done) {
                step(m_st[Rollback]);
                return false;
            }
        }
        return step(m_st[Commit]);
    }

    bool ok = false;

private:
    enum {
        List, Begin, Getuji, Kanja, Diseases, Sums, Details, Rollback, BeginWrite, Issue, Commit, Clinic, Stamp, Name
    };

    // The five reads, each value kept and hashed (the month record's and
    // the patient's printed columns, the diseases, sums and details
    // whole): no row, or a failed read, is false.
    bool fiveReads(int id, int month, Printed *p)
    {
        quint64 h = 0x243F6A8885A308D3ull;
        bool done = true;
        for (int k = Getuji; done && k <= Details; ++k) {
            sqlite3_stmt *st = m_st[k];
            sqlite3_bind_int(st, 1, id);
            if (k != Kanja && k != Diseases)
                sqlite3_bind_int(st, 2, month);
            int rc, rows = 0;
            // The patient's row id comes first, not printed.
            const int first = k == Kanja ? 1 : 0;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                ++rows;
                if (k == Kanja)
                    p->row = sqlite3_column_int64(st, 0);
                takeRow(st, first, m_columns[size_t(k)], &h);
            }
            mix(&h, quint64(rows));
            done = rc == SQLITE_DONE && (rows > 0 || (k != Getuji && k != Kanja));
            sqlite3_reset(st);
        }
        p->state = h;
        return done;
    }
    static void mix(quint64 *h, quint64 v)
    {
        *h = (*h ^ v) * 0x9E3779B97F4A7C15ull;
        *h ^= *h >> 32;
    }
    // The row's values from column first on, each kept as a program keeps
    // it (numbers as numbers, texts as QStrings) and hashed, its type asked
    // once.
    void takeRow(sqlite3_stmt *st, int first, int columns, quint64 *h)
    {
        for (int c = first; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(st, c);
                mix(h, quint64(v));
                m_values.push_back(double(v));
                break;
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(st, c);
                quint64 bits;
                std::memcpy(&bits, &v, sizeof bits);
                mix(h, bits);
                m_values.push_back(v);
                break;
            }
            case SQLITE_NULL:
                mix(h, 0);
                m_values.push_back(0);
                break;
            default: {
                const unsigned char *t = sqlite3_column_text(st, c);
                const int bytes = sqlite3_column_bytes(st, c);
                mix(h, quint64(bytes) << 32);
                for (int i = 0; i < bytes; i += 8) {
                    quint64 word = 0;
                    std::memcpy(&word, t + i, size_t(std::min(8, bytes - i)));
                    mix(h, word);
                }
                m_texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(t), bytes));
            }
            }
        }
    }

    static bool open(const QString &file, sqlite3 **db)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(*db, 5000);
        return sqlite3_exec(*db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    static int collate(void *arg, int na, const void *a, int nb, const void *b)
    {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = static_cast<icu::Collator *>(arg)->compareUTF8(
            icu::StringPiece(static_cast<const char *>(a), na), icu::StringPiece(static_cast<const char *>(b), nb),
            status);
        return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
    }
    static bool step(sqlite3_stmt *st)
    {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    sqlite3 *m_iryo = nullptr;
    sqlite3 *m_yakuzai = nullptr;
    std::unique_ptr<icu::Collator> m_collator;
    std::vector<sqlite3_stmt *> m_st;
    sqlite3_stmt *m_master = nullptr;
    std::vector<double> m_values;
    std::vector<QString> m_texts;
    std::vector<int> m_columns;  // of each statement's result
};

// A page as the bare program paints it: its filled boxes, its rules by pen
// and its texts by font, each with its colour.
struct BarePage {
    std::vector<std::pair<QRectF, QColor>> fills;
    struct Rules {
        QPen pen;
        std::vector<QLineF> lines;
    };
    std::vector<Rules> rules;
    struct Text {
        QPointF pos;
        QString text;
        QRgb color;
    };
    struct FontTexts {
        int font;  // of the bare program's fonts
        std::vector<Text> texts;
    };
    std::vector<FontTexts> texts;
};

// The pages the bare program paints, taken from a first run's page models,
// and the fonts they use.
struct BarePages {
    std::vector<BarePage> pages;
    std::vector<QFont> fonts;
};

// Takes down what a page model draws, painted once at 1 unit a pixel, as
// a page of the bare program: each rule once (alike: the same ends, taken
// either way but for a dashed rule, and the same pen), by pen, and the
// texts by font.
class PageTaker : public QPaintEngine {
public:
    BarePages *out = nullptr;
    BarePage *page = nullptr;
    QSet<QString> seen;

    PageTaker() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            QPointF a = lines[i].p1(), b = lines[i].p2();
            if (m_pen.style() != Qt::DashLine && (b.x() < a.x() || (b.x() == a.x() && b.y() < a.y())))
                std::swap(a, b);
            const QString key = QString::asprintf("%a %a %a %a %a %u %d", a.x(), a.y(), b.x(), b.y(), m_pen.widthF(),
                                                  m_pen.color().rgba(), int(m_pen.style()));
            if (seen.contains(key))
                continue;
            seen.insert(key);
            auto it = std::find_if(page->rules.begin(), page->rules.end(),
                                   [&](const BarePage::Rules &r) { return r.pen == m_pen; });
            if (it == page->rules.end())
                it = page->rules.insert(page->rules.end(), BarePage::Rules{m_pen, {}});
            it->lines.push_back(lines[i]);
        }
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        auto f = std::find(out->fonts.begin(), out->fonts.end(), item.font());
        if (f == out->fonts.end())
            f = out->fonts.insert(out->fonts.end(), item.font());
        const int font = int(f - out->fonts.begin());
        auto it = std::find_if(page->texts.begin(), page->texts.end(),
                               [&](const BarePage::FontTexts &t) { return t.font == font; });
        if (it == page->texts.end())
            it = page->texts.insert(page->texts.end(), BarePage::FontTexts{font, {}});
        it->texts.push_back({p, item.text(), m_pen.color().rgba()});
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            page->fills.emplace_back(rects[i], m_brush.color());
    }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}

private:
    QPen m_pen;
    QBrush m_brush;
};

class PageTakerDevice : public QPaintDevice {
public:
    explicit PageTakerDevice(QSize size) : m_size(size) {}
    PageTaker engine;
    QPaintEngine *paintEngine() const override { return const_cast<PageTaker *>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return int(m_size.width() * 25.4 / 96);
        case PdmHeightMM: return int(m_size.height() * 25.4 / 96);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    QSize m_size;
};

BarePages barePages(const std::vector<ReportPage> &models)
{
    BarePages out;
    for (const ReportPage &model : models) {
        PageTakerDevice device(model.size().toSize() + QSize(1, 1));
        device.engine.out = &out;
        device.engine.page = &out.pages.emplace_back();
        QPainter painter(&device);
        model.paint(painter, 1.0);
    }
    return out;
}

// The bare program's texts, each laid out once per font into glyph runs
// (the glyphs placed from the text's baseline start) and drawn from them.
class BareShapes {
public:
    void setFonts(const std::vector<QFont> &fonts)
    {
        m_fonts = fonts;
        m_runs.assign(fonts.size(), {});
    }
    void draw(QPainter &painter, int font, QPointF pos, const QString &text)
    {
        QHash<QString, QList<QGlyphRun>> &runs = m_runs[size_t(font)];
        auto it = runs.constFind(text);
        if (it == runs.constEnd())
            it = runs.insert(text, shape(m_fonts[size_t(font)], text));
        // Where drawText would start the text: its x in 64ths, cut to zero.
        const QPointF start(qreal(qint64(pos.x() * 64)) / 64, pos.y());
        for (const QGlyphRun &run : *it)
            painter.drawGlyphRun(start, run);
    }

private:
    static QList<QGlyphRun> shape(const QFont &font, const QString &text)
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        QList<QGlyphRun> runs = line.glyphRuns();
        for (QGlyphRun &run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &p : positions)
                p.ry() -= line.ascent();
            run.setPositions(positions);
        }
        return runs;
    }
    std::vector<QFont> m_fonts;
    std::vector<QHash<QString, QList<QGlyphRun>>> m_runs;
};

// One page onto the bare program's painter, set to page units: fills,
// rules pen by pen, texts font by font from their glyph runs, the pen
// changed only for another colour.
void paintBare(QPainter &painter, const BarePage &page, BareShapes &shapes)
{
    for (const auto &[rect, color] : page.fills)
        painter.fillRect(rect, color);
    for (const BarePage::Rules &r : page.rules) {
        painter.setPen(r.pen);
        painter.drawLines(r.lines.data(), int(r.lines.size()));
    }
    QRgb color = 0;
    bool textPen = false;
    for (const BarePage::FontTexts &t : page.texts) {
        for (const BarePage::Text &text : t.texts) {
            if (!textPen || text.color != color) {
                painter.setPen(QColor::fromRgba(text.color));
                color = text.color;
                textPen = true;
            }
            shapes.draw(painter, t.font, text.pos, text.text);
        }
    }
}

// The pages of one patient among the kept pages.
struct BareSheets {
    size_t first = 0;
    int count = 0;
};

// The bare program: each patient read, then his pages painted onto PDF
// writers, a new file every 300 sheets; the patients whose last sheet is in
// a file marked issued after the file is closed.
QStringList bareRun(BareDb &db, const BarePages &pages, BareShapes &shapes, const QHash<int, BareSheets> &sheets,
                    const PageSetup &setup, const QString &dir)
{
    QStringList files;
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    QList<BareDb::Printed> finished;
    QStringList changed;
    int printed = 0;
    bool ok = true;
    const auto endFile = [&] {
        painter.reset();
        writer.reset();
        ok = ok && db.markIssued(finished, Month, &changed);
        finished.clear();
    };
    for (int id : db.patients(Month)) {
        BareDb::Printed read;
        if (!db.read(id, Month, &read))
            return {};
        const BareSheets s = sheets.value(id);
        for (int k = 0; k < s.count; ++k) {
            if (!writer) {
                files << dir + QStringLiteral("/bare-%1.pdf").arg(files.size() + 1);
                writer = std::make_unique<QPdfWriter>(files.last());
                writer->setResolution(1200);
                writer->setTitle(QStringLiteral("bench"));
                writer->setCreator(QStringLiteral("Orvane"));
                writer->setPageLayout(setup.pageLayout());
                painter = std::make_unique<QPainter>(writer.get());
                const qreal scale = writer->resolution() / PageSetup::UnitsPerInch;
                painter->scale(scale, scale);
                painter->setRenderHint(QPainter::Antialiasing, true);
                painter->setRenderHint(QPainter::TextAntialiasing, true);
            } else {
                writer->newPage();
            }
            paintBare(*painter, pages.pages[s.first + k], shapes);
            if (k + 1 == s.count)
                finished.append(read);
            if (++printed % ReceiptSheetsPerJob() == 0)
                endFile();
        }
    }
    if (writer)
        endFile();
    if (!ok)
        std::fprintf(stderr, "bare: the issued flags were not written\n");
    if (!changed.isEmpty()) // nothing else writes the file during the run
        std::fprintf(stderr, "bare: months changed while printed: %s\n", qPrintable(changed.join(QLatin1Char(' '))));
    return ok && changed.isEmpty() ? files : QStringList();
}

// Which kept pages are whose: the run's patients in its order, each split
// into its sheets as the run splits it.
QHash<int, BareSheets> sheetsOfPatients()
{
    TReceiptMaster master;
    const QList<int> ids = runPatients(&master);
    const int mode = runChoice().PrintMode;
    TReceiptReader reader(TDM1::DBIryo());
    QHash<int, BareSheets> sheets;
    size_t first = 0;
    for (int id : ids) {
        TReceiptData data;
        reader.Read(id, Month, mode, &data);
        const int count = TReceiptSplit(data, master, mode).SheetCount();
        sheets.insert(id, {first, count});
        first += count;
    }
    return sheets;
}

QString pdfText(const QStringList &files)
{
    QString all;
    for (const QString &f : files) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f, QStringLiteral("-")});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            return QString();
        all += QString::fromUtf8(p.readAllStandardOutput());
    }
    return all;
}

qint64 bytesOf(const QStringList &files)
{
    qint64 total = 0;
    for (const QString &f : files)
        total += QFileInfo(f).size();
    return total;
}

double timed(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e9;
}

double minOf(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void removeAll(const QStringList &files)
{
    for (const QString &f : files)
        QFile::remove(f);
}

// Where the project's time goes besides painting: the patients read and
// split into sheets, and the sheets built into page models (not painted).
std::pair<double, double> engineTimes()
{
    TReceiptMaster master;
    const QList<int> ids = runPatients(&master);
    const TReceiptChoice choice = runChoice();
    TMainReceiptRules rules;
    TReceiptSheet sheet(rules);
    std::vector<std::unique_ptr<TReceiptSplit>> splits;
    const double readSec = timed([&] {
        TReceiptReader reader(TDM1::DBIryo());
        for (int id : ids) {
            TReceiptData data;
            reader.Read(id, Month, choice.PrintMode, &data);
            splits.push_back(std::make_unique<TReceiptSplit>(data, master, choice.PrintMode));
        }
    });
    const double buildSec = timed([&] {
        for (const auto &split : splits)
            for (int k = 1; k <= split->SheetCount(); ++k)
                (void)sheet.BuildSheet(*split, TReceiptPaper::Plain, k);
    });
    return {readSec, buildSec};
}

// A generated month and what the bare program needs of it: the pages of a
// first project run, which of them are whose, and its own connections.
struct Sides {
    QTemporaryDir tmp;
    std::vector<ReportPage> pages;
    QStringList projectFiles;
    PageSetup setup;
    QHash<int, BareSheets> sheets;
    BarePages barePages;
    BareShapes shapes;
    std::unique_ptr<BareDb> bareDb;

    bool prepare(int n)
    {
        if (!setUp(tmp, n))
            return false;
        SetPrintedPageObserver([this](const ReportPage &p) { pages.push_back(p); });
        projectFiles = printRun();
        SetPrintedPageObserver(nullptr);
        if (projectFiles.isEmpty()) {
            std::fprintf(stderr, "the receipt run printed nothing\n");
            return false;
        }
        setup = TReceiptSheet(TMainReceiptRules()).layout().page;
        sheets = sheetsOfPatients();
        barePages = ::barePages(pages);
        shapes.setFonts(barePages.fonts);
        bareDb = std::make_unique<BareDb>(tmp.path());
        return bareDb->ok;
    }
    QStringList bareRun() { return ::bareRun(*bareDb, barePages, shapes, sheets, setup, tmp.path()); }
};

int compare(int n, int rounds)
{
    Sides sides;
    if (!sides.prepare(n))
        return 1;
    const std::vector<ReportPage> &pages = sides.pages;
    QStringList &projectFiles = sides.projectFiles;

    std::vector<double> project, bare, ratios;
    QStringList bareFiles;
    const auto runProject = [&] {
        removeAll(projectFiles);
        project.push_back(timed([&] { projectFiles = printRun(); }));
    };
    const auto runBare = [&] {
        removeAll(bareFiles);
        bare.push_back(timed([&] { bareFiles = sides.bareRun(); }));
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            runProject();
            runBare();
        } else {
            runBare();
            runProject();
        }
        ratios.push_back(project.back() / bare.back());
        std::fprintf(stderr, "round %d done\n", round + 1);
    }
    const auto [readSec, buildSec] = engineTimes();
    const QString text = pdfText(projectFiles);
    const bool same = !text.isEmpty() && text == pdfText(bareFiles) && projectFiles.size() == bareFiles.size();

    std::printf("N=%d patient-months, %d sheets in %d jobs, %d alternating rounds\n", n, int(pages.size()),
                int(projectFiles.size()), rounds);
    std::printf("  receipt run to PDF  project median %6.3f s (%.3f .. %.3f) | bare median %6.3f s (%.3f .. %.3f)\n",
                medianOf(project), minOf(project), maxOf(project), medianOf(bare), minOf(bare), maxOf(bare));
    std::printf("  ratio of the rounds median %.2fx (%.2f .. %.2f); ratio of the medians %.2fx; of the minima %.2fx"
                "  (goal <= 1.15x)\n",
                medianOf(ratios), minOf(ratios), maxOf(ratios), medianOf(project) / medianOf(bare),
                minOf(project) / minOf(bare));
    std::printf("  of the project's run: reading and splitting %.3f s, building the sheets %.3f s\n", readSec, buildSec);
    std::printf("  PDF text identical: %s (files %lld bytes | bare %lld bytes)\n", same ? "yes" : "NO",
                bytesOf(projectFiles), bytesOf(bareFiles));
    return same ? 0 : 2;
}

int memory(int n)
{
    QTemporaryDir tmp;
    if (!setUp(tmp, n))
        return 1;
    const long before = peakKb();
    int sheets = 0;
    SetPrintedPageObserver([&sheets](const ReportPage &) { ++sheets; });
    const QStringList files = printRun();
    SetPrintedPageObserver(nullptr);
    std::printf("N=%d patient-months, %d sheets: peak memory %.1f MB before the run, %.1f MB after it\n", n, sheets,
                before / 1024.0, peakKb() / 1024.0);
    return files.isEmpty() ? 1 : 0;
}

int runChild(const char *self, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QString::fromLocal8Bit(self), args);
    p.waitForFinished(-1);
    return p.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2) {
        int rc = 0;
        for (const char *n : {"260", "1000"})
            rc = qMax(rc, runChild(argv[0], {QString::fromLatin1(n), QStringLiteral("5")}));
        for (const char *n : {"250", "1000"})
            runChild(argv[0], {QStringLiteral("--memory"), QString::fromLatin1(n)});
        return rc;
    }
    QApplication app(argc, argv);
    if (QByteArray(argv[1]) == "--engine") {
        // The engine alone, for profiling.
        QTemporaryDir tmp;
        const int n = argc >= 3 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 1000;
        if (!setUp(tmp, n))
            return 1;
        const auto [readSec, buildSec] = engineTimes();
        std::printf("N=%d patient-months: reading and splitting %.3f s, building the sheets %.3f s\n", n, readSec,
                    buildSec);
        return 0;
    }
    if (QByteArray(argv[1]) == "--project" || QByteArray(argv[1]) == "--bare") {
        // One side alone, run R times after a first run, for profiling.
        const int n = argc >= 3 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 260;
        const int rounds = argc >= 4 ? qMax(1, QString::fromLocal8Bit(argv[3]).toInt()) : 5;
        Sides sides;
        if (!sides.prepare(n))
            return 1;
        const bool project = QByteArray(argv[1]) == "--project";
        QStringList files = sides.projectFiles;
        // The bare side's first run too, outside the timed ones: each side
        // is counted with what it keeps from a first run (its texts' glyph
        // runs), as in the alternating rounds.
        if (!project) {
            files = sides.bareRun();
            removeAll(files);
        }
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) {
            removeAll(files);
            times.push_back(timed(
                [&] { files = project ? printRun() : sides.bareRun(); }));
        }
        std::printf("%s alone, %d sheets: median %.3f s (%.3f .. %.3f)\n", project ? "project" : "bare",
                    int(sides.pages.size()), medianOf(times), minOf(times), maxOf(times));
        return 0;
    }
    if (QByteArray(argv[1]) == "--memory")
        return memory(argc >= 3 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 1000);
    const int n = qMax(1, QString::fromLocal8Bit(argv[1]).toInt());
    return compare(n, argc >= 3 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5);
}
