#pragma once

// The project file: strict, all-or-nothing reading and a writer that refuses non-finite numbers.

#include "model/model.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <variant>

namespace zr {

// Either a value or one French sentence saying what is wrong and where.
template <class T>
class Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result failure(QString message) {
        Result r;
        r.m_error = std::move(message);
        return r;
    }
    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    const QString& error() const { return m_error; }

private:
    Result() = default;
    std::optional<T> m_value;
    QString m_error;
};

// Reads a project file. The result is exactly what the file holds: no default rack, no identifier.
Result<Project> decodeProject(const QByteArray& bytes);

// Writes a project as JSON (keys sorted; indented unless compact). Fails on a non-finite number.
Result<QByteArray> encodeProject(const Project& project, bool indented = true);

// The same coding for single records, used by the stores that keep specifications or racks.
Result<QJsonObject> encodeSpec(const DeviceSpec& spec);
Result<DeviceSpec> decodeSpec(const QJsonValue& value, const QString& where = QString());
Result<QJsonObject> encodeRack(const Rack& rack);
Result<Rack> decodeRack(const QJsonValue& value, const QString& where = QString());

// Identifiers in the file: the strict 8-4-4-4-12 form, either case on reading, upper case on writing.
std::optional<QUuid> parseUuid(QStringView text);
QString uuidText(const QUuid& id);

} // namespace zr
