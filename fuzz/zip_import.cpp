#include "app/app.h"
#include "app/module.h"
#include "photos/archiveimport.h"
#include "photos/module/parts.h"
#include "photos/photosmodule.h"
#include "photos/photostore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

// Feeds arbitrary bytes to the photo bank's zip import as an archive. Whatever the bytes, the import
// ends; it writes only into the bank's folder, only files named like photos that decode as pictures,
// and a refused or failed import leaves the folder as it was.

namespace {

QTemporaryDir* root = nullptr;

const zr::PhotosModule kZipOnly{
    nullptr, // no cut-out here
    zr::PhotosModuleParts::folderArchive,
    zr::PhotosModuleParts::openZip,
    zr::PhotosModuleParts::readZip,
    zr::PhotosModuleParts::closeZip,
};

const void* zipEntry(int version) {
    return version == zr::Module::kInterface ? &kZipOnly : nullptr;
}

QStringList everything(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder).relativeFilePath(it.next()));
    out.sort();
    return out;
}

[[noreturn]] void fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

// The program's data folder, which the photo store's code names (it is never used here).
QString zr::supportFolderPath() {
    return root->path();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    zr::Module::registerBuiltIn(QStringLiteral("photos"), zipEntry);
    root = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QDir top(root->path());
    const QString archive = top.filePath(QStringLiteral("in.zip"));
    const QString bank = top.filePath(QStringLiteral("Photos"));
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // One photo already there, which an import without replacing never changes.
    QDir(bank).removeRecursively();
    QDir().mkpath(bank);
    {
        QFile f(QDir(bank).filePath(QStringLiteral("Mine.front.png")));
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write("mine");
    }
    const zr::PhotoArchive::Outcome outcome = zr::PhotoArchive::import(archive, bank, false);

    if (everything(top.path()) != QStringList{QStringLiteral("Photos")} + [&] {
            QStringList inside;
            for (const QString& name : everything(bank))
                inside.append(QStringLiteral("Photos/") + name);
            return inside;
        }() + QStringList{QStringLiteral("in.zip")})
        fail("something was written outside the bank's folder");
    const QStringList files = everything(bank);
    if (outcome.kind != zr::PhotoArchive::Outcome::Kind::imported) {
        if (files != QStringList{QStringLiteral("Mine.front.png")}) fail("a refused import changed the bank");
        if (outcome.added != 0) fail("a refused import counts photos");
    } else {
        if (outcome.added + 1 != files.size()) fail("the photos counted are not the photos written");
    }
    QFile mine(QDir(bank).filePath(QStringLiteral("Mine.front.png")));
    if (!mine.open(QIODevice::ReadOnly) || mine.readAll() != "mine") fail("an existing photo was replaced");
    for (const QString& name : files) {
        if (name == QLatin1String("Mine.front.png")) continue;
        if (!zr::PhotoStore::isPhotoFileName(name) || name.contains(QLatin1Char('/'))) fail("not a photo name:", name);
        if (QImageReader(QDir(bank).filePath(name)).read().isNull()) fail("not a picture:", name);
    }
    return 0;
}
