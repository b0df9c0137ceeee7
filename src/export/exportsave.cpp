/*
 * Takes an export from the question of where to save it to the finished file, and turns each
 * failure into one alert and one outcome. saveExport stops at the first step that fails; show is
 * the single way out to the user, with two replaceable functions in front of the real box.
 */
#include "export/exportsave.h"

#include "app/filewrite.h"

#include <QMessageBox>

namespace zr {

namespace ExportAlert {
namespace {
Fake& fake() {
    static Fake value;
    return value;
}
BoxFake& boxFake() {
    static BoxFake value;
    return value;
}
} // namespace

void setFake(Fake value) { fake() = std::move(value); }
void setBoxFake(BoxFake value) { boxFake() = std::move(value); }

void show(QWidget* parent, const QString& sentence, const QString& title) {
    // The sentence fake wins over the box fake: with it set, no box is even built.
    if (fake()) {
        fake()(sentence);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, sentence, QMessageBox::Ok, parent);
    if (boxFake()) {
        boxFake()(box);
        return;
    }
    box.exec();
}
} // namespace ExportAlert

SaveOutcome saveExport(QWidget* parent, const SaveRequest& request, const std::function<QByteArray()>& build,
                       const QString& notBuiltMessage) {
    const QString path = FileChooser::askSavePath(parent, request);
    if (path.isEmpty()) return SaveOutcome::cancelled;
    // A missing build function counts as one that gave no bytes.
    const QByteArray bytes = build ? build() : QByteArray();
    if (bytes.isEmpty()) {
        ExportAlert::show(parent, notBuiltMessage);
        return SaveOutcome::notBuilt;
    }
    if (const auto error = writeFileSafely(path, bytes)) {
        ExportAlert::show(parent, *error);
        return SaveOutcome::notWritten;
    }
    return SaveOutcome::written;
}

} // namespace zr
