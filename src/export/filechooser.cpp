#include "export/filechooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace zr::FileChooser {

namespace {

Fake& fake() {
    static Fake value;
    return value;
}

QString& lastFolder() {
    static QString value;
    return value;
}

QString startFolder() {
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

} // namespace

void setFake(Fake value) { fake() = std::move(value); }

QString askSavePath(QWidget* parent, const SaveRequest& request) {
    if (fake()) return fake()(request);
    QFileDialog dialog(parent, QStringLiteral("Enregistrer"),
                       QDir(startFolder()).filePath(request.suggestedName), request.filterName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.suffix.isEmpty()) dialog.setDefaultSuffix(request.suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path = dialog.selectedFiles().first();
    lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

QString safeFileStem(const QString& name, const QString& fallback) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/')) out += QLatin1Char('-');
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                 c == QChar::ParagraphSeparator)
            out += QLatin1Char(' ');
        else out += c;
    }
    if (out.trimmed().isEmpty()) return fallback;
    return out;
}

} // namespace zr::FileChooser
