#pragma once

// The parts of the program that need a large library of their own (the 3D view with Qt Quick 3D,
// the PDF readers with poppler, qpdf and Tesseract, the cut-out with OpenCV) are shared modules
// beside the program, loaded at their first use: starting the program then neither loads those
// libraries nor runs their start-up.
//
// A module is built from a `module/` folder of its subsystem, links Qt and its own large libraries
// only (never the program's libraries: the table it returns is its whole face), and defines
//     ZR_MODULE_ENTRY { return version == zr::Module::kInterface ? &table : nullptr; }
// where `table` is the subsystem's structure of function pointers for that module.

#include <QString>

#define ZR_MODULE_ENTRY                                                                                      \
    extern "C" __attribute__((visibility("default"))) const void* zelvar_module_entry(int version)

namespace zr::Module {

// The version of every module table, raised whenever one of them changes: a module that answers
// another version (one left from an older build) is not used.
constexpr int kInterface = 2;

using Entry = const void* (*)(int version);

// The table of the module `name` (the file libzelvar-<name>.so), loaded once and kept to the end of
// the process; null when it cannot be found, loaded or answered, with the French reason in `reason`.
// Safe from any thread.
const void* load(const QString& name, QString* reason = nullptr);

template <class Table>
const Table* table(const QString& name, QString* reason = nullptr) {
    return static_cast<const Table*>(load(name, reason));
}

// For programs built with a module's sources in them (the fuzzers): its entry is used, not a file.
// A null entry goes back to the file (tests use an entry that answers nothing, then this).
void registerBuiltIn(const QString& name, Entry entry);

// The folders searched for modules, in order: the program's own `modules` folder, the installed
// one, the program's own folder (for a program installed among the modules), then the build
// folder's (for the test programs).
QStringList folders();

} // namespace zr::Module
