/*
 * Turns a project's racks into one PDF document. pdf gives saveExport a callback that runs
 * pdfData, which fills the shared info() and then has addRackPages hand each rack's pages to the
 * PageAdder. The elevation page is laid out here from top to bottom with a running y, its two
 * faces drawn in their own points under one scale. The tables get their titles, headings and
 * column widths here and their rows from other functions. The scale and the painting rest on the
 * same face measures, so these have to change together.
 */
#include "export/rackpdf.h"

#include "app/drawstyle.h"
#include "app/settings.h"
#include "elevation/rackdrawing.h"
#include "export/exportsave.h"
#include "export/rack3dpage.h"
#include "export/racktables.h"
#include "export/synoptiqueexport.h"
#include "model/numbers.h"
#include "power/circuits.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zr::Export {

namespace {

// Height of one rack unit (44.45 mm) in a drawing where a bay 482.6 mm wide takes 440 points; it
// goes with the 440 in faceWidth.
constexpr double kUnitPoints = 40.526315789473685; // 440 × 44.45 / 482.6

double totalWatts(const Rack& rack) {
    double sum = 0;
    for (const Device& d : rack.devices) sum += d.spec.powerW;
    return sum;
}

double totalWeight(const Rack& rack) {
    double sum = 0;
    for (const Device& d : rack.devices) sum += d.spec.weightKG;
    return sum;
}

// One depth when the bays share it, else one per bay: a bay past the end of bayDepths falls back
// on the rack's depth, and entries beyond the bay count are ignored. Three bays with depths 600
// and 800 in a rack of 500 give "600 / 800 / 500".
QString depthsText(const Rack& rack) {
    if (!rack.bayDepths) return QString::number(truncatedInteger(rack.depthMM));
    QStringList parts;
    for (int bay = 0; bay < rack.bays; ++bay) {
        const double depth = bay < rack.bayDepths->size() ? rack.bayDepths->at(bay) : rack.depthMM;
        parts << QString::number(truncatedInteger(depth));
    }
    return parts.join(QStringLiteral(" / "));
}

// 440 points per bay, 18 between neighbours and 68 for the rest: one bay gives 508, two give 966.
// A negative bay count is taken as 0, which leaves 68.
double faceWidth(const Rack& rack) {
    const double bays = std::max(rack.bays, 0);
    return bays * 440 + 68 + std::max(bays - 1, 0.0) * 18;
}

// Draws text with its top-left corner at (x, y) on one line; returns its height.
double drawLine(QPainter& painter, double x, double y, double width, const QString& text, double size,
                QFont::Weight weight) {
    const QFont font = pageFont(painter, size, weight);
    painter.setFont(font);
    // Measured against the painter's device, so that the height and the cut with "…" match the
    // resolution being painted on.
    const QFontMetricsF metrics(font, painter.device());
    painter.drawText(QRectF(x, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, width));
    return metrics.height();
}

DrawStyle exportStyle() {
    DrawStyle style = DrawStyle::fromSettings(AppSettings::shared(), ColorScheme::light);
    style.scheme = ColorScheme::light;
    return style;
}

} // namespace

// The current is worked out from the full wattage, not from the truncated figure printed before
// it. The "230 V" is fixed text and does not follow kMainsVolts.
QString rackPageSummary(const Rack& rack) {
    const double watts = totalWatts(rack);
    return QString::number(rack.units) + QStringLiteral(" U × ") + QString::number(rack.bays) +
           QStringLiteral(" baie(s), profondeur ") + depthsText(rack) + QStringLiteral(" mm — ") +
           QString::number(rack.devices.size()) + QStringLiteral(" appareils — ") + fr(totalWeight(rack)) +
           QStringLiteral(" kg — ") + QString::number(truncatedInteger(watts)) + QStringLiteral(" W (") +
           fr(watts / kMainsVolts) + QStringLiteral(" A sous 230 V)");
}

// The two faces with 30 points between them have to fit 782 × 405 points; 782 is what a page 842
// wide leaves between its margins of 30. For 12 units and one bay, w is 1046 and h about 554, so
// the height decides: min(1, 0.75, 0.73) gives 0.73. The 68 in both measures keeps the divisors
// above zero for an empty rack.
double rackPageScale(const Rack& rack) {
    const double w = 2 * faceWidth(rack) + 30;
    const double h = std::max(rack.units, 0) * kUnitPoints + 68;
    return std::min({1.0, 782 / w, 405 / h});
}

void paintRackPage(QPainter& painter, const Rack& rack, const QSizeF& page) {
    painter.save();
    painter.setPen(Qt::black);
    const double x = 30;
    const double width = page.width() - 60;
    double y = 30;

    // Header: the rack's name and the client or event name.
    y += drawLine(painter, x, y, width, rack.name, 22, QFont::Bold);
    const QString company = AppSettings::shared().company();
    if (!company.isEmpty()) y += 2 + drawLine(painter, x, y, width, company, 12, QFont::DemiBold);
    y += 10;
    y += drawLine(painter, x, y, width, rackPageSummary(rack), 11, QFont::Normal) + 10;

    // Both faces side by side, scaled about their top-left corner.
    const double s = rackPageScale(rack);
    const double faceW = faceWidth(rack);
    // The same height as h in rackPageScale; if the two differ, the faces no longer fit the room
    // the scale was computed for.
    const double faceH = std::max(rack.units, 0) * kUnitPoints + 68;
    const DrawStyle style = exportStyle();
    painter.save();
    painter.translate(x, y);
    painter.scale(s, s);
    for (int face = 0; face < 2; ++face) {
        RackDrawing drawing;
        drawing.rack = rack;
        drawing.rearView = face == 1;
        painter.save();
        // The gap of 30 is in unscaled points and shrinks with the faces, as rackPageScale counts
        // it.
        painter.translate(face * (faceW + 30), 0);
        // The clip keeps a face from painting over its neighbour. It ends with the restore below,
        // because the label sits under the face, outside the clipped area.
        painter.setClipRect(QRectF(QPointF(0, 0), drawing.size()));
        Elevation::paint(painter, drawing, style);
        painter.restore();
        painter.setPen(Qt::black);
        const QFont font = pageFont(painter, 14, QFont::Bold);
        painter.setFont(font);
        const QFontMetricsF metrics(font, painter.device());
        painter.drawText(QRectF(face * (faceW + 30), faceH + 4, faceW, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         face == 0 ? QStringLiteral("AVANT") : QStringLiteral("ARRIÈRE"));
    }
    painter.restore();
    // Back in page points, so the height used is scaled here. The 24 points under the face hold
    // its label, which was drawn under the same scale.
    y += (faceH + 24) * s + 10;

    // Group legend.
    const QFont legendFont = pageFont(painter, 10);
    const QFontMetricsF legendMetrics(legendFont, painter.device());
    painter.setFont(legendFont);
    double lx = x;
    const double rowHeight = std::max(9.0, legendMetrics.height());
    for (const DeviceGroup& group : rack.groups) {
        // The legend has a single row: once the right margin is passed, the remaining groups are
        // left out.
        if (lx > page.width() - 30) break;
        painter.fillRect(QRectF(lx, y + (rowHeight - 9) / 2, 9, 9), colourOfHex(group.hex));
        lx += 9 + 4;
        // Can be negative next to the margin. On a page 842 wide, a square at 805 puts the text at
        // 818, past the limit of 812: the square stands alone, and the max(0, …) below keeps lx
        // from moving back.
        const double textWidth = std::min(legendMetrics.horizontalAdvance(group.name), page.width() - 30 - lx);
        if (textWidth > 0) {
            painter.setPen(Qt::black);
            painter.drawText(QRectF(lx, y, textWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             legendMetrics.elidedText(group.name, Qt::ElideRight, textWidth + 1));
        }
        lx += std::max(0.0, textWidth) + 14;
    }
    painter.restore();
    paintPageLogos(painter, page, false);
}

QString nomenclatureTitle(const Rack& rack) { return rack.name + QStringLiteral(" — Nomenclature"); }

QString powerTitle(const Rack& rack) {
    return rack.name + QStringLiteral(" — Bilan électrique (230 V) — ") +
           QString::number(truncatedInteger(totalWatts(rack))) + QStringLiteral(" W");
}

QString cablesTitle(const Rack& rack) { return rack.name + QStringLiteral(" — Câbles"); }

void addRackPages(PageAdder& adder, const Rack& rack) {
    // The 3D cover page goes first, when both snapshots of the case can be made.
    addRack3DPage(adder, rack);
    // The page function captures its own copy of the rack, so it does not depend on the caller's
    // object whenever the adder runs it.
    adder.add([rack](QPainter& painter, const QSizeF& size) { paintRackPage(painter, rack, size); },
              pageA4Landscape());
    // The synoptic page follows the elevation page when the rack has cables or zones, in the format
    // its diagram needs.
    if (!rack.cables.isEmpty() || !rack.zones.value_or(QList<SynoptiqueZone>{}).isEmpty())
        adder.add([rack](QPainter& painter, const QSizeF& size) { paintSynoptiquePage(painter, rack, size); },
                  SynoptiqueFormat::autoSize(rack));

    // Headings, widths and row texts match by position. A new column needs an entry in the
    // headings, in the widths and in nomenclatureRow; the same goes for powerRows and cableRows
    // below.
    std::vector<QStringList> nomenclature;
    for (const Device& d : sortedDevices(rack)) nomenclature.push_back(nomenclatureRow(d));
    TablePage::addPages(adder, nomenclatureTitle(rack),
                        {QStringLiteral("Baie"), QStringLiteral("Position"), QStringLiteral("Face"),
                         QStringLiteral("Étiquette"), QStringLiteral("Matériel"), QStringLiteral("Poids"),
                         QStringLiteral("Puissance"), QStringLiteral("IP"), QStringLiteral("Note")},
                        {30, 60, 28, 140, 175, 50, 56, 78, 120}, nomenclature);
    TablePage::addPages(adder, powerTitle(rack),
                        {QStringLiteral("Départ"), QStringLiteral("Appareil"), QStringLiteral("Matériel"),
                         QStringLiteral("Puissance"), QStringLiteral("Intensité"), QStringLiteral("Source"),
                         QStringLiteral("Charge")},
                        {90, 170, 220, 70, 60, 70, 90}, powerRows(rack));
    TablePage::addPages(adder, cablesTitle(rack),
                        {QStringLiteral("N°"), QStringLiteral("Signal"), QStringLiteral("De"), QStringLiteral("Port"),
                         QStringLiteral("Vers"), QStringLiteral("Port"), QStringLiteral("Long."),
                         QStringLiteral("Format"), QStringLiteral("Repère")},
                        {30, 64, 140, 96, 140, 96, 42, 52, 80}, cableRows(rack));
}

QByteArray pdfData(const Project& project) {
    // Set before a page is painted, since info() is shared by the exports. The former value is not
    // put back here.
    info() = project.info;
    return pdfDocument([&](PageAdder& adder) {
        for (const Rack& rack : project.racks) addRackPages(adder, rack);
    }, documentTitle(project));
}

void pdf(const Project& project, QWidget* parent) {
    const SaveRequest request{QStringLiteral("Racks vidéo.pdf"), QStringLiteral("Documents PDF (*.pdf)"),
                              QStringLiteral("pdf")};
    // The callback refers to the caller's project, which has to stay alive until saveExport is
    // done with it.
    saveExport(parent, request, [&] { return pdfData(project); },
               QStringLiteral("Le document PDF n'a pas pu être créé."));
}

} // namespace zr::Export
