#pragma once

// Reads back the program's PDFs with poppler's command-line tools (pdfinfo, pdftotext, pdftoppm),
// an implementation independent of the one that wrote them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace zr::testpdf {

// Runs a tool on the bytes saved in a temporary file; its standard output, or empty on failure.
inline QByteArray runTool(const QString& program, const QStringList& before, const QByteArray& pdf,
                          const QStringList& after = {}, QString* outputFolder = nullptr,
                          QTemporaryDir* keep = nullptr) {
    QTemporaryDir local;
    QTemporaryDir& dir = keep ? *keep : local;
    const QString path = dir.filePath(QStringLiteral("in.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {};
    file.close();
    QProcess process;
    process.start(program, QStringList(before) << path << after);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    if (outputFolder) *outputFolder = dir.path();
    return process.readAllStandardOutput();
}

// The size of every page in points, from pdfinfo.
inline std::vector<QSizeF> pageSizes(const QByteArray& pdf) {
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"),
                                                   {QStringLiteral("-f"), QStringLiteral("1"),
                                                    QStringLiteral("-l"), QStringLiteral("100000")},
                                                   pdf));
    std::vector<QSizeF> sizes;
    static const QRegularExpression re(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"));
    auto it = re.globalMatch(info);
    while (it.hasNext()) {
        const auto m = it.next();
        sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

// The document information pdfinfo reports ("Title", "Author", "Creator"…), by field name.
inline QMap<QString, QString> documentInfo(const QByteArray& pdf) {
    const QString info =
        QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8")}, pdf));
    QMap<QString, QString> fields;
    static const QRegularExpression re(QStringLiteral(R"(^([A-Za-z ]+):[ \t]*(.*)$)"),
                                       QRegularExpression::MultilineOption);
    auto it = re.globalMatch(info);
    while (it.hasNext()) {
        const auto m = it.next();
        fields.insert(m.captured(1), m.captured(2).trimmed());
    }
    return fields;
}

// The XMP metadata stream of the document, as pdfinfo prints it.
inline QString xmpMetadata(const QByteArray& pdf) {
    return QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta")}, pdf));
}

// The text of one page (from 1), in reading layout, or of every page when page is 0.
inline QString pageText(const QByteArray& pdf, int page = 0) {
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), args, pdf, {QStringLiteral("-")}));
}

// One page (from 1) rendered at `dpi`.
inline QImage renderPage(const QByteArray& pdf, int page, int dpi = 72) {
    QTemporaryDir dir;
    QString folder;
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile")},
            pdf, {dir.filePath(QStringLiteral("page"))}, &folder, &dir);
    return QImage(dir.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
}

} // namespace zr::testpdf
