#pragma once

// Reading a maker's datasheet: the text rules that find a device's measures and connectors, the
// result they fill and the on-device model stage. Everything here is a pure function of page
// texts; opening the PDF, recognition and threads live in datasheetpdf.h.

#include "model/model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zr::Datasheet {

// What one read yields.
struct Result {
    QString brand;
    QString model;
    std::optional<Category> category;
    std::optional<int> units;
    std::optional<double> depthMM;
    bool half = false;
    std::optional<double> weightKG;
    std::optional<double> powerW;
    QList<PortGroup> ports;
    std::optional<QString> aiProblem;

    // The French names of what was not found: "modèle", "hauteur", "profondeur", "poids",
    // "puissance", "connectique", in that order.
    QStringList missing() const;
    // Writes the values into a specification; `id`, `face`, `loueurs`, `maxFormat` and `holes` stay.
    void apply(DeviceSpec& spec) const;

    friend bool operator==(const Result&, const Result&) = default;
};

// The sentences a read may leave in `aiProblem`.
QString noTextProblem();       // "Aucun texte lisible dans ce PDF."
QString modelMissingProblem(); // "L'IA locale n'est pas disponible sur ce système."
QString identityProblem();     // "L'IA locale n'a pas pu identifier le produit."
QString connectorsProblem();   // "L'IA locale n'a pas pu lire la connectique."
// The sentences of a file that cannot be read as a PDF at all.
QString missingFileProblem(); // "Ce fichier est introuvable."
QString folderProblem();      // "C'est un dossier, pas un fichier PDF."
QString notAFileProblem();    // "Ce n'est pas un fichier ordinaire (tube, périphérique…) : il n'a pas été lu."
QString unreadableProblem();  // "Ce fichier ne peut pas être ouvert en lecture."
QString notPdfProblem();      // "Ce fichier n'est pas un PDF."
QString tooLargeProblem();    // "Ce fichier est trop grand pour une fiche technique (plus de 1 Go) : il n'a pas été lu."
QString damagedProblem();     // "Ce PDF est endommagé : il n'a pas pu être ouvert."
QString lockedProblem();      // "Ce PDF est protégé par un mot de passe."
// The sentences of a read that left part of its file.
QString timeLimitProblem(); // "La lecture s'est arrêtée après 20 s : le reste du PDF n'a pas été lu."
QString sizeLimitProblem(); // "Une partie du PDF dépasse les limites de lecture : elle n'a pas été lue."

// Progress texts.
QString readingProgress(); // "Lecture du PDF…"
QString modelProgress();   // "L'IA locale lit la fiche…"

// ---------------------------------------------------------------- text rules

struct Match {
    qsizetype start = 0; // UTF-16 code units
    qsizetype length = 0;
    QStringList groups; // group 0 first; a group that took no part is empty
};

// Every match of the pattern in the text, ignoring case, in order and without overlaps. A pattern
// that does not compile gives nothing.
QList<Match> matches(const QString& pattern, const QString& text);

// A captured number with commas read as points; nothing when the whole text is not a finite number.
std::optional<double> number(const QString& text);

// Height, depth, half width, weight and power read from the datasheet text.
void measures(const QString& text, Result& result);

// The connectors listed as "2 x 12G-SDI" lines, as port groups.
QList<PortGroup> listedConnectors(const QString& text);

// The connector-rich 8-line windows of the pages, within `budget` characters, in document order.
QString connectorExcerpt(const QStringList& pages, qsizetype budget);

// The lines of a text split at every newline character, each on its own (CRLF leaves an empty line).
QStringList lines(const QString& text);

// Counting and cutting in user-perceived characters.
qsizetype graphemeCount(const QString& text);
QString graphemePrefix(const QString& text, qsizetype count);

// The longest brand found as a whole word (no letter or digit on either side, case ignored) in
// the text; on equal lengths the first in `brands`. Empty names are ignored; none gives "".
QString brandIn(const QString& text, const QStringList& brands);

// ---------------------------------------------------------------- on-device model

struct Identity {
    QString brand;
    QString model;
    QString category;
};

struct Connector {
    QString signal;
    QString direction;
    int count = 0;
};

struct Connectors {
    QList<Connector> list;
};

// One property of an answer record as the model is shown it, in the record's order: its name, the
// description shown to the model (empty when it has none) and its limits. A value outside its
// limits is one the model never gives; when a model does, the value is dropped (see askModel).
struct Field {
    QString name;
    QString description;
    QStringList oneOf;                // the texts allowed, in their order; empty allows any text
    std::optional<int> minimum;       // an integer's range, both ends included
    std::optional<int> maximum;
    std::optional<int> maximumCount;  // a list's largest number of entries

    bool allows(const QString& value) const { return oneOf.isEmpty() || oneOf.contains(value); }
    bool allows(int value) const { return (!minimum || value >= *minimum) && (!maximum || value <= *maximum); }
};

// An answer record's properties in their order; the record itself has no description.
struct Record {
    QString name;
    QList<Field> fields;
    // The property of that name; an empty field when there is none.
    const Field& field(const QString& name) const;
};

// The three records the model fills: the product's identity, one kind of connector, and the
// connector answer (a list of `connectorRecord` entries).
const Record& identityRecord();
const Record& connectorRecord();
const Record& connectorsRecord();

// The operating system's language model. Each query runs in its own session with the given
// instructions; nothing means the query failed.
class LocalModel {
public:
    virtual ~LocalModel() = default;
    // Nothing when the model can answer, else why not.
    virtual std::optional<QString> unavailable() const = 0;
    virtual std::optional<Identity> identity(const QString& instructions, const QString& prompt) = 0;
    virtual std::optional<Connectors> connectors(const QString& instructions, const QString& prompt) = 0;
};

// The only model of this platform: never available.
class NoLocalModel : public LocalModel {
public:
    std::optional<QString> unavailable() const override { return modelMissingProblem(); }
    std::optional<Identity> identity(const QString&, const QString&) override { return std::nullopt; }
    std::optional<Connectors> connectors(const QString&, const QString&) override { return std::nullopt; }
};

QString identityInstructions();
QString connectorInstructions();
// "File name: …\n\nBeginning of the datasheet:\n" and the first two pages, cut to 2500 characters.
QString identityPrompt(const QString& fileName, const QStringList& pages);

// Asks the model who made the device and what connectors it has; writes what it learns into
// `result` (brand when empty, model, category, ports, aiProblem).
void askModel(LocalModel& model, const QString& fileName, const QStringList& pages, Result& result);

// ---------------------------------------------------------------- one read

// A read from its page texts: the text rules, the brand, the model stage, the listed connectors
// and their merge, the model-name fallback, the brand prefix and the mains input. `progress`
// receives "L'IA locale lit la fiche…" (the caller sent "Lecture du PDF…" before the pages).
// `fileName` is the PDF's file name with its extension.
Result fromPages(const QStringList& pages, const QString& fileName, const QStringList& brands, LocalModel& model,
                 const std::function<void(const QString&)>& progress = {});

} // namespace zr::Datasheet
