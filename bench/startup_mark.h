#pragma once

// The mark both start-up programs (the editor's and the bare window's) write, the same way: one byte
// on standard output as soon as the first paint pass of their window is over, ahead of whatever the
// program queued before or during it. Then, for kWatchMs, the loop is watched: the longest it took
// to come back to a timer due every kTickMs (how long a click or a key would have waited), and the
// resident memory at the end, as one line "stall_ms rss_mb"; then the process ends at once.
// With ZR_STARTUP_HOVER_3D set, the watch lasts kHoverWatchMs and begins with the program's
// `onWatch` (the editor's: the pointer coming over its 3D tab's button).

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace zr::bench {

class StartupMark : public QObject {
public:
    static constexpr int kWatchMs = 600;
    static constexpr int kTickMs = 5;
    static constexpr int kHoverWatchMs = 3000;

    // `ours`: whether a painted widget belongs to the window whose first paint is timed.
    explicit StartupMark(std::function<bool(QWidget*)> ours, std::function<void()> onWatch = {})
        : m_ours(std::move(ours)), m_onWatch(std::move(onWatch)),
          m_watchMs(qEnvironmentVariableIsSet("ZR_STARTUP_HOVER_3D") ? kHoverWatchMs : kWatchMs) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && m_ours(widget)) {
                m_seen = true;
                // The first event handled once this paint pass, the whole window's, is over: posted
                // with a high priority, it goes before what was queued before it.
                QCoreApplication::postEvent(this, new QEvent(kMarkEvent), Qt::HighEventPriority);
            }
        }
        return false;
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != kMarkEvent) return QObject::event(event);
        (void)::write(STDOUT_FILENO, "p", 1);
        watch();
        return true;
    }

private:
    static constexpr QEvent::Type kMarkEvent = QEvent::Type(QEvent::User + 701);

    void watch() {
        m_clock.start();
        m_last = 0;
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.elapsed();
            m_stall = std::max(m_stall, now - m_last);
            m_last = now;
            if (now < m_watchMs) return;
            const QByteArray line = QByteArray::number(m_stall) + ' ' + QByteArray::number(residentMB(), 'f', 1) + '\n';
            (void)::write(STDOUT_FILENO, line.constData(), size_t(line.size()));
            std::_Exit(0);
        });
        m_timer.start();
        if (m_watchMs == kHoverWatchMs && m_onWatch) m_onWatch();
    }

    static double residentMB() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        return -1;
    }

    std::function<bool(QWidget*)> m_ours;
    std::function<void()> m_onWatch;
    int m_watchMs;
    bool m_seen = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_stall = 0;
};

} // namespace zr::bench
