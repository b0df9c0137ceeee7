/*
 * Shows the network devices of a rack as rows with editable address, mask and VLAN, above which a
 * first address can be set and an address plan applied. setRack filters the devices into m_listed
 * and hands their identifiers to the RowList, which creates NetworkRow widgets and has them
 * refreshed by position. Typing in a row goes out as an edit of the rack through m_edit, and the
 * row takes its new values from the next setRack. The first address lives in the application
 * settings, not in the rack.
 */
#include "cabling/networktable.h"

#include "app/labels.h"
#include "app/panel.h"
#include "app/settings.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "cabling/ipaddress.h"
#include "cabling/rowlist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>

namespace zr {

namespace {

QLabel* columnTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    QFont bold = Theme::font(TextStyle::caption);
    bold.setBold(true);
    title->setFont(bold);
    setSecondary(title);
    return title;
}

} // namespace

// One device's line: its names, the three editable texts and the address mark.
class NetworkRow : public QWidget {
public:
    NetworkRow(NetworkView* view, const QUuid& id, QWidget* parent)
        : QWidget(parent), m_view(view), m_id(id) {
        setObjectName(id.toString(QUuid::WithoutBraces));
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);

        auto* names = new QWidget(this);
        auto* lines = new QVBoxLayout(names);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        m_name = new QLabel(names);
        m_model = new QLabel(names);
        QFont small = Theme::font(TextStyle::caption);
        small.setPointSizeF(small.pointSizeF() * 0.9);
        m_model->setFont(small);
        setSecondary(m_model);
        lines->addWidget(m_name);
        lines->addWidget(m_model);
        // The names' own width is ignored, so a long name cannot push the fixed fields sideways.
        // The title row uses the same policy, which keeps the titles above their columns.
        names->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

        m_ip = field(QStringLiteral("ip"), QStringLiteral("—"), 140, NetworkField::ip);
        m_mask = field(QStringLiteral("mask"), QString(), 130, NetworkField::mask);
        m_vlan = field(QStringLiteral("vlan"), QString(), 60, NetworkField::vlan);
        m_mark = new QLabel(this);
        m_mark->setObjectName(QStringLiteral("mark"));
        // The mark keeps its 20 pixels when empty, so a warning that comes or goes does not move
        // the fields.
        m_mark->setFixedWidth(20);

        line->addWidget(names, 1);
        line->addWidget(m_ip);
        line->addWidget(m_mask);
        line->addWidget(m_vlan);
        line->addWidget(m_mark);
    }

    // Fills an existing row again. The fields go through showText, so a field that already holds
    // the text, such as the one being typed in, is not disturbed.
    void refresh(const Rack& rack, const Device& device) {
        m_name->setText(device.name);
        m_model->setText(device.spec.displayName());
        showText(m_ip, device.ip);
        showText(m_mask, device.mask);
        showText(m_vlan, device.vlan);
        // The status is worked out from the whole rack and not from this address alone, so it is
        // asked for again at each refresh.
        const AddressStatus status = addressStatus(rack, device.ip);
        if (status == AddressStatus::ok) {
            m_mark->clear();
            m_mark->setToolTip(QString());
        } else {
            // The view draws the warning picture once, and its rows share it.
            m_mark->setPixmap(m_view->m_warning);
            m_mark->setToolTip(addressStatusText(status));
        }
    }

private:
    QLineEdit* field(const QString& name, const QString& placeholder, int width, NetworkField which) {
        auto* f = new QLineEdit(this);
        f->setObjectName(name);
        f->setPlaceholderText(placeholder);
        f->setFixedWidth(width);
        const QUuid id = m_id;
        // textEdited fires for typing only, not when refresh sets the text; otherwise showing a
        // rack would send edits back. Each keystroke sends its own edit.
        QObject::connect(f, &QLineEdit::textEdited, this, [this, id, which](const QString& text) {
            // The edit carries the identifier and the text by value and finds the device in the
            // rack it is given, so it does not depend on this row.
            m_view->m_edit(QStringLiteral("Réseau"),
                           [id, which, text](Rack& r) { setNetworkField(r, id, which, text); });
        });
        return f;
    }

    NetworkView* m_view;
    QUuid m_id;
    QLabel* m_name;
    QLabel* m_model;
    QLineEdit* m_ip;
    QLineEdit* m_mask;
    QLineEdit* m_vlan;
    QLabel* m_mark;
};

// Without settings of its own the view uses the shared ones. The widgets are built first and
// setRack comes last, because it needs the empty label and the list.
NetworkView::NetworkView(const Rack& rack, RackEdit edit, AppSettings* settings, QWidget* parent)
    : QWidget(parent), m_edit(std::move(edit)), m_settings(settings ? settings : &AppSettings::shared()),
      m_warning(symbolIcon(QStringLiteral("exclamationmark.triangle.fill"), Theme::red()).pixmap(16, 16)) {
    auto* page = scrollingPage(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);

    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(new QLabel(QStringLiteral("Première adresse"), page));
    m_base = new QLineEdit(page);
    m_base->setObjectName(QStringLiteral("base"));
    m_base->setPlaceholderText(defaultBase());
    m_base->setFixedWidth(140);
    m_assign = new QPushButton(QStringLiteral("Attribuer aux appareils sans adresse"), page);
    m_assign->setObjectName(QStringLiteral("assign"));
    // Shown before the connection below is made, so filling the field at the start does not write
    // the setting again.
    showBase(m_settings->baseIP());
    // Every keystroke is stored at once; what another table stores shows here too.
    connect(m_base, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_assign->setEnabled(isValid(text));
        m_settings->setBaseIP(text);
    });
    // The round trip ends by itself: typing stores the text, the signal comes back to showBase,
    // and the text is already in the field.
    connect(m_settings, &AppSettings::baseIPChanged, this, &NetworkView::showBase);
    connect(m_assign, &QPushButton::clicked, this, &NetworkView::assign);
    first->addWidget(m_base);
    first->addWidget(m_assign);
    first->addStretch(1);
    column->addLayout(first);

    auto* titles = new QHBoxLayout;
    titles->setContentsMargins(0, 8, 0, 0);
    titles->setSpacing(8);
    auto* device = columnTitle(QStringLiteral("Appareil"), page);
    device->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(device, 1);
    // These widths must match those of the fields in NetworkRow, or the titles drift from their
    // columns.
    for (const auto& [text, width] :
         {std::pair{QStringLiteral("Adresse IP"), 140}, std::pair{QStringLiteral("Masque"), 130},
          std::pair{QStringLiteral("VLAN"), 60}}) {
        auto* t = columnTitle(text, page);
        t->setFixedWidth(width);
        titles->addWidget(t);
    }
    auto* markPlace = new QWidget(page);
    // Takes the place of the rows' 20 pixel mark, which has no title.
    markPlace->setFixedSize(20, 1);
    titles->addWidget(markPlace);
    column->addLayout(titles);

    m_empty = new QLabel(QStringLiteral("Aucun appareil réseau dans ce rack."), page);
    m_empty->setObjectName(QStringLiteral("empty"));
    setSecondary(m_empty);
    column->addWidget(m_empty);

    // The first function creates a row, the second fills it. The cast is valid because the first
    // one makes nothing but NetworkRow, and the position counts in m_listed, which must keep the
    // order of the keys given to the list.
    m_list = new RowList([this](const QUuid& id, QWidget* parent) { return new NetworkRow(this, id, parent); },
                         [this](QWidget* row, int position) {
                             static_cast<NetworkRow*>(row)->refresh(m_rack, m_listed[position]);
                         },
                         6, page);
    column->addWidget(m_list);
    column->addStretch(1);

    setRack(rack);
}

NetworkView::~NetworkView() = default;

QString NetworkView::baseKey() {
    return AppSettings::baseIPKey();
}

QString NetworkView::defaultBase() {
    return AppSettings::defaultBaseIP();
}

void NetworkView::showBase(const QString& text) {
    // The same text leaves the field, its cursor and its selection alone.
    showText(m_base, text);
    // Checked here as well, because textChanged is silent when the text stays the same and is not
    // yet connected at the first call.
    m_assign->setEnabled(isValid(m_base->text()));
}

bool NetworkView::isValid(const QString& text) {
    return isValidAddress(text);
}

QList<Device> NetworkView::devices() const {
    return networkDevices(m_rack);
}

QString NetworkView::base() const {
    return m_base->text();
}

QWidget* NetworkView::rowOf(const QUuid& device) const {
    return m_list->row(device);
}

void NetworkView::setRack(const Rack& rack) {
    // The same rack again (a tab chosen anew): every row already shows it.
    if (m_hasRack && rack == m_rack) return;
    // Without this flag, a first rack equal to the default m_rack would be taken for already shown
    // and the list would not be set up.
    m_hasRack = true;
    m_rack = rack;
    const QList<Device> listed = networkDevices(rack);
    m_empty->setVisible(listed.isEmpty());
    // One row per device identifier; a repeated identifier keeps its first row. The rows that
    // exist are kept and show the new values as they come into view.
    QList<QUuid> keys;
    m_listed.clear();
    QSet<QUuid> seen;
    // For devices A, B, A both lists end up as A, B, so position 1 is B in each. Adding to one
    // without the other would show a device's values in the wrong row.
    for (const Device& d : listed) {
        if (seen.contains(d.id)) continue;
        seen.insert(d.id);
        keys.append(d.id);
        m_listed.append(d);
    }
    // Called after m_listed is complete, since the list may ask for rows to be filled from it.
    m_list->setKeys(keys);
}

void NetworkView::assign() {
    // Without a plan for this first address nothing is edited. Otherwise the plan is worked out
    // once on the shown rack and copied into a single edit, which applies just those addresses.
    const auto plan = planAddresses(m_rack, m_base->text());
    if (!plan) return;
    m_edit(QStringLiteral("Attribuer les adresses"), [plan = *plan](Rack& r) { applyAddresses(r, plan); });
}

} // namespace zr
