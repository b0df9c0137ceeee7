#pragma once

// Long exports made on a worker thread while a progress window waits on the window's thread: the
// program stays drawn, its input is held by the modal window, and its "Annuler" asks the work to
// stop. What the work reads is taken on the window's thread beforehand; what it gives is used there
// afterwards (files written, the clipboard filled).

#include <QString>
#include <functional>

class QWidget;

namespace zr::Export {

struct Waiting {
    QString title; // the window's title
    QString label; // what is being made
    int steps = 1; // the progress counts up to it
    // Each step done so far, read every 50 ms from the window's thread; any thread writes it.
    std::function<int()> done;
    // Asks the work to stop ("Annuler", Échap or the window closed); called on the window's thread.
    std::function<void()> cancel;
};

// Runs `work` on a new thread (on this one when no thread can be started) and returns once it has
// returned; the window stays until then, a cancel included ("Annulation…"). True unless cancelled.
bool runWaiting(QWidget* parent, const Waiting& waiting, const std::function<void()>& work);

} // namespace zr::Export
