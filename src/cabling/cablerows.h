#pragma once

// What the cables list shows of a rack's cables and the changes it makes. Rules only: the model
// and Qt Core.

#include "model/model.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace zr {

// The picture formats offered for all video links at once, in menu order.
const QStringList& linkFormats();

// The count of cables by starting signal, in signal order: "2 SDI · 1 HDMI". A cable whose
// starting port is missing counts for no signal; empty when nothing is counted.
QString cableSummary(const Rack& rack);

// The signal of a cable's starting port; SDI when that port is missing.
Signal rowSignal(const Rack& rack, const Cable& cable);

// The two lines naming a cable end: the device's name and the port's name, "?" when missing.
struct EndLabel {
    QString device;
    QString port;
    friend bool operator==(const EndLabel&, const EndLabel&) = default;
};
EndLabel endLabel(const Rack& rack, const PortRef& ref);

// The length shown for a cable: its own, else the estimate.
double shownLength(const Rack& rack, const Cable& cable);
// A length as text in a locale, without digit grouping.
QString lengthText(double metres, const QLocale& locale);
// A typed length read in a locale: only finite numbers; a negative one becomes 0. Nothing when
// the text is no number.
std::optional<double> readLength(const QString& text, const QLocale& locale);

// The mark of a cable with link problems: the symbol of the most severe level and every detail,
// one a line. Nothing for a cable without problems.
struct ProblemMark {
    Finding::Level level = Finding::Level::info;
    QString symbol;
    QString tooltip;
    friend bool operator==(const ProblemMark&, const ProblemMark&) = default;
};
std::optional<ProblemMark> problemMark(const QList<LinkProblem>& problems);

// Mutations of a rack, as the list's edits apply them.
// Applies `change` to the first cable with that identifier; nothing when it has gone.
void changeCable(Rack& rack, const QUuid& cable, const std::function<void(Cable&)>& change);
// A format as typed; the empty text removes it.
void setCableFormat(Cable& cable, const QString& text);
// Removes every cable with that identifier.
void unplugCable(Rack& rack, const QUuid& cable);
// Gives every video link the format; without one, every cable loses its format.
void setVideoFormats(Rack& rack, const std::optional<QString>& format);

} // namespace zr
