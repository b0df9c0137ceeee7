#include "library/datasheetjob.h"

#include "library/datasheetchild.h"
#include "library/datasheetpdf.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace zr::Datasheet {

namespace {

thread_local const std::atomic<bool>* t_cancelled = nullptr;

// The cancel flag of one read, a child of its owner: it is set when the owner goes or the read is
// cancelled, and let go once the read ended.
class ReadToken : public QObject {
public:
    explicit ReadToken(QObject* owner) : QObject(owner), flag(std::make_shared<std::atomic<bool>>(false)) {}
    ~ReadToken() override { *flag = true; }
    std::shared_ptr<std::atomic<bool>> flag;
};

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

const std::atomic<bool>* jobCancelled() { return t_cancelled; }

JobWork defaultWork() {
    return [](const QString& path, const QStringList& brands, int pictureLimit,
              const std::function<void(const QString&)>& progress) {
        return Reader::readInProcess(path, brands, pictureLimit, progress, jobCancelled()).read;
    };
}

JobWork inProcessWork() {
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
    auto* token = owner ? new ReadToken(owner) : nullptr;
    const QPointer<ReadToken> tokenGuard(token);
    const std::shared_ptr<std::atomic<bool>> cancelled =
        token ? token->flag : std::make_shared<std::atomic<bool>>(false);
    QThreadPool::globalInstance()->start([guard, tokenGuard, cancelled, path, brands, pictureLimit,
                                          progress = std::move(progress), done = std::move(done),
                                          work = std::move(work)] {
        JobResult result;
        t_cancelled = cancelled.get();
        try {
            result = work(path, brands, pictureLimit, [guard, progress](const QString& text) {
                if (progress) onMain(guard, [progress, text] { progress(text); });
            });
        } catch (...) {
            // Nothing thrown by a library may end the program: the read gives no text.
            result = JobResult{};
            result.result.aiProblem = noTextProblem();
        }
        t_cancelled = nullptr;
        onMain(guard, [done, tokenGuard, cancelled, result = std::move(result)]() mutable {
            const bool dropped = cancelled->load();
            delete tokenGuard.data();
            if (done && !dropped) done(std::move(result));
        });
    });
}

void cancelReads(QObject* owner) {
    if (!owner) return;
    const QObjectList children = owner->children();
    for (QObject* child : children)
        if (auto* token = dynamic_cast<ReadToken*>(child)) delete token;
}

} // namespace zr::Datasheet
