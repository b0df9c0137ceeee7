#pragma once

// The project file: strict, all-or-nothing reading and a writer that refuses non-finite numbers.

#include "model/json.h"
#include "model/jsonio.h"
#include "model/model.h"

#include <QByteArray>
#include <QString>
#include <optional>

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

// A list of device specifications, as the user's library keeps it.
Result<QList<DeviceSpec>> decodeSpecList(const QByteArray& bytes);
Result<QByteArray> encodeSpecList(const QList<DeviceSpec>& specs, bool indented = false);

// Parses a JSON text for a file of records; the message reads "Fichier illisible : …".
Result<json::Document> parseDocument(const QByteArray& bytes);

// Record coding for the stores that keep racks or specifications in files of their own.
bool readSpec(const json::Value& object, const json::Where& where, DeviceSpec& out, QString& error);
std::uint32_t writeSpec(json::Document& doc, const DeviceSpec& spec, const json::Where& where,
                        QString& error);
bool readRack(const json::Value& object, const json::Where& where, Rack& out, QString& error);
std::uint32_t writeRack(json::Document& doc, const Rack& rack, const json::Where& where, QString& error);

// Identifiers in the file: the strict 8-4-4-4-12 form, either case on reading, upper case on writing.
std::optional<QUuid> parseUuid(QStringView text);
std::optional<QUuid> parseUuid(std::string_view utf8);
QString uuidText(const QUuid& id);

} // namespace zr
