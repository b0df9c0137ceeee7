#include "saveloop.h"

#include "app/archives.h"
#include "app/document.h"
#include "shell_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>
#include <csignal>
#include <iostream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using zr::Project;
using zr::RackDocument;

namespace {

// A project big enough for a save to take a few milliseconds, so that kills land inside saves.
Project bigProject(quint64 round) {
    Project p;
    p.racks.clear();
    for (int r = 0; r < 6; ++r) {
        zr::Rack rack;
        rack.name = QStringLiteral("Rack %1").arg(r);
        rack.units = 42;
        const int devices = 30 + int((round + r) % 20); // the file's length changes from save to save
        for (int d = 0; d < devices; ++d) {
            zr::Device device;
            device.name = QStringLiteral("Appareil %1.%2").arg(r).arg(d);
            device.spec.id = QStringLiteral("Marque|Modèle %1").arg(d);
            device.spec.brand = QStringLiteral("Marque");
            device.spec.model = QStringLiteral("Modèle %1").arg(d);
            device.spec.ports = {
                {zr::Signal::sdi, zr::PortDirection::input, 8, QStringLiteral("SDI In"), {}},
                {zr::Signal::sdi, zr::PortDirection::output, 8, QStringLiteral("SDI Out"), {}},
                {zr::Signal::ethernet, zr::PortDirection::both, 2, QStringLiteral("LAN"), {}}};
            device.u = d + 1;
            rack.devices.append(device);
        }
        p.racks.append(rack);
    }
    p.racks.first().name = QStringLiteral("Tour %1").arg(round);
    return p;
}

} // namespace

int runSaveLoop(const char* path) {
    int argc = 1;
    char name[] = "save-loop";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(path);
    QSettings settings(file + QStringLiteral(".conf"), QSettings::IniFormat);
    RackDocument document(bigProject(0));
    // Every child counts from its own number, so that the file tells which save it holds.
    for (quint64 round = quint64(QCoreApplication::applicationPid()) * 100000;; ++round) {
        document.change(nullptr, QStringLiteral("Renommer"), [round](Project& p) {
            const QUuid uid = *p.uid;
            p = bigProject(round);
            p.uid = uid;
        });
        document.save(file, settings);
    }
}

namespace {

class SaveLoopTest : public ShellTest {
protected:
    pid_t spawnChild(const QString& file) {
        const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
        const QByteArray target = file.toLocal8Bit();
        char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(kSaveLoopOption),
                        const_cast<char*>(target.constData()), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) return -1;
        return pid;
    }
    static void killChild(pid_t pid) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
};

TEST_F(SaveLoopTest, KillingASaveAtAnyMomentNeverLeavesABrokenProject) {
    const QString file = path(QStringLiteral("tournée.zlrack"));
    std::mt19937 random(20251219);

    // A first save, so that there is a file to protect from then on.
    pid_t pid = spawnChild(file);
    ASSERT_GT(pid, 0);
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(file) && waited.elapsed() < 10000)
        QThread::msleep(2);
    killChild(pid);
    ASSERT_TRUE(QFileInfo::exists(file));
    // Kill each child at a random moment of its saving, which starts once it is up: as long as
    // the first child took to write the file (much longer under a sanitizer).
    const int startUp = int(waited.elapsed());
    std::uniform_int_distribution<int> delay(startUp / 2 + 5, startUp + 90);

    QElapsedTimer total;
    total.start();
    QSet<QString> rounds;
    int kills = 0;
    // 15 s of kills, and at least 20 however slow a busy machine makes each round.
    while (kills < 150 && (total.elapsed() < 15000 || (kills < 20 && total.elapsed() < 180000))) {
        pid = spawnChild(file);
        ASSERT_GT(pid, 0);
        QThread::msleep(delay(random));
        killChild(pid);
        ++kills;
        const auto read = RackDocument::read(file);
        ASSERT_TRUE(read) << "after kill " << kills << ": " << read.error().toStdString();
        rounds.insert(read->racks.first().name);
    }
    std::cout << "  " << kills << " kills, " << rounds.size() << " different saves read back\n";
    EXPECT_GE(kills, 20);
    // The children did save between the kills: the file went through many states.
    EXPECT_GT(rounds.size(), 5u);
    // The automatic copies are written the same way.
    for (const zr::Archives::Entry& e : zr::Archives::list())
        EXPECT_TRUE(RackDocument::read(e.path)) << e.path.toStdString();
}

} // namespace
