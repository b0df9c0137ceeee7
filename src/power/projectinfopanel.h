#pragma once

// The "Infos du projet" section of the rack tab: the event, date, venue and contact printed on the
// exports. It shows the information handed to it and reports each keystroke through its callback.

#include "model/model.h"

#include <QColor>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;

namespace zr {

class FoldPanel;
class FoldStates;

class ProjectInfoPanel : public QWidget {
    Q_OBJECT
public:
    // Applies a mutation of the project's information (the editor turns it into one change).
    using Change = std::function<void(std::function<void(ProjectInfo&)>)>;

    ProjectInfoPanel(const ProjectInfo& info, Change change, QWidget* parent = nullptr,
                     FoldStates* folds = nullptr);

    // Shows another value; a field being typed in keeps its text, cursor and focus.
    void setInfo(const ProjectInfo& info);
    const ProjectInfo& info() const { return m_info; }

    FoldPanel* section() const { return m_section; }
    // The fields in the order event, date, venue, contact.
    QLineEdit* field(int index) const { return m_fields.at(index); }
    QLineEdit* eventField() const { return m_fields[0]; }
    QLineEdit* dateField() const { return m_fields[1]; }
    QLineEdit* venueField() const { return m_fields[2]; }
    QLineEdit* contactField() const { return m_fields[3]; }
    QLabel* note() const { return m_note; }

    static QColor tint();

private:
    QLineEdit* field(const QString& placeholder, QString ProjectInfo::*member, QWidget* parent);

    ProjectInfo m_info;
    Change m_change;
    FoldPanel* m_section;
    std::array<QLineEdit*, 4> m_fields{};
    QLabel* m_note;
};

} // namespace zr
