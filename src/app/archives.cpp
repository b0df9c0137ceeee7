#include "app/archives.h"

#include "app/app.h"
#include "app/filewrite.h"
#include "model/coding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <unistd.h>

namespace zr {

namespace {

const QString kSuffix = QStringLiteral("zlrack");
const QString kSeparator = QStringLiteral(" \u2014 ");
constexpr qsizetype kStampLength = 19;
constexpr qsizetype kPrefixLength = kStampLength + 3; // stamp and separator
// The longest file name the usual file systems take, in bytes of UTF-8.
constexpr qsizetype kMaxNameBytes = 255;

// Only this exact suffix counts; QDir's name filters would also take "ZLRACK".
bool isCopy(const QFileInfo& info) {
    return info.isFile() && info.suffix() == kSuffix;
}

// The copies in one project folder, greatest name (newest stamp) first.
QStringList copiesIn(const QDir& dir) {
    QStringList names;
    const QFileInfoList infos = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& info : infos)
        if (isCopy(info)) names.append(info.fileName());
    std::sort(names.begin(), names.end(), std::greater<QString>());
    return names;
}

QString rootOr(const QString& root) {
    return root.isEmpty() ? Archives::folder() : root;
}

} // namespace

QString Archives::folder() {
    return QDir(supportFolderPath()).filePath(QStringLiteral("Archives"));
}

QString Archives::recoveredFolder() {
    return QDir(supportFolderPath()).filePath(QStringLiteral("Recuperes"));
}

QString Archives::stamp(const QDateTime& when) {
    // The C locale and a purely numeric pattern: nothing shared, nothing that depends on the user's
    // language.
    return QLocale::c().toString(when.toLocalTime(), QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

QDateTime Archives::parseStamp(const QString& text) {
    if (text.size() != kStampLength) return {};
    const QDateTime when = QLocale::c().toDateTime(text, QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    // The parser is lenient about some fields; only a stamp that writes back the same is one.
    if (!when.isValid() || stamp(when) != text) return {};
    return when;
}

QString Archives::clean(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        if (c == QLatin1Char('/') || c == QLatin1Char(':') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            c = QLatin1Char('-');
    }
    return out;
}

QString Archives::fileName(const QDateTime& when, const QString& name) {
    const QString head = stamp(when) + kSeparator;
    const QString tail = QLatin1Char('.') + kSuffix;
    QString middle = clean(name);
    const qsizetype room = kMaxNameBytes - head.toUtf8().size() - tail.toUtf8().size();
    if (middle.toUtf8().size() > room) {
        // Cut between two characters as the reader sees them (an accent stays on its letter), at the
        // last boundary that fits.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, middle);
        qsizetype keep = 0;
        qsizetype bytes = 0;
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
            const qsizetype more = middle.mid(keep, at - keep).toUtf8().size();
            if (bytes + more > room) break;
            bytes += more;
            keep = at;
        }
        middle.truncate(keep);
    }
    return head + middle + tail;
}

bool Archives::archive(const QByteArray& bytes, const QUuid& project, const QString& name, int keep,
                       const QDateTime& now, const QString& root, double minInterval, QString* failure) {
    const QString folderPath = QDir(rootOr(root)).filePath(uuidText(project));
    const auto fail = [&](const QString& why) {
        if (failure) *failure = why;
        return false;
    };
    if (failure) failure->clear();
    if (!QDir().mkpath(folderPath))
        return fail(QStringLiteral("Le dossier des copies « %1 » n'a pas pu être créé.")
                        .arg(QDir::toNativeSeparators(folderPath)));
    const QDir dir(folderPath);
    const QStringList existing = copiesIn(dir);

    if (!existing.isEmpty()) {
        const QString newest = existing.first();
        QFile file(dir.filePath(newest));
        if (file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes)
            return false;
        const QDateTime made = parseStamp(newest.left(kStampLength));
        if (made.isValid()) {
            const double age = double(made.msecsTo(now)) / 1000.0;
            if (age < minInterval) return false;
        }
    }

    const QString copyName = fileName(now, name);
    const QString target = dir.filePath(copyName);
    // clean() leaves no separator in the name, so the copy stays in its folder; check it anyway.
    if (QFileInfo(target).absolutePath() != QFileInfo(folderPath).absoluteFilePath())
        return fail(QStringLiteral("Le nom de la copie sortirait de son dossier."));
    if (const std::optional<QString> refused = writeFileSafely(target, bytes)) return fail(*refused);
    // Only a copy read back whole counts; until then every older copy stays.
    QFile written(target);
    if (!written.open(QIODevice::ReadOnly) || written.size() != bytes.size() || written.readAll() != bytes)
        return fail(QStringLiteral("La copie « %1 » relue ne correspond pas au projet.").arg(copyName));

    QStringList all = existing;
    if (!all.contains(copyName)) all.append(copyName);
    std::sort(all.begin(), all.end(), std::greater<QString>());
    const qsizetype kept = std::max(keep, 1);
    for (qsizetype i = kept; i < all.size(); ++i)
        if (all[i] != copyName) QFile::remove(dir.filePath(all[i]));
    return true;
}

QList<Archives::Entry> Archives::list(const QString& root) {
    QList<Entry> entries;
    const QDir base(rootOr(root));
    const QFileInfoList projects = base.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& projectFolder : projects) {
        const QDir dir(projectFolder.absoluteFilePath());
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& info : files) {
            if (!isCopy(info)) continue;
            const QString fileName = info.fileName();
            const QDateTime date = parseStamp(fileName.left(kStampLength));
            if (!date.isValid()) continue;
            const QString base = fileName.chopped(kSuffix.size() + 1);
            Entry e;
            e.path = info.absoluteFilePath();
            e.name = base.size() > kPrefixLength ? base.mid(kPrefixLength) : QString();
            e.date = date;
            e.size = std::max<qint64>(info.size(), 0);
            entries.append(e);
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.date > b.date; });
    return entries;
}

qint64 Archives::totalSize(const QString& root) {
    qint64 total = 0;
    for (const Entry& e : list(root))
        total += e.size;
    return total;
}

std::optional<QString> Archives::recover(const Entry& entry, const QString& into) {
    const QString folderPath = into.isEmpty() ? recoveredFolder() : into;
    QDir().mkpath(folderPath);
    const QDir dir(folderPath);
    static const QLocale french(QLocale::French, QLocale::France);
    QString when = french.toString(entry.date, QStringLiteral("d MMM HH:mm"));
    when.replace(QLatin1Char(':'), QLatin1Char('h')).replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString stem = clean(entry.name) + QStringLiteral(" (récupéré ") + when + QLatin1Char(')');
    QFile source(entry.path);
    if (!source.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) return std::nullopt;
    // The bytes reach the disk under a name of their own first, then take the first free name: a
    // copy brought back earlier may since hold the user's own changes, and a hard link never
    // replaces a file, even one appearing between the test and the link.
    const QString staged = dir.filePath(QStringLiteral(".récupération en cours.") + kSuffix);
    if (writeFileSafely(staged, bytes)) return std::nullopt;
    std::optional<QString> made;
    for (int n = 1; n <= 1000 && !made; ++n) {
        const QString candidate =
            stem + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QLatin1Char('.') + kSuffix;
        const QString target = dir.filePath(candidate);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
        if (::link(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) == 0)
            made = target;
        else if (errno != EEXIST)
            break;
    }
    QFile::remove(staged);
    return made;
}

bool Archives::enabled(QSettings& settings) {
    const QVariant v = settings.value(QLatin1String(kEnabledKey));
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        // The text form a settings file keeps a boolean in.
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true")) return true;
        if (s == QLatin1String("false")) return false;
    }
    return true;
}

int Archives::keep(QSettings& settings) {
    constexpr int kDefault = 30;
    const QVariant v = settings.value(QLatin1String(kKeepKey));
    qint64 n = 0;
    bool ok = false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        n = v.toLongLong(&ok);
        break;
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong(&ok);
        n = qint64(std::min<qulonglong>(u, qulonglong(std::numeric_limits<qint64>::max())));
        break;
    }
    case QMetaType::QString:
        // A settings file keeps numbers as text: only a plain integer counts.
        n = v.toString().trimmed().toLongLong(&ok);
        break;
    default:
        break;
    }
    if (!ok) return kDefault;
    return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace zr
