/*
 * Builds the treatment-record print of one month, one patient after another. Load reads the drug
 * master, the patients with detail rows of the month and those rows, in that order. Paginate cuts
 * each patient's rows into fixed-size pages that end with a subtotal row. The form lays out an A4
 * page whose band callbacks and grid callback read the page and patient that Render sets for the
 * length of one render. TSinryoKarteListing runs Load, Paginate and Render in that order and maps
 * page numbers to patients and back.
 */
#include "prints/SinryoKarte.h"
#include "core/DatabaseError.h"

#include "core/CodeTables.h"
#include "core/Gengou.h"
#include "core/StoredDate.h"
#include "core/StrConv.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The drug master's attributes kept per drug ID; only the first row read for an ID is kept.
struct MasterItem {
    int tenma = 0;
    int meisai = 0;
    QString tani;
};

// Puts the query's error text into error when one is given and returns false, so a caller can end
// with "return fail(...)".
bool fail(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = DatabaseErrorText(q.lastError());
    return false;
}

// A zero prints as an empty cell; any other value goes through NumberText, so 0.5 prints "0.5".
QString nonZero(double value)
{
    return value == 0 ? QString() : TSinryoKarte::NumberText(value);
}

} // namespace

// Keeps, in input order, the candidates whose reading starts with the trimmed prefix, matched
// case-sensitively; an empty or blank prefix keeps them all.
QList<TPreviewSinryoCandidate> FilterCandidates(const QList<TPreviewSinryoCandidate> &all, const QString &prefix)
{
    const QString p = prefix.trimmed();
    QList<TPreviewSinryoCandidate> out;
    for (const TPreviewSinryoCandidate &c : all)
        if (p.isEmpty() || c.Furigana.startsWith(p, Qt::CaseSensitive))
            out.append(c);
    return out;
}

// Prints six decimals, then strips trailing zeros and a bare point: 12.5 gives "12.500000" and
// then "12.5", and 3 gives "3".
QString TSinryoKarte::NumberText(double value)
{
    QString s = QString::number(value, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // A small negative value rounds to "-0.000000", which stripping turns into "-0"; it prints "0"
    // instead.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString TSinryoKarte::Title(int yearMonth)
{
    // The month's era text is passed through StrConv with mode 4 and set on a second line inside
    // full-width brackets.
    return QStringLiteral("診 療 記 録 印 刷\n（") + StrConv(WarekiNengetuBun(yearMonth), 4) + QStringLiteral("）");
}

QString TSinryoKarte::BirthText(const QVariant &stored)
{
    // Read as the receipts read it: a text that is no stored date prints
    // nothing on either.
    const QDate d = ReadStoredDate(stored);
    if (!d.isValid())
        return QString();
    const TWarekiStr w = SeirekiToWarekiStr(DateToInt(d));
    // The era letter, then year, month and day joined by dots.
    return w.Letter + w.Year + QLatin1Char('.') + w.Month + QLatin1Char('.') + w.Day;
}

// Clears patients first; patients is empty again after any failure. Details of patients not listed
// are dropped, and each detail's sum adds to its patient's Total.
bool TSinryoKarte::Load(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai, const TSinryoKarteOptions &o,
                        QList<TSinryoKartePatient> *patients, QString *error)
{
    patients->clear();

    QHash<qint64, MasterItem> master;
    {
        QSqlQuery q(yakuzai);
        if (!q.exec(QStringLiteral("SELECT ID, 点麻区分, 明細区分, 単位 FROM T_薬剤")))
            return fail(q, error);
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            // A repeated ID keeps the first row's attributes.
            if (!master.contains(id))
                master.insert(id, {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString()});
        }
        if (!RowsEnded(q))
            return fail(q, error);
    }

    QString sql = QStringLiteral(
        "SELECT 患者ID, 氏名, フリカナ, 性別, 生年月日, レセプト様式 FROM T_患者"
        " WHERE 患者ID IN (SELECT 患者ID FROM T_月次診療明細 WHERE 診療年月 = ?)");
    // A negative ReceiptType adds no filter, so every type is listed.
    if (o.ReceiptType >= 0)
        sql += QStringLiteral(" AND レセプト様式 = ?");
    // PrintOrder 1 sorts by patient ID; any other value sorts by reading in Japanese collation,
    // with the ID breaking ties.
    sql += o.PrintOrder == 1 ? QStringLiteral(" ORDER BY 患者ID") : QStringLiteral(" ORDER BY フリカナ COLLATE JAPANESE, 患者ID");
    QSqlQuery q(iryo);
    q.prepare(sql);
    q.addBindValue(o.Month);
    if (o.ReceiptType >= 0)
        q.addBindValue(o.ReceiptType);
    if (!q.exec())
        return fail(q, error);
    QHash<int, qsizetype> index;
    while (q.next()) {
        TSinryoKartePatient p;
        p.KanjaID = q.value(0).toInt();
        p.Simei = q.value(1).toString();
        p.Furigana = q.value(2).toString();
        const int sex = q.value(3).toInt();
        p.Sex = sex == 1 ? QStringLiteral("男") : sex == 2 ? QStringLiteral("女") : QString();
        p.Birth = BirthText(q.value(4));
        const QVariant type = q.value(5);
        // A null type or one outside 0 to 10 leaves HokenType empty, so HokenTypeList is only read
        // at indices 0 to 10.
        if (!type.isNull() && type.toInt() >= 0 && type.toInt() <= 10)
            p.HokenType = HokenTypeList[type.toInt()].Name;
        // A repeated patient ID keeps its first line; index maps each ID to its position in
        // patients for the detail loop below.
        if (index.contains(p.KanjaID))
            continue;
        index.insert(p.KanjaID, patients->size());
        patients->append(p);
    }
    if (!RowsEnded(q)) {
        patients->clear();
        return fail(q, error);
    }

    QSqlQuery d(iryo);
    d.prepare(QStringLiteral(
        "SELECT 患者ID, ページ日, Ｐコード, 医事ID, 診療行為名, 点数・薬価, 数量, 回数, 点数, セット検査"
        " FROM T_月次診療明細 WHERE 診療年月 = ? ORDER BY 患者ID, ページ日, Ｐコード, 行"));
    d.addBindValue(o.Month);
    if (!d.exec())
        return fail(d, error);
    // The last two digits of yearMonth: 202404 gives 4, so day 15 prints as "04/15".
    const int month = o.Month % 100;
    while (d.next()) {
        const auto it = index.constFind(d.value(0).toInt());
        // Rows of patients left out by the receipt-type filter are skipped here.
        if (it == index.constEnd())
            continue;
        TSinryoKartePatient &p = (*patients)[it.value()];
        TSinryoKarteDetail r;
        r.Day = d.value(1).toInt();
        r.Date = QString::asprintf("%02d/%02d", month, r.Day);
        r.Kubun = d.value(2).toString();
        r.Name = d.value(4).toString();
        // A null unit price prints empty, while a stored 0 prints "0".
        r.TensuKaisu = d.value(5).isNull() ? QString() : NumberText(d.value(5).toDouble());
        // Any quantity that is not 0 prints, also one below 1.
        r.Suryo = nonZero(d.value(6).toDouble());
        const qint64 kaisu = d.value(7).toLongLong();
        const qint64 tensu = d.value(8).toLongLong();
        r.Kaisu = nonZero(double(kaisu));
        r.Tensu = nonZero(double(tensu));
        // Count × points, e.g. 3 × 120 = 360, printed in the total column and added to the
        // patient's Total.
        r.Sum = double(kaisu) * double(tensu);
        r.TensuSum = nonZero(r.Sum);
        // Master attributes are looked up only for rows whose set-inspection column is 0; other
        // rows leave those three cells empty.
        if (d.value(9).toInt() == 0) {
            const auto m = master.constFind(d.value(3).toLongLong());
            if (m != master.constEnd()) {
                r.Meisai = ComboName(MeisaiKubunList, m->meisai);
                r.Tenma = ComboName(TenmaKubunList, m->tenma);
                r.Tani = m->tani;
            }
        }
        p.Total += r.Sum;
        p.Rows.append(r);
    }
    if (!RowsEnded(d)) {
        patients->clear();
        return fail(d, error);
    }
    return true;
}

// The distinct months, newest first, with nulls skipped. A failed query or read returns an empty
// list, with error set.
QList<int> TSinryoKarte::Months(const QSqlDatabase &iryo, QString *error)
{
    QList<int> months;
    QSqlQuery q(iryo);
    if (!q.exec(QStringLiteral("SELECT 診療年月 FROM T_月次診療 GROUP BY 診療年月 ORDER BY 診療年月 DESC"))) {
        fail(q, error);
        return months;
    }
    while (q.next())
        if (!q.value(0).isNull())
            months.append(q.value(0).toInt());
    if (!RowsEnded(q)) {
        fail(q, error);
        return {};
    }
    return months;
}

// Each patient opens a new page. The subtotal follows the last detail row, and the last page is
// padded with blank rows to RowsPerPage. A patient with no details gets one page holding only the
// subtotal; one with exactly RowsPerPage details gets a second page with the subtotal and blanks.
QList<TSinryoKartePage> TSinryoKarte::Paginate(const QList<TSinryoKartePatient> &patients)
{
    QList<TSinryoKartePage> pages;
    for (int pi = 0; pi < patients.size(); ++pi) {
        const TSinryoKartePatient &p = patients.at(pi);
        TSinryoKartePage page;
        page.patient = pi;
        auto add = [&](const TSinryoKarteRow &row) {
            // A full page is pushed only when another row arrives, so no empty page is pushed; the
            // cleared page keeps the same patient index.
            if (page.rows.size() == RowsPerPage) {
                pages.append(page);
                page.rows.clear();
            }
            page.rows.append(row);
        };
        for (int i = 0; i < p.Rows.size(); ++i) {
            TSinryoKarteRow row;
            row.kind = TSinryoKarteRow::Kind::Detail;
            row.detail = i;
            const bool newDay = i == 0 || p.Rows.at(i - 1).Day != p.Rows.at(i).Day;
            // A full page at this point means the row opens the next page, so the date repeats at
            // the top of each continuation page.
            row.showDate = newDay || page.rows.size() == RowsPerPage;
            // Marks the last row of a day for a thin rule; the patient's last detail row gets
            // none, since the subtotal's solid rule follows it.
            row.dayEnd = i + 1 < p.Rows.size() && p.Rows.at(i + 1).Day != p.Rows.at(i).Day;
            add(row);
        }
        TSinryoKarteRow subtotal;
        subtotal.kind = TSinryoKarteRow::Kind::Subtotal;
        add(subtotal);
        while (page.rows.size() < RowsPerPage)
            page.rows.append(TSinryoKarteRow());
        pages.append(page);
    }
    return pages;
}

// ---- page layout ----

namespace {

const ReportFont kBody(QStringLiteral("ＭＳ ゴシック"), 11);
const ReportFont kSmall(QStringLiteral("ＭＳ ゴシック"), 10);
// A row of the list is 4.6 mm high and may have a rule both above and
// below it (a one-row day, or the first row under the headings): its
// characters are this size so that their ink keeps more than 1 mm from
// both rules.
const ReportFont kRow(QStringLiteral("ＭＳ ゴシック"), 9);
// The characters' ink stands high in the font's line: a row's text is held
// this much under the middle of the row, as far from the rule above as from
// the rule below.
constexpr qreal kRowBelowMiddle = 0.6;
// The subtotal row lies between two solid rules, which reach further into
// it: its figure is a size under the heads' and held lower in the row.
constexpr qreal kTotalBelowMiddle = 1.1;

// A detail column: heading text, width in report units and whether its text is right-aligned.
struct Column {
    const char *heading;
    qreal width;
    bool right;
};

// Widths of the detail columns, left to right; the name takes the rest of 720.
const Column kColumns[] = {
    {"日付", 49, false}, {"診療区分", 70, false}, {"診療行為名", 213, false}, {"明細", 50, false},
    {"点麻", 50, false}, {"点・薬", 56, true},   {"数量", 56, true},        {"単位", 40, false},
    {"点数", 48, true},  {"回数", 40, true},     {"計", 48, true},
};
// Taken from the table, so the cell names and the texts in onCell stay the same length as
// kColumns.
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));
constexpr qreal kWidth = 720;

} // namespace

TSinryoKarteForm::TSinryoKarteForm()
{
    Design();
}

// Builds the bands top to bottom: heading, patient, column headings, a bottom band and the grid.
// The callbacks read Month, Clinic, PrintDate, m_pageNumber, m_page and m_patient, which are set
// before rendering.
void TSinryoKarteForm::Design()
{
    LightRep1.title = QStringLiteral("診療記録の印刷");
    LightRep1.page.paper = PageSetup::Paper::A4;
    LightRep1.page.orientation = QPageLayout::Portrait;
    LightRep1.page.setMargins(36, 36, 36, 36);

    ReportPanel &head = LightRep1.addPanel(QStringLiteral("LRLayoutPanel1"), ReportPanel::Align::Top, 84);
    ReportItem &title = head.addItem(QStringLiteral("ItemTitle"), 0, 0, kWidth, 40);
    title.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 14, true))
        .setAlignment(ReportItem::HAlign::Center)
        .setWordWrap(true)
        .setLine(ReportItem::Bottom, LineStyle::Double);
    ReportItem &clinic = head.addItem(QStringLiteral("itemIryoKikan"), 0, 50, 400, 20);
    clinic.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 13));
    ReportItem &date = head.addItem(QStringLiteral("itemDate"), kWidth - 250, 44, 250, 18);
    date.setFont(kBody).setAlignment(ReportItem::HAlign::Right);
    ReportItem &pageNo = head.addItem(QStringLiteral("itemPage"), kWidth - 250, 62, 250, 18);
    pageNo.setFont(kBody).setAlignment(ReportItem::HAlign::Right);
    head.beforePrint = [this, &title, &clinic, &date, &pageNo](const PrintEvent &) {
        title.setText(TSinryoKarte::Title(Month));
        clinic.setText(Clinic);
        date.setText(PrintDate);
        // Zero-padded to three digits: page 7 prints "007".
        pageNo.setText(QString::asprintf("ﾍﾟｰｼﾞ ：%.3d", m_pageNumber));
    };

    // The patient of the page.
    ReportPanel &kanja = LightRep1.addPanel(QStringLiteral("LRLayoutPanel3"), ReportPanel::Align::Top, 42);
    struct Field {
        const char *label;
        const char *name;
        qreal left, width;
    };
    const Field fields[] = {
        {"患者番号", "FKanjaID", 0, 100},       {"氏　　　名", "FKanjaMei", 100, 250},
        {"生年月日", "FBirthday", 350, 110},    {"性別", "FSex", 460, 50},
        {"保険", "FHokenSyubetu", 510, 210},
    };
    std::vector<ReportItem *> values;
    for (const Field &f : fields) {
        // Each field is a small label over an underlined value at the same left edge.
        kanja.addItem(QString(), f.left, 0, f.width, 18, QString::fromUtf8(f.label)).setFont(kSmall).setMargins(2, 2);
        ReportItem &v = kanja.addItem(QString::fromUtf8(f.name), f.left, 18, f.width, 20);
        v.setFont(kBody).setMargins(2, 2).setLine(ReportItem::Bottom, LineStyle::Solid);
        values.push_back(&v);
    }
    // With no patient set, every value prints empty.
    kanja.beforePrint = [this, values](const PrintEvent &) {
        const TSinryoKartePatient *p = m_patient;
        values[0]->setText(p ? QString::number(p->KanjaID) : QString());
        values[1]->setText(p ? p->Simei : QString());
        values[2]->setText(p ? p->Birth : QString());
        values[3]->setText(p ? p->Sex : QString());
        values[4]->setText(p ? p->HokenType : QString());
    };

    ReportPanel &headings = LightRep1.addPanel(QStringLiteral("LRLayoutPanel2"), ReportPanel::Align::Top, 20);
    qreal x = 0;
    for (const Column &c : kColumns) {
        headings.addItem(QString(), x, 0, c.width, 20, QString::fromUtf8(c.heading))
            .setFont(kSmall)
            .setAlignment(ReportItem::HAlign::Center)
            .setLine(ReportItem::Bottom, LineStyle::Thin);
        x += c.width;
    }

    // This bottom band holds no items; it only takes its height from the page.
    LightRep1.addPanel(QStringLiteral("LRLayoutPanel4"), ReportPanel::Align::Bottom, 29);

    // 50 rows fill what the bands leave of the A4 page's 1050 units.
    const qreal rowHeight = 17.4;
    // The grid's height is rowHeight × RowsPerPage, so each of its rows is one page row.
    ReportGrid &grid = LightRep1.addGrid(QStringLiteral("GridList"), 1, TSinryoKarte::RowsPerPage,
                                         ReportPanel::Align::Top, rowHeight * TSinryoKarte::RowsPerPage);
    // One cell per column at the running x, in kColumns order.
    ReportPanel &meisai = grid.addSubPanel(QStringLiteral("SubPanelMeisai"), kWidth, rowHeight);
    static const char *const names[kColumnCount] = {"FDate", "FSinryoKubun", "FSinryoMei", "FMeisai", "FTenma",
                                                    "FTensuKaisu", "FSuryo", "FTani", "FTensu", "FKaisu",
                                                    "FTensuSum"};
    std::vector<ReportItem *> cells;
    x = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        const Column &c = kColumns[i];
        ReportItem &cell = meisai.addItem(QString::fromUtf8(names[i]), x, 0, c.width, rowHeight);
        cell.setFont(kRow).setMargins(2, 2).setVMargins(kRowBelowMiddle, 0)
            .setAlignment(c.right ? ReportItem::HAlign::Right : ReportItem::HAlign::Left);
        cells.push_back(&cell);
        x += c.width;
    }
    // The subtotal row: a full-width item drawing the solid rules above and below, the label, and
    // the total right-aligned in the last 150 units.
    ReportPanel &syukei = grid.addSubPanel(QStringLiteral("SubPanelSyukei"), kWidth, rowHeight);
    syukei.addItem(QString(), 0, 0, kWidth, rowHeight)
        .setLine(ReportItem::Top, LineStyle::Solid)
        .setLine(ReportItem::Bottom, LineStyle::Solid);
    syukei.addItem(QString(), kWidth - 300, 0, 100, rowHeight, QStringLiteral("小　計"))
        .setFont(kRow)
        .setVMargins(kRowBelowMiddle, 0);
    ReportItem &gokei = syukei.addItem(QStringLiteral("FGokei"), kWidth - 150, 0, 150, rowHeight);
    gokei.setFont(kSmall).setMargins(2, 2).setVMargins(kTotalBelowMiddle, 0).setAlignment(ReportItem::HAlign::Right);

    // Picks the subpanel for each grid row. Rows past the page, rows rendered with no page or
    // patient set, and blank rows are skipped. A subtotal prints the patient's Total, and a detail
    // row fills the cells from the patient's detail at r.detail.
    grid.onCell = [this, &grid, &meisai, &syukei, cells, &gokei](ReportGrid &, int, int row, const QRectF &,
                                                                 ReportGrid::CellStatus &status) {
        if (!m_page || !m_patient || row >= m_page->rows.size()) {
            status = ReportGrid::CellStatus::Skip;
            return;
        }
        const TSinryoKarteRow &r = m_page->rows.at(row);
        switch (r.kind) {
        case TSinryoKarteRow::Kind::Blank:
            status = ReportGrid::CellStatus::Skip;
            return;
        case TSinryoKarteRow::Kind::Subtotal:
            grid.setSubPanel(&syukei);
            gokei.setText(TSinryoKarte::NumberText(m_patient->Total));
            return;
        case TSinryoKarteRow::Kind::Detail:
            break;
        }
        grid.setSubPanel(&meisai);
        const TSinryoKarteDetail &d = m_patient->Rows.at(r.detail);
        const QString texts[kColumnCount] = {r.showDate ? d.Date : QString(), d.Kubun, d.Name, d.Meisai,
                                             d.Tenma, d.TensuKaisu, d.Suryo, d.Tani, d.Tensu, d.Kaisu,
                                             d.TensuSum};
        for (int i = 0; i < kColumnCount; ++i)
            cells[i]->setText(texts[i]).setLine(ReportItem::Bottom, r.dayEnd ? LineStyle::Thin : LineStyle::None);
    };
}

// The page and patient pointers are valid only for this renderPage call and are reset afterwards,
// so a render outside Render skips every grid row.
ReportPage TSinryoKarteForm::Render(const TSinryoKartePage &page, const TSinryoKartePatient &patient, int pageNumber)
{
    m_page = &page;
    m_patient = &patient;
    m_pageNumber = pageNumber;
    ReportPage out = LightRep1.renderPage();
    out.setNumber(pageNumber);
    m_page = nullptr;
    m_patient = nullptr;
    return out;
}

// ---- the listing ----

bool TSinryoKarteListing::Load(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai, QString *error)
{
    // Rendered and Pages are emptied before reading, so a failed load leaves no pages from an
    // earlier load.
    Rendered.clear();
    Pages.clear();
    if (!TSinryoKarte::Load(iryo, yakuzai, Options, &Patients, error))
        return false;
    Pages = TSinryoKarte::Paginate(Patients);
    return true;
}

void TSinryoKarteListing::Render(const QString &clinic, int today, const std::function<void(int)> &progress)
{
    Rendered.clear();
    Form.Month = Options.Month;
    Form.Clinic = clinic;
    Form.PrintDate = QStringLiteral("印刷日 ") + IntToDate(today).toString(QStringLiteral("yyyy/MM/dd"));
    // Page numbers passed to Render come from the page index, i + 1.
    Form.LightRep1.resetPageCounter();
    Rendered.reserve(size_t(Pages.size()));
    for (int i = 0; i < Pages.size(); ++i) {
        const int patient = Pages.at(i).patient;
        Rendered.push_back(Form.Render(Pages.at(i), Patients.at(patient), i + 1));
        // Called once per patient, after its last page, with the number of patients finished so
        // far.
        if (progress && (i + 1 == Pages.size() || Pages.at(i + 1).patient != patient))
            progress(patient + 1);
    }
}

// Render runs only when Load succeeded.
bool TSinryoKarteListing::Build(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai, const QString &clinic,
                                int today, QString *error, const std::function<void(int)> &progress)
{
    if (!Load(iryo, yakuzai, error))
        return false;
    Render(clinic, today, progress);
    return true;
}

int TSinryoKarteListing::PatientOfPage(int n) const
{
    // Pages are numbered from 1; any number outside 1 to the page count gives 0.
    if (n < 1 || n > Pages.size())
        return 0;
    return Patients.at(Pages.at(n - 1).patient).KanjaID;
}

int TSinryoKarteListing::FirstPageOf(int kanjaID) const
{
    // A linear scan for the patient's first page, numbered from 1; 0 when the patient has none.
    for (int i = 0; i < Pages.size(); ++i)
        if (Patients.at(Pages.at(i).patient).KanjaID == kanjaID)
            return i + 1;
    return 0;
}

QList<TPreviewSinryoCandidate> TSinryoKarteListing::Candidates() const
{
    QList<TPreviewSinryoCandidate> out;
    // One candidate per loaded patient, in load order.
    for (const TSinryoKartePatient &p : Patients)
        out.append({p.KanjaID, p.Furigana, p.Simei});
    return out;
}
