/*
 * Starts a datasheet read and converts the finished job into an outcome, whose apply function
 * writes the values found into a spec.
 */
#include "panels/datasheetreader.h"

#include "panels/characteristicsrules.h"

namespace zr {

DatasheetOutcome outcomeOf(const Datasheet::JobResult& read) {
    DatasheetOutcome out;
    // Copied so that the apply function owns its values and can run after the job result is gone.
    const Datasheet::Result result = read.result;
    out.apply = [result](DeviceSpec& spec) { result.apply(spec); };
    out.missing = result.missing();
    out.aiProblem = result.aiProblem;
    out.pictures = read.pictures.mid(0, SpecRules::kMaxPictures);
    return out;
}

PdfDatasheetReader::PdfDatasheetReader(Datasheet::JobWork work) : m_work(std::move(work)) {}

void PdfDatasheetReader::read(const QString& pdf, const QStringList& brands,
                              std::function<void(const QString&)> progress, std::function<void(DatasheetOutcome)> done) {
    Datasheet::startRead(
        m_owner.get(), pdf, brands, SpecRules::kMaxPictures, std::move(progress),
        [done = std::move(done)](Datasheet::JobResult r) {
            // The callback may be empty; the result is then discarded.
            if (done) done(outcomeOf(r));
        },
        m_work);
}

std::shared_ptr<DatasheetReader> makeDatasheetReader() { return std::make_shared<PdfDatasheetReader>(); }

} // namespace zr
