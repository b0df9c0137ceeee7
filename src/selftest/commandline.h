#pragma once

// The program's command-line modes: which one a command line asks for, and the small texts the
// maintenance modes print. Plain functions on texts; running the modes is the dispatcher's job.

#include <QString>
#include <QStringList>
#include <optional>

namespace zr::SelfTest {

enum class Mode { importPhotos, exportBundlePhotos, tidyPhotos, photoReport, photoSheets, analyseFiche, selfTest };

struct Request {
    Mode mode = Mode::selfTest;
    QString value;        // the folder or file after the option (empty for the clean-up)
    QStringList rest;     // every argument after the option (the datasheets to analyse)
    bool apply = false;   // "--apply" anywhere: the clean-up is real
    int maxWidth = 1100;  // the shipped photo set
    double quality = 0.8; // the shipped photo set
    friend bool operator==(const Request&, const Request&) = default;
};

// The option's text, exactly as typed on the command line.
QString optionText(Mode mode);

// The first option of the fixed order that applies to the arguments (argv[0] included): an option
// counts at its first occurrence, its value is the next argument whatever it is, and an option
// without its value is passed over. Nothing when none applies: the editor starts.
std::optional<Request> match(const QStringList& arguments);

// A whole decimal number with an optional sign and nothing else, or nothing.
std::optional<int> wholeNumber(const QString& text);
// A decimal number with a point as separator (a comma does not read), or nothing.
std::optional<double> decimalNumber(const QString& text);

// A list of names in bracketed form: ["a", "b \"c\""], [] when empty; quotes, backslashes and
// control characters escaped.
QString quotedList(const QStringList& names);

// "12 photos importées, non reconnues : [\"x.png\"]", followed, when pictures recognised could not
// be written, by ", non écrites : [\"y.png\"] (why)".
QString importLine(int done, const QStringList& missed, const QStringList& unwritten = {}, const QString& why = {});
// "3 photos, 9765 Ko"
QString bundleLine(int count, qint64 bytes);
// "nettoyées : 2 (fonds blancs 1, marges 1)" then one "  name" line per photo.
QStringList tidyLines(bool applied, int whiteBackgrounds, int trimmed, const QStringList& names);
// The line after the summary when the backup of a real clean-up could not be written (nothing
// was changed then).
QString tidyBackupFailedLine(const QString& backupPath);

} // namespace zr::SelfTest
