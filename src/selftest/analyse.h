#pragma once

// The datasheet analysis mode: the reader run over a batch of PDFs without a window, one block of
// text per file saying what it found.

#include "library/datasheet.h"
#include "library/datasheetjob.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zr::SelfTest {

// The arguments that end in ".pdf" (case-sensitive), in command-line order.
QStringList datasheetFiles(const QStringList& arguments);

// Each brand of the models once, in the order first met.
QStringList distinctBrands(const QList<DeviceSpec>& models);

// A measure in the shortest form that reads back the same, always with a point and a decimal
// ("600.0", "2.5"); "?" when there is none.
QString shortestNumber(const std::optional<double>& value);

// One file's block: "== name", the identity and measures, the port groups, and "   ! message" when
// the read left one; every line ended by a line feed.
QString analysisBlock(const QString& fileName, const Datasheet::Result& result, int pictures);

// The pictures counted in a file at most.
constexpr int kAnalysisPictureLimit = 16;

// Reads the files one after the other on a worker thread while this (main) thread serves its event
// loop, so that the reader can send work to it; each block goes to `out` as soon as its file is
// done, then the call returns 0. Nothing is printed when there is no file.
int analyseDatasheets(const QStringList& files, const QStringList& brands,
                      const std::function<void(const QByteArray&)>& out,
                      Datasheet::JobWork work = Datasheet::defaultWork());

} // namespace zr::SelfTest
