/*
 * Runs a job on a second thread while a local event loop keeps the progress window alive, and
 * returns when the job has ended. Cancelling only passes the request on: the loop goes on until
 * the work itself returns, so locals captured by reference stay valid.
 */
#include "export/exportwait.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <system_error>
#include <thread>

namespace zr::Export {

bool runWaiting(QWidget* parent, const Waiting& waiting, const std::function<void()>& work) {
    // At least 1, since a range of 0 to 0 would show a busy bar without progress.
    QProgressDialog progress(waiting.label, QStringLiteral("Annuler"), 0, std::max(waiting.steps, 1), parent);
    progress.setWindowTitle(waiting.title);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // The window stays until the work has stopped, a cancel included.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    bool cancelled = false;
    const auto stop = [&] {
        // The signal and the timer can both report one cancel; waiting.cancel is called once.
        if (cancelled) return;
        cancelled = true;
        if (waiting.cancel) waiting.cancel();
        progress.setLabelText(QStringLiteral("Annulation…"));
    };
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, stop);
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
        if (progress.wasCanceled()) stop(); // closed, or Échap
        if (!cancelled && waiting.done) progress.setValue(std::min(waiting.done(), progress.maximum()));
    });
    QEventLoop loop;
    std::thread worker;
    try {
        worker = std::thread([&work, &loop] {
            work();
            // Queued, so quit runs on the loop's own thread, and work that ends before exec()
            // still stops it.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        work(); // no thread to be had: the work is done here, the window unshown
        return true;
    }
    progress.show();
    tick.start();
    loop.exec();
    worker.join();
    tick.stop();
    return !cancelled;
}

} // namespace zr::Export
