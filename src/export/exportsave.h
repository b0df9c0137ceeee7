#pragma once

// The one way an export is saved: ask where, build the bytes only then, write them safely, and
// say in an alert when the file could not be made or written. Nothing is written on cancel.

#include "export/filechooser.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace zr {

enum class SaveOutcome { cancelled, written, notBuilt, notWritten };

// notBuiltMessage: the alert when build gives no bytes ("L'image n'a pas pu être créée.").
SaveOutcome saveExport(QWidget* parent, const SaveRequest& request, const std::function<QByteArray()>& build,
                       const QString& notBuiltMessage);

namespace ExportAlert {
// Shows a warning: "L'export a échoué" with the sentence. Tests replace it by a fake.
void show(QWidget* parent, const QString& sentence);
using Fake = std::function<void(const QString& sentence)>;
void setFake(Fake fake);
struct FakeGuard {
    explicit FakeGuard(Fake fake) { setFake(std::move(fake)); }
    ~FakeGuard() { setFake({}); }
    FakeGuard(const FakeGuard&) = delete;
    FakeGuard& operator=(const FakeGuard&) = delete;
};
} // namespace ExportAlert

} // namespace zr
