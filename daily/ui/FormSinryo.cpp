#include "daily/ui/FormSinryo.h"
#include "core/ui/ButtonKeys.h"
#include "core/ui/DateTextValidator.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/MonthCalendar.h"
#include "core/ui/OneLineTextValidator.h"
#include "daily/ui/FormSinryoChange.h"
#include "daily/ui/FormSinryoList.h"
#include "daily/ui/SeikyuPanel.h"
#include "daily/ui/FormKanjaSearch.h"
#include "daily/ui/FormSinryoSinryo.h"
#include "daily/ui/FormSinryoView.h"
#include "daily/SinryoModelGridHost.h"
#include "daily/SinryoCalc.h"
#include "daily/SinryoPreviewLink.h"

#include "core/Clock.h"
#include "core/CodeTables.h"
#include "core/ui/Common.h"
#include "core/DataBase1.h"
#include "core/ui/FormFunction.h"
#include "core/Gengou.h"
#include "core/Holidays.h"
#include "core/ui/KeyFilters.h"
#include "core/ui/ReadOnlyLook.h"
#include "core/Messages.h"
#include "core/PatientHold.h"
#include "core/StrConv.h"
#include "core/UnitShare.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

TfrmSinryo *frmSinryo = nullptr;

namespace {

enum { ColSyNo = 0, ColSyName = 1, ColSyStart = 2, ColSyTenki = 3, ColSyTenkiDate = 4, ColSyMain = 5 };

const QColor SpecialDayColor(0xD2, 0xEE, 0xA4); // treatment days on the calendar
const QColor ElderlyColor(0x00, 0xFF, 0xFF);
const QColor InsertedRowColor(0xF7, 0xFD, 0xD8); // a disease row inserted by F9
const QColor DeletingRowColor(0x00, 0x00, 0x80); // navy while its delete question is open

// The in-cell editors of the disease grid: name, the two dates and the
// outcome, with their key rules. Enter moves on to the next cell. A date
// that is no date is not taken: the cell keeps what it had and the window
// is told, so that it can say so and open the editor again.
class SyobyoDelegate : public QStyledItemDelegate {
public:
    struct Hooks {
        std::function<void(int row, int col)> moveNext;
        std::function<void(int row, int col, const QString &text)> refused;
        std::function<void()> deleteRow; // the Delete key in an editor
    };

    SyobyoDelegate(QTableWidget *grid, Hooks hooks) : QStyledItemDelegate(grid), m_grid(grid), m_hooks(std::move(hooks)) {}

    // The window is going: nothing is reported to it any more.
    void detach() { m_hooks = Hooks{}; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        switch (index.column()) {
        case ColSyName:
            e->setMaxLength(40);
            InstallOneLineTextValidator(e);
            break;
        case ColSyStart:
        case ColSyTenkiDate:
            InstallDateTextValidator(e);
            break;
        case ColSyTenki:
            e->setMaxLength(1);
            e->setAttribute(Qt::WA_InputMethodEnabled, false);
            InstallOneLineTextValidator(e);
            break;
        }
        e->installEventFilter(const_cast<SyobyoDelegate *>(this));
        m_editor = e;
        m_editorCol = index.column();
        return e;
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (editor == m_editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *e = static_cast<QLineEdit *>(editor);
        e->setText(index.data(Qt::EditRole).toString());
        e->end(false);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString t = static_cast<QLineEdit *>(editor)->text();
        if (index.column() == ColSyStart || index.column() == ColSyTenkiDate) {
            if (!TSinryoModel::IsDiseaseDate(t)) {
                m_refused = true;
                if (m_hooks.refused)
                    m_hooks.refused(index.row(), index.column(), t);
                return;
            }
            t = TSinryoModel::NormalizeDiseaseDate(t);
        }
        if (model->data(index, Qt::EditRole).toString() != t)
            model->setData(index, t, Qt::EditRole);
    }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == ColSyTenki) {
            const int code = index.data(Qt::EditRole).toString().toInt();
            option->text = code >= 1 && code <= 3 ? QStringLiteral("%1: %2").arg(code).arg(GetTenkiName(code)) : QString();
        }
    }

    QLineEdit *openEditor() const { return m_editor; }

    // Ends the open edit, keeping its text; false when the text was not
    // taken (a date that is no date).
    bool commitOpenEditor()
    {
        if (!m_editor)
            return true;
        QWidget *e = m_editor;
        m_refused = false;
        emit commitData(e);
        const bool taken = !m_refused;
        emit closeEditor(e, QAbstractItemDelegate::NoHint);
        return taken;
    }

    // Ends the open edit without taking its text.
    void dropOpenEditor()
    {
        if (m_editor)
            emit closeEditor(m_editor, QAbstractItemDelegate::NoHint);
    }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        auto *e = qobject_cast<QLineEdit *>(obj);
        if (e && ev->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(ev);
            const int row = m_grid->currentRow(), col = m_grid->currentColumn();
            if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
                if (m_hooks.deleteRow)
                    m_hooks.deleteRow();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (commitOpenEditor() && m_hooks.moveNext)
                    m_hooks.moveNext(row, col);
                return true;
            }
            // Left at the start and Right at the end go to the neighbouring column.
            int to = -1, toCol = col;
            if (k->key() == Qt::Key_Left && e->cursorPosition() == 0 && col > ColSyName) {
                to = row;
                toCol = col - 1;
            } else if (k->key() == Qt::Key_Right && e->cursorPosition() == e->text().size() && col < ColSyTenkiDate) {
                to = row;
                toCol = col + 1;
            } else if ((k->key() == Qt::Key_Up && row > 0) || (k->key() == Qt::Key_Down && row + 1 < m_grid->rowCount())) {
                to = row + (k->key() == Qt::Key_Up ? -1 : 1);
            }
            if (to >= 0) {
                if (commitOpenEditor())
                    m_grid->setCurrentCell(to, toCol);
                return true;
            }
            if (m_editorCol == ColSyTenki && !k->text().isEmpty() && k->key() != Qt::Key_Backspace
                && k->key() != Qt::Key_Tab) {
                const QString c = k->text().left(1);
                e->setText(c == QLatin1String("1") || c == QLatin1String("2") || c == QLatin1String("3") ? c
                                                                                                          : QStringLiteral("0"));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(obj, ev);
    }

private:
    QTableWidget *m_grid;
    Hooks m_hooks;
    mutable QPointer<QLineEdit> m_editor;
    mutable int m_editorCol = -1;
    mutable bool m_refused = false;
};

QLabel *newLabel(QWidget *parent, int minWidth = 0)
{
    auto *l = new QLabel(parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    if (minWidth)
        l->setMinimumWidth(minWidth);
    return l;
}

// A caption written downwards, one character per line.
QString verticalCaption(const QString &caption)
{
    QStringList chars;
    for (const QChar c : caption)
        chars << QString(c);
    return chars.join(QLatin1Char('\n'));
}

const QStringList FunctionCaptions = {
    QStringLiteral("次患者"),   QStringLiteral("前患者"),   QStringLiteral("検　索"),     QStringLiteral("診療変更"),
    QStringLiteral("診療入力"), QStringLiteral("診療明細"), QStringLiteral("日付ＤＯ"),   QStringLiteral("行コピー"),
    QStringLiteral("行挿入(共)"), QStringLiteral("行削除"), QStringLiteral("行貼り付け"), QStringLiteral("閉じる"),
};

// Treatment entry's model as the item grid sees it. Every write of the
// grid moves the month's points, so the amounts are shown again after it.
class EntryGridHost : public TSinryoModelGridHost {
public:
    EntryGridHost(TSinryoModel &model, std::function<void()> changed)
        : TSinryoModelGridHost(model), m_changed(std::move(changed)) {}

    bool SavePage() override { return notify(TSinryoModelGridHost::SavePage()); }
    bool SaveEditedRow(int gridRow) override { return notify(TSinryoModelGridHost::SaveEditedRow(gridRow)); }
    bool DeleteDay() override { return notify(TSinryoModelGridHost::DeleteDay()); }
    void SetTreatmentDays(int days) override
    {
        TSinryoModelGridHost::SetTreatmentDays(days);
        notify(true);
    }
    void TypeTreatmentDays(int days) override
    {
        TSinryoModelGridHost::TypeTreatmentDays(days);
        notify(true);
    }

private:
    bool notify(bool ok)
    {
        if (m_changed)
            m_changed();
        return ok;
    }
    std::function<void()> m_changed;
};

// While the item picker is shown F1 to F3 are disabled on the key bar;
// this filter, installed after the bar's, hands them to the picker.
class PickerKeyFilter : public QObject {
public:
    PickerKeyFilter(QWidget *form, std::function<bool(int key, bool press)> run)
        : QObject(form), m_form(form), m_run(std::move(run)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || (w != m_form && !m_form->isAncestorOf(w)))
            return false;
        const int key = TfrmFunction::FunctionKeyNumber(*static_cast<QKeyEvent *>(event));
        if (key < 1 || key > 3 || !m_run(key, event->type() == QEvent::KeyPress))
            return false;
        event->accept();
        return true;
    }

private:
    QWidget *m_form;
    std::function<bool(int, bool)> m_run;
};

} // namespace

TfrmSinryo::TfrmSinryo(QWidget *parent)
    : QWidget(parent), m_model(std::make_unique<TSinryoModel>(TDM1::DBIryo(), TDM1::DBYakuzai()))
{
    // Enter moves to the next control, from a button too.
    KeepEnterKey(this);
    frmSinryo = this;
    FormCreate();
}

TfrmSinryo::~TfrmSinryo()
{
    // The model goes before the children do: an editor still open in the
    // disease grid must not reach it as the grid goes.
    m_closed = true;
    if (auto *d = static_cast<SyobyoDelegate *>(GridSyobyo->itemDelegate()))
        d->detach();
    GridSyobyo->disconnect(this);
    GridSyobyo->verticalScrollBar()->disconnect(this);
    GridSyobyo->removeEventFilter(this);
    GridSyobyo->viewport()->removeEventFilter(this);
    m_model->OnLeaveDiseases = nullptr;
    m_model->OnHideEditors = nullptr;
    m_model->OnRemovePendingItemRow = nullptr;
    // The children go before the window: their focus changes are no concern.
    disconnect(m_focusWatch);
    if (m_pickerKeys)
        qApp->removeEventFilter(m_pickerKeys);
    // The item window works on the model and its host, which go before the
    // children do.
    if (m_sinryoSinryo) {
        m_sinryoSinryo->OnFocusArea = nullptr;
        m_sinryoSinryo->OnPickerShown = nullptr;
        m_hooks = ItemPageHooks{};
        delete m_sinryoSinryo;
        m_sinryoSinryo = nullptr;
        m_itemPage = nullptr;
    }
    if (frmSinryo == this)
        frmSinryo = nullptr;
}

bool TfrmSinryo::isInside(QWidget *w, QWidget *container) const
{
    for (; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}

void TfrmSinryo::FormCreate()
{
    setWindowTitle(QStringLiteral("診療入力"));
    // At 1024 x 768 the disease band whole beside the calendar column and
    // eight item rows at least, with room left for a desktop's panel.
    resize(1008, 650);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(4);

    // Left the patient number, the header, the diseases and the day's
    // items; right the calendar, the amounts and the month's sections.
    auto *body = new QHBoxLayout;
    body->setSpacing(2);
    root->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    body->addLayout(left, 1);
    auto *codeRow = new QHBoxLayout;
    left->addLayout(codeRow);
    codeRow->addWidget(new QLabel(QStringLiteral("患者番号"), this));
    EditCode = new QLineEdit(this);
    EditCode->setMaxLength(8);
    EditCode->setMaximumWidth(100);
    EditCode->setToolTip(QStringLiteral("患者番号を入力して、Ｅｎｔｅｒを押下すると患者を表示します。"));
    InstallNumKeyFilter(EditCode);
    EditCode->installEventFilter(this);
    codeRow->addWidget(EditCode);
    pnlMainDate = newLabel(this, 140);
    codeRow->addWidget(pnlMainDate);
    codeRow->addStretch();

    pnlKihon = new QWidget(this);
    auto *kihon = new QGridLayout(pnlKihon);
    kihon->setContentsMargins(0, 0, 0, 0);
    kihon->setVerticalSpacing(2);
    // Three pairs of caption and value a row; a span of 0 takes the rest.
    struct LabelSpec { QLabel **label; const char *caption; int row, col, span; };
    const LabelSpec specs[] = {
        {&lblFurigana, "フリガナ", 0, 0, 3}, {&lblSex, "性別", 0, 4, 1},
        {&lblName, "氏名", 1, 0, 3}, {&lblNenrei, "年齢", 1, 4, 1},
        {&lblBirthDay, "生年月日", 2, 0, 1}, {&lblReceptType, "様式", 2, 2, 1}, {&lblAgeType, "年齢種別", 2, 4, 1},
        {&lblFutanKubun, "本人家族", 3, 0, 1}, {&lblWariai, "負担割合", 3, 2, 1}, {&lblKigoBango, "記号・番号", 3, 4, 1},
        {&lblHokenBango, "保険者番号", 4, 0, 1}, {&lblHokenHoubetu, "法別", 4, 2, 3},
        {&lblKouhi_1_Bango, "公費①", 5, 0, 1}, {&lblKouhi_1_Houbetu, "法別", 5, 2, 3},
        {&lblKouhi_2_Bango, "公費②", 6, 0, 1}, {&lblKouhi_2_Houbetu, "法別", 6, 2, 3},
        {&lblTokki, "特記事項", 7, 0, 5},
    };
    for (const LabelSpec &s : specs) {
        kihon->addWidget(new QLabel(QString::fromUtf8(s.caption), pnlKihon), s.row, s.col);
        *s.label = newLabel(pnlKihon, 60);
        // A long name or number is cut rather than widening the window.
        (*s.label)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        kihon->addWidget(*s.label, s.row, s.col + 1, 1, s.span);
    }
    for (int c : {1, 3, 5})
        kihon->setColumnStretch(c, 1);
    // Shown read-only (the patient held elsewhere) the patient's fields
    // read in the captions' colour, not in the pale grey of a locked panel.
    KeepTextsReadableWhenDisabled(pnlKihon);
    left->addWidget(pnlKihon);

    PnlCalendar = new QWidget(this);
    auto *cal = new QVBoxLayout(PnlCalendar);
    cal->setContentsMargins(0, 0, 0, 0);
    cal->addWidget(new QLabel(QStringLiteral("受診日カレンダー"), PnlCalendar));
    auto *combos = new QHBoxLayout;
    cal->addLayout(combos);
    cmbYear = new QComboBox(PnlCalendar);
    cmbMonth = new QComboBox(PnlCalendar);
    btnNow = new QPushButton(QStringLiteral("今日"), PnlCalendar);
    btnPrev = new QPushButton(QStringLiteral("◀"), PnlCalendar);
    btnPrev->setToolTip(QStringLiteral("前に入力している日付を表示します。"));
    btnNext = new QPushButton(QStringLiteral("▶"), PnlCalendar);
    btnNext->setToolTip(QStringLiteral("次に入力している日付を表示します。"));
    // Narrow buttons: the calendar column stands beside the disease grid.
    for (QPushButton *b : {btnNow, btnPrev, btnNext})
        b->setMinimumWidth(0);
    btnNow->setMaximumWidth(56);
    btnPrev->setMaximumWidth(32);
    btnNext->setMaximumWidth(32);
    combos->addWidget(cmbYear);
    combos->addWidget(cmbMonth);
    combos->addWidget(btnNow);
    combos->addWidget(btnPrev);
    combos->addWidget(btnNext);
    Calendar = new QCalendarWidget(PnlCalendar);
    Calendar->setNavigationBarVisible(false);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar->setFirstDayOfWeek(Qt::Sunday);
    ShowMonthDaysOnly(Calendar);
    cal->addWidget(Calendar);

    // Diseases.
    pnlSyobyo = new QWidget(this);
    auto *sy = new QVBoxLayout(pnlSyobyo);
    sy->setContentsMargins(0, 0, 0, 0);
    GridSyobyo = new QTableWidget(1, 6, pnlSyobyo);
    GridSyobyo->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("傷　　　　病　　　　名"),
                                           QStringLiteral("開　始　日"), QStringLiteral("転　帰"),
                                           QStringLiteral("転　帰　日"), QString()});
    GridSyobyo->setColumnHidden(ColSyMain, true);
    GridSyobyo->verticalHeader()->hide();
    GridSyobyo->verticalHeader()->setDefaultSectionSize(22);
    GridSyobyo->setWordWrap(false);
    // The designed widths, the dates widened to a whole "R08.12.28" where
    // the font needs it; the grid is as wide as its columns, so that the
    // row number never scrolls out of view.
    SetGridColumns(GridSyobyo, {32, 355, 103, 71, 96},
                   {QStringLiteral("99"), QString(), QStringLiteral("R08.12.28"), QStringLiteral("3: 死亡"),
                    QStringLiteral("R08.12.28")});
    GridSyobyo->setSelectionMode(QAbstractItemView::SingleSelection);
    GridSyobyo->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                                | QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    SyobyoDelegate::Hooks editorHooks;
    editorHooks.moveNext = [this](int row, int col) {
        if (col >= ColSyName && col < ColSyTenkiDate)
            GridSyobyo->setCurrentCell(row, col + 1);
        else if (row + 1 < GridSyobyo->rowCount())
            GridSyobyo->setCurrentCell(row + 1, ColSyName);
    };
    editorHooks.refused = [this](int row, int col, const QString &text) { DiseaseDateRefused(row, col, text); };
    editorHooks.deleteRow = [this] { DeleteDiseaseRowByKey(); };
    GridSyobyo->setItemDelegate(new SyobyoDelegate(GridSyobyo, std::move(editorHooks)));
    GridSyobyo->installEventFilter(this);
    // The cross cursor over the row numbers.
    GridSyobyo->viewport()->setMouseTracking(true);
    GridSyobyo->viewport()->installEventFilter(this);
    // Scrolling by the scroll bar or the wheel leaves no editor open.
    connect(GridSyobyo->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { QMetaObject::invokeMethod(this, [this] { DiseaseGridScrolled(); }, Qt::QueuedConnection); });
    sy->addWidget(GridSyobyo);
    pnlTenki = new QLabel(QStringLiteral("０：空白，１：治癒，２：中止，３：死亡"), pnlSyobyo);
    pnlTenki->hide();
    sy->addWidget(pnlTenki);
    left->addWidget(pnlSyobyo, 2);
    connect(GridSyobyo, &QTableWidget::itemChanged, this, &TfrmSinryo::GridSyobyoChanged);
    connect(GridSyobyo, &QTableWidget::currentCellChanged, this, &TfrmSinryo::GridSyobyoCellChanged);
    connect(GridSyobyo, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col == ColSyNo && row < GridSyobyo->rowCount() - 1)
            AskDeleteDiseaseRow(row);
    });

    // The item grid window plugs in here.
    pnlSinryo = new QWidget(this);
    m_itemLayout = new QVBoxLayout(pnlSinryo);
    m_itemLayout->setContentsMargins(4, 4, 0, 0);
    left->addWidget(pnlSinryo, 5);

    auto *zoom = new QVBoxLayout;
    body->addLayout(zoom);
    btnSyobyoZoom = new QPushButton(verticalCaption(QStringLiteral("▲傷病欄拡大▼")), this);
    btnMeisaiZoom = new QPushButton(verticalCaption(QStringLiteral("▲明細欄拡大▼")), this);
    for (QPushButton *b : {btnSyobyoZoom, btnMeisaiZoom}) {
        b->setCheckable(true);
        b->setMaximumWidth(22);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        zoom->addWidget(b);
    }
    connect(btnSyobyoZoom, &QPushButton::clicked, this, &TfrmSinryo::btnSyobyoZoomClick);
    connect(btnMeisaiZoom, &QPushButton::clicked, this, &TfrmSinryo::btnMeisaiZoomClick);

    // The billing panel plugs in here; until then the two amounts show.
    pnlSeikyu = new QWidget(this);
    auto *sk = new QVBoxLayout(pnlSeikyu);
    sk->setContentsMargins(0, 0, 0, 0);
    pnlSeikyugaku = new QWidget(pnlSeikyu);
    pnlSeikyugaku->setAutoFillBackground(true);
    m_billingLayout = new QVBoxLayout(pnlSeikyugaku);
    LabelIryoHi = newLabel(pnlSeikyugaku, 100);
    LabelItibuFutan = newLabel(pnlSeikyugaku, 100);
    m_billingLayout->addWidget(new QLabel(QStringLiteral("医療費"), pnlSeikyugaku));
    m_billingLayout->addWidget(LabelIryoHi);
    m_billingLayout->addWidget(new QLabel(QStringLiteral("一部負担金"), pnlSeikyugaku));
    m_billingLayout->addWidget(LabelItibuFutan);
    m_billingLayout->addStretch();
    sk->addWidget(pnlSeikyugaku);
    m_sideLayout = new QVBoxLayout;
    m_sideLayout->setSpacing(4);
    m_sideLayout->addWidget(PnlCalendar);
    m_sideLayout->addWidget(pnlSeikyu);
    body->addLayout(m_sideLayout);

    PanelFunction = new QWidget(this);
    PanelFunction->setMinimumHeight(52); // the bar of 50 and a pixel around it
    root->addWidget(PanelFunction);

    // Calendar and its combos.
    const int year = Clock::today().year();
    for (int y : {year - 1, year, year + 1})
        cmbYear->addItem(QString::number(y), y);
    for (int m = 1; m <= 12; ++m)
        cmbMonth->addItem(QString::number(m), m);
    connect(Calendar, &QCalendarWidget::selectionChanged, this, [this] {
        if (!m_calendarBusy)
            CalendarChanged(true);
    });
    connect(cmbYear, &QComboBox::activated, this, [this] { CalendarChanged(false); });
    connect(cmbMonth, &QComboBox::activated, this, [this] { CalendarChanged(false); });
    connect(btnNow, &QPushButton::clicked, this, &TfrmSinryo::btnNowClick);
    connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevNextClick(false); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnPrevNextClick(true); });

    // What the disease editor holds is taken before the diseases are written.
    m_model->OnLeaveDiseases = [this] { CommitDiseaseEditor(); };
    m_model->OnHideEditors = [this] {
        CommitDiseaseEditor();
        pnlTenki->hide();
        if (m_hooks.HideEditors)
            m_hooks.HideEditors();
    };
    m_model->OnRemovePendingItemRow = [this] {
        if (m_hooks.RemovePendingRow)
            m_hooks.RemovePendingRow();
    };
    m_model->OnRefilled = [this] { RefreshAll(); };
    m_model->OnPatientGone = [this] { PatientChanged(); };
    CreateItemPage();
    AttachSeikyuPanel();
    // Shown read-only the diseases, the items, the page total and the
    // treatment days read as the patient's fields do.
    KeepTextsReadableWhenDisabled(pnlSyobyo);
    KeepTextsReadableWhenDisabled(pnlSinryo);

    const QDate last = RegReadDate(QStringLiteral("LastUpDate"), QDateTime(Clock::today(), QTime())).date();
    m_calendarBusy = true;
    Calendar->setSelectedDate(last.isValid() ? last : Clock::today());
    m_calendarBusy = false;
    m_model->SetCalendarDate(Calendar->selectedDate());
    CalendarChanged(true);

    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &TfrmSinryo::focusChanged);
    m_model->SetFocusArea(TSinryoModel::AreaBilling);
    EnablePanels(false);
    ShowAmounts();
    ShowDiseases();
}

void TfrmSinryo::EnablePanels(bool on)
{
    for (QWidget *w : {pnlKihon, pnlSyobyo, static_cast<QWidget *>(GridSyobyo), pnlSinryo, pnlSeikyu})
        w->setEnabled(on);
}

void TfrmSinryo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmSinryo::FormShow()
{
    TfrmFunction *bar = TfrmFunction::Setup(PanelFunction, FunctionCaptions, [this](int key) { FuncOnClick(key); });
    bar->SetKeyHost(this, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const int mode = RegReadInteger(QStringLiteral("SinryoMode"), 0);
    if (mode == 1)
        btnSyobyoZoomClick();
    else if (mode == 2)
        btnMeisaiZoomClick();
}

void TfrmSinryo::SetItemPage(QWidget *page, const ItemPageHooks &hooks)
{
    m_itemPage = page;
    m_hooks = hooks;
    m_itemLayout->addWidget(page);
    page->hide();
}

void TfrmSinryo::CreateItemPage()
{
    m_gridHost = std::make_unique<EntryGridHost>(*m_model, [this] { ShowAmounts(); });
    auto *page = new TfrmSinryoSinryo(*m_gridHost, pnlSinryo);
    m_sinryoSinryo = page;
    page->PickerParent = this; // over the upper part of treatment entry
    page->OnFocusArea = [this](int area) { SetFocusArea(area); };
    page->OnPickerShown = [this](bool shown) {
        if (shown)
            DisableForPicker();
        else
            EnableAfterPicker();
    };
    page->memSinryoNisu->installEventFilter(this); // Enter goes to the patient number
    page->OnPrevDay = [this] { btnPrevNextClick(false); };
    page->OnNextDay = [this] { btnPrevNextClick(true); };

    page->ChangeDialog = [page](int code) { return TfrmSinryoChange::ExecuteFor(page->Model(), code, page); };

    ItemPageHooks hooks;
    hooks.ChangeRows = [page] { page->ChangeRows(); };
    hooks.CopyDay = [this, page] {
        SetFocusArea(TSinryoModel::AreaItems);
        if (TfrmSinryoList::RunDayCopy(*m_model, lblName->text(), this)) {
            page->RefreshView();
            RefreshAll();
        }
    };
    hooks.CopyRows = [page] { page->CopyRows(); };
    hooks.InsertItemRow = [page] { page->InsertItemRow(); };
    hooks.CutRows = [page] { page->CutRows(); };
    hooks.PasteRows = [page] { page->PasteRows(); };
    hooks.HideEditors = [page] {
        page->HideEditors();
        page->CommitTreatmentDays(); // before the month summary is written
    };
    hooks.HidePicker = [page] { page->HidePicker(); };
    hooks.EndRowSelection = [page] { page->SetRowSelecting(false); };
    hooks.RemovePendingRow = [page] { page->RemoveInsertedRow(); };
    // The model has loaded the page: the grid starts afresh on it, so the
    // first write after a load saves the whole day.
    hooks.PageChanged = [page] { page->LoadPage(true); };
    hooks.FocusGrid = [page] {
        if (page->isVisible())
            page->GridMeisai->setFocus();
    };
    SetItemPage(page, hooks);
    // The month's sections stand beside the items, under the amounts, so
    // that the item grid keeps its height.
    m_sideLayout->addWidget(page->GridSinryo, 1);
}

void TfrmSinryo::DisableForPicker()
{
    m_pickerShown = true;
    // The picker covers the upper part of the window, down to the item pane.
    if (TfrmSinryoView *picker = m_sinryoSinryo ? m_sinryoSinryo->Picker() : nullptr) {
        const int itemTop = pnlSinryo->mapTo(this, QPoint(0, 0)).y();
        picker->setGeometry(0, 0, width(), qMax(itemTop, picker->minimumSizeHint().height()));
        picker->raise();
    }
    for (QWidget *w : {PnlCalendar, static_cast<QWidget *>(EditCode), pnlSyobyo,
                       static_cast<QWidget *>(btnSyobyoZoom), static_cast<QWidget *>(btnMeisaiZoom)})
        w->setEnabled(false);
    if (TfrmFunction *bar = PanelFunction->findChild<TfrmFunction *>())
        for (int key : {1, 2, 3, 5, 6, 7})
            bar->SetKeyEnabled(key, false);
    if (m_sinryoSinryo)
        for (QWidget *w : {static_cast<QWidget *>(m_sinryoSinryo->memPage), static_cast<QWidget *>(m_sinryoSinryo->btnPrev),
                           static_cast<QWidget *>(m_sinryoSinryo->btnNext), static_cast<QWidget *>(m_sinryoSinryo->memSinryoNisu)})
            w->setEnabled(false);
    if (!m_pickerKeys) {
        m_pickerKeys = new PickerKeyFilter(this, [this](int key, bool press) { return PickerKey(key, press); });
        qApp->installEventFilter(m_pickerKeys);
    }
    emit PickerShownChanged(true);
}

void TfrmSinryo::EnableAfterPicker()
{
    m_pickerShown = false;
    for (QWidget *w : {PnlCalendar, static_cast<QWidget *>(EditCode), static_cast<QWidget *>(btnSyobyoZoom),
                       static_cast<QWidget *>(btnMeisaiZoom)})
        w->setEnabled(true);
    pnlSyobyo->setEnabled(m_model->HasPatient());
    if (TfrmFunction *bar = PanelFunction->findChild<TfrmFunction *>())
        for (int key = 1; key <= 12; ++key)
            bar->SetKeyEnabled(key, true);
    if (m_sinryoSinryo)
        for (QWidget *w : {static_cast<QWidget *>(m_sinryoSinryo->memPage), static_cast<QWidget *>(m_sinryoSinryo->btnPrev),
                           static_cast<QWidget *>(m_sinryoSinryo->btnNext), static_cast<QWidget *>(m_sinryoSinryo->memSinryoNisu)})
            w->setEnabled(true);
    if (m_pickerKeys) {
        qApp->removeEventFilter(m_pickerKeys);
        m_pickerKeys->deleteLater();
        m_pickerKeys = nullptr;
    }
    emit PickerShownChanged(false);
}

// F1 to F3 while their keys are disabled and the picker shows: its mode
// buttons 単独, セット検査 and 約束処方.
bool TfrmSinryo::PickerKey(int key, bool press)
{
    if (!m_pickerShown || !PanelFunction->isEnabled())
        return false;
    const TfrmFunction *bar = PanelFunction->findChild<TfrmFunction *>();
    if (bar && bar->IsKeyEnabled(key))
        return false;
    TfrmSinryoView *picker = m_sinryoSinryo ? m_sinryoSinryo->Picker() : nullptr;
    if (!picker || !picker->isVisible())
        return false;
    if (press) {
        QPushButton *b = key == 1 ? picker->btnTandoku : key == 2 ? picker->btnSetKensa : picker->btnYakusoku;
        b->click();
    }
    return true;
}

void TfrmSinryo::SetBillingPanel(QWidget *panel, std::function<void()> refresh)
{
    LabelIryoHi->hide();
    LabelItibuFutan->hide();
    QLayoutItem *item;
    while ((item = m_billingLayout->takeAt(0)) != nullptr) {
        if (item->widget() && item->widget() != LabelIryoHi && item->widget() != LabelItibuFutan)
            item->widget()->hide();
        delete item;
    }
    m_billingLayout->addWidget(panel);
    m_refreshBilling = std::move(refresh);
    ShowAmounts();
}

void TfrmSinryo::ShowAmounts()
{
    const TSeikyu &s = m_model->Seikyu;
    const bool has = m_model->HasPatient();
    LabelIryoHi->setText(QLocale(QLocale::Japanese).toString(has ? s.MedicalCost : 0) + QStringLiteral(" 円"));
    LabelItibuFutan->setText(QLocale(QLocale::Japanese).toString(has ? s.Copay : 0) + QStringLiteral(" 円"));
    if (m_refreshBilling)
        m_refreshBilling();
}

// ---- patient ----

void TfrmSinryo::ShowPatientMonth(int patientID, int yearMonth)
{
    m_model->ShowPatientMonth(patientID, yearMonth);
    m_calendarBusy = true;
    Calendar->setSelectedDate(m_model->CalendarDate());
    m_calendarBusy = false;
    PatientChanged();
}

void TfrmSinryo::PatientChanged()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_hooks.EndRowSelection)
        m_hooks.EndRowSelection();
    EditCode->setText(m_model->HasPatient() ? QString::number(m_model->PatientID()) : QString());
    RefreshAll();
    // A patient edited in another program is shown, its panels locked.
    EnablePanels(m_model->HasPatient() && !m_model->ReadOnly());
    QApplication::restoreOverrideCursor();
    if (m_model->ReadOnly())
        Messages::info(m_model->ReadOnlyMessage());
}

void TfrmSinryo::RefreshAll()
{
    ShowHeader();
    ShowDiseases();
    ShowCalendarMarks();
    ShowMonthText();
    ShowAmounts();
    if (m_hooks.PageChanged)
        m_hooks.PageChanged();
}

void TfrmSinryo::ShowHeader()
{
    const TKanjaHeader &h = m_model->Header;
    lblName->setText(h.Name);
    lblFurigana->setText(h.Furigana);
    lblSex->setText(h.Sex);
    lblSex->setStyleSheet(h.SexKind == 1 ? QStringLiteral("color: blue") : h.SexKind == 2 ? QStringLiteral("color: red") : QString());
    lblBirthDay->setText(h.BirthDay);
    lblNenrei->setText(h.Nenrei);
    QPalette pal = pnlSeikyugaku->palette();
    pal.setColor(QPalette::Window, h.Elderly ? ElderlyColor : palette().color(QPalette::Button));
    pnlSeikyugaku->setPalette(pal);
    lblReceptType->setText(h.ReceptType);
    lblKigoBango->setText(h.KigoBango);
    lblWariai->setText(m_model->HasPatient() ? h.Wariai : QString());
    lblFutanKubun->setText(h.FutanKubun);
    lblAgeType->setText(h.AgeType);
    lblHokenBango->setText(h.HokenBango);
    lblHokenHoubetu->setText(h.HokenHoubetu);
    lblKouhi_1_Bango->setText(h.Kouhi1Bango);
    lblKouhi_1_Houbetu->setText(h.Kouhi1Houbetu);
    lblKouhi_2_Bango->setText(h.Kouhi2Bango);
    lblKouhi_2_Houbetu->setText(h.Kouhi2Houbetu);
    lblTokki->setText(h.Tokki);
}

void TfrmSinryo::ShowDiseases()
{
    // The open editor's text reaches its row before the grid is built anew.
    CommitDiseaseEditor();
    m_loadingGrid = true;
    if (m_model->Diseases.isEmpty())
        m_model->Diseases.append(TSyobyoGridRow{});
    const QVector<TSyobyoGridRow> &rows = m_model->Diseases;
    GridSyobyo->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const TSyobyoGridRow &g = rows[r];
        auto *no = new QTableWidgetItem(QString::number(r + 1));
        no->setFlags(Qt::ItemIsEnabled);
        GridSyobyo->setItem(r, ColSyNo, no);
        const QString cells[] = {g.Name, g.StartDate, g.Tenki, g.TenkiDate};
        for (int c = 0; c < 4; ++c)
            GridSyobyo->setItem(r, ColSyName + c, new QTableWidgetItem(cells[c]));
        GridSyobyo->setItem(r, ColSyMain, new QTableWidgetItem(g.SyuSyobyo.toString()));
    }
    m_insertedDiseaseRow = -1;
    m_loadingGrid = false;
}

void TfrmSinryo::GridSyobyoChanged(QTableWidgetItem *item)
{
    if (m_loadingGrid || !item)
        return;
    const int r = item->row(), c = item->column();
    if (r < 0 || r >= m_model->Diseases.size())
        return;
    TSyobyoGridRow &g = m_model->Diseases[r];
    const QString t = item->text();
    switch (c) {
    case ColSyName: g.Name = t; break;
    case ColSyStart: g.StartDate = t; break;
    case ColSyTenki: g.Tenki = t; break;
    case ColSyTenkiDate: g.TenkiDate = t; break;
    default: return;
    }
    // Typing into the last row opens a new one below it.
    const bool filled = c == ColSyTenki ? (t != QLatin1String("0") && !t.isEmpty()) : !t.isEmpty();
    if (r == GridSyobyo->rowCount() - 1 && filled) {
        m_loadingGrid = true;
        m_model->Diseases.append(TSyobyoGridRow{});
        const int n = GridSyobyo->rowCount();
        GridSyobyo->insertRow(n);
        auto *no = new QTableWidgetItem(QString::number(n + 1));
        no->setFlags(Qt::ItemIsEnabled);
        GridSyobyo->setItem(n, ColSyNo, no);
        for (int k = ColSyName; k <= ColSyMain; ++k)
            GridSyobyo->setItem(n, k, new QTableWidgetItem());
        m_loadingGrid = false;
    }
}

void TfrmSinryo::GridSyobyoCellChanged(int row, int col, int, int)
{
    pnlTenki->setVisible(col == ColSyTenki);
    if (m_insertedDiseaseRow >= 0 && !(row == m_insertedDiseaseRow && col == ColSyName)) {
        const int pending = m_insertedDiseaseRow;
        m_insertedDiseaseRow = -1;
        if (pending < m_model->Diseases.size() && m_model->Diseases[pending].Name.isEmpty())
            QMetaObject::invokeMethod(this, [this, pending] { DeleteDiseaseRow(pending); }, Qt::QueuedConnection);
        else
            PaintDiseaseRow(pending, QVariant(), QVariant()); // it stays, as any other row
    }
}

// Colours of one row's cells; invalid values give the grid's own.
void TfrmSinryo::PaintDiseaseRow(int row, const QVariant &background, const QVariant &text)
{
    if (row < 0 || row >= GridSyobyo->rowCount())
        return;
    const bool loading = m_loadingGrid;
    m_loadingGrid = true;
    for (int c = ColSyNo; c <= ColSyTenkiDate; ++c) {
        if (QTableWidgetItem *item = GridSyobyo->item(row, c)) {
            item->setData(Qt::BackgroundRole, background);
            item->setData(Qt::ForegroundRole, text);
        }
    }
    m_loadingGrid = loading;
}

// A click on the number of a row: the row shows in navy while the
// question is open, and further clicks wait for the answer.
void TfrmSinryo::AskDeleteDiseaseRow(int row)
{
    if (m_deletingDiseaseRow >= 0)
        return;
    m_deletingDiseaseRow = row;
    PaintDiseaseRow(row, QBrush(DeletingRowColor), QBrush(Qt::white));
    const bool yes = Messages::okCancel(QStringLiteral("選択行を削除します。\rよろしいですか？"), QString(), false,
                                        Messages::Icon::Question);
    m_deletingDiseaseRow = -1;
    if (m_closed)
        return;
    if (yes) {
        DeleteDiseaseRow(row);
        return;
    }
    if (row == m_insertedDiseaseRow)
        PaintDiseaseRow(row, QBrush(InsertedRowColor), QBrush(Qt::black));
    else
        PaintDiseaseRow(row, QVariant(), QVariant());
}

// The Delete key, also while a cell editor has the focus: the current row
// goes at once (the empty row for typing stays).
void TfrmSinryo::DeleteDiseaseRowByKey()
{
    const int row = GridSyobyo->currentRow(), col = GridSyobyo->currentColumn();
    if (row < 0 || row >= GridSyobyo->rowCount() - 1)
        return;
    // The row goes with whatever its editor held.
    if (auto *d = static_cast<SyobyoDelegate *>(GridSyobyo->itemDelegate()))
        d->dropOpenEditor();
    DeleteDiseaseRow(row);
    GridSyobyo->setFocus();
    GridSyobyo->setCurrentCell(qMin(row, GridSyobyo->rowCount() - 1), col < ColSyName ? ColSyName : col);
}

bool TfrmSinryo::CommitDiseaseEditor()
{
    auto *d = static_cast<SyobyoDelegate *>(GridSyobyo->itemDelegate());
    return !d || d->commitOpenEditor();
}

void TfrmSinryo::DiseaseDateRefused(int row, int col, const QString &text)
{
    m_refusedDate.patient = m_model->PatientID();
    m_refusedDate.row = row;
    m_refusedDate.col = col;
    m_refusedDate.text = text;
    // The editor is being closed now: it opens again once that is done.
    if (!m_refusedDate.pending) {
        m_refusedDate.pending = true;
        QMetaObject::invokeMethod(this, [this] { ReopenRefusedDate(); }, Qt::QueuedConnection);
    }
}

// Says that the typed date is no date and puts it back into its editor,
// with the focus, for correcting.
void TfrmSinryo::ReopenRefusedDate()
{
    const RefusedDate r = m_refusedDate;
    m_refusedDate = RefusedDate{};
    if (m_closed || !r.pending)
        return;
    Messages::warning((r.col == ColSyStart ? QStringLiteral("開始日の日付を入力してください．")
                                           : QStringLiteral("転帰日の日付を入力してください．"))
                          + u'\n' + TypedDateForms(),
                      QStringLiteral("入力エラー"));
    if (m_closed || r.patient != m_model->PatientID() || r.row < 0 || r.row >= GridSyobyo->rowCount()
        || !GridSyobyo->isEnabled())
        return;
    auto *d = static_cast<SyobyoDelegate *>(GridSyobyo->itemDelegate());
    d->commitOpenEditor();
    GridSyobyo->setFocus();
    GridSyobyo->setCurrentCell(r.row, r.col);
    if (!d->openEditor())
        GridSyobyo->editItem(GridSyobyo->item(r.row, r.col));
    if (QLineEdit *e = d->openEditor()) {
        e->setText(r.text);
        e->setFocus();
    }
}

// After the grid scrolled: the grid takes the focus and no editor stays open.
void TfrmSinryo::DiseaseGridScrolled()
{
    if (m_closed)
        return;
    CommitDiseaseEditor();
    pnlTenki->hide();
    if (GridSyobyo->isEnabled() && QApplication::focusWidget() != GridSyobyo)
        GridSyobyo->setFocus();
}

void TfrmSinryo::DeleteDiseaseRow(int row)
{
    if (row < 0 || row >= m_model->Diseases.size())
        return;
    // A refused date waiting to be shown again follows its row.
    if (m_refusedDate.pending && m_refusedDate.row == row)
        m_refusedDate.row = -1;
    else if (m_refusedDate.pending && m_refusedDate.row > row)
        --m_refusedDate.row;
    if (m_insertedDiseaseRow == row)
        m_insertedDiseaseRow = -1;
    m_model->Diseases.remove(row);
    if (m_model->Diseases.isEmpty() || !m_model->Diseases.last().Name.isEmpty())
        m_model->Diseases.append(TSyobyoGridRow{});
    ShowDiseases();
}

void TfrmSinryo::InsertDiseaseRow()
{
    const int row = GridSyobyo->currentRow();
    if (m_insertedDiseaseRow >= 0 || row < 0 || row >= m_model->Diseases.size() || m_model->Diseases[row].Name.isEmpty())
        return;
    m_model->Diseases.insert(row, TSyobyoGridRow{});
    ShowDiseases();
    m_insertedDiseaseRow = row;
    PaintDiseaseRow(row, QBrush(InsertedRowColor), QBrush(Qt::black));
    // The grid takes the focus first: the name editor that opens keeps it.
    GridSyobyo->setFocus();
    GridSyobyo->setCurrentCell(row, ColSyName);
    auto *d = static_cast<SyobyoDelegate *>(GridSyobyo->itemDelegate());
    if (d && !d->openEditor() && GridSyobyo->isVisible())
        GridSyobyo->editItem(GridSyobyo->item(row, ColSyName));
}

// ---- calendar ----

void TfrmSinryo::CalendarChanged(bool fromCalendar)
{
    if (m_hooks.EndRowSelection)
        m_hooks.EndRowSelection();
    QDate date = Calendar->selectedDate();
    if (!fromCalendar) {
        const int y = cmbYear->currentData().toInt(), m = cmbMonth->currentData().toInt();
        const QDate first(y, m, 1);
        if (first.isValid())
            date = QDate(y, m, qMin(date.day(), first.daysInMonth()));
        m_calendarBusy = true;
        Calendar->setSelectedDate(date);
        m_calendarBusy = false;
    }
    if (cmbYear->findData(date.year()) < 0)
        cmbYear->addItem(QString::number(date.year()), date.year());
    cmbYear->setCurrentIndex(cmbYear->findData(date.year()));
    cmbMonth->setCurrentIndex(date.month() - 1);
    Calendar->setCurrentPage(date.year(), date.month());
    const int before = m_model->CurrentYearMonth();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->SetCalendarDate(date);
    QApplication::restoreOverrideCursor();
    ShowMonthText();
    if (!m_model->HasPatient()) {
        ShowCalendarMarks();
        return;
    }
    if (before != m_model->CurrentYearMonth())
        ShowCalendarMarks();
    ShowAmounts();
    if (m_hooks.PageChanged)
        m_hooks.PageChanged();
    EditCode->setFocus();
}

void TfrmSinryo::ShowMonthText()
{
    const QDate d = m_model->CalendarDate();
    pnlMainDate->setText(StrConv(QStringLiteral("%1年%2月分").arg(d.year()).arg(d.month()), scWide));
}

void TfrmSinryo::ShowCalendarMarks()
{
    Calendar->setDateTextFormat(QDate(), QTextCharFormat());
    const QDate d = m_model->CalendarDate();
    const QDate first(d.year(), d.month(), 1);
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const QDate date(d.year(), d.month(), day);
        QTextCharFormat f;
        const QColor colour = CalendarDayColor(date);
        f.setForeground(colour.isValid() ? colour : QColor(Qt::black));
        if (m_model->TreatmentDayList.contains(day))
            f.setBackground(SpecialDayColor);
        Calendar->setDateTextFormat(date, f);
    }
}

void TfrmSinryo::btnNowClick()
{
    m_calendarBusy = true;
    Calendar->setSelectedDate(Clock::today());
    m_calendarBusy = false;
    CalendarChanged(true);
}

void TfrmSinryo::btnPrevNextClick(bool next)
{
    SetFocusArea(TSinryoModel::AreaPatient);
    QPushButton *b = next ? btnNext : btnPrev;
    b->setEnabled(false);
    const int day = next ? m_model->NextTreatmentDay() : m_model->PrevTreatmentDay();
    if (day > 0) {
        const QDate d = m_model->CalendarDate();
        Calendar->setSelectedDate(QDate(d.year(), d.month(), day));
    }
    b->setEnabled(true);
}

// ---- zoom ----

void TfrmSinryo::btnSyobyoZoomClick()
{
    SetFocusArea(TSinryoModel::AreaBilling);
    ZoomState = ZoomState == 1 ? 0 : 1;
    pnlSinryo->setVisible(ZoomState != 1);
    pnlSyobyo->show();
    pnlSeikyu->show();
    btnSyobyoZoom->setChecked(ZoomState == 1);
    btnMeisaiZoom->setChecked(false);
}

void TfrmSinryo::btnMeisaiZoomClick()
{
    ZoomState = ZoomState == 2 ? 0 : 2;
    pnlSinryo->show();
    pnlSyobyo->setVisible(ZoomState != 2);
    pnlSeikyu->setVisible(ZoomState != 2);
    btnMeisaiZoom->setChecked(ZoomState == 2);
    btnSyobyoZoom->setChecked(false);
}

// ---- focus areas ----

void TfrmSinryo::SetFocusArea(int area)
{
    m_model->SetFocusArea(area);
    ShowCalendarMarks();
    // The summary's write takes what other windows stored in the columns
    // this one did not change: the amounts show them.
    if (area == TSinryoModel::AreaPatient)
        ShowAmounts();
}

QWidget *TfrmSinryo::focusHost()
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return frame;
    return this;
}

void TfrmSinryo::focusChanged(QWidget *old, QWidget *now)
{
    if (m_closed)
        return;
    // No focus anywhere (another program took the keyboard, or it passes
    // between two windows): what counts is where it lands.
    if (!now)
        return;
    // Treatment entry is left only when another window becomes active. Its
    // task window's frame is part of it: a click on a control that takes
    // no focus (the picker's group buttons) gives the frame the keyboard
    // for a moment, and that is no leaving.
    if (!isInside(now, focusHost())) {
        if (m_holdsFocus) {
            m_holdsFocus = false;
            FormDeactivate();
        }
        return;
    }
    if (now == EditCode || isInside(now, PnlCalendar))
        SetFocusArea(TSinryoModel::AreaPatient);
    else if (isInside(now, GridSyobyo))
        SetFocusArea(TSinryoModel::AreaDiseases);
    else if (m_sinryoSinryo && now == m_sinryoSinryo->memSinryoNisu)
        SetFocusArea(TSinryoModel::AreaBilling);
    else if (m_sinryoSinryo
             && (now == m_sinryoSinryo->memPage || now == m_sinryoSinryo->btnPrev || now == m_sinryoSinryo->btnNext
                 || now == m_sinryoSinryo->btnAllDelete))
        SetFocusArea(TSinryoModel::AreaPatient); // the item window's page bar
    else if (isInside(now, pnlSinryo))
        SetFocusArea(TSinryoModel::AreaItems);
    else if (isInside(now, pnlSeikyu) || now == btnSyobyoZoom)
        SetFocusArea(TSinryoModel::AreaBilling);
    // Back from another window, or from another program.
    if (!m_holdsFocus || !old) {
        m_holdsFocus = true;
        FormActivate();
    }
}

void TfrmSinryo::FormActivate()
{
    // Only while the patient area has the focus: no editor holds typed
    // text that a reload would lose. The other areas refill when the
    // patient area is entered again.
    if (m_model->FocusArea() == TSinryoModel::AreaPatient)
        m_model->RefillIfChanged();
    // The other program has let go of the patient: it can be edited here.
    if (m_model->RetryHold())
        EnablePanels(true);
}

void TfrmSinryo::FormDeactivate()
{
    if (m_model->OpenedFromPreview != 1)
        return;
    // The preview re-reads the patient: what it reads must be saved first.
    m_model->SaveForPreview();
    if (TSinryoPreviewLink *link = SinryoPreview::RefreshTarget())
        link->RefreshPreview();
}

// ---- keys ----

bool TfrmSinryo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == EditCode) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                EditCodeEnter();
                return true;
            }
            if (k->key() == Qt::Key_Space) {
                FuncOnClick(3);
                return true;
            }
        } else if (m_sinryoSinryo && watched == m_sinryoSinryo->memSinryoNisu
                   && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // The typed treatment days are taken as the field is left.
            EditCode->setFocus();
            return true;
        } else if (watched == GridSyobyo && k->key() == Qt::Key_Delete) {
            DeleteDiseaseRowByKey();
            return true;
        }
    } else if (watched == GridSyobyo->viewport()
               && (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave)) {
        const QModelIndex at = event->type() == QEvent::MouseMove
                                   ? GridSyobyo->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint())
                                   : QModelIndex();
        if (at.isValid() && at.column() == ColSyNo)
            GridSyobyo->viewport()->setCursor(Qt::CrossCursor);
        else
            GridSyobyo->viewport()->unsetCursor();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmSinryo::EditCodeEnter()
{
    bool ok = false;
    const int id = EditCode->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    SetFocusArea(TSinryoModel::AreaPatient);
    if (m_model->LocatePatient(id)) {
        PatientChanged();
        return;
    }
    Messages::warning(QStringLiteral("患者番号が検索できませんでした。"));
    EditCode->setText(m_model->HasPatient() ? QString::number(m_model->PatientID()) : QString());
}

void TfrmSinryo::FuncOnClick(int key)
{
    static const int focusFirst[13] = {-1, 0, 0, 0, 1, -1, 0, 1, 1, 1, 1, 1, 0};
    if (key < 1 || key > 12)
        return;
    // Every key takes the open disease editor first; a date that is no date
    // is shown again and the key does nothing.
    if (!CommitDiseaseEditor())
        return;
    const int before = m_model->FocusArea();
    if (focusFirst[key] >= 0)
        SetFocusArea(focusFirst[key]);
    if (m_model->FocusArea() != TSinryoModel::AreaItems) {
        if (m_model->OnHideEditors)
            m_model->OnHideEditors();
        if (m_hooks.HidePicker)
            m_hooks.HidePicker();
    }
    auto run = [](const std::function<void()> &f) {
        if (f)
            f();
    };
    switch (key) {
    case 1:
        if (m_model->NextPatient())
            PatientChanged();
        break;
    case 2:
        if (m_model->PrevPatient())
            PatientChanged();
        break;
    case 3: {
        const int id = searchFunction ? searchFunction() : TfrmKanjaSearch::Execute(this);
        if (id != 0) {
            if (m_model->LocatePatient(id)) {
                PatientChanged();
            } else {
                m_model->ClosePatientList();
            }
        }
        break;
    }
    case 4: run(m_hooks.ChangeRows); break;
    case 5:
        if (m_itemPage) {
            m_itemPage->show();
            run(m_hooks.FocusGrid);
        }
        break;
    case 6:
        EditCode->setFocus();
        if (m_model->HasPatient())
            SinryoPreview::PreviewPatient(this, m_model->PatientID(), m_model->CurrentYearMonth());
        break;
    case 7: run(m_hooks.CopyDay); break;
    case 8: run(m_hooks.CopyRows); break;
    case 9:
        run(m_hooks.EndRowSelection);
        if (before == TSinryoModel::AreaDiseases)
            InsertDiseaseRow();
        else
            run(m_hooks.InsertItemRow);
        break;
    case 10: run(m_hooks.CutRows); break;
    case 11: run(m_hooks.PasteRows); break;
    case 12:
        close();
        return;
    }
    if (key <= 3)
        EditCode->setFocus();
}

// ---- closing ----

void TfrmSinryo::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        // A date that is no date stops the close: it is shown again for correcting.
        if (!CommitDiseaseEditor()) {
            event->ignore();
            return;
        }
        // Every way of closing saves as F12 does, then tells the preview.
        m_model->SaveBeforeClose();
        RegWriteInteger(QStringLiteral("SinryoMode"), btnSyobyoZoom->isChecked() ? 1 : btnMeisaiZoom->isChecked() ? 2 : 0);
        RegWriteDate(QStringLiteral("LastUpDate"), QDateTime(Calendar->selectedDate(), QTime()));
        m_closed = true;
        if (m_model->OpenedFromPreview == 1)
            if (TSinryoPreviewLink *link = SinryoPreview::RefreshTarget())
                link->RefreshPreview();
    }
    event->accept();
}

TfrmSinryo *OpenSinryoWindow()
{
    // One treatment entry at a time: the open one comes to the front.
    if (frmSinryo) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(frmSinryo->parentWidget())) {
            if (QMdiArea *area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            sub->show();
        }
        frmSinryo->show();
        frmSinryo->raise();
        frmSinryo->activateWindow();
        return frmSinryo;
    }
    auto *form = new TfrmSinryo;
    OpenChildWindow(form);
    return form;
}

TSeikyuPanel *TfrmSinryo::AttachSeikyuPanel()
{
    auto *panel = new TSeikyuPanel(this);
    TfrmSinryo &frm = *this;
    TSinryoModel &model = Model();
    panel->Model.Bind(&model.Seikyu, &model.OutpatientShare);
    panel->IsBillingArea = [&model] { return model.FocusArea() == TSinryoModel::AreaBilling; };
    panel->CurrentPatientID = [&model] { return model.PatientID(); };
    panel->LoadTreatmentClasses(TDM1::DBIryo());
    connect(panel, &TSeikyuPanel::billingAreaEntered, &frm,
            [&frm] { frm.SetFocusArea(TSinryoModel::AreaBilling); });
    connect(panel, &TSeikyuPanel::welfareReturnPressed, &frm, [&frm] { frm.EditCode->setFocus(); });
    connect(panel, &TSeikyuPanel::treatmentClassChosen, &frm, [&frm, &model](int code, bool written) {
        if (written)
            model.Header.SinryoKubun = code;
        frm.EditCode->setFocus();
    });
    // The picker covers treatment entry: the amounts wait until it closes.
    connect(&frm, &TfrmSinryo::PickerShownChanged, panel, [panel](bool shown) { panel->SetAmountsEnabled(!shown); });
    // Entering the patient area (F1 to F3, F6, closing) writes the month
    // summary: a field still being typed in is taken first.
    model.OnHideEditors = [panel, hide = model.OnHideEditors] {
        panel->CommitEdits();
        if (hide)
            hide();
    };
    frm.SetBillingPanel(panel, [panel, &frm, &model] {
        if (panel->ShowModel(model))
            frm.SetFocusArea(TSinryoModel::AreaBilling);
    });
    return panel;
}
