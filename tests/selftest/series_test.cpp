/*
 * Runs the first self-test series in-process and checks the verdict lines it prints and the state
 * it leaves. Each test installs a capturing sink before calling the series, then reads the lines,
 * the fixtures or the failure count. One run uses the full sample, the other a sample one device
 * short.
 */
#include "selftest/series.h"

#include "app/templates.h"
#include "cabling/builtintemplates.h"
#include "library/catalogue.h"
#include "library/sample.h"
#include "selftest/harness.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::SelfTest;

namespace {

struct Lines {
    QStringList lines;
    Lines() {
        // The lambda holds this object's address, so the object must stay in place while the sink
        // is set. Trimming drops the line feed, letting whole lines compare equal.
        setSink([this](const QByteArray& line) { lines << QString::fromUtf8(line).trimmed(); });
    }
    // Detaches the lambda before the list it appends to is destroyed.
    ~Lines() { setSink({}); }
    QStringList failed() const { return lines.filter(QRegularExpression(QStringLiteral("^KO "))); }
};

Fixtures freshRun(const QString& folder) {
    TemplateStore::setSharedBuiltins(&builtinTemplates);
    Fixtures run;
    run.folder = folder;
    run.sample = Sample::project().racks.first();
    run.catalogue = BuiltinLibrary::all();
    return run;
}

} // namespace

TEST(SelfTestSeries, TheFirstSeriesPassesAndCablesTheSampleForTheOthers) {
    QTemporaryDir dir;
    Lines out;
    Fixtures run = freshRun(dir.path());
    series1(run);
    EXPECT_TRUE(out.failed().isEmpty()) << out.failed().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(out.lines.contains(QStringLiteral("ok  exemple complet (13 appareils)")));
    EXPECT_TRUE(out.lines.contains(QStringLiteral("ok  valeurs de fiche toutes rattachées []")));
    EXPECT_TRUE(out.lines.contains(QStringLiteral("ok  modèle « Régie vidéo type » : sans erreur de contrôle []")));
    EXPECT_GT(run.sample.cables.size(), 10);
    // Every line is a verdict, two spaces after the mark.
    for (const QString& line : out.lines) EXPECT_TRUE(line.startsWith(QStringLiteral("ok  "))) << line.toStdString();
}

TEST(SelfTestSeries, AFailedCheckIsCountedAndTheRunGoesOn) {
    QTemporaryDir dir;
    Lines out;
    Fixtures run = freshRun(dir.path());
    run.sample.devices.removeLast(); // 12 devices: the first check fails, the others still run
    // The count carries over between tests, so only its growth is compared.
    const int before = failures();
    series1(run);
    EXPECT_EQ(out.lines.first(), QStringLiteral("KO  exemple complet (12 appareils)"));
    EXPECT_GE(failures(), before + 1);
    // Matches the ending alone, so either verdict proves the last check was reached.
    EXPECT_TRUE(out.lines.last().endsWith(QStringLiteral("modèle : enregistrement et relecture")));
}
