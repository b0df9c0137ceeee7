#include "model/jsonio.h"

#include "model/coding.h"
#include "model/numbers.h"

#include <cmath>

namespace zr::json {

namespace {

bool fail(QString& error, const QString& message) {
    if (error.isEmpty()) error = message;
    return false;
}

QString typeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("vide (null)");
    case QJsonValue::Bool:
        return QStringLiteral("un booléen");
    case QJsonValue::Double:
        return QStringLiteral("un nombre");
    case QJsonValue::String:
        return QStringLiteral("un texte");
    case QJsonValue::Array:
        return QStringLiteral("une liste");
    case QJsonValue::Object:
        return QStringLiteral("un objet");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("absent");
}

bool wrongType(const QJsonValue& v, const QString& subject, const char* expected, QString& error) {
    return fail(
        error,
        QStringLiteral("%1 n'est pas %2 (c'est %3)").arg(subject, QString::fromUtf8(expected), typeName(v)));
}

} // namespace

QString nested(const QString& part, const QString& parent) {
    return parent.isEmpty() ? part : part + QLatin1Char(' ') + parent;
}

QString fieldSubject(const QString& key, const QString& where) {
    return QStringLiteral("le champ « %1 » %2")
        .arg(key, where.isEmpty() ? QStringLiteral("du projet") : where);
}

QString elementSubject(int index, const QString& fieldSubject) {
    return QStringLiteral("l'élément %1 du %2")
        .arg(index + 1)
        .arg(fieldSubject.mid(3)); // "le champ…" → "du champ…"
}

bool readText(const QJsonValue& v, const QString& subject, QString& out, QString& error) {
    if (!v.isString()) return wrongType(v, subject, "un texte", error);
    out = v.toString();
    return true;
}

bool readInteger(const QJsonValue& v, const QString& subject, qint64 lo, qint64 hi, qint64& out,
                 QString& error) {
    if (!v.isDouble()) return wrongType(v, subject, "un entier", error);
    const auto n = exactInteger(v.toDouble());
    if (!n) return fail(error, QStringLiteral("%1 n'est pas un entier").arg(subject));
    if (*n < lo || *n > hi)
        return fail(error, QStringLiteral("%1 vaut %2, hors des limites admises (de %3 à %4)")
                               .arg(subject)
                               .arg(*n)
                               .arg(lo)
                               .arg(hi));
    out = *n;
    return true;
}

bool readReal(const QJsonValue& v, const QString& subject, double& out, QString& error) {
    if (!v.isDouble()) return wrongType(v, subject, "un nombre", error);
    const double d = v.toDouble();
    if (!std::isfinite(d)) return fail(error, QStringLiteral("%1 n'est pas un nombre fini").arg(subject));
    out = d;
    return true;
}

bool readBool(const QJsonValue& v, const QString& subject, bool& out, QString& error) {
    if (!v.isBool()) return wrongType(v, subject, "un booléen (true ou false)", error);
    out = v.toBool();
    return true;
}

bool readUuid(const QJsonValue& v, const QString& subject, QUuid& out, QString& error) {
    if (!v.isString()) return wrongType(v, subject, "un identifiant", error);
    const QString text = v.toString();
    const auto id = parseUuid(text);
    if (!id)
        return fail(
            error, QStringLiteral("%1 n'est pas un identifiant valide (« %2 »)").arg(subject, text.left(40)));
    out = *id;
    return true;
}

bool readColour(const QJsonValue& v, const QString& subject, quint32& out, QString& error) {
    if (!v.isDouble()) return wrongType(v, subject, "une couleur (un entier de 0 à 4294967295)", error);
    const auto n = exactInteger(v.toDouble());
    if (!n || *n < 0 || *n > 4294967295LL)
        return fail(error,
                    QStringLiteral("%1 n'est pas une couleur (un entier de 0 à 4294967295)").arg(subject));
    out = quint32(*n);
    return true;
}

bool readObject(const QJsonValue& v, const QString& subject, QJsonObject& out, QString& error) {
    if (!v.isObject()) return wrongType(v, subject, "un objet", error);
    out = v.toObject();
    return true;
}

bool readArray(const QJsonValue& v, const QString& subject, QJsonArray& out, QString& error) {
    if (!v.isArray()) return wrongType(v, subject, "une liste", error);
    out = v.toArray();
    return true;
}

const QJsonValue* Reader::required(const char* key) {
    if (!ok()) return nullptr;
    QJsonValue& holder = m_current;
    holder = m_object.value(QLatin1String(key));
    if (holder.isUndefined()) {
        fail(m_error,
             QStringLiteral("il manque le champ « %1 » %2")
                 .arg(QLatin1String(key), m_where.isEmpty() ? QStringLiteral("du projet") : m_where));
        return nullptr;
    }
    if (holder.isNull()) {
        fail(m_error, QStringLiteral("%1 est vide (null) alors qu'il est obligatoire")
                          .arg(fieldSubject(QLatin1String(key), m_where)));
        return nullptr;
    }
    return &holder;
}

std::optional<QJsonValue> Reader::optRaw(const char* key) const {
    if (!ok()) return std::nullopt;
    const QJsonValue v = m_object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return v;
}

#define ZR_REQUIRED(reader)                                                                                  \
    const QJsonValue* v = required(key);                                                                     \
    if (!v) return false;                                                                                    \
    const QString subject = fieldSubject(QLatin1String(key), m_where);

bool Reader::text(const char* key, QString& out) {
    ZR_REQUIRED(readText)
    return readText(*v, subject, out, m_error);
}

bool Reader::integer(const char* key, int& out, qint64 lo, qint64 hi) {
    ZR_REQUIRED(readInteger)
    qint64 n = 0;
    if (!readInteger(*v, subject, lo, hi, n, m_error)) return false;
    out = int(n);
    return true;
}

bool Reader::real(const char* key, double& out) {
    ZR_REQUIRED(readReal)
    return readReal(*v, subject, out, m_error);
}

bool Reader::boolean(const char* key, bool& out) {
    ZR_REQUIRED(readBool)
    return readBool(*v, subject, out, m_error);
}

bool Reader::uuid(const char* key, QUuid& out) {
    ZR_REQUIRED(readUuid)
    return readUuid(*v, subject, out, m_error);
}

bool Reader::colour(const char* key, quint32& out) {
    ZR_REQUIRED(readColour)
    return readColour(*v, subject, out, m_error);
}

#undef ZR_REQUIRED

// An optional field: missing or null leaves it absent; otherwise the value must pass `read`.
template <class T, class F>
static bool readOptional(const Reader& r, QString& error, const char* key, const QString& where,
                         std::optional<T>& out, F&& read) {
    out.reset();
    const auto v = r.optRaw(key);
    if (!r.ok()) return false;
    if (!v) return true;
    T value{};
    if (!read(*v, fieldSubject(QLatin1String(key), where), value, error)) return false;
    out = value;
    return true;
}

bool Reader::optText(const char* key, std::optional<QString>& out) {
    return readOptional(*this, m_error, key, m_where, out, readText);
}

bool Reader::optInteger(const char* key, std::optional<int>& out, qint64 lo, qint64 hi) {
    return readOptional(*this, m_error, key, m_where, out,
                        [lo, hi](const QJsonValue& v, const QString& s, int& o, QString& e) {
                            qint64 n = 0;
                            if (!readInteger(v, s, lo, hi, n, e)) return false;
                            o = int(n);
                            return true;
                        });
}

bool Reader::optReal(const char* key, std::optional<double>& out) {
    return readOptional(*this, m_error, key, m_where, out, readReal);
}

bool Reader::optBoolean(const char* key, std::optional<bool>& out) {
    return readOptional(*this, m_error, key, m_where, out, readBool);
}

bool Reader::optUuid(const char* key, std::optional<QUuid>& out) {
    return readOptional(*this, m_error, key, m_where, out, readUuid);
}

bool Reader::optColour(const char* key, std::optional<quint32>& out) {
    return readOptional(*this, m_error, key, m_where, out, readColour);
}

void Writer::uuid(const char* key, const QUuid& v) {
    m_object.insert(QLatin1String(key), uuidText(v));
}

QJsonValue Writer::checkedReal(double v, const QString& subject) {
    if (!std::isfinite(v)) {
        fail(m_error, QStringLiteral("%1 n'est pas un nombre fini").arg(subject));
        return QJsonValue(0);
    }
    return QJsonValue(v);
}

void Writer::real(const char* key, double v) {
    m_object.insert(QLatin1String(key), checkedReal(v, fieldSubject(QLatin1String(key), m_where)));
}

} // namespace zr::json
