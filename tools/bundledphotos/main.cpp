// Draws the photos shipped with the program into a folder, as the photo bank reads them.
//
//   zelvar-bundled-photos <folder>
//
// Each picture is the program's own front face artwork of one catalogue model, drawn at the
// model's real proportions (482.6 mm wide, 44.45 mm a unit) on a dark background, then written as
// the bank's shipped HEIC file. Nothing is taken from elsewhere. Fails when a model is missing or a
// file cannot be written.

#include "elevation/frontface.h"
#include "library/catalogue.h"
#include "photos/photostore.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QStringList kModels = {QStringLiteral("Barco|E2 Gen 2")};
constexpr int kWidth = 1100;

int fail(const QString& message) {
    std::fprintf(stderr, "zelvar-bundled-photos : %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) return fail(QStringLiteral("usage : zelvar-bundled-photos <dossier>"));
    const QString destination = args.at(1);
    QTemporaryDir scratch;
    if (!scratch.isValid()) return fail(QStringLiteral("dossier temporaire impossible"));
    // A bank of its own, with no shipped photos, so that only the drawn pictures are exported.
    zr::PhotoStore bank(scratch.filePath(QStringLiteral("Photos")), scratch.filePath(QStringLiteral("aucun")));
    const QList<zr::DeviceSpec> catalogue = zr::BuiltinLibrary::all();
    for (const QString& id : kModels) {
        const zr::DeviceSpec* spec = nullptr;
        for (const zr::DeviceSpec& s : catalogue)
            if (s.id == id) spec = &s;
        if (!spec) return fail(QStringLiteral("modèle absent : ") + id);
        const int height = qRound(kWidth * spec->units * 44.45 / 482.6);
        QImage picture(kWidth, height, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(28, 28, 30));
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            zr::FrontFace::paint(painter, QRectF(0, 0, kWidth, height), *spec);
        }
        if (!bank.set(picture, *spec, zr::PhotoStore::Side::front))
            return fail(QStringLiteral("photo non enregistrée : ") + id);
    }
    QDir().mkpath(destination);
    const zr::PhotoStore::BundleExport done = bank.exportBundle(destination, kWidth, 0.8);
    if (done.count != kModels.size()) return fail(QStringLiteral("photos non écrites dans ") + destination);
    return 0;
}
