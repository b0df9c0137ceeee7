#include "library/store.h"

#include "app/app.h"
#include "app/fileread.h"
#include "app/filewrite.h"
#include "model/coding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <algorithm>

namespace zr {

namespace {

const QString kFavorites = QStringLiteral("favorites");
const QString kRecents = QStringLiteral("recents");

// A list of texts as the settings give it back: a one-element list comes back as a plain text and
// an empty one as no value, so neither type is required.
QStringList textList(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QVariantList: {
        QStringList texts;
        for (const QVariant& item : value.toList()) {
            if (item.typeId() != QMetaType::QString) return {};
            texts.append(item.toString());
        }
        return texts;
    }
    default:
        return {};
    }
}

} // namespace

LibraryStore::LibraryStore(const QString& filePath, QSettings& settings, QObject* parent)
    : QObject(parent), m_path(filePath), m_settings(settings) {
    const QStringList stars = textList(m_settings.value(kFavorites));
    m_favorites = QSet<QString>(stars.cbegin(), stars.cend());
    // Taken whole: the list is only cut by the next use.
    m_recents = textList(m_settings.value(kRecents));
    load();
}

LibraryStore& LibraryStore::shared() {
    static QSettings settings;
    static LibraryStore store(QDir(supportFolderPath()).filePath(QStringLiteral("materiel.json")), settings);
    return store;
}

void LibraryStore::load() {
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink()) return; // the first start: nothing to read yet
    QFile file(m_path);
    QByteArray bytes;
    bool read = file.open(QIODevice::ReadOnly);
    if (read) {
        FileBytes whole = readWholeFile(file);
        read = whole.ok();
        bytes = std::move(whole.bytes);
    }
    auto specs = read ? decodeSpecList(bytes) : Result<QList<DeviceSpec>>::failure(QString());
    if (!specs) {
        // Left as it is; it goes aside, kept, before the first write.
        m_unreadableFile = true;
        return;
    }
    m_userItems = std::move(specs).value();
    // The file comes out in the compact form at once, unless it already is: a start on a full disk
    // then writes nothing at all, and a failed rewrite leaves the file as it was.
    const auto compact = encodeSpecList(m_userItems, false);
    if (!compact || compact.value() != bytes) save();
}

bool LibraryStore::setAsideUnreadable() {
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink()) return true; // gone meanwhile
    const QDir folder = info.absoluteDir();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const QString stem = QStringLiteral("materiel illisible ") + stamp;
    QString target = folder.filePath(stem + QStringLiteral(".json"));
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
        if (n > 999) return false;
        target = folder.filePath(stem + QStringLiteral(" %1.json").arg(n));
    }
    return QFile::rename(m_path, target);
}

void LibraryStore::save() {
    if (m_unreadableFile) {
        // The user's models in a file this version cannot read are never written over: while the
        // file cannot be moved aside, changes stay in memory only.
        if (!setAsideUnreadable()) return;
        m_unreadableFile = false;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const auto bytes = encodeSpecList(m_userItems, false);
    if (!bytes) {
        m_writeFailure = bytes.error();
        return;
    }
    // On failure the models stay in memory and the file as it was; the next change writes again.
    m_writeFailure = writeFileSafely(m_path, bytes.value());
}

void LibraryStore::setUserItems(QList<DeviceSpec> items) {
    m_userItems = std::move(items);
    save();
    emit userItemsChanged();
}

void LibraryStore::upsert(const DeviceSpec& spec) {
    QList<DeviceSpec> items = m_userItems;
    const auto same =
        std::find_if(items.begin(), items.end(), [&](const DeviceSpec& s) { return s.id == spec.id; });
    if (same != items.end())
        *same = spec;
    else
        items.prepend(spec);
    setUserItems(std::move(items));
}

void LibraryStore::remove(const QString& id) {
    QList<DeviceSpec> items = m_userItems;
    items.removeIf([&](const DeviceSpec& s) { return s.id == id; });
    setUserItems(std::move(items));
}

void LibraryStore::toggleFavorite(const QString& id) {
    if (!m_favorites.remove(id)) m_favorites.insert(id);
    emit favoritesChanged();
    QStringList sorted(m_favorites.cbegin(), m_favorites.cend());
    std::sort(sorted.begin(), sorted.end()); // plain code-unit order, whatever the locale
    m_settings.setValue(kFavorites, sorted);
    m_settings.sync();
}

void LibraryStore::used(const QString& id) {
    QStringList list{id};
    for (const QString& entry : std::as_const(m_recents))
        if (entry != id) list.append(entry);
    if (list.size() > kRecentCount) list.resize(kRecentCount);
    m_recents = list;
    emit recentsChanged();
    // Written when QSettings chooses (at the next turn of the event loop, or when it goes): each
    // placement does not wait for the disk.
    m_settings.setValue(kRecents, m_recents);
}

void LibraryStore::setPendingSearch(const std::optional<QString>& text) {
    m_pendingSearch = text;
    emit pendingSearchChanged();
}

bool LibraryStore::takePendingSearch(LibraryFilter& filter) {
    if (!m_pendingSearch) return false;
    filter = LibraryFilter{};
    filter.search = *m_pendingSearch;
    setPendingSearch(std::nullopt);
    return true;
}

} // namespace zr
