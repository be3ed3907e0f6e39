#include "core/SqlFunctions.h"
#include "core/StoredDate.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QVariant>

#include <sqlite3.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

QString argText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A text that reads as a number: blanks around it, a sign, digits with an
// optional decimal part and exponent. A text beyond the finite numbers
// (inf, nan, an overflowing exponent) is none.
bool readNumber(const QString &text, double *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d)) {
        if (out)
            *out = d;
        return true;
    }
    return false;
}

bool numberArg(sqlite3_value *v, double *out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        *out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT:
        return readNumber(argText(v), out);
    default:
        return false;
    }
}

void fnIsNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d;
    sqlite3_result_int(ctx, numberArg(argv[0], &d) ? 1 : 0);
}

void fnCInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d;
    if (!numberArg(argv[0], &d)) {
        sqlite3_result_null(ctx);
        return;
    }
    // nearbyint follows the current rounding mode: to nearest, halves to even.
    const double r = std::nearbyint(d);
    // Beyond the whole numbers SQLite holds there is no answer: NULL, never
    // a wrapped or clamped value.
    if (!(r >= -9.2e18 && r <= 9.2e18)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    const int n = std::max(0, sqlite3_value_int(argv[1]));
    resultText(ctx, s.left(n));
}

void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    const int n = std::max(0, sqlite3_value_int(argv[1]));
    resultText(ctx, s.right(n));
}

void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    const int start = std::max(1, sqlite3_value_int(argv[1]));
    const int n = argc > 2 ? std::max(0, sqlite3_value_int(argv[2])) : -1;
    resultText(ctx, s.mid(start - 1, n));
}

// Part of a stored date: 0 year, 1 month, 2 day.
void datePart(sqlite3_context *ctx, sqlite3_value *v, int part)
{
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = ReadStoredDate(argText(v));
    if (!d.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, part == 0 ? d.year() : part == 1 ? d.month() : d.day());
}

void fnYear(sqlite3_context *ctx, int, sqlite3_value **argv) { datePart(ctx, argv[0], 0); }
void fnMonth(sqlite3_context *ctx, int, sqlite3_value **argv) { datePart(ctx, argv[0], 1); }
void fnDay(sqlite3_context *ctx, int, sqlite3_value **argv) { datePart(ctx, argv[0], 2); }

bool truthy(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(v) != 0.0;
    default: {
        double d;
        return readNumber(argText(v), &d) && d != 0.0;
    }
    }
}

void fnIIf(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, truthy(argv[0]) ? argv[1] : argv[2]);
}

void fnKanaFold(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, KanaFold(argText(argv[0])));
}

icu::Collator *newJapaneseCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Collator *c = icu::Collator::createInstance(icu::Locale::getJapanese(), status);
    if (U_FAILURE(status)) {
        delete c;
        return nullptr;
    }
    return c;
}

int compareUtf16(icu::Collator *c, const char16_t *a, int na, const char16_t *b, int nb)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = c->compare(a, na, b, nb, status);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

int collateJapanese(void *arg, int na, const void *a, int nb, const void *b)
{
    auto *c = static_cast<icu::Collator *>(arg);
    const QString sa = QString::fromUtf8(static_cast<const char *>(a), na);
    const QString sb = QString::fromUtf8(static_cast<const char *>(b), nb);
    return compareUtf16(c, reinterpret_cast<const char16_t *>(sa.utf16()), int(sa.size()),
                        reinterpret_cast<const char16_t *>(sb.utf16()), int(sb.size()));
}

void destroyCollator(void *arg)
{
    delete static_cast<icu::Collator *>(arg);
}

// The sort key of a value for ORDER BY: the ICU sort key of a text, made
// once per row instead of converting both texts on every comparison.
// Compared as BLOBs (bytes) the keys keep the order of COLLATE JAPANESE,
// also across kinds of value: NULL and numbers pass unchanged and come
// first as before; texts get the prefix 1 and BLOBs the prefix 2, so that
// a BLOB still sorts after every text.
void fnJapaneseKey(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_BLOB) {
        const int n = sqlite3_value_bytes(v);
        QByteArray out(n + 1, '\x02');
        if (n > 0)
            std::memcpy(out.data() + 1, sqlite3_value_blob(v), size_t(n));
        sqlite3_result_blob(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        return;
    }
    if (type != SQLITE_TEXT) {
        sqlite3_result_value(ctx, v);
        return;
    }
    auto *c = static_cast<icu::Collator *>(sqlite3_user_data(ctx));
    // Read as the collation reads it, so that both see the same characters.
    const QString text = argText(v);
    const auto *chars = reinterpret_cast<const char16_t *>(text.utf16());
    uint8_t stackKey[512];
    stackKey[0] = 1;
    int size = c->getSortKey(chars, int(text.size()), stackKey + 1, int(sizeof stackKey) - 1);
    if (size <= 0) {
        sqlite3_result_error(ctx, "JapaneseKey: no sort key", -1);
        return;
    }
    if (size < int(sizeof stackKey)) {
        sqlite3_result_blob(ctx, stackKey, size + 1, SQLITE_TRANSIENT);
        return;
    }
    QByteArray key(size + 1, '\x01');
    size = c->getSortKey(chars, int(text.size()), reinterpret_cast<uint8_t *>(key.data()) + 1, size);
    sqlite3_result_blob(ctx, key.constData(), size + 1, SQLITE_TRANSIENT);
}

} // namespace

QString KanaFold(const QString &text)
{
    // NFKC joins half-width katakana and their sound marks into full-width
    // ones and turns full-width letters and digits into ASCII.
    QString s = text.normalized(QString::NormalizationForm_KC);
    for (QChar &ch : s) {
        const char16_t u = ch.unicode();
        if (u >= 0x30A1 && u <= 0x30F6)
            ch = QChar(char16_t(u - 0x60)); // katakana -> hiragana
    }
    return s.toCaseFolded();
}

QString EscapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out.append(QLatin1Char('\\'));
        out.append(ch);
    }
    return out;
}

int JapaneseCompare(const QString &a, const QString &b)
{
    static std::unique_ptr<icu::Collator> c(newJapaneseCollator());
    if (!c)
        return QString::compare(a, b);
    return compareUtf16(c.get(), reinterpret_cast<const char16_t *>(a.utf16()), int(a.size()),
                        reinterpret_cast<const char16_t *>(b.utf16()), int(b.size()));
}

bool RegisterSqlFunctions(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) {
        qWarning("SQL functions: no SQLite handle (%s)", v.typeName());
        return false;
    }
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.constData());
    if (!h)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char *name;
        int argc;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    const Fn fns[] = {
        {"IsNumeric", 1, fnIsNumeric}, {"CInt", 1, fnCInt},   {"CLng", 1, fnCInt},
        {"Left", 2, fnLeft},           {"Right", 2, fnRight}, {"Mid", 2, fnMid},
        {"Mid", 3, fnMid},             {"Year", 1, fnYear},   {"Month", 1, fnMonth},
        {"Day", 1, fnDay},             {"IIf", 3, fnIIf},     {"KanaFold", 1, fnKanaFold},
    };
    for (const Fn &f : fns) {
        if (sqlite3_create_function_v2(h, f.name, f.argc, flags, nullptr, f.fn, nullptr, nullptr, nullptr)
            != SQLITE_OK) {
            qWarning("SQL function %s: %s", f.name, sqlite3_errmsg(h));
            return false;
        }
    }
    icu::Collator *c = newJapaneseCollator();
    if (!c)
        return false;
    if (sqlite3_create_collation_v2(h, "JAPANESE", SQLITE_UTF8, c, collateJapanese, destroyCollator)
        != SQLITE_OK) {
        delete c; // not taken over on failure
        return false;
    }
    // Its own collator: the collation's goes when the collation is replaced.
    icu::Collator *k = newJapaneseCollator();
    if (!k)
        return false;
    // The destructor runs also when the registration fails.
    return sqlite3_create_function_v2(h, "JapaneseKey", 1, flags, k, fnJapaneseKey, nullptr, nullptr, destroyCollator)
           == SQLITE_OK;
}

QVariant SqlFirstValue(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}
