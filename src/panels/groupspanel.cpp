/*
 * Shows one row per device group and turns clicks and typing into edits of the rack. The panel
 * keeps no copy of the rack: a control passes a label and a function to the edit callback, and the
 * rows change only when setRack is called with a rack to show. setRack matches rows to groups by
 * identifier, reusing existing widgets, and display fills each row. The hash finds a row by
 * identifier, while the separate order list records the sequence shown.
 */
#include "panels/groupspanel.h"
#include "app/labels.h"

#include "app/foldpanel.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "panels/grouprules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

namespace {

QColor fromHex(quint32 hex) {
    // Red sits in the high byte: 0xFF6B1A gives 255, 107, 26.
    return QColor((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}

class Swatch : public QWidget {
public:
    explicit Swatch(QWidget* parent) : QWidget(parent) { setFixedSize(22, 22); }
    // Read when painting, so a new value shows only after update().
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 3, 3);
        p.fillPath(path, color);
    }
};

} // namespace

GroupRow::GroupRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_menu = new QToolButton(this);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setAutoRaise(true);
    m_menu->setFixedWidth(14);
    m_menu->setArrowType(Qt::DownArrow);
    m_menu->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* menu = new QMenu(m_menu);
    // Each action carries its colour as data, which the panel reads back when the action is
    // triggered.
    for (const Groups::PaletteEntry& e : Groups::palette())
        menu->addAction(QString::fromUtf8(e.name))->setData(QVariant::fromValue(e.hex));
    m_menu->setMenu(menu);
    row->addWidget(m_menu);
    m_swatch = new Swatch(this);
    row->addWidget(m_swatch);
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("Nom"));
    m_name->setAccessibleName(QStringLiteral("Nom"));
    row->addWidget(m_name, 1);
    m_members = new QLabel(this);
    m_members->setFont(Theme::monospacedDigits(m_members->font()));
    QPalette p = m_members->palette();
    p.setColor(QPalette::WindowText, Theme::secondaryText());
    m_members->setPalette(p);
    row->addWidget(m_members);
    m_remove = new QToolButton(this);
    m_remove->setAutoRaise(true);
    setSecondarySymbolIcon(m_remove, QStringLiteral("xmark"));
    m_remove->setAccessibleName(QStringLiteral("Supprimer le groupe"));
    row->addWidget(m_remove);
}

void GroupRow::display(const DeviceGroup& group, qsizetype members) {
    m_hex = group.hex;
    // The cast holds because the constructor puts a Swatch there; the header sees it as a plain
    // QWidget, the class being local to this source.
    static_cast<Swatch*>(m_swatch)->color = fromHex(group.hex);
    m_swatch->update();
    const QSignalBlocker block(m_name);
    // setText moves the cursor to the end, so a field already holding the name is left alone.
    // Typing in the middle of a name is then not disturbed when the rack comes back with that same
    // text.
    if (m_name->text() != group.name) m_name->setText(group.name);
    m_members->setText(QString::number(members));
}

QColor GroupsPanel::tint() {
    return QColor::fromRgbF(0.25f, 0.85f, 0.95f);
}

GroupsPanel::GroupsPanel(const Rack& rack, RackEdit edit, QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_edit(std::move(edit)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_section = new FoldPanel(QStringLiteral("Groupes"), QStringLiteral("paintpalette"), tint(),
                              QStringLiteral("groups"), this, folds ? folds : &FoldStates::shared());
    auto* body = new QWidget(m_section);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    m_add = new QPushButton(QStringLiteral("Ajouter"), body);
    m_add->setFlat(true);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(Theme::blue().name()));
    top->addWidget(m_add);
    col->addLayout(top);
    m_list = new QVBoxLayout;
    m_list->setSpacing(6);
    col->addLayout(m_list);
    m_section->setContent(body);
    outer->addWidget(m_section);

    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_edit) m_edit(QStringLiteral("Nouveau groupe"), [](Rack& r) { Groups::add(r); });
    });
    // Comes last because it needs the list layout and the edit callback in place.
    setRack(rack);
}

void GroupsPanel::change(const DeviceGroup& group, std::function<void(DeviceGroup&)> mutation) {
    if (!m_edit) return;
    // Only the identifier is captured, not the group: the edit looks up the group in the rack it
    // receives, and does nothing if it is no longer there.
    m_edit(QStringLiteral("Groupe"),
           [id = group.id, mutation = std::move(mutation)](Rack& r) { Groups::change(r, id, mutation); });
}

QList<GroupRow*> GroupsPanel::rows() const {
    QList<GroupRow*> out;
    // The order comes from the list, since a hash has no defined one.
    for (const QUuid& id : m_order)
        out.append(m_rows.value(id));
    return out;
}

void GroupsPanel::setRack(const Rack& rack) {
    // Rows of groups gone are dropped; the others are kept, so a name field keeps its focus.
    QSet<QUuid> present;
    for (const DeviceGroup& g : rack.groups)
        present.insert(g.id);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!present.contains(it.key())) {
            // Hidden at once because deleteLater waits for the event loop. Direct deletion could
            // destroy a row whose own button is still delivering the click that led here.
            it.value()->hide();
            it.value()->deleteLater();
            // erase returns the following entry, so the iterator advances by hand only in the
            // other branch.
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    m_order.clear();
    int index = 0;
    for (const DeviceGroup& group : rack.groups) {
        // The first group with a repeated identifier gets the row; index stays put, so the layout
        // has no gap.
        if (m_order.contains(group.id)) continue; // one row per identifier
        GroupRow* row = m_rows.value(group.id);
        // Signals are connected only at creation. Connecting on each refresh would send every edit
        // several times.
        if (!row) {
            row = new GroupRow(this);
            m_rows.insert(group.id, row);
            const QUuid id = group.id;
            // change reads nothing but the identifier, so the key leaves out name and colour,
            // which would go stale in these long-lived handlers.
            DeviceGroup key;
            key.id = id;
            connect(row->colorMenu()->menu(), &QMenu::triggered, this, [this, key](QAction* action) {
                const quint32 hex = action->data().value<quint32>();
                change(key, [hex](DeviceGroup& g) { g.hex = hex; });
            });
            // textEdited fires for the user's typing and not for setText, so refreshing a row does
            // not send an edit back.
            connect(row->nameField(), &QLineEdit::textEdited, this, [this, key](const QString& text) {
                change(key, [text](DeviceGroup& g) { g.name = text; });
            });
            connect(row->removeButton(), &QToolButton::clicked, this, [this, id] {
                // Deletion does not pass through change, so it needs its own test for an empty
                // callback.
                if (m_edit)
                    m_edit(QStringLiteral("Supprimer le groupe"), [id](Rack& r) { Groups::remove(r, id); });
            });
        }
        row->display(group, Groups::memberCount(rack, group.id));
        // A new row gives -1 and is inserted. For rows A, B, C and rack order C, A, B, only C
        // moves, from 2 to 0; A and B then already stand at 1 and 2.
        if (m_list->indexOf(row) != index) {
            m_list->removeWidget(row);
            m_list->insertWidget(index, row);
        }
        row->setVisible(true);
        m_order.append(group.id);
        ++index;
    }
}

} // namespace zr
