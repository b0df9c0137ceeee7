#pragma once

// The self-test's series of named checks, run one after the other on shared fixtures.

#include "model/model.h"

#include <QList>
#include <QString>

namespace zr::SelfTest {

// What the series share: the output folder, the sample rack (cabled by series 1 and reused by every
// later series) and the catalogue, read once.
struct Fixtures {
    QString folder;
    Rack sample;
    QList<DeviceSpec> catalogue;

    // The first catalogue model of that model name, or nothing.
    const DeviceSpec* model(const QString& name) const;
};

// Set-up, sample rack, product change, power, audit and templates.
void series1(Fixtures& run);

// The whole suite, in order; the folder is created first. Main thread only.
void runAll(const QString& folder);

} // namespace zr::SelfTest
