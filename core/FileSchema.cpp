#include "core/FileSchema.h"
#include "core/DataBase1.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace FileSchema {

namespace {

// One word of a statement: its kind and its text, told apart as SQLite
// tells them (names and key words without case, a name in quotes as the
// name, a text as it is written).
struct Token {
    QString key;        // kind and normalised text, compared
    QString shown;      // as written
};
using Tokens = QList<Token>;

// Every character above ASCII counts as part of a name, so a Japanese name such as 患者ID is one
// word.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() > 0x7f;
}

// Only ASCII letters are lowered, as SQLite folds the case of names only in ASCII.
QString asciiLower(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        if (c.unicode() < 0x80)
            c = c.toLower();
    }
    return out;
}

// The words of sql, comments and blanks left out; nothing when the text
// does not read as SQL (a quote left open).
std::optional<Tokens> tokenize(const QString &sql)
{
    // The first character of a key marks the kind: s for a text in single quotes, n for a name or
    // key word, d for a word starting with a digit, p for anything else. Example: "Foo", [FOO] and
    // foo all give nfoo, while 'Foo' gives sFoo.
    Tokens out;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // The newline is left for the next turn, which skips it as a blank.
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            // A block comment left open runs to the end of the text and, unlike an open quote, is
            // not an error.
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql.at(j) == close) {
                    // A doubled quote inside ', " or ` stands for one quote; brackets have no such
                    // escape. Example: 'it''s' gives the key sit's and keeps 'it''s' as shown.
                    if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                        text += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                text += sql.at(j++);
            }
            if (!closed)
                return std::nullopt;
            const QString shown = sql.mid(i, j + 1 - i);
            if (c == QLatin1Char('\''))
                out.append({QLatin1Char('s') + text, shown});
            else
                out.append({QLatin1Char('n') + asciiLower(text), shown});
            i = j + 1;
        } else if (isNameChar(c)) {
            int j = i;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            const QString word = sql.mid(i, j - i);
            // The whole run of name characters is one word, so 10 gives d10, while 3.5 gives d3,
            // p. and d5.
            out.append({(word.at(0).isDigit() ? QLatin1Char('d') : QLatin1Char('n')) + asciiLower(word), word});
            i = j;
        } else {
            // Operators of two characters are one word, as SQLite reads them.
            static const QStringList pairs{QStringLiteral("||"), QStringLiteral("<="), QStringLiteral(">="),
                                           QStringLiteral("=="), QStringLiteral("!="), QStringLiteral("<>"),
                                           QStringLiteral("<<"), QStringLiteral(">>"), QStringLiteral("->")};
            const QString two = sql.mid(i, 2);
            const QString op = pairs.contains(two) ? two : QString(c);
            out.append({QLatin1Char('p') + op, op});
            i += int(op.size());
        }
    }
    return out;
}

bool isWord(const Token &t, const char *word)
{
    // word must be given in lower case; a quoted text 'create' has key screate and does not match.
    return t.key == QLatin1Char('n') + QLatin1String(word);
}

QString shownText(const Tokens &tokens)
{
    // One space goes between words, none before a comma or closing parenthesis, none after an
    // opening one, and none before an opening parenthesis that follows a word: 受給者番号, TEXT, (, 10,
    // ) gives 受給者番号 TEXT(10).
    QString out;
    for (const Token &t : tokens) {
        const bool tight = t.shown == QLatin1String(",") || t.shown == QLatin1String(")")
                           || out.endsWith(QLatin1Char('('));
        if (!out.isEmpty() && !tight && !(t.shown == QLatin1String("(") && !out.endsWith(QLatin1Char(' '))))
            out += QLatin1Char(' ');
        out += t.shown;
    }
    return out;
}

QStringList keys(const Tokens &tokens)
{
    // Definitions are compared by these lists, so two texts match when their words match in order,
    // whatever their blanks, comments, case or quoting.
    QStringList out;
    for (const Token &t : tokens)
        out << t.key;
    return out;
}

// A table's definition: CREATE TABLE name ( item, item, ... ) and nothing
// after; the items are its columns and the constraints of the table.
struct TableText {
    QString name;               // normalised
    QList<Tokens> items;
};

std::optional<TableText> readTable(const Tokens &t)
{
    // The name must be the third word, so CREATE TEMP TABLE, IF NOT EXISTS or a name with a schema
    // before it are not read as tables.
    if (t.size() < 5 || !isWord(t[0], "create") || !isWord(t[1], "table") || !t[2].key.startsWith(QLatin1Char('n'))
        || t[3].key != QLatin1String("p("))
        return std::nullopt;
    TableText table;
    table.name = t[2].key.mid(1);
    Tokens item;
    // depth keeps a comma inside TEXT(10,2) or a CHECK from splitting the item; the closing
    // parenthesis at depth 0 ends the list and is not kept.
    int depth = 0;
    int i = 4;
    for (; i < t.size(); ++i) {
        const QString &k = t[i].key;
        if (k == QLatin1String("p(")) {
            ++depth;
        } else if (k == QLatin1String("p)")) {
            if (depth == 0)
                break;
            --depth;
        } else if (k == QLatin1String("p,") && depth == 0) {
            table.items << item;
            item.clear();
            continue;
        }
        item << t[i];
    }
    if (i != t.size() - 1 || item.isEmpty())
        return std::nullopt;    // no closing parenthesis, or words after it (WITHOUT ROWID, STRICT)
    table.items << item;
    return table;
}

// CREATE [UNIQUE] INDEX name ON table ...: the index's name and table.
bool readIndexHead(const Tokens &t, QString *name, QString *table)
{
    // The words run create, optional unique, index, name, on, table, and at least one word must
    // follow the table; name and table are returned as keys without their kind letter.
    int i = 0;
    if (t.size() < 5 || !isWord(t[i++], "create"))
        return false;
    if (isWord(t[i], "unique"))
        ++i;
    if (!isWord(t[i++], "index") || i + 2 >= t.size())
        return false;
    *name = t[i].key.mid(1);
    if (!isWord(t[i + 1], "on"))
        return false;
    *table = t[i + 2].key.mid(1);
    return true;
}

struct Table {
    QString shownName;
    QList<Tokens> base;         // its columns as the build makes them, in order
    QList<Tokens> added;        // columns a program may add after them
    bool optional = false;      // a table a program adds
};

struct Index {
    QString shownName;
    QList<QStringList> forms;   // the definitions taken
    bool optional = false;
    QString shown;              // the build's definition as written
};

// The work table the print program's insurer report makes.
QStringList futankinStatements()
{
    // These run last among the additions, so their table and both indexes are optional.
    return {
        QStringLiteral("CREATE TABLE TEMP_負担金 (患者ID INTEGER, 診療年月 INTEGER, 保険薬剤一部負担金額 INTEGER, "
                       "保険一部負担金額 INTEGER)"),
        QStringLiteral("CREATE INDEX PrimaryIndex ON TEMP_負担金 (患者ID)"),
        QStringLiteral("CREATE INDEX PrimaryIndex1 ON TEMP_負担金 (診療年月)"),
    };
}

// Files shipped before the patient number index was unique keep it as it
// was when numbers are taken twice in them.
const char *const kPatientIndex = "ix_患者_患者id";

// Keyed by normalised name; the orders keep first appearance for reporting what is missing, and
// firstDifference takes a non-empty error as a failed build.
struct Reference {
    QHash<QString, Table> tables;
    QStringList tableOrder;
    QHash<QString, Index> indexes;
    QStringList indexOrder;
    sqlite3 *db = nullptr;      // the build's schema with every addition, for the engine's own view
    QString error;
    ~Reference() { sqlite3_close(db); }
};

bool run(sqlite3 *db, const QString &sql, QString *error)
{
    // The message of sqlite3_exec is preferred, else the connection's; sqlite3_free does nothing
    // when msg is null.
    char *msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    *error = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_free(msg);
    return false;
}

struct Row {
    QString type, name, table, sql;
    // Tells a NULL sql apart from an empty one, since the text column reads both as an empty
    // string.
    bool sqlNull = false;
};

bool schemaRows(sqlite3 *db, QList<Row> *rows, QString *error)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY rowid", -1, &st, nullptr)
        != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto text = [st](int c) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))); };
        *rows << Row{text(0), text(1), text(2), text(3), sqlite3_column_type(st, 3) == SQLITE_NULL};
    }
    // A step that fails part way keeps the rows already read but returns false with the engine's
    // message.
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

void buildReference(File file, Reference *ref)
{
    const QString resource = file == File::Iryo ? QStringLiteral(":/schema/IryoData.sql")
                                                : QStringLiteral(":/schema/YakuzaiData.sql");
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly)) {
        ref->error = resource;
        return;
    }
    const QString schema = QString::fromUtf8(f.readAll());
    // The schema runs into a fresh in-memory database and is read back from it, so the reference
    // holds the text as SQLite stored it; rows that do not parse as a table or index head are left
    // out.
    if (sqlite3_open_v2(":memory:", &ref->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK
        || !run(ref->db, schema, &ref->error))
        return;
    QList<Row> rows;
    if (!schemaRows(ref->db, &rows, &ref->error))
        return;
    for (const Row &row : rows) {
        const std::optional<Tokens> t = tokenize(row.sql);
        if (!t)
            continue;
        if (row.type == QLatin1String("table")) {
            const std::optional<TableText> table = readTable(*t);
            if (!table)
                continue;
            ref->tables.insert(table->name, {row.name, table->items, {}, false});
            ref->tableOrder << table->name;
        } else if (row.type == QLatin1String("index")) {
            QString name, onTable;
            if (!readIndexHead(*t, &name, &onTable))
                continue;
            ref->indexes.insert(name, {row.name, {keys(*t)}, false, row.sql});
            ref->indexOrder << name;
        }
    }
    if (file == File::Iryo) {
        // What the programs add, each of it there or not.
        for (const QString &sql : TDM1::UpgradeStatements() + printProgramStatements() + futankinStatements()) {
            // Each addition also runs in the in-memory database, so its engine view has every
            // added column, table and index; a failing statement ends the build with its error.
            if (!run(ref->db, sql, &ref->error))
                return;
            const std::optional<Tokens> t = tokenize(sql);
            if (!t || t->isEmpty())
                continue;
            if (isWord(t->at(0), "alter") && t->size() > 5 && isWord(t->at(3), "add") && isWord(t->at(4), "column")) {
                const QString table = t->at(2).key.mid(1);
                // Words 0 to 4 are ALTER TABLE name ADD COLUMN; the rest is the column's
                // definition, kept as one the file may have beyond its base columns.
                ref->tables[table].added << t->mid(5);
            } else if (const std::optional<TableText> table = readTable(*t)) {
                ref->tables.insert(table->name, {QString(t->at(2).shown), table->items, {}, true});
                ref->tableOrder << table->name;
            } else {
                QString name, onTable;
                if (readIndexHead(*t, &name, &onTable)) {
                    ref->indexes.insert(name, {t->at(2).shown, {keys(*t)}, true, sql});
                    ref->indexOrder << name;
                }
            }
        }
        const QString patient = QString::fromUtf8(kPatientIndex);
        if (ref->indexes.contains(patient)) {
            // The second form is the first without the word unique, so CREATE UNIQUE INDEX and
            // CREATE INDEX of this name both match.
            QStringList plain = ref->indexes[patient].forms.first();
            plain.removeAll(QStringLiteral("nunique"));
            ref->indexes[patient].forms << plain;
        }
    }
}

// The engine's own view of a table's columns and of an index, as text rows.
QStringList pragmaRows(sqlite3 *db, const char *sql, const QString &name)
{
    QStringList out;
    sqlite3_stmt *st = nullptr;
    // A statement that cannot be prepared gives the single row ?, and a failed step adds ?;
    // firstDifference counts either as a difference.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return {QStringLiteral("?")};
    const QByteArray bound = name.toUtf8();
    sqlite3_bind_text(st, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            cells << (sqlite3_column_type(st, c) == SQLITE_NULL
                          ? QStringLiteral("<null>")
                          : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
        }
        // Cells are joined by | with NULL written <null>, so two views compare as lists of
        // strings.
        out << cells.join(QLatin1Char('|'));
    }
    if (rc != SQLITE_DONE)
        out << QStringLiteral("?");
    sqlite3_finalize(st);
    return out;
}

// Names compared without case, as SQLite takes them.
const char *const kColumns =
    "SELECT lower(name), lower(type), \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?) ORDER BY 1";
const char *const kIndexColumns =
    "SELECT seqno, cid, lower(name), \"desc\", lower(coll), key FROM pragma_index_xinfo(?) ORDER BY seqno, key";

Difference other(const QString &text, const QString &name)
{
    return {Difference::Kind::Other, text, name};
}

} // namespace

QStringList printProgramStatements()
{
    return {
        QStringLiteral("ALTER TABLE T_月次診療 ADD COLUMN 受給者番号 TEXT(10)"),
        QStringLiteral("ALTER TABLE T_月次診療 ADD COLUMN 負担者番号 TEXT(10)"),
        QStringLiteral("ALTER TABLE T_医療機関マスター ADD COLUMN 病床数 INTEGER"),
    };
}

Difference firstDifference(sqlite3 *db, File file)
{
    // The reference, with its in-memory database, is rebuilt on every call and freed on return.
    Reference ref;
    buildReference(file, &ref);
    if (!ref.error.isEmpty())
        return other(QStringLiteral("このシステムのテーブル定義を読めません：") + ref.error, {});
    QList<Row> rows;
    QString error;
    if (!schemaRows(db, &rows, &error))
        return other(QStringLiteral("テーブル定義を読めません：") + error, {});

    QStringList tablesSeen, indexesSeen;
    for (const Row &row : rows) {
        // A NULL sql gives no words rather than a parse failure; a text that does not parse gives
        // nothing, and such a table or index is reported as not of this system.
        const std::optional<Tokens> t = row.sqlNull ? std::optional<Tokens>(Tokens()) : tokenize(row.sql);
        // A trigger or view is found by its type or by its own text, one word allowed between
        // CREATE and the kind, as in CREATE TEMP VIEW.
        const bool saysTrigger = t && t->size() >= 2 && isWord(t->at(0), "create")
                                 && (isWord(t->at(1), "trigger") || (t->size() >= 3 && isWord(t->at(2), "trigger")));
        const bool saysView = t && t->size() >= 2 && isWord(t->at(0), "create")
                              && (isWord(t->at(1), "view") || (t->size() >= 3 && isWord(t->at(2), "view")));
        if (row.type.compare(QLatin1String("trigger"), Qt::CaseInsensitive) == 0 || saysTrigger)
            return {Difference::Kind::Trigger, QStringLiteral("トリガー ") + row.name + QStringLiteral(" があります．"),
                    row.name};
        if (row.type.compare(QLatin1String("view"), Qt::CaseInsensitive) == 0 || saysView)
            return {Difference::Kind::View, QStringLiteral("ビュー ") + row.name + QStringLiteral(" があります．"),
                    row.name};
        if (row.type == QLatin1String("table")) {
            const std::optional<TableText> text = t ? readTable(*t) : std::nullopt;
            const QString key = text ? text->name : asciiLower(row.name);
            // The table must parse, be known, carry the same name in its text as in its row, and
            // appear only once.
            if (!text || !ref.tables.contains(key) || key != asciiLower(row.name) || tablesSeen.contains(key))
                return other(QStringLiteral("このシステムにないテーブル ") + row.name + QStringLiteral(" があります．"),
                             row.name);
            tablesSeen << key;
            const Table &want = ref.tables[key];
            QList<Tokens> items = text->items;
            // Base columns and table constraints must come first, in order, each matching the
            // build's item word for word; a missing one is named by its first written word.
            for (int i = 0; i < want.base.size(); ++i) {
                const QString column = want.base[i].first().shown;
                if (i >= items.size())
                    return other(QStringLiteral("テーブル ") + row.name + QStringLiteral(" に列 ") + column
                                     + QStringLiteral(" がありません．"),
                                 row.name);
                if (keys(items[i]) != keys(want.base[i]))
                    return other(QStringLiteral("テーブル ") + row.name + QStringLiteral(" の列 ") + column
                                     + QStringLiteral(" の定義がこのシステムのもの（") + shownText(want.base[i])
                                     + QStringLiteral("）と違います：") + shownText(items[i]),
                                 row.name);
            }
            // Later items may come in any order, but each must match an addable column, which is
            // then removed so one addition cannot stand for two items: T_月次診療 with 負担者番号 TEXT(10)
            // after its base columns matches one addition.
            QList<Tokens> addable = want.added;
            for (int i = int(want.base.size()); i < items.size(); ++i) {
                int found = -1;
                for (int a = 0; a < addable.size() && found < 0; ++a) {
                    if (keys(addable[a]) == keys(items[i]))
                        found = a;
                }
                if (found < 0)
                    return other(QStringLiteral("テーブル ") + row.name + QStringLiteral(" に，このシステムにない定義があります：")
                                     + shownText(items[i]),
                                 row.name);
                addable.removeAt(found);
            }
            continue;
        }
        if (row.type == QLatin1String("index")) {
            QString name, onTable;
            // An index row without SQL, as SQLite makes for a UNIQUE or PRIMARY KEY constraint, is
            // reported like any index the build lacks.
            if (row.sqlNull || !t || !readIndexHead(*t, &name, &onTable) || !ref.indexes.contains(name)
                || name != asciiLower(row.name) || indexesSeen.contains(name))
                return other(QStringLiteral("このシステムにない索引 ") + row.name + QStringLiteral(" があります．"),
                             row.name);
            const Index &want = ref.indexes[name];
            if (!want.forms.contains(keys(*t)))
                return other(QStringLiteral("索引 ") + row.name + QStringLiteral(" の定義がこのシステムのもの（")
                                 + want.shown
                                 + QStringLiteral("）と違います：") + shownText(*t),
                             row.name);
            indexesSeen << name;
            continue;
        }
        return other(QStringLiteral("このシステムにない定義 ") + row.name + QStringLiteral("（") + row.type
                         + QStringLiteral("）があります．"),
                     row.name);
    }
    // Missing required tables, then indexes, are reported in the reference's order; optional ones
    // may be absent.
    for (const QString &key : ref.tableOrder) {
        if (!ref.tables[key].optional && !tablesSeen.contains(key))
            return other(QStringLiteral("テーブル ") + ref.tables[key].shownName + QStringLiteral(" がありません．"),
                         ref.tables[key].shownName);
    }
    for (const QString &key : ref.indexOrder) {
        if (!ref.indexes[key].optional && !indexesSeen.contains(key))
            return other(QStringLiteral("索引 ") + ref.indexes[key].shownName + QStringLiteral(" がありません．"),
                         ref.indexes[key].shownName);
    }
    // The engine's own reading of what was compared as text: the same
    // columns (hidden ones too) and the same index keys.
    for (const Row &row : rows) {
        // Only tables and indexes reach this pass; every other row has returned above.
        const bool table = row.type == QLatin1String("table");
        const QStringList mine = pragmaRows(db, table ? kColumns : kIndexColumns, row.name);
        QStringList built = pragmaRows(ref.db, table ? kColumns : kIndexColumns, row.name);
        if (table) {
            // Columns a program adds count only where the file has them.
            QStringList present;
            for (const QString &r : mine)
                present << r.section(QLatin1Char('|'), 0, 0);
            // Built columns the file lacks are dropped by their lowered name, the first cell, so
            // an added column counts only where the file has it, while a file column the build
            // lacks still differs.
            built.erase(std::remove_if(built.begin(), built.end(),
                                       [&present](const QString &r) {
                                           return !present.contains(r.section(QLatin1Char('|'), 0, 0));
                                       }),
                        built.end());
        }
        // A ? in the file's view counts as a difference even when both views failed alike.
        if (mine != built || mine.contains(QStringLiteral("?")))
            return other((table ? QStringLiteral("テーブル ") : QStringLiteral("索引 ")) + row.name
                             + QStringLiteral(" の定義がこのシステムのものと違います．"),
                         row.name);
    }
    // A value-initialized Difference means the file matches.
    return {};
}

} // namespace FileSchema
