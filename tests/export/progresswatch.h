#pragma once

// A timer on the window's thread while an export waits behind its progress window: it counts its
// ticks while the window shows (the thread ran during the work), keeps the window's texts, and can
// press its "Annuler" the first time it sees it, keeping a picture of it.

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace zr::test {

struct ProgressWatch {
    int ticks = 0; // seen with the progress window shown
    int pressed = 0;
    QString title, label, button;
    QTimer timer;
    bool grabbed = false;

    explicit ProgressWatch(bool pressCancel, const QString& picture = {}) {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this, pressCancel, picture] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(w);
                if (!progress || !progress->isVisible()) continue;
                ++ticks;
                if (title.isEmpty()) {
                    title = progress->windowTitle();
                    label = progress->labelText();
                    if (auto* b = progress->findChild<QPushButton*>()) button = b->text();
                }
                // The picture once the bar has moved (or before pressing).
                if (!picture.isEmpty() && !grabbed && (pressCancel || progress->value() > 0)) {
                    progress->grab().save(picture);
                    grabbed = true;
                }
                if (pressCancel && !pressed) {
                    if (auto* b = progress->findChild<QPushButton*>()) {
                        b->click();
                        ++pressed;
                    }
                }
            }
        });
        timer.start();
    }
};

} // namespace zr::test
