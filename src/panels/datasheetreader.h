#pragma once

// The characteristics editor's datasheet reader: the PDF read off the main thread with up to 16
// pictures, handed back as an outcome the editor applies.

#include "library/datasheetjob.h"
#include "panels/characteristicseditor.h"

#include <QObject>
#include <memory>

namespace zr {

// A result as the editor takes it: the values to apply, the missing names, the sentence, the pictures.
DatasheetOutcome outcomeOf(const Datasheet::JobResult& read);

class PdfDatasheetReader : public DatasheetReader {
public:
    explicit PdfDatasheetReader(Datasheet::JobWork work = Datasheet::defaultWork());
    void read(const QString& pdf, const QStringList& brands, std::function<void(const QString&)> progress,
              std::function<void(DatasheetOutcome)> done) override;

private:
    Datasheet::JobWork m_work;
    // Reads report only while the reader (and so the editor holding it) is there.
    std::unique_ptr<QObject> m_owner = std::make_unique<QObject>();
};

// The reader every library model's editor gets.
std::shared_ptr<DatasheetReader> makeDatasheetReader();

} // namespace zr
