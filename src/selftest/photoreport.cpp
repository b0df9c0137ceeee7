/*
 * Turns a list of models and the photo store into a semicolon-separated report or into contact
 * sheets. The report asks the store for both sides of each model and writes down their sizes and
 * ratios. The sheets are sorted, cut into slices, and drawn one by one through shot(), which needs
 * the size from photoSheetSize() before paintPhotoSheet() runs; the two must therefore agree on
 * the same geometry. Both writers give back a Written, whose flag is cleared as soon as one file
 * is missing.
 */
#include "selftest/photoreport.h"

#include "app/drawstyle.h"
#include "app/filewrite.h"
#include "app/theme.h"
#include "library/catalogue.h"
#include "library/store.h"
#include "selftest/harness.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zr::SelfTest {

namespace {

// Without a photo the two texts stay empty, which leaves empty cells in the row and keeps its
// thirteen columns in place.
struct Facts {
    bool present = false;
    QString size;
    QString ratio;
};

QString twoDecimals(double value) { return QString::number(value, 'f', 2); }

Facts facts(const PhotoStore& store, const DeviceSpec& spec, PhotoStore::Side side) {
    const QImage image = store.image(spec, side);
    if (image.isNull()) return {};
    // An image of 1100 by 200 gives "1100x200" and "5.50".
    return {true, QStringLiteral("%1x%2").arg(image.width()).arg(image.height()),
            twoDecimals(double(image.width()) / double(std::max(image.height(), 1)))};
}

bool isHalf(const DeviceSpec& spec) { return spec.half.value_or(false); }

int portsWithoutMains(const DeviceSpec& spec) {
    int n = 0;
    for (const Port& port : spec.allPorts())
        if (port.signal != Signal::power) ++n;
    return n;
}

// Sheet geometry, in points.
constexpr double kColumn = 420, kGap = 8, kPadding = 8, kBoxW = 200, kBoxH = 70, kBlockPad = 4;
// Four columns and 24 models make six rows on a full sheet. The summary of writePhotoSheets() has
// its own 24, which must follow kPerSheet.
constexpr int kColumns = 4, kPerSheet = 24;

QFont captionFont(const QPaintDevice* device) { return DrawStyle::font(11, QFont::DemiBold, device); }

// The sheet's size is needed before any painter exists, so a one-pixel image stands in as the
// device for the font's metrics.
double captionHeight() {
    QImage probe(1, 1, QImage::Format_ARGB32);
    return QFontMetricsF(captionFont(&probe), &probe).height();
}

// The caption's height plus 81 points: 4 of padding, 3 under the caption, 70 for the boxes and 4
// of padding.
double blockHeight() { return kBlockPad + captionHeight() + 3 + kBoxH + kBlockPad; }

QString caption(const DeviceSpec& spec) {
    QString text = spec.brand + QLatin1Char(' ') + spec.model + QStringLiteral(" · ") + QString::number(spec.units) +
                   QLatin1Char('U');
    if (isHalf(spec)) text += QStringLiteral(" ½");
    return text;
}

void paintCell(QPainter& p, const QRectF& box, const PhotoStore& store, const DeviceSpec& spec, PhotoStore::Side side) {
    p.fillRect(box, QColor::fromRgbF(1, 1, 1, 0.08f));
    const QImage image = store.image(spec, side);
    if (image.isNull()) {
        // A missing photo is an ordinary result: the box keeps its faint fill and names the side,
        // in red for the front and in grey for the rear.
        const bool front = side == PhotoStore::Side::front;
        p.setFont(DrawStyle::font(10, QFont::Normal, p.device()));
        p.setPen(front ? Theme::red() : QColor(142, 142, 147));
        p.drawText(box, Qt::AlignCenter, front ? QStringLiteral("pas d'avant") : QStringLiteral("pas d'arrière"));
        return;
    }
    const QRectF room = box.adjusted(2, 2, -2, -2);
    // The photo keeps its proportions inside the 196 x 66 left by the margin: 1100 x 200 becomes
    // 196 wide and about 35.6 high, then is centred. A photo smaller than the room is enlarged.
    QSizeF fitted = QSizeF(image.size()).scaled(room.size(), Qt::KeepAspectRatio);
    const QRectF target(room.center().x() - fitted.width() / 2, room.center().y() - fitted.height() / 2, fitted.width(),
                        fitted.height());
    p.drawImage(target, image);
}

} // namespace

QList<DeviceSpec> reportModels() {
    QList<DeviceSpec> models = LibraryStore::shared().userItems();
    models += BuiltinLibrary::all();
    return models;
}

QString photoReport(const QList<DeviceSpec>& models, const PhotoStore& store) {
    QStringList lines{QStringLiteral(
        "marque;modele;categorie;U;demi;avant;avant_px;avant_ratio;ratio_attendu;arriere;arriere_px;arriere_ratio;ports")};
    for (const DeviceSpec& spec : models) {
        const Facts front = facts(store, spec, PhotoStore::Side::front);
        const Facts rear = facts(store, spec, PhotoStore::Side::rear);
        // The width to height ratio expected of a front: 10.86 for one full-width unit, divided by
        // the units. Two units give 5.43, as does a half-width model of one unit. The floor of 1
        // keeps a model with 0 units from dividing by zero.
        const double expected = (isHalf(spec) ? 5.43 : 10.86) / double(std::max(spec.units, 1));
        lines << QStringList{spec.brand,
                             spec.model,
                             enumName(spec.category),
                             QString::number(spec.units),
                             isHalf(spec) ? QStringLiteral("1") : QStringLiteral("0"),
                             front.present ? QStringLiteral("1") : QStringLiteral("0"),
                             front.size,
                             front.ratio,
                             twoDecimals(expected),
                             rear.present ? QStringLiteral("1") : QStringLiteral("0"),
                             rear.size,
                             rear.ratio,
                             QString::number(portsWithoutMains(spec))}
                     .join(QLatin1Char(';'));
    }
    return lines.join(QLatin1Char('\n'));
}

Written writePhotoReport(const QString& path, const QList<DeviceSpec>& models, const PhotoStore& store) {
    // The line is ready before the write, but the dispatcher prints it only when the result is
    // complete.
    Written result{QString::number(models.size()) + QStringLiteral(" produits")};
    if (const std::optional<QString> refused = writeFileSafely(path, photoReport(models, store).toUtf8())) {
        complain(*refused);
        result.complete = false;
    }
    return result;
}

QList<DeviceSpec> sortedForSheets(QList<DeviceSpec> models) {
    // Composition makes an accented letter compare equal whether it is stored as one code point or
    // two. Going to UCS-4 matters beyond U+FFFF, where UTF-16 surrogates would sort before U+E000.
    const auto scalars = [](const QString& text) { return text.normalized(QString::NormalizationForm_C).toUcs4(); };
    std::stable_sort(models.begin(), models.end(), [&](const DeviceSpec& a, const DeviceSpec& b) {
        const QList<uint> ba = scalars(a.brand), bb = scalars(b.brand);
        if (ba != bb) return ba < bb;
        return scalars(a.model) < scalars(b.model);
    });
    return models;
}

QString sheetName(int index) { return QString::asprintf("planche-%02d", index); }

QSizeF photoSheetSize(qsizetype models) {
    // Rounds up: 5 models take 2 rows, 24 take 6, and 0 or fewer take none, which leaves a height
    // of 16 for the padding alone.
    const qsizetype rows = (std::max<qsizetype>(models, 0) + kColumns - 1) / kColumns;
    const double height = 2 * kPadding + double(rows) * blockHeight() + double(std::max<qsizetype>(rows - 1, 0)) * kGap;
    // Always four columns wide, 1720 points, even when the last sheet holds a single model.
    return {kColumns * kColumn + (kColumns - 1) * kGap + 2 * kPadding, height};
}

void paintPhotoSheet(QPainter& p, const QList<DeviceSpec>& models, const PhotoStore& store) {
    const double block = blockHeight();
    // 412 points, so a block centred in its column of 420 has 4 free on each side.
    const double blockWidth = kBlockPad + kBoxW + 4 + kBoxW + kBlockPad;
    const QFont font = captionFont(p.device());
    const double line = QFontMetricsF(font, p.device()).height();
    for (qsizetype i = 0; i < models.size(); ++i) {
        const DeviceSpec& spec = models[i];
        // Fills row by row: index 5 lands in row 1, column 1, whose column starts at 8 + 428 =
        // 436.
        const qsizetype row = i / kColumns, column = i % kColumns;
        const double columnX = kPadding + double(column) * (kColumn + kGap);
        const QRectF frame(columnX + (kColumn - blockWidth) / 2, kPadding + double(row) * (block + kGap), blockWidth,
                           block);
        QPainterPath background;
        background.addRoundedRect(frame, 4, 4);
        p.fillPath(background, QColor::fromRgbF(0, 0, 0, 0.35f));
        p.setFont(font);
        p.setPen(Qt::white);
        const QRectF captionBox(frame.left() + kBlockPad, frame.top() + kBlockPad, blockWidth - 2 * kBlockPad, line);
        // A caption too long for the block ends in an ellipsis and does not run into its
        // neighbour.
        p.drawText(captionBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font, p.device()).elidedText(caption(spec), Qt::ElideRight, captionBox.width()));
        const double boxesTop = captionBox.bottom() + 3;
        paintCell(p, QRectF(captionBox.left(), boxesTop, kBoxW, kBoxH), store, spec, PhotoStore::Side::front);
        paintCell(p, QRectF(captionBox.left() + kBoxW + 4, boxesTop, kBoxW, kBoxH), store, spec, PhotoStore::Side::rear);
    }
}

Written writePhotoSheets(const QString& folder, const QList<DeviceSpec>& models, const PhotoStore& store) {
    // Rounded up, to match the number of passes below: 24 models make 1 sheet, 25 make 2, none
    // make 0.
    Written result{QString::number(models.size()) + QStringLiteral(" produits en ") +
                   QString::number((models.size() + 23) / 24) + QStringLiteral(" planches")};
    // mkpath also succeeds for a folder that already exists; on failure no sheet is tried.
    if (!QDir().mkpath(folder)) {
        complain(QStringLiteral("Le dossier « ") + folder + QStringLiteral(" » n'a pas pu être créé."));
        result.complete = false;
        return result;
    }
    const QList<DeviceSpec> sorted = sortedForSheets(models);
    int sheets = 0;
    for (qsizetype start = 0; start < sorted.size(); start += kPerSheet) {
        // mid() stops at the end of the list: 50 models give slices of 24, 24 and 2.
        const QList<DeviceSpec> slice = sorted.mid(start, kPerSheet);
        // Counted before it is used as a name, so the first sheet is number 1.
        ++sheets;
        // The drawing runs before shot() returns, so capturing the slice by reference holds.
        if (!shot([&](QPainter& p) { paintPhotoSheet(p, slice, store); }, photoSheetSize(slice.size()), folder,
                  sheetName(sheets)))
            result.complete = false;
    }
    return result;
}

} // namespace zr::SelfTest
