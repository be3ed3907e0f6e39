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
// receipt prints, each value hashed into a 64-bit state as it is read and
// kept in the patient's record, its type asked once, and the file's
// data_version and total_changes; the issued flags of a file's patients in
// one write transaction after the file is closed, each set where nothing
// was written to the file since its patient was read, or else where his
// five reads taken again hash the same). It builds each sheet itself from
// the record: the patient split into sheets and the texts written by the
// receipt's rules (era dates, number boxes, section rows, the remark
// column), each text placed in its box from the form's measures over a
// blank form (labels, captions and rules) taken down once before the run.
// It paints straight onto a QPdfWriter, a new file every 300 sheets, with
// no engine, no page model and not through the report layer's painter:
// each rule once, the rules of one pen in one call, the texts by font,
// each distinct text of a font measured once and laid out once into glyph
// runs and drawn from them (kept from run to run, as the report layer
// keeps its own).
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
//   bench_receipt --check N       the texts of every page of both sides, where
//                                 they stand and in which font, and their
//                                 rules, compared
#include "core/AppPaths.h"
#include "core/CodeTables.h"
#include "core/DataBase1.h"
#include "core/Printers.h"
#include "core/Gengou.h"
#include "core/IryoKikan.h"
#include "core/UnitShare.h"
#include "core/report/PrintJob.h"
#include "daily/SinryoCalc.h"
#include "prints/ReceiptGeometry.h"
#include "prints/ReceiptIssued.h"
#include "prints/ReceiptSheet.h"
#include "prints/ReceiptText.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"
#include "prints/ui/RepSinryoNyuinGai.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetricsF>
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
#include <array>
#include <cmath>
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
    // master (the first row of each ID, its unit trimmed) and the clinic.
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
        master.clear();
        while (sqlite3_step(m_master) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(m_master, 0);
            if (!master.contains(id))
                master.insert(id, {text(m_master, 1).trimmed(), sqlite3_column_int(m_master, 2)});
        }
        sqlite3_reset(m_master);
        sqlite3_stmt *c = m_st[Clinic];
        m_hasClinic = sqlite3_step(c) == SQLITE_ROW;
        if (m_hasClinic) {
            TIryoKikan &k = m_clinic;
            QString *fields[] = {&k.表示名称, &k.名称１, &k.名称２, &k.郵便番号, &k.住所１, &k.住所２, &k.電話番号,
                                 &k.県番号, &k.機関コード};
            for (int i = 0; i < 9; ++i)
                *fields[i] = text(c, i);
        }
        sqlite3_reset(c);
        return ids;
    }

    // What the run keeps of a printed patient to mark him.
    struct Printed {
        int id = 0;
        quint64 state = 0;
        sqlite3_int64 row = 0;  // his row of T_患者, which a new number keeps
        sqlite3_int64 version = -1, changes = -1;
    };

    // The patient's five reads in one read transaction into the patient's
    // record, the printed values hashed as they are read, and the file's
    // stamp.
    bool read(int id, int month, Printed *p, TReceiptData *d)
    {
        p->id = id;
        bool done = step(m_st[Begin]) && fiveReads(id, month, p, d);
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
                TReceiptData again;
                done = fiveReads(p.id, month, &now, &again);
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
    TReceiptMaster master;  // read with the patients

private:
    enum {
        List, Begin, Getuji, Kanja, Diseases, Sums, Details, Rollback, BeginWrite, Issue, Commit, Clinic, Stamp, Name
    };

    // The five reads, each value hashed and kept in the patient's record
    // (the month record's and the patient's printed columns by name, the
    // diseases the month lists, the sums, the details in their printed
    // order): no row, or a failed read, is false.
    bool fiveReads(int id, int month, Printed *p, TReceiptData *d)
    {
        *d = TReceiptData();
        d->KanjaID = id;
        d->Month = month;
        d->PrintMode = runChoice().PrintMode;
        std::vector<TPlacedDetail> details;
        int shohou = 0;
        quint64 h = 0x243F6A8885A308D3ull;
        bool done = true;
        for (int k = Getuji; done && k <= Details; ++k) {
            sqlite3_stmt *st = m_st[k];
            sqlite3_bind_int(st, 1, id);
            if (k != Kanja && k != Diseases)
                sqlite3_bind_int(st, 2, month);
            int rc, rows = 0;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                ++rows;
                switch (k) {
                case Getuji:
                    takeRow(st, 0, m_columns[size_t(k)], &h);
                    for (size_t c = 0; c < m_row.size(); ++c)
                        d->Getuji.insert(m_sheet.MonthColumns[qsizetype(c)], m_row[c]);
                    break;
                case Kanja:
                    // The patient's row id comes first, not printed.
                    d->KanjaRow = p->row = sqlite3_column_int64(st, 0);
                    takeRow(st, 1, m_columns[size_t(k)], &h);
                    for (size_t c = 0; c < m_row.size(); ++c)
                        d->Kanja.insert(m_sheet.PatientColumns[qsizetype(c)], m_row[c]);
                    break;
                case Diseases: {
                    TReceiptDisease s;
                    s.Row = int(intAt(st, 0, &h));
                    s.Name = textAt(st, 1, &h);
                    s.Start = ReceiptStoredDate(variantAt(st, 2, &h));
                    s.Outcome = int(intAt(st, 3, &h));
                    s.OutcomeDate = ReceiptStoredDate(variantAt(st, 4, &h));
                    if (m_rules.ListsDisease(s, month)) {
                        d->DeathInMonth = d->DeathInMonth || s.Outcome == 3;
                        d->Diseases.push_back(std::move(s));
                    }
                    break;
                }
                case Sums:
                    takeRow(st, 0, m_columns[size_t(k)], &h);
                    d->Sums.push_back({m_row[0].toInt(), m_row[1], m_row[2], m_row[3].toLongLong()});
                    break;
                case Details: {
                    TPlacedDetail r;
                    TPrintedDetail &x = r.Detail;
                    const bool codeText = sqlite3_column_type(st, 0) == SQLITE_TEXT;
                    x.NoCode = sqlite3_column_type(st, 0) == SQLITE_NULL;
                    x.Code = int(intAt(st, 0, &h));
                    r.PageDay = int(intAt(st, 1, &h));
                    r.Row = int(intAt(st, 2, &h));
                    x.IjiID = intAt(st, 3, &h);
                    x.Keisan = int(intAt(st, 4, &h));
                    x.Name = textAt(st, 5, &h);
                    x.Quantity = doubleAt(st, 6, &h);
                    x.Count = int(intAt(st, 7, &h));
                    x.Points = int(intAt(st, 8, &h));
                    x.SetKensa = int(intAt(st, 9, &h));
                    // The order of the code's group: its text's first two
                    // characters.
                    QString group;
                    if (codeText) {
                        group = text(st, 0);
                    } else if (!x.NoCode) {
                        QChar lead[2];
                        qsizetype n = 0;
                        qint64 v = x.Code;
                        if (v < 0) {
                            lead[n++] = QLatin1Char('-');
                            v = -v;
                        }
                        char digits[20];
                        int len = 0;
                        do {
                            digits[len++] = char('0' + v % 10);
                            v /= 10;
                        } while (v);
                        while (n < 2 && len > 0)
                            lead[n++] = QLatin1Char(digits[--len]);
                        group = QString(lead, n);
                    }
                    r.Group = PrintedDetailGroup(group, x.NoCode);
                    if (SinryoCalc::FoldSinryoCode(x.Code) == 2520 && x.Keisan != 2)
                        ++shohou;
                    details.push_back(std::move(r));
                    break;
                }
                }
            }
            mix(&h, quint64(rows));
            done = rc == SQLITE_DONE && (rows > 0 || (k != Getuji && k != Kanja));
            sqlite3_reset(st);
        }
        SortAsPrinted(&details);
        d->Details.reserve(details.size());
        for (TPlacedDetail &r : details)
            d->Details.push_back(std::move(r.Detail));
        d->MultiShohou = shohou >= 2;
        d->Flags = ReadPayerFlags(d->Kanja);
        d->HasClinic = m_hasClinic;
        if (m_hasClinic)
            d->Clinic = m_clinic;
        p->state = h;
        return done;
    }
    static void mix(quint64 *h, quint64 v)
    {
        *h = (*h ^ v) * 0x9E3779B97F4A7C15ull;
        *h ^= *h >> 32;
    }
    // A value as a number, a real or a text, hashed as takeRow hashes it.
    static qint64 intAt(sqlite3_stmt *st, int c, quint64 *h)
    {
        const int type = sqlite3_column_type(st, c);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(st, c);
            mix(h, quint64(v));
            return v;
        }
        hashOther(st, c, type, h);
        return type == SQLITE_FLOAT ? qint64(sqlite3_column_double(st, c)) : sqlite3_column_int64(st, c);
    }
    static double doubleAt(sqlite3_stmt *st, int c, quint64 *h)
    {
        const int type = sqlite3_column_type(st, c);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(st, c);
            mix(h, quint64(v));
            return double(v);
        }
        hashOther(st, c, type, h);
        return sqlite3_column_double(st, c);
    }
    // A text; NULL a null text.
    static QString textAt(sqlite3_stmt *st, int c, quint64 *h)
    {
        const int type = sqlite3_column_type(st, c);
        if (type == SQLITE_NULL) {
            mix(h, 0);
            return QString();
        }
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(st, c);
            mix(h, quint64(v));
            return QString::number(v);
        }
        hashOther(st, c, type, h);
        return text(st, c);
    }
    // A value as takeRow keeps it.
    static QVariant variantAt(sqlite3_stmt *st, int c, quint64 *h)
    {
        const int type = sqlite3_column_type(st, c);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(st, c);
            mix(h, quint64(v));
            return QVariant(qlonglong(v));
        }
        hashOther(st, c, type, h);
        if (type == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(st, c));
        if (type == SQLITE_NULL)
            return QVariant(QMetaType::fromType<QString>());
        return QVariant(text(st, c));
    }
    // A value not an integer: a real's bits, 0 for NULL, a text's bytes.
    static void hashOther(sqlite3_stmt *st, int c, int type, quint64 *h)
    {
        if (type == SQLITE_FLOAT) {
            const double v = sqlite3_column_double(st, c);
            quint64 bits;
            std::memcpy(&bits, &v, sizeof bits);
            mix(h, bits);
        } else if (type == SQLITE_NULL) {
            mix(h, 0);
        } else {
            const unsigned char *t = sqlite3_column_text(st, c);
            const int bytes = sqlite3_column_bytes(st, c);
            mix(h, quint64(bytes) << 32);
            for (int i = 0; i < bytes; i += 8) {
                quint64 word = 0;
                std::memcpy(&word, t + i, size_t(std::min(8, bytes - i)));
                mix(h, word);
            }
        }
    }
    static QString text(sqlite3_stmt *st, int c)
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
    }
    // The row's values from column first on, each hashed and kept as a
    // program keeps it (integers and reals as numbers, texts as QStrings,
    // NULL as a null text), its type asked once.
    void takeRow(sqlite3_stmt *st, int first, int columns, quint64 *h)
    {
        m_row.clear();
        for (int c = first; c < columns; ++c)
            m_row.push_back(variantAt(st, c, h));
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
    std::vector<QVariant> m_row;  // the values of the row last read
    std::vector<int> m_columns;   // of each statement's result
    const TGetujiSheet &m_sheet = GetujiSheet(TGetujiSheetKind::Receipt);
    const TMainReceiptRules m_rules;
    TIryoKikan m_clinic;
    bool m_hasClinic = false;
};

// The bare program's fonts: the receipt's two faces at a pixel size, bold,
// italic and width, as the receipt sets them (unhinted outlines). Each
// distinct text of a font is measured once and laid out once into glyph
// runs (the glyphs placed from the text's baseline start), kept from sheet
// to sheet and from run to run.
class BareFonts {
public:
    // The font of these properties, made on its first use.
    int font(bool gothic, int size, bool bold = false, bool italic = false, int stretch = 100)
    {
        const quint64 key = quint64(gothic) | quint64(size) << 1 | quint64(bold) << 16 | quint64(italic) << 17
                            | quint64(stretch) << 20;
        auto it = m_keys.constFind(key);
        if (it != m_keys.constEnd())
            return *it;
        QFont f(gothic ? QStringLiteral("IPAGothic") : QStringLiteral("IPAMincho"));
        f.setPixelSize(size);
        f.setBold(bold);
        f.setItalic(italic);
        if (stretch != 100)
            f.setStretch(stretch);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setStyleStrategy(QFont::PreferOutline);
        const int i = add(f);
        m_keys.insert(key, i);
        return i;
    }
    // A font given whole (the blank form's).
    int add(const QFont &f)
    {
        for (size_t i = 0; i < m_fonts.size(); ++i)
            if (m_fonts[i]->font == f)
                return int(i);
        m_fonts.push_back(std::make_unique<Font>(f));
        return int(m_fonts.size() - 1);
    }
    const QFont &qfont(int font) const { return m_fonts[size_t(font)]->font; }
    qreal height(int font) const { return m_fonts[size_t(font)]->height; }
    qreal ascent(int font) const { return m_fonts[size_t(font)]->ascent; }
    qreal advance(int font, const QString &text)
    {
        Shaped &s = shaped(font, text);
        if (s.advance < 0)
            s.advance = m_fonts[size_t(font)]->metrics.horizontalAdvance(text);
        return s.advance;
    }
    void draw(QPainter &painter, int font, QPointF pos, const QString &text)
    {
        Shaped &s = shaped(font, text);
        if (!s.laidOut) {
            s.runs = layOut(m_fonts[size_t(font)]->font, text);
            s.laidOut = true;
        }
        // Where drawText would start the text: its x in 64ths, cut to zero.
        const QPointF start(qreal(qint64(pos.x() * 64)) / 64, pos.y());
        for (const QGlyphRun &run : s.runs)
            painter.drawGlyphRun(start, run);
    }

private:
    struct Shaped {
        qreal advance = -1;
        bool laidOut = false;
        QList<QGlyphRun> runs;
    };
    struct Font {
        explicit Font(const QFont &f) : font(f), metrics(f), height(metrics.height()), ascent(metrics.ascent()) {}
        QFont font;
        QFontMetricsF metrics;
        qreal height, ascent;
        QHash<QString, Shaped> texts;
    };
    Shaped &shaped(int font, const QString &text)
    {
        QHash<QString, Shaped> &texts = m_fonts[size_t(font)]->texts;
        auto it = texts.find(text);
        if (it == texts.end())
            it = texts.insert(text, Shaped());
        return *it;
    }
    static QList<QGlyphRun> layOut(const QFont &font, const QString &text)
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
    std::vector<std::unique_ptr<Font>> m_fonts;
    QHash<quint64, int> m_keys;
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

// Takes down what a page model draws, painted once at 1 unit a pixel, as
// a page of the bare program: each rule once (alike: the same ends, taken
// either way but for a dashed rule, and the same pen), by pen, and the
// texts by font.
class PageTaker : public QPaintEngine {
public:
    BareFonts *fonts = nullptr;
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
        const int font = fonts->add(item.font());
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

// A page model taken down.
BarePage takeDown(const ReportPage &model, BareFonts &fonts)
{
    BarePage out;
    PageTakerDevice device(model.size().toSize() + QSize(1, 1));
    device.engine.fonts = &fonts;
    device.engine.page = &out;
    QPainter painter(&device);
    model.paint(painter, 1.0);
    return out;
}

// The blank form the bare program prints every sheet on, as a careful
// program builds it once: the form's labels, captions, rules and frames,
// which no patient changes, in black. It is taken down once, before the
// run, from the receipt form as it prints on preview paper, where the form
// is green and what a patient fills in black: the green is kept.
BarePage blankForm(const ReportPage &preview, BareFonts &fonts)
{
    BarePage page = takeDown(preview, fonts);
    const QRgb design = TReceiptSheet::DesignColor().rgba();
    BarePage blank;
    for (BarePage::Rules &r : page.rules)
        if (r.pen.color().rgba() == design) {
            r.pen.setColor(Qt::black);
            blank.rules.push_back(std::move(r));
        }
    for (BarePage::FontTexts &t : page.texts) {
        BarePage::FontTexts kept{t.font, {}};
        for (BarePage::Text &x : t.texts)
            if (x.color == design)
                kept.texts.push_back({x.pos, x.text, QColor(Qt::black).rgba()});
        if (!kept.texts.empty())
            blank.texts.push_back(std::move(kept));
    }
    return blank;
}

// What a sheet prints over the blank form: its texts by font and its
// dotted lines.
struct BareSheet {
    std::vector<std::vector<std::pair<QPointF, QString>>> texts;  // by font
    std::vector<QLineF> dots;
    void clear()
    {
        for (auto &t : texts)
            t.clear();
        dots.clear();
    }
};

// The bare program's receipt: a patient's values written into the boxes of
// the form, each box placed from the form's measures. The texts are the
// receipt's rules (era dates, numbers, the section rows and the remark
// column as TReceiptSplit splits it); the bare program places them itself.
class BareReceipt {
public:
    explicit BareReceipt(BareFonts &fonts) : m_fonts(fonts)
    {
        using namespace ReceiptGeometry;
        const qreal x0 = MarginLeft + Form.left(), y0 = MarginTop + Form.top();
        const qreal header = y0 + BandMark, hoken = header + BandTop, name = hoken + BandHoken,
                    syobyo = name + BandName, middle = syobyo + BandSyobyo, syukei = middle + BandMiddle,
                    genbaku = syukei + BandSyukei + BandEnd1;
        const auto at = [x0](const QRectF &r, qreal top) { return r.translated(x0, top); };
        const int m13 = fonts.font(false, FontData), m11 = fonts.font(false, FontRow), m14 = fonts.font(false, FontDigit);
        m_year = {at(Year, header), m13, H::Center};
        m_month = {at(ReceiptGeometry::Month, header), m13, H::Center};
        m_kenCode = {at(KenCode, header), fonts.font(false, FontRow, true), H::Center};
        m_kenCode.mt = 1;
        m_ikaCode = {at(IkaCode, header), fonts.font(false, FontRow, true, true), H::Center};
        m_ikaCode.mt = 1;
        for (int i = 0; i < 3; ++i) {
            Box &b = m_ika[size_t(i)];
            b = {at(QRectF(IkaBoxLeft + i * IkaBoxWidth, 0, IkaBoxWidth, BandTop), header), fonts.font(true, FontLabel),
                 H::Center};
            b.ml = b.mr = kSolid;
            b.fit = Fit::Shrink;
            b.gothic = true;
            b.size = FontLabel;
        }
        const auto digitRow = [&](std::vector<Box> *boxes, int count, qreal left, qreal top) {
            for (int i = 0; i < count; ++i)
                boxes->push_back({at(QRectF(left + HokenCaptionWidth + i * HokenDigitWidth, top, HokenDigitWidth, HokenRow),
                                     hoken),
                                  m14, H::Center});
        };
        const qreal jukyu = HokenCaptionWidth + 8 * HokenDigitWidth;
        digitRow(&m_sFutan, 8, 0, 0);
        digitRow(&m_sJukyu, 7, jukyu, 0);
        digitRow(&m_futan1, 8, 0, HokenRow);
        digitRow(&m_jukyu1, 7, jukyu, HokenRow);
        digitRow(&m_futan2, 8, 0, 2 * HokenRow);
        digitRow(&m_jukyu2, 7, jukyu, 2 * HokenRow);
        const qreal insurer = HokenRight + HokenRightCaption;
        for (int i = 0; i < 8; ++i)
            m_insurer.push_back({at(QRectF(insurer + i * InsurerDigitWidth, 0, InsurerDigitWidth, HokenRow), hoken), m14,
                                 H::Center});
        m_wariai = {at(QRectF(insurer + 8 * InsurerDigitWidth, 0, WariaiWidth, HokenRow), hoken), m13, H::Center};
        m_kigo = {at(Kigo, hoken), m14, H::Left};

        m_name = {at(Name, name), fonts.font(false, FontName), H::Left};
        m_name.ml = kSolid - (Name.left() - NameStrip.right());
        m_sex = {at(Sex, name), m13, H::Center};
        m_birth = {at(BirthDay, name), m13, H::Right};
        m_syokumu = {at(Syokumu, name), fonts.font(false, FontLabel), H::Left};
        m_syokumu.ml = kThin;
        m_syokumu.mr = kSolid;
        m_syokumu.fit = Fit::Shrink;
        m_syokumu.size = FontLabel;
        m_tokki = {at(Tokki, name), m13, H::Left, V::Top};
        m_clinic = {at(IryoKikanName, name), m11, H::Left, V::Top};
        m_clinic.ml = kSolid - (IryoKikanName.left() - ClinicStrip.right());
        m_clinic.wrap = true;
        m_zenko = {at(Zenko, name), m13, H::Center};

        // The disease band's five rows 1 mm inside the band's rules, evenly
        // apart.
        const qreal rowText = fonts.height(m11);
        const qreal step = (BandSyobyo - 2 * kSolid - rowText) / 4;
        for (int i = 0; i < 5; ++i) {
            const qreal y = kSolid + i * step;
            Box n{at(QRectF(SyobyoNameLeft, y, SyobyoNameWidth, rowText), syobyo), m11, H::Left};
            n.ml = n.mr = kSolid;
            n.fit = Fit::Condense;
            n.size = FontRow;
            Box s{at(QRectF(StartLeft, y, StartWidth, rowText), syobyo), m11, H::Left};
            s.ml = s.mr = kSolid;
            Box o{at(QRectF(TenkiLeft, y, TenkiWidth, rowText), syobyo), m11, H::Left};
            o.ml = o.mr = kSolid;
            m_diseases[size_t(i)] = {n, s, o};
        }
        for (int i = 0; i < 3; ++i)
            m_days[size_t(i)] = {at(QRectF(NisuLeft + NisuCaptionWidth, i * NisuRow, NisuValueWidth, NisuRow), syobyo),
                                 m13, H::Right};

        // The section rows: each block's rows evenly between the solid rule
        // over the block and the thin one closing it.
        qreal blockTop = 0;
        for (const TReceiptSection &sec : ReceiptSections()) {
            const int rows = int(sec.Codes.size());
            const bool last = sec.Section == 80;
            const qreal height = SectionBlockHeight(sec.Section, rows);
            const qreal cell = height / rows;
            const qreal blockHeight = last ? SectionArea.height() - blockTop : height;
            const int size = rows == 2 ? FontTwoRows : FontRow;
            const int font = fonts.font(false, size);
            const qreal room = std::min(blockHeight, height);
            const bool bandUnder = last && blockHeight <= height + 0.01;
            const qreal over = kSolid - kNone;
            const qreal under = (bandUnder ? kSolid : kThin) - kNone;
            const qreal ink = RowInk * size;
            const qreal gap = (room - rows * ink - over - under) / (rows + 1);
            for (int row = 0; row < rows; ++row) {
                const qreal inkCentre = over + gap + ink / 2 + row * (ink + gap);
                const qreal shift = inkCentre + RowInkRise * size - (row + 0.5) * cell;
                const qreal top = shift > 0 ? 2 * std::abs(shift) : 0, bottom = shift > 0 ? 0 : 2 * std::abs(shift);
                const qreal y = middle + blockTop + row * cell;
                const auto box = [&](const QRectF &r, qreal mr = 0) {
                    Box b{QRectF(x0 + SectionStrip + r.left(), y, r.width(), cell), font, H::Right};
                    b.mt = top;
                    b.mb = bottom;
                    b.mr = mr;
                    return b;
                };
                m_sectionRows.push_back({box(RowTanka), box(RowCount), box(RowGokei, RowGokeiMargin)});
            }
            blockTop += height;
        }

        // The remark column's 35 rows, so far inside the frame that the
        // first and last keep 1 mm from its rules.
        const qreal rx = x0 + RemarkArea.left(), full = RemarkArea.height(), width = RemarkArea.width();
        const qreal inset = qMax<qreal>(0, (kSolid - (full / RemarkRows - rowText) / 2) / (1 - 1.0 / RemarkRows));
        const qreal h = (full - 2 * inset) / RemarkRows;
        const int remarkFont = fonts.font(false, FontRow);  // the remark column's lines
        for (int r = 0; r < RemarkRows; ++r) {
            const qreal y = middle + inset + r * h;
            Remark m;
            m.syobyo = {QRectF(rx + RemarkCode, y, RemarkSyobyoName, h), m11, H::Left};
            m.syobyo.ml = kSolid;
            m.syobyo.fit = Fit::Condense;
            m.syobyo.size = FontRow;
            m.syobyoWide = m.syobyo;
            m.syobyoWide.r.setWidth(RemarkSyobyoName + RemarkSyobyoDate);
            m.date = {QRectF(rx + RemarkCode + RemarkSyobyoName, y, RemarkSyobyoDate, h), m11, H::Right};
            m.outcome = {QRectF(rx + width - RemarkSyobyoTenki, y, RemarkSyobyoTenki, h), m11, H::Right};
            m.outcome.mr = kSolid;
            m.code = {QRectF(rx, y, RemarkCode, h), m11, H::Center};
            m.text = {QRectF(rx + RemarkCode, y, RemarkName, h), remarkFont, H::Left};
            m.text.ml = RemarkName - ReceiptRemarkTextRoom();
            m.text.fit = Fit::Condense;
            m.text.size = FontRow;
            m.total = {QRectF(rx + width - RemarkGokei, y, RemarkGokei, h), m11, H::Right};
            m.total.mr = RemarkGokeiMargin;
            m.dots = QLineF(rx, y + h / 2, rx + width, y + h / 2);
            m_remarks.push_back(m);
        }

        const auto totalsRow = [&](qreal left, qreal width) {
            std::array<Box, 3> b;
            for (int i = 0; i < 3; ++i) {
                b[size_t(i)] = {at(QRectF(left, SyukeiHead + i * SyukeiRow, width, SyukeiRow), syukei), m14, H::Right};
                b[size_t(i)].mr = ValueMargin;
            }
            return b;
        };
        m_seikyu = totalsRow(SeikyuLeft, SeikyuWidth);
        m_yakuzai = totalsRow(YakuzaiLeft, YakuzaiWidth);
        m_itibu = totalsRow(ItibuLeft, ItibuWidth);
        m_genbaku = {at(Genbaku, genbaku), m13, H::Center, V::Bottom};
        for (int i = 0; i < 4; ++i)
            m_circle[size_t(i)] = {at(QRectF(SonotaLeft + 4 + i * SonotaMarkWidth, SonotaMarkTop, SonotaMarkWidth,
                                             SonotaMarkHeight),
                                      syukei),
                                   fonts.font(false, FontCircle), H::Center};
    }

    // Sheet k of a split patient over the blank form. False where the
    // patient's receipt is not a social insurance one (the blank form is
    // that receipt's, with the marks of other expenses and without the
    // national mark).
    bool build(const TReceiptSplit &split, int sheetNo, BareSheet *out)
    {
        m_out = out;
        out->clear();
        const TReceiptData &d = split.data();
        const TReceiptMarks marks = m_rules.Marks(d);
        if (marks.Kokuho || !marks.OtherExpense)
            return false;
        const bool first = sheetNo <= 1;
        const bool values = first && split.PrintMode() != 3;

        const TWarekiStr era = WarekiNengetuStr(d.Month);
        put(m_year, era.Year);
        put(m_month, era.Month);
        if (d.HasClinic) {
            put(m_kenCode, d.Clinic.県番号);
            put(m_ikaCode, d.Clinic.機関コード);
        }
        const std::array<QString, 3> header = m_rules.HeaderBoxes(d);
        for (size_t i = 0; i < 3; ++i)
            put(m_ika[i], header[i]);
        const auto digits = [this](const std::vector<Box> &boxes, const QStringList &texts) {
            for (qsizetype i = 0; i < texts.size() && size_t(i) < boxes.size(); ++i)
                put(boxes[size_t(i)], texts[i]);
        };
        digits(m_sFutan, m_rules.NumberBoxes(d.kanjaText(QStringLiteral("市町村負担番号")), 8));
        digits(m_sJukyu, m_rules.NumberBoxes(d.kanjaText(QStringLiteral("市町村受給番号")), 7));
        const TReceiptPublicNumbers pub = m_rules.PublicNumbers(d);
        digits(m_futan1, m_rules.NumberBoxes(pub.Futan1, 8));
        digits(m_jukyu1, m_rules.NumberBoxes(pub.Jukyu1, 7));
        digits(m_futan2, m_rules.NumberBoxes(pub.Futan2, 8));
        digits(m_jukyu2, m_rules.NumberBoxes(pub.Jukyu2, 7));
        digits(m_insurer, m_rules.InsurerBoxes(d.kanjaText(QStringLiteral("保険者番号"))));
        put(m_kigo, d.kanjaText(QStringLiteral("保険者記号・番号")));
        put(m_wariai, m_rules.RatioText(d));

        put(m_name, d.kanjaText(QStringLiteral("氏名")));
        if (first) {
            if (d.HasClinic)
                put(m_clinic, ReceiptClinicText(d.Clinic));
        } else {
            put(m_zenko, QStringLiteral("※※※　前項のつづき　※※※"));
        }
        put(m_sex, ReceiptSexText(d.kanjaInt(QStringLiteral("性別"))));
        put(m_birth, m_rules.BirthDayText(d));
        put(m_syokumu, ReceiptSyokumuText(d.kanjaInt(QStringLiteral("職務上の事由"))));
        put(m_tokki, m_rules.TokkiText(d));

        if (first) {
            const TReceiptDiseaseSlots band = m_rules.DiseaseSlots(d);
            for (size_t i = 0; i < 5; ++i) {
                put(m_diseases[i][0], band.Names[i]);
                put(m_diseases[i][1], band.Starts[i]);
                put(m_diseases[i][2], band.Outcomes[i]);
            }
        }
        if (values) {
            const TReceiptDays days = m_rules.Days(d);
            put(m_days[0], days.Hoken);
            put(m_days[1], days.Kohi1);
            put(m_days[2], days.Kohi2);
            const TReceiptTotals t = m_rules.Totals(d);
            const QString *amounts[3][3] = {{&t.HokenSeikyu, &t.Kohi1Seikyu, &t.Kohi2Seikyu},
                                            {&t.HokenYakuzai, &t.Kohi1Yakuzai, &t.Kohi2Yakuzai},
                                            {&t.HokenItibu, &t.Kohi1Itibu, &t.Kohi2Itibu}};
            for (size_t i = 0; i < 3; ++i) {
                put(m_seikyu[i], *amounts[0][i]);
                put(m_yakuzai[i], *amounts[1][i]);
                put(m_itibu[i], *amounts[2][i]);
            }
            // The section rows' values (their labels are the blank form's).
            const std::vector<TReceiptSectionRow> rows = ReceiptSectionRows(d, m_rules, true);
            for (size_t i = 0; i < rows.size() && i < m_sectionRows.size(); ++i) {
                put(m_sectionRows[i][0], rows[i].UnitPrice);
                put(m_sectionRows[i][1], rows[i].Count);
                put(m_sectionRows[i][2], rows[i].Points);
            }
        }
        // The circle round the mark of a local subsidy.
        if (marks.Circle != TReceiptMarks::Place::None)
            put(m_circle[marks.Circle == TReceiptMarks::Place::Syo  ? 2
                         : marks.Circle == TReceiptMarks::Place::Bo ? 3
                                                                    : 1],
                QStringLiteral("○"));
        put(m_genbaku, m_rules.GenbakuText(d));

        const std::vector<TReceiptRemarkRow> &remarks = split.RemarkRows(sheetNo);
        for (size_t i = 0; i < remarks.size() && i < m_remarks.size(); ++i) {
            const TReceiptRemarkRow &r = remarks[i];
            const Remark &m = m_remarks[i];
            switch (r.kind) {
            case TReceiptRemarkRow::Kind::Disease:
                put(r.Wide ? m.syobyoWide : m.syobyo, r.Text);
                put(m.date, r.Date);
                put(m.outcome, r.Outcome);
                break;
            case TReceiptRemarkRow::Kind::Line:
                out->dots.push_back(m.dots);
                break;
            case TReceiptRemarkRow::Kind::Entry:
            case TReceiptRemarkRow::Kind::Empty:
                put(m.code, r.Code);
                put(m.text, r.Text);
                put(m.total, r.Total);
                break;
            }
        }
        return true;
    }

private:
    // 1 mm and a hair from a rule of no width, a thin and a solid one.
    static constexpr qreal kNone = 96.0 / 25.4 + 0.1, kThin = kNone + 0.25, kSolid = kNone + 0.5;
    enum class H { Left, Center, Right };
    enum class V { Top, Center, Bottom };
    // Shrink: a line too wide prints in the largest size that fits;
    // condense: narrower, down to half its width.
    enum class Fit { None, Shrink, Condense };
    struct Box {
        QRectF r;
        int font = 0;
        H h = H::Left;
        V v = V::Center;
        qreal ml = 0, mr = 0, mt = 0, mb = 0;
        Fit fit = Fit::None;
        bool gothic = false;
        int size = 0;  // of a box that shrinks or condenses
        bool wrap = false;
    };
    struct Remark {
        Box syobyo, syobyoWide, date, outcome, code, text, total;
        QLineF dots;
    };

    void add(int font, QPointF pos, const QString &text)
    {
        if (m_out->texts.size() <= size_t(font))
            m_out->texts.resize(size_t(font) + 1);
        m_out->texts[size_t(font)].emplace_back(pos, text);
    }

    // The lines of a text: at its breaks, and where it wraps at the width.
    QStringList lines(const Box &b, int font, const QString &text, qreal width)
    {
        const bool broken = text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
        if (!broken && !b.wrap)
            return {text};
        // The clinic's lines, the same on every first sheet, are broken once.
        if (b.wrap && text == m_wrappedText && font == m_wrappedFont)
            return m_wrapped;
        QStringList paragraphs;
        QString cur;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                paragraphs << cur;
                cur.clear();
                if (i + 1 < text.size()) {
                    const QChar n = text.at(i + 1);
                    if ((n == QLatin1Char('\r') || n == QLatin1Char('\n')) && n != c)
                        ++i;
                }
            } else {
                cur += c;
            }
        }
        paragraphs << cur;
        if (!b.wrap)
            return paragraphs;
        QStringList out;
        for (const QString &p : paragraphs) {
            if (m_fonts.advance(font, p) <= width + 0.01) {
                out << p;
                continue;
            }
            QString line;
            for (qsizetype i = 0; i < p.size(); ++i) {
                const qsizetype len = p.at(i).isHighSurrogate() && i + 1 < p.size() ? 2 : 1;
                const QString ch = p.mid(i, len);
                if (!line.isEmpty() && m_fonts.advance(font, line + ch) > width + 0.01) {
                    out << line;
                    line.clear();
                    if (ch == QLatin1String(" ")) {
                        i += len - 1;
                        continue;
                    }
                }
                line += ch;
                i += len - 1;
            }
            out << line;
        }
        m_wrappedText = text;
        m_wrappedFont = font;
        m_wrapped = out;
        return out;
    }

    // A text in its box: the font it fits in, its lines, each placed by the
    // box's alignment from its baseline.
    void put(const Box &b, const QString &text)
    {
        if (text.isEmpty())
            return;
        const qreal left = b.r.left() + b.ml, width = b.r.width() - b.ml - b.mr;
        const qreal roomTop = b.r.top() + b.mt, roomHeight = b.r.height() - b.mt - b.mb;
        int font = b.font;
        if (b.fit == Fit::Shrink) {
            const QStringList ls = lines(b, font, text, width);
            int size = b.size;
            const auto fits = [&](int f) {
                for (const QString &l : ls)
                    if (m_fonts.advance(f, l) > width + 0.01)
                        return false;
                return true;
            };
            while (size > 1 && !fits(font))
                font = m_fonts.font(b.gothic, --size);
        } else if (b.fit == Fit::Condense && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) {
            const qreal full = m_fonts.advance(font, text);
            if (full > width + 0.01) {
                int stretch = 0;
                for (int s = qMin(99, int(std::floor(100 * width / full))); s >= 1 && !stretch; --s)
                    if (m_fonts.advance(m_fonts.font(b.gothic, b.size, false, false, s), text) <= width + 0.01)
                        stretch = s;
                font = m_fonts.font(b.gothic, b.size, false, false, qMax(RemarkLeastStretch, stretch));
            }
        }
        const QStringList ls = lines(b, font, text, width);
        const qreal lineHeight = m_fonts.height(font), ascent = m_fonts.ascent(font);
        const qreal block = ls.size() * lineHeight;
        qreal top = roomTop;
        if (b.v == V::Center)
            top = roomTop + (roomHeight - block) / 2;
        else if (b.v == V::Bottom)
            top = roomTop + roomHeight - block;
        for (QString line : ls) {
            qreal w = -1;
            if (b.h != H::Left || !b.wrap) {
                w = m_fonts.advance(font, line);
                // A line keeps to its box: cut where it would cross into
                // the next one.
                if (!b.wrap && w > width + 0.01) {
                    qsizetype end = 0;
                    for (qsizetype i = 0; i < line.size();) {
                        const qsizetype len = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
                        if (m_fonts.advance(font, line.left(i + len)) > width + 0.01)
                            break;
                        i += len;
                        end = i;
                    }
                    line.truncate(end);
                    w = m_fonts.advance(font, line);
                }
            }
            qreal x = left;
            if (b.h == H::Center)
                x = left + (width - w) / 2;
            else if (b.h == H::Right)
                x = left + width - w;
            if (!line.isEmpty())
                add(font, QPointF(x, top + ascent), line);
            top += lineHeight;
        }
    }

    BareFonts &m_fonts;
    const TMainReceiptRules m_rules;
    BareSheet *m_out = nullptr;
    Box m_year, m_month, m_kenCode, m_ikaCode;
    std::array<Box, 3> m_ika;
    std::vector<Box> m_sFutan, m_sJukyu, m_futan1, m_jukyu1, m_futan2, m_jukyu2, m_insurer;
    Box m_wariai, m_kigo, m_name, m_sex, m_birth, m_syokumu, m_tokki, m_clinic, m_zenko, m_genbaku;
    std::array<std::array<Box, 3>, 5> m_diseases;
    std::array<Box, 3> m_days, m_seikyu, m_yakuzai, m_itibu;
    std::array<Box, 4> m_circle;  // round 交 乳 障 母
    std::vector<std::array<Box, 3>> m_sectionRows;  // unit price, count, points
    std::vector<Remark> m_remarks;
    QString m_wrappedText;
    int m_wrappedFont = -1;
    QStringList m_wrapped;
};

// One sheet onto the bare program's painter, set to page units: the blank
// form's rules pen by pen, the sheet's dotted lines, then the texts font
// by font (in each font the blank form's, then the sheet's), all black,
// each from its glyph runs.
void paintBare(QPainter &painter, const BarePage &blank, const BareSheet &sheet, BareFonts &fonts)
{
    for (const BarePage::Rules &r : blank.rules) {
        painter.setPen(r.pen);
        painter.drawLines(r.lines.data(), int(r.lines.size()));
    }
    if (!sheet.dots.empty()) {
        painter.setPen(QPen(Qt::black, 1.0, Qt::DashLine, Qt::FlatCap));
        painter.drawLines(sheet.dots.data(), int(sheet.dots.size()));
    }
    // Each font once: the blank form's texts in it, then the sheet's.
    painter.setPen(Qt::black);
    size_t sheetFont = 0;
    const auto sheetTexts = [&](size_t f) {
        if (f < sheet.texts.size())
            for (const auto &[pos, text] : sheet.texts[f])
                fonts.draw(painter, int(f), pos, text);
    };
    for (const BarePage::FontTexts &t : blank.texts) {
        for (const BarePage::Text &text : t.texts)
            fonts.draw(painter, t.font, text.pos, text.text);
        sheetTexts(size_t(t.font));
    }
    // The sheet's fonts the blank form has not.
    for (; sheetFont < sheet.texts.size(); ++sheetFont)
        if (std::none_of(blank.texts.begin(), blank.texts.end(),
                         [&](const BarePage::FontTexts &t) { return size_t(t.font) == sheetFont; }))
            sheetTexts(sheetFont);
}

// The bare program: each patient read into his record, split into his
// sheets, each sheet built and painted onto PDF writers, a new file every
// 300 sheets; the patients whose last sheet is in a file marked issued
// after the file is closed.
QStringList bareRun(BareDb &db, const BarePage &blank, BareFonts &fonts, BareReceipt &receipt,
                    const PageSetup &setup, const QString &dir, std::vector<BareSheet> *kept = nullptr)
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
    const int mode = runChoice().PrintMode;
    BareSheet sheet;
    for (int id : db.patients(Month)) {
        BareDb::Printed read;
        TReceiptData data;
        if (!db.read(id, Month, &read, &data))
            return {};
        const TReceiptSplit split(data, db.master, mode);
        for (int k = 1; k <= split.SheetCount(); ++k) {
            if (!receipt.build(split, k, &sheet)) {
                std::fprintf(stderr, "bare: patient %d is not on a social insurance receipt\n", id);
                return {};
            }
            if (kept)
                kept->push_back(sheet);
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
            paintBare(*painter, blank, sheet, fonts);
            if (k == split.SheetCount())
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
    BareFonts fonts;
    BarePage blank;
    std::unique_ptr<BareReceipt> receipt;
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
        // The bare program's blank form, taken down once from the form on
        // preview paper (the run's first patient's first sheet).
        {
            const TMainReceiptRules rules;
            TReceiptSheet sheet(rules);
            setup = sheet.layout().page;
            TReceiptMaster master;
            const QList<int> ids = runPatients(&master);
            TReceiptData data;
            if (ids.isEmpty() || !TReceiptReader(TDM1::DBIryo()).Read(ids.first(), Month, runChoice().PrintMode, &data))
                return false;
            blank = blankForm(sheet.BuildSheet(TReceiptSplit(data, master, runChoice().PrintMode), TReceiptPaper::Preview, 1),
                              fonts);
        }
        receipt = std::make_unique<BareReceipt>(fonts);
        bareDb = std::make_unique<BareDb>(tmp.path());
        return bareDb->ok;
    }
    QStringList bareRun(std::vector<BareSheet> *kept = nullptr)
    {
        return ::bareRun(*bareDb, blank, fonts, *receipt, setup, tmp.path(), kept);
    }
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

// The texts of each page of both sides, where they stand and in which
// font, and their rules, compared page by page; the first differences are
// shown.
int checkPages(int n)
{
    Sides sides;
    if (!sides.prepare(n))
        return 1;
    std::vector<BareSheet> sheets;
    const QStringList files = sides.bareRun(&sheets);
    if (files.isEmpty() || sheets.size() != sides.pages.size()) {
        std::printf("sheets: project %d, bare %d\n", int(sides.pages.size()), int(sheets.size()));
        return 2;
    }
    BareFonts &fonts = sides.fonts;
    const auto key = [&fonts](int font, QPointF pos, const QString &text) {
        return QStringLiteral("%1 | %2 %3 | %4").arg(text).arg(pos.x(), 0, 'f', 3).arg(pos.y(), 0, 'f', 3).arg(font);
    };
    int shown = 0, differ = 0;
    qsizetype textCount = 0, ruleCount = 0;  // of the project's pages
    for (size_t i = 0; i < sheets.size(); ++i) {
        const BarePage project = takeDown(sides.pages[i], fonts);
        // The bare sheet drawn as texts, taken down the same way.
        BarePage bare;
        {
            PageTakerDevice device(sides.pages[i].size().toSize() + QSize(1, 1));
            device.engine.fonts = &fonts;
            device.engine.page = &bare;
            QPainter painter(&device);
            for (const BarePage::Rules &r : sides.blank.rules) {
                painter.setPen(r.pen);
                painter.drawLines(r.lines.data(), int(r.lines.size()));
            }
            if (!sheets[i].dots.empty()) {
                painter.setPen(QPen(Qt::black, 1.0, Qt::DashLine, Qt::FlatCap));
                painter.drawLines(sheets[i].dots.data(), int(sheets[i].dots.size()));
            }
            for (const BarePage::FontTexts &t : sides.blank.texts) {
                painter.setFont(fonts.qfont(t.font));
                for (const BarePage::Text &x : t.texts)
                    painter.drawText(x.pos, x.text);
            }
            for (size_t f = 0; f < sheets[i].texts.size(); ++f) {
                painter.setFont(fonts.qfont(int(f)));
                for (const auto &[pos, text] : sheets[i].texts[f])
                    painter.drawText(pos, text);
            }
        }
        QStringList a, b;
        for (const BarePage::FontTexts &t : project.texts)
            for (const BarePage::Text &x : t.texts)
                a << key(t.font, x.pos, x.text);
        for (const BarePage::FontTexts &t : bare.texts)
            for (const BarePage::Text &x : t.texts)
                b << key(t.font, x.pos, x.text);
        // The rules, each once, by their ends (either way but a dashed
        // one's) and pen.
        const auto rules = [](const BarePage &page, QStringList *keys) {
            for (const BarePage::Rules &r : page.rules)
                for (const QLineF &l : r.lines) {
                    QPointF p1 = l.p1(), p2 = l.p2();
                    if (r.pen.style() != Qt::DashLine && (p2.x() < p1.x() || (p2.x() == p1.x() && p2.y() < p1.y())))
                        std::swap(p1, p2);
                    *keys << QStringLiteral("rule %1 %2 %3 %4 | %5 %6 %7")
                                 .arg(p1.x(), 0, 'f', 3)
                                 .arg(p1.y(), 0, 'f', 3)
                                 .arg(p2.x(), 0, 'f', 3)
                                 .arg(p2.y(), 0, 'f', 3)
                                 .arg(r.pen.widthF())
                                 .arg(r.pen.color().name())
                                 .arg(int(r.pen.style()));
                }
        };
        const qsizetype texts = a.size();
        rules(project, &a);
        rules(bare, &b);
        textCount += texts;
        ruleCount += a.size() - texts;
        a.sort();
        b.sort();
        if (a == b)
            continue;
        ++differ;
        for (const QString &x : a)
            if (!b.contains(x) && shown++ < 40)
                std::printf("page %d project only: %s\n", int(i + 1), qPrintable(x));
        for (const QString &x : b)
            if (!a.contains(x) && shown++ < 40)
                std::printf("page %d bare only:    %s\n", int(i + 1), qPrintable(x));
    }
    std::printf("%d of %d pages differ in their texts or rules (%lld texts and %lld rules on the project's pages)\n",
                differ, int(sheets.size()), qlonglong(textCount), qlonglong(ruleCount));
    return differ ? 2 : 0;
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
    if (QByteArray(argv[1]) == "--check")
        return checkPages(argc >= 3 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 260);
    if (QByteArray(argv[1]) == "--memory")
        return memory(argc >= 3 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 1000);
    const int n = qMax(1, QString::fromLocal8Bit(argv[1]).toInt());
    return compare(n, argc >= 3 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5);
}
