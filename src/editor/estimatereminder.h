#pragma once

// The reminder shown before the racks PDF while some models of the project still carry estimated
// power or weight figures, and the PDF request that shows it when needed.

#include "model/model.h"
#include "power/estimates.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;
class QScrollArea;
class QSettings;

namespace zr {

class EstimateReminder : public QDialog {
    Q_OBJECT
public:
    explicit EstimateReminder(const QList<EstimateLine>& lines, QWidget* parent = nullptr);

    QCheckBox* skipToggle() const { return m_skip; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* proceedButton() const { return m_proceed; }
    QScrollArea* list() const { return m_list; }
    // The list's height: 26 points a line plus 16, at most 240.
    static int listHeight(qsizetype lines);
    // "3 × NovaStar VX1000 Pro" from 2 devices on, else the name.
    static QString lineName(const EstimateLine& line);

private:
    QCheckBox* m_skip;
    QPushButton* m_cancel;
    QPushButton* m_proceed;
    QScrollArea* m_list;
};

// The user default that skips the reminder ("skipEstimateReminder").
QString skipEstimateReminderKey();

// Starts the racks PDF export of the project: at once when "skipEstimateReminder" is set or
// nothing is estimated; otherwise shows the reminder (window-modal, deleted when closed), whose
// "Exporter quand même" stores its switch into the setting and exports the project as it is then.
// Answers the reminder when one is shown.
EstimateReminder* requestPDF(QWidget* parent, const std::function<Project()>& project, QSettings* settings = nullptr);

} // namespace zr
