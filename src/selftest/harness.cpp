/*
 * Prints verdicts, counts failures and writes pictures for the self-test. Verdicts leave through
 * print() and reasons through complain(), each to its sink when one is set and to the standard
 * stream otherwise. A picture that cannot be drawn adds to the failure count, while a file that
 * cannot be written is only named, since keep() leaves the count alone. The widget form of shot()
 * rests on the painter form, and shot() and window() both end in keep(). The count and the sinks
 * are globals without a lock, so calls are meant for one thread.
 */
#include "selftest/harness.h"

#include "app/document.h"
#include "app/filewrite.h"
#include "app/pngfile.h"
#include "app/theme.h"
#include "editor/editorview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QUndoStack>
#include <QWidget>

#include <cstdio>

namespace zr::SelfTest {

namespace {

// Only goes up; the self-test mode exits with 1 as soon as it is above zero.
int g_failures = 0;
Sink g_sink;
Sink g_errorSink;

// Pixels per point: a view of 100 x 50 points gives an image of 150 x 75 pixels.
constexpr double kScale = 1.5;

void print(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    if (g_sink) {
        g_sink(bytes);
        return;
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QPalette darkPalette() {
    QPalette palette = Theme::palette(ColorScheme::dark);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    return palette;
}

QString pictureName(const QString& name) { return QStringLiteral("« ") + name + QStringLiteral(".png »"); }

// "Image « a.png »" or "Fichier « a.pdf »", and the participle that goes with it.
QString sampleName(const QString& fileName, const char* feminine, const char* masculine) {
    // Decides the noun and the gender of the participle together; "A.PNG" counts as a picture too.
    const bool picture = fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    return (picture ? QStringLiteral("Image « ") : QStringLiteral("Fichier « ")) + fileName + QStringLiteral(" » ") +
           QString::fromUtf8(picture ? feminine : masculine);
}

// Returns false in every case, so that a caller can give the failure back in the same statement.
bool failedShot(const QString& name, const QString& why) {
    print(QStringLiteral("KO  capture ") + name);
    ++g_failures;
    complain(QStringLiteral("Image ") + pictureName(name) + QStringLiteral(" non faite : ") + why);
    return false;
}

} // namespace

int failures() { return g_failures; }

bool keep(const QString& folder, const QString& fileName, const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        complain(sampleName(fileName, "non faite", "non fait") + QStringLiteral(" : rien n'a été produit."));
        return false;
    }
    // A value here is the reason for a refusal; an empty optional means the file was written.
    if (const std::optional<QString> refused = writeFileSafely(QDir(folder).filePath(fileName), bytes)) {
        complain(sampleName(fileName, "non écrite", "non écrit") + QStringLiteral(" : ") + *refused);
        return false;
    }
    return true;
}

bool keepPicture(const QString& folder, const QString& fileName, const QImage& image) {
    if (image.isNull()) return false;
    const QByteArray bytes = encodePng(image);
    if (bytes.isEmpty()) {
        complain(sampleName(fileName, "non faite", "non fait") + QStringLiteral(" : l'encodage PNG a échoué."));
        return false;
    }
    return keep(folder, fileName, bytes);
}

void setSink(Sink sink) { g_sink = std::move(sink); }

void setErrorSink(Sink sink) { g_errorSink = std::move(sink); }

void complain(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    if (g_errorSink) {
        g_errorSink(bytes);
        return;
    }
    // What is waiting on standard output goes first, so that the two streams keep their order when
    // they end in the same place.
    std::fflush(stdout);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void check(bool ok, const QString& name) {
    // Both marks are four characters wide, so the names line up.
    print((ok ? QStringLiteral("ok  ") : QStringLiteral("KO  ")) + name);
    if (!ok) ++g_failures;
}

void spin(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    // processEvents returns once nothing is pending, so the loop keeps calling it until the
    // deadline. The floor of 1 covers the deadline passing between the test and the call. With 0
    // milliseconds no event is handled.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(deadline.remainingTime(), 1)));
}

bool shot(const std::function<void(QPainter&)>& paint, const QSizeF& sizePoints, const QString& folder,
          const QString& name) {
    const QSize pixels(qRound(sizePoints.width() * kScale), qRound(sizePoints.height() * kScale));
    // Tested after rounding: a side of 0.3 points becomes 0 pixels and is refused as well.
    if (pixels.isEmpty())
        return failedShot(name, QStringLiteral("la vue n'a pas de taille."));
    // At 1.5 pixels per point the limit is reached at about 21845 points a side.
    if (pixels.width() > 32768 || pixels.height() > 32768)
        return failedShot(name, QStringLiteral("la vue est trop grande pour une image."));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return failedShot(name, QStringLiteral("la mémoire manque pour l'image."));
    // Set before the painter opens, so that paint functions draw in points and not in pixels.
    image.setDevicePixelRatio(kScale);
    image.fill(Theme::panel(darkPalette()));
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::white);
        paint(painter);
    }
    const QByteArray bytes = encodePng(image);
    if (bytes.isEmpty()) return failedShot(name, QStringLiteral("l'encodage PNG a échoué."));
    return keep(folder, name + QStringLiteral(".png"), bytes);
}

bool shot(QWidget* view, const QString& folder, const QString& name) {
    if (!view) return failedShot(name, QStringLiteral("il n'y a pas de vue."));
    view->setPalette(darkPalette());
    view->setAutoFillBackground(true);
    // WA_Resized marks a widget that was given a size explicitly; without it, or with an empty
    // size, the size hint is taken.
    if (view->size().isEmpty() || !view->testAttribute(Qt::WA_Resized)) view->resize(view->sizeHint());
    view->ensurePolished();
    // The view may never have been shown, so its layout is applied here, before the children are
    // drawn.
    if (QLayout* layout = view->layout()) layout->activate();
    return shot([view](QPainter& p) { view->render(&p, QPoint(), QRegion(), QWidget::DrawChildren); },
                QSizeF(view->size()), folder, name);
}

bool window(const Project& project, Tab tab, SideTab side, const QString& folder, const QString& name) {
    // The whole program wears the dark appearance for the picture, as a user who chose it would see.
    const QPalette before = QGuiApplication::palette();
    QApplication::setPalette(Theme::palette(ColorScheme::dark));
    // Puts the palette back on every way out. Declared before the document and the frame, it is
    // destroyed after them, so the window is gone by the time the application's palette changes
    // back.
    struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{before};
    RackDocument document(project);
    QUndoStack undo;
    // Declared after the document and the undo stack, whose addresses the editor receives, so both
    // outlive the frame.
    QWidget frame;
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.setAttribute(Qt::WA_ShowWithoutActivating);
    frame.setWindowTitle(QStringLiteral("Zelvar - Rack"));
    frame.setPalette(Theme::palette(ColorScheme::dark));
    frame.resize(1500, 940);
    auto* editor = new EditorView(&document, tab, side, &undo, &frame);
    editor->setGeometry(0, 0, 1500, 940);
    frame.show();
    spin(600);
    const QImage picture = frame.grab().toImage();
    if (picture.isNull()) {
        print(QStringLiteral("KO  ") + name);
        ++g_failures;
        complain(QStringLiteral("Image ") + pictureName(name) +
                 QStringLiteral(" non faite : la fenêtre n'a pas pu être capturée."));
        return false;
    }
    // Not counted when only its encoding fails: the window was drawn, its picture alone is missing.
    return keepPicture(folder, name + QStringLiteral(".png"), picture);
}

} // namespace zr::SelfTest
