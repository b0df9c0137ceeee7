#pragma once

// The popover that edits one annotation: its text, its colour, and buttons to duplicate or delete
// it. It only reports what the user does; the elevation turns that into changes of the rack.

#include "elevation/labeleditor.h"
#include "model/model.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zr {

class NoteEditor : public QFrame {
    Q_OBJECT
public:
    NoteEditor(const RackNote& note, QWidget* parent = nullptr);

    QUuid noteId() const { return m_id; }
    // Shows the stored text and colour of the first note with the id (an empty text when the
    // note is gone), leaving the cursor where it is when the text is unchanged.
    void refresh(const Rack& rack);

    QPlainTextEdit* textField() const { return m_text; }
    const QList<SwatchButton*>& swatches() const { return m_swatches; }
    QPushButton* duplicateButton() const { return m_duplicate; }
    QPushButton* deleteButton() const { return m_delete; }

signals:
    void textEdited(const QString& text);
    void colourChosen(quint32 hex);
    void duplicateRequested();
    void deleteRequested();
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void fitText();

    QUuid m_id;
    QPlainTextEdit* m_text;
    QList<SwatchButton*> m_swatches;
    QPushButton* m_duplicate;
    QPushButton* m_delete;
};

} // namespace zr
