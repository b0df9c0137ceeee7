/*
 * Asks where to save a file and prepares names that a file system can take. askSavePath shortens
 * the suggested name with fitFileName, then opens the dialog in the folder last used, which it
 * remembers for the run of the program once a path is accepted. safeFileStem is separate: it
 * replaces characters but does not shorten.
 */
#include "export/filechooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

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
    // Checked again at each use, as the folder may have been deleted or unplugged since.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

} // namespace

void setFake(Fake value) { fake() = std::move(value); }

QString askSavePath(QWidget* parent, const SaveRequest& asked) {
    SaveRequest request = asked;
    request.suggestedName = fitFileName(asked.suggestedName);
    // The fake receives the shortened name, as the dialog would.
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

QString fitFileName(const QString& name, qsizetype maxBytes) {
    if (name.toUtf8().size() <= maxBytes) return name;
    // A short ending after the last dot is the suffix, kept whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place starts a hidden file's name, not a suffix; the 16 characters include
    // the dot.
    const QString suffix = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    const QString stem = name.left(name.size() - suffix.size());
    const QString mark = QStringLiteral("…");
    // Counted in UTF-8 bytes, of which the mark takes 3: with a limit of 20 and ".csv", 13 remain
    // for the stem.
    const qsizetype room = maxBytes - suffix.toUtf8().size() - mark.toUtf8().size();
    // Whole characters only, as the eye counts them (an accent with its letter, an emoji sequence).
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    for (qsizetype next = characters.toNextBoundary(); next > kept; next = characters.toNextBoundary()) {
        const qsizetype size = QStringView(stem).mid(kept, next - kept).toUtf8().size();
        // Stops before the character that would overflow, so none is cut in two.
        if (bytes + size > room) break;
        bytes += size;
        kept = next;
    }
    QString out = stem.left(kept);
    while (!out.isEmpty() && (out.back().isSpace() || out.back() == QLatin1Char('-'))) out.chop(1);
    // Nothing usable left of the stem: a fixed word stands in, not counted against room.
    if (out.isEmpty()) out = QStringLiteral("Export");
    return out + mark + suffix;
}

QString safeFileStem(const QString& name, const QString& fallback) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // "A/B" becomes "A-B", so the name cannot point into a subfolder; line breaks and other
        // control characters become spaces.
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
