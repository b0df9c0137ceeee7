/*
 * Turns JSON values into typed C++ values, wording in French the first thing that does not fit,
 * and builds the identifier and real-number nodes used when writing. The free read functions check
 * one value against a subject; Reader looks a key up in its object, then hands the value and its
 * subject to one of them. Failures meet in one shared error string: while it is empty reading goes
 * on, and once it is set Reader's typed field readers return false. Places and subjects become
 * text only while a message is being built.
 */
#include "model/jsonio.h"

#include "model/coding.h"
#include "model/numbers.h"

#include <cmath>

namespace zr::json {

namespace {

// Worded to follow "c'est" in wrongType's sentence, hence the articles.
QString typeName(const Value& v) {
    switch (v.type()) {
    case Type::null:
        return QStringLiteral("vide (null)");
    case Type::boolean:
        return QStringLiteral("un booléen");
    case Type::number:
        return QStringLiteral("un nombre");
    case Type::string:
        return QStringLiteral("un texte");
    case Type::array:
        return QStringLiteral("une liste");
    case Type::object:
        return QStringLiteral("un objet");
    case Type::undefined:
        break;
    }
    return QStringLiteral("absent");
}

// Returns false, as refuse does, so a check can end with it directly. The three texts go into one
// arg call, which keeps a percent sign inside a field name from being taken for a placeholder.
bool wrongType(const Value& v, const Subject& s, const char* expected, QString& error) {
    return refuse(error, QStringLiteral("%1 n'est pas %2 (c'est %3)")
                             .arg(s.toString(), QString::fromUtf8(expected), typeName(v)));
}

// A null place and a place that reads as empty both name the whole project.
QString placeOrProject(const Where* where) {
    const QString text = where ? where->toString() : QString();
    return text.isEmpty() ? QStringLiteral("du projet") : text;
}

} // namespace

// Keeps the first message: a later failure leaves a non-empty error as it is. The constant false
// lets callers refuse and return in one statement.
bool refuse(QString& error, const QString& message) {
    if (error.isEmpty()) error = message;
    return false;
}

// Goes from the innermost place outwards: index 2 of "de l'appareil %1" inside "du rack 2" gives
// "de l'appareil 3 du rack 2". A level with nothing of its own adds no stray space. A fixed text
// wins over a pattern.
QString Where::toString() const {
    QString own;
    if (text) {
        own = *text;
    } else if (pattern) {
        own = QString::fromUtf8(pattern);
        // A negative index means the pattern has no number to fill in.
        if (index >= 0) own = own.arg(index + 1);
    }
    const QString up = parent ? parent->toString() : QString();
    if (own.isEmpty()) return up;
    return up.isEmpty() ? own : own + QLatin1Char(' ') + up;
}

QString Subject::toString() const {
    if (text) return element >= 0 ? QStringLiteral("l'élément %1 de %2").arg(element + 1).arg(*text) : *text;
    // Left without its article, so that either "le " or "l'élément 3 du " can precede it.
    const QString field =
        QStringLiteral("champ « %1 » %2")
            .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), placeOrProject(where));
    // The number is filled in first: the field text holds a key and could contain a percent sign
    // that the next arg would replace.
    if (element >= 0) return QStringLiteral("l'élément %1 du %2").arg(element + 1).arg(field);
    return QStringLiteral("le ") + field;
}

bool readText(const Value& v, const Subject& s, QString& out, QString& error) {
    if (!v.isString()) return wrongType(v, s, "un texte", error);
    out = v.toString();
    return true;
}

// Both bounds are inclusive. On failure out keeps its value, as in the other read functions here.
bool readInteger(const Value& v, const Subject& s, qint64 lo, qint64 hi, qint64& out, QString& error) {
    if (!v.isNumber()) return wrongType(v, s, "un entier", error);
    const auto n = exactInteger(v.toDouble());
    if (!n) return refuse(error, QStringLiteral("%1 n'est pas un entier").arg(s.toString()));
    if (*n < lo || *n > hi)
        return refuse(error, QStringLiteral("%1 vaut %2, hors des limites admises (de %3 à %4)")
                                 .arg(s.toString())
                                 .arg(*n)
                                 .arg(lo)
                                 .arg(hi));
    out = *n;
    return true;
}

bool readReal(const Value& v, const Subject& s, double& out, QString& error) {
    if (!v.isNumber()) return wrongType(v, s, "un nombre", error);
    out = v.toDouble(); // the parser keeps only finite numbers
    return true;
}

bool readBool(const Value& v, const Subject& s, bool& out, QString& error) {
    if (!v.isBool()) return wrongType(v, s, "un booléen (true ou false)", error);
    out = v.toBool();
    return true;
}

bool readUuid(const Value& v, const Subject& s, QUuid& out, QString& error) {
    if (!v.isString()) return wrongType(v, s, "un identifiant", error);
    const QString text = v.toString();
    const auto id = parseUuid(text);
    if (!id)
        return refuse(
            error,
            QStringLiteral("%1 n'est pas un identifiant valide (« %2 »)").arg(s.toString(), text.left(40)));
    out = *id;
    return true;
}

bool readColour(const Value& v, const Subject& s, quint32& out, QString& error) {
    static const char* what = "une couleur (un entier de 0 à 4294967295)";
    if (!v.isNumber()) return wrongType(v, s, what, error);
    const auto n = exactInteger(v.toDouble());
    // The range is tested on the 64-bit value, before the cast: 4294967296 would otherwise wrap to
    // 0.
    if (!n || *n < 0 || *n > 4294967295LL)
        return refuse(error, QStringLiteral("%1 n'est pas %2").arg(s.toString(), QString::fromUtf8(what)));
    out = quint32(*n);
    return true;
}

bool expectObject(const Value& v, const Subject& s, QString& error) {
    return v.isObject() || wrongType(v, s, "un objet", error);
}

bool expectArray(const Value& v, const Subject& s, QString& error) {
    return v.isArray() || wrongType(v, s, "une liste", error);
}

// A null value is refused but still returned, so callers test ok() before using the result. Once
// an error is set, the lookup is skipped and the value is undefined.
Value Reader::required(std::string_view key) {
    if (!ok()) return {};
    const Value v = m_object[key];
    if (v.isUndefined()) {
        refuse(m_error,
               QStringLiteral("il manque le champ « %1 » %2")
                   .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), placeOrProject(&m_where)));
    } else if (v.isNull()) {
        refuse(m_error,
               QStringLiteral("%1 est vide (null) alors qu'il est obligatoire").arg(subject(key).toString()));
    }
    return v;
}

// Folds null into undefined, so callers have a single case of absence to test. It neither checks
// nor sets the error.
Value Reader::optional(std::string_view key) const {
    const Value v = m_object[key];
    return v.isNull() ? Value() : v;
}

bool Reader::text(std::string_view key, QString& out) {
    const Value v = required(key);
    // ok() covers both an earlier field's failure and a refusal by required just above; either way
    // out is left alone.
    return ok() && readText(v, subject(key), out, m_error);
}

bool Reader::integer(std::string_view key, int& out, qint64 lo, qint64 hi) {
    const Value v = required(key);
    qint64 n = 0;
    if (!ok() || !readInteger(v, subject(key), lo, hi, n, m_error)) return false;
    // The cast loses nothing as long as lo and hi lie within int, as the defaults do.
    out = int(n);
    return true;
}

bool Reader::real(std::string_view key, double& out) {
    const Value v = required(key);
    return ok() && readReal(v, subject(key), out, m_error);
}

bool Reader::boolean(std::string_view key, bool& out) {
    const Value v = required(key);
    return ok() && readBool(v, subject(key), out, m_error);
}

bool Reader::uuid(std::string_view key, QUuid& out) {
    const Value v = required(key);
    return ok() && readUuid(v, subject(key), out, m_error);
}

bool Reader::colour(std::string_view key, quint32& out) {
    const Value v = required(key);
    return ok() && readColour(v, subject(key), out, m_error);
}

// An optional field: missing or null leaves it absent; otherwise the value must pass `read`.
template <class T, class F>
static bool readOptional(const Reader& r, QString& error, std::string_view key, std::optional<T>& out,
                         F&& read) {
    // Reset before anything else, so a failed read also leaves the field absent and not holding an
    // old value.
    out.reset();
    if (!r.ok()) return false;
    const Value v = r.optional(key);
    if (v.isUndefined()) return true;
    // Read into a local, so out is filled only once the value has passed.
    T value{};
    if (!read(v, r.subject(key), value, error)) return false;
    out = std::move(value);
    return true;
}

bool Reader::optText(std::string_view key, std::optional<QString>& out) {
    return readOptional(*this, m_error, key, out, readText);
}

bool Reader::optInteger(std::string_view key, std::optional<int>& out, qint64 lo, qint64 hi) {
    // A lambda is needed here to carry the bounds and narrow the 64-bit result; the other readers
    // already have the expected signature.
    return readOptional(*this, m_error, key, out,
                        [lo, hi](const Value& v, const Subject& s, int& o, QString& e) {
                            qint64 n = 0;
                            if (!readInteger(v, s, lo, hi, n, e)) return false;
                            o = int(n);
                            return true;
                        });
}

bool Reader::optReal(std::string_view key, std::optional<double>& out) {
    return readOptional(*this, m_error, key, out, readReal);
}

bool Reader::optBoolean(std::string_view key, std::optional<bool>& out) {
    return readOptional(*this, m_error, key, out, readBool);
}

bool Reader::optUuid(std::string_view key, std::optional<QUuid>& out) {
    return readOptional(*this, m_error, key, out, readUuid);
}

bool Reader::optColour(std::string_view key, std::optional<quint32>& out) {
    return readOptional(*this, m_error, key, out, readColour);
}

void Writer::uuid(std::string_view key, const QUuid& v) {
    m_doc.insert(m_node, key, uuidNode(m_doc, v));
}

// Writes 16 bytes as 32 digits and 4 dashes, 36 characters in groups of 8-4-4-4-12, without
// braces. The buffer has no terminator, hence the explicit length.
std::uint32_t uuidNode(Document& doc, const QUuid& id) {
    static const char* hex = "0123456789ABCDEF";
    const QByteArray raw = id.toRfc4122();
    char text[36];
    int t = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text[t++] = '-';
        // Made unsigned first: with a signed char, a byte such as 0xAF would shift to a negative
        // index instead of giving A then F.
        const auto b = quint8(raw[i]);
        text[t++] = hex[b >> 4];
        text[t++] = hex[b & 15];
    }
    return doc.ascii(std::string_view(text, 36));
}

// A node is returned even when the number is refused, so the caller can go on inserting; the error
// string is the only sign of failure.
std::uint32_t Writer::checkedReal(double v, const Subject& s) {
    if (!std::isfinite(v)) refuse(m_error, QStringLiteral("%1 n'est pas un nombre fini").arg(s.toString()));
    return m_doc.number(v);
}

} // namespace zr::json
