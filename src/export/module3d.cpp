/*
 * Looks up the 3D module's table under a process-wide name, which a UseModule object replaces
 * while it lives and restores when destroyed.
 */
#include "export/module3d.h"

#include "app/module.h"

namespace zr::Quick3D {

namespace {

QString& moduleName() {
    static QString name = QStringLiteral("3d");
    return name;
}

} // namespace

const Table* module(QString* reason) {
    return Module::table<Table>(moduleName(), reason);
}

UseModule::UseModule(const QString& name) : m_previous(moduleName()) {
    moduleName() = name;
}

UseModule::~UseModule() {
    moduleName() = m_previous;
}

} // namespace zr::Quick3D
