// The photo bank's bulk work and the editor's cut-out: a folder of 300 photos 1600 pixels wide
// imported by name (goal: 10 s at most), the zip export and import of that bank (export: 3 s at
// most), hostile zips imported (goal: refused or imported in 2 s at most per 1 000 entries, peak
// memory far below the archive's inflated size, the bank holding no more than the pictures), a zip
// import cancelled while it decodes, and the editor's cut-out of a 1600 × 900 photo with the
// longest pause of the main thread while it runs (the work is on a thread of its own).

#include "library/catalogue.h"
#include "photos/archiveimport.h"
#include "photos/hostile_zips.h"
#include "photos/photocommands.h"
#include "photos/photoeditor.h"
#include "photos/photostore.h"
#include "photos/zipfiles.h"
#include "support/photoshots.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>
#include <zip.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace zr;
using zr::test::cameraShot;
using zr::test::productShot;

namespace {

QImage plainPicture() {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

enum class Incoming { bankPngs, productJpegs, cameraJpegs };

// 300 photos named after 150 built-in models, front and rear, made once: PNGs 1600 wide that the
// bank can take as they are, or 1600 × 900 JPEGs, of products on white or from a camera, which it
// encodes as PNG. `fullBytes` is what zlib's strongest level makes of the pictures the bank keeps.
struct IncomingFolder {
    QTemporaryDir dir;
    QList<DeviceSpec> models = BuiltinLibrary::all();
    qint64 bytes = 0;
    qint64 fullBytes = 0;
    int files = 0;
    explicit IncomingFolder(Incoming kind) {
        const bool jpeg = kind != Incoming::bankPngs;
        const auto encoded = [jpeg](const QImage& image) {
            if (!jpeg) return png(image);
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 92);
            return out;
        };
        const auto strongest = [](const QByteArray& file) {
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "png");
            writer.setQuality(0);
            writer.write(QImage::fromData(file).convertToFormat(QImage::Format_ARGB32));
            return qint64(out.size());
        };
        QList<QByteArray> fronts, rears;
        for (quint32 n = 0; n < (kind == Incoming::cameraJpegs ? 4u : 1u); ++n) {
            if (kind == Incoming::cameraJpegs) {
                fronts.append(encoded(cameraShot(1600, 900, 11 + n)));
                rears.append(encoded(cameraShot(1600, 900, 101 + n)));
            } else {
                fronts.append(encoded(productShot(1600, jpeg ? 900 : 500)));
                rears.append(encoded(productShot(1600, jpeg ? 900 : 480)));
            }
        }
        QList<qint64> frontFull, rearFull;
        for (const QByteArray& f : fronts) frontFull.append(strongest(f));
        for (const QByteArray& r : rears) rearFull.append(strongest(r));
        const QString suffix = jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");
        for (int i = 0; i < 150; ++i) {
            const DeviceSpec& s = models.at(i);
            // A "/" in a model's name cannot be in a file's: a space stands for it, as the names are
            // matched on their letters and numbers alone.
            const QString name = QString(s.brand + QLatin1Char(' ') + s.model).replace(QLatin1Char('/'), QLatin1Char(' '));
            for (const bool isRear : {false, true}) {
                const qsizetype k = i % fronts.size();
                QFile f(QDir(dir.path()).filePath(name + (isRear ? QStringLiteral(" arriere") : QString()) + suffix));
                if (!f.open(QIODevice::WriteOnly)) continue;
                bytes += f.write(isRear ? rears.at(k) : fronts.at(k));
                fullBytes += isRear ? rearFull.at(k) : frontFull.at(k);
                ++files;
            }
        }
    }
    static IncomingFolder& shared(Incoming kind = Incoming::bankPngs) {
        static IncomingFolder pngs(Incoming::bankPngs);
        static IncomingFolder products(Incoming::productJpegs);
        static IncomingFolder cameras(Incoming::cameraJpegs);
        return kind == Incoming::bankPngs ? pngs : kind == Incoming::productJpegs ? products : cameras;
    }
};

qint64 folderBytes(const QString& path) {
    qint64 total = 0;
    for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files)) total += f.size();
    return total;
}

// The files of the folder that are what the bank keeps: PNGs of 8-bit RGBA.
int rgbaPngs(const QString& path) {
    int count = 0;
    for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(26) : QByteArray();
        if (head.size() == 26 && head.startsWith("\x89PNG") && head.mid(12, 4) == "IHDR" && head[24] == 8 && head[25] == 6)
            ++count;
    }
    return count;
}

} // namespace

// The import of each folder, with every file counted as imported and found in the bank as an RGBA PNG, and beside it what the pictures
// alone cost: the JPEGs decoded on as many threads as the import uses (its floor). `vsStrongest`
// is the size of the bank's files over what zlib's strongest level gives for the same pictures.
static void ImportFolderOf300Photos(benchmark::State& state) {
    const auto kind = Incoming(state.range(0));
    IncomingFolder& in = IncomingFolder::shared(kind);
    state.SetLabel(kind == Incoming::cameraJpegs    ? "1600 x 900 camera JPEGs, encoded"
                   : kind == Incoming::productJpegs ? "1600 x 900 product JPEGs, encoded"
                                                    : "PNGs 1600 wide, as the bank writes them");
    int done = 0, files = 0, rgba = 0;
    qint64 written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir bank;
        const QString folder = QDir(bank.path()).filePath(QStringLiteral("Photos"));
        PhotoStore store(folder, QDir(bank.path()).filePath(QStringLiteral("None")));
        state.ResumeTiming();
        done = store.importImages(in.dir.path(), in.models).done;
        state.PauseTiming();
        written = folderBytes(folder);
        files = int(QDir(folder).entryList(QDir::Files | QDir::Hidden).size());
        rgba = rgbaPngs(folder);
        state.ResumeTiming();
    }
    if (done != in.files) state.SkipWithError("not every photo of the folder was imported");
    // Nothing but the photos, each an RGBA PNG (no temporary file left beside them).
    if (files != in.files || rgba != in.files) state.SkipWithError("the bank holds other files than its photos");
    state.counters["photos"] = done;
    state.counters["MB"] = double(in.bytes) / 1e6;
    state.counters["writtenMB"] = double(written) / 1e6;
    if (kind != Incoming::bankPngs) state.counters["vsStrongest"] = double(written) / double(in.fullBytes);
}
BENCHMARK(ImportFolderOf300Photos)
    ->Arg(int(Incoming::bankPngs))
    ->Arg(int(Incoming::productJpegs))
    ->Arg(int(Incoming::cameraJpegs))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

static void DecodeFolderOf300Photos(benchmark::State& state) {
    IncomingFolder& in = IncomingFolder::shared(Incoming(state.range(0)));
    state.SetLabel("the floor: decoding alone, on the import's threads");
    const QFileInfoList files = QDir(in.dir.path()).entryInfoList(QDir::Files);
    for (auto _ : state) {
        std::atomic<int> next{0}, decoded{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < PhotoStore::kImportThreads; ++t)
            threads.emplace_back([&] {
                for (int i = next++; i < files.size(); i = next++)
                    if (!QImage(files.at(i).filePath()).isNull()) ++decoded;
            });
        for (std::thread& t : threads) t.join();
        benchmark::DoNotOptimize(decoded.load());
    }
}
BENCHMARK(DecodeFolderOf300Photos)
    ->Arg(int(Incoming::productJpegs))
    ->Arg(int(Incoming::cameraJpegs))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

static void ZipExportAndImportOf300Photos(benchmark::State& state) {
    IncomingFolder& in = IncomingFolder::shared();
    QTemporaryDir bank;
    PhotoStore store(QDir(bank.path()).filePath(QStringLiteral("Photos")), QDir(bank.path()).filePath(QStringLiteral("None")));
    store.importImages(in.dir.path(), in.models);
    const QString zip = QDir(bank.path()).filePath(QStringLiteral("photos.zip"));
    const bool exporting = state.range(0) == 0;
    if (!exporting) store.exportArchive(zip);
    int added = 0;
    for (auto _ : state) {
        if (exporting) {
            benchmark::DoNotOptimize(store.exportArchive(zip));
        } else {
            state.PauseTiming();
            QTemporaryDir other;
            PhotoStore fresh(QDir(other.path()).filePath(QStringLiteral("Photos")), QDir(other.path()).filePath(QStringLiteral("None")));
            state.ResumeTiming();
            added = fresh.importArchive(zip, false).value_or(PhotoStore::ArchiveImport{}).added;
        }
    }
    state.SetLabel(exporting ? "export" : "import");
    state.counters["zipMB"] = double(QFileInfo(zip).size()) / 1e6;
    if (!exporting) state.counters["added"] = added;
}
BENCHMARK(ZipExportAndImportOf300Photos)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

namespace zips = zr::test::zips;

// The peak resident memory of the process since the last reset, in MB.
double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// A deflated entry of `megabytes` of zeros.
zips::RawEntry zeros(int megabytes) {
    return zips::deflatedEntry("0.front.png", QByteArray(qsizetype(megabytes) << 20, '\0'));
}

// `count` copies of an entry, named "<prefix>0.front.png", "<prefix>1.front.png", …
QList<zips::RawEntry> namedCopies(const zips::RawEntry& entry, const QByteArray& prefix, int count) {
    QList<zips::RawEntry> all;
    for (int i = 0; i < count; ++i) {
        zips::RawEntry e = entry;
        e.name = prefix + QByteArray::number(i) + ".front.png";
        all.append(e);
    }
    return all;
}

struct Hostile {
    const char* name;
    std::function<QByteArray()> make;
};

const QList<Hostile>& hostileZips() {
    using namespace zips;
    static const QList<Hostile> zips = {
        {"text named as a photo", [] { return archive({stored("X.front.png", "ceci n'est pas une image")}); }},
        {"16 entries of 60 MB zeros", [] { return archive(namedCopies(zeros(60), "Z", 16)); }},
        {"bzip2 of 30 MB zeros", [] { return bzip2Zip("B.front.png", QByteArray(30 << 20, '\0'), 9); }},
        {"ZIP64 size that lies", [] {
             RawEntry e = stored("L.front.png", tinyPng(1));
             e.zip64 = true;
             e.declaredSize = quint64(1) << 60;
             return archive({e});
         }},
        {"encrypted entry", [] {
             RawEntry e = stored("S.front.png", tinyPng(2));
             e.encrypted = true;
             return archive({e});
         }},
        {"40 entries announcing 30 MB each", [] {
             QList<RawEntry> all;
             for (int i = 0; i < 40; ++i) {
                 RawEntry e = stored("O" + QByteArray::number(i) + ".front.png", tinyPng(i));
                 e.declaredSize = 30 << 20;
                 all.append(e);
             }
             return archive(all);
         }},
        {"40 entries of 30 MB zeros, 1.2 GB in all", [] { return archive(namedCopies(zeros(30), "G", 40)); }},
        {"1000 white PNGs of 6000 x 4000 (24 Gpx in 1 MB)",
         [] { return archive(namedCopies(deflatedEntry("", plainPng(6000, 4000)), "P", 1000)); }},
        {"20 white PNGs of 6000 x 4000, within the pixels' limit",
         [] { return archive(namedCopies(deflatedEntry("", plainPng(6000, 4000)), "Q", 20)); }},
        {"1000 PNGs of 1600 x 1250 as the bank writes them, within the pixels' limit",
         [] { return archive(namedCopies(deflatedEntry("", plainPng(1600, 1250, 4)), "R", 1000)); }},
        {"31 PNGs of 8 x 8, each followed by 32 MB of zeros",
         [] {
             return archive(namedCopies(deflatedEntry("", tinyPng(1) + QByteArray((32 << 20) - 1000, '\0')), "J", 31));
         }},
        {"10000 tiny photos", [] {
             QList<RawEntry> all;
             for (int i = 0; i < 10000; ++i)
                 all.append(stored("T" + QByteArray::number(i) + (i % 2 ? ".rear.png" : ".front.png"), tinyPng(i)));
             return archive(all);
         }},
    };
    return zips;
}

} // namespace

// Each hostile zip imported into a bank holding one photo: the time, the peak memory of the call,
// what the bank holds then, and the message the user reads.
static void ImportHostileZip(benchmark::State& state) {
    const Hostile& hostile = hostileZips().at(int(state.range(0)));
    QTemporaryDir dir;
    const QString zip = QDir(dir.path()).filePath(QStringLiteral("hostile.zip"));
    {
        QFile f(zip);
        if (!f.open(QIODevice::WriteOnly) || f.write(hostile.make()) < 0) state.SkipWithError("no zip");
    }
    double peak = 0;
    qint64 written = 0;
    QString message;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir other;
        PhotoStore fresh(QDir(other.path()).filePath(QStringLiteral("Photos")),
                         QDir(other.path()).filePath(QStringLiteral("None")));
        fresh.writeFile(QStringLiteral("X.front.png"), zips::png(plainPicture()));
        resetPeak();
        const double before = peakMegabytes();
        state.ResumeTiming();
        const std::optional<PhotoStore::ArchiveImport> result = fresh.importArchive(zip, true);
        state.PauseTiming();
        peak = std::max(peak, peakMegabytes() - before);
        written = 0;
        for (const QFileInfo& file : QDir(fresh.folder()).entryInfoList(QDir::Files))
            written += file.size();
        const PhotoCommands::Alert alert = PhotoCommands::archiveImportAlert(result);
        message = alert.message + (alert.informative.isEmpty() ? QString() : QStringLiteral(" — ") + alert.informative);
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral("%1: %2").arg(QString::fromLatin1(hostile.name), message.left(160)).toStdString());
    state.counters["peakMB"] = peak;
    state.counters["zipKB"] = double(QFileInfo(zip).size()) / 1024;
    state.counters["bankMB"] = double(written) / 1e6;
}
BENCHMARK(ImportHostileZip)->DenseRange(0, 11)->Unit(benchmark::kMillisecond)->Iterations(1);

// Photos of 1600 × 1250 as the bank writes them, stored in a zip as the bank's export stores them:
// 1 000 product shots (what a bank holds most), or 100 camera shots (a camera's grain on every
// pixel: 4.7 MB each, so that 1 000 would pass the archive's limit). Each is taken as it is, the
// picture checked on the import's threads. Beside it, its floor: the same entries only read out of
// the archive, on one thread. `msPer1000` is the time for 1 000 entries.
namespace {
struct BankZip {
    QTemporaryDir dir;
    QString path;
    int count = 0;
    explicit BankZip(bool camera) {
        count = camera ? 100 : 1000;
        const QByteArray photo =
            PhotoStore::encodedPhoto(camera ? cameraShot(1600, 1250, 5) : productShot(1600, 1250));
        QList<zips::RawEntry> entries;
        for (int i = 0; i < count; ++i)
            entries.append(zips::stored("B" + QByteArray::number(i) + ".front.png", photo));
        path = QDir(dir.path()).filePath(QStringLiteral("bank.zip"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(zips::archive(entries)) < 0) path.clear();
    }
    static BankZip& shared(bool camera) {
        static BankZip products(false);
        static BankZip cameras(true);
        return camera ? cameras : products;
    }
};
} // namespace

static void ZipImportOfBankPhotos1600x1250(benchmark::State& state) {
    BankZip& zip = BankZip::shared(state.range(0) == 1);
    if (zip.path.isEmpty()) state.SkipWithError("no zip");
    int added = 0;
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir other;
        const QString folder = QDir(other.path()).filePath(QStringLiteral("Photos"));
        QElapsedTimer timer;
        timer.start();
        state.ResumeTiming();
        added = PhotoArchive::import(zip.path, folder, false).added;
        state.PauseTiming();
        ms += double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    if (added != zip.count) state.SkipWithError("not every photo was imported");
    state.SetLabel(state.range(0) == 1 ? "camera shots" : "product shots");
    state.counters["added"] = added;
    state.counters["zipMB"] = double(QFileInfo(zip.path).size()) / 1e6;
    state.counters["msPer1000"] = ms / double(state.iterations()) * 1000.0 / zip.count;
}
BENCHMARK(ZipImportOfBankPhotos1600x1250)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

static void ReadZipOfBankPhotos1600x1250(benchmark::State& state) {
    BankZip& zip = BankZip::shared(state.range(0) == 1);
    state.SetLabel("the floor: the entries read out of the archive alone");
    qint64 bytes = 0;
    for (auto _ : state) {
        const ZipFiles::Reader reader(zip.path);
        bytes = 0;
        for (qsizetype i = 0; i < reader.entries().size(); ++i) {
            QByteArray entry;
            if (reader.read(i, reader.entries().at(i).declaredSize, &entry) == ZipFiles::Read::whole)
                bytes += entry.size();
        }
    }
    state.counters["readMB"] = double(bytes) / 1e6;
}
BENCHMARK(ReadZipOfBankPhotos1600x1250)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Cancelling an import of twenty camera pictures while they are decoded (as the progress window's
// button does, from another thread): the time from the cancel to the end of the import, and a bank
// left as it was.
static void CancelZipImportWhileDecoding(benchmark::State& state) {
    QTemporaryDir dir;
    const QString zip = QDir(dir.path()).filePath(QStringLiteral("cameras.zip"));
    {
        QFile f(zip);
        const QByteArray bytes =
            zips::archive(namedCopies(zips::deflatedEntry("", zips::plainPng(6000, 4000)), "Q", 20));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0) state.SkipWithError("no zip");
    }
    double afterCancel = 0;
    bool untouched = true;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir other;
        const QString folder = QDir(other.path()).filePath(QStringLiteral("Photos"));
        std::atomic<bool> cancel{false};
        PhotoArchive::Progress progress;
        progress.cancel = &cancel;
        QElapsedTimer sinceCancel;
        std::thread button([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sinceCancel.start();
            cancel = true;
        });
        state.ResumeTiming();
        const PhotoArchive::Outcome outcome = PhotoArchive::import(zip, folder, true, progress);
        state.PauseTiming();
        button.join();
        afterCancel = std::max(afterCancel, double(sinceCancel.nsecsElapsed()) / 1e6);
        untouched = untouched && outcome.kind == PhotoArchive::Outcome::Kind::cancelled &&
                    QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
        state.ResumeTiming();
    }
    if (!untouched) state.SkipWithError("the cancelled import left something in the bank");
    state.counters["msFromCancelToEnd"] = afterCancel;
}
BENCHMARK(CancelZipImportWhileDecoding)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The editor's cut-out: the time until its result is in the history, and the longest gap between
// two turns of the main thread's event loop meanwhile (a 5 ms timer ticks there).
static void EditorCutOut1600x900(benchmark::State& state) {
    QTemporaryDir bank;
    PhotoStore store(QDir(bank.path()).filePath(QStringLiteral("Photos")), QDir(bank.path()).filePath(QStringLiteral("None")));
    DeviceSpec spec;
    spec.id = QStringLiteral("Marque|Modèle");
    const QImage photo = productShot(1600, 900);
    double longestGap = 0;
    for (auto _ : state) {
        PhotoEditorModel model(spec, PhotoStore::Side::front, store);
        model.openImage(photo);
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, double(sinceTick.restart()));
        });
        QEventLoop loop;
        QObject::connect(&model, &PhotoEditorModel::cutoutFinished, &loop, &QEventLoop::quit);
        sinceTick.start();
        tick.start();
        model.autoCutout();
        loop.exec();
        tick.stop();
        if (model.history().size() != 2) state.SkipWithError("no subject found");
    }
    state.counters["mainThreadLongestGapMs"] = longestGap;
}
BENCHMARK(EditorCutOut1600x900)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
