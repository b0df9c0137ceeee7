#pragma once

// What series 7 and 8 start from when run alone: the sample rack cabled as series 1 leaves it, and
// the zone rack as series 5 leaves it ("Scène" following the first device with ports, "Régie" drawn
// by hand, that device's box placed at 520, 330).

#include "app/templates.h"
#include "cabling/autocable.h"
#include "cabling/builtintemplates.h"
#include "library/catalogue.h"
#include "library/sample.h"
#include "model/zone_fixtures.h"
#include "selftest/harness.h"
#include "selftest/series.h"
#include "selftest/support.h"

#include <QRegularExpression>
#include <QStringList>
#include <string>

namespace zr::SelfTest::testing {

// Lines as one text, for comparisons that show what differs.
inline std::string text(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

inline Fixtures lateRun(const QString& folder, QList<DeviceSpec> catalogue = BuiltinLibrary::all()) {
    TemplateStore::setSharedBuiltins(&builtinTemplates);
    Fixtures run;
    run.folder = folder;
    run.sample = Sample::project().racks.first();
    autoCable(run.sample);
    run.catalogue = std::move(catalogue);
    run.zoneRack = test::zoneRackOf(run.sample);
    return run;
}

} // namespace zr::SelfTest::testing
