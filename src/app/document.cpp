#include "app/document.h"

#include "app/archives.h"
#include "app/fileread.h"
#include "app/filewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QUndoCommand>
#include <QMutex>
#include <QUndoStack>
#include <future>
#include <memory>
#include <thread>

namespace zr {

// One undo step: the whole project before and after a change. The change is already made when the
// step is pushed, so its first redo does nothing.
class ProjectChange : public QUndoCommand {
public:
    ProjectChange(RackDocument* document, const QString& name, Project before, Project after)
        : QUndoCommand(name), m_document(document), m_before(std::move(before)), m_after(std::move(after)) {}

    ~ProjectChange() override {
        if (m_document && m_document->m_mergeTarget == this) m_document->m_mergeTarget = nullptr;
    }

    void undo() override { apply(m_before); }
    void redo() override {
        if (m_pushed) {
            apply(m_after);
            return;
        }
        m_pushed = true;
    }

    // A continuous change joining this step: redo now restores the latest state.
    void extend(const Project& after) { m_after = after; }

private:
    void apply(const Project& project) {
        if (!m_document) return;
        // Once something was undone or redone, no later change joins a step any more.
        m_document->m_mergeTarget = nullptr;
        m_document->restore(project);
    }

    QPointer<RackDocument> m_document;
    Project m_before;
    Project m_after;
    bool m_pushed = false;
};

namespace {

constexpr qint64 kMaxFileSize = kMaxReadSize;

// The reads started ahead, by path; each is taken once. Never destroyed: a read still under way at
// the end of the process is not waited for.
struct ReadsAhead {
    QMutex mutex;
    QHash<QString, std::shared_ptr<std::future<Result<Project>>>> reads;
};

ReadsAhead& readsAhead() {
    static ReadsAhead* r = new ReadsAhead;
    return *r;
}

std::optional<Result<Project>> takeReadAhead(const QString& path) {
    ReadsAhead& r = readsAhead();
    std::shared_ptr<std::future<Result<Project>>> read;
    {
        QMutexLocker lock(&r.mutex);
        read = r.reads.take(path);
    }
    if (!read) return std::nullopt;
    return read->get();
}

QString sizeText(qint64 bytes) {
    static const QLocale french(QLocale::French, QLocale::France);
    return french.formattedDataSize(bytes, 0, QLocale::DataSizeSIFormat);
}

} // namespace

RackDocument::RackDocument(Project project, QObject* parent)
    : QObject(parent), m_project(std::move(project)),
      m_clock([] { return std::chrono::steady_clock::now(); }),
      m_wallClock([] { return QDateTime::currentDateTime(); }) {
    if (!m_project.uid) m_project.uid = freshId();
}

RackDocument::~RackDocument() = default;

Result<Project> RackDocument::read(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return Result<Project>::failure(QStringLiteral("Ce fichier n'existe pas."));
    if (info.isDir())
        return Result<Project>::failure(QStringLiteral("C'est un dossier, pas un fichier de projet."));
    if (!info.isFile()) return Result<Project>::failure(QStringLiteral("Ce n'est pas un fichier ordinaire."));
    if (info.size() > kMaxFileSize)
        return Result<Project>::failure(
            QStringLiteral("Le fichier est bien trop gros pour être un projet (%1).")
                .arg(sizeText(info.size())));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::PermissionsError || !info.isReadable())
            return Result<Project>::failure(QStringLiteral("La lecture de ce fichier n'est pas autorisée."));
        return Result<Project>::failure(QStringLiteral("Le fichier n'a pas pu être ouvert."));
    }
    // Exactly the open file's size is read, checked against the limit first: the file may have
    // changed since it was listed.
    const FileBytes read = readWholeFile(file, kMaxFileSize);
    switch (read.failure) {
    case FileBytes::Failure::none:
        break;
    case FileBytes::Failure::tooLarge:
        return Result<Project>::failure(
            QStringLiteral("Le fichier est bien trop gros pour être un projet (%1).")
                .arg(sizeText(read.size)));
    case FileBytes::Failure::unreadable:
        return Result<Project>::failure(QStringLiteral("Le fichier n'a pas pu être lu jusqu'au bout."));
    case FileBytes::Failure::changed:
        return Result<Project>::failure(
            QStringLiteral("Le fichier a changé pendant sa lecture ; ouvrez-le à nouveau."));
    }
    const QByteArray& bytes = read.bytes;

    Result<Project> decoded = decodeProject(bytes);
    if (!decoded) return decoded;
    Project project = std::move(decoded).value();
    if (project.racks.isEmpty()) project.racks = {Rack()};
    if (!project.uid) project.uid = freshId();
    return project;
}

void RackDocument::readAhead(const QString& path) {
    ReadsAhead& r = readsAhead();
    QMutexLocker lock(&r.mutex);
    if (r.reads.contains(path)) return;
    // A thread of its own that ends with its read: the future waits for nothing when it goes.
    auto task = std::make_shared<std::packaged_task<Result<Project>()>>([path] { return read(path); });
    r.reads.insert(path, std::make_shared<std::future<Result<Project>>>(task->get_future()));
    std::thread([task] { (*task)(); }).detach();
}

void RackDocument::dropReadAhead() {
    ReadsAhead& r = readsAhead();
    QMutexLocker lock(&r.mutex);
    r.reads.clear();
}

void RackDocument::waitForReadsAhead() {
    ReadsAhead& r = readsAhead();
    QList<std::shared_ptr<std::future<Result<Project>>>> reads;
    {
        QMutexLocker lock(&r.mutex);
        reads = r.reads.values();
    }
    for (const auto& read : reads)
        read->wait();
}

RackDocument* RackDocument::open(const QString& path, QString* error, QObject* parent) {
    std::optional<Result<Project>> ahead = takeReadAhead(path);
    Result<Project> project = ahead ? std::move(*ahead) : read(path);
    if (!project) {
        if (error) *error = project.error();
        return nullptr;
    }
    const std::optional<int> format = project->formatVersion;
    auto* document = new RackDocument(std::move(project).value(), parent);
    document->m_openWarning = warning(format);
    return document;
}

std::optional<QString> RackDocument::takeOpenWarning() {
    std::optional<QString> w;
    std::swap(w, m_openWarning);
    return w;
}

const QSet<QString>& RackDocument::continuous() {
    static const QSet<QString> names{
        QStringLiteral("Couleur de la zone"),    QStringLiteral("Opacité de la zone"),
        QStringLiteral("Bordure de la zone"),    QStringLiteral("Coins de la zone"),
        QStringLiteral("Texte de la zone"),      QStringLiteral("Marge de la zone"),
        QStringLiteral("Dimensions de la zone"), QStringLiteral("Infos du projet"),
        QStringLiteral("Note de l'appareil"),    QStringLiteral("Renommer la zone"),
        QStringLiteral("Icône de la zone"),      QStringLiteral("Régler la zone"),
        QStringLiteral("Renommer"),
    };
    return names;
}

std::optional<QString> RackDocument::warning(std::optional<int> formatVersion) {
    if (!formatVersion || *formatVersion < 4) return std::nullopt;
    return QStringLiteral(
               "Ce projet a été enregistré par une version plus récente de Zelvar - Rack (format ") +
           QString::number(*formatVersion) + QStringLiteral(", cette version lit le format ") +
           QStringLiteral("3") +
           QStringLiteral("). Certaines données peuvent ne pas s'afficher, et les enregistrer ici les "
                          "perdrait. Faites une copie du fichier avant de continuer.");
}

Result<QByteArray> RackDocument::encode(const Project& project) {
    Project copy = project;
    copy.formatVersion = 3;
    return encodeProject(copy, true);
}

QString RackDocument::copyName(const Project& project) {
    if (project.info && !project.info->event.isEmpty()) return project.info->event;
    if (!project.racks.isEmpty()) return project.racks.first().name;
    return QStringLiteral("Projet");
}

void RackDocument::change(QUndoStack* undo, const QString& name, const Mutation& mutation, const QString& subject) {
    Project previous = m_project;
    if (mutation) mutation(m_project);
    emit changed();
    const auto now = m_clock();

    const bool quickRepeat = continuous().contains(name) && m_lastChange && m_lastChange->name == name &&
                             m_lastChange->subject == subject && now - m_lastChange->at < std::chrono::seconds(1) &&
                             !m_restoring;
    if (undo) {
        // Join only the step the previous change made, still on top, never undone or redone, and
        // not the saved state: otherwise the change could never be undone, a pending redo would
        // overwrite it, or the window would not show it as modified.
        const bool joinable = m_mergeTarget && undo->index() > 0 &&
                              undo->command(undo->index() - 1) == m_mergeTarget &&
                              undo->cleanIndex() != undo->index();
        if (quickRepeat && joinable) {
            m_mergeTarget->extend(m_project);
        } else {
            auto* step = new ProjectChange(this, name, std::move(previous), m_project);
            undo->push(step);
            m_mergeTarget = step;
        }
    } else {
        m_mergeTarget = nullptr;
    }
    m_lastChange = LastChange{name, now, subject};
}

void RackDocument::restore(const Project& project) {
    m_restoring = true;
    m_project = project;
    emit changed();
    m_restoring = false;
}

std::optional<QString> RackDocument::writeFile(const QByteArray& bytes, const QString& path) {
    return writeFileSafely(path, bytes);
}

std::optional<QString> RackDocument::save(const QString& path, QSettings& settings) {
    m_copyWarning.reset();
    const Result<QByteArray> bytes = encode(m_project);
    if (!bytes) return bytes.error();
    const std::optional<QString> failure = writeFile(bytes.value(), path);
    // The copy never fails the save; made even when the write failed, it keeps the work somewhere.
    // A copy that failed is told apart, never hidden behind the save's success.
    if (m_project.uid && Archives::enabled(settings)) {
        QString copyFailure;
        Archives::archive(bytes.value(), *m_project.uid, copyName(m_project), Archives::keep(settings),
                          m_wallClock(), {}, 120.0, &copyFailure);
        if (!copyFailure.isEmpty()) m_copyWarning = copyFailure;
    }
    return failure;
}

} // namespace zr
