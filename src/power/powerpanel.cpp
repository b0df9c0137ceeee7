/*
 * Shows the feeds, warnings and consumers of a rack from the panel's own copy, m_rack, and turns
 * the use of a control into an edit handed to m_edit. The controls never write m_rack: the panel
 * follows an edit once setRack() brings the changed rack and runs refresh(). That fits the number
 * of blocks to the feeds, updates the warnings and calls refreshConsumers(), which pairs rows with
 * devices before placeRows() orders them. Blocks and rows are reused for other circuits and
 * devices, so their handlers look up the current id through the widget at the moment of use.
 */
#include "power/powerpanel.h"

#include "app/foldpanel.h"
#include "app/symbols.h"
#include "power/circuits.h"
#include "power/panelparts.h"
#include "power/text.h"

#include <QComboBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <cmath>

namespace zr {

namespace {

// The positions here are also the positions in each rating combo, and updateBlock() searches the
// table with a bound of three: table and bound change together.
const int kRatings[] = {10, 16, 32};

// The line flag matters only below the high level: the text then stays in the secondary colour
// while the bar is green. From high upwards both take the same colour.
QColor levelColour(LoadLevel level, bool line) {
    switch (level) {
    case LoadLevel::over: return Theme::red();
    case LoadLevel::high: return Theme::orange();
    default: return line ? Theme::secondaryText() : panel::green();
    }
}

// Writes only a text that differs, so a refresh over hundreds of rows leaves the unchanged labels
// alone.
void setText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

} // namespace

// The current is worked out from watts, but the suffix follows ratio alone, so the caller must
// pass the ratio of the same circuit.
QString PowerPanel::loadLine(double watts, double amps, double ratio) {
    QString text = power::wholeText(watts) + QStringLiteral(" W · ") + fr(watts / kMainsVolts) + QStringLiteral(" A sur ") +
                   power::wholeText(amps) + QStringLiteral(" A");
    const LoadLevel level = loadLevel(ratio);
    if (level == LoadLevel::over) text += QStringLiteral(" — SURCHARGE");
    else if (level == LoadLevel::high) text += QStringLiteral(" — plus de marge");
    return text;
}

// Builds the parts that last as long as the panel. The blocks and consumer rows are left to
// refresh(), which comes last because it writes to the labels and lists created here.
PowerPanel::PowerPanel(const Rack& rack, RackEdit edit, Select onSelect, QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_rack(rack), m_edit(std::move(edit)), m_onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("powerPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_section = new FoldPanel(QStringLiteral("Électricité"), QStringLiteral("bolt.fill"), panel::sectionTint(),
                              QStringLiteral("power"), this, folds);
    auto* body = new QWidget(m_section);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_empty = panel::label(QStringLiteral("Aucun appareil à alimenter."), TextStyle::callout, Theme::secondaryText(),
                           false, body);
    column->addWidget(m_empty);

    m_content = new QWidget(body);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(8);
    auto* blocks = new QWidget(m_content);
    m_blockList = new QVBoxLayout(blocks);
    m_blockList->setContentsMargins(0, 0, 0, 0);
    m_blockList->setSpacing(10);
    content->addWidget(blocks);

    auto* buttons = new QHBoxLayout;
    m_distribute = new QPushButton(QStringLiteral("Répartir"), m_content);
    m_distribute->setObjectName(QStringLiteral("distribute"));
    m_distribute->setToolTip(QStringLiteral("Équilibre les appareils sur des départs 16 A en gardant 20 % de marge"));
    m_add = new QPushButton(QStringLiteral("Ajouter un départ"), m_content);
    m_add->setObjectName(QStringLiteral("addFeed"));
    buttons->addWidget(m_distribute);
    buttons->addWidget(m_add);
    buttons->addStretch(1);
    content->addLayout(buttons);
    // The edit works on the rack that m_edit hands to it, not on m_rack, which stays as it was
    // until setRack() is called.
    connect(m_distribute, &QPushButton::clicked, this, [this] {
        if (m_edit) m_edit(QStringLiteral("Répartir sur les départs"), [](Rack& rack) { distribute(rack); });
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_edit) m_edit(QStringLiteral("Ajouter un départ"), [](Rack& rack) { addFeed(rack); });
    });

    // The order is fixed by refresh(), which addresses the rows by index: 0 for devices on no
    // feed, 1 for missing power, 2 for estimated power.
    const QColor warningColours[] = {Theme::orange(), Theme::red(), Theme::orange()};
    for (const QColor& colour : warningColours) {
        auto* row = new QWidget(m_content);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(panel::symbol(QStringLiteral("exclamationmark.triangle.fill"), colour, 12, row), 0, Qt::AlignTop);
        QLabel* text = panel::label(QString(), TextStyle::caption, colour, false, row);
        text->setWordWrap(true);
        h->addWidget(text, 1);
        m_warnings << text;
        m_warningRows << row;
        content->addWidget(row);
    }
    QLabel* header = panel::label(QStringLiteral("Appareils"), TextStyle::caption, Theme::secondaryText(), false, m_content);
    content->addSpacing(4);
    content->addWidget(header);
    auto* consumers = new QWidget(m_content);
    m_consumerList = new QVBoxLayout(consumers);
    m_consumerList->setContentsMargins(0, 0, 0, 0);
    m_consumerList->setSpacing(4);
    content->addWidget(consumers);
    m_moreConsumers = panel::label(QString(), TextStyle::caption, Theme::secondaryText(), false, m_content);
    m_moreConsumers->hide();
    content->addWidget(m_moreConsumers);
    QLabel* note = panel::label(QStringLiteral("Puissances nominales sous 230 V, hors appel de courant à l'allumage. Un "
                                               "appareil à double alimentation compte sur un seul départ."),
                                TextStyle::caption, Theme::secondaryText(), false, m_content);
    note->setWordWrap(true);
    content->addWidget(note);
    column->addWidget(m_content);
    m_section->setContent(body);
    outer->addWidget(m_section);
    refresh();
}

// The whole rack is compared, so a change that has nothing to do with power still runs refresh();
// that is cheap because the updates below write mostly what differs.
void PowerPanel::setRack(const Rack& rack) {
    if (m_built && rack == m_rack) return;
    m_rack = rack;
    refresh();
}

// The edit carries its own copies of the id and the change, and finds the circuit again in the
// rack it is given. If the circuit is gone by then, or the rack has no circuit list, nothing
// changes.
void PowerPanel::changeCircuit(const QUuid& id, const std::function<void(Circuit&)>& change) {
    if (!m_edit) return;
    m_edit(QStringLiteral("Départ"), [id, change](Rack& rack) {
        if (!rack.circuits) return;
        for (Circuit& c : *rack.circuits)
            if (c.id == id) {
                change(c);
                return;
            }
    });
}

// Creates the widgets and their handlers but no content: the id, name, rating and load come from
// updateBlock(). The widget has no parent until refresh() adds it to the layout.
PowerPanel::Block PowerPanel::makeBlock() {
    Block b;
    b.widget = new QWidget;
    b.widget->setObjectName(QStringLiteral("feed"));
    auto* column = new QVBoxLayout(b.widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    b.name = new QLineEdit(b.widget);
    b.name->setPlaceholderText(QStringLiteral("Nom"));
    b.rating = new QComboBox(b.widget);
    for (int amps : kRatings) b.rating->addItem(QStringLiteral("%1 A").arg(amps), amps);
    b.rating->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    b.remove = panel::symbolButton(QStringLiteral("xmark"), QStringLiteral("Supprimer le départ"), b.widget);
    row->addWidget(b.name, 1);
    row->addWidget(b.rating);
    row->addWidget(b.remove);
    column->addLayout(row);
    b.bar = new panel::LoadBar(6, true, b.widget);
    column->addWidget(b.bar);
    b.line = panel::label(QString(), TextStyle::caption, QColor(), false, b.widget);
    column->addWidget(b.line);
    // The block's circuit is read when the control is used: blocks are reused for other circuits.
    QWidget* key = b.widget;
    // The widget pointer serves as the key because the Block itself is returned by value and moves
    // about in m_blocks as the vector grows. The id is returned as a copy, so it stays valid if
    // the edit leads to a refresh that gives the block another circuit.
    const auto idOf = [this, key]() -> std::optional<QUuid> {
        for (const Block& block : m_blocks)
            if (block.widget == key) return block.id;
        return std::nullopt;
    };
    connect(b.name, &QLineEdit::textEdited, this, [this, idOf](const QString& text) {
        if (const auto id = idOf()) changeCircuit(*id, [text](Circuit& c) { c.name = text; });
    });
    connect(b.rating, &QComboBox::activated, this, [this, idOf, combo = b.rating](int index) {
        // The rating is read from the item's data, the plain number behind a text such as "16 A",
        // so the wording can change without touching the edit.
        const double amps = combo->itemData(index).toDouble();
        if (const auto id = idOf()) changeCircuit(*id, [amps](Circuit& c) { c.amps = amps; });
    });
    connect(b.remove, &QToolButton::clicked, this, [this, idOf] {
        const auto id = idOf();
        if (id && m_edit) m_edit(QStringLiteral("Supprimer le départ"), [id = *id](Rack& rack) { removeFeed(rack, id); });
    });
    return b;
}

// Brings a block to the state of a circuit, which may differ from the one it showed before. The
// load is computed from m_rack, so m_rack must already hold the rack that the circuit comes from.
void PowerPanel::updateBlock(Block& b, const Circuit& c) {
    b.id = c.id;
    // After a keystroke the field usually holds the new name already. Skipping the write then
    // matters, as setText() would drop the selection and the undo history in the middle of typing.
    if (b.name->text() != c.name) {
        const QSignalBlocker block(b.name);
        const int cursor = b.name->cursorPosition();
        b.name->setText(c.name);
        // setText() puts the cursor at the end, so its old place is restored, limited to the new
        // length: a cursor at 8 goes to 5 in a name of five characters.
        b.name->setCursorPosition(std::min(cursor, static_cast<int>(c.name.size())));
    }
    // A rating of 16 gives index 1. One that is not in the table, such as 20, leaves -1 and the
    // combo shows no choice, while the line below still gives the real figure.
    int index = -1;
    for (int i = 0; i < 3; ++i)
        if (c.amps == kRatings[i]) index = i;
    if (b.rating->currentIndex() != index) {
        const QSignalBlocker block(b.rating);
        b.rating->setCurrentIndex(index);
    }
    const double w = watts(m_rack, c);
    const double ratio = loadRatio(m_rack, c);
    const LoadLevel level = loadLevel(ratio);
    b.bar->setLoad(ratio, levelColour(level, false));
    setText(b.line, loadLine(w, c.amps, ratio));
    panel::setColour(b.line, levelColour(level, true));
}

// Creates an empty row; updateConsumer() gives it a device. As with the blocks, the handlers find
// their device through the row's widget, since a row may pass to another device.
PowerPanel::Consumer PowerPanel::makeConsumer() {
    Consumer r;
    r.widget = new QWidget;
    r.widget->setObjectName(QStringLiteral("consumer"));
    auto* h = new QHBoxLayout(r.widget);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    r.mark = new QLabel(r.widget);
    r.mark->setFixedWidth(14);
    h->addWidget(r.mark);
    r.names = new panel::ClickRow(r.widget);
    auto* v = new QVBoxLayout(r.names);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    r.name = panel::label(QString(), TextStyle::callout, QColor(), false, r.names);
    r.watts = panel::label(QString(), TextStyle::caption, Theme::secondaryText(), false, r.names);
    QFont small = r.watts->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    r.watts->setFont(small);
    v->addWidget(r.name);
    v->addWidget(r.watts);
    h->addWidget(r.names);
    h->addStretch(1);
    r.circuit = new QComboBox(r.widget);
    r.circuit->setFixedWidth(100);
    h->addWidget(r.circuit);
    QWidget* key = r.widget;
    const auto idOf = [this, key]() -> std::optional<QUuid> {
        for (const Consumer& row : m_consumers)
            if (row.widget == key) return row.id;
        return std::nullopt;
    };
    r.names->onClick = [this, idOf] {
        if (const auto id = idOf(); id && m_onSelect) m_onSelect(*id);
    };
    connect(r.circuit, &QComboBox::activated, this, [this, idOf, combo = r.circuit](int index) {
        const auto id = idOf();
        if (!id || !m_edit) return;
        const QVariant data = combo->itemData(index);
        // The "—" item carries no data, so choosing it yields an empty value and unplugs the
        // device; the other items carry the id of their circuit.
        const std::optional<QUuid> circuit = data.isValid() ? std::optional<QUuid>(data.toUuid()) : std::nullopt;
        m_edit(QStringLiteral("Changer de départ"), [id = *id, circuit](Rack& rack) {
            for (Device& d : rack.devices)
                if (d.id == id) {
                    d.circuitID = circuit;
                    return;
                }
        });
    });
    return r;
}

// Brings a row to the state of a device, touching the icon and the combo's items only when they
// differ. The circuits must be the feeds of m_rack, in the order used for the combo's items.
void PowerPanel::updateConsumer(Consumer& r, const Device& d, const QList<Circuit>& circuits) {
    r.id = d.id;
    QString symbol, tip;
    QColor colour;
    // A power of zero or less counts as missing even when the measure is marked as checked, so the
    // figure is tested before the mark.
    if (d.spec.powerW > 0 && d.spec.isChecked(Measure::power)) {
        symbol = QStringLiteral("checkmark.seal.fill");
        colour = panel::green();
        tip = QStringLiteral("D'après la fiche constructeur");
    } else if (d.spec.powerW > 0) {
        symbol = QStringLiteral("circle.dashed");
        colour = Theme::orange();
        tip = QStringLiteral("Puissance estimée");
    } else {
        symbol = QStringLiteral("questionmark.circle.fill");
        colour = Theme::red();
        tip = QStringLiteral("Puissance non renseignée");
    }
    // The symbol alone decides the colour and the tip, so comparing its name is enough to know
    // whether the icon must be drawn again.
    if (r.mark->property("symbol").toString() != symbol) {
        r.mark->setPixmap(symbolIcon(symbol, colour).pixmap(12, 12));
        r.mark->setProperty("symbol", symbol);
        r.mark->setToolTip(tip);
    }
    setText(r.name, d.name);
    setText(r.watts, power::wholeText(d.spec.powerW) + QStringLiteral(" W"));
    // isHidden() reports the combo's own flag. isVisible() would also be false under a folded or
    // hidden parent and would not tell whether this combo needs changing.
    if (r.circuit->isHidden() != circuits.isEmpty()) r.circuit->setVisible(!circuits.isEmpty());
    QStringList items{QStringLiteral("—")};
    for (const Circuit& c : circuits) items << c.name;
    QStringList current;
    for (int i = 0; i < r.circuit->count(); ++i) current << r.circuit->itemText(i);
    // Names are compared first, then ids, because two circuits may share a name. Equal name lists
    // also mean equal lengths, which keeps circuits[i - 1] within range; item 0 is the "—" and has
    // no id.
    bool sameIds = current == items;
    for (int i = 1; sameIds && i < r.circuit->count(); ++i)
        sameIds = r.circuit->itemData(i).toUuid() == circuits[i - 1].id;
    const QSignalBlocker block(r.circuit);
    if (!sameIds) {
        r.circuit->clear();
        r.circuit->addItem(QStringLiteral("—"));
        for (const Circuit& c : circuits) r.circuit->addItem(c.name, c.id);
    }
    // Position 0 is "—", so circuit i sits at i + 1: the second feed is item 2. A device for which
    // feed() finds nothing stays at 0.
    int index = 0;
    if (const auto on = feed(m_rack, d))
        for (int i = 0; i < circuits.size(); ++i)
            if (circuits[i].id == on->id) index = i + 1;
    if (r.circuit->currentIndex() != index) r.circuit->setCurrentIndex(index);
}

// The single path from m_rack to the screen, run by the constructor and after each change of rack.
// Its steps reuse the existing widgets instead of building them again.
void PowerPanel::refresh() {
    m_built = true;
    // The consumers in the rack's order, found without copying them.
    std::vector<const Device*> list;
    // The pointers lead into m_rack.devices, so neither this function nor those it calls may
    // change that list while they are in use.
    for (const Device& d : std::as_const(m_rack.devices))
        if (isConsumer(d)) list.push_back(&d);
    const bool none = list.empty();
    m_empty->setVisible(none);
    m_content->setVisible(!none);
    // The blocks and rows are left as they are inside the hidden content; the next rack with a
    // consumer brings them up to date.
    if (none) return;

    const QList<Circuit> circuits = feeds(m_rack);
    // Blocks are matched to feeds by position, not by id. When the first of three feeds goes,
    // blocks 0 and 1 take over the second and third, and the last widget is dropped.
    while (m_blocks.size() > static_cast<size_t>(circuits.size())) {
        // Deletion waits for the event loop because the refresh may have been set off by a control
        // of this very block, whose handler is still running. Until then the widget is hidden.
        m_blocks.back().widget->hide();
        m_blocks.back().widget->deleteLater();
        m_blocks.pop_back();
    }
    while (m_blocks.size() < static_cast<size_t>(circuits.size())) {
        m_blocks.push_back(makeBlock());
        m_blockList->addWidget(m_blocks.back().widget);
    }
    // Runs after the blocks have been counted out, so that m_blocks and circuits have the same
    // length.
    for (qsizetype i = 0; i < circuits.size(); ++i) updateBlock(m_blocks[static_cast<size_t>(i)], circuits[i]);
    m_blockList->parentWidget()->setVisible(!circuits.isEmpty());

    QSet<QUuid> fed;
    for (const Circuit& c : circuits) fed.insert(c.id);
    // A device counts as unplugged when it has no circuit id, and also when its id belongs to no
    // current feed.
    const qsizetype unplugged = std::count_if(list.cbegin(), list.cend(), [&](const Device* d) {
        return !(d->circuitID && fed.contains(*d->circuitID));
    });
    const int missing = missingPowerCount(m_rack);
    const int estimated = estimatedPowerCount(m_rack);
    // Without any feed every consumer would be counted here, so the warning is held back until
    // there is a feed to plug into.
    m_warningRows[0]->setVisible(!circuits.isEmpty() && unplugged > 0);
    setText(m_warnings[0], QStringLiteral("%1 appareil(s) sur aucun départ").arg(unplugged));
    m_warningRows[1]->setVisible(missing > 0);
    setText(m_warnings[1], QStringLiteral("%1 appareil(s) sans puissance : le total est sous-évalué").arg(missing));
    m_warningRows[2]->setVisible(estimated > 0);
    setText(m_warnings[2], QStringLiteral("%1 puissance(s) estimée(s) sur %2 : à vérifier sur les fiches")
                               .arg(estimated)
                               .arg(list.size()));

    refreshConsumers(list, circuits);
}

// Needs a layout that holds no other widgets than the rows of m_consumers; refreshConsumers()
// takes the surplus rows out first. New rows may still be absent from the layout.
void PowerPanel::placeRows() {
    // The rows that keep their order stay where they are; only the others are taken out and put
    // back at their places (a device whose power changed moves one row, not every row it passes).
    QHash<QWidget*, int> at;
    for (int i = 0; i < m_consumerList->count(); ++i)
        if (QWidget* w = m_consumerList->itemAt(i)->widget()) at.insert(w, i);
    const size_t n = m_consumers.size();
    std::vector<int> was(n, -1);
    // The new order is turned into old places, with -1 for a row not yet in the layout. If the
    // last of four rows becomes the first, the places read 3, 0, 1, 2.
    for (size_t i = 0; i < n; ++i) was[i] = at.value(m_consumers[i].widget, -1);
    // The longest run of rows, in the new order, whose old places rise: those stay.
    std::vector<size_t> tails;     // the row ending each run length, its old place the least
    // For each row, the row before it in the best run ending there, or -1 at the start of a run.
    std::vector<long> previous(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (was[i] < 0) continue;
        // The old places of the rows in tails always rise, which is what the binary search relies
        // on. With 3, 0, 1, 2 the 0 replaces the 3, then 1 and 2 each lengthen the run, to three
        // rows.
        const auto place = std::lower_bound(tails.begin(), tails.end(), was[i],
                                            [&](size_t row, int value) { return was[row] < value; });
        // The link is stored now because a later row may replace this entry of tails.
        if (place != tails.begin()) previous[i] = static_cast<long>(*(place - 1));
        if (place == tails.end())
            tails.push_back(i);
        else
            *place = i;
    }
    // Follows the links back from the end of the longest run. In the example rows 1, 2 and 3 stay,
    // and only row 0 is moved.
    std::vector<bool> stays(n, false);
    for (long i = tails.empty() ? -1 : static_cast<long>(tails.back()); i >= 0; i = previous[static_cast<size_t>(i)])
        stays[static_cast<size_t>(i)] = true;
    // All the moving rows leave before the first one returns; otherwise their old places would
    // shift the positions used below.
    for (size_t i = 0; i < n; ++i)
        if (!stays[i] && was[i] >= 0) m_consumerList->removeWidget(m_consumers[i].widget);
    // Going upwards, the places before i are already filled with their final rows, so i is the
    // right position for the insertion.
    for (size_t i = 0; i < n; ++i)
        if (!stays[i]) m_consumerList->insertWidget(static_cast<int>(i), m_consumers[i].widget);
}

// Chooses the devices to list, gives each a row, and only then fills the rows in. Rows are paired
// by device id first; what is left over is reused for newcomers before a widget is created or
// deleted.
void PowerPanel::refreshConsumers(const std::vector<const Device*>& all, const QList<Circuit>& circuits) {
    // The largest first, in the rack's order among equals. A row is a few widgets: past the largest
    // consumers, the others are counted, not listed, so that a rack of thousands of devices still
    // opens its panel at once.
    const qsizetype hidden = std::max<qsizetype>(qsizetype(all.size()) - kMaxConsumerRows, 0);
    // With 305 consumers and the limit of 300, hidden is 5; at 300 or fewer it is 0 and the whole
    // list is sorted.
    std::vector<const Device*> order = all;
    // std::partial_sort does not keep the order of equals, so the address settles a tie: powers of
    // 500, 800 and 500 come out as 800, the first 500, the second 500.
    const auto before = [](const Device* a, const Device* b) {
        const double pa = a->spec.powerW, pb = b->spec.powerW;
        return pa > pb || (!(pb > pa) && a < b); // the list is in the rack's order, one block
    };
    const auto shown = order.begin() + (qsizetype(order.size()) - hidden);
    std::partial_sort(order.begin(), shown, order.end(), before);
    QList<Device> list;
    list.reserve(qsizetype(order.size()) - hidden);
    for (auto it = order.begin(); it != shown; ++it) list.append(**it);
    m_moreConsumers->setVisible(hidden > 0);
    setText(m_moreConsumers, hidden == 1 ? QStringLiteral("… et 1 autre appareil")
                                         : QStringLiteral("… et %1 autres appareils").arg(hidden));
    // Each device keeps its row: a change moves the rows that changed places, and the others keep
    // their texts and their measures.
    QHash<QUuid, size_t> old;
    // Maps each device id to the row that shows it now, before any row is given away.
    for (size_t i = 0; i < m_consumers.size(); ++i) old.insert(m_consumers[i].id, i);
    std::vector<bool> taken(m_consumers.size(), false);
    std::vector<Consumer> rows(static_cast<size_t>(list.size()));
    std::vector<size_t> missing;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto found = old.constFind(list[i].id);
        // The taken mark keeps two devices with the same id from sharing one widget: the second
        // goes to missing and gets a row of its own.
        if (found != old.constEnd() && !taken[*found]) {
            rows[static_cast<size_t>(i)] = m_consumers[*found];
            taken[*found] = true;
        } else {
            missing.push_back(static_cast<size_t>(i));
        }
    }
    std::vector<Consumer> spare;
    for (size_t i = 0; i < m_consumers.size(); ++i)
        if (!taken[i]) spare.push_back(m_consumers[i]);
    QWidget* holder = m_consumerList->parentWidget();
    // Rows added one by one to a list on screen are each shown by a call of their own, and each
    // such show lays out every panel around them again: many new rows are added to a hidden list.
    const bool batch = missing.size() > spare.size() + 1 && holder->isVisible();
    // The list is hidden only if at least two rows must be created: 5 missing with 3 spare
    // qualifies, 4 with 3 does not. A list already out of sight is left alone, so the show() at
    // the end never reveals it.
    if (batch) holder->hide();
    for (size_t i : missing) {
        if (!spare.empty()) {
            // The row still carries its former device's id and texts until updateConsumer()
            // overwrites them below.
            rows[i] = spare.back();
            spare.pop_back();
        } else {
            rows[i] = makeConsumer();
        }
    }
    // These rows leave the layout at once, so placeRows() does not count them, but are deleted
    // later, since the refresh may come from a signal of one of their own combos.
    for (Consumer& r : spare) {
        m_consumerList->removeWidget(r.widget);
        r.widget->hide();
        r.widget->deleteLater();
    }
    // Must come before placeRows(), which reads the new order from m_consumers; the handlers of
    // the rows search the same vector.
    m_consumers = std::move(rows);
    placeRows();
    // Row i belongs to list[i] from here on, whether it was kept, reused or created.
    for (qsizetype i = 0; i < list.size(); ++i)
        updateConsumer(m_consumers[static_cast<size_t>(i)], list[i], circuits);
    if (batch) holder->show();
}

} // namespace zr
