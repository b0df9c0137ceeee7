#include "library/datasheetjob.h"

#include "library/datasheetpdf.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace zr::Datasheet {

namespace {

// Runs `call` on the main thread later, unless `owner` has gone by then.
void onMain(const QPointer<QObject>& owner, std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [owner, call = std::move(call)] {
            if (owner) call();
        },
        Qt::QueuedConnection);
}

} // namespace

JobWork defaultWork() {
    return [](const QString& path, const QStringList& brands, int pictureLimit,
              const std::function<void(const QString&)>& progress) {
        TesseractRecognizer recognizer;
        NoLocalModel model;
        JobResult out;
        // One budget for the whole file: its pages, then its pictures.
        Budget budget;
        out.result = read(path, brands, model, recognizer, budget, progress);
        if (pictureLimit > 0 && !refusal(path)) {
            out.pictures = images(path, pictureLimit, budget);
            if (const std::optional<QString> left = budget.problem()) out.result.aiProblem = *left;
        }
        return out;
    };
}

void startRead(QObject* owner, const QString& path, const QStringList& brands, int pictureLimit,
               std::function<void(const QString&)> progress, std::function<void(JobResult)> done, JobWork work) {
    const QPointer<QObject> guard(owner);
    QThreadPool::globalInstance()->start([guard, path, brands, pictureLimit, progress = std::move(progress),
                                          done = std::move(done), work = std::move(work)] {
        JobResult result;
        try {
            result = work(path, brands, pictureLimit, [guard, progress](const QString& text) {
                if (progress) onMain(guard, [progress, text] { progress(text); });
            });
        } catch (...) {
            // Nothing thrown by a library may end the program: the read gives no text.
            result = JobResult{};
            result.result.aiProblem = noTextProblem();
        }
        onMain(guard, [done, result = std::move(result)]() mutable {
            if (done) done(std::move(result));
        });
    });
}

} // namespace zr::Datasheet
