#pragma once

// Rack formats: named rack shapes (bays, their heights and depths, no device), the seven built-in
// ones and the store of the user's own in "formats-rack.json".

#include "model/coding.h"
#include "model/model.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace zr {

struct RackFormat {
    QUuid id = freshId();
    QString name;
    QList<int> bayUnits;     // height in U of each bay, bay 0 first
    QList<double> bayDepths; // depth in mm of each bay, one entry per entry of bayUnits

    // The shape of a rack under a name, with a new identifier.
    static RackFormat fromRack(const Rack& rack, const QString& name);
    // "2 baies · 10 + 16 U · 500 / 900 mm".
    QString summary() const;
    // The seven formats every user has, with identifiers fixed across launches.
    static const QList<RackFormat>& builtin();

    friend bool operator==(const RackFormat&, const RackFormat&) = default;
};

// Why the rack cannot take the format, or nothing when it can: the first device that would be
// left outside the bays or stick out of its bay, or a format that does not describe a usable rack.
// Depths are not compared.
std::optional<QString> problem(const Rack& rack, const RackFormat& applying);

// Gives the rack the format's bays, heights and depths. Callers ask `problem` first.
void apply(Rack& rack, const RackFormat& format);

// The file form: a JSON array of formats, every key required.
Result<QList<RackFormat>> decodeRackFormats(const QByteArray& bytes);
Result<QByteArray> encodeRackFormats(const QList<RackFormat>& formats);

// The file of a store's user list. It is rewritten whole and atomically; a file that is there but
// cannot be read or decoded is kept under a dated name ("formats-rack illisible 2026-03-12
// 14-05-09.json") before it is first overwritten, so that the user's entries are never lost to
// an unreadable byte.
class UserListFile {
public:
    explicit UserListFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }
    // The file's bytes; nothing when there is no file or it cannot be opened.
    std::optional<QByteArray> read();
    // The bytes read could not be decoded: keep them before the next write.
    void markUnreadable() { m_keepAside = true; }
    // Creates the folder, sets an unreadable file aside, then replaces the file through
    // zr::writeFileSafely. Nothing on success, else the French sentence; an unreadable file that
    // cannot be set aside is never overwritten.
    std::optional<QString> write(const QByteArray& bytes);

private:
    bool setAside();

    QString m_path;
    bool m_keepAside = false;
};

// The user's rack formats. Loads its file once; every change rewrites it.
class RackFormatStore : public QObject {
    Q_OBJECT
public:
    explicit RackFormatStore(const QString& path, QObject* parent = nullptr);

    // The one instance of the program, on "formats-rack.json" in the program's folder.
    static RackFormatStore& shared();
    static QString defaultPath();

    const QList<RackFormat>& user() const { return m_user; }
    QString path() const { return m_file.path(); }

    // Stores the format at the end of the list, replacing the formats of the same name
    // (case-sensitive).
    void add(const RackFormat& format);
    // Removes the format(s) with that identifier.
    void remove(const QUuid& id);

signals:
    void changed();

private:
    void save();

    UserListFile m_file;
    QList<RackFormat> m_user;
};

} // namespace zr
