#pragma once

#include "model/model.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <optional>

namespace zr {

// The photo bank: one front and one rear photograph per library model, as PNG files in the user's
// folder, falling back on photos shipped with the program. Every change bumps `revision`.
class PhotoStore : public QObject {
    Q_OBJECT
public:
    enum class Side { front, rear };

    // The default folder is "Photos" in the program's folder; `bundleFolder` holds the shipped photos.
    explicit PhotoStore(const QString& folder = QString(), const QString& bundleFolder = QString(),
                        QObject* parent = nullptr);
    static PhotoStore& shared();

    // The photo of that model and side (user photo, else shipped photo), or a null image. Cached.
    QImage image(const DeviceSpec& spec, Side side) const;
    int revision() const { return m_revision; }
    QString folder() const { return m_folder; }

signals:
    void changed();

protected:
    QString m_folder;
    QString m_bundleFolder;
    mutable QHash<QString, std::optional<QImage>> m_cache;
    int m_revision = 0;
};

} // namespace zr
