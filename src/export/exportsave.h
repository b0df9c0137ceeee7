#pragma once

// The one way an export is saved: ask where, build the bytes only then, write them safely, and
// say in an alert when the file could not be made or written. Nothing is written on cancel.

#include "export/filechooser.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace zr {

enum class SaveOutcome { cancelled, written, notBuilt, notWritten };

// notBuiltMessage: the alert when build gives no bytes ("L'image n'a pas pu être créée.").
SaveOutcome saveExport(QWidget* parent, const SaveRequest& request, const std::function<QByteArray()>& build,
                       const QString& notBuiltMessage);

namespace ExportAlert {
inline QString defaultTitle() { return QStringLiteral("L'export a échoué"); }
// Shows a warning with the sentence, titled "L'export a échoué" unless another title is given (an
// empty one: the sentence alone). Tests replace it by a fake, or look at the box instead of showing it.
void show(QWidget* parent, const QString& sentence, const QString& title = defaultTitle());
using Fake = std::function<void(const QString& sentence)>;
void setFake(Fake fake);
struct FakeGuard {
    explicit FakeGuard(Fake fake) { setFake(std::move(fake)); }
    ~FakeGuard() { setFake({}); }
    FakeGuard(const FakeGuard&) = delete;
    FakeGuard& operator=(const FakeGuard&) = delete;
};
using BoxFake = std::function<void(const QMessageBox& box)>;
void setBoxFake(BoxFake fake);
struct BoxFakeGuard {
    explicit BoxFakeGuard(BoxFake fake) { setBoxFake(std::move(fake)); }
    ~BoxFakeGuard() { setBoxFake({}); }
    BoxFakeGuard(const BoxFakeGuard&) = delete;
    BoxFakeGuard& operator=(const BoxFakeGuard&) = delete;
};
} // namespace ExportAlert

} // namespace zr
