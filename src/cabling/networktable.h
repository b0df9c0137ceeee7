#pragma once

// The "Réseau IP" tab: the rack's network devices with their address, mask and VLAN, duplicate
// and invalid addresses marked, and automatic addresses counted up from a first address.

#include "model/model.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QVBoxLayout;

namespace zr {

// A change of the current rack, under an undo title.
using RackEdit = std::function<void(const QString& title, std::function<void(Rack&)>)>;

class NetworkRow;

class NetworkView : public QWidget {
    Q_OBJECT
public:
    // The first address is kept under "zlr.baseIP" in `store` (not owned; the application's
    // settings when none is given).
    NetworkView(const Rack& rack, RackEdit edit, QSettings* store = nullptr, QWidget* parent = nullptr);
    ~NetworkView() override;

    static QString baseKey() { return QStringLiteral("zlr.baseIP"); }
    static QString defaultBase() { return QStringLiteral("192.168.10.10"); }

    // Shows a new value of the rack, updating the rows in place.
    void setRack(const Rack& rack);
    // Gives the listed devices without address the next free addresses from the first address.
    void assign();

    // The address rule and the listed devices, in table order.
    static bool isValid(const QString& text);
    QList<Device> devices() const;

    QString base() const;
    QWidget* rowOf(const QUuid& device) const;

private:
    friend class NetworkRow;

    RackEdit m_edit;
    QSettings* m_store;
    Rack m_rack; // the rack shown, which the assignment plans from
    QLineEdit* m_base = nullptr;
    QPushButton* m_assign = nullptr;
    QLabel* m_empty = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QHash<QUuid, NetworkRow*> m_byId;
};

} // namespace zr
