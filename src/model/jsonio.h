#pragma once

// Strict typed reading and checked writing of JSON objects. Every reader knows where its value
// stands in the file ("du rack 2", "de l'appareil 3 du rack 2") and words the first error in French;
// later reads after an error do nothing. The writer refuses non-finite numbers the same way.

#include "model/enums.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <limits>
#include <optional>

namespace zr::json {

// "de l'appareil 3" inside "du rack 2" gives "de l'appareil 3 du rack 2".
QString nested(const QString& part, const QString& parent);

// The subject of a sentence about a field: « le champ « units » du rack 2 ».
QString fieldSubject(const QString& key, const QString& where);

// Checks of one value; `subject` names it ("le champ « units » du rack 2", "l'élément 3 du …").
// Each returns false and sets `error` (when still empty) on failure.
bool readText(const QJsonValue& v, const QString& subject, QString& out, QString& error);
bool readInteger(const QJsonValue& v, const QString& subject, qint64 lo, qint64 hi, qint64& out,
                 QString& error);
bool readReal(const QJsonValue& v, const QString& subject, double& out, QString& error);
bool readBool(const QJsonValue& v, const QString& subject, bool& out, QString& error);
bool readUuid(const QJsonValue& v, const QString& subject, QUuid& out, QString& error);
bool readColour(const QJsonValue& v, const QString& subject, quint32& out, QString& error);
bool readObject(const QJsonValue& v, const QString& subject, QJsonObject& out, QString& error);
bool readArray(const QJsonValue& v, const QString& subject, QJsonArray& out, QString& error);

template <class E>
bool readEnum(const QJsonValue& v, const QString& subject, E& out, QString& error);

QString elementSubject(int index, const QString& fieldSubject);

class Reader {
public:
    Reader(const QJsonObject& object, QString where, QString& error)
        : m_object(object), m_where(std::move(where)), m_error(error) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString& where() const { return m_where; }
    QString& error() { return m_error; }

    bool text(const char* key, QString& out);
    bool optText(const char* key, std::optional<QString>& out);
    bool integer(const char* key, int& out, qint64 lo = std::numeric_limits<int>::min(),
                 qint64 hi = std::numeric_limits<int>::max());
    bool optInteger(const char* key, std::optional<int>& out, qint64 lo = std::numeric_limits<int>::min(),
                    qint64 hi = std::numeric_limits<int>::max());
    bool real(const char* key, double& out);
    bool optReal(const char* key, std::optional<double>& out);
    bool boolean(const char* key, bool& out);
    bool optBoolean(const char* key, std::optional<bool>& out);
    bool uuid(const char* key, QUuid& out);
    bool optUuid(const char* key, std::optional<QUuid>& out);
    bool colour(const char* key, quint32& out);
    bool optColour(const char* key, std::optional<quint32>& out);

    template <class E>
    bool enumeration(const char* key, E& out) {
        const QJsonValue* v = required(key);
        return v && readEnum(*v, fieldSubject(QLatin1String(key), m_where), out, m_error);
    }

    // A list whose elements are read by `element(value, subject, out, error)`.
    template <class T, class F>
    bool list(const char* key, QList<T>& out, F&& element) {
        const QJsonValue* v = required(key);
        return v && readList(*v, QLatin1String(key), out, element);
    }
    template <class T, class F>
    bool optList(const char* key, std::optional<QList<T>>& out, F&& element) {
        out.reset();
        if (!ok()) return false;
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return true;
        QList<T> list;
        if (!readList(v, QLatin1String(key), list, element)) return false;
        out = std::move(list);
        return true;
    }

    // A nested record read by `record(object, where, out, error)`.
    template <class T, class F>
    bool object(const char* key, T& out, const QString& where, F&& record) {
        const QJsonValue* v = required(key);
        QJsonObject o;
        return v && readObject(*v, fieldSubject(QLatin1String(key), m_where), o, m_error) &&
               record(o, where, out, m_error);
    }
    template <class T, class F>
    bool optObject(const char* key, std::optional<T>& out, const QString& where, F&& record) {
        out.reset();
        if (!ok()) return false;
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return true;
        QJsonObject o;
        T value;
        if (!readObject(v, fieldSubject(QLatin1String(key), m_where), o, m_error) ||
            !record(o, where, value, m_error))
            return false;
        out = std::move(value);
        return true;
    }

    // The raw value of an optional key (nothing when missing or null), for shapes of their own.
    std::optional<QJsonValue> optRaw(const char* key) const;

private:
    const QJsonValue* required(const char* key);
    template <class T, class F>
    bool readList(const QJsonValue& v, const QString& key, QList<T>& out, F& element) {
        const QString subject = fieldSubject(key, m_where);
        QJsonArray array;
        if (!readArray(v, subject, array, m_error)) return false;
        out.clear();
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            T item{};
            if (!element(array.at(i), elementSubject(int(i), subject), item, m_error)) return false;
            out.append(std::move(item));
        }
        return true;
    }

    const QJsonObject& m_object;
    QString m_where;
    QString& m_error;
    QJsonValue m_current;
};

template <class E>
bool readEnum(const QJsonValue& v, const QString& subject, E& out, QString& error) {
    QString name;
    if (!readText(v, subject, name, error)) return false;
    if (const auto e = enumFromName<E>(name)) {
        out = *e;
        return true;
    }
    if (error.isEmpty())
        error =
            QStringLiteral("%1 contient « %2 », qui n'est pas une valeur connue").arg(subject, name.left(40));
    return false;
}

// Element readers for lists of plain values.
inline auto textElement = [](const QJsonValue& v, const QString& s, QString& out, QString& e) {
    return readText(v, s, out, e);
};
inline auto uuidElement = [](const QJsonValue& v, const QString& s, QUuid& out, QString& e) {
    return readUuid(v, s, out, e);
};
inline auto realElement = [](const QJsonValue& v, const QString& s, double& out, QString& e) {
    return readReal(v, s, out, e);
};
template <class E>
auto enumElement() {
    return [](const QJsonValue& v, const QString& s, E& out, QString& e) { return readEnum(v, s, out, e); };
}
inline auto integerElement(qint64 lo, qint64 hi) {
    return [lo, hi](const QJsonValue& v, const QString& s, int& out, QString& e) {
        qint64 n = 0;
        if (!readInteger(v, s, lo, hi, n, e)) return false;
        out = int(n);
        return true;
    };
}

// Writing. A real that is not finite makes the whole encoding fail with a sentence naming it.
class Writer {
public:
    Writer(QString where, QString& error) : m_where(std::move(where)), m_error(error) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString& where() const { return m_where; }
    QString& error() { return m_error; }
    QJsonObject& object() { return m_object; }

    void text(const char* key, const QString& v) { m_object.insert(QLatin1String(key), v); }
    void integer(const char* key, qint64 v) { m_object.insert(QLatin1String(key), v); }
    void boolean(const char* key, bool v) { m_object.insert(QLatin1String(key), v); }
    void uuid(const char* key, const QUuid& v);
    void real(const char* key, double v);
    template <class E>
    void enumeration(const char* key, E v) {
        m_object.insert(QLatin1String(key), enumName(v));
    }
    void value(const char* key, const QJsonValue& v) { m_object.insert(QLatin1String(key), v); }

    // A real inside a list or another shape: the same check, with the element's subject.
    QJsonValue checkedReal(double v, const QString& subject);

private:
    QString m_where;
    QString& m_error;
    QJsonObject m_object;
};

} // namespace zr::json
