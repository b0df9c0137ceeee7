/*
 * Fills a popup from one note and then keeps only the note's id, by which refresh() finds the
 * stored values again. Each change of the text resizes the box and goes out as textEdited(), while
 * swatches and buttons emit signals of their own. A clicked swatch is not marked here: the mark
 * moves when refresh() reads the new colour from the rack.
 */
#include "elevation/noteeditor.h"

#include "app/theme.h"
#include "elevation/annotations.h"
#include "elevation/icons.h"
#include "model/numbers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlock>
#include <QVBoxLayout>

namespace zr {

NoteEditor::NoteEditor(const RackNote& note, QWidget* parent) : QFrame(parent, Qt::Popup), m_id(note.id) {
    setObjectName(QStringLiteral("noteEditor"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    // Every kind other than an arrow gets the post-it wording.
    const bool postit = note.kind != RackNote::Kind::arrow;
    auto* title = new QLabel(postit ? QStringLiteral("Post-it") : QStringLiteral("Flèche"), this);
    title->setFont(Theme::font(TextStyle::headline, font()));
    column->addWidget(title);

    m_text = new QPlainTextEdit(this);
    m_text->setPlaceholderText(postit ? QStringLiteral("Texte") : QStringLiteral("Légende (facultative)"));
    m_text->setFixedWidth(240);
    m_text->setTabChangesFocus(true);
    m_text->setPlainText(note.text);
    column->addWidget(m_text);
    // Connected after the text is loaded, so that opening the editor does not count as an edit.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        fitText();
        emit textEdited(m_text->toPlainText());
    });

    auto* swatchRow = new QHBoxLayout();
    swatchRow->setSpacing(6);
    for (quint32 hex : Annotations::swatches()) {
        auto* b = new SwatchButton(hex, 20, 2.5, 0.25, this);
        b->setChosen(hex == note.hex);
        // White rings vanish on a light popover, and with them the mark of the chosen colour.
        if (palette().color(QPalette::Window).lightness() > 128)
            b->setRingColour(palette().color(QPalette::WindowText));
        connect(b, &QAbstractButton::clicked, this, [this, hex] { emit colourChosen(hex); });
        swatchRow->addWidget(b);
        m_swatches.append(b);
    }
    swatchRow->addStretch();
    column->addLayout(swatchRow);

    auto* buttons = new QHBoxLayout();
    const QColor ink = palette().color(QPalette::ButtonText);
    m_duplicate = new QPushButton(elevationIcon(QStringLiteral("plus.square.on.square"), ink),
                                  QStringLiteral("Dupliquer"), this);
    m_delete = new QPushButton(elevationIcon(QStringLiteral("trash"), Theme::red()),
                               QStringLiteral("Supprimer"), this);
    QPalette red = m_delete->palette();
    red.setColor(QPalette::ButtonText, Theme::red());
    m_delete->setPalette(red);
    for (QPushButton* b : {m_duplicate, m_delete}) {
        QFont small = b->font();
        // One point smaller but at least 7: 9 becomes 8, and a font sized in pixels, whose
        // pointSizeF() is -1, becomes 7.
        small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
        b->setFont(small);
        b->setAutoDefault(false);
    }
    connect(m_duplicate, &QPushButton::clicked, this, [this] { emit duplicateRequested(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { emit deleteRequested(); });
    buttons->addWidget(m_duplicate);
    buttons->addStretch();
    buttons->addWidget(m_delete);
    column->addLayout(buttons);
    // The initial text was set before the connection above, so its height has to be fitted here.
    fitText();
}

void NoteEditor::refresh(const Rack& rack) {
    QString text;
    // Stays empty when the note is not found, which leaves no swatch chosen.
    std::optional<quint32> hex;
    if (rack.annotations) {
        for (const RackNote& n : *rack.annotations) {
            if (n.id == m_id) {
                text = n.text;
                hex = n.hex;
                break;
            }
        }
    }
    // Setting even an equal text would move the cursor and drop the undo history, which would
    // disturb someone typing.
    if (m_text->toPlainText() != text) {
        // Without the block, the stored text would be reported back as a user's edit. It also
        // silences the handler that calls fitText(), hence the direct call below.
        const QSignalBlocker block(m_text);
        m_text->setPlainText(text);
        fitText();
    }
    for (SwatchButton* b : m_swatches)
        b->setChosen(hex && b->hex() == *hex);
}

void NoteEditor::fitText() {
    // From one line to five, then it scrolls.
    const QFontMetricsF fm(m_text->font());
    int lines = 0;
    // A block is a paragraph, and its layout counts the wrapped lines. A block not laid out yet
    // may report 0 and still counts as one.
    for (QTextBlock b = m_text->document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, 5);
    // With a line spacing of 16, two lines, a document margin of 4 and a frame of 1, the height is
    // 32 + 8 + 2 = 42.
    const double margins = m_text->document()->documentMargin() * 2 + m_text->frameWidth() * 2;
    m_text->setFixedHeight(int(ceiledInteger(fm.lineSpacing() * lines + margins)));
}

void NoteEditor::hideEvent(QHideEvent* event) {
    // Emitting from the hide event covers each way of closing, including a click outside the
    // popup.
    QFrame::hideEvent(event);
    emit closed();
}

} // namespace zr
