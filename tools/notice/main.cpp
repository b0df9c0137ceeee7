// Builds the user manual, "Notice.pdf", from its HTML chapters.
//
//   zelvar-notice <manual folder> <output.pdf>
//
// Every "*.html" file of the folder is one chapter, taken in the order of the file names, under
// the style sheet "notice.css". Pictures are named relative to the folder. The pages are A4 with
// a footer carrying the title and the page number (the cover has none). A missing picture or an
// unreadable chapter fails the build rather than giving a manual with holes in it.

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>

namespace {

void fail(const QString& message) {
    std::fprintf(stderr, "zelvar-notice : %s\n", qPrintable(message));
}

std::optional<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// The pictures a chapter names that do not exist.
QStringList missingPictures(const QString& html, const QDir& folder) {
    QStringList missing;
    static const QRegularExpression img(QStringLiteral("<img[^>]*\\bsrc=\"([^\"]+)\""));
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QString src = it.next().captured(1);
        if (!QFileInfo::exists(folder.filePath(src))) missing << src;
    }
    return missing;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        fail(QStringLiteral("usage : zelvar-notice <dossier de la notice> <fichier.pdf>"));
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString output = QString::fromLocal8Bit(argv[2]);

    const auto css = readText(folder.filePath(QStringLiteral("notice.css")));
    if (!css) {
        fail(QStringLiteral("feuille de style illisible dans %1").arg(folder.path()));
        return 1;
    }
    const QStringList chapters = folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    if (chapters.isEmpty()) {
        fail(QStringLiteral("aucun chapitre dans %1").arg(folder.path()));
        return 1;
    }
    QString body;
    for (const QString& name : chapters) {
        const auto text = readText(folder.filePath(name));
        if (!text || text->trimmed().isEmpty()) {
            fail(QStringLiteral("chapitre illisible ou vide : %1").arg(name));
            return 1;
        }
        if (const QStringList missing = missingPictures(*text, folder); !missing.isEmpty()) {
            fail(QStringLiteral("%1 : image introuvable : %2").arg(name, missing.join(QStringLiteral(", "))));
            return 1;
        }
        body += *text;
    }

    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("écriture impossible : %1").arg(output));
        return 1;
    }
    QPdfWriter writer(&file);
    writer.setTitle(QStringLiteral("Notice de Zelvar - Rack"));
    writer.setCreator(QStringLiteral("Zelvar - Rack"));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 18, 20, 16), QPageLayout::Millimeter));

    QTextDocument doc;
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(10);
    doc.setDefaultFont(base);
    doc.setDefaultStyleSheet(*css);
    doc.setBaseUrl(QUrl::fromLocalFile(folder.absolutePath() + QLatin1Char('/')));
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setHtml(QStringLiteral("<html><body>%1</body></html>").arg(body));

    const QRectF paper = writer.pageLayout().paintRectPixels(writer.resolution());
    const double footer = writer.resolution() * 0.35; // about 9 mm for the page number
    const QSizeF page(paper.width(), paper.height() - footer);
    doc.setPageSize(page);
    const int pages = doc.pageCount();

    QPainter painter(&writer);
    QFont small = base;
    small.setPointSizeF(8);
    for (int i = 0; i < pages; ++i) {
        if (i > 0) writer.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        doc.drawContents(&painter, QRectF(QPointF(0, i * page.height()), page));
        painter.restore();
        if (i == 0) continue; // the cover
        painter.setFont(small);
        painter.setPen(QColor(0x70, 0x76, 0x80));
        const QRectF line(0, page.height() + footer * 0.35, page.width(), footer * 0.65);
        painter.drawLine(
            QLineF(0, page.height() + footer * 0.25, page.width(), page.height() + footer * 0.25));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Notice de Zelvar - Rack"));
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1 / %2").arg(i + 1).arg(pages));
    }
    if (!painter.end() || !file.commit()) {
        fail(QStringLiteral("écriture impossible : %1").arg(output));
        return 1;
    }
    return 0;
}
