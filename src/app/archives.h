#pragma once

// Dated automatic copies of saved projects, one folder per project under "Archives" in the
// program's folder, pruned to a count the user chooses; and bringing one back as a new file.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

class QSettings;

namespace zr {

class Archives {
public:
    // One copy as listed.
    struct Entry {
        QString path;    // the copy's file
        QString name;    // the file name less its stamp, separator and extension
        QDateTime date;  // the stamp read back from the file name, local time, to the second
        qint64 size = 0; // bytes; 0 when the size cannot be read
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // "Archives" in the program's folder, the default root of every function here.
    static QString folder();
    // "Recuperes" beside it, where a copy brought back is put before it is opened.
    static QString recoveredFolder();

    // Keeps `bytes` as a new copy of the project `project` named after `name`, in the project's own
    // folder under `root` (the Archives folder when empty). Nothing is written when the newest copy
    // holds the same bytes, or when it is less than `minInterval` seconds older than `now` (or dated
    // after it). After a copy is written only the newest `keep` copies remain (below 2 counts as 1).
    // True only when a copy was written and read back whole; older copies are pruned only then.
    // When no copy was needed `failure` is left empty; when one failed it gets the French sentence.
    static bool archive(const QByteArray& bytes, const QUuid& project, const QString& name, int keep,
                        const QDateTime& now, const QString& root = {}, double minInterval = 120.0,
                        QString* failure = nullptr);

    // Every copy of every project under `root` (the Archives folder when empty), newest first.
    static QList<Entry> list(const QString& root = {});
    // The sum of the sizes of list(root).
    static qint64 totalSize(const QString& root = {});

    // Copies the entry's file into `into` (the recovered folder when empty) under a name that
    // holds no other file, and gives that file's path; nothing when the copy failed (the folder then
    // holds nothing new). The bytes are synced before the file appears; no file is ever replaced,
    // and the copy in the archive is never touched.
    static std::optional<QString> recover(const Entry& entry, const QString& into = {});

    // The two settings, read at each call: whether saves make copies ("zlr.archivesEnabled",
    // true when absent or not a boolean) and how many copies of a project remain
    // ("zlr.archivesKeep", 30 when absent or not an integer).
    static bool enabled(QSettings& settings);
    static int keep(QSettings& settings);
    static constexpr const char* kEnabledKey = "zlr.archivesEnabled";
    static constexpr const char* kKeepKey = "zlr.archivesKeep";

    // The stamp that begins a copy's name ("2025-01-02 03-04-05", local time), and reading it back:
    // an invalid date when the text is not exactly such a stamp. Safe from any thread.
    static QString stamp(const QDateTime& when);
    static QDateTime parseStamp(const QString& text);
    // The name as it goes into a file name: "/", ":", "\" and every control character (NUL, line
    // feed, carriage return…) become "-".
    static QString clean(const QString& name);
    // The file name of a copy made at `when` for `name`: the name is shortened, between two
    // characters, until the whole fits the 255 bytes a file system takes; the stamp is always kept.
    static QString fileName(const QDateTime& when, const QString& name);
};

} // namespace zr
