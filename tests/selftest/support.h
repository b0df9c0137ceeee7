#pragma once

// What the self-test's tests share: the lines a run prints, a run's starting fixtures, and a look
// at a picture.

#include "app/templates.h"
#include "cabling/builtintemplates.h"
#include "library/catalogue.h"
#include "library/sample.h"
#include "selftest/harness.h"
#include "selftest/series.h"

#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace zr::SelfTest::testing {

// The lines printed while it lives, without their line feeds; standard output is set back after.
struct Lines {
    QStringList lines;
    Lines() {
        setSink([this](const QByteArray& line) { lines << QString::fromUtf8(line).chopped(1); });
    }
    ~Lines() { setSink({}); }
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;
    QStringList failed() const { return lines.filter(QRegularExpression(QStringLiteral("^KO "))); }
    QString dump() const { return failed().join(QLatin1Char('\n')); }
};

// The lines said on the error sink while it lives, without their line feeds; standard error is set
// back after.
struct Complaints {
    QStringList lines;
    Complaints() {
        setErrorSink([this](const QByteArray& line) { lines << QString::fromUtf8(line).chopped(1); });
    }
    ~Complaints() { setErrorSink({}); }
    Complaints(const Complaints&) = delete;
    Complaints& operator=(const Complaints&) = delete;
};

// The fixtures a run starts from: the folder, the demonstration project's first rack, the catalogue.
inline Fixtures freshRun(const QString& folder, QList<DeviceSpec> catalogue = BuiltinLibrary::all()) {
    TemplateStore::setSharedBuiltins(&builtinTemplates);
    Fixtures run;
    run.folder = folder;
    run.sample = Sample::project().racks.first();
    run.catalogue = std::move(catalogue);
    return run;
}

// The rack "Demi" as series 3 leaves it: "TX" on lane 0 of U5.
inline Rack demiAsSeries3Leaves(const Fixtures& run) {
    Rack demi;
    demi.name = QStringLiteral("Demi");
    Device tx;
    tx.spec = *run.model(QStringLiteral("HDMI20-OPTC-TX220-Pro"));
    tx.name = QStringLiteral("TX");
    tx.u = 5;
    tx.side = 0;
    demi.devices << tx;
    return demi;
}

// The number of colours an image holds, up to a limit: a blank picture has one.
inline int colours(const QImage& image, int limit = 16) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            seen.insert(image.pixel(x, y));
            if (seen.size() >= limit) return limit;
        }
    return int(seen.size());
}

} // namespace zr::SelfTest::testing
