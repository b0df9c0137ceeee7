/*
 * Hands one paint to the global pool and blocks until it ends.
 */
#include "app/paintpool.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace zr {

void paintOnPoolThread(const std::function<void()>& paint) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        paint();
        return;
    }
    QSemaphore done;
    // Capturing by reference holds because this frame waits on the semaphore until the paint has
    // returned.
    if (!pool->tryStart([&paint, &done] {
            paint();
            done.release();
        })) {
        paint();
        return;
    }
    done.acquire();
}

} // namespace zr
