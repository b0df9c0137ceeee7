#pragma once

// What the self-test is written with: one verdict line per check, screenshots of views and pictures
// of whole editor windows, and the count of what failed.

#include "app/sidetab.h"
#include "editor/tab.h"

#include <QByteArray>
#include <QSizeF>
#include <QImage>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

namespace zr {
struct Project;
}

namespace zr::SelfTest {

// Checks, screenshots and windows that failed since the process started; never reset.
int failures();

// Where the lines go: standard output (UTF-8, each line ended by a line feed), or a test's sink.
using Sink = std::function<void(const QByteArray& line)>;
void setSink(Sink sink); // an empty sink sets standard output back

// Where the modes say what went wrong (a picture or a file that could not be written): standard
// error, or the sink given here (the command line's own standard error, or a test's).
void setErrorSink(Sink sink); // an empty sink sets standard error back
// Prints one line on the error sink.
void complain(const QString& line);

// Writes a sample of the run (an export, a picture) as `fileName` in the folder. A sample that came
// out empty (it could not be made) or cannot be written is no failure of the run, but it is named
// with its reason on the error sink. True when the file was written.
bool keep(const QString& folder, const QString& fileName, const QByteArray& bytes);
// The same for a picture, written as PNG; a null picture (nothing drawn, as without a GPU) is left
// out without a word.
bool keepPicture(const QString& folder, const QString& fileName, const QImage& image);

// Prints "ok  name" or "KO  name"; a failure counts one.
void check(bool ok, const QString& name);

// Renders a view at 1.5 pixels per point on the panel colour of the dark appearance, as `name`.png in
// the folder. A paint function draws at the size given in points; a widget at the size it asks for
// (or the size it was given). When no picture comes out: "KO  capture name" and one failure. A file
// that cannot be written is no failure of the run, but every picture not on the disk is named with
// its reason on the error sink. True when the file was written.
bool shot(const std::function<void(QPainter&)>& paint, const QSizeF& sizePoints, const QString& folder,
          const QString& name);
bool shot(QWidget* view, const QString& folder, const QString& name);

// Shows the project in a real editor window of 1500 × 940 with the dark appearance, never on screen,
// opened on the tab and the sidebar tab, lets it settle for 0.6 s, and writes its picture as
// `name`.png. The document is never saved. No picture: "KO  name" and one failure. As with shot(),
// a picture not written is named on the error sink; true when it was.
bool window(const Project& project, Tab tab, SideTab side, const QString& folder, const QString& name);

// Runs the main loop for a moment, as the window pictures and the undo checks do.
void spin(int milliseconds);

} // namespace zr::SelfTest
