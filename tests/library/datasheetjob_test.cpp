#include "library/datasheetjob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace zr;
using namespace zr::Datasheet;

namespace {

// Work that reports once, then waits until the test lets it finish.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<bool> finished{false};
    JobWork work() {
        return [this](const QString& path, const QStringList&, int, const std::function<void(const QString&)>& progress) {
            progress(QStringLiteral("Lecture du PDF…"));
            while (!open)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            JobResult r;
            r.result.model = path;
            finished = true;
            return r;
        };
    }
};

bool spinUntil(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

} // namespace

TEST(DatasheetJob, ProgressAndResultArriveOnTheMainThread) {
    Gate gate;
    QObject owner;
    QStringList progress;
    std::optional<JobResult> result;
    QThread* main = QThread::currentThread();
    bool onMain = true;
    startRead(
        &owner, "a.pdf", {}, 0,
        [&](const QString& t) {
            onMain = onMain && QThread::currentThread() == main;
            progress << t;
        },
        [&](JobResult r) {
            onMain = onMain && QThread::currentThread() == main;
            result = r;
        },
        gate.work());
    ASSERT_TRUE(spinUntil([&] { return !progress.isEmpty(); }));
    EXPECT_FALSE(result);
    gate.open = true;
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->result.model, "a.pdf");
    EXPECT_TRUE(onMain);
}

TEST(DatasheetJob, AResultAfterItsOwnerClosedIsDropped) {
    Gate gate;
    auto owner = std::make_unique<QObject>();
    bool called = false;
    startRead(owner.get(), "a.pdf", {}, 0, {}, [&](JobResult) { called = true; }, gate.work());
    owner.reset();
    gate.open = true;
    ASSERT_TRUE(spinUntil([&] { return gate.finished.load(); }));
    // Let the posted result reach the main thread and be dropped there.
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(called);
}

TEST(DatasheetJob, AThrowingReadGivesTheNoTextSentence) {
    QObject owner;
    std::optional<JobResult> result;
    startRead(&owner, "a.pdf", {}, 0, {}, [&](JobResult r) { result = r; },
              [](const QString&, const QStringList&, int, const std::function<void(const QString&)>&) -> JobResult {
                  throw std::runtime_error("broken");
              });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->result.aiProblem, noTextProblem());
}
