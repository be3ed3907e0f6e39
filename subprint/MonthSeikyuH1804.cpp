#include "subprint/MonthSeikyuH1804.h"
#include "core/DatabaseError.h"

#include "core/IryoKikan.h"
#include "core/StrConv.h"
#include "core/report/DisplayMask.h"
#include "daily/Futankin.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace SeikyuH1804 {

namespace {

struct Box {
    const char *title;
    int from, to;       // section codes from..to
    int except = -1;    // a code inside the range the box does not take
};
// First row, then second row.
const Box kBoxes[BoxCount] = {
    {"初・再診料", 11, 12}, {"医学管理等", 13, 13}, {"在宅医療", 14, 14}, {"検　　査", 60, 60},
    {"画像診断", 70, 70},   {"投　　薬", 20, 27, 24}, {"注　　射", 30, 33}, {"処　　置", 40, 40},
    {"手　　術", 50, 50},   {"その他", 80, 80},
};

} // namespace

int BoxOfSection(int section)
{
    for (int i = 0; i < BoxCount; ++i) {
        const Box &b = kBoxes[i];
        if (section >= b.from && section <= b.to && section != b.except)
            return i;
    }
    return -1;
}

QString BoxTitle(int box)
{
    return box >= 0 && box < BoxCount ? QString::fromUtf8(kBoxes[box].title) : QString();
}

bool LoadTensu(const QSqlDatabase &iryo, int month, QHash<int, Tensu> *out, QString *error)
{
    out->clear();
    QSqlQuery q(iryo);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 患者ID, CAST(Ｐコード AS INTEGER) / 100, SUM(COALESCE(点数, 0))"
                             " FROM T_月次診療点数 WHERE 診療年月 = ?"
                             " GROUP BY 患者ID, CAST(Ｐコード AS INTEGER) / 100"));
    q.addBindValue(month);
    if (!q.exec()) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    while (q.next()) {
        const int box = BoxOfSection(q.value(1).toInt());
        if (box < 0)
            continue;
        Tensu &t = (*out)[q.value(0).toInt()];
        t[size_t(box)] += q.value(2).toLongLong();
    }
    if (!RowsEnded(q, error)) {
        out->clear();
        return false;
    }
    return true;
}

QString MonthText(int yearMonth)
{
    return StrConv(QString::number(yearMonth % 100), scWide);
}

Cell MakeCell(const TMonthSeikyuRow &row, const Tensu &tensu, bool receipt)
{
    Cell c;
    c.TopTitle = receipt ? QStringLiteral("医 療 負 担 金 領 収 書") : QStringLiteral("医 療 負 担 金 請 求 書");
    c.SeikyuTitle = receipt ? QStringLiteral("領収金額") : QStringLiteral("請求金額");
    c.Han = receipt;
    c.Month = MonthText(row.Month);
    c.Name = row.Simei;
    for (int i = 0; i < BoxCount; ++i)
        c.Boxes[size_t(i)] = FormatMask(QStringLiteral("#,###"), double(tensu[size_t(i)]));
    c.Goukei = Futankin::FormatYen(row.IryoHi / 10);
    c.Yakuzai = Futankin::FormatYen(row.YakuzaiFutan);
    c.Itibu = Futankin::FormatYen(row.ItibuFutan);
    c.Sum = Futankin::FormatYen(row.Sum());
    // The deduction is taken off as on the main program's bill, so that the
    // amount billed and received is what the copayment list claims.
    if (row.Kojo >= 1) {
        c.KojoTitle = QStringLiteral("控除 ") + StrConv(QString::number(row.HojoWari / 10), scWide) + QStringLiteral("割");
        c.Kojo = QStringLiteral("△ ") + Futankin::FormatYen(row.Kojo);
        c.KojoYen = QStringLiteral("円");
    }
    c.Seikyu = Futankin::FormatYen(row.Seikyu());
    return c;
}

} // namespace SeikyuH1804

namespace {

const QString kMincho = QStringLiteral("ＭＳ 明朝");

} // namespace

struct TMonthSeikyuH1804Sheet::Items {
    ReportItem *TopTitle, *Name, *DateTitle, *Date, *Month;
    std::array<ReportItem *, SeikyuH1804::BoxCount> Boxes;
    ReportItem *Goukei, *Yakuzai, *Itibu, *Sum, *KojoTitle, *Kojo, *KojoYen, *Title6, *Seikyu;
    ReportItem *Han, *Addr, *Clinic, *Tel;
};

TMonthSeikyuH1804Sheet::TMonthSeikyuH1804Sheet(ReportLayout &rep) : m_items(std::make_shared<Items>())
{
    rep.title = QStringLiteral("診療月請求領収書発行");
    rep.page.paper = PageSetup::Paper::A4;
    rep.page.orientation = QPageLayout::Portrait;
    rep.page.setMargins(1, 72, 72, 1);

    // Two halves of 648 x 559, the bill above the receipt, each its full
    // height: the grid is as large as the two together.
    ReportGrid &grid = rep.addGrid(QStringLiteral("GridRyosyu"), 1, 2, QRectF(0, 0, HalfWidth, 2 * HalfHeight));
    grid.setOrder(ReportGrid::Order::DownThenAcross);
    ReportPanel &sub = grid.addSubPanel(QStringLiteral("SubRyosyu1"), HalfWidth, HalfHeight);
    grid.setSubPanel(&sub);

    const ReportFont body(kMincho, 13);
    auto item = [&](const QString &name, qreal l, qreal t, qreal w, qreal h, const QString &text = QString()) -> ReportItem & {
        ReportItem &i = sub.addItem(name, l, t, w, h, text);
        i.setFont(body);
        return i;
    };
    Items &it = *m_items;
    it.TopTitle = &item(QStringLiteral("ItemTopTitle"), 0, 38, 648, 34);
    it.TopTitle->setFont(ReportFont(kMincho, 19)).setAlignment(ReportItem::HAlign::Center);

    // The name box: its caption over the name and "様", at the bottom of
    // its row in a size a little under the body's, clear of the box's top
    // rule.
    item(QString(), 0, 72, 241, 17, QStringLiteral("氏　　名"))
        .setLines(LineStyle::Solid, LineStyle::Solid, LineStyle::Solid, LineStyle::None)
        .setMargins(6, 6)
        .setAlignment(ReportItem::HAlign::Left, ReportItem::VAlign::Bottom)
        .setFont(ReportFont(kMincho, 12));
    it.Name = &item(QStringLiteral("ItemName"), 0, 89, 211, 33);
    it.Name->setFont(ReportFont(kMincho, 16))
        .setAlignment(ReportItem::HAlign::Center)
        .setLines(LineStyle::None, LineStyle::Solid, LineStyle::None, LineStyle::Solid);
    item(QString(), 211, 89, 30, 33, QStringLiteral("様"))
        .setLines(LineStyle::None, LineStyle::None, LineStyle::Solid, LineStyle::Solid);

    // The issue-date box, blanks for a hand-written date.
    it.DateTitle = &item(QStringLiteral("ItemDateTitle"), 416, 72, 232, 17, QStringLiteral("発　行　日"));
    it.DateTitle->setFont(ReportFont(kMincho, 12)).setAlignment(ReportItem::HAlign::Center, ReportItem::VAlign::Bottom)
        .setLines(LineStyle::Solid, LineStyle::Solid, LineStyle::Solid, LineStyle::None);
    it.Date = &item(QStringLiteral("ItemDate"), 416, 89, 232, 33);
    it.Date->setAlignment(ReportItem::HAlign::Center)
        .setLines(LineStyle::None, LineStyle::Solid, LineStyle::Solid, LineStyle::Solid);

    // The month line, 1 mm over the points block.
    it.Month = &item(QStringLiteral("ItemMonth"), 0, 133, 49, 17);
    it.Month->setAlignment(ReportItem::HAlign::Right);
    item(QString(), 49, 133, 40, 17, QStringLiteral("月分"));

    // The points block: two rows of five section boxes beside "保　　険".
    item(QString(), 0, 154, 67, 120, QStringLiteral("保　　険"))
        .setAlignment(ReportItem::HAlign::Center)
        .setFrame(LineStyle::Solid);
    for (int i = 0; i < SeikyuH1804::BoxCount; ++i) {
        const qreal x = 67 + 116 * (i % 5);
        const qreal y = 154 + 60 * (i / 5);
        // A section's title a little under the middle of its box: the ink
        // of its characters stands high in the font.
        item(QString(), x, y, 116, 22, SeikyuH1804::BoxTitle(i))
            .setAlignment(ReportItem::HAlign::Center)
            .setFrame(LineStyle::Solid)
            .setVMargins(1, 0);
        it.Boxes[size_t(i)] = &item(QStringLiteral("ItemTensu%1").arg(i + 1), x, y + 22, 90, 38);
        it.Boxes[size_t(i)]
            ->setAlignment(ReportItem::HAlign::Right)
            .setLines(LineStyle::None, LineStyle::Solid, LineStyle::None, LineStyle::Solid);
        item(QString(), x + 90, y + 22, 26, 38, QStringLiteral("点"))
            .setLines(LineStyle::None, LineStyle::None, LineStyle::Solid, LineStyle::Solid);
    }

    // The amounts block: label, amount, unit.
    const qreal tops[] = {282, 314, 338, 362, 386, 410};
    auto line = [&](int n, const QString &labelName, const QString &label, const QString &amountName,
                    const QString &unitName, const QString &unit) {
        const qreal top = tops[n];
        const qreal h = n == 0 ? 32 : 24;
        ReportItem &l = item(labelName, 300, top, 116, h, label);
        l.setMargins(6, 6).setLines(LineStyle::Solid, LineStyle::Solid, LineStyle::None, LineStyle::Solid);
        ReportItem &a = item(amountName, 416, top, 204, h);
        a.setAlignment(ReportItem::HAlign::Right).setMargins(6, 6)
            .setLines(LineStyle::Solid, LineStyle::Solid, LineStyle::None, LineStyle::Solid);
        ReportItem &u = item(unitName, 620, top, 28, h, unit);
        u.setLines(LineStyle::Solid, LineStyle::None, LineStyle::Solid, LineStyle::Solid);
        return std::array<ReportItem *, 3>{&l, &a, &u};
    };
    it.Goukei = line(0, QStringLiteral("ItemTitle1"), QStringLiteral("合計点数"), QStringLiteral("ItemGoukei"), QString(),
                     QStringLiteral("点"))[1];
    it.Yakuzai = line(1, QStringLiteral("ItemTitle2"), QStringLiteral("薬剤負担金"), QStringLiteral("ItemYakuzai"),
                      QString(), QStringLiteral("円"))[1];
    it.Itibu = line(2, QStringLiteral("ItemTitle3"), QStringLiteral("一部負担金"), QStringLiteral("ItemItibu"), QString(),
                    QStringLiteral("円"))[1];
    it.Sum = line(3, QStringLiteral("ItemTitle4"), QStringLiteral("計"), QStringLiteral("ItemSum"), QString(),
                  QStringLiteral("円"))[1];
    const auto kojo = line(4, QStringLiteral("ItemKojoTitle"), QString(), QStringLiteral("ItemKojo"),
                           QStringLiteral("ItemKojoYen"), QString());
    it.KojoTitle = kojo[0];
    it.Kojo = kojo[1];
    it.KojoYen = kojo[2];
    const auto seikyu = line(5, QStringLiteral("ItemTitle6"), QString(), QStringLiteral("ItemSeikyu"), QString(),
                             QStringLiteral("円"));
    it.Title6 = seikyu[0];
    it.Seikyu = seikyu[1];

    // The receipt stamp box, its caption 1 mm inside the top rule; the
    // clinic block.
    const QRectF han = HanBox;
    const qreal hanClear = RuleClearance(LineStyle::Solid);
    it.Han = &item(QStringLiteral("ItemHan"), han.left(), han.top(), han.width(), han.height(), QStringLiteral("領収印"));
    it.Han->setFont(ReportFont(kMincho, 9)).setAlignment(ReportItem::HAlign::Center, ReportItem::VAlign::Top)
        .setMargins(hanClear, hanClear).setVMargins(hanClear, hanClear).setFitToBox(true)
        .setFrame(LineStyle::Solid).setCornerRadius(HanCornerRadius);
    it.Addr = &item(QStringLiteral("ItemIryoKikanAddr"), 299, 447, 270, 32);
    it.Clinic = &item(QStringLiteral("ItemIryoKikanName"), 328, 479, 241, 36);
    it.Tel = &item(QStringLiteral("ItemIryoKikanTel"), 299, 515, 270, 17);
    for (ReportItem *i : {it.Addr, it.Clinic})
        i->setWordWrap(true).setAlignment(ReportItem::HAlign::Left, ReportItem::VAlign::Top);

    grid.onCell = [this](ReportGrid &, int, int row, const QRectF &, ReportGrid::CellStatus &) { fill(row); };
}

void TMonthSeikyuH1804Sheet::LoadClinic(const QSqlDatabase &iryo)
{
    TIryoKikan k;
    if (!LoadIryoKikan(iryo, &k)) {
        ClinicAddr.clear();
        ClinicName.clear();
        ClinicTel.clear();
        return;
    }
    ClinicAddr = k.住所１ + QLatin1Char('\n') + k.住所２;
    ClinicName = k.名称１ + QLatin1Char('\n') + k.名称２;
    ClinicTel = k.電話番号;
}

void TMonthSeikyuH1804Sheet::fill(int row)
{
    // Past the last patient nothing changes (a sheet is one patient).
    if (m_next >= Rows.size())
        return;
    const bool receipt = row == 1;
    const TMonthSeikyuRow &r = Rows.at(m_next);
    const SeikyuH1804::Cell c = SeikyuH1804::MakeCell(r, Points.value(r.KanjaID), receipt);
    Items &it = *m_items;
    it.TopTitle->setText(c.TopTitle);
    it.Title6->setText(c.SeikyuTitle);
    it.Han->setEnabled(c.Han);
    it.DateTitle->setEnabled(DatePrint);
    it.Date->setText(DateLine).setEnabled(DatePrint);
    it.Month->setText(c.Month);
    it.Name->setText(c.Name);
    for (int i = 0; i < SeikyuH1804::BoxCount; ++i)
        it.Boxes[size_t(i)]->setText(c.Boxes[size_t(i)]);
    it.Goukei->setText(c.Goukei);
    it.Yakuzai->setText(c.Yakuzai);
    it.Itibu->setText(c.Itibu);
    it.Sum->setText(c.Sum);
    it.KojoTitle->setText(c.KojoTitle);
    it.Kojo->setText(c.Kojo);
    it.KojoYen->setText(c.KojoYen);
    it.Seikyu->setText(c.Seikyu);
    it.Addr->setText(ClinicAddr);
    it.Clinic->setText(ClinicName);
    it.Tel->setText(ClinicTel);
    if (receipt)
        ++m_next;
}
