#pragma once

// The "Réseau IP" tab: the rack's network devices with their address, mask and VLAN, duplicate
// and invalid addresses marked, and automatic addresses counted up from a first address. Rows are
// built and refreshed as they come into view.

#include "app/rackedit.h"
#include "model/model.h"

#include <QList>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zr {

class AppSettings;
class NetworkRow;
class RowList;

class NetworkView : public QWidget {
    Q_OBJECT
public:
    // The first address is the user's setting in `settings` (not owned; the application's when
    // none is given), shared by every table on it: a change made in one window shows in all.
    NetworkView(const Rack& rack, RackEdit edit, AppSettings* settings = nullptr, QWidget* parent = nullptr);
    ~NetworkView() override;

    static QString baseKey();
    static QString defaultBase();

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

    void showBase(const QString& text);

    RackEdit m_edit;
    AppSettings* m_settings;
    Rack m_rack; // the rack shown, which the assignment plans from and the rows read
    bool m_hasRack = false;
    QList<Device> m_listed; // one per row, in order
    QPixmap m_warning;
    QLineEdit* m_base = nullptr;
    QPushButton* m_assign = nullptr;
    QLabel* m_empty = nullptr;
    RowList* m_list = nullptr;
};

} // namespace zr
