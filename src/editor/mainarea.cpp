/*
 * Builds the frame around the tab pages (toolbar, status line, stacked pages, options bar) and
 * keeps it in step with the controller. Clicks go to the controller or the undo stack, or out as
 * signals; the refresh methods then read the state back when a change is reported. The display
 * switches are the exception: their state lives in the check boxes. The pages start as empty
 * placeholders that setPage() swaps for real views. Event filters on the toolbar, the content and
 * the application catch resizes, palette changes and the input that ends a message.
 */
#include "editor/mainarea.h"

#include "app/document.h"
#include "app/theme.h"
#include "editor/editorcontroller.h"
#include "editor/widgets.h"
#include "power/circuits.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace zr {

namespace {

// A band of the main area drawn on the panel colour.
class Band : public QWidget {
public:
    explicit Band(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Theme::panel(palette()));
        p.setPen(Theme::separator(palette()));
        p.drawLine(rect().bottomLeft(), rect().bottomRight());
    }
};

// One group of the legend: a small rounded square of the group's colour and its name.
class LegendEntry : public QWidget {
public:
    explicit LegendEntry(QWidget* parent) : QWidget(parent), m_name(new SecondaryLabel(QString(), this)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 0, 0); // 11 for the square, 5 before the name
        row->setSpacing(0);
        m_name->setFont(Theme::font(TextStyle::callout));
        row->addWidget(m_name);
    }
    // Entries are reused across legend refreshes, so this compares the new name and colour with
    // those shown and repaints the square only for a new colour.
    void set(const DeviceGroup& group) {
        if (m_name->text() != group.name) m_name->setText(group.name);
        const Rgb c = rgbFromHex(group.hex);
        const QColor colour = QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
        if (colour != m_colour) {
            m_colour = colour;
            update();
        }
    }
    QColor colour() const { return m_colour; }
    QString name() const { return m_name->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        // Centred on the height: in an entry 17 pixels high the square starts at (17 - 11) / 2 =
        // 3.
        p.drawRoundedRect(QRectF(0, (height() - 11) / 2.0, 11, 11), 3, 3);
    }

private:
    SecondaryLabel* m_name;
    QColor m_colour;
};

QToolButton* toolButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(false);
    // A click on the button leaves the keyboard focus where it was, for instance on an elevation
    // that handles the arrow and Delete keys.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

namespace {

// The message line says what the last action did or why it was refused: it goes as soon as the user
// starts another action in the window (a click, a key or shortcut, a drop), so that it never outlives
// what it says. The action that starts then may set its own.
class MessageExpiry : public QObject {
public:
    // Being a child of the area, the filter is deleted with it, and Qt drops a deleted filter from
    // the application. The controller has to live at least as long as the area.
    MessageExpiry(EditorController* controller, QWidget* area) : QObject(area), m_controller(controller), m_area(area) {
        // The filter sits on the application because the events to catch go to whichever widget is
        // under the mouse or has the focus.
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Returns false on every path, so no event is held back. It runs before the receiver handles
    // the event, so a message set by that handling comes after the clearing.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::Drop:
            break;
        // A key that triggers a shortcut may not arrive as a key press; the override event sent
        // beforehand catches it.
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_AltGr:
            case Qt::Key_Meta:
                return false; // a modifier alone starts nothing
            default:
                break;
            }
            break;
        default:
            return false;
        }
        // Qt also delivers input to window objects that aren't widgets; those are passed over
        // here, so the cast below holds.
        if (!m_controller->message() || !watched->isWidgetType()) return false;
        // Input in another top-level window, such as a dialog, leaves the message in place.
        if (static_cast<QWidget*>(watched)->window() != m_area->window()) return false;
        m_controller->setMessage(std::nullopt);
        return false;
    }

private:
    EditorController* m_controller;
    QWidget* m_area;
};

} // namespace

EditorMainArea::EditorMainArea(EditorController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("mainArea"));
    setMinimumWidth(700);
    new MessageExpiry(controller, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    column->addWidget(buildStatusLine());

    m_content = new QStackedWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    m_content->installEventFilter(this);
    // Each tab's page is given by the editor view; until then an empty one holds its place.
    for (Tab tab : allTabs()) {
        auto* page = new QWidget(m_content);
        m_pages.insert(tab, page);
        m_content->addWidget(page);
    }
    column->addWidget(m_content, 1);
    column->addWidget(buildOptionsBar());

    connect(m_controller, &EditorController::projectChanged, this, [this] {
        refreshRack();
        refreshUndo();
    });
    connect(m_controller, &EditorController::currentRackChanged, this, &EditorMainArea::refreshRack);
    connect(m_controller, &EditorController::tabChanged, this, &EditorMainArea::refreshTab);
    connect(m_controller, &EditorController::zoomChanged, this, &EditorMainArea::refreshZoom);
    connect(m_controller, &EditorController::messageChanged, this, &EditorMainArea::refreshMessage);
    // The stack's state, not the clicks, drives the two buttons, so an undo started elsewhere
    // updates them too.
    if (QUndoStack* undo = m_controller->undoStack()) {
        connect(undo, &QUndoStack::indexChanged, this, &EditorMainArea::refreshUndo);
        connect(undo, &QUndoStack::canUndoChanged, this, &EditorMainArea::refreshUndo);
        connect(undo, &QUndoStack::canRedoChanged, this, &EditorMainArea::refreshUndo);
        connect(undo, &QUndoStack::undoTextChanged, this, &EditorMainArea::refreshUndo);
        connect(undo, &QUndoStack::redoTextChanged, this, &EditorMainArea::refreshUndo);
    }
    // Signals report changes only, so the starting state is pulled in once here. These calls need
    // the toolbar, status line, pages and options bar to exist already.
    refreshRack();
    refreshUndo();
    refreshTab();
    refreshZoom();
    refreshMessage();
    refreshIcons();
}

// ---------------------------------------------------------------- toolbar

QWidget* EditorMainArea::buildToolbar() {
    auto* band = new Band(this);
    band->setObjectName(QStringLiteral("toolbar"));
    band->installEventFilter(this);
    m_toolbar = band;
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);

    // The view tabs as one segmented row of exclusive buttons.
    auto* segments = new QWidget(band);
    auto* segRow = new QHBoxLayout(segments);
    segRow->setContentsMargins(0, 0, 0, 0);
    segRow->setSpacing(0);
    m_tabs = new QButtonGroup(this);
    m_tabs->setExclusive(true);
    for (Tab tab : allTabs()) {
        auto* b = new QToolButton(segments);
        b->setObjectName(QStringLiteral("tab:") + title(tab));
        b->setText(title(tab));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        // The tab's integer value serves as the button's id; tabButton() and the click handler
        // rely on it to get from one to the other.
        m_tabs->addButton(b, int(tab));
        segRow->addWidget(b);
    }
    // idClicked comes from user clicks and not from setChecked(), so refreshTab() doesn't feed
    // back into setTab().
    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) { m_controller->setTab(Tab(id)); });
    segments->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    segments->setObjectName(QStringLiteral("tabs"));
    m_segments = segments;
    row->addWidget(segments);
    row->addStretch(1);

    m_undo = toolButton(QStringLiteral("Annuler"), QStringLiteral("undoButton"), band);
    m_redo = toolButton(QStringLiteral("Rétablir"), QStringLiteral("redoButton"), band);
    connect(m_undo, &QToolButton::clicked, this, [this] {
        if (QUndoStack* undo = m_controller->undoStack()) undo->undo();
    });
    connect(m_redo, &QToolButton::clicked, this, [this] {
        if (QUndoStack* undo = m_controller->undoStack()) undo->redo();
    });
    row->addWidget(m_undo);
    row->addWidget(m_redo);

    m_zoomOut = toolButton(QString(), QStringLiteral("zoomOut"), band);
    m_zoomOut->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_zoomOut->setAccessibleName(QStringLiteral("Zoom arrière"));
    m_zoomIn = toolButton(QString(), QStringLiteral("zoomIn"), band);
    m_zoomIn->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_zoomIn->setAccessibleName(QStringLiteral("Zoom avant"));
    m_zoomLabel = new QLabel(band);
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    m_zoomLabel->setFixedWidth(46);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    // The fixed width and the equal-width digits keep the buttons beside the label still while the
    // figure changes.
    m_zoomLabel->setFont(Theme::monospacedDigits(m_zoomLabel->font()));
    connect(m_zoomOut, &QToolButton::clicked, m_controller, &EditorController::zoomOut);
    connect(m_zoomIn, &QToolButton::clicked, m_controller, &EditorController::zoomIn);
    row->addWidget(m_zoomOut);
    row->addWidget(m_zoomLabel);
    row->addWidget(m_zoomIn);
    return band;
}

QAbstractButton* EditorMainArea::tabButton(Tab tab) const {
    // Null when no button has this tab's value as its id.
    return m_tabs->button(int(tab));
}

void EditorMainArea::refreshUndo() {
    QUndoStack* undo = m_controller->undoStack();
    m_undo->setEnabled(undo && undo->canUndo());
    m_redo->setEnabled(undo && undo->canRedo());
    m_undo->setToolTip(m_controller->undoTip());
    m_redo->setToolTip(m_controller->redoTip());
}

void EditorMainArea::refreshTab() {
    const Tab tab = m_controller->tab();
    // The tab can change without a click on its button, so the checked segment is brought in line
    // here. After a click the button is checked already.
    if (QAbstractButton* b = tabButton(tab); b && !b->isChecked()) {
        // This silences the group's own signals; its exclusivity still unchecks the previous
        // button.
        const QSignalBlocker blocker(m_tabs);
        b->setChecked(true);
    }
    if (QWidget* page = m_pages.value(tab)) m_content->setCurrentWidget(page);
}

void EditorMainArea::refreshZoom() {
    m_zoomLabel->setText(m_controller->zoomText());
    // Each button goes off at its own end of the range: at exactly kMinZoom, zooming out is
    // disabled.
    m_zoomOut->setEnabled(m_controller->zoom() > EditorController::kMinZoom);
    m_zoomIn->setEnabled(m_controller->zoom() < EditorController::kMaxZoom);
}

// ---------------------------------------------------------------- status line

QWidget* EditorMainArea::buildStatusLine() {
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("statusLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(28);
    m_rackName = new ElidedLabel(QString(), line);
    m_rackName->setObjectName(QStringLiteral("rackName"));
    QFont nameFont = Theme::font(TextStyle::title2);
    nameFont.setBold(true);
    m_rackName->setFont(nameFont);
    // A rack name is free text: shown as plain text, a name with angle brackets appears as typed
    // and isn't read as markup.
    m_rackName->setTextFormat(Qt::PlainText);
    // The name's own width is left out of the layout, so a long name gets cut instead of pushing
    // the figures and the window wider; 80 pixels stay reserved for it.
    m_rackName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_rackName->setMinimumWidth(80);
    row->addWidget(m_rackName, 1);

    QFont valueFont = Theme::font(TextStyle::title3);
    valueFont.setBold(true);
    for (int i = 0; i < 4; ++i) {
        auto* figure = new QWidget(line);
        auto* stack = new QVBoxLayout(figure);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(1);
        auto* value = new QLabel(figure);
        value->setObjectName(QStringLiteral("figureValue%1").arg(i));
        value->setFont(valueFont);
        auto* caption = new SecondaryLabel(QString(), figure);
        caption->setObjectName(QStringLiteral("figureCaption%1").arg(i));
        caption->setFont(Theme::font(TextStyle::caption));
        stack->addWidget(value);
        stack->addWidget(caption);
        m_values.append(value);
        m_captions.append(caption);
        row->addWidget(figure);
    }

    m_export = new QPushButton(QStringLiteral("Export PDF"), line);
    m_export->setObjectName(QStringLiteral("exportPDF"));
    m_export->setFont(Theme::font(TextStyle::headline));
    m_export->setToolTip(QStringLiteral("Racks, nomenclature, câbles et bilan électrique en PDF"));
    m_export->setFocusPolicy(Qt::NoFocus);
    m_export->setMinimumHeight(34);
    connect(m_export, &QPushButton::clicked, this, &EditorMainArea::pdfRequested);
    row->addWidget(m_export);

    // Makes one hidden badge and hands its two labels back through the reference parameters. The
    // icon stays empty until refreshIcons(), and refreshRack() shows the badge once its count is
    // above zero.
    const auto badge = [line](const QString& name, const QString& tip, QLabel*& count, QLabel*& icon) {
        auto* w = new QWidget(line);
        w->setObjectName(name);
        w->setToolTip(tip);
        auto* r = new QHBoxLayout(w);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(4);
        icon = new QLabel(w);
        count = new QLabel(w);
        QPalette p = count->palette();
        p.setColor(QPalette::WindowText, Theme::red());
        count->setPalette(p);
        QFont f = count->font();
        f.setBold(true);
        count->setFont(f);
        r->addWidget(icon);
        r->addWidget(count);
        w->hide();
        return w;
    };
    m_overload = badge(QStringLiteral("overloadBadge"),
                       QStringLiteral("Départ secteur en surcharge : voir l'onglet Résultat"),
                       m_overloadCount, m_overloadIcon);
    m_conflicts = badge(QStringLiteral("conflictBadge"),
                        QStringLiteral("Conflits de profondeur : voir l'onglet Résultat"), m_conflictCount,
                        m_conflictIcon);
    row->addWidget(m_overload);
    row->addWidget(m_conflicts);
    return line;
}

QLabel* EditorMainArea::figureCaption(int i) const {
    // The index isn't checked; it must be from 0 to 3, one for each figure built above.
    return m_captions[i];
}

void EditorMainArea::refreshRack() {
    const Rack rack = m_controller->rack();
    if (m_rackName->text() != rack.name) m_rackName->setText(rack.name);
    m_rackName->setToolTip(rack.name);
    const QList<EditorController::Figure> figures = EditorController::figures(rack);
    // The loop stops at the shorter list: extra figures are left out, and with fewer than four the
    // remaining labels keep their text.
    for (int i = 0; i < figures.size() && i < m_values.size(); ++i) {
        if (m_values[i]->text() != figures[i].value) m_values[i]->setText(figures[i].value);
        if (m_captions[i]->text() != figures[i].caption) m_captions[i]->setText(figures[i].caption);
    }
    // The zr:: prefix is needed: the new variable already hides the function of the same name
    // inside its own initialiser.
    const qsizetype overloaded = zr::overloaded(rack).size();
    m_overloadCount->setText(QString::number(overloaded));
    m_overload->setVisible(overloaded > 0);
    const qsizetype conflicts = rack.depthConflicts().size();
    m_conflictCount->setText(QString::number(conflicts));
    m_conflicts->setVisible(conflicts > 0);
    refreshLegend();
}

// ---------------------------------------------------------------- options bar

QWidget* EditorMainArea::buildOptionsBar() {
    auto* band = new Band(this);
    band->setObjectName(QStringLiteral("optionsBar"));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    m_names = new QCheckBox(QStringLiteral("Noms"), band);
    m_groupColors = new QCheckBox(QStringLiteral("Couleurs de groupe"), band);
    m_unitNumbers = new QCheckBox(QStringLiteral("Numéros de U"), band);
    for (QCheckBox* box : {m_names, m_groupColors, m_unitNumbers}) {
        // Checked before the connection is made, so building the bar emits nothing. The three
        // boxes exist before the loop because the handler reads them together.
        box->setChecked(true);
        box->setFocusPolicy(Qt::NoFocus);
        row->addWidget(box);
        // The signal carries the three states at once: unticking just the first box sends false,
        // true, true.
        connect(box, &QCheckBox::toggled, this, [this] {
            emit displaySwitchesChanged(m_names->isChecked(), m_groupColors->isChecked(),
                                        m_unitNumbers->isChecked());
        });
    }
    m_names->setObjectName(QStringLiteral("namesSwitch"));
    m_groupColors->setObjectName(QStringLiteral("groupColorsSwitch"));
    m_unitNumbers->setObjectName(QStringLiteral("unitNumbersSwitch"));
    m_message = new SecondaryLabel(QString(), band);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::PlainText);
    row->addWidget(m_message);
    row->addStretch(1);
    auto* legend = new QWidget(band);
    legend->setObjectName(QStringLiteral("legend"));
    m_legend = new QHBoxLayout(legend);
    m_legend->setContentsMargins(0, 0, 0, 0);
    m_legend->setSpacing(12);
    row->addWidget(legend);
    return band;
}

QLabel* EditorMainArea::messageLabel() const {
    return m_message;
}

void EditorMainArea::refreshMessage() {
    const std::optional<QString>& text = m_controller->message();
    m_message->setText(text.value_or(QString()));
    m_message->setToolTip(text.value_or(QString()));
    // Visibility follows the presence of a value, so an empty string would still count as a
    // message.
    m_message->setVisible(text.has_value());
}

// Brings the row of entries in line with the rack's groups while reusing the widgets already
// there. With A, B, C shown and C, A wanted: C is found at index 2 and moved to 0, A is then at 1
// where it belongs, and B is left over and deleted.
void EditorMainArea::refreshLegend() {
    const Rack rack = m_controller->rack();
    QHash<QUuid, QWidget*> kept;
    for (int i = 0; i < rack.groups.size(); ++i) {
        const DeviceGroup& g = rack.groups[i];
        // A repeated group id keeps its first entry; later ones are skipped, so one id doesn't end
        // up with two widgets.
        if (kept.contains(g.id)) continue;
        // take() moves the entry out of the old table and gives null for a new group. The cast
        // relies on the table holding nothing but the LegendEntry objects stored below.
        auto* entry = static_cast<LegendEntry*>(m_legendEntries.take(g.id));
        if (!entry) entry = new LegendEntry(m_legend->parentWidget());
        entry->setObjectName(QStringLiteral("legend:") + g.id.toString(QUuid::WithoutBraces));
        entry->set(g);
        // The size of kept is the position wanted, as it counts the entries placed so far. A new
        // entry has index -1 and so is inserted as well.
        if (m_legend->indexOf(entry) != int(kept.size())) {
            m_legend->removeWidget(entry);
            m_legend->insertWidget(int(kept.size()), entry);
        }
        kept.insert(g.id, entry);
    }
    // What take() left behind belongs to groups that are gone; deleting a widget also removes it
    // from its layout.
    for (QWidget* gone : std::as_const(m_legendEntries))
        delete gone;
    m_legendEntries = kept;
}

// The icons and the stylesheet are made with fixed colours, so this runs again on a palette
// change. It also runs when the toolbar changes form, because the padding of the segments depends
// on it.
void EditorMainArea::refreshIcons() {
    const QColor ink = palette().color(QPalette::ButtonText);
    prominent(m_export);
    // The segments in the window's colours, the chosen one in the accent.
    const QPalette& pal = palette();
    const auto css = [](const QColor& c) { return c.name(QColor::HexRgb); };
    // Segments other than the first drop their left border, so neighbours share a single line. %5
    // is the side padding: 11 pixels in the wide form, 6 in the compact one.
    m_segments->setStyleSheet(
        QStringLiteral("QToolButton { padding: 4px %5px; border: 1px solid %1; border-left: none;"
                       " background: %2; color: %3; }"
                       "QToolButton:first { border-left: 1px solid %1; border-top-left-radius: 6px;"
                       " border-bottom-left-radius: 6px; }"
                       "QToolButton:last { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
                       "QToolButton:checked { background: %4; color: #FFFFFF; }")
            .arg(css(pal.color(QPalette::Mid)), css(pal.color(QPalette::Button)),
                 css(pal.color(QPalette::ButtonText)), css(pal.color(QPalette::Highlight)),
                 QString::number(m_compactToolbar ? 6 : 11)));
    m_undo->setIcon(editorIcon(QStringLiteral("arrow.uturn.backward"), ink));
    m_redo->setIcon(editorIcon(QStringLiteral("arrow.uturn.forward"), ink));
    m_zoomOut->setIcon(editorIcon(QStringLiteral("minus.magnifyingglass"), ink));
    m_zoomIn->setIcon(editorIcon(QStringLiteral("plus.magnifyingglass"), ink));
    m_export->setIcon(
        editorIcon(QStringLiteral("arrow.down.doc.fill"), palette().color(QPalette::ButtonText)));
    // The icons take the text height of the count, so that picture and number match.
    const int side = m_overloadCount->fontMetrics().height();
    m_overloadIcon->setPixmap(
        editorIcon(QStringLiteral("bolt.trianglebadge.exclamationmark.fill"), Theme::red())
            .pixmap(side, side));
    m_conflictIcon->setPixmap(
        editorIcon(QStringLiteral("exclamationmark.triangle.fill"), Theme::red()).pixmap(side, side));
}

QSize EditorMainArea::contentSize() const {
    return m_content->size();
}

// In a narrow window the band gives way around the view tabs, which keep their whole texts: undo
// and redo show their icons only, and the tabs' sides get narrower.
void EditorMainArea::fitToolbar() {
    // Restyling the buttons can change the band's layout and bring a Resize event back here;
    // m_fitting stops that from recursing.
    if (!m_toolbar || !m_toolbar->layout() || m_fitting) return;
    m_fitting = true;
    const auto setCompact = [this](bool compact) {
        if (compact == m_compactToolbar) return;
        // Set before refreshIcons(), which reads it for the padding.
        m_compactToolbar = compact;
        const Qt::ToolButtonStyle style = compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
        m_undo->setToolButtonStyle(style);
        m_redo->setToolButtonStyle(style);
        refreshIcons();
    };
    // Measured in the wide form.
    setCompact(false);
    // Sizes cached by the layout could still be those of the former style.
    m_toolbar->layout()->invalidate();
    const int wide = m_toolbar->layout()->minimumSize().width();
    // Comparing with what the wide form needs gives one answer per width. If it needs 760 and the
    // compact form 640, a band of 740 goes compact; measured in its compact form it would seem to
    // fit and flip back at the next resize.
    setCompact(m_toolbar->width() < wide);
    m_fitting = false;
}

// The events still go on to their widgets. The palette is watched on the content, which inherits
// it from the area and lies outside the segments restyled by refreshIcons().
bool EditorMainArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_toolbar && event->type() == QEvent::Resize) fitToolbar();
    if (watched == m_content && event->type() == QEvent::Resize) emit contentResized();
    if (watched == m_content && event->type() == QEvent::PaletteChange) refreshIcons();
    return QWidget::eventFilter(watched, event);
}

// The caller hands the page over: the stack becomes its parent, and the former page is scheduled
// for deletion, so pointers to it go stale. The page must not be the one already in place, or it
// would be deleted itself.
void EditorMainArea::setPage(Tab tab, QWidget* page) {
    QWidget* old = m_pages.value(tab);
    // Noted before the swap, since removing the current page makes the stack choose another; the
    // last line puts the new page in front again.
    const bool current = m_content->currentWidget() == old;
    const int index = m_content->indexOf(old);
    // Going in at the old index keeps the stack in tab order; for a tab without a page the index
    // is -1, which appends.
    m_content->insertWidget(index, page);
    if (old) {
        m_content->removeWidget(old);
        old->deleteLater();
    }
    m_pages.insert(tab, page);
    if (current) m_content->setCurrentWidget(page);
}

} // namespace zr
