#include "photos/photostore.h"

#include "app/app.h"

#include <QDir>

namespace zr {

PhotoStore::PhotoStore(const QString& folder, const QString& bundleFolder, QObject* parent)
    : QObject(parent),
      m_folder(folder.isEmpty() ? QDir(supportFolderPath()).filePath(QStringLiteral("Photos")) : folder),
      m_bundleFolder(bundleFolder) {}

PhotoStore& PhotoStore::shared() {
    static PhotoStore* store = new PhotoStore();
    return *store;
}

QImage PhotoStore::image(const DeviceSpec&, Side) const {
    return QImage(); // the bank's lookup comes with the photo bank
}

} // namespace zr
