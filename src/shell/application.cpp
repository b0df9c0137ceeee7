#include "shell/application.h"

#include "app/document.h"
#include "app/settings.h"
#include "app/templates.h"
#include "app/theme.h"
#include "cabling/builtintemplates.h"
#include "editor/sidebar.h"
#include "library/catalogue.h"
#include "shell/documentwindow.h"
#include "shell/selftest_entry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sched.h>

namespace zr {

void setApplicationNames(const QString& version) {
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvar"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvar - Rack"));
    QCoreApplication::setApplicationVersion(version);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelvar - Rack"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zelvar-rack"));
}

namespace {

// The sizes of the icon's PNG files built in. Those offered to the window system, which X asks for
// all at once as each window opens, stop at kLargestOffered: the 512-pixel picture, three quarters
// of all the pixels, is decoded only when a picture that large is drawn.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256, 512};
constexpr int kLargestOffered = 256;

QString iconFile(int size) {
    return QStringLiteral(":/icons/zelvar-rack-%1.png").arg(size);
}

// The pictures offered to the window system, decoded once by whichever thread asks first: the
// start-up's warm-up thread, while the first window is being built.
const QHash<int, QImage>& offeredIconPictures() {
    static const QHash<int, QImage> pictures = [] {
        QHash<int, QImage> decoded;
        for (int size : kIconSizes)
            if (size <= kLargestOffered)
                if (QImage image(iconFile(size)); !image.isNull()) decoded.insert(size, image);
        return decoded;
    }();
    return pictures;
}

// The program's icon from those files, each turned into a pixmap only when a picture of about its
// size is asked for.
class AppIconEngine : public QIconEngine {
public:
    AppIconEngine() {
        for (int size : kIconSizes)
            if (QFile::exists(iconFile(size))) m_sizes.append(size);
    }

    bool isNull() override { return m_sizes.isEmpty(); }
    QIconEngine* clone() const override { return new AppIconEngine(*this); }
    QString key() const override { return QStringLiteral("ZelvarRackIcon"); }
    QList<QSize> availableSizes(QIcon::Mode = QIcon::Normal, QIcon::State = QIcon::Off) override {
        QList<QSize> out;
        for (int size : std::as_const(m_sizes))
            if (size <= kLargestOffered || out.isEmpty()) out.append(QSize(size, size));
        return out;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return side > 0 ? QSize(side, side) : QSize();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize side = actualSize(size, mode, state);
        if (side.isEmpty() || m_sizes.isEmpty()) return QPixmap();
        // The smallest picture at least as large, else the largest; scaled down to the size asked.
        int chosen = m_sizes.last();
        for (int s : std::as_const(m_sizes))
            if (s >= side.width()) {
                chosen = s;
                break;
            }
        QPixmap& decoded = m_decoded[chosen];
        if (decoded.isNull())
            decoded = chosen <= kLargestOffered ? QPixmap::fromImage(offeredIconPictures().value(chosen))
                                                : QPixmap(iconFile(chosen));
        if (decoded.isNull() || decoded.size() == side) return decoded;
        return decoded.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        painter->drawPixmap(rect, picture);
    }

private:
    QList<int> m_sizes;
    QHash<int, QPixmap> m_decoded;
};

// Keeps `thread` off the processor the calling thread runs on, where the scheduler often puts a new
// thread: there the two would take turns instead of running side by side. Nothing changes when
// that processor is the only one allowed.
void keepOffThisProcessor(std::jthread& thread) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int here = sched_getcpu();
    if (here < 0 || here >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    CPU_CLR(here, &allowed);
    if (CPU_COUNT(&allowed) > 0) pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
}

// Qt shares the large fills and picture conversions of a paint out to its global thread pool, which
// starts its threads as it first needs them: one by one, in the middle of the first window's paint.
// They are started beforehand here, each kept busy a moment so that the next one is a new thread.
void startPaintThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start([until] { std::this_thread::sleep_until(until); });
}

} // namespace

QIcon appIcon() {
    QIcon icon(new AppIconEngine);
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("zelvar-rack"));
    return icon;
}

ZelvarRackApp::ZelvarRackApp() {
    SelfTest::runIfRequested();
    const QIcon icon = appIcon();
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Qt's own texts (file dialogs, standard buttons, text field menus) in French when available.
    if (m_qtTexts.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qtTexts);
    // The settings exist from the start, and the program's folder with them; every window follows
    // the chosen appearance.
    AppSettings& settings = AppSettings::shared();
    Theme::applyAppearance(settings.scheme(), settings.accent());
    QObject::connect(&settings, &AppSettings::changed, &settings,
                     [&settings] { Theme::applyAppearance(settings.scheme(), settings.accent()); });
    // The template store sits below the catalogue and the cabling rules that build its built-ins.
    TemplateStore::setSharedBuiltins(&builtinTemplates);
    m_documents = std::make_unique<DocumentController>();
}

bool ZelvarRackApp::start(const QStringList& files) {
    if (!m_warmUp.joinable()) {
        // The catalogue, the sidebar's logo, the window icon's pictures and Qt's paint threads. None
        // needs a font or a widget, and each is kept once made (the window's own calls wait for
        // them); the settings and the appearance are read here, on the main thread.
        const AppSettings& settings = AppSettings::shared();
        const bool defaultLogo = settings.useCompanyLogo() && !settings.companyLogo();
        const bool light = Theme::background(QGuiApplication::palette()).lightnessF() >= 0.5;
        const qreal ratio = qApp->devicePixelRatio();
        m_warmUp = std::jthread([defaultLogo, light, ratio] {
            (void)BuiltinLibrary::all();
            if (defaultLogo) {
                // The logo as the sidebar shows it (its variant for light backgrounds if it has one).
                std::optional<QImage> logo = light ? AppSettings::defaultCompanyLogoOnLight() : std::nullopt;
                if (!logo) logo = AppSettings::defaultCompanyLogo();
                if (logo) (void)EditorSidebar::brandPicture(*logo, ratio);
            }
            (void)offeredIconPictures();
            startPaintThreads();
        });
        keepOffThisProcessor(m_warmUp);
    }
    if (files.isEmpty()) {
        RackDocument::dropReadAhead();
        m_documents->newDocument();
        return true;
    }
    bool opened = false;
    for (const QString& file : files)
        opened = m_documents->openFile(file) != nullptr || opened;
    // A file read later (from the menu) is read again then.
    RackDocument::dropReadAhead();
    return opened;
}

void ZelvarRackApp::startEarly(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    for (const QString& a : arguments.mid(1)) {
        if (a == QLatin1String("--")) break;
        if (a.startsWith(QLatin1String("--"))) return;
    }
    // Qt takes the first thread that touches it for the main thread: this one, before the others.
    (void)QThread::currentThread();
    // Joined at the end of the process, long after it is done. Fontconfig reads its configuration
    // and font lists here (several milliseconds), before Qt's first font needs them on this thread.
    static std::jthread catalogue([] {
        FcInit();
        (void)BuiltinLibrary::all();
    });
    keepOffThisProcessor(catalogue);
    for (const QString& file : filesFrom(arguments))
        RackDocument::readAhead(file);
}

QStringList ZelvarRackApp::filesFrom(const QStringList& arguments) {
    QStringList files;
    bool options = true;
    for (const QString& a : arguments.mid(1)) {
        if (options && a == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && a.startsWith(QLatin1Char('-'))) continue;
        files.append(a);
    }
    return files;
}

} // namespace zr
