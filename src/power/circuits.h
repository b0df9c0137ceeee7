#pragma once

// The mains circuits ("départs") of a rack: which devices draw power, what each circuit carries,
// and the automatic balancing of the consumers over 16 A circuits with a 20 % reserve.

#include "model/model.h"

namespace zr {

constexpr double kMainsVolts = 230;
constexpr double kCircuitMargin = 0.8;
// What a 16 A circuit may carry with its reserve: 16 × 230 × 0.8.
constexpr double kReferenceWatts = 2944;
// Balancing never grows a rack past this many circuits. A file may declare absurd powers (1e300 W):
// without a bound the circuits "needed" would exhaust memory. Consumers that find no room once the
// bound is reached stay on no circuit, which the pre-departure check reports.
constexpr qsizetype kMaxCircuits = 1000;

// The state of a circuit from its load ratio r: ok up to 0.8, high up to 1, over above.
enum class LoadLevel { ok, high, over };

// What the circuit may carry with its reserve: amps × 230 × 0.8.
double usablePower(const Circuit& circuit);

QList<Circuit> feeds(const Rack& rack);
// A device that draws mains power: a positive power figure, or no figure but a power input on a
// device that is not itself power equipment.
bool isConsumer(const Device& device);
QList<Device> consumers(const Rack& rack);
// The power of every device plugged into the circuit, consumer or not.
double watts(const Rack& rack, const Circuit& on);
std::optional<Circuit> feed(const Rack& rack, const Device& of);
QList<Device> unassigned(const Rack& rack);
// watts(on:) ÷ (amps × 230). A circuit rated 0 A or less (or not a finite rating) carries nothing:
// its ratio is 0 while it holds no power and infinite once it holds some.
double loadRatio(const Rack& rack, const Circuit& circuit);
LoadLevel loadLevel(double ratio);
QList<Circuit> overloaded(const Rack& rack);
int estimatedPowerCount(const Rack& rack);
int missingPowerCount(const Rack& rack);

// Appends a 16 A circuit named "Départ n" with the first free number from the count plus one.
Circuit addFeed(Rack& rack);
// Removes the circuit and unplugs its devices.
void removeFeed(Rack& rack, const QUuid& id);
// Clears every assignment, adds circuits for the total power, then places the consumers from the
// heaviest on the least loaded circuit that keeps its reserve, adding a circuit when none does.
void distribute(Rack& rack);

} // namespace zr
