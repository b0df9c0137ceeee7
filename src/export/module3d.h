#pragma once

// The 3D module, loaded at the first 3D view or picture of the process, or made ready when the
// pointer first comes over a window's 3D tab (never during start-up): Qt Quick, Qml and Quick 3D
// come with it. Without it, the 3D tab and the pictures behave as without a GPU.

#include "export/quick3d.h"

#include <QString>

namespace zr::Quick3D {

// The module's table, loaded once; null with the loader's French reason when it cannot be used.
const Table* module(QString* reason = nullptr);

// A seam for tests: the module is looked for under another name while this lives (one that no file
// has, or one registered with zr::Module::registerBuiltIn).
class UseModule {
public:
    explicit UseModule(const QString& name);
    ~UseModule();
    UseModule(const UseModule&) = delete;
    UseModule& operator=(const UseModule&) = delete;

private:
    QString m_previous;
};

} // namespace zr::Quick3D
