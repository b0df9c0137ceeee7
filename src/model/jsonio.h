#pragma once

// Strict typed reading and checked writing of JSON records. Every reader knows where its value
// stands in the file ("de l'appareil 3 du rack 2") and words the first error in French; the place is
// only turned into text when an error is met, so reading a valid file allocates nothing for it.
// The writer refuses non-finite numbers the same way.

#include "model/enums.h"
#include "model/json.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <limits>
#include <optional>
#include <string_view>

namespace zr::json {

// A place in the file: a pattern such as "de l'appareil %1" with its index (shown from 1) inside a
// parent place, or a fixed text. The root (no pattern, no text, no parent) reads "du projet".
struct Where {
    const char* pattern = nullptr;
    int index = -1;
    const Where* parent = nullptr;
    const QString* text = nullptr;

    QString toString() const; // "" for the root
};

// What a sentence is about: a field of a record, or one element of a list field.
struct Subject {
    std::string_view key;
    const Where* where = nullptr;
    int element = -1;
    const QString* text = nullptr; // a ready-made subject instead

    QString toString() const; // "le champ « units » du rack 2", "l'élément 3 du champ « bayUnits » …"
    Subject elementAt(int index) const { return Subject{key, where, index, text}; }
};

// Checks of one value; each returns false and sets `error` (when still empty) on failure.
bool readText(const Value& v, const Subject& s, QString& out, QString& error);
bool readInteger(const Value& v, const Subject& s, qint64 lo, qint64 hi, qint64& out, QString& error);
bool readReal(const Value& v, const Subject& s, double& out, QString& error);
bool readBool(const Value& v, const Subject& s, bool& out, QString& error);
bool readUuid(const Value& v, const Subject& s, QUuid& out, QString& error);
bool readColour(const Value& v, const Subject& s, quint32& out, QString& error);
bool expectObject(const Value& v, const Subject& s, QString& error);
bool expectArray(const Value& v, const Subject& s, QString& error);
bool refuse(QString& error, const QString& message);

template <class E>
bool readEnum(const Value& v, const Subject& s, E& out, QString& error) {
    if (!v.isString()) {
        QString ignored;
        return readText(v, s, ignored, error);
    }
    const QString name = v.toString();
    if (const auto e = enumFromName<E>(name)) {
        out = *e;
        return true;
    }
    return refuse(error, QStringLiteral("%1 contient « %2 », qui n'est pas une valeur connue")
                             .arg(s.toString(), name.left(40)));
}

// Element readers for lists: (value, index, subject, out, error).
inline bool textElement(const Value& v, int, const Subject& s, QString& out, QString& e) {
    return readText(v, s, out, e);
}
inline bool uuidElement(const Value& v, int, const Subject& s, QUuid& out, QString& e) {
    return readUuid(v, s, out, e);
}
inline bool realElement(const Value& v, int, const Subject& s, double& out, QString& e) {
    return readReal(v, s, out, e);
}
template <class E>
bool enumElement(const Value& v, int, const Subject& s, E& out, QString& e) {
    return readEnum(v, s, out, e);
}
inline auto integerElement(qint64 lo, qint64 hi) {
    return [lo, hi](const Value& v, int, const Subject& s, int& out, QString& e) {
        qint64 n = 0;
        if (!readInteger(v, s, lo, hi, n, e)) return false;
        out = int(n);
        return true;
    };
}
// Records in a list, each at its own place "pattern index" inside `parent`:
// record(object, where, out, error).
template <class T, class F>
auto recordElement(const char* pattern, const Where& parent, F record) {
    return [pattern, &parent, record](const Value& v, int index, const Subject& s, T& out, QString& e) {
        if (!expectObject(v, s, e)) return false;
        const Where where{pattern, index, &parent};
        return record(v, where, out, e);
    };
}

class Reader {
public:
    Reader(const Value& object, const Where& where, QString& error)
        : m_object(object), m_where(where), m_error(error) {}

    bool ok() const { return m_error.isEmpty(); }
    const Where& where() const { return m_where; }
    Subject subject(std::string_view key) const { return Subject{key, &m_where}; }

    bool text(std::string_view key, QString& out);
    bool optText(std::string_view key, std::optional<QString>& out);
    bool integer(std::string_view key, int& out, qint64 lo = std::numeric_limits<int>::min(),
                 qint64 hi = std::numeric_limits<int>::max());
    bool optInteger(std::string_view key, std::optional<int>& out,
                    qint64 lo = std::numeric_limits<int>::min(), qint64 hi = std::numeric_limits<int>::max());
    bool real(std::string_view key, double& out);
    bool optReal(std::string_view key, std::optional<double>& out);
    bool boolean(std::string_view key, bool& out);
    bool optBoolean(std::string_view key, std::optional<bool>& out);
    bool uuid(std::string_view key, QUuid& out);
    bool optUuid(std::string_view key, std::optional<QUuid>& out);
    bool colour(std::string_view key, quint32& out);
    bool optColour(std::string_view key, std::optional<quint32>& out);

    template <class E>
    bool enumeration(std::string_view key, E& out) {
        const Value v = required(key);
        return ok() && readEnum(v, subject(key), out, m_error);
    }

    template <class T, class F>
    bool list(std::string_view key, QList<T>& out, F&& element) {
        const Value v = required(key);
        return ok() && readList(v, key, out, element);
    }
    template <class T, class F>
    bool optList(std::string_view key, std::optional<QList<T>>& out, F&& element) {
        out.reset();
        const Value v = optional(key);
        if (!ok()) return false;
        if (v.isUndefined()) return true;
        QList<T> list;
        if (!readList(v, key, list, element)) return false;
        out = std::move(list);
        return true;
    }

    // A nested record at its own place: record(object, where, out, error).
    template <class T, class F>
    bool object(std::string_view key, T& out, const Where& where, F&& record) {
        const Value v = required(key);
        return ok() && expectObject(v, subject(key), m_error) && record(v, where, out, m_error);
    }
    template <class T, class F>
    bool optObject(std::string_view key, std::optional<T>& out, const Where& where, F&& record) {
        out.reset();
        const Value v = optional(key);
        if (!ok()) return false;
        if (v.isUndefined()) return true;
        T value{};
        if (!expectObject(v, subject(key), m_error) || !record(v, where, value, m_error)) return false;
        out = std::move(value);
        return true;
    }

    // An optional key's value, undefined when missing or null.
    Value optional(std::string_view key) const;

private:
    Value required(std::string_view key);
    template <class T, class F>
    bool readList(const Value& v, std::string_view key, QList<T>& out, F& element) {
        const Subject s = subject(key);
        if (!expectArray(v, s, m_error)) return false;
        out.clear();
        out.reserve(v.size());
        for (std::uint32_t i = 0; i < v.size(); ++i) {
            T item{};
            if (!element(v.at(i), int(i), s.elementAt(int(i)), item, m_error)) return false;
            out.append(std::move(item));
        }
        return true;
    }

    Value m_object;
    const Where& m_where;
    QString& m_error;
};

// An identifier as a string node, upper case.
std::uint32_t uuidNode(Document& doc, const QUuid& id);

// Builds one record's object in a document.
class Writer {
public:
    Writer(Document& doc, const Where& where, QString& error)
        : m_doc(doc), m_where(where), m_error(error), m_node(doc.object()) {}

    std::uint32_t node() const { return m_node; }
    Document& doc() { return m_doc; }
    const Where& where() const { return m_where; }
    QString& error() { return m_error; }

    void text(std::string_view key, const QString& v) { m_doc.insert(m_node, key, m_doc.string(v)); }
    void integer(std::string_view key, qint64 v) { m_doc.insert(m_node, key, m_doc.integer(v)); }
    void boolean(std::string_view key, bool v) { m_doc.insert(m_node, key, m_doc.boolean(v)); }
    void uuid(std::string_view key, const QUuid& v);
    void real(std::string_view key, double v) {
        m_doc.insert(m_node, key, checkedReal(v, Subject{key, &m_where}));
    }
    template <class E>
    void enumeration(std::string_view key, E v) {
        m_doc.insert(m_node, key, m_doc.ascii(EnumNames<E>::names[static_cast<size_t>(v)]));
    }
    void value(std::string_view key, std::uint32_t node) { m_doc.insert(m_node, key, node); }

    // A real anywhere: refused, with its subject, when not finite.
    std::uint32_t checkedReal(double v, const Subject& s);

private:
    Document& m_doc;
    const Where& m_where;
    QString& m_error;
    std::uint32_t m_node;
};

// Writes a list of records, each at its own place: write(doc, item, where, error) → node.
template <class T, class F>
std::uint32_t writeRecords(Document& doc, const QList<T>& list, const char* pattern, const Where& parent,
                           QString& error, F write) {
    const std::uint32_t array = doc.array();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Where where{pattern, int(i), &parent};
        doc.append(array, write(doc, list[i], where, error));
    }
    return array;
}

} // namespace zr::json
