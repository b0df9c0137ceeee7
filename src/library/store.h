#pragma once

// The user's side of the device library: the models the user made or imported, the starred models
// and the models placed most recently. Main thread only.

#include "library/filter.h"
#include "model/model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class QSettings;

namespace zr {

class LibraryStore : public QObject {
    Q_OBJECT

public:
    // Reads the library file and the "favorites" and "recents" settings once, here. `settings` must
    // outlive the store.
    LibraryStore(const QString& filePath, QSettings& settings, QObject* parent = nullptr);

    // The process-wide store: "materiel.json" in the program's folder and the user's settings.
    static LibraryStore& shared();

    // How many recently used models the list keeps.
    static constexpr qsizetype kRecentCount = 8;

    const QString& filePath() const { return m_path; }
    // Why the latest write of the file failed; nothing when it succeeded (or nothing was written).
    const std::optional<QString>& writeFailure() const { return m_writeFailure; }

    // The user's models, newest additions first. Every assignment rewrites the file.
    const QList<DeviceSpec>& userItems() const { return m_userItems; }
    void setUserItems(QList<DeviceSpec> items);
    // Replaces the first model with the same identifier where it stands, else adds it first.
    void upsert(const DeviceSpec& spec);
    // Takes out every model with this identifier; stars and recents stay.
    void remove(const QString& id);

    const QSet<QString>& favorites() const { return m_favorites; }
    void toggleFavorite(const QString& id);

    // Most recent first.
    const QStringList& recents() const { return m_recents; }
    // Records a model just placed in a rack: first, once, at most eight in all.
    void used(const QString& id);

    // A search text handed from the editor window to the library panel.
    const std::optional<QString>& pendingSearch() const { return m_pendingSearch; }
    void setPendingSearch(const std::optional<QString>& text);
    // When a search is waiting: resets `filter` to the default with that search (an empty text
    // included), clears the waiting search and returns true. Otherwise changes nothing.
    bool takePendingSearch(LibraryFilter& filter);

signals:
    void userItemsChanged();
    void favoritesChanged();
    void recentsChanged();
    void pendingSearchChanged();

private:
    void load();
    void save();
    bool setAsideUnreadable();

    QString m_path;
    QSettings& m_settings;
    QList<DeviceSpec> m_userItems;
    QSet<QString> m_favorites;
    QStringList m_recents;
    std::optional<QString> m_pendingSearch;
    // The file was there but could not be read: it is moved aside before the first write.
    bool m_unreadableFile = false;
    std::optional<QString> m_writeFailure;
};

} // namespace zr
