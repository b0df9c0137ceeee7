/*
 * Finds a module's table of function pointers by name and keeps the answer for the life of the
 * process. A request looks first at the kept answers, then at an entry registered in the program,
 * then at library files in the search folders. One mutex guards this shared state, and failures
 * are kept like successes.
 */
#include "app/module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

namespace zr::Module {

namespace {

struct Loaded {
    const void* table = nullptr;
    QString reason;
};

struct Registry {
    QMutex mutex;
    QHash<QString, Entry> builtIn;
    QHash<QString, Loaded> loaded;
    // Every library loaded, kept (as the registry is) to the end of the process.
    QList<QLibrary*> libraries;
};

// Never destroyed, as the modules are never unloaded: what they made may outlive every static.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

QString otherVersion(const QString& name) {
    return QStringLiteral("Le module « %1 » ne correspond pas à cette version du programme.").arg(name);
}

// Must be called with the registry's mutex held, since it adds to the shared list. A file that
// fails to load lets the search go on to the next folder.
Loaded loadFile(const QString& name, QList<QLibrary*>& libraries) {
    const QString file = QStringLiteral("libzelvar-%1.so").arg(name);
    QString lastError;
    for (const QString& folder : folders()) {
        const QString path = QDir(folder).filePath(file);
        if (!QFileInfo(path).isFile()) continue;
        // Never unloaded: what the module made (Qt types, its libraries' state) lives on.
        auto* library = new QLibrary(path);
        library->setLoadHints(QLibrary::PreventUnloadHint);
        if (!library->load()) {
            lastError = library->errorString();
            delete library;
            continue;
        }
        libraries << library;
        const auto entry = reinterpret_cast<Entry>(library->resolve("zelvar_module_entry"));
        const void* table = entry ? entry(kInterface) : nullptr;
        // The first file that loads ends the search, even with a null table: a missing entry
        // symbol and a refused version give the same reason.
        return {table, table ? QString() : otherVersion(name)};
    }
    if (!lastError.isEmpty())
        return {nullptr, QStringLiteral("Le module « %1 » n'a pas pu être chargé : %2").arg(name, lastError)};
    return {nullptr, QStringLiteral("Le module « %1 » est introuvable à côté du programme.").arg(name)};
}

} // namespace

QStringList folders() {
    QStringList list;
    // Without an application object the program's own path is unknown, which leaves just the build
    // folder.
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        list << program.filePath(QStringLiteral("modules"))
             << QDir::cleanPath(program.filePath(QStringLiteral(ZR_INSTALLED_MODULE_DIR)))
             // A program that lives among the modules (the datasheet reader).
             << program.path();
    }
    list << QStringLiteral(ZR_BUILD_MODULE_DIR);
    list.removeDuplicates();
    return list;
}

const void* load(const QString& name, QString* reason) {
    Registry& r = registry();
    // Held through the load itself, so that two threads asking at once load a module once. An
    // entry must not call load(), as this mutex is not recursive.
    QMutexLocker lock(&r.mutex);
    auto found = r.loaded.constFind(name);
    if (found == r.loaded.constEnd()) {
        Loaded result;
        if (const auto builtIn = r.builtIn.value(name)) {
            result.table = builtIn(kInterface);
            if (!result.table) result.reason = otherVersion(name);
        } else {
            result = loadFile(name, r.libraries);
        }
        found = r.loaded.insert(name, result);
    }
    if (!found->table && reason) *reason = found->reason;
    return found->table;
}

void registerBuiltIn(const QString& name, Entry entry) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (entry)
        r.builtIn.insert(name, entry);
    else
        r.builtIn.remove(name);
    // Drops the kept answer, a failure included, so that the next load() asks again.
    r.loaded.remove(name);
}

} // namespace zr::Module
