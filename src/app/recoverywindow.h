#pragma once

// The window "Sauvegardes automatiques": every automatic copy of every project, newest first,
// each with a button that brings it back as a new file and opens it.

#include "app/archives.h"

#include <QWidget>
#include <functional>

namespace zr {

class RecoveryWindow : public QWidget {
    Q_OBJECT
public:
    // Opens a file brought back from the archive; it reports its own errors.
    using Opener = std::function<void(const QString& path)>;

    // Lists the copies once, as the window is made; the list is not refreshed while it stays open.
    // "Ouvrir" copies the row's file into the recovered folder, closes the window and passes the
    // new file to `open` (nothing is passed when the copy failed).
    explicit RecoveryWindow(Opener open, QWidget* parent = nullptr);

    // The one recovery window of the program: made, with a fresh list, when none is open, else
    // brought to the front as it is. It is deleted when closed. A new one opens centred on
    // `opener` (on the screen without one).
    static RecoveryWindow* showShared(Opener open, const QWidget* opener = nullptr);

    const QList<Archives::Entry>& entries() const { return m_entries; }

    // The texts of a row: the date and the size as shown.
    static QString dateText(const QDateTime& date);
    static QString sizeText(qint64 bytes);

protected:
    // Escape closes the window, as "Fermer" does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reopen(const Archives::Entry& entry);

    Opener m_open;
    QList<Archives::Entry> m_entries;
};

} // namespace zr
