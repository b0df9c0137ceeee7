#include "app/paintpool.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace zr {
namespace {

// Where a paint handed over runs, from each kind of caller: it has run once, wholly, when the call
// returns, on one of the pool's threads unless none is free.
TEST(PaintOnPoolThread, RunsOnceAndWhollyOnAPoolThreadUnlessNoneIsFree) {
    QThreadPool* pool = QThreadPool::globalInstance();
    struct Case {
        const char* name;
        bool fillPool; // every thread of the pool kept busy meanwhile
        std::function<void(const std::function<void()>&)> call;
        bool onPool;
    };
    const auto here = [](const std::function<void()>& f) { f(); };
    const auto fromOwnThread = [](const std::function<void()>& f) {
        std::thread t(f);
        t.join();
    };
    const auto fromPoolThread = [pool](const std::function<void()>& f) {
        QSemaphore done;
        pool->start([&] {
            f();
            done.release();
        });
        done.acquire();
    };
    const Case cases[] = {
        {"from the window's thread", false, here, true},
        {"from a thread of its own", false, fromOwnThread, true},
        {"from one of the pool's threads", false, fromPoolThread, true},
        {"with every thread of the pool busy", true, here, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pool->waitForDone();
        QSemaphore release;
        int busy = 0;
        if (c.fillPool) {
            busy = pool->maxThreadCount();
            for (int i = 0; i < busy; ++i)
                pool->start([&release] { release.acquire(); });
            // Each of them started before the paint is asked for.
            while (pool->activeThreadCount() < busy)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::atomic<int> runs = 0;
        std::atomic<bool> finished = false, ranOnPool = false;
        c.call([&] {
            paintOnPoolThread([&] {
                ++runs;
                ranOnPool = pool->contains(QThread::currentThread());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                finished = true;
            });
            // Whoever asked finds it done.
            EXPECT_TRUE(finished.load());
        });
        release.release(busy);
        pool->waitForDone();
        EXPECT_EQ(runs.load(), 1);
        EXPECT_EQ(ranOnPool.load(), c.onPool);
    }
}

} // namespace
} // namespace zr
