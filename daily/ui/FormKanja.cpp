/*
 * A Qt window for entering and editing a patient record. FormCreate builds a header, four framed
 * panels of coded fields and digit grids, and a remarks box, and it binds each line edit to a
 * column of the record held by m_reg. Data moves in two directions. ShowRecord copies every column
 * into the editors while m_showing is set, so the change signals do not write anything back.
 * Typing, list picks, option clicks and focus-out handlers write into m_reg->record(). Values are
 * checked when an editor loses focus, and because function keys and closing keep the focus where
 * it is, takeFocusedEntry runs the same checks first and can stop them, while m_busy mutes focus
 * handling during register calls.
 */
#include "daily/ui/FormKanja.h"

#include "core/ui/ButtonKeys.h"
#include "core/ui/ClickPanel.h"
#include "core/Clock.h"
#include "core/CodeTables.h"
#include "core/DataBase1.h"
#include "core/ui/FormFunction.h"
#include "core/ui/DigitsValidator.h"
#include "core/ui/KeyFilters.h"
#include "core/Messages.h"
#include "core/StrConv.h"
#include "core/TextChecks.h"
#include "core/NumberText.h"
#include "daily/ui/FormKanjaSearch.h"
#include "daily/KanjaBirthDate.h"
#include "daily/ui/NumberCells.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// One edit bound to a column of T_患者.
struct TfrmKanja::Field {
    // Set for columns stored as numbers: such a field gets the digit key filter and validator, and
    // it is checked as a number when left.
    QLineEdit *edit = nullptr;
    QString column;
    bool integer = false;
    int limit = 0; // highest value allowed; 0 = no limit
    // Option panels where panel i stands for code i + 1. They are highlighted from the text by
    // fieldShown and write that code when clicked.
    QList<TClickPanel *> panels;
    // Combo kept in step with the code in the edit. kind decides how listPicked turns a picked
    // index into a code and whether fieldLeft demands a match.
    QComboBox *list = nullptr;
    ListKind kind = ListKind::None;
};

// One digit grid bound to a column.
struct TfrmKanja::Cells {
    // The grid's digits are written to column when the grid is left or when a key or closing goes
    // through takeFocusedEntry.
    TNumberCells *grid = nullptr;
    QString column;
    QLabel *lawLabel = nullptr; // payer grids show their law name
};

// Indexed by key minus one. An empty caption marks keys 4, 9, 10 and 11 as absent, which
// FuncEnabled, FuncOnClick and updateState all respect.
const std::array<QString, 12> TfrmKanja::KanjaFuncCaptions = {
    QStringLiteral("次患者"), QStringLiteral("前患者"), QStringLiteral("検　索"), QString(),
    QStringLiteral("登　録"), QStringLiteral("削　除"), QStringLiteral("ｷｬﾝｾﾙ"), QStringLiteral("新規追加"),
    QString(),                QString(),                QString(),                QStringLiteral("閉じる"),
};

namespace {

// Right-aligned label placed in the column left of its editor.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Sunken label that shows a law name looked up from a number (insurer or payer).
QLabel *lawLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(120);
    return l;
}

// Reparents each widget into a new margin-free horizontal container, so labels made without a
// parent end up owned by the row. The trailing stretch keeps the widgets packed to the left.
QWidget *row(QWidget *parent, const QList<QWidget *> &widgets)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *x : widgets) {
        x->setParent(w);
        l->addWidget(x);
    }
    l->addStretch(1);
    return w;
}

// Trims before converting, so " 12 " gives 12 and true. Empty text or "1a" gives false, and *value
// is then 0 as QString::toInt leaves it.
bool readInt(const QString &text, int *value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// The filters come after FormCreate because the validator takes each field's maxLength, which
// addField sets.
TfrmKanja::TfrmKanja(QWidget *parent) : QWidget(parent)
{
    // Enter moves to the next control, from a button too.
    KeepEnterKey(this);
    m_reg = std::make_unique<TKanjaRegister>(TDM1::DBIryo());
    // The register calls this to open the search dialog and receives whatever Execute returns.
    m_reg->searchFunction = [this] { return TfrmKanjaSearch::Execute(this); };
    FormCreate();
    InstallNumKeyFilter(edtCode);
    for (Field *f : std::as_const(m_fields))
        if (f->integer) {
            InstallNumKeyFilter(f->edit);
            // Pasted and dropped text is held to what typing lets through.
            InstallDigitsValidator(f->edit, f->edit->maxLength(), QStringLiteral(" "));
        }
    // The connection is kept so the destructor can cut it before the children are destroyed.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &TfrmKanja::focusChanged);
}

TfrmKanja::~TfrmKanja()
{
    // The children go before the window: their focus changes are no concern.
    disconnect(m_focusWatch);
    // Field and Cells are plain heap records made by addField and addCells, so they are freed
    // here. The widgets they point at are children and go with the window.
    qDeleteAll(m_fields);
    qDeleteAll(m_cells);
}

void TfrmKanja::FormCreate()
{
    setWindowTitle(QStringLiteral("患者登録"));
    // Once closeEvent accepts, the window deletes itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(990); // the whole function-key bar

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMaxLength(8);
    edtCode->setFixedWidth(80);
    // The name and the reading are text columns, so they get no digit filter and no range check.
    dbeSimei = addField(new QLineEdit(this), QStringLiteral("氏名"), false, 20, 0);
    dbeFurigana = addField(new QLineEdit(this), QStringLiteral("フリカナ"), false, 20, 0);
    btnSerch = new QPushButton(QStringLiteral("検索"), this);
    // Without focus, a click on the button does not take the focus from the field being edited, so
    // no focus-out check runs on the click itself.
    btnSerch->setFocusPolicy(Qt::NoFocus);
    dbeUpDate = new QLineEdit(this);
    // Display only: shows the 登録日 column and stays out of the Enter chain.
    dbeUpDate->setReadOnly(true);
    dbeUpDate->setFocusPolicy(Qt::NoFocus);
    dbeUpDate->setFixedWidth(90);
    pnlMonitor = new QLabel(this);
    pnlMonitor->setAlignment(Qt::AlignCenter);
    pnlMonitor->setMinimumWidth(120);
    // Stays hidden until updateState sees a mode other than None.
    pnlMonitor->hide();

    // Echoes the remarks. ShowRecord shows it only in New mode, and it is hidden once the memo
    // takes focus.
    pnlMessage = new QLabel(this);
    pnlMessage->setWordWrap(true);
    pnlMessage->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE0; color: #800000; }"));

    // Host for the function-key bar, which FormShow fills on the first show.
    PanelFunction = new QWidget(this);
    PanelFunction->setMinimumHeight(52);

    auto *header = new QGridLayout;
    header->addWidget(caption(QStringLiteral("患者番号"), this), 0, 0);
    header->addWidget(edtCode, 0, 1);
    header->addWidget(caption(QStringLiteral("氏　名"), this), 0, 2);
    header->addWidget(dbeSimei, 0, 3);
    header->addWidget(btnSerch, 0, 4);
    header->addWidget(caption(QStringLiteral("登録日"), this), 0, 5);
    header->addWidget(dbeUpDate, 0, 6);
    header->addWidget(pnlMonitor, 0, 7, 2, 1);
    header->addWidget(caption(QStringLiteral("ﾌﾘｶﾞﾅ"), this), 1, 2);
    header->addWidget(dbeFurigana, 1, 3);

    // The panels are built in this order, so their fields join m_fields and the focus chain in
    // this order. dbeHokenNo only exists after buildPanel2, which the connect at the end relies
    // on.
    Panel1 = buildPanel1();
    Panel2 = buildPanel2();
    Panel3 = buildPanel3();
    Panel4 = buildPanel4();
    // Created after the panels: Enter reaches the remarks last.
    dbeMemo = new QPlainTextEdit(this);
    dbeMemo->setToolTip(QStringLiteral("Ctrl+Enterで改行ができます。"));
    dbeMemo->setMaximumHeight(60);

    auto *memoRow = new QHBoxLayout;
    memoRow->addWidget(caption(QStringLiteral("備考"), this));
    memoRow->addWidget(dbeMemo, 1);
    memoRow->addWidget(pnlMessage, 1);

    auto *panels = new QGridLayout;
    panels->addWidget(Panel1, 0, 0);
    panels->addWidget(Panel2, 0, 1);
    panels->addWidget(Panel3, 1, 0);
    panels->addWidget(Panel4, 1, 1, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanelFunction);
    layout->addLayout(header);
    layout->addLayout(panels);
    layout->addLayout(memoRow);

    // These four editors do not go through addField but still need the filter: for the number
    // box's focus-out and space key, the memo's Enter, and the era combo's keys.
    for (QWidget *w : {static_cast<QWidget *>(edtCode), static_cast<QWidget *>(dbeMemo),
                       static_cast<QWidget *>(BirthDayComboBox), static_cast<QWidget *>(BirthDayMaskEdit)})
        w->installEventFilter(this);
    // Only user typing reaches numberBox here. ShowRecord writes numberBox back into the box.
    connect(edtCode, &QLineEdit::textEdited, this, [this](const QString &t) { m_reg->numberBox = t; });
    connect(dbeMemo, &QPlainTextEdit::textChanged, this, [this] {
        // ShowRecord's setPlainText must not count as an edit.
        if (m_showing)
            return;
        QString t = dbeMemo->toPlainText();
        // A 300-character paste keeps the first 256 characters. The signal blocker stops the
        // shortening setPlainText from re-entering this handler, and the cursor is put back at the
        // end.
        if (t.size() > 256) {
            t.truncate(256);
            const QSignalBlocker block(dbeMemo);
            dbeMemo->setPlainText(t);
            dbeMemo->moveCursor(QTextCursor::End);
        }
        // Empty remarks are stored as null, not as an empty string.
        m_reg->record().setValue(QStringLiteral("備考"), t.isEmpty() ? QVariant() : QVariant(t));
        pnlMessage->setText(t);
    });
    connect(btnSerch, &QPushButton::clicked, this, &TfrmKanja::btnSerchClick);
    // textChanged fires on typing and on ShowRecord's setText alike, so the law name follows
    // either.
    connect(dbeHokenNo, &QLineEdit::textChanged, this, &TfrmKanja::ShowInsurerLaw);
}

// Registers the edit as a Field. textEdited, which fires for user input only, writes the record;
// textChanged, which setText also fires, refreshes the panels and list. Edits of at most three
// characters get a narrow fixed width.
QLineEdit *TfrmKanja::addField(QLineEdit *edit, const QString &column, bool integer, int maxLength, int limit)
{
    auto *f = new Field;
    f->edit = edit;
    f->column = column;
    f->integer = integer;
    f->limit = limit;
    edit->setMaxLength(maxLength);
    if (maxLength <= 3)
        edit->setFixedWidth(32);
    m_fields << f;
    edit->installEventFilter(this);
    // f stays valid until the destructor frees m_fields.
    connect(edit, &QLineEdit::textEdited, this, [this, f] { fieldEdited(*f); });
    connect(edit, &QLineEdit::textChanged, this, [this, f] { fieldShown(*f); });
    return edit;
}

QList<TClickPanel *> TfrmKanja::addOptions(QLineEdit *edit, const QStringList &captions)
{
    // The edit must already be registered by addField.
    Field *f = fieldOf(edit);
    for (int i = 0; i < captions.size(); ++i) {
        auto *p = new TClickPanel(captions.at(i), this);
        p->setMinimumWidth(60);
        p->setFrameShape(QFrame::Panel);
        f->panels << p;
        connect(p, &TClickPanel::clicked, this, [this, f, i] {
            // The panels sit inside the panel frames, so a frame disabled by updateState also
            // disables the edit, and clicks then do nothing.
            if (!f->edit->isEnabled())
                return;
            const int code = i + 1;
            // A click on the code already stored writes nothing. On a null column the first click
            // always writes. For example, the second 性別 panel writes 2.
            if (m_reg->record().value(f->column).isNull() || m_reg->record().value(f->column).toInt() != code) {
                f->edit->setText(QString::number(code));
                fieldEdited(*f);
            }
        });
    }
    // Value 0 matches no panel, so all start unhighlighted.
    HighlightOption(f->panels, 0);
    return f->panels;
}

QComboBox *TfrmKanja::addList(QLineEdit *edit, ListKind kind)
{
    Field *f = fieldOf(edit);
    auto *list = new QComboBox(this);
    // Kept out of the focus chain so Enter passes from edit to edit; the list is driven by mouse
    // picks and by the edit's code.
    list->setFocusPolicy(Qt::NoFocus);
    list->setMinimumWidth(120);
    switch (kind) {
    case ListKind::ReceiptType:
        for (const TComboType &t : HokenTypeList)
            list->addItem(t.Name);
        break;
    case ListKind::Tokki:
        for (const TTokkiJiko &t : TokkiList)
            list->addItem(t.Text);
        break;
    case ListKind::TreatmentClass:
        // m_classes must be loaded before a TreatmentClass list is built; buildPanel2 does so
        // first.
        for (const auto &c : std::as_const(m_classes))
            list->addItem(c.second);
        break;
    case ListKind::None:
        break;
    }
    // Starts with no item chosen until fieldShown selects one by code.
    list->setCurrentIndex(-1);
    f->list = list;
    f->kind = kind;
    // activated fires only on a user pick, not on setCurrentIndex, so SelectComboByCode does not
    // loop back here.
    connect(list, &QComboBox::activated, this, [this, f](int index) { listPicked(*f, index); });
    return list;
}

TNumberCells *TfrmKanja::addCells(int cellCount, const QString &column, QLabel *law)
{
    auto *c = new Cells;
    c->grid = new TNumberCells(cellCount, this);
    c->column = column;
    c->lawLabel = law;
    m_cells << c;
    // left writes the digits into the record.
    connect(c->grid, &TNumberCells::left, this, [this, c] { cellsLeft(*c); });
    if (law)
        connect(c->grid, &TNumberCells::clickedCells, this, [this, c] { ShowPayerLaw(c->grid, c->lawLabel); });
    return c->grid;
}

QWidget *TfrmKanja::buildPanel1()
{
    auto *p = new QFrame(this);
    p->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(p);
    dbeSeibetu = addField(new QLineEdit(p), QStringLiteral("性別"), true, 1, 0);
    SeibetuPanels = addOptions(dbeSeibetu, {QStringLiteral("1 男"), QStringLiteral("2 女")});
    g->addWidget(caption(QStringLiteral("性別"), p), 0, 0);
    g->addWidget(row(p, {dbeSeibetu, SeibetuPanels[0], SeibetuPanels[1]}), 0, 1);

    BirthDayComboBox = new QComboBox(p);
    for (const QString &e : TKanjaBirthDate::EraItems())
        BirthDayComboBox->addItem(e);
    BirthDayComboBox->setCurrentIndex(-1);
    BirthDayMaskEdit = new QLineEdit(p);
    // Six digits, with blanks shown as spaces. birthDateLeft reads displayText, spaces included.
    BirthDayMaskEdit->setInputMask(QStringLiteral("99年99月99日; "));
    BirthDayMaskEdit->setFixedWidth(110);
    stNenrei = new QLabel(p);
    stNenrei->setMinimumWidth(30);
    stNenrei->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(caption(QStringLiteral("生年月日"), p), 1, 0);
    g->addWidget(row(p, {BirthDayComboBox, BirthDayMaskEdit, stNenrei, new QLabel(QStringLiteral("歳"))}), 1, 1);

    dbeHokenSyubetu = addField(new QLineEdit(p), QStringLiteral("レセプト様式"), true, 2, 0);
    // The code is the column レセプト様式 and the list comes from HokenTypeList.
    cmbHokenSyubetu = addList(dbeHokenSyubetu, ListKind::ReceiptType);
    g->addWidget(caption(QStringLiteral("保険種別"), p), 2, 0);
    g->addWidget(row(p, {dbeHokenSyubetu, cmbHokenSyubetu}), 2, 1);

    // Codes 1 to 3, matching the three panels.
    dbeSyokumu = addField(new QLineEdit(p), QStringLiteral("職務上の事由"), true, 1, 3);
    SyokumuPanels = addOptions(dbeSyokumu, {QStringLiteral("1 職務上"), QStringLiteral("2 下船後３ヶ月以内"),
                                            QStringLiteral("3 通勤災害")});
    g->addWidget(caption(QStringLiteral("職務上の事由"), p), 3, 0);
    g->addWidget(row(p, {dbeSyokumu, SyokumuPanels[0], SyokumuPanels[1], SyokumuPanels[2]}), 3, 1);

    // The two 特記事項 columns share TokkiList and its codes.
    dbeTokki1 = addField(new QLineEdit(p), QStringLiteral("特記事項"), true, 2, 0);
    cmbTokki1 = addList(dbeTokki1, ListKind::Tokki);
    dbeTokki2 = addField(new QLineEdit(p), QStringLiteral("特記事項１"), true, 2, 0);
    cmbTokki2 = addList(dbeTokki2, ListKind::Tokki);
    g->addWidget(caption(QStringLiteral("特記事項"), p), 4, 0);
    g->addWidget(row(p, {dbeTokki1, cmbTokki1, dbeTokki2, cmbTokki2}), 4, 1);
    return p;
}

QWidget *TfrmKanja::buildPanel2()
{
    auto *p = new QFrame(this);
    p->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(p);
    dbeHokenNo = addField(new QLineEdit(p), QStringLiteral("保険者番号"), false, 8, 0);
    dbeHokenNo->setFixedWidth(90);
    stHokenSyubetu = lawLabel(p);
    g->addWidget(caption(QStringLiteral("保険者番号"), p), 0, 0);
    g->addWidget(row(p, {dbeHokenNo, stHokenSyubetu}), 0, 1);

    dbeHokenKigo = addField(new QLineEdit(p), QStringLiteral("保険者記号・番号"), false, 30, 0);
    g->addWidget(caption(QStringLiteral("記号・番号"), p), 1, 0);
    g->addWidget(dbeHokenKigo, 1, 1);

    // Codes 1 and 2.
    dbeFutan = addField(new QLineEdit(p), QStringLiteral("本人家族区分"), true, 1, 2);
    FutanPanels = addOptions(dbeFutan, {QStringLiteral("1 本人"), QStringLiteral("2 家族")});
    g->addWidget(caption(QStringLiteral("本家区分"), p), 2, 0);
    g->addWidget(row(p, {dbeFutan, FutanPanels[0], FutanPanels[1]}), 2, 1);

    // Share in tenths, 0 to 10 with the 割 label. With maxLength 2, "12" can be typed and is
    // refused on leaving.
    dbeGairai = addField(new QLineEdit(p), QStringLiteral("保険者外来負担割合"), true, 2, 10);
    g->addWidget(caption(QStringLiteral("外来負担"), p), 3, 0);
    g->addWidget(row(p, {dbeGairai, new QLabel(QStringLiteral("割"))}), 3, 1);

    // Loaded before addList because the TreatmentClass list takes its items from m_classes.
    m_classes = TKanjaData::TreatmentClassList(TDM1::DBIryo());
    dbeSinryoKubun = addField(new QLineEdit(p), QStringLiteral("診療区分"), true, 2, 0);
    cmbSinryoKubun = addList(dbeSinryoKubun, ListKind::TreatmentClass);
    g->addWidget(caption(QStringLiteral("診療区分"), p), 4, 0);
    g->addWidget(row(p, {dbeSinryoKubun, cmbSinryoKubun}), 4, 1);

    // Codes 1 to 3.
    dbeAgeType = addField(new QLineEdit(p), QStringLiteral("年齢種別"), true, 1, 3);
    AgeTypePanels = addOptions(dbeAgeType, {QStringLiteral("1 老人８"), QStringLiteral("2 老人９"),
                                            QStringLiteral("3 ３歳児")});
    g->addWidget(caption(QStringLiteral("年齢種別"), p), 5, 0);
    g->addWidget(row(p, {dbeAgeType, AgeTypePanels[0], AgeTypePanels[1], AgeTypePanels[2]}), 5, 1);
    return p;
}

QWidget *TfrmKanja::buildPanel3()
{
    auto *p = new QFrame(this);
    p->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(p);
    // The law label is made first so addCells can tie it to the grid. The share beside it is an
    // integer field limited to 10.
    auto payer = [&](int r, const QString &label, const QString &numberCol, const QString &shareCol,
                     TNumberCells **grid, QLabel **law, QLineEdit **share) {
        *law = lawLabel(p);
        *grid = addCells(TKanjaRecord::PayerCells, numberCol, *law);
        *share = addField(new QLineEdit(p), shareCol, true, 2, 10);
        g->addWidget(caption(label, p), r, 0);
        g->addWidget(row(p, {*grid, *law, new QLabel(QStringLiteral("負担")), *share, new QLabel(QStringLiteral("割"))}),
                     r, 1);
    };
    // Recipient grids show no law label.
    auto recipient = [&](int r, const QString &label, const QString &col, TNumberCells **grid) {
        *grid = addCells(TKanjaRecord::RecipientCells, col, nullptr);
        g->addWidget(caption(label, p), r, 0);
        g->addWidget(row(p, {*grid}), r, 1);
    };
    // Rows 0 to 5 alternate payer and recipient for 市町村, 公費① and 公費②.
    payer(0, QStringLiteral("市町村番号"), QStringLiteral("市町村負担番号"), QStringLiteral("市町村負担割合"),
          &SFStringGridEx, &stSichoSon, &dbeSFutan);
    recipient(1, QStringLiteral("老人受給者"), QStringLiteral("市町村受給番号"), &SJStringGridEx);
    payer(2, QStringLiteral("公費負担①"), QStringLiteral("公費①負担番号"), QStringLiteral("公費①負担割合"),
          &KF1StringGridEx, &stKohi1, &dbeKF1Futan);
    recipient(3, QStringLiteral("公費受給①"), QStringLiteral("公費①受給番号"), &KJ1StringGridEx);
    payer(4, QStringLiteral("公費負担②"), QStringLiteral("公費②負担番号"), QStringLiteral("公費②負担割合"),
          &KF2StringGridEx, &stKohi2, &dbeKF2Futan);
    recipient(5, QStringLiteral("公費受給②"), QStringLiteral("公費②受給番号"), &KJ2StringGridEx);
    return p;
}

QWidget *TfrmKanja::buildPanel4()
{
    auto *p = new QFrame(this);
    p->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(p);
    // Percent from 0 to 100, three characters.
    dbeHojo = addField(new QLineEdit(p), QStringLiteral("補助割合"), true, 3, 100);
    g->addWidget(caption(QStringLiteral("補助割合"), p), 0, 0);
    g->addWidget(row(p, {dbeHojo, new QLabel(QStringLiteral("％"))}), 0, 1);
    // Column 職員区分 with a single option, so the limit is 1.
    dbeHoken = addField(new QLineEdit(p), QStringLiteral("職員区分"), true, 1, 1);
    SyokuinPanels = addOptions(dbeHoken, {QStringLiteral("1 職員")});
    g->addWidget(caption(QStringLiteral("職員区分"), p), 1, 0);
    g->addWidget(row(p, {dbeHoken, SyokuinPanels[0]}), 1, 1);
    return p;
}

// Linear search by edit pointer. It returns null for any watched object that is not a field, such
// as edtCode, the memo or the era combo, and eventFilter relies on that.
TfrmKanja::Field *TfrmKanja::fieldOf(QObject *o)
{
    for (Field *f : std::as_const(m_fields))
        if (f->edit == o)
            return f;
    return nullptr;
}

// ---- the function keys ----------------------------------------------------

bool TfrmKanja::FuncEnabled(int key) const
{
    // m_funcEnabled is indexed by the key number itself, not the key minus one.
    return key >= 1 && key <= 12 && !KanjaFuncCaptions[key - 1].isEmpty() && m_funcEnabled[key];
}

// Before FormShow builds the bar, only the flag is stored.
void TfrmKanja::setFuncEnabled(int key, bool on)
{
    m_funcEnabled[key] = on;
    if (m_bar)
        m_bar->SetKeyEnabled(key, on);
}

// Keyboard presses respect the enabled flags, while FuncOnClick itself checks only that the key
// has a caption.
void TfrmKanja::FormKeyDown(int key)
{
    if (FuncEnabled(key))
        FuncOnClick(key);
}

// Entry point for both the keyboard and the bar callback. Keys 1 and 2 step through records, 3
// searches, 5 registers, 6 deletes, 7 cancels, 8 starts a new record and 12 closes.
void TfrmKanja::FuncOnClick(int key)
{
    if (key < 1 || key > 12 || KanjaFuncCaptions[key - 1].isEmpty())
        return;
    // A key pressed in the reading field takes the reading as converted.
    if (dbeFurigana->hasFocus())
        syncFurigana();
    // Keys that save or ask first take what is typed in the focused editor.
    if (key != 6 && key != 7 && key != 12 && !takeFocusedEntry())
        return;
    // While set, the focus moves and message boxes caused by the register and ShowRecord do not
    // trigger eventFilter's field exits or focusChanged's retry.
    m_busy = true;
    QWidget *focus = nullptr;
    switch (key) {
    case 1:
    case 2:
        // Key 1 moves forward by one, key 2 back by one.
        m_reg->Move(key == 1 ? 1 : -1);
        focus = dbeSimei;
        break;
    case 3:
        // btnSerchClick manages m_busy itself.
        m_busy = false;
        btnSerchClick();
        return;
    case 5:
        // The focus goes to the number box only when registering succeeds. Otherwise it stays
        // where it is.
        if (m_reg->Register())
            focus = edtCode;
        break;
    case 6:
        m_reg->Delete();
        break;
    case 7:
        if (m_reg->Cancel())
            focus = dbeSimei;
        break;
    case 8:
        if (m_reg->New())
            focus = edtCode;
        break;
    case 12:
        // close runs closeEvent, which sets m_busy on its own.
        m_busy = false;
        close();
        return;
    default:
        break;
    }
    // Every branch that reaches this point redraws, even when the register call failed, so the
    // screen shows the record as the register left it.
    ShowRecord();
    if (focus)
        focus->setFocus();
    m_busy = false;
}

// Reached by the button, by F3 and by a space typed in the number box.
void TfrmKanja::btnSerchClick()
{
    m_busy = true;
    m_reg->Search();
    ShowRecord();
    (m_reg->mode() == TKanjaRegister::Mode::Edit ? dbeSimei : edtCode)->setFocus();
    m_busy = false;
}

// ---- showing the record ---------------------------------------------------

void TfrmKanja::updateState()
{
    const bool isNew = m_reg->mode() == TKanjaRegister::Mode::New;
    // Once shown, the mode label stays visible with its last text even if the mode goes back to
    // None.
    if (m_reg->mode() != TKanjaRegister::Mode::None) {
        pnlMonitor->setText(isNew ? QStringLiteral("新規登録") : QStringLiteral("修正登録"));
        pnlMonitor->setStyleSheet(isNew ? QStringLiteral("QLabel { background: #008000; color: white; }")
                                        : QStringLiteral("QLabel { background: #FF0000; color: white; }"));
        pnlMonitor->show();
    }
    // Every captioned key is turned on first, then Delete and New follow the register.
    for (int k = 1; k <= 12; ++k)
        setFuncEnabled(k, !KanjaFuncCaptions[k - 1].isEmpty());
    setFuncEnabled(6, m_reg->deleteEnabled());
    setFuncEnabled(8, m_reg->newEnabled());
    const bool panels = m_reg->panelsEnabled();
    // Disabling the frames also disables the edits and option panels inside them, which the panel
    // click handler checks.
    for (QWidget *w : {Panel1, Panel2, Panel3, Panel4, static_cast<QWidget *>(dbeMemo)})
        w->setEnabled(panels);
}

void TfrmKanja::ShowRecord()
{
    // While set, fieldEdited, cellsLeft and the memo handler ignore the setText calls below;
    // fieldShown still runs so panels and lists follow.
    m_showing = true;
    const TKanjaRecord &rec = m_reg->record();
    const bool isNew = m_reg->mode() == TKanjaRegister::Mode::New;
    pnlMessage->setVisible(isNew);
    edtCode->setText(m_reg->numberBox);
    for (Field *f : std::as_const(m_fields)) {
        const QVariant v = rec.value(f->column);
        f->edit->setText(ValueText(v));
    }
    dbeMemo->setPlainText(rec.text(QStringLiteral("備考")));
    pnlMessage->setText(rec.text(QStringLiteral("備考")));
    const QDate upDate = TKanjaRecord::DateOf(rec.value(QStringLiteral("登録日")));
    // Shown as yyyy/MM/dd, or blank when the stored value gives no valid date.
    dbeUpDate->setText(upDate.isValid() ? upDate.toString(QStringLiteral("yyyy/MM/dd")) : QString());
    ShowEraDate(rec.value(QStringLiteral("生年月日")));
    ShowInsurerLaw(rec.text(QStringLiteral("保険者番号")));
    for (Cells *c : std::as_const(m_cells)) {
        // A payer grid's law label is recomputed from the digits just set.
        c->grid->setCells(rec.text(c->column));
        if (c->lawLabel)
            ShowPayerLaw(c->grid, c->lawLabel);
    }
    // A payer without a number shows no share.
    const std::pair<QString, QLineEdit *> shares[] = {{QStringLiteral("市町村負担番号"), dbeSFutan},
                                                      {QStringLiteral("公費①負担番号"), dbeKF1Futan},
                                                      {QStringLiteral("公費②負担番号"), dbeKF2Futan}};
    // For example, an empty 市町村負担番号 blanks dbeSFutan on screen only. clear fires textChanged, not
    // textEdited, so the record keeps its share.
    for (const auto &s : shares)
        if (rec.text(s.first).trimmed().isEmpty() || rec.text(s.first).trimmed() == QStringLiteral("$"))
            s.second->clear();
    updateState();
    m_showing = false;
}

// Runs on every text change, user or ShowRecord. A code highlights panel code; 0 or non-numeric
// text highlights none.
void TfrmKanja::fieldShown(Field &f)
{
    int code = 0;
    const bool isNumber = readInt(f.edit->text(), &code);
    if (!f.panels.isEmpty())
        HighlightOption(f.panels, isNumber ? code : 0);
    if (f.list) {
        if (!isNumber) {
            f.list->setCurrentIndex(-1);
            // A 特記事項 edit holding text that is no number is emptied. clear re-enters this method
            // with empty text, which stops at the return below, and outside ShowRecord the emptied
            // value is written as null.
            if (f.kind == ListKind::Tokki && !f.edit->text().isEmpty()) {
                f.edit->clear();
                if (!m_showing)
                    fieldEdited(f);
            }
            return;
        }
        SelectComboByCode(f.list, code);
    }
}

// Does nothing during ShowRecord. Text columns store the string, so an emptied name stores ""
// rather than null.
void TfrmKanja::fieldEdited(Field &f)
{
    if (m_showing)
        return;
    QString text = f.edit->text();
    if (!f.integer) {
        // Tabs, line breaks and other control characters that came with a
        // paste are removed where they were put.
        if (HasControlCharacters(text)) {
            text = WithoutControlCharacters(text);
            f.edit->setText(text);
        }
        m_reg->record().setValue(f.column, text);
        return;
    }
    int value = 0;
    // A blank integer field is stored as null; a number is stored as an int.
    if (text.trimmed().isEmpty())
        m_reg->record().setValue(f.column, QVariant());
    else if (readInt(text, &value))
        m_reg->record().setValue(f.column, value);
    // Text that is no number is refused when the field is left.
}

// Turns a picked index into a code. 特記事項 uses TokkiList[index].Code, 診療区分 uses the id paired with
// the name in m_classes, and レセプト様式 uses the index itself. setText then fires fieldShown to
// reselect by that code, and fieldEdited stores it.
void TfrmKanja::listPicked(Field &f, int index)
{
    int code = index;
    if (f.kind == ListKind::Tokki && index >= 0 && index < int(TokkiList.size()))
        code = TokkiList[index].Code;
    else if (f.kind == ListKind::TreatmentClass && index >= 0 && index < m_classes.size())
        code = m_classes.at(index).first;
    f.edit->setText(QString::number(code));
    fieldEdited(f);
}

// Panel i is on when i + 1 equals value. With value 2 the second panel turns green and sunken; 0
// or any value beyond the group lights none.
void TfrmKanja::HighlightOption(const QList<TClickPanel *> &group, int value)
{
    for (int i = 0; i < group.size(); ++i) {
        TClickPanel *p = group.at(i);
        const bool on = i + 1 == value;
        p->setStyleSheet(on ? QStringLiteral("QLabel { background: #008000; color: white; }")
                            : QStringLiteral("QLabel { background: palette(button); color: palette(window-text); }"
                                             "QLabel:disabled { color: gray; }"));
        p->setFrameShadow(on ? QFrame::Sunken : QFrame::Raised);
        // Dynamic property recording which panel is lit.
        p->setProperty("highlighted", on);
    }
}

// Reads the integer before the first colon of each item. With items whose text begins "1:" and
// "2:", code 2 gives index 1. The first item without a colon ends the search with -1.
int TfrmKanja::ComboIndexOfCode(const QStringList &items, int code)
{
    for (int i = 0; i < items.size(); ++i) {
        const int colon = int(items.at(i).indexOf(QLatin1Char(':')));
        if (colon < 0)
            return -1;
        int value = 0;
        if (readInt(items.at(i).left(colon), &value) && value == code)
            return i;
    }
    return -1;
}

void TfrmKanja::SelectComboByCode(QComboBox *list, int code)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    // -1 leaves the list with no item chosen.
    list->setCurrentIndex(ComboIndexOfCode(items, code));
}

void TfrmKanja::ShowPayerLaw(TNumberCells *grid, QLabel *label)
{
    // PayerLawNumber derives a law number from the grid's digits, and LawName looks its name up in
    // the database.
    const int n = TKanjaRecord::PayerLawNumber(grid->cells());
    label->setText(TKanjaData::LawName(TDM1::DBIryo(), n));
}

void TfrmKanja::ShowInsurerLaw(const QString &number)
{
    // Recomputed on every text change of the insurer number, including partial numbers while
    // typing.
    stHokenSyubetu->setText(TKanjaData::LawName(TDM1::DBIryo(), TKanjaRecord::InsurerLawNumber(number)));
}

void TfrmKanja::ShowEraDate(const QVariant &stored)
{
    // A freshly shown date cannot be left over from a refusal.
    m_birthRefused = false;
    const TKanjaBirthDate::Shown s = TKanjaBirthDate::Show(TKanjaRecord::DateOf(stored));
    // eraIndex below 0 means no date: the combo goes blank, the mask is cleared and the age is
    // left empty.
    BirthDayComboBox->setCurrentIndex(s.eraIndex);
    // The mask takes no blank inside a number, so numbers show zero-padded.
    BirthDayMaskEdit->setText(s.eraIndex < 0 ? QString() : QString(s.maskText).replace(u' ', u'0'));
    showAge(s.eraIndex >= 0 ? TKanjaRecord::DateOf(stored) : QDate());
}

void TfrmKanja::showAge(const QDate &birth)
{
    // Age against Clock::today(), blank for an invalid date.
    stNenrei->setText(birth.isValid() ? QString::number(TKanjaBirthDate::Age(birth, Clock::today())) : QString());
}

// ---- leaving fields -------------------------------------------------------

void TfrmKanja::keepFocus(QWidget *w)
{
    // Deferred with a zero timer so it runs after the focus change in progress has finished;
    // setting focus inside the FocusOut handler would be overridden by that move. Using w as the
    // context drops the call if w is deleted first.
    QTimer::singleShot(0, w, [w] { w->setFocus(); });
}

// Checks run in order: number, range, list match. The first failure leaves its reason in m_refusal
// and returns false; the caller returns the focus and, in closeEvent, shows the reason.
bool TfrmKanja::fieldLeft(Field &f)
{
    const QString text = f.edit->text();
    int value = 0;
    // Blank integer text passes, since fieldEdited stores blank as null.
    if (f.integer && !text.trimmed().isEmpty() && !readInt(text, &value)) {
        // Not a number: the field gets the stored value back and the focus.
        const QVariant v = m_reg->record().value(f.column);
        f.edit->setText(ValueText(v));
        m_refusal = TKanjaRecord::NumberRefusal(f.column, text);
        return false;
    }
    // value stays 0 for blank or text columns, so those pass. For example, 外来負担 with limit 10
    // refuses 12, and any integer field refuses a negative number.
    if ((f.limit > 0 && value > f.limit) || (f.integer && value < 0)) {
        m_refusal = TKanjaRecord::NumberRefusal(f.column, value);
        return false;
    }
    // Only レセプト様式 and 診療区分 demand a matching item. A 診療区分 of 99 with no item coded 99 is refused;
    // 特記事項 is emptied by fieldShown instead.
    if ((f.kind == ListKind::ReceiptType || f.kind == ListKind::TreatmentClass) && !text.isEmpty()
        && f.list->currentIndex() < 0) {
        m_refusal = QStringLiteral("%1に該当する項目がありません．").arg(f.column);
        return false;
    }
    if (f.column == QStringLiteral("フリカナ"))
        syncFurigana();
    // An emptied 記号・番号 is stored as null rather than as "", unless it is already null.
    if (f.column == QStringLiteral("保険者記号・番号") && text.isEmpty()
        && !m_reg->record().value(f.column).isNull())
        m_reg->record().setValue(f.column, QVariant());
    return true;
}

// Runs ApplyHankakuKana on the reading, then writes the record only when the text differs from
// what is stored.
void TfrmKanja::syncFurigana()
{
    ApplyHankakuKana(dbeFurigana);
    if (m_reg->record().text(QStringLiteral("フリカナ")) != dbeFurigana->text())
        fieldEdited(*fieldOf(dbeFurigana));
}

void TfrmKanja::cellsLeft(Cells &c)
{
    // ShowRecord's setCells must not write back.
    if (m_showing)
        return;
    m_reg->record().ApplyNumberCells(c.column, c.grid->cells(), c.grid->cellCount());
    if (c.lawLabel)
        ShowPayerLaw(c.grid, c.lawLabel);
}

// Called when the number box is left. The register decides from numberBox whether to jump to
// another record.
void TfrmKanja::codeLeft()
{
    m_reg->numberBox = edtCode->text();
    m_busy = true;
    const bool jumped = m_reg->NumberBoxLeft();
    // On a jump, the new record is shown and the focus goes to the name. Otherwise the box shows
    // numberBox as the register left it.
    if (jumped) {
        ShowRecord();
        dbeSimei->setFocus();
    } else {
        edtCode->setText(m_reg->numberBox);
    }
    m_busy = false;
}

// Called when the name is left. The register's verdict decides the focus and the redraw.
void TfrmKanja::nameLeft()
{
    const bool wasNew = m_reg->mode() == TKanjaRegister::Mode::New;
    const bool panelsBefore = m_reg->panelsEnabled();
    m_busy = true;
    if (!m_reg->NameLeft()) {
        // A refused name gets the focus back.
        keepFocus(dbeSimei);
    } else if (wasNew && m_reg->panelsEnabled() != panelsBefore) {
        updateState();
        dbeFurigana->setFocus();
    } else if (!wasNew && m_reg->mode() == TKanjaRegister::Mode::Edit
               && !m_reg->record().isModified()) {
        ShowRecord();
    }
    m_busy = false;
}

// The digits and the birth date are written, and every field checked, when
// their editor is left; a function key or closing does not leave it, so this
// does it for the focused one. False: the entry was refused.
bool TfrmKanja::takeFocusedEntry()
{
    // Cleared first so closeEvent shows only this call's reason. birthDateLeft gives its own
    // warning and leaves m_refusal empty, so no second message appears.
    m_refusal.clear();
    if (m_showing)
        return true;
    if (BirthDayMaskEdit->hasFocus()) {
        // Only a date typed or an era picked since the record was shown; a
        // mask emptied after a refused date keeps the stored date.
        const QDate stored = TKanjaRecord::DateOf(m_reg->record().value(QStringLiteral("生年月日")));
        if (BirthDayMaskEdit->isModified()
            || BirthDayComboBox->currentIndex() != TKanjaBirthDate::Show(stored).eraIndex)
            return birthDateLeft();
        return true;
    }
    // The digit grids accept anything and are only written.
    for (Cells *c : std::as_const(m_cells))
        if (c->grid->hasFocus())
            cellsLeft(*c);
    // A value the field would refuse on leaving is not saved by a key either.
    for (Field *f : std::as_const(m_fields)) {
        if (f->edit->hasFocus() && !fieldLeft(*f)) {
            keepFocus(f->edit);
            return false;
        }
    }
    return true;
}

// Reads the era index and the mask's display text and acts on one of four statuses. A false return
// has already warned and queued the focus.
bool TfrmKanja::birthDateLeft()
{
    TKanjaRecord &rec = m_reg->record();
    const TKanjaBirthDate::Read r =
        TKanjaBirthDate::ReadEraDate(BirthDayComboBox->currentIndex(), BirthDayMaskEdit->displayText());
    switch (r.status) {
    case TKanjaBirthDate::Status::Empty:
        // Emptied by the refusal of a date and left with nothing typed:
        // the stored date stays and is shown again, as it is.
        if (m_birthRefused && !BirthDayMaskEdit->isModified()) {
            ShowEraDate(rec.value(QStringLiteral("生年月日")));
            break;
        }
        // Emptied by the user: the stored date becomes null and the era is cleared.
        m_birthRefused = false;
        rec.setValue(QStringLiteral("生年月日"), QVariant());
        BirthDayComboBox->setCurrentIndex(-1);
        showAge(QDate());
        break;
    case TKanjaBirthDate::Status::NoEra:
        Messages::warning(QStringLiteral("生年月日の元号を入力してください．"), QStringLiteral("入力エラー"));
        showAge(QDate());
        keepFocus(BirthDayComboBox);
        return false;
    case TKanjaBirthDate::Status::Invalid:
        Messages::warning(QStringLiteral("生年月日の日付を入力してください．"), QStringLiteral("入力エラー"));
        BirthDayMaskEdit->setText(QString());
        m_birthRefused = true;
        showAge(QDate());
        // With no era chosen the focus goes to the era combo, otherwise to the emptied mask.
        keepFocus(BirthDayComboBox->currentIndex() < 0 ? static_cast<QWidget *>(BirthDayComboBox)
                                                       : static_cast<QWidget *>(BirthDayMaskEdit));
        return false;
    case TKanjaBirthDate::Status::Ok:
        m_birthRefused = false;
        // The record is written only when the date actually differs, as converted by StoredDate.
        if (TKanjaRecord::DateOf(rec.value(QStringLiteral("生年月日"))) != r.date)
            rec.setValue(QStringLiteral("生年月日"), TKanjaRecord::StoredDate(r.date));
        showAge(r.date);
        break;
    }
    return true;
}

// ---- events ----------------------------------------------------------------

bool TfrmKanja::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box or a popup taking the focus is no exit of the field.
        if (m_busy || m_showing || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QWidget::eventFilter(watched, event);
        if (watched == edtCode) {
            codeLeft();
        } else if (watched == dbeSimei) {
            nameLeft();
        } else if (watched == BirthDayMaskEdit) {
            birthDateLeft();
        } else if (Field *f = fieldOf(watched)) {
            // A refused field returns the focus through keepFocus. The reason stays in m_refusal
            // with no message here.
            if (!fieldLeft(*f))
                keepFocus(f->edit);
        }
    } else if (event->type() == QEvent::FocusIn && watched == dbeMemo) {
        pnlMessage->hide();
    } else if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (watched == dbeMemo && enter) {
            // Ctrl+Enter inserts a line break, and plain Enter moves on. Either way the key is
            // consumed so the editor adds nothing itself.
            if (ke->modifiers() & Qt::ControlModifier)
                dbeMemo->insertPlainText(QStringLiteral("\n"));
            else
                focusNextChild();
            return true;
        }
        // A space in the number box opens the search instead of being typed.
        if (watched == edtCode && ke->text() == QStringLiteral(" ")) {
            btnSerchClick();
            return true;
        }
        // EraOfKey maps a typed key to an era index. Any other printable key or Backspace clears
        // the era to -1, and the key is consumed so the combo's own key search does not run. Enter
        // passes through.
        if (watched == BirthDayComboBox && !enter) {
            const int era = TKanjaBirthDate::EraOfKey(ke->text());
            if (era >= 0 || (!ke->text().isEmpty() && ke->text().at(0).isPrint())
                || ke->key() == Qt::Key_Backspace) {
                BirthDayComboBox->setCurrentIndex(era);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Keys that reach the window itself. F5 gives key 5 (register), and the F-keys go through
// FuncEnabled.
void TfrmKanja::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) {
        FormKeyDown(k - Qt::Key_F1 + 1);
        return;
    }
    // Shift+Enter is left to QWidget.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmKanja::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow must run only once, not on every later show.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// When the focus comes into the window from outside, the register is asked through RetryHold
// whether to redraw.
void TfrmKanja::focusChanged(QWidget *old, QWidget *now)
{
    const bool wasIn = old && isAncestorOf(old);
    const bool isIn = now && isAncestorOf(now);
    if (isIn && !wasIn && !m_busy && !m_showing && m_reg->RetryHold())
        ShowRecord();
}

// Builds the bar from all twelve captions, empty ones included. Bar clicks call FuncOnClick
// directly, bypassing FuncEnabled.
void TfrmKanja::FormShow()
{
    QStringList captions;
    for (const QString &c : KanjaFuncCaptions)
        captions << c;
    m_bar = TfrmFunction::Setup(PanelFunction, captions, [this](int key) { FuncOnClick(key); });
    // Exactly the keys with a caption.
    m_bar->SetKeyHost(this, {1, 2, 3, 5, 6, 7, 8, 12});
    // Opens with a new record, as if F8 were pressed, which also runs ShowRecord and updateState.
    FuncOnClick(8);
}

void TfrmKanja::closeEvent(QCloseEvent *event)
{
    // A value the field refuses is never saved by closing: the window stays
    // open with the focus on it and says why.
    if (!takeFocusedEntry()) {
        if (!m_refusal.isEmpty())
            Messages::warning(m_refusal, QStringLiteral("入力エラー"));
        event->ignore();
        return;
    }
    // CloseQuery may move the focus or show dialogs, so focus exits are muted meanwhile. The
    // window then closes and deletes itself.
    m_busy = true;
    m_reg->CloseQuery();
    m_busy = false;
    event->accept();
}
