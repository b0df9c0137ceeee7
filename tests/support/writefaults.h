#pragma once

// The points where a write can fail, for the tables of every writer: the disk fills up at the first
// byte, in the middle, at the last byte, when the data is synced, or when the new file is renamed
// over the old one.

#include "app/filewrite.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <vector>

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

} // namespace zr::testsupport
