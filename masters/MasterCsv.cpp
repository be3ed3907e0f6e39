/*
 * Exports the T_薬剤 table to a CP932 CSV file and imports such a file back. LoadFile and DecodeFile
 * turn the file into text, Read parses it with ParseCsv and converts every value into a Plan, and
 * Write applies the Plan inside one transaction. The column names and kinds come from the table
 * itself through MasterCsvFields. Both directions share fileValue: Export checks each written
 * value with it and records the IDs of rows that would not read back, so the caller can refuse the
 * file. Read stops at the first bad value and sets a refusal message; Write checks category codes
 * against Ｐコード before inserting or updating.
 */
#include "masters/MasterCsv.h"
#include "core/DatabaseError.h"

#include "core/Cp932.h"
#include "core/FileDialogs.h"
#include "core/SafeOpen.h"
#include "core/NumberText.h"
#include "core/SafeWrite.h"
#include "core/StoredDate.h"
#include "core/StrConv.h"
#include "core/TextChecks.h"
#include "core/WriteTransaction.h"
#include "masters/MasterItem.h"
#include "masters/MasterList.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const QString kTable = QStringLiteral("T_薬剤");
const QString kIdColumn = QStringLiteral("ID");

// The text columns that hold dates.
const QStringList kDateColumns = {QStringLiteral("修正年月日"), QStringLiteral("最終使用日")};

// Blanks and control characters that may stand around a value.
bool isBlank(QChar c)
{
    // CR and LF are excluded because they end a record; DEL and every other code below 0x20, tab
    // included, count as blanks and are trimmed around a value.
    return c == QLatin1Char(' ') || (c.unicode() < 0x20 && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
           || c.unicode() == 0x7F;
}

bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// A number in the file: at most 15 significant digits, never an exponent.
QString fileNumber(double value)
{
    // Rounding to 15 significant digits drops binary noise before PlainNumber formats the value:
    // 0.1+0.2, held as 0.30000000000000004, is written as 0.3.
    return PlainNumber(QString::number(value, 'g', 15).toDouble());
}

// The time of day after a stored date, if any ("10:30:00").
QString storedTime(const QString &stored)
{
    // Scanning starts at index 8, and the first space or 'T' after that starts the time, which is
    // trimmed. A date followed by a space and 10:30:00 gives 10:30:00; a value with no separator
    // past index 8 gives an empty string.
    const QString t = stored.trimmed();
    for (int i = 8; i < t.size(); ++i) {
        if (t.at(i) == QLatin1Char(' ') || t.at(i) == QLatin1Char('T'))
            return t.mid(i + 1).trimmed();
    }
    return QString();
}

// A stored value as the file holds it: the text the import reads back and
// whether it is written in quotes.
struct TFileText {
    QString Text;
    bool Quoted = false;
};

// Null numbers become 0, and null or blank text and dates become an empty quoted value. A number
// or date that does not read strictly yields the default: an empty, unquoted field.
TFileText fileText(const TFieldInfo &field, const QVariant &v)
{
    switch (field.Kind) {
    case TFieldKind::Text:
        return {v.isNull() ? QString() : v.toString(), true};
    case TFieldKind::Float:
        if (v.isNull())
            return {QStringLiteral("0")};
        if (const std::optional<double> n = StrictNumber(v))
            return {fileNumber(*n)};
        return {};
    case TFieldKind::Integer:
        if (v.isNull())
            return {QStringLiteral("0")};
        if (const std::optional<qint64> n = StrictInteger(v))
            return {QString::number(*n)};
        return {};
    case TFieldKind::Date: {
        if (v.isNull() || v.toString().trimmed().isEmpty())
            return {QString(), true};
        const QDate d = ReadStoredDate(v);
        if (!d.isValid())
            return {};
        // Dates are written with slashes; the time of day, when present, follows after a single
        // space.
        QString text = d.toString(QStringLiteral("yyyy/MM/dd"));
        const QString time = storedTime(v.toString());
        if (!time.isEmpty())
            text += QLatin1Char(' ') + time;
        return {text, true};
    }
    }
    return {};
}

// A non-null empty text, so that it is stored as '' and not as NULL.
QVariant textValue(const QString &text)
{
    // Only a null string is swapped for an empty non-null one; any other text passes unchanged.
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

QVariant emptyValue(TFieldKind kind)
{
    switch (kind) {
    case TFieldKind::Text:
        return textValue(QString());
    case TFieldKind::Float:
        return QVariant(0.0);
    case TFieldKind::Integer:
        return QVariant(qint64(0));
    case TFieldKind::Date:
        break;
    }
    // Date columns get a null QVariant of string type, which binds as SQL NULL.
    return QVariant(QMetaType(QMetaType::QString));
}

// The range of a whole-number column without a rule: a 32-bit integer.
constexpr double kIntegerMin = -2147483648.0;
constexpr double kIntegerMax = 2147483647.0;

QString rangeText(double min, double max)
{
    return QStringLiteral("%1～%2の範囲にありません").arg(PlainNumber(min), PlainNumber(max));
}

// A number of the file within its column's range (a minus sign is out of
// a range that starts at 0); nothing, with the reason, when it is not.
std::optional<double> numberIn(const QString &value, double min, double max, bool whole, QString *why)
{
    // Checks run in order, and the first one that fails sets *why: not a number, not finite,
    // outside min..max, then not whole. The minus-sign test catches "-0", which compares equal to
    // 0 and would otherwise pass a range that starts at 0.
    const std::optional<double> v = StrictNumber(value);
    if (!v) {
        *why = whole ? QStringLiteral("整数ではありません") : QStringLiteral("数値ではありません");
        return std::nullopt;
    }
    if (!std::isfinite(*v)) {
        *why = QStringLiteral("大きすぎます");
        return std::nullopt;
    }
    if (*v < min || *v > max || (min >= 0 && value.trimmed().startsWith(QLatin1Char('-')))) {
        *why = rangeText(min, max);
        return std::nullopt;
    }
    if (whole && std::floor(*v) != *v) {
        *why = QStringLiteral("整数ではありません");
        return std::nullopt;
    }
    return v;
}

// A value of the file in its column's kind, held to the column's rule (if
// any); nothing, with the reason, when it does not read as one or breaks
// the rule. An empty value is an empty text, 0 or no date.
std::optional<QVariant> fileValue(const TFieldInfo &field, const QString &value, QString *why)
{
    // The rule may be null: text then has no length limit, and numbers fall back to the 32-bit
    // range when whole or to the full double range when not.
    const TMasterColumnRule *rule = MasterColumnRule(field.Name);
    switch (field.Kind) {
    case TFieldKind::Text: {
        const qsizetype at = ControlCharacterAt(value);
        if (at >= 0) {
            *why = QStringLiteral("使えない文字（%1）を含んでいます").arg(ControlCharacterName(value.at(at)));
            return std::nullopt;
        }
        // A MaxLength of 0 or less means no limit; the length counts UTF-16 code units, so a
        // character outside the BMP counts as two.
        if (rule && rule->MaxLength > 0 && value.size() > rule->MaxLength) {
            *why = QStringLiteral("%1文字を超えています").arg(rule->MaxLength);
            return std::nullopt;
        }
        return textValue(value);
    }
    case TFieldKind::Float:
    case TFieldKind::Integer: {
        if (value.isEmpty())
            return emptyValue(field.Kind);
        // A Float column becomes whole when its rule says so, but it is still stored as a double.
        const bool whole = field.Kind == TFieldKind::Integer || (rule && rule->Whole);
        const double min = rule ? rule->Min : whole ? kIntegerMin : -std::numeric_limits<double>::max();
        const double max = rule ? rule->Max : whole ? kIntegerMax : std::numeric_limits<double>::max();
        const std::optional<double> v = numberIn(value, min, max, whole, why);
        if (!v)
            return std::nullopt;
        return field.Kind == TFieldKind::Integer ? QVariant(qint64(*v)) : QVariant(*v);
    }
    case TFieldKind::Date:
        break;
    }
    // Only Date columns reach this point, since every other kind returns inside the switch.
    if (value.isEmpty())
        return emptyValue(field.Kind);
    const QDate d = ReadStoredDate(value);
    if (!d.isValid()) {
        *why = QStringLiteral("日付ではありません");
        return std::nullopt;
    }
    // The stored form uses hyphens, while the export writes slashes, so a round trip changes the
    // separator in each direction.
    QString stored = d.toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = storedTime(value);
    if (!time.isEmpty())
        stored += QLatin1Char(' ') + time;
    return QVariant(stored);
}

// A value as a refusal quotes it: control characters as "?", a long one
// cut short.
QString shownValue(const QString &value)
{
    // The value is cut to 30 UTF-16 units, and a high surrogate left at the cut is dropped so no
    // half character is shown. The ellipsis is added only when the original was longer than 30.
    constexpr qsizetype shown = 30;
    QString text = value.left(shown);
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return value.size() > shown ? text + QStringLiteral("…") : text;
}

// Where a missing category is registered, after a refusal that names it.
QString registerFirst()
{
    return IjiKubunRegisteredAt() + QStringLiteral(" で登録してから取り込んでください。");
}

QString refusal(const QString &detail)
{
    // The detail sits between a fixed first line and a line saying the process stops.
    return QStringLiteral("取り込むファイルに誤りがあります。\n") + detail + QStringLiteral("\n処理を中止します。");
}

} // namespace

QList<TFieldInfo> MasterCsvFields(const QSqlDatabase &db)
{
    QList<TFieldInfo> fields;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(T_薬剤)")))
        return fields;
    while (q.next()) {
        TFieldInfo f;
        f.Name = q.value(1).toString();
        const QString type = q.value(2).toString().toUpper();
        if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CLOB")))
            f.Kind = kDateColumns.contains(f.Name) ? TFieldKind::Date : TFieldKind::Text;
        else if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")))
            f.Kind = TFieldKind::Float;
        else if (type.contains(QLatin1String("DATE")))
            f.Kind = TFieldKind::Date;
        else
            f.Kind = TFieldKind::Integer;
        fields << f;
    }
    // A query that fails or rows that do not end cleanly give an empty list, which Export treats
    // as an unreadable table.
    if (!RowsEnded(q))
        fields.clear();
    return fields;
}

QString CsvQuote(const QString &text)
{
    // Each inner quote is doubled, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Reads records to the end of the text. Each value is quoted or bare, with blanks around it
// dropped; a quoted value may span lines and keeps its inner line ends, and line is counted so
// later errors name the right line. An unclosed quote, or text after a closing quote, returns
// nothing and fills error when it is given.
std::optional<QList<TCsvRecord>> ParseCsv(const QString &text, TCsvParseError *error)
{
    QList<TCsvRecord> records;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    auto fail = [error](int l, int col, const QString &reason) {
        if (error)
            *error = {l, col, reason};
        return std::nullopt;
    };
    // Moves past one line end (CR LF counts once).
    auto skipLineEnd = [&] {
        // A CR LF pair counts as one line end, and a lone CR or LF also counts as one.
        if (text.at(i) == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        ++i;
        ++line;
    };
    while (i < n) {
        TCsvRecord rec;
        rec.Line = line;
        bool endOfRecord = false;
        while (!endOfRecord) {
            const int column = int(rec.Values.size()) + 1;
            while (i < n && isBlank(text.at(i)))
                ++i;
            QString value;
            bool quoted = false;
            if (i < n && text.at(i) == QLatin1Char('"')) {
                quoted = true;
                const int startLine = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text.at(i);
                    if (c == QLatin1Char('"')) {
                        if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                            value += c;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    // Inside quotes a CR followed by LF is counted only at the LF, so each line
                    // end advances line once.
                    if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))))
                        ++line;
                    value += c;
                    ++i;
                }
                if (!closed)
                    return fail(startLine, column, QStringLiteral("引用符（\"）が閉じていません"));
                while (i < n && isBlank(text.at(i)))
                    ++i;
                // After the closing quote and any blanks, only a comma, a line end or the end of
                // the text may follow; "ab"c fails here.
                if (i < n && text.at(i) != QLatin1Char(',') && !isLineEnd(text.at(i)))
                    return fail(line, column, QStringLiteral("引用符（\"）の後に余分な文字があります"));
            } else {
                const qsizetype start = i;
                while (i < n && text.at(i) != QLatin1Char(',') && !isLineEnd(text.at(i)))
                    ++i;
                qsizetype end = i;
                // Trailing blanks of a bare value are trimmed, while blanks inside it are kept.
                while (end > start && isBlank(text.at(end - 1)))
                    --end;
                value = text.mid(start, end - start);
            }
            rec.Values << value;
            rec.Quoted << quoted;
            if (i < n && text.at(i) == QLatin1Char(',')) {
                ++i;
                continue;
            }
            if (i < n)
                skipLineEnd();
            else
                rec.Ended = false;
            endOfRecord = true;
        }
        rec.Written = int(rec.Values.size());
        // An empty unquoted value at the very end of a line is no value.
        if (rec.Values.size() > 1 && !rec.Quoted.last() && rec.Values.last().isEmpty()) {
            rec.Values.removeLast();
            rec.Quoted.removeLast();
        }
        // A blank line gives no record.
        if (rec.Values.size() == 1 && !rec.Quoted.first() && rec.Values.first().isEmpty())
            continue;
        records << rec;
    }
    return records;
}

// Selects every column in table order, sorted by ID and then rowid, and builds the whole CP932
// file in memory. Rows whose values would not read back, and rows that cannot be encoded, are
// still counted but their IDs go to UnreadableIds or BadIds for the caller to judge. A progress
// callback that returns false sets Stopped and returns with no Bytes.
TMasterExport TMasterCsv::Export(const QSqlDatabase &db, const TCsvProgress &progress)
{
    TMasterExport out;
    const QList<TFieldInfo> fields = MasterCsvFields(db);
    if (fields.isEmpty()) {
        out.Error = QStringLiteral("薬剤データの項目を読めませんでした。");
        return out;
    }
    QStringList names, header;
    for (const TFieldInfo &f : fields) {
        names << CsvQuote(f.Name);
        header << CsvQuote(f.Name);
    }
    QSqlQuery count(db);
    int total = 0;
    // The count only sizes the buffer and the progress total; if it fails, total stays 0 and
    // progress reports qMax(total, Rows) instead.
    if (count.exec(QStringLiteral("SELECT COUNT(*) FROM T_薬剤")) && count.next())
        total = count.value(0).toInt();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM T_薬剤 ORDER BY ID, rowid"))) {
        out.Error = DatabaseErrorText(q.lastError());
        return out;
    }
    // With no ID column idIndex equals fields.size(), so every id is 0 and the duplicate test
    // below is skipped.
    const int idIndex = int(std::find_if(fields.begin(), fields.end(),
                                         [](const TFieldInfo &f) { return f.Name == kIdColumn; }) - fields.begin());
    QByteArray bytes = Cp932Encode(header.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
    // The reserve is only an estimate from the row count; the buffer still grows past it when
    // needed.
    bytes.reserve(qsizetype(total) * 120 + bytes.size());
    QStringList values;
    QSet<qint64> seenIds;
    while (q.next()) {
        values.clear();
        const qint64 id = idIndex < fields.size() ? StrictInteger(q.value(idIndex)).value_or(0) : 0;
        // Each value is held to the import's own rules, so that what is
        // written reads back; a row that would not (a name with a line
        // break from an older version, an ID given twice) is listed.
        bool unreadable = false;
        for (int c = 0; c < fields.size(); ++c) {
            const TFieldInfo &field = fields.at(c);
            const TFileText t = fileText(field, q.value(c));
            values << (t.Quoted ? CsvQuote(t.Text) : t.Text);
            QString why;
            // The check uses the unquoted text, as the import sees a value after parsing; an empty
            // ID also marks the row.
            if (!unreadable && (!fileValue(field, t.Text, &why) || (c == idIndex && t.Text.isEmpty())))
                unreadable = true;
        }
        // The first row with a given ID passes this test, and each later row with the same ID is
        // listed.
        if (idIndex < fields.size() && !values.at(idIndex).isEmpty()) {
            if (seenIds.contains(id))
                unreadable = true;
            seenIds.insert(id);
        }
        if (unreadable)
            out.UnreadableIds << id;
        const QString line = values.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        // A line with any character CP932 cannot hold is left out of the bytes, and its ID is
        // recorded instead.
        if (const std::optional<QByteArray> encoded = Cp932EncodeStrict(line))
            bytes += *encoded;
        else
            out.BadIds << id;
        ++out.Rows;
        if (progress && !progress(out.Rows, qMax(total, out.Rows))) {
            out.Stopped = true;
            return out;
        }
    }
    // An error after the loop tells a failed read apart from the normal end of the rows.
    if (q.lastError().isValid()) {
        out.Error = DatabaseErrorText(q.lastError());
        return out;
    }
    out.Bytes = bytes;
    return out;
}

namespace {

QString idList(const QList<qint64> &ids)
{
    QStringList list;
    for (qint64 id : ids)
        list << QString::number(id);
    return list.join(QStringLiteral(", "));
}

} // namespace

QString TMasterCsv::UnencodableText(const QList<qint64> &ids)
{
    return QStringLiteral("CSVファイル（Shift-JIS）に書けない文字を含む薬剤があります。\n"
                          "ID：")
           + idList(ids) + QStringLiteral("\n名称を直してから出力してください。");
}

QString TMasterCsv::UnreadableText(const QList<qint64> &ids)
{
    return QStringLiteral("取り込みで読み戻せない値（改行などの制御文字、長すぎる名称、範囲外の数値、重複したID）を含む薬剤があります。\n"
                          "ID：")
           + idList(ids) + QStringLiteral("\n修正登録で直してから出力してください。");
}

// The failure is turned into text only when error is non-null.
bool TMasterCsv::SaveFile(const QString &path, const QByteArray &bytes, QString *error)
{
    SafeWrite::Failure failure;
    if (SafeWrite::writeFile(path, bytes, {}, &failure))
        return true;
    if (error)
        *error = SafeWrite::reasonText(failure);
    return false;
}

QString TMasterCsv::RefusalText(const TMasterExport &out)
{
    QStringList parts;
    if (!out.BadIds.isEmpty())
        parts << UnencodableText(out.BadIds);
    if (!out.UnreadableIds.isEmpty())
        parts << UnreadableText(out.UnreadableIds);
    // Empty when both lists are empty; otherwise one or two paragraphs, separated by a blank line.
    return parts.join(QStringLiteral("\n\n"));
}

std::optional<QByteArray> TMasterCsv::LoadFile(const QString &path, QString *error, qint64 limit)
{
    // error is written without a null check, so callers must pass one; a failure other than the
    // two named ones reports the system error text for read.error.
    const SafeOpen::Read read = SafeOpen::readFile(path, limit);
    if (read.ok())
        return read.bytes;
    const QString shown = QDir::toNativeSeparators(path);
    switch (read.fault) {
    case SafeOpen::Read::Fault::NotPlainFile:
        *error = QStringLiteral("ファイルを開けませんでした。\n") + shown + QLatin1Char('\n') + SafeOpen::notPlainFileHint();
        break;
    case SafeOpen::Read::Fault::TooLarge:
        *error = QStringLiteral("ファイルが大きすぎるため取り込めません。\n") + shown
            + QStringLiteral("\n取り込めるのは") + FileDialogs::sizeText(limit) + QStringLiteral("までのファイルです。");
        break;
    default:
        *error = QStringLiteral("ファイルを開けませんでした。\n") + shown + QLatin1Char('\n')
            + QString::fromLocal8Bit(std::strerror(read.error));
        break;
    }
    return std::nullopt;
}

std::optional<QString> TMasterCsv::DecodeFile(const QByteArray &bytes, int *badLine)
{
    const auto lineOf = [&bytes](qsizetype offset) {
        const QByteArray head = bytes.left(offset);
        return int(head.count('\n') > 0 ? head.count('\n') : head.count('\r')) + 1;
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes.mid(3));
        if (decoder.hasError()) {
            // The line of the first sequence that does not decode.
            int line = 1;
            // Finds the first LF-separated piece that decodes to a replacement character it did
            // not already hold as that character's own UTF-8 bytes, so a genuine U+FFFD in the
            // file is not blamed.
            for (const QByteArray &piece : bytes.mid(3).split('\n')) {
                if (QString::fromUtf8(piece).contains(QChar::ReplacementCharacter) && !piece.contains("\xEF\xBF\xBD"))
                    break;
                ++line;
            }
            if (badLine)
                *badLine = line;
            return std::nullopt;
        }
        return text;
    }
    qsizetype bad = -1;
    // Without the UTF-8 mark the whole file must decode strictly as CP932; bad is the offset of
    // the first byte that does not.
    std::optional<QString> text = Cp932DecodeStrict(bytes, &bad);
    if (!text && badLine)
        *badLine = lineOf(bad);
    return text;
}

// Decodes, parses, maps the header and converts each data row, stopping at the first problem with
// plan.Error set. On success each entry of Rows holds one value per known column in header order,
// matching Present, with Ids and Lines kept in step.
TMasterCsv::Plan TMasterCsv::Read(const QByteArray &bytes, const QList<TFieldInfo> &fields, const TCsvProgress &progress)
{
    Plan plan;
    plan.Fields = fields;
    int badLine = 0;
    const std::optional<QString> text = DecodeFile(bytes, &badLine);
    if (!text) {
        // A file with the mark of UTF-8 at its start is read as UTF-8.
        const QString encoding = bytes.startsWith("\xEF\xBB\xBF") ? QStringLiteral("UTF-8") : QStringLiteral("Shift-JIS");
        plan.Error = refusal(QStringLiteral("%1行目に %2 として読めない文字があります。").arg(badLine).arg(encoding));
        return plan;
    }
    TCsvParseError parseError;
    const std::optional<QList<TCsvRecord>> records = ParseCsv(*text, &parseError);
    if (!records) {
        plan.Error = refusal(QStringLiteral("%1行目 %2列目：%3。").arg(parseError.Line).arg(parseError.Column).arg(parseError.Reason));
        return plan;
    }
    // A file with no records at all is reported as lacking the ID column.
    if (records->isEmpty()) {
        plan.Error = QStringLiteral("項目にIDが含まれていませんでした。処理を中止します。");
        return plan;
    }

    // The header: each column's table field, or -1 for a name the table lacks.
    const TCsvRecord &head = records->first();
    QList<int> columnField;
    int idColumn = -1;
    for (int c = 0; c < head.Values.size(); ++c) {
        const QString &name = head.Values.at(c);
        int field = -1;
        for (int f = 0; f < fields.size(); ++f) {
            if (fields.at(f).Name == name) {
                field = f;
                break;
            }
        }
        // A repeated name that matches a table field is refused, while repeated unknown names are
        // ignored like any unknown name.
        if (field >= 0 && plan.Present.contains(field)) {
            plan.Error = refusal(QStringLiteral("項目「%1」が2度あります。").arg(name));
            return plan;
        }
        if (field >= 0) {
            plan.Present << field;
            if (name == kIdColumn)
                idColumn = c;
        }
        columnField << field;
    }
    if (idColumn < 0) {
        plan.Error = QStringLiteral("項目にIDが含まれていませんでした。処理を中止します。");
        return plan;
    }
    // The count of table fields the header lacks; the caller can ask about it with
    // UnmatchedQuestion before writing.
    plan.Unmatched = int(fields.size() - plan.Present.size());
    for (int c = 0; c < columnField.size(); ++c) {
        const TMasterColumnRule *rule = columnField.at(c) >= 0 ? MasterColumnRule(fields.at(columnField.at(c)).Name) : nullptr;
        if (rule && rule->Category) {
            // Categories holds positions within a row (indexes into Present); CategoryColumns
            // holds the 1-based file columns used in messages.
            plan.Categories << int(plan.Present.indexOf(columnField.at(c)));
            plan.CategoryColumns << c + 1;
        }
    }

    // The export ends every line with a line end: a last line without one
    // that holds fewer values than the header was cut off.
    const TCsvRecord &last = records->last();
    // Checked only when there is at least one data row; a file holding just a header is never
    // treated as cut off.
    if (records->size() > 1 && !last.Ended && last.Written < head.Values.size()) {
        plan.Error = refusal(QStringLiteral("%1行目 %2列目：行が途中で切れています（改行がなく、値が %3 個しかありません）。")
                                 .arg(last.Line).arg(last.Written).arg(last.Written));
        return plan;
    }

    const int total = int(records->size()) - 1;
    QHash<qint64, int> idLines;
    plan.Rows.reserve(total);
    plan.Ids.reserve(total);
    plan.Lines.reserve(total);
    for (int r = 1; r < records->size(); ++r) {
        const TCsvRecord &rec = records->at(r);
        // A short row would leave columns of its item empty (a price of 0,
        // no name): the file is refused rather than guessed at.
        if (rec.Written < head.Values.size()) {
            plan.Error = refusal(QStringLiteral("%1行目：値が %2 個しかありません（項目行は %3 個です）。")
                                     .arg(rec.Line).arg(rec.Written).arg(head.Values.size()));
            return plan;
        }
        // Values past the header are allowed only when empty, as trailing commas produce.
        for (int c = int(head.Values.size()); c < rec.Values.size(); ++c) {
            if (!rec.Values.at(c).isEmpty()) {
                plan.Error = refusal(QStringLiteral("%1行目 %2列目：項目行にない値があります。").arg(rec.Line).arg(c + 1));
                return plan;
            }
        }
        QVariantList row;
        row.reserve(plan.Present.size());
        qint64 id = 0;
        for (int c = 0; c < columnField.size(); ++c) {
            const int f = columnField.at(c);
            if (f < 0)
                continue;
            const TFieldInfo &field = fields.at(f);
            // A trailing empty value dropped by ParseCsv leaves Values one shorter than Written,
            // so the last column reads as empty.
            const QString value = c < rec.Values.size() ? rec.Values.at(c) : QString();
            const auto bad = [&](const QString &what) {
                return refusal(QStringLiteral("%1行目 %2列目（%3）の「%4」は%5。")
                                   .arg(rec.Line).arg(c + 1).arg(field.Name, shownValue(value), what));
            };
            if (c == idColumn) {
                QString why;
                // An empty ID is refused; otherwise fileValue applies the ID column's kind and
                // rule, and StrictInteger turns the result into the key.
                const std::optional<qint64> v =
                    value.isEmpty() ? std::nullopt : StrictInteger(fileValue(field, value, &why).value_or(QVariant()));
                if (!v) {
                    plan.Error = bad(QStringLiteral("IDになりません（1～%1の整数にしてください）").arg(MasterIdMax));
                    return plan;
                }
                // The message names the line where the ID first appeared.
                if (idLines.contains(*v)) {
                    plan.Error = refusal(QStringLiteral("%1行目：ID %2 は %3行目と重複しています。")
                                             .arg(rec.Line).arg(*v).arg(idLines.value(*v)));
                    return plan;
                }
                idLines.insert(*v, rec.Line);
                id = *v;
                row << QVariant(*v);
                continue;
            }
            QString why;
            const std::optional<QVariant> v = fileValue(field, value, &why);
            if (!v) {
                plan.Error = bad(why);
                return plan;
            }
            row << *v;
        }
        plan.Rows << row;
        plan.Ids << id;
        plan.Lines << rec.Line;
        // Progress reports data rows done out of all data rows, the header not counted.
        if (progress && !progress(r, total)) {
            plan.Stopped = true;
            return plan;
        }
    }
    return plan;
}

QString TMasterCsv::UnmatchedQuestion(int unmatched)
{
    return QStringLiteral("項目の数が ") + StrConv(QString::number(unmatched), scWide) + QStringLiteral(" 個一致しません\n処理を続行しますか？");
}

bool TMasterCsv::Write(const QSqlDatabase &db, const Plan &plan, bool replaceAll, QString *error)
{
    // Every failure returns false through this helper and never reaches commit.
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!plan.ok())
        return failed(plan.Error);

    // Values of the present columns by field, the others empty.
    QStringList allNames, marks, setNames;
    // The INSERT binds every table field in table order; fields the file lacks take emptyValue
    // below.
    for (const TFieldInfo &f : plan.Fields) {
        allNames << CsvQuote(f.Name);
        marks << QStringLiteral("?");
    }
    QList<int> updated;  // positions in Present of the columns an update sets
    for (int p = 0; p < plan.Present.size(); ++p) {
        const TFieldInfo &f = plan.Fields.at(plan.Present.at(p));
        if (f.Name != kIdColumn) {
            setNames << CsvQuote(f.Name) + QStringLiteral("=?");
            updated << p;
        }
    }
    int idPos = -1;
    for (int p = 0; p < plan.Present.size(); ++p)
        if (plan.Fields.at(plan.Present.at(p)).Name == kIdColumn)
            idPos = p;
    if (idPos < 0)
        return failed(QStringLiteral("項目にIDが含まれていませんでした。処理を中止します。"));

    QList<int> fieldPos(plan.Fields.size(), -1);  // field -> position in Present
    for (int p = 0; p < plan.Present.size(); ++p)
        fieldPos[plan.Present.at(p)] = p;
    // Category columns the file lacks: a new row takes their empty value,
    // which the item editor would take only when it is a category.
    QList<int> absentCategories;
    for (int f = 0; f < plan.Fields.size(); ++f) {
        const TMasterColumnRule *rule = MasterColumnRule(plan.Fields.at(f).Name);
        if (rule && rule->Category && fieldPos.at(f) < 0)
            absentCategories << f;
    }

    TWriteTransaction tx(db);
    if (!tx.isOpen())
        return failed(tx.lastError());

    // The category codes as they stand now, in the transaction.
    QSet<qint64> categories;
    QSqlQuery q(db);
    // Category codes are read only when some category column is involved; stored codes that are
    // not strict integers are ignored.
    if (!plan.Categories.isEmpty() || !absentCategories.isEmpty()) {
        if (!q.exec(QStringLiteral("SELECT DISTINCT Ｐコード FROM Ｐコード")))
            return failed(DatabaseErrorText(q.lastError()));
        while (q.next())
            if (const std::optional<qint64> code = StrictInteger(q.value(0)))
                categories.insert(*code);
        if (QString error; !RowsEnded(q, &error))
            return failed(error);
    }

    QSet<qint64> existing;
    // With replaceAll, existing stays empty, so every row of the plan is inserted.
    if (replaceAll) {
        if (!q.exec(QStringLiteral("DELETE FROM T_薬剤")))
            return failed(DatabaseErrorText(q.lastError()));
    } else {
        if (!q.exec(QStringLiteral("SELECT ID FROM T_薬剤")))
            return failed(DatabaseErrorText(q.lastError()));
        while (q.next())
            if (const std::optional<qint64> id = StrictInteger(q.value(0)))
                existing.insert(*id);
        if (QString error; !RowsEnded(q, &error))
            return failed(error);
    }

    QSqlQuery ins(db);
    if (!ins.prepare(QStringLiteral("INSERT INTO T_薬剤 (") + allNames.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                     + marks.join(QLatin1Char(',')) + QStringLiteral(")")))
        return failed(DatabaseErrorText(ins.lastError()));
    QSqlQuery upd(db);
    if (!setNames.isEmpty()
        && !upd.prepare(QStringLiteral("UPDATE T_薬剤 SET ") + setNames.join(QLatin1Char(',')) + QStringLiteral(" WHERE ID=?")))
        return failed(DatabaseErrorText(upd.lastError()));

    for (int r = 0; r < plan.Rows.size(); ++r) {
        const QVariantList &row = plan.Rows.at(r);
        const qint64 id = plan.Ids.at(r);
        // A row with an unregistered code fails the whole write even after earlier rows have run,
        // since nothing is committed.
        for (int k = 0; k < plan.Categories.size(); ++k) {
            const qint64 code = row.at(plan.Categories.at(k)).toLongLong();
            if (!categories.contains(code))
                return failed(refusal(QStringLiteral("%1行目 %2列目（%3）の「%4」は医事区分に登録されていません。\n%5")
                                          .arg(plan.Lines.value(r))
                                          .arg(plan.CategoryColumns.at(k))
                                          .arg(plan.Fields.at(plan.Present.at(plan.Categories.at(k))).Name)
                                          .arg(code)
                                          .arg(registerFirst())));
        }
        if (existing.contains(id)) {
            // A file holding only the ID column leaves existing rows untouched.
            if (setNames.isEmpty())
                continue;
            for (int i = 0; i < updated.size(); ++i)
                upd.bindValue(i, row.at(updated.at(i)));
            // The ID is bound last to match the WHERE ID=? after the SET values.
            upd.bindValue(int(updated.size()), id);
            if (!upd.exec())
                return failed(DatabaseErrorText(upd.lastError()));
            continue;
        }
        for (const int f : absentCategories) {
            // A new row takes the empty value (0 for a number) in a category column the file
            // lacks, so that value must itself be a registered code.
            const qint64 code = emptyValue(plan.Fields.at(f).Kind).toLongLong();
            if (!categories.contains(code))
                return failed(refusal(QStringLiteral("%1行目（ID %2）：ファイルに「%3」の列がないため、新しい薬剤の%3が %4 になります。"
                                                     "%4 は医事区分に登録されていません。\n%5")
                                          .arg(plan.Lines.value(r))
                                          .arg(id)
                                          .arg(plan.Fields.at(f).Name)
                                          .arg(code)
                                          .arg(registerFirst())));
        }
        for (int f = 0; f < plan.Fields.size(); ++f)
            ins.bindValue(f, fieldPos.at(f) >= 0 ? row.at(fieldPos.at(f)) : emptyValue(plan.Fields.at(f).Kind));
        if (!ins.exec())
            return failed(DatabaseErrorText(ins.lastError()));
        // The new ID joins existing, so a later row with the same ID would be updated rather than
        // inserted again.
        existing.insert(id);
    }
    // Nothing reaches the table before this commit succeeds; a failed commit returns its error.
    if (!tx.commit())
        return failed(tx.lastError());
    return true;
}
