/*
 * Builds one Fixtures from the folder, the sample's first rack and the catalogue, then passes it
 * through the nine series in order.
 */
#include "selftest/series.h"

#include "app/templates.h"
#include "cabling/builtintemplates.h"
#include "library/catalogue.h"
#include "library/sample.h"

#include <QDir>

namespace zr::SelfTest {

// The first model of that name wins. The pointer leads into the catalogue and lasts only while
// that list is unchanged.
const DeviceSpec* Fixtures::model(const QString& name) const {
    for (const DeviceSpec& s : catalogue)
        if (s.model == name) return &s;
    return nullptr;
}

void runAll(const QString& folder) {
    runAll(folder, BuiltinLibrary::all());
}

void runAll(const QString& folder, const QList<DeviceSpec>& catalogue) {
    QDir().mkpath(folder);
    // The run comes before the editor's start-up, which is where the built-in templates are named.
    TemplateStore::setSharedBuiltins(&builtinTemplates);
    Fixtures run;
    run.folder = folder;
    const Project sample = Sample::project();
    if (!sample.racks.isEmpty()) run.sample = sample.racks.first();
    run.catalogue = catalogue;
    series1(run);
    series2(run);
    // The one series that can end the run: when it gives false, series 4 to 9 are not started.
    if (!series3(run)) return;
    series4(run);
    series5(run);
    series6(run);
    series7(run);
    series8(run);
    series9(run);
}

} // namespace zr::SelfTest
