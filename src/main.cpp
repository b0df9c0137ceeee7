#include "model/coding.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// Until the editor window exists, the program reads the project files it is given and prints
// what they hold.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zelvar - Rack"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZR_VERSION));
    QTextStream out(stdout);
    out << "Zelvar - Rack " << ZR_VERSION << "\n";
    int status = 0;
    for (const QString& path : app.arguments().mid(1)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            out << path << " : ouverture impossible (" << file.errorString() << ")\n";
            status = 1;
            continue;
        }
        const auto project = zr::decodeProject(file.readAll());
        if (!project) {
            out << path << " : " << project.error() << "\n";
            status = 1;
            continue;
        }
        zr::Version all;
        all.racks = project->racks;
        out << path << " : " << all.summary() << "\n";
    }
    return status;
}
