/*
 * Defines the rules of four code tables (law numbers, medical-affairs categories, treatment
 * classes and insurers) as TRegTable subclasses that TRegistration drives. Each table is a single
 * static instance handed out by its accessor. Shared helpers check numbers, look for another
 * record that holds a value and build the in-use refusal. The file also maps an attribute text to
 * a choice, and in one transaction adds to the insurer master every insurer number that patients
 * hold and the master lacks.
 */
#include "masters/RegistrationTables.h"
#include "core/DatabaseError.h"

#include "core/CodeTables.h"
#include "core/NumberText.h"
#include "core/StrConv.h"
#include "core/SqlFunctions.h"
#include "core/WriteTransaction.h"
#include "masters/MasterList.h"

#include <QSet>

#include <algorithm>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Ends every delete question: a table's text names the record, and this asks whether to delete it.
const QString AskDeleteEnd = QStringLiteral("を削除してもよろしいですか？");

// A name of n full-width characters, the longest a name field of n takes:
// what the grid's name column shows whole.
QString wideSample(int n) { return QString(n, QChar(0x5DDD)); }

QString longestAttributeName()
{
    // Returns the longest attribute name by character count, the sample that sizes the grid's
    // attribute column; IjiZokuseiNames must not be empty, since the result of max_element is
    // dereferenced.
    return *std::max_element(IjiZokuseiNames.begin(), IjiZokuseiNames.end(),
                             [](const QString &a, const QString &b) { return a.size() < b.size(); });
}

qint64 countOf(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    // Returns the first value of the query as a number; it is used for COUNT(*) results.
    return SqlFirstValue(db, sql, values).toLongLong();
}

// A required number field: its digits as a value within 1..highest.
std::optional<qint64> numberIn(const QString &text, int digits, qint64 highest)
{
    // The trimmed text is read with at most digits digits; 0 and any value above highest are
    // refused like text that is not a number, so with highest 99 both 0 and 100 fail.
    const std::optional<qint64> v = DigitsValue(text.trimmed(), digits);
    if (!v || *v < 1 || *v > highest)
        return std::nullopt;
    return v;
}

// Another record (not the one being edited) that holds the value in the
// column: its key column checked against editKey.
bool takenByOther(const QSqlDatabase &db, const TRegTable &t, const QString &column, const QVariant &value,
                  std::optional<qint64> editKey)
{
    // Counts the records that hold value in column and whose key differs from editKey; a new
    // record passes 0, a key that no listed record has, so every holder counts.
    return countOf(db,
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 <> ?").arg(t.Table, column, t.KeyColumn),
                   {value, editKey.value_or(0)}) > 0;
}

TRegOutcome takenRefusal(int field, const QString &text)
{
    // Builds a refusal with a warning text and puts the focus on field.
    return TRegOutcome::refused(field, StepResult::refused(text, Messages::Icon::Warning));
}

// Whether a record in use may go: empty when nothing uses it or when an
// edit keeps its number; else the refusal naming how many rows use it.
QString inUseText(qint64 count, bool deleting, const QString &what, const QString &users, const QString &number)
{
    if (count <= 0)
        return QString();
    // With count 3, deleting, what 医事区分[X] and users 点数マスターの, this gives
    // 医事区分[X]は点数マスターの3件で使用されているため削除できません。; an edit ends instead with number followed by を変更できません。.
    return QStringLiteral("%1は%2%3件で使用されているため").arg(what, users).arg(count)
           + (deleting ? QStringLiteral("削除できません。") : number + QStringLiteral("を変更できません。"));
}

// ---------------------------------------------------------------------
// Law numbers.

class THobetuTable : public TRegTable {
public:
    THobetuTable()
    {
        Caption = QStringLiteral("法別番号登録");
        Table = QStringLiteral("T_法別番号");
        KeyColumn = QStringLiteral("ID");
        StoredColumns = {QStringLiteral("法別番号"), QStringLiteral("法別名")};
        // The grid cells are an empty leading column, the two-digit number, the name, and at index
        // 3 a hidden column (width 0) holding the record's ID, which KeyCol points at.
        Columns = {{QString(), 16}, {QStringLiteral("番号"), 44, TRegAlign::Right, QStringLiteral("99")},
                   {QStringLiteral("法　別　名"), 220, TRegAlign::Left, wideSample(20)}, {QString(), 0}};
        KeyCol = 3;
        Fields = {{QStringLiteral("EditHobetuNo"), QStringLiteral("番号"), 0, 2},
                  {QStringLiteral("EditHobetuName"), QStringLiteral("法別名"), 20, 0}};
        // Unlike the defaults, the panel also stays in input after an update, and the delete
        // question's default button is Yes.
        StayInputAfterUpdate = true;
        CancelQuestion = QStringLiteral("項目は変更されています．．．キャンセルしますか？");
        CancelCaption = QStringLiteral("確認");
        DeleteCaption = QStringLiteral("削除の確認");
        DeleteDefaultNo = false;
        PrintTitle = QStringLiteral("法 別 番 号 印 刷");
        PreviewCaption = QStringLiteral("法別名の印刷");
        PrintGroups = 4;
        // Four groups fit across the page, each with a centered number and the name, their widths
        // in the ratio 2 to 7.
        PrintColumns = {{QStringLiteral("番号"), 2, TRegAlign::Center}, {QStringLiteral("法　別　名"), 7}};
    }

    QString LoadSql() const override
    {
        // Only numbers above 0 are listed, in number order, with ID breaking ties.
        return QStringLiteral("SELECT 法別番号, 法別名, ID FROM T_法別番号 WHERE 法別番号 > 0 ORDER BY 法別番号, ID");
    }
    std::optional<QStringList> CellsOf(const QVariantList &stored, qint64 key) const override
    {
        const std::optional<qint64> n = StrictInteger(stored.value(0));
        // A number that is not a positive integer skips the record, which matches the WHERE of
        // LoadSql.
        if (!n || *n <= 0)
            return std::nullopt;
        // The number shows zero-padded to two digits, so 5 becomes 05.
        return QStringList{QString(), ZeroPad(*n, 2), ValueText(stored.value(1)), QString::number(key)};
    }
    // The panel's number and name come from cells 1 and 2; the leading cell and the key cell are
    // not edited.
    QStringList FieldTexts(const QStringList &cells) const override { return {cells.value(1), cells.value(2)}; }
    TRegOutcome Check(const QStringList &texts, QVariantList &stored) const override
    {
        // An empty field takes the focus, without a word.
        if (texts.value(0).trimmed().isEmpty())
            return TRegOutcome::refused(0, StepResult::done());
        const QString name = texts.value(1).trimmed();
        if (name.isEmpty())
            return TRegOutcome::refused(1, StepResult::done());
        // The emptiness checks come first; only then is the number checked against the range 1 to
        // 99, with a warning.
        const std::optional<qint64> n = numberIn(texts.value(0), 2, 99);
        if (!n)
            return TRegOutcome::refused(0, StepResult::refused(QStringLiteral("法別番号は１～９９で入力してください。"),
                                                               Messages::Icon::Warning));
        stored = {*n, name};
        return {};
    }
    TRegOutcome CheckStored(const QSqlDatabase &db, const QVariantList &stored,
                            std::optional<qint64> editKey) const override
    {
        // The number must be free among the other records; the message shows it padded, as in
        // [05].
        if (takenByOther(db, *this, StoredColumns.at(0), stored.at(0), editKey))
            return takenRefusal(0, QStringLiteral("法別番号[%1]は既に登録されています。")
                                       .arg(ZeroPad(stored.at(0).toLongLong(), 2)));
        return {};
    }
    QString DeleteQuestion(const QStringList &cells) const override
    {
        return QStringLiteral("法別番号[%1] [%2]").arg(cells.value(1), cells.value(2)) + AskDeleteEnd;
    }
    QStringList PrintCells(const QStringList &cells, int) const override
    {
        // The printed number is widened by StrConv with scWide; the name prints as the grid shows
        // it.
        return {StrConv(cells.value(1), scWide), cells.value(2)};
    }
};

// ---------------------------------------------------------------------
// Medical-affairs categories.

class TIjiTable : public TRegTable {
public:
    TIjiTable()
    {
        Caption = QStringLiteral("医事区分の登録");
        // The table named Ｐコード, in YakuzaiData, holds the categories, and its records are found by
        // ID.
        Table = QStringLiteral("Ｐコード");
        Yakuzai = true;
        KeyColumn = QStringLiteral("ID");
        StoredColumns = {QStringLiteral("医事名称"), QStringLiteral("医事属性"), QStringLiteral("Ｐコード")};
        // The grid cells are the name, the attribute name and the Ｐコード, then two hidden columns:
        // the stored attribute number (3) and the ID (4, which KeyCol names).
        Columns = {{QStringLiteral("医　事　名　称"), 180, TRegAlign::Left, wideSample(16)},
                   {QStringLiteral(" 医　事　属　性"), 120, TRegAlign::Left, longestAttributeName()},
                   {QStringLiteral("Ｐコード"), 70, TRegAlign::Center, QStringLiteral("9999")},
                   {QString(), 0},
                   {QString(), 0}};
        KeyCol = 4;
        Fields = {{QStringLiteral("EditIjiName"), QStringLiteral("医事名称"), 16, 0},
                  {QStringLiteral("EditIjiZokusei"), QStringLiteral("医事属性"), 0, 1},
                  {QStringLiteral("EditIjiPCode"), QStringLiteral("Ｐコード"), 0, 4}};
        CancelQuestion = QStringLiteral("項目は変更されています．．．キャンセルしますか？");
        CancelCaption = QStringLiteral("確認");
        DeleteCaption = QStringLiteral("削除の確認");
        PrintTitle = QStringLiteral("医 事 登 録 印 刷");
        PreviewCaption = QStringLiteral("医事登録の印刷");
        // Two groups fit across the page (the default PrintGroups), each line numbered by its
        // print position.
        PrintColumns = {{QStringLiteral("No"), 2, TRegAlign::Right},
                        {QStringLiteral("医事名称"), 8},
                        {QStringLiteral("医事属性"), 6},
                        {QStringLiteral("Ｐコード"), 4, TRegAlign::Center}};
    }

    QString LoadSql() const override
    {
        return QStringLiteral("SELECT 医事名称, 医事属性, Ｐコード, ID FROM Ｐコード ORDER BY Ｐコード, ID");
    }
    std::optional<QStringList> CellsOf(const QVariantList &stored, qint64 key) const override
    {
        const std::optional<qint64> attr = StrictInteger(stored.value(1));
        // Only attributes 0 to 5 get a name; any other value, or one that is not an integer, shows
        // an empty name while the record is still listed.
        const QString attrName = attr && *attr >= 0 && *attr <= 5 ? GetIjiZokuseiName(int(*attr)) : QString();
        return QStringList{ValueText(stored.value(0)), attrName,
                           ValueText(stored.value(2)), ValueText(stored.value(1)), QString::number(key)};
    }
    QStringList FieldTexts(const QStringList &cells) const override
    {
        // The attribute field gets the stored number from hidden cell 3, not the name shown.
        return {cells.value(0), cells.value(3), cells.value(2)};
    }
    TRegOutcome Check(const QStringList &texts, QVariantList &stored) const override
    {
        // Each failure beeps and puts the focus on its field.
        const QString name = texts.value(0).trimmed();
        if (name.isEmpty())
            return TRegOutcome::refused(0, StepResult::beep());
        const std::optional<qint64> attr = DigitsValue(texts.value(1).trimmed(), 1);
        // The attribute must be one digit that GetIjiZokuseiName names; a digit without a name
        // beeps.
        if (!attr || GetIjiZokuseiName(int(*attr)).isEmpty())
            return TRegOutcome::refused(1, StepResult::beep());
        // Four digits, the first not 0: 0123 would be stored as 123.
        const std::optional<qint64> code = numberIn(texts.value(2), 4, 9999);
        // numberIn alone would let 999 through; the floor of 1000 refuses it.
        if (!code || *code < 1000)
            return TRegOutcome::refused(2, StepResult::beep());
        stored = {name, *attr, *code};
        return {};
    }
    TRegOutcome CheckStored(const QSqlDatabase &db, const QVariantList &stored,
                            std::optional<qint64> editKey) const override
    {
        // The Ｐコード must not be held by another category; the message shows the number without
        // padding.
        if (takenByOther(db, *this, StoredColumns.at(2), stored.at(2), editKey))
            return takenRefusal(2, QStringLiteral("Ｐコード[%1]は既に登録されています。").arg(stored.at(2).toLongLong()));
        return {};
    }
    QString InUse(const QSqlDatabase &db, const QStringList &cells, const QVariantList *stored) const override
    {
        const std::optional<qint64> code = StrictInteger(cells.value(2));
        // A cell without a code leaves nothing to check, and an edit that keeps the code is
        // allowed even while items use it.
        if (!code || (stored && stored->value(2).toLongLong() == *code))
            return QString();
        // Uses are summed over the drug items and the set examinations: 2 items and 1 set give 3.
        const qint64 n = countOf(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM T_薬剤 WHERE Ｐコード = ?)"
                                                    " + (SELECT COUNT(*) FROM T_セット検査名 WHERE Ｐコード = ?)"),
                                 {*code, *code});
        // !stored tells a delete from an edit and so chooses the ending of the refusal.
        return inUseText(n, !stored, QStringLiteral("医事区分[%1]").arg(cells.value(0)),
                         QStringLiteral("点数マスターの"), QStringLiteral("Ｐコード"));
    }
    QString DeleteQuestion(const QStringList &cells) const override
    {
        return QStringLiteral("医事名称[%1] ").arg(cells.value(0)) + AskDeleteEnd;
    }
    QStringList PrintCells(const QStringList &cells, int lineNo) const override
    {
        // The code prints converted with scUpperCase, scWide and scHiragana; the name and the
        // attribute name print as the grid shows them.
        return {QString::number(lineNo), cells.value(0), cells.value(1),
                StrConv(cells.value(2), scUpperCase | scWide | scHiragana)};
    }
};

// ---------------------------------------------------------------------
// Treatment classes: the key is the user's number; 0 means no class.

class TSinryoKubunTable : public TRegTable {
public:
    TSinryoKubunTable()
    {
        Caption = QStringLiteral("診療区分の登録");
        Table = QStringLiteral("T_診療区分");
        KeyColumn = QStringLiteral("診療ID");
        // With UserKey the stored 診療ID is also the key: Load reads it from the first stored
        // column, and an edit may change it through the UPDATE.
        UserKey = true;
        StoredColumns = {QStringLiteral("診療ID"), QStringLiteral("診療区分名")};
        Columns = {{QStringLiteral("番号"), 50, TRegAlign::Right, QStringLiteral("99")},
                   {QStringLiteral("診　療　区　分　名"), 260, TRegAlign::Left, wideSample(30)}};
        KeyCol = 0;
        Fields = {{QStringLiteral("MemoNo"), QStringLiteral("番号"), 0, 2},
                  {QStringLiteral("EditSinryoKubun"), QStringLiteral("診療区分名"), 30, 0}};
        // After an insert the window leaves input, and the new row goes into its place by number.
        StayInputAfterInsert = false;
        InsertSorted = true;
        CancelQuestion = QStringLiteral("変更されています．．．キャンセルを続行しますか？");
        PrintTitle = QStringLiteral("診 療 区 分 名 称 印 刷");
        PreviewCaption = QStringLiteral("診療区分名称の印刷");
        // Each group also prints a third, empty column with weight 2.
        PrintColumns = {{QStringLiteral("番号"), 2, TRegAlign::Right}, {QStringLiteral("診療区分名称"), 9}, {QString(), 2}};
    }

    QString LoadSql() const override
    {
        return QStringLiteral("SELECT 診療ID, 診療区分名 FROM T_診療区分 ORDER BY 診療ID");
    }
    std::optional<QStringList> CellsOf(const QVariantList &stored, qint64 key) const override
    {
        // Every record is listed, its key shown as a plain number.
        return QStringList{QString::number(key), ValueText(stored.value(1))};
    }
    QStringList FieldTexts(const QStringList &cells) const override { return {cells.value(0), cells.value(1)}; }
    TRegOutcome Check(const QStringList &texts, QVariantList &stored) const override
    {
        // Each refusal shows its message without an icon; the emptiness checks come before the
        // range check.
        if (texts.value(0).trimmed().isEmpty())
            return TRegOutcome::refused(0, StepResult::refused(QStringLiteral("番号を入力してください。"),
                                                               Messages::Icon::None));
        const QString name = texts.value(1).trimmed();
        if (name.isEmpty())
            return TRegOutcome::refused(1, StepResult::refused(QStringLiteral("診療区分名を入力してください。"),
                                                               Messages::Icon::None));
        const std::optional<qint64> n = numberIn(texts.value(0), 2, 99);
        if (!n)
            return TRegOutcome::refused(0, StepResult::refused(QStringLiteral("番号は１～９９で入力してください。"),
                                                               Messages::Icon::None));
        stored = {*n, name};
        return {};
    }
    TRegOutcome CheckStored(const QSqlDatabase &db, const QVariantList &stored,
                            std::optional<qint64> editKey) const override
    {
        // Numbers are compared as numbers: 05 finds 5.
        QSqlQuery q(db);
        // Looks for another record with the number, other than the one being edited; only the
        // first by rowid names the owner.
        q.prepare(QStringLiteral("SELECT 診療区分名 FROM T_診療区分 WHERE 診療ID = ? AND 診療ID <> ? ORDER BY rowid LIMIT 1"));
        q.addBindValue(stored.at(0));
        q.addBindValue(editKey.value_or(0));
        // Without a row to name, the save goes on.
        if (!q.exec() || !q.next())
            return {};
        TRegOutcome o;
        // A clash is not refused outright: AskCancel asks whether to give up the input, with the
        // focus back on the number.
        o.kind = TRegOutcome::Kind::AskCancel;
        o.Field = 0;
        o.Say = StepResult::confirm(QStringLiteral("指定された番号は既に『%1』で使用されています。\r\n登録をキャンセルしますか？")
                                        .arg(ValueText(q.value(0))));
        return o;
    }
    QString InUse(const QSqlDatabase &db, const QStringList &cells, const QVariantList *stored) const override
    {
        const std::optional<qint64> n = RowKey(*this, cells);
        // The key is the number in the row; a row without a record, or an edit that keeps the
        // number, passes.
        if (!n || (stored && stored->value(0).toLongLong() == *n))
            return QString();
        // A patient whose 診療区分 equals the number uses it.
        return inUseText(countOf(db, QStringLiteral("SELECT COUNT(*) FROM T_患者 WHERE 診療区分 = ?"), {*n}), !stored,
                         QStringLiteral("診療区分[%1]").arg(cells.value(1)), QStringLiteral("患者"),
                         QStringLiteral("番号"));
    }
    QString DeleteQuestion(const QStringList &cells) const override { return cells.value(1) + AskDeleteEnd; }
    QStringList PrintCells(const QStringList &cells, int) const override
    {
        return {cells.value(0), cells.value(1), QString()};
    }
};

// ---------------------------------------------------------------------
// Insurers: numbers of up to eight digits, one record per eight-digit form.

class TSichosonTable : public TRegTable {
public:
    TSichosonTable()
    {
        Caption = QStringLiteral("保険者の登録");
        Table = QStringLiteral("T_保険者マスター");
        KeyColumn = QStringLiteral("ID");
        StoredColumns = {QStringLiteral("保険者番号"), QStringLiteral("保険者名")};
        Columns = {{QStringLiteral("保険者番号"), 90, TRegAlign::Right, QStringLiteral("99999999")},
                   {QStringLiteral("保　険　者　名"), 240, TRegAlign::Left, wideSample(20)},
                   {QString(), 0}};
        // The grid cells are the number, the name, and at index 2 the hidden ID that KeyCol names.
        KeyCol = 2;
        Fields = {{QStringLiteral("EditHokensyaNo"), QStringLiteral("保険者番号"), 0, 8},
                  {QStringLiteral("EditHokensyaName"), QStringLiteral("保険者名"), 20, 0}};
        CancelQuestion = QStringLiteral("項目は修正されています．．．キャンセルしますか？");
        CancelCaption = QStringLiteral("確認");
        DeleteCaption = QStringLiteral("削除の確認");
        PrintTitle = QStringLiteral("保険者登録印刷");
        PreviewCaption = QStringLiteral("保険者の印刷");
        PrintColumns = {{QStringLiteral("保険者番号"), 3, TRegAlign::Right}, {QStringLiteral("保　険　者　名"), 7}};
    }

    QString LoadSql() const override
    {
        return QStringLiteral("SELECT 保険者番号, 保険者名, ID FROM T_保険者マスター ORDER BY 保険者番号, ID");
    }
    // The print lists every insurer, a number that is no integer (of an
    // older file) as it stands.
    QString PrintSql() const override
    {
        return QStringLiteral("SELECT 保険者番号, 保険者名 FROM T_保険者マスター ORDER BY 保険者番号, ID");
    }
    std::optional<QStringList> CellsOf(const QVariantList &stored, qint64 key) const override
    {
        const std::optional<qint64> n = StrictInteger(stored.value(0));
        // A number that is not a strict integer is left out of the grid, though PrintSql still
        // prints it.
        if (!n)
            return std::nullopt;
        // A stored 123456 shows as 123456, without zero padding.
        return QStringList{QString::number(*n), ValueText(stored.value(1)), QString::number(key)};
    }
    QStringList FieldTexts(const QStringList &cells) const override { return {cells.value(0), cells.value(1)}; }
    TRegOutcome Check(const QStringList &texts, QVariantList &stored) const override
    {
        // The number is checked before the name, as 1 to 99999999 in at most eight digits, with a
        // message on failure; an empty name only beeps.
        const std::optional<qint64> n = numberIn(texts.value(0), 8, 99999999);
        if (!n)
            return TRegOutcome::refused(0, StepResult::refused(QStringLiteral("保険者番号の値が不正です。"),
                                                               Messages::Icon::None));
        const QString name = texts.value(1).trimmed();
        if (name.isEmpty())
            return TRegOutcome::refused(1, StepResult::beep());
        stored = {*n, name};
        return {};
    }
    TRegOutcome CheckStored(const QSqlDatabase &db, const QVariantList &stored,
                            std::optional<qint64> editKey) const override
    {
        // One record is kept per value, so 123456 and 00123456 clash; the message pads the number
        // to eight digits, as in [00123456].
        if (takenByOther(db, *this, StoredColumns.at(0), stored.at(0), editKey))
            return takenRefusal(0, QStringLiteral("保険者番号[%1]は既に登録されています。")
                                       .arg(ZeroPad(stored.at(0).toLongLong(), 8)));
        return {};
    }
    QString DeleteQuestion(const QStringList &cells) const override
    {
        QString text = QStringLiteral("保険者番号[%1]").arg(cells.value(0));
        // The name is bracketed after the number only when the row has one.
        if (!cells.value(1).isEmpty())
            text += QStringLiteral("[%1]").arg(cells.value(1));
        return text + AskDeleteEnd;
    }
    QStringList PrintCells(const QStringList &cells, int) const override { return {cells.value(0), cells.value(1)}; }
};

} // namespace

const TRegTable &HobetuTable()
{
    // Each table is one static instance, built on the first call of its accessor and shared after
    // that.
    static const THobetuTable table;
    return table;
}

const TRegTable &IjiTable()
{
    static const TIjiTable table;
    return table;
}

const TRegTable &SinryoKubunTable()
{
    static const TSinryoKubunTable table;
    return table;
}

const TRegTable &SichosonTable()
{
    static const TSichosonTable table;
    return table;
}

std::optional<int> IjiAttributeChoice(const QString &codeText)
{
    // There are three outcomes: -1 when the text is empty or not all ASCII digits, the digit
    // itself for a single digit from 0 to 5, and nothing for any other digits, such as 7 or 12.
    const QString t = codeText.trimmed();
    const bool digits = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits)
        return -1; // no number: no choice
    if (t.size() == 1 && t.at(0) <= u'5')
        return t.at(0).unicode() - u'0';
    return std::nullopt;
}

int AddMissingInsurers(const QSqlDatabase &db, QString *error)
{
    // A failure keeps its reason when a target is given and returns -1.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return -1;
    };
    // The reads and the inserts run in one write transaction, committed only after every insert
    // has succeeded.
    TWriteTransaction tr(db);
    if (!tr.isOpen())
        return fail(tr.lastError());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The numbers held, by their eight-digit form (that is, their value).
    QSet<qint64> held;
    if (!q.exec(QStringLiteral("SELECT 保険者番号 FROM T_保険者マスター")))
        return fail(DatabaseErrorText(q.lastError()));
    // Held numbers are kept by value, so the stored form does not matter; a number that is not an
    // integer is not counted as held.
    while (q.next())
        if (const std::optional<qint64> n = StrictInteger(q.value(0)))
            held.insert(*n);
    if (QString error; !RowsEnded(q, &error))
        return fail(error);
    QList<qint64> missing;
    if (!q.exec(QStringLiteral("SELECT DISTINCT 保険者番号 FROM T_患者 WHERE 保険者番号 IS NOT NULL ORDER BY 保険者番号")))
        return fail(DatabaseErrorText(q.lastError()));
    while (q.next()) {
        // Only numbers of one to eight digits: an empty number or one with
        // letters is never added.
        const std::optional<qint64> n = DigitsValue(q.value(0).toString().trimmed(), 8);
        // 0 and numbers already held are skipped; adding each new number to held keeps 00123 and
        // 123, from two patients, from being added twice.
        if (!n || *n == 0 || held.contains(*n))
            continue;
        held.insert(*n);
        missing << *n;
    }
    if (QString error; !RowsEnded(q, &error))
        return fail(error);
    // When nothing is missing, 0 is returned before any insert.
    if (missing.isEmpty())
        return 0;
    if (!q.exec(QStringLiteral("SELECT MAX(ID) FROM T_保険者マスター WHERE typeof(ID) = 'integer'")))
        return fail(DatabaseErrorText(q.lastError()));
    // New IDs continue after the largest integer ID: with 40, the first insurer added gets 41, and
    // an empty table starts at 1.
    qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO T_保険者マスター (保険者番号, 保険者名, ID) VALUES (?, ?, ?)"));
    for (const qint64 n : missing) {
        ins.addBindValue(n);
        // A new insurer gets an empty name.
        ins.addBindValue(QString(QLatin1String("")));
        ins.addBindValue(++id);
        if (!ins.exec())
            return fail(DatabaseErrorText(ins.lastError()));
    }
    if (!tr.commit())
        return fail(tr.lastError());
    return int(missing.size());
}

QString AddedInsurersText(int count)
{
    // Zero or a negative count gives the nothing-added text; otherwise the count, widened by
    // scWide, comes before 件追加しました.
    if (count <= 0)
        return QStringLiteral("追加する保険者番号はありませんでした");
    return StrConv(QString::number(count), scWide) + QStringLiteral("件追加しました");
}
