/*
 * Shows a rack's cables as a list of editable rows and turns what the user does there into named
 * edits of the rack. CablesView keeps its own copy of the rack and never changes it on an edit:
 * each edit is a function handed to m_edit, and the list shows new values once setRack receives
 * the changed rack. setRack works out which cables get a row and passes their identifiers to the
 * RowList, which calls back to create a CableRow or to refresh one from the copy. Edits carry the
 * cable's identifier rather than its position, so they do not depend on the order of the rows.
 */
#include "cabling/cableslist.h"

#include "app/labels.h"
#include "app/panel.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "cabling/cablerows.h"
#include "cabling/rowlist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QToolButton>

namespace zr {

namespace {

// The components are expected between 0 and 1, the range QColor::fromRgbF takes.
QColor qcolor(const Rgb& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

// The secondary tint leaves the switch and takes the final return, which also gives a colour to a
// value without a case.
QColor tintColour(Finding::Tint tint) {
    switch (tint) {
    case Finding::Tint::red:
        return Theme::red();
    case Finding::Tint::orange:
        return Theme::orange();
    case Finding::Tint::secondary:
        break;
    }
    return Theme::secondaryText();
}

// A symbol as a small picture, drawn once per name, colour and size for every row.
QPixmap symbolPixmap(const QString& name, const QColor& colour, int size) {
    // The pictures stay until the program ends. The table has no lock and holds pixmaps, so call
    // this from the GUI thread only.
    static QHash<QString, QPixmap> drawn;
    // The colour is written with its alpha, as in "xmark|#80ff0000|16", so two colours that differ
    // only in transparency get separate pictures.
    const QString key = name + QLatin1Char('|') + colour.name(QColor::HexArgb) + QLatin1Char('|') +
                        QString::number(size);
    auto it = drawn.find(key);
    if (it == drawn.end()) it = drawn.insert(key, symbolIcon(name, colour).pixmap(size, size));
    return *it;
}

// The two lines naming one end of a cable.
class EndBox : public QWidget {
public:
    explicit EndBox(QWidget* parent) : QWidget(parent) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        m_device = new QLabel(this);
        m_device->setFont(Theme::font(TextStyle::callout));
        m_port = new QLabel(this);
        QFont small = Theme::font(TextStyle::caption);
        small.setPointSizeF(small.pointSizeF() * 0.9);
        m_port->setFont(small);
        setSecondary(m_port);
        box->addWidget(m_device);
        box->addWidget(m_port);
        // The width of the names is ignored, so a long one cannot widen the row. With the equal
        // stretch both ends get in CableRow, the columns stay aligned from row to row.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void display(const EndLabel& end) {
        m_device->setText(end.device);
        m_port->setText(end.port);
        // The labels may be cut when the row is narrow; the tooltip still gives both names in
        // full.
        setToolTip(end.device + QLatin1Char('\n') + end.port);
    }

private:
    QLabel* m_device;
    QLabel* m_port;
};

} // namespace

// One cable's line: index, signal, the two ends, length, format, marker, problems, unplugging.
class CableRow : public QWidget {
public:
    // Creates the fields and their connections but no cable values: the row shows nothing useful
    // until refresh is called. It belongs to one identifier for its whole life.
    CableRow(CablesView* view, const QUuid& id, QWidget* parent) : QWidget(parent), m_view(view), m_id(id) {
        setObjectName(id.toString(QUuid::WithoutBraces));
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(8);

        m_index = new QLabel(this);
        // Each row has a layout of its own, so fixed widths are what line the columns up down the
        // list.
        m_index->setFixedWidth(28);
        m_index->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setSecondary(m_index);
        m_signal = new QLabel(this);
        m_signal->setFixedWidth(80);
        QFont bold = Theme::font(TextStyle::caption);
        bold.setBold(true);
        m_signal->setFont(bold);
        m_from = new EndBox(this);
        auto* arrow = new QLabel(this);
        arrow->setPixmap(symbolPixmap(QStringLiteral("arrow.right"), Theme::secondaryText(), 14));
        m_to = new EndBox(this);

        m_length = new QLineEdit(this);
        m_length->setObjectName(QStringLiteral("length"));
        m_length->setPlaceholderText(QStringLiteral("m"));
        m_length->setFixedWidth(52);
        auto* unit = new QLabel(QStringLiteral("m"), this);
        setSecondary(unit);

        // The format field, or an empty place of its width so that the markers stay aligned.
        m_formatPlace = new QWidget(this);
        m_formatPlace->setFixedWidth(70);
        auto* place = new QStackedLayout(m_formatPlace);
        place->setContentsMargins(0, 0, 0, 0);
        m_format = new QLineEdit(m_formatPlace);
        m_format->setObjectName(QStringLiteral("format"));
        m_format->setPlaceholderText(QStringLiteral("Format"));
        m_format->setToolTip(QStringLiteral("Format d'image : 4K60, 1080p50…"));
        // Page 0 is the field and page 1 the empty place; refresh selects them by these numbers,
        // so the order of the two calls matters.
        place->addWidget(m_format);
        place->addWidget(new QWidget(m_formatPlace));

        m_note = new QLineEdit(this);
        m_note->setObjectName(QStringLiteral("note"));
        m_note->setPlaceholderText(QStringLiteral("Repère"));
        m_note->setFixedWidth(90);
        // The problem mark, in a place of its own width whether it shows or not, so that every
        // row's fields stay in line.
        auto* problemPlace = new QWidget(this);
        problemPlace->setFixedWidth(16);
        m_problem = new QLabel(problemPlace);
        m_problem->setObjectName(QStringLiteral("problem"));
        m_problem->setAlignment(Qt::AlignCenter);
        auto* problemBox = new QVBoxLayout(problemPlace);
        problemBox->setContentsMargins(0, 0, 0, 0);
        problemBox->addWidget(m_problem, 0, Qt::AlignCenter);
        m_unplug = new QToolButton(this);
        m_unplug->setObjectName(QStringLiteral("unplug"));
        m_unplug->setAutoRaise(true);
        m_unplug->setIcon(view->m_unplugIcon);
        m_unplug->setToolTip(QStringLiteral("Débrancher"));

        line->addWidget(m_index);
        line->addWidget(m_signal);
        line->addWidget(m_from, 1);
        line->addWidget(arrow);
        line->addWidget(m_to, 1);
        line->addWidget(m_length);
        line->addWidget(unit);
        line->addWidget(m_formatPlace);
        line->addWidget(m_note);
        line->addWidget(problemPlace);
        line->addWidget(m_unplug);

        const QUuid cable = id;
        // editingFinished also comes when the field merely loses focus. Without the isModified
        // test, tabbing through a field that shows an estimate would store that estimate as the
        // cable's own length.
        QObject::connect(m_length, &QLineEdit::editingFinished, this, [this] {
            if (!m_length->isModified()) return;
            // Cleared before the edit is sent, so that a refresh it causes may rewrite the field
            // even while it has the focus. It also keeps Return followed by a loss of focus from
            // storing the length twice.
            m_length->setModified(false);
            // Read in the same default locale that refresh writes in, so a shown text always reads
            // back as a number. An empty field is no number, and so restores the shown length.
            const auto v = readLength(m_length->text(), QLocale());
            if (!v) {
                // Not a number: the field goes back to the length the cable has.
                showText(m_length, m_lengthShown);
                return;
            }
            const double metres = *v;
            m_view->changeCable(m_id, [metres](Cable& c) { c.length = metres; });
        });
        // textEdited comes from typing only, not from setText, so a refresh never sends an edit
        // back. Each keystroke is an edit of its own, and emptying the field removes the format.
        QObject::connect(m_format, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_view->changeCable(m_id, [text](Cable& c) { setCableFormat(c, text); });
        });
        QObject::connect(m_note, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_view->changeCable(m_id, [text](Cable& c) { c.note = text; });
        });
        // The edit holds a copy of the identifier and no pointer to the row, so it can still run
        // after the row is gone.
        QObject::connect(m_unplug, &QToolButton::clicked, this, [this, cable] {
            m_view->m_edit(QStringLiteral("Débrancher"), [cable](Rack& r) { unplugCable(r, cable); });
        });
    }

    // Writes the current values into every field. The index is the number to show, counted from 1,
    // and the rack and cable are used only during the call.
    void refresh(const Rack& rack, int index, const Cable& cable) {
        m_index->setText(QString::number(index));
        const Signal signal = rowSignal(rack, cable);
        m_signal->setText(label(signal));
        // The label draws its text in the WindowText colour; changing a copy of its palette leaves
        // the other roles as they were.
        QPalette p = m_signal->palette();
        p.setColor(QPalette::WindowText, qcolor(color(signal)));
        m_signal->setPalette(p);
        m_from->display(endLabel(rack, cable.from));
        m_to->display(endLabel(rack, cable.to));

        // A length being typed is left alone until it is confirmed.
        m_lengthShown = lengthText(shownLength(rack, cable), QLocale());
        // The shown length has just been updated even if the field is left alone, so an entry
        // refused later falls back to the newest value. Both tests are needed: a field with the
        // focus but no typing in it may be rewritten.
        if (!(m_length->hasFocus() && m_length->isModified())) showText(m_length, m_lengthShown);
        const bool video = rack.isVideo(cable);
        // The cast holds because the constructor gives this widget a QStackedLayout.
        static_cast<QStackedLayout*>(m_formatPlace->layout())->setCurrentIndex(video ? 0 : 1);
        showText(m_format, cable.format.value_or(QString()));
        showText(m_note, cable.note);

        const auto mark = problemMark(rack.linkProblems(cable));
        m_problem->setVisible(bool(mark));
        if (mark) {
            m_problem->setPixmap(symbolPixmap(mark->symbol, tintColour(Finding::tint(mark->level)), 16));
            m_problem->setToolTip(mark->tooltip);
            // The picture does not tell which symbol it shows, so the name is kept as a property
            // that can be read from the label.
            m_problem->setProperty("symbol", mark->symbol);
        } else {
            // A row is refreshed many times, so the details of an earlier problem must be cleared.
            m_problem->setToolTip(QString());
            m_problem->setProperty("symbol", QString());
        }
    }

private:
    // Not owned by the row; every edit made in the row goes through it.
    CablesView* m_view;
    QUuid m_id;
    QLabel* m_index;
    QLabel* m_signal;
    EndBox* m_from;
    EndBox* m_to;
    QLineEdit* m_length;
    // The length last given by refresh, as text: what the field returns to when the typed text is
    // not a number.
    QString m_lengthShown;
    QWidget* m_formatPlace;
    QLineEdit* m_format;
    QLineEdit* m_note;
    QLabel* m_problem;
    QToolButton* m_unplug;
};

// Builds the fixed parts of the page, then fills them through setRack. That call comes last
// because it uses the labels and the row list made here.
CablesView::CablesView(const Rack& rack, RackEdit edit, QWidget* parent)
    : QWidget(parent), m_edit(std::move(edit)),
      m_unplugIcon(symbolIcon(QStringLiteral("xmark"), Theme::secondaryText())) {
    auto* page = scrollingPage(this);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Shown in place of m_content when the rack has no cables; setRack makes exactly one of the
    // two visible.
    m_empty =
        new QLabel(QStringLiteral("Aucun câble. Utilisez « Câblage auto » ou l'onglet Synoptique."), page);
    m_empty->setObjectName(QStringLiteral("empty"));
    m_empty->setContentsMargins(30, 30, 30, 30);
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSecondary(m_empty);
    stack->addWidget(m_empty);

    m_content = new QWidget(page);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(5);
    stack->addWidget(m_content);
    stack->addStretch(1);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_summary = new QLabel(m_content);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setFont(Theme::font(TextStyle::callout));
    setSecondary(m_summary);
    m_formatMenu = new QToolButton(m_content);
    m_formatMenu->setObjectName(QStringLiteral("formatMenu"));
    m_formatMenu->setText(QStringLiteral("Format de toutes les liaisons vidéo"));
    setSymbolIcon(m_formatMenu, QStringLiteral("rectangle.on.rectangle"));
    m_formatMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_formatMenu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_formatMenu);
    for (const QString& f : linkFormats())
        menu->addAction(f, this, [this, f] { chooseFormat(f); });
    menu->addSeparator();
    // No format at all, which setVideoFormats takes as an order to clear every cable, while the
    // entries above touch video links only.
    menu->addAction(QStringLiteral("Aucun"), this, [this] { chooseFormat(std::nullopt); });
    m_formatMenu->setMenu(menu);
    m_unplugAll = new QPushButton(QStringLiteral("Tout débrancher"), m_content);
    m_unplugAll->setObjectName(QStringLiteral("unplugAll"));
    {
        QPalette p = m_unplugAll->palette();
        p.setColor(QPalette::ButtonText, Theme::red());
        m_unplugAll->setPalette(p);
    }
    connect(m_unplugAll, &QPushButton::clicked, this,
            [this] { m_edit(QStringLiteral("Tout débrancher"), [](Rack& r) { r.cables.clear(); }); });
    header->addWidget(m_summary);
    header->addStretch(1);
    header->addWidget(m_formatMenu);
    header->addWidget(m_unplugAll);
    column->addLayout(header);

    // The first function creates a row for an identifier, the second fills the row at a position.
    // That position is an index into m_shown, which must therefore match the keys one for one. The
    // cast to CableRow holds because the first function makes no other kind of row.
    m_list = new RowList([this](const QUuid& id, QWidget* parent) { return new CableRow(this, id, parent); },
                         [this](QWidget* row, int position) {
                             const Shown& shown = m_shown[position];
                             static_cast<CableRow*>(row)->refresh(m_rack, shown.index,
                                                                  m_rack.cables[shown.cable]);
                         },
                         5, m_content);
    column->addWidget(m_list);

    setRack(rack);
}

CablesView::~CablesView() = default;

void CablesView::setRack(const Rack& rack) {
    // The same rack again (a tab chosen anew): every row already shows it.
    if (m_hasRack && rack == m_rack) return;
    // The flag makes the first call go through even for a rack equal to the default m_rack; the
    // comparison alone would skip it and leave the visibility and summary unset.
    m_hasRack = true;
    // The refresh function reads m_rack and m_shown, so both must be up to date before setKeys is
    // called at the end.
    m_rack = rack;
    const bool empty = rack.cables.isEmpty();
    m_empty->setVisible(empty);
    m_content->setVisible(!empty);
    m_summary->setText(cableSummary(rack));

    // One row per cable identifier, numbered by its place in the rack; a repeated identifier keeps
    // its first row. The rows that exist are kept and show the new values as they come into view.
    QList<QUuid> keys;
    keys.reserve(rack.cables.size());
    m_shown.clear();
    QSet<QUuid> seen;
    seen.reserve(rack.cables.size());
    for (int i = 0; i < int(rack.cables.size()); ++i) {
        const QUuid& id = rack.cables[i].id;
        if (seen.contains(id)) continue;
        seen.insert(id);
        keys.append(id);
        // The number counts from 1 and the index from 0, and both count skipped cables. With
        // identifiers A, A, B the entries are {1, 0} and {3, 2}: B is the second row but is
        // numbered 3.
        m_shown.append(Shown{i + 1, i});
    }
    m_list->setKeys(keys);
}

QWidget* CablesView::rowOf(const QUuid& cable) const {
    return m_list->row(cable);
}

QString CablesView::summary() const {
    return m_summary->text();
}

// One edit for the whole rack, however many links it changes. The format is captured by value
// because the caller's argument may not outlast the call.
void CablesView::chooseFormat(const std::optional<QString>& format) {
    m_edit(QStringLiteral("Format des liaisons"), [format](Rack& r) { setVideoFormats(r, format); });
}

void CablesView::changeCable(const QUuid& cable, std::function<void(Cable&)> change) {
    // The zr:: prefix is needed: inside the class the plain name finds this method, which hides
    // the free function that works on a rack. If the cable has gone by the time the edit runs,
    // that function does nothing.
    m_edit(QStringLiteral("Câble"), [cable, change](Rack& r) { zr::changeCable(r, cable, change); });
}

} // namespace zr
