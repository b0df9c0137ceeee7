#pragma once

// One datasheet read off the main thread. Progress texts and the result come back on the main
// thread, and only while `owner` is still there: a result that arrives after its sheet or editor
// closed is dropped.

#include "library/datasheet.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace zr::Datasheet {

struct JobResult {
    Result result;
    QList<QImage> pictures; // empty unless asked for
};

// What a job does on its thread; the default reads the PDF in a reader process of its own
// (library/datasheetchild.h), with Tesseract and no local model.
using JobWork = std::function<JobResult(const QString& path, const QStringList& brands, int pictureLimit,
                                        const std::function<void(const QString&)>& progress)>;
JobWork defaultWork();
// The same read done in this process, with the same budget (for the fuzzer and the benchmark: no
// bound holds here against what the PDF libraries do).
JobWork inProcessWork();

// While a job's work runs on its thread, the flag that says the job was cancelled (its owner went,
// or cancelReads was called); null elsewhere. The default work kills its reader once it is set.
const std::atomic<bool>* jobCancelled();

// Starts the read of `path` on the shared thread pool; `pictureLimit` > 0 also takes up to that
// many pictures. `progress` and then `done` run on the main thread while `owner` lives.
void startRead(QObject* owner, const QString& path, const QStringList& brands, int pictureLimit,
               std::function<void(const QString&)> progress, std::function<void(JobResult)> done,
               JobWork work = defaultWork());

// Cancels the reads started for `owner` that have not ended: their readers are killed and their
// results dropped.
void cancelReads(QObject* owner);

} // namespace zr::Datasheet
