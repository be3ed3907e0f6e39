/*
 * Creates and changes one row of the T_薬剤 master. A TMasterItemEditor is first primed by StartNew
 * or StartEdit, which load the offered categories and fill m_shown with the texts the fields start
 * with; an edit also keeps the row's raw stored values. Save then checks the typed texts, and
 * inside one write transaction it checks the category against the Ｐコード table, picks the ID and
 * runs an INSERT or UPDATE. Any field whose typed text equals what was shown writes the stored
 * value back through keep. Static helpers parse and format amounts, give the code fields' limits
 * and captions, and MasterColumnRule states each column's limits for other callers.
 */
#include "masters/MasterItem.h"
#include "core/DatabaseError.h"

#include "core/Clock.h"
#include "core/NumberText.h"
#include "core/TextChecks.h"
#include "masters/MasterList.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "core/WriteTransaction.h"

#include <cmath>

// Names the menu path that Save's refusal quotes when a typed category has no row in the Ｐコード
// table.
QString IjiKubunRegisteredAt()
{
    return QStringLiteral("各種登録 → 医事区分登録");
}

// A linear search over a function-local static list, so the returned pointer stays valid for the
// rest of the program; an unknown column name gives nullptr.
const TMasterColumnRule *MasterColumnRule(const QString &column)
{
    // 計算区分 takes every code of its table (the editor offers 0-4 and
    // keeps a stored 5-9); the amount as many digits as its field.
    static const QList<TMasterColumnRule> rules = {
        {QStringLiteral("ID"), 1, double(MasterIdMax), true},
        {QStringLiteral("Ｐコード"), 0, 9999, true, 0, true},
        {QStringLiteral("薬剤名"), 0, 0, false, 40},
        {QStringLiteral("単位"), 0, 0, false, 8},
        {QStringLiteral("点数・薬価"), 0, 99999999, false},
        {QStringLiteral("計算区分"), 0, 9, true},
        {QStringLiteral("使用区分"), 0, 5, true},
        {QStringLiteral("明細区分"), 0, 2, true},
        {QStringLiteral("点麻区分"), 0, 2, true},
        {QStringLiteral("診療日数"), 0, 1, true},
        {QStringLiteral("プリセット"), 0, 99, false},
    };
    // Names must match exactly and case-sensitively, and the first matching rule wins.
    for (const TMasterColumnRule &rule : rules)
        if (rule.Column == column)
            return &rule;
    return nullptr;
}

// These are the highest codes the editor offers. 計算区分 stops at 4 here although MasterColumnRule
// allows 9, so a stored 5-9 is shown as an empty field and, when left empty, is written back
// unchanged by keep.
int TMasterItemEditor::CodeFieldMax(CodeField field)
{
    switch (field) {
    case cfKeisan: return 4;
    case cfSiyo: return 5;
    case cfMeisai: return 2;
    case cfTenma: return 2;
    case cfSinryo: return 1;
    }
    // Reached only for a value outside the enum.
    return 0;
}

// Each list has CodeFieldMax(field)+1 captions in code order, so list index i is code i.
QStringList TMasterItemEditor::CodeFieldOptions(CodeField field)
{
    switch (field) {
    case cfKeisan: return {"0:計算無", "1:点数", "2:割増", "3:金額", "4:薬価"};
    case cfSiyo: return {"0:入無", "1:日付", "2:一般", "3:写版", "4:プ１", "5:プ２"};
    case cfMeisai: return {"0:未表示", "1:表示", "2:表示２"};
    case cfTenma: return {"0:その他", "1:点滴", "2:麻毒薬"};
    case cfSinryo: return {"0:算出無", "1:算出有"};
    }
    return {};
}

std::optional<qint64> TMasterItemEditor::NextId(const QSqlDatabase &db)
{
    // The ID search is the shared NextMasterId, run on the drug table.
    return NextMasterId(db, QStringLiteral("T_薬剤"));
}

QList<TIjiKubunItem> TMasterItemEditor::IjiKubunList(const QSqlDatabase &db, int kind)
{
    // The three drug kinds have a fixed category, so they get a single entry built from the kind's
    // name without querying the table.
    if (MasterKindPCode(kind) != 0)
        return {{MasterKindPCode(kind), MasterKindName(kind)}};
    QList<TIjiKubunItem> items;
    QSqlQuery q(db);
    // Sorting by code and then ID puts duplicate codes next to each other, with the lowest-ID row
    // first.
    if (!q.exec(QStringLiteral("SELECT Ｐコード, 医事名称 FROM Ｐコード "
                               "WHERE Ｐコード NOT IN (2100, 2200, 2300) ORDER BY Ｐコード, ID")))
        return items;
    while (q.next()) {
        const std::optional<qint64> code = StrictInteger(q.value(0));
        // Rows whose code is not a whole number within 0-9999 are skipped rather than offered.
        if (!code || *code < 0 || *code > 9999)
            continue;
        // For a duplicated code, only the first row (lowest ID) is kept along with its name.
        if (!items.isEmpty() && items.last().Code == int(*code))
            continue;
        items << TIjiKubunItem{int(*code), q.value(1).toString()};
    }
    // If RowsEnded reports that the read did not finish, the partial list is dropped and an empty
    // list is returned.
    if (!RowsEnded(q))
        items.clear();
    return items;
}

// Matches a prefix of the decimal code text and takes the first hit in list order. For example,
// with codes 1100, 1200 and 2400, typing "12" gives index 1.
int TMasterItemEditor::CompleteIndex(const QList<TIjiKubunItem> &items, const QString &typed)
{
    if (typed.isEmpty())
        return -1;
    for (int i = 0; i < items.size(); ++i)
        if (QString::number(items.at(i).Code).startsWith(typed))
            return i;
    return -1;
}

std::optional<double> TMasterItemEditor::ParseAmount(const QString &text)
{
    // This accepts "12", "12.", "12.5" and ".5", but nothing with a sign, an exponent or spaces
    // inside.
    static const QRegularExpression plain(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    // Commas must split the integer part into groups of exactly three: "1,234.5" passes and
    // "12,34" does not.
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch() && !grouped.match(t).hasMatch())
        return std::nullopt;
    QString digits = t;
    digits.remove(QLatin1Char(','));
    // With the commas removed, "1,234.50" reads as 1234.5.
    const double v = digits.toDouble();
    // The column holds a currency value: four decimals, below 10^11.
    if (!std::isfinite(v) || v >= 1.0e11)
        return std::nullopt;
    return v;
}

QString TMasterItemEditor::FormatTensu(const QString &keisan, const QString &amount)
{
    // 計算区分 1 is shown with no decimals and any other code with two. An amount of "1234.56" becomes
    // "1,235" for 1 and "1,234.56" for 4.
    const std::optional<qint64> k = DigitsValue(keisan.trimmed(), 1);
    const std::optional<double> v = ParseAmount(amount);
    // An empty or unreadable 計算区分 field also gives an empty amount text.
    if (!k || !v)
        return QString();
    return GroupedAmount(*v, *k == 1 ? 0 : 2);
}

QString TMasterItemEditor::TensuCaption(int keisan)
{
    // Codes 0, 1 and any value outside 2-4 all fall back to 点数.
    switch (keisan) {
    case 2: return QStringLiteral("割増");
    case 3: return QStringLiteral("金額");
    case 4: return QStringLiteral("薬価");
    default: return QStringLiteral("点数");
    }
}

QString TMasterItemEditor::CodeRangeText()
{
    return QStringLiteral("コードは1～%1で入力してください。").arg(MasterIdMax);
}

QString TMasterItemEditor::NameMissingText()
{
    return QStringLiteral("医事名称に入力がありません。");
}

void TMasterItemEditor::StartNew(const QSqlDatabase &db, int kind)
{
    m_kind = kind;
    m_edit = false;
    m_items = IjiKubunList(db, kind);
    // Clears the stored values left over from a previous edit.
    m_keisan = m_siyo = m_meisai = m_tenma = m_sinryo = m_tensu = m_preset = QVariant();
    m_shown = TMasterItemFields();
    // When no category is offered, the category field stays empty and Save will refuse it.
    if (!m_items.isEmpty())
        m_shown.IjiKubun = QString::number(m_items.first().Code);
    const std::optional<qint64> next = NextId(db);
    // With no free ID the field stays empty; Save then asks NextId again and refuses if nothing is
    // free.
    m_shown.Code = next ? QString::number(*next) : QString();
    m_shown.Keisan = m_shown.Siyo = m_shown.Meisai = m_shown.Tenma = m_shown.Sinryo = QStringLiteral("0");
    m_shown.Tensu = QStringLiteral("0");
    m_shown.InitSuryo = QStringLiteral("0");
}

namespace {

// A code field as the editor shows a stored value: NULL as 0, a value
// outside the field's codes as an empty field.
QString codeText(const QVariant &stored, int max)
{
    if (stored.isNull())
        return QStringLiteral("0");
    const std::optional<qint64> v = StrictInteger(stored);
    // A stored 7 in 計算区分 (max 4) shows as an empty field; because Save then sees the typed ""
    // equal to the shown "", it writes the 7 back.
    return v && *v >= 0 && *v <= max ? QString::number(*v) : QString();
}

} // namespace

// On failure this returns false, but m_kind, m_edit and m_items have already been replaced.
bool TMasterItemEditor::StartEdit(const QSqlDatabase &db, qint64 id, int kind)
{
    m_kind = kind;
    m_edit = true;
    m_items = IjiKubunList(db, kind);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ID, Ｐコード, 薬剤名, 計算区分, 使用区分, 明細区分, 点麻区分, 診療日数, "
                             "点数・薬価, 単位, プリセット FROM T_薬剤 WHERE ID = ? LIMIT 1"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    // The raw stored values are kept for keep so that Save can write back any field left
    // untouched.
    m_keisan = q.value(3);
    m_siyo = q.value(4);
    m_meisai = q.value(5);
    m_tenma = q.value(6);
    m_sinryo = q.value(7);
    m_tensu = q.value(8);
    m_preset = q.value(10);
    m_shown = TMasterItemFields();
    m_shown.Code = QString::number(id);
    const std::optional<qint64> pcode = StrictInteger(q.value(1));
    // A Ｐコード that is not a whole number is shown as its stored text.
    m_shown.IjiKubun = pcode ? QString::number(*pcode) : q.value(1).toString();
    m_shown.Name = q.value(2).toString();
    m_shown.Keisan = codeText(m_keisan, CodeFieldMax(cfKeisan));
    m_shown.Siyo = codeText(m_siyo, CodeFieldMax(cfSiyo));
    m_shown.Meisai = codeText(m_meisai, CodeFieldMax(cfMeisai));
    m_shown.Tenma = codeText(m_tenma, CodeFieldMax(cfTenma));
    m_shown.Sinryo = codeText(m_sinryo, CodeFieldMax(cfSinryo));
    const std::optional<double> tensu = StrictNumber(m_tensu);
    // The amount is formatted by the shown 計算区分. If that field is empty (a stored code outside
    // 0-4) or the stored amount is not a number, the amount shows as empty.
    m_shown.Tensu = FormatTensu(m_shown.Keisan, tensu ? PlainNumber(*tensu) : QString());
    m_shown.Tani = q.value(9).toString();
    const std::optional<double> preset = StrictNumber(m_preset);
    // The quantity is shown truncated toward zero: a stored 2.7 shows as "2" and is saved back as
    // 2.7 if left unchanged.
    m_shown.InitSuryo = preset ? QString::number(qint64(std::trunc(*preset))) : QStringLiteral("0");
    return true;
}

// Only during an edit, and only when the typed text equals the shown text exactly (with no
// trimming), is the stored value returned; otherwise the freshly read value is used.
QVariant TMasterItemEditor::keep(const QString &typed, const QString &shown, const QVariant &stored,
                                 const QVariant &value) const
{
    return m_edit && typed == shown ? stored : value;
}

// Checks that need no database come first. The category check, the ID choice, the existence check
// and the write then share one transaction, and any refusal returns before the commit.
StepResult TMasterItemEditor::Save(const QSqlDatabase &db, const TMasterItemFields &f, bool overwrite, qint64 *savedId)
{
    // Only the emptiness test trims the name; the name is written untrimmed.
    if (f.Name.trimmed().isEmpty())
        return StepResult::refused(NameMissingText());
    // Both the name and the unit are checked; the caption is a UTF-8 literal turned into text for
    // the message.
    for (const auto &[text, caption] : {std::pair{f.Name, "医事名称"}, std::pair{f.Tani, "単位"}}) {
        const qsizetype at = ControlCharacterAt(text);
        if (at >= 0)
            return StepResult::refused(QStringLiteral("%1に使えない文字（%2）があります。")
                                           .arg(QString::fromUtf8(caption), ControlCharacterName(text.at(at))));
    }
    const QString pcodeText = f.IjiKubun.trimmed();
    if (pcodeText.isEmpty())
        return StepResult::refused(QStringLiteral("医事区分に入力がありません。"));
    const std::optional<qint64> pcode = DigitsValue(pcodeText, 9);
    if (!pcode)
        return StepResult::refused(QStringLiteral("医事区分は数字で入力してください。"));

    // The code of an edited item is fixed; it may lie outside the range
    // (an older file's), so that such an item can still be changed.
    std::optional<qint64> typedId;
    // An edit always keeps the ID it was opened with and ignores f.Code.
    if (m_edit) {
        typedId = m_shown.Code.toLongLong();
    } else if (!f.Code.trimmed().isEmpty()) {
        typedId = DigitsValue(f.Code.trimmed(), 9);
        if (!typedId)
            return StepResult::refused(QStringLiteral("コードは数字で入力してください。"));
        if (*typedId < 1 || *typedId > MasterIdMax)
            return StepResult::refused(CodeRangeText());
    }
    // An empty amount saves 0.0, unless an edit shows an empty amount and the stored value is
    // kept.
    QVariant tensu = 0.0;
    if (!f.Tensu.trimmed().isEmpty()) {
        const std::optional<double> v = ParseAmount(f.Tensu);
        if (!v)
            return StepResult::refused(QStringLiteral("点数・薬価は数値で入力してください。"));
        // Rounds to four decimals, so 12.345678 becomes 12.3457.
        tensu = std::round(*v * 10000.0) / 10000.0;
    }
    QVariant preset = 0;
    if (!f.InitSuryo.trimmed().isEmpty()) {
        const std::optional<qint64> v = DigitsValue(f.InitSuryo.trimmed(), 9);
        if (!v)
            return StepResult::refused(QStringLiteral("初期数量は数字で入力してください。"));
        preset = *v;
    }
    // A code that does not read or exceeds the field's max becomes 0; for example, "7" typed into
    // 計算区分 saves 0.
    auto code = [](const QString &text, int max) -> QVariant {
        const std::optional<qint64> v = DigitsValue(text.trimmed(), 1);
        return v && *v <= max ? *v : 0;
    };

    TWriteTransaction tx(db);
    if (!tx.isOpen())
        return StepResult::refused(tx.lastError());
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM Ｐコード WHERE Ｐコード = ?"));
        q.addBindValue(*pcode);
        if (!q.exec() || !q.next())
            return StepResult::refused(DatabaseErrorText(q.lastError()));
        // The category must have a row in the Ｐコード table, even for the three drug kinds with their
        // fixed codes.
        if (q.value(0).toInt() == 0)
            return StepResult::refused(QStringLiteral("医事区分 %1 は登録されていません。\n%2 で登録してください。")
                                           .arg(*pcode)
                                           .arg(IjiKubunRegisteredAt()));
    }
    // The free ID is looked up inside the transaction, so the choice and the insert see the same
    // table.
    const std::optional<qint64> next = typedId ? typedId : NextId(db);
    if (!next)
        return StepResult::refused(QStringLiteral("空いているコードがありません。コードを入力してください。"));
    const qint64 id = *next;
    bool exists = false;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 薬剤名 FROM T_薬剤 WHERE ID = ? LIMIT 1"));
        q.addBindValue(id);
        if (!q.exec())
            return StepResult::refused(DatabaseErrorText(q.lastError()));
        // A new item landing on a taken ID needs a confirmation, and a repeat call with overwrite
        // turns it into an UPDATE. An edit updates without asking.
        if (q.next()) {
            exists = true;
            if (!m_edit && !overwrite)
                return StepResult::confirm(QStringLiteral("コード %1 は『%2』で登録済みです。上書きしますか？")
                                               .arg(id)
                                               .arg(q.value(0).toString()),
                                           true);
        }
    }
    // The order matches the placeholders of both statements, with the ID last for both WHERE and
    // VALUES. An empty unit is bound as a NULL string, and the modification date is today as
    // yyyy-MM-dd.
    const QVariantList values = {
        *pcode,
        f.Name,
        keep(f.Keisan, m_shown.Keisan, m_keisan, code(f.Keisan, CodeFieldMax(cfKeisan))),
        keep(f.Siyo, m_shown.Siyo, m_siyo, code(f.Siyo, CodeFieldMax(cfSiyo))),
        keep(f.Meisai, m_shown.Meisai, m_meisai, code(f.Meisai, CodeFieldMax(cfMeisai))),
        keep(f.Tenma, m_shown.Tenma, m_tenma, code(f.Tenma, CodeFieldMax(cfTenma))),
        keep(f.Sinryo, m_shown.Sinryo, m_sinryo, code(f.Sinryo, CodeFieldMax(cfSinryo))),
        keep(f.Tensu, m_shown.Tensu, m_tensu, tensu),
        f.Tani.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(f.Tani),
        keep(f.InitSuryo, m_shown.InitSuryo, m_preset, preset),
        Clock::today().toString(QStringLiteral("yyyy-MM-dd")),
        id,
    };
    QSqlQuery q(db);
    // An edited row that no longer exists is inserted again under its ID.
    q.prepare(exists ? QStringLiteral("UPDATE T_薬剤 SET Ｐコード = ?, 薬剤名 = ?, 計算区分 = ?, 使用区分 = ?, "
                                      "明細区分 = ?, 点麻区分 = ?, 診療日数 = ?, 点数・薬価 = ?, 単位 = ?, "
                                      "プリセット = ?, 修正年月日 = ? WHERE ID = ?")
                     : QStringLiteral("INSERT INTO T_薬剤 (Ｐコード, 薬剤名, 計算区分, 使用区分, 明細区分, 点麻区分, "
                                      "診療日数, 点数・薬価, 単位, プリセット, 修正年月日, ID) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return StepResult::refused(DatabaseErrorText(q.lastError()));
    if (!tx.commit())
        return StepResult::refused(tx.lastError());
    // savedId may be null and is set only after a successful commit.
    if (savedId)
        *savedId = id;
    return StepResult::done();
}
