#include "shell/application.h"

#include "app/settings.h"
#include "app/templates.h"
#include "app/theme.h"
#include "cabling/builtintemplates.h"
#include "shell/documentwindow.h"
#include "shell/selftest_entry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>

namespace zr {

void setApplicationNames(const QString& version) {
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvar"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvar - Rack"));
    QCoreApplication::setApplicationVersion(version);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelvar - Rack"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zelvar-rack"));
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256, 512}) {
        const QString file = QStringLiteral(":/icons/zelvar-rack-%1.png").arg(size);
        if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
    }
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
    if (files.isEmpty()) {
        m_documents->newDocument();
        return true;
    }
    bool opened = false;
    for (const QString& file : files)
        opened = m_documents->openFile(file) != nullptr || opened;
    return opened;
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
