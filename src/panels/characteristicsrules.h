#pragma once

// The edits of the device-characteristics editor on its working copy, and the texts and choices
// around them. Plain functions on a `DeviceSpec`; the dialog only binds them to its controls.

#include "model/model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <utility>

class QLocale;

namespace zr::SpecRules {

// The height stepper's range, in whole units.
constexpr int kMinUnits = 1;
constexpr int kMaxUnits = 20;
// A port group's count stepper.
constexpr int kMinCount = 1;
constexpr int kMaxCount = 128;
// Pictures kept from one datasheet.
constexpr int kMaxPictures = 16;

// ---------------------------------------------------------------- height

// A new height from the stepper: the device fills its units again (`holes` absent).
void setUnits(DeviceSpec& spec, int units);

// The values the holes stepper offers, both ends included: a device of n units uses 3n − 2 to 3n
// thirds. Empty (low above high) for a height below 1 U.
struct HoleRange {
    qint64 low = 1;
    qint64 high = 3;
    bool isEmpty() const { return low > high; }
    friend bool operator==(const HoleRange&, const HoleRange&) = default;
};
HoleRange holeRange(const DeviceSpec& spec);

// A value chosen on the holes stepper: below units × 3 it is stored, units × 3 makes `holes`
// absent; a value outside the range changes nothing.
void setHoles(DeviceSpec& spec, qint64 value);

// "Hauteur : 2 U" and "Trous utilisés : 5 sur 6".
QString heightText(const DeviceSpec& spec);
QString holesText(const DeviceSpec& spec);

// ---------------------------------------------------------------- form fields

// Ticked stores true, unticked makes `half` absent.
void setHalf(DeviceSpec& spec, bool on);

// The measure's value in the working copy.
double measure(const DeviceSpec& spec, Measure m);
// Stores a finite value; NaN and infinities change nothing.
void setMeasure(DeviceSpec& spec, Measure m, double value);
// The number typed in a measure field, read in the locale (or plainly written with a point);
// nothing for text that is not a finite number.
std::optional<double> readNumber(const QString& text, const QLocale& locale);
// A measure as its field shows it, in the locale, without grouping.
QString numberText(double value, const QLocale& locale);

// Rebuilds `checked` from the present list (absent counting as empty): every occurrence of the
// measure removed, then appended at the end when ticked. Always stored as a list, even empty.
void setChecked(DeviceSpec& spec, Measure m, bool on);

// Empty text makes the value absent; any other text is kept as typed (spaces included).
std::optional<QString> optionalText(const QString& text);
void setMaxFormat(DeviceSpec& spec, const QString& text);

// ---------------------------------------------------------------- port groups

// "Entrée", "Sortie", "Les deux".
QString directionLabel(PortDirection direction);
// "× 4".
QString countText(int count);

// The group a port row shows; a position outside the list gives sdi, input, count 1, no label,
// no rate.
PortGroup portAt(const DeviceSpec& spec, qsizetype index);
// Writes a row's group; a position outside the list changes nothing.
void setPort(DeviceSpec& spec, qsizetype index, const PortGroup& group);
// Removes a row's group, the following rows moving up; nothing outside the list.
void removePort(DeviceSpec& spec, qsizetype index);
// "Ajouter des ports": sdi, input, count 1, "Port", no rate, at the end.
void addPort(DeviceSpec& spec);

// ---------------------------------------------------------------- saving

// Whether the model is empty once spaces and tabs around it are removed (line breaks count).
bool isBlankModel(const QString& model);

// Why "Enregistrer" is disabled, the first reason that holds in this order.
enum class SaveBlock { reading, blankModel, refused };
std::optional<SaveBlock> saveBlock(const DeviceSpec& spec, bool reading,
                                   const std::optional<QString>& refusal);

// ---------------------------------------------------------------- datasheets

// The local file a drop reads: the first whose name ends in ".pdf" (any case). Nothing when the
// sheet edits a mounted device, a read is running, no local file is dropped or none is a PDF.
std::optional<QString> dropTarget(const QList<QUrl>& urls, bool mounted, bool reading);

// The brand names handed to the reader: those of the user's models, then of the built-in ones,
// each once.
QStringList knownBrands(const QList<DeviceSpec>& user, const QList<DeviceSpec>& builtin);

// "Introuvable, à compléter : poids, puissance."; empty when nothing is missing.
QString missingText(const QStringList& missing);

// The pictures chosen as front and rear photos, by index; a picture may be both.
struct PictureChoice {
    std::optional<int> front;
    std::optional<int> rear;
    friend bool operator==(const PictureChoice&, const PictureChoice&) = default;
};
// Switching "Avant" (or "Arrière") on for a picture makes it the only front (rear) one; switching
// it off leaves none.
void choose(PictureChoice& choice, int index, bool rear, bool on);
// The photos to store, front first: (picture index, rear side) for each choice that names one of
// the `count` pictures.
QList<std::pair<int, bool>> photosToStore(const PictureChoice& choice, qsizetype count);

} // namespace zr::SpecRules
