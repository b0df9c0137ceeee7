/*
 * Runs the datasheet reader over a list of PDFs and hands out one text block per file.
 * analyseDatasheets reads the files in turn on a worker thread while the calling thread spins an
 * event loop, and analysisBlock formats each result, with shortestNumber for the measures. The
 * worker ends the loop with a queued call, after which the caller joins it.
 */
#include "selftest/analyse.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>
#include <QThread>

#include <charconv>
#include <cmath>
#include <memory>

namespace zr::SelfTest {

QStringList datasheetFiles(const QStringList& arguments) {
    QStringList files;
    for (const QString& a : arguments)
        if (a.endsWith(QStringLiteral(".pdf"), Qt::CaseSensitive)) files << a;
    return files;
}

QStringList distinctBrands(const QList<DeviceSpec>& models) {
    QStringList brands;
    // The set only answers "already seen?"; the list keeps the order, which a QSet does not.
    QSet<QString> seen;
    for (const DeviceSpec& s : models)
        if (!seen.contains(s.brand)) {
            seen.insert(s.brand);
            brands << s.brand;
        }
    return brands;
}

QString shortestNumber(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return QStringLiteral("?");
    // Fixed notation, as few digits as read back to the same number.
    char buffer[400];
    // to_chars ignores the locale, so the separator is always a point. The buffer holds any double
    // in fixed notation, whose longest forms take well over 300 characters. A whole value such as
    // 12 comes out as "12" and gets its ".0" below.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::fixed);
    if (error != std::errc()) return QStringLiteral("?");
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

// Makes three lines, or four with a problem. Missing measures print "?", an empty brand or model
// leaves a gap between separators, and a file without ports keeps a line holding only the indent.
QString analysisBlock(const QString& fileName, const Datasheet::Result& result, int pictures) {
    const QString sep = QStringLiteral(" | ");
    QString block = QStringLiteral("== ") + fileName + QLatin1Char('\n');
    block += QStringLiteral("   ") + result.brand + sep + result.model + sep +
             (result.category ? enumName(*result.category) : QStringLiteral("?")) + sep +
             (result.units ? QString::number(*result.units) : QStringLiteral("?")) + QStringLiteral(" U | ") +
             shortestNumber(result.depthMM) + QStringLiteral(" mm | ") + shortestNumber(result.weightKG) +
             QStringLiteral(" kg | ") + shortestNumber(result.powerW) + QStringLiteral(" W | images ") +
             QString::number(std::min(pictures, kAnalysisPictureLimit)) + QLatin1Char('\n');
    QStringList groups;
    for (const PortGroup& g : result.ports)
        groups << QString::number(g.count) + QStringLiteral("×") + enumName(g.signal) + QLatin1Char(':') +
                      enumName(g.direction);
    block += QStringLiteral("   ") + groups.join(QLatin1Char(' ')) + QLatin1Char('\n');
    if (result.aiProblem) block += QStringLiteral("   ! ") + *result.aiProblem + QLatin1Char('\n');
    return block;
}

int analyseDatasheets(const QStringList& files, const QStringList& brands,
                      const std::function<void(const QByteArray&)>& out, Datasheet::JobWork work) {
    if (files.isEmpty()) return 0;
    // Lives on the calling thread, which is therefore where the queued quit() runs. The worker
    // borrows this loop and the parameters by reference, which holds because the function waits
    // for it before returning.
    QEventLoop loop;
    // One worker, one file at a time; only it prints, one whole block at a time.
    std::unique_ptr<QThread> worker(QThread::create([&files, &brands, &out, &work, &loop] {
        for (const QString& path : files) {
            Datasheet::JobResult read;
            // An exception leaving the thread's function would terminate the whole program, not
            // just skip the file.
            try {
                read = work(path, brands, kAnalysisPictureLimit, {});
            } catch (...) {
                // Nothing a library throws may end the run: the file reads as one without text.
                read = Datasheet::JobResult{};
                read.result.aiProblem = Datasheet::noTextProblem();
            }
            out(analysisBlock(QFileInfo(path).fileName(), read.result, int(read.pictures.size())).toUtf8());
        }
        // Queued, not direct: if the worker finishes before exec() starts, a direct quit() would
        // have no effect and the loop would never end, whereas a posted call waits for it.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    }));
    worker->start();
    loop.exec();
    // The loop can end while the worker is still returning, and destroying a QThread that is
    // running aborts the program.
    worker->wait();
    return 0;
}

} // namespace zr::SelfTest
