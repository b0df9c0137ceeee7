#pragma once

// One open project: reading and writing its file, the newer-format warning, and the one function
// through which the project changes, with undo steps on the window's undo stack.

#include "model/coding.h"
#include "model/model.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <optional>

class QSettings;
class QUndoStack;

namespace zr {

class ProjectChange;

class RackDocument : public QObject {
    Q_OBJECT
public:
    using Mutation = std::function<void(Project&)>;
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    using WallClock = std::function<QDateTime()>;

    struct LastChange {
        QString name;
        std::chrono::steady_clock::time_point at;
        QString subject;
    };

    // A document for `project`, which gets a fresh identifier when it has none. The default is a new
    // project: one default rack and nothing else.
    explicit RackDocument(Project project = Project(), QObject* parent = nullptr);
    ~RackDocument() override;

    // Reads a project file: nothing but a regular file of reasonable size is read, the decoding is all
    // or nothing, an empty rack list becomes one default rack and a missing identifier a fresh one.
    // The error is one French sentence giving the reason.
    static Result<Project> read(const QString& path);
    // A document for the file, holding the newer-format warning when there is one; nullptr and the
    // reason in `error` when the file cannot be read.
    static RackDocument* open(const QString& path, QString* error, QObject* parent = nullptr);
    // Starts reading `path` (as read() does) on a thread of its own, so that the program's start-up
    // reads the files named on its command line while Qt starts; needs no application object. The
    // next open() of exactly that path takes what was read, waiting for the end of the read if
    // needed. dropReadAhead() forgets every read not taken (after the start-up's files are open).
    static void readAhead(const QString& path);
    static void dropReadAhead();
    // Waits for the end of every read started ahead and not yet taken (or dropped). Not to be called
    // while another thread may open a document.
    static void waitForReadsAhead();

    const Project& project() const { return m_project; }
    const std::optional<QString>& openWarning() const { return m_openWarning; }
    // The warning, once: it is absent afterwards.
    std::optional<QString> takeOpenWarning();
    const std::optional<LastChange>& lastChange() const { return m_lastChange; }

    // The one way the project changes: applies `mutation` and records one undo step named `name` on
    // `undo` (when given). A change of one of the continuous names that follows a change of the same
    // name by less than a second joins that change's step, as long as that step is still the last one
    // on the stack, nothing was undone or redone since and the stack was not saved at it. `subject`
    // names what the change is made to (a rack): changes of two subjects never share a step.
    void change(QUndoStack* undo, const QString& name, const Mutation& mutation, const QString& subject = {});

    // The action names whose quick repeats share one undo step: typing in a name field, dragging a
    // slider.
    static const QSet<QString>& continuous();
    // The warning shown when a file comes from a newer version; nothing below format 4.
    static std::optional<QString> warning(std::optional<int> formatVersion);
    // The file's bytes: the project with format version 3, indented, keys sorted.
    static Result<QByteArray> encode(const Project& project);
    // The name an automatic copy takes: the event, else the first rack's name, else "Projet".
    static QString copyName(const Project& project);

    // Writes the project to `path`; nothing on success, else the reason as a French sentence. The
    // file is replaced whole or left as it was. When the project could be encoded, the same bytes are
    // offered to the automatic copies (when turned on in `settings`), even if the write failed.
    std::optional<QString> save(const QString& path, QSettings& settings);
    // Why the automatic copy of the latest save failed, when it did (the save itself may have
    // succeeded); nothing when the copy was written or not needed.
    const std::optional<QString>& copyWarning() const { return m_copyWarning; }
    // Writes bytes to a file through zr::writeFileSafely.
    static std::optional<QString> writeFile(const QByteArray& bytes, const QString& path);

    // Clocks, for tests: the one that times continuous changes, and the one that dates copies.
    void setClock(SteadyClock clock) { m_clock = std::move(clock); }
    void setWallClock(WallClock clock) { m_wallClock = std::move(clock); }

signals:
    // After each change of the project, once per change, undo or redo.
    void changed();

private:
    friend class ProjectChange;
    void restore(const Project& project);

    Project m_project;
    std::optional<QString> m_openWarning;
    std::optional<QString> m_copyWarning;
    std::optional<LastChange> m_lastChange;
    // The step the latest change made or joined, while nothing was undone or redone since.
    ProjectChange* m_mergeTarget = nullptr;
    bool m_restoring = false;
    SteadyClock m_clock;
    WallClock m_wallClock;
};

} // namespace zr
