#pragma once

// The points where a write can fail, for the tables of every writer: the disk fills up at the first
// byte, in the middle, at the last byte, when the data is synced, or when the new file is renamed
// over the old one.

#include "app/filewrite.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include <sys/mount.h>

namespace zr::testsupport {

struct FailurePoint {
    const char* name;
    writefault::Fault fault;
};

inline std::vector<FailurePoint> failurePoints() {
    using writefault::At;
    using writefault::Fault;
    Fault middle{At::Write};
    middle.half = true;
    return {
        {"no space at the first byte", Fault{At::Write, 0}},
        {"no space in the middle", middle},
        {"no space at the last byte", Fault{At::Write, -1}},
        {"sync fails", Fault{At::Sync}},
        {"rename fails", Fault{At::Rename}},
    };
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Every name in a folder, hidden ones too: a failed write leaves no temporary file behind.
inline QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The French sentence of a full disk, for a file that was there before.
inline bool saysNoSpace(const QString& sentence) {
    return sentence.contains(QStringLiteral("plus de place sur le disque")) &&
           sentence.contains(QStringLiteral("Le fichier précédent est intact."));
}

// A real disk that fills up: a small memory file system, mounted when the tests may (as the
// super-user); `mounted()` is false elsewhere, and the test skips.
class SmallDisk {
public:
    explicit SmallDisk(const char* size = "size=256k") {
        if (!m_dir.isValid()) return;
        m_root = m_dir.filePath(QStringLiteral("disque"));
        if (!QDir().mkpath(m_root)) return;
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_root).constData(), "tmpfs", 0, size) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(QFile::encodeName(m_root).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path(const QString& name) const { return QDir(m_root).filePath(name); }
    const QString& root() const { return m_root; }

    // Fills what is left of the disk with one file, "remplissage".
    void fill() const {
        const QByteArray zeros(4096, '\0');
        QFile f(path(QStringLiteral("remplissage")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
        while (f.write(zeros) == zeros.size()) {
        }
    }
    bool free() const { return QFile::remove(path(QStringLiteral("remplissage"))); }
    // Gives that many bytes of the filling back, so that the disk holds that much more and no more.
    bool spare(qint64 bytes) const {
        QFile f(path(QStringLiteral("remplissage")));
        return f.size() >= bytes && f.resize(f.size() - bytes);
    }

private:
    QTemporaryDir m_dir;
    QString m_root;
    bool m_mounted = false;
};

} // namespace zr::testsupport
