#pragma once

// The small dialogs of the project window: the favourite-format name, the template name and the
// rack-deletion confirmation. Each is window-modal and deletes itself when closed.

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace zr {

// A name asked for with a title, a placeholder, "Annuler" and "Enregistrer". `save` receives the
// text as typed; closing by other means calls nothing.
class NameDialog : public QDialog {
    Q_OBJECT
public:
    NameDialog(const QString& title, const QString& placeholder, const QString& name,
               std::function<void(const QString&)> save, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLineEdit* m_field;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

// "Enregistrer ces dimensions", "Nom du favori".
NameDialog* favouriteFormatDialog(const QString& name, std::function<void(const QString&)> save,
                                  QWidget* parent);
// "Enregistrer comme modèle", "Nom du modèle".
NameDialog* templateNameDialog(const QString& name, std::function<void(const QString&)> save,
                               QWidget* parent);

} // namespace zr
