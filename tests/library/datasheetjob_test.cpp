/*
 * Checks that a read started with startRead runs beside the main thread, brings its progress and
 * result back to it, and drops the result once the owner is gone or its reads are cancelled. The
 * tests put small functions in place of the real work: a Gate holds the work until the test has
 * looked at the state in between, and spinUntil runs the event loop so that what is posted to the
 * main thread can arrive.
 */
#include "library/datasheetjob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace zr;
using namespace zr::Datasheet;

namespace {

// Work that reports once, then waits until the test lets it finish.
struct Gate {
    // Both flags are atomic because the job's thread and the test's thread use them at the same
    // time. The work keeps a pointer to this Gate, so the Gate must live until finished is set,
    // the work's last use of it.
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

// Runs the event loop in short turns until done answers true or ms have passed. done is asked once
// more at the end, so a condition met in the last turn still counts.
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
    // The gate is still shut, so no result can exist yet.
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
    // finished is set before the work returns, so the result may not have been posted yet at this
    // point.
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

// Cancelling the reads of an owner sets the flag its work looks at (the default work kills its
// reader there), and its result is dropped.
TEST(DatasheetJob, CancellingTheReadsOfAnOwnerStopsTheirWorkAndDropsTheirResult) {
    QObject owner;
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> running{false};
    bool done = false;
    startRead(
        &owner, "a.pdf", {}, 0, {}, [&](JobResult) { done = true; },
        [&](const QString&, const QStringList&, int, const std::function<void(const QString&)>&) {
            // Asked on the job's own thread. The 20 second limit below ends the loop even if the
            // flag is never set, and sawCancel then stays false.
            const std::atomic<bool>* cancelled = jobCancelled();
            running = true;
            QElapsedTimer t;
            t.start();
            while (cancelled && !cancelled->load() && t.elapsed() < 20000)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            sawCancel = cancelled && cancelled->load();
            return JobResult{};
        });
    ASSERT_TRUE(spinUntil([&] { return running.load(); }));
    EXPECT_EQ(jobCancelled(), nullptr); // only a job's own thread has one
    cancelReads(&owner);
    ASSERT_TRUE(spinUntil([&] { return sawCancel.load(); }));
    // sawCancel turns true before the work returns, so the pool is drained first; a result
    // delivered by mistake would then set done in the next line's events.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    // The owner's other children are left alone.
    EXPECT_TRUE(owner.children().isEmpty());
}
