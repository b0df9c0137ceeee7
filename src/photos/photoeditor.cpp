/*
 * Edits the photo of one side of a device: a model holds the working picture and its operations, a
 * view shows them, and a function wraps the view in a window. The history is the core state: its
 * first entry is the starting picture, its last the current one, and a successful operation
 * appends. Actions call the model, which emits `changed`; `refresh` then brings the widgets in
 * line with it. The automatic cut-out works on a thread and reports on the main one, where a
 * generation number tells whether its result still applies. Edits reach the store only through
 * `save`.
 */
#include "photos/photoeditor.h"

#include "app/labels.h"
#include "app/settings.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "photos/cropcanvas.h"
#include "photos/imageops.h"
#include "photos/picturefile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStackedLayout>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zr {

// ---- The state and its operations ----

const QList<int>& PhotoEditorModel::widths() {
    // The choices offered by the view and the only values setMaxWidth accepts; the default width
    // has to be among them for the combo box to find it.
    static const QList<int> values = {400, 800, 1200, 1600};
    return values;
}

// Without a cut-out of its own the model uses GrabCut. A stored photo becomes the first history
// entry; without one the history stays empty, which is the "no picture" state the operations test
// for.
PhotoEditorModel::PhotoEditorModel(const DeviceSpec& spec, PhotoStore::Side side, PhotoStore& store,
                                   std::shared_ptr<const SubjectCutout> cutout, QObject* parent)
    : QObject(parent), m_spec(spec), m_side(side), m_store(&store),
      m_cutout(cutout ? std::move(cutout) : std::make_shared<GrabCutCutout>()) {
    const QImage photo = store.image(spec, side);
    if (!photo.isNull()) m_history.append(photo);
}

// Asks the store and not the history: a picture just opened or pasted does not count until it is
// saved.
bool PhotoEditorModel::hasStoredPhoto() const {
    return m_store && !m_store->image(m_spec, m_side).isNull();
}

void PhotoEditorModel::setSelection(const std::optional<QRectF>& selection) {
    // An unchanged selection emits nothing. The canvas reports its selection here and refresh
    // hands it back, so this test also ends that circle.
    if (m_selection == selection) return;
    m_selection = selection;
    emit changed();
}

void PhotoEditorModel::setTolerance(double tolerance) {
    // NaN compares false with both bounds and would pass through the clamp unchanged, so it is
    // turned away first.
    if (std::isnan(tolerance)) return;
    m_tolerance = std::clamp(tolerance, 1.0, 60.0);
    emit changed();
}

void PhotoEditorModel::setMaxWidth(int width) {
    if (!widths().contains(width)) return;
    m_maxWidth = width;
    emit changed();
}

// The two go together whenever the picture changes: the selection was drawn on the old picture and
// the note spoke of the last attempt. It emits nothing; the callers do that once their state is
// complete.
void PhotoEditorModel::clearNoteAndSelection() {
    m_note.clear();
    m_selection.reset();
}

// Starts a new history, in which undo cannot reach the previous picture. The new generation makes
// a cut-out still running on the old one be dropped on arrival. A null image leaves the history
// empty. Callers emit `changed` themselves.
void PhotoEditorModel::replace(const QImage& image) {
    ++m_generation;
    m_history.clear();
    if (!image.isNull()) m_history.append(image);
    clearNoteAndSelection();
}

// The common end of the picture operations. A missing or null result leaves the history and the
// selection as they were and shows `message`; a good one becomes the current picture and clears
// both note and selection. Either way the busy state ends, which is how a cut-out that still
// applies gives its button back.
void PhotoEditorModel::push(const std::optional<QImage>& image, const QString& message) {
    m_busy = false;
    if (!image || image->isNull()) {
        m_note = message;
    } else {
        clearNoteAndSelection();
        m_history.append(*image);
    }
    emit changed();
}

// Switches sides: the side is set before the store is read, so that later saves go to the same
// one. The steps made on the other side and not saved are dropped with the history.
void PhotoEditorModel::load(PhotoStore::Side side) {
    m_side = side;
    replace(m_store ? m_store->image(m_spec, side) : QImage());
    emit changed();
}

void PhotoEditorModel::openImage(const QImage& image) {
    // A null image is ignored, so a failed reading never costs the picture being edited.
    if (image.isNull()) return;
    replace(image);
    emit changed();
}

void PhotoEditorModel::paste(const QImage& image) {
    if (image.isNull()) {
        // An empty clipboard only sets a note; the picture and its steps stay.
        m_note = QStringLiteral("Aucune image dans le presse-papiers.");
        emit changed();
        return;
    }
    openImage(image);
}

void PhotoEditorModel::pasteFromClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QImage image;
    // Only image data is taken; anything else on the clipboard leaves `image` null, and paste
    // answers with its note.
    if (data && data->hasImage()) image = qvariant_cast<QImage>(data->imageData());
    paste(image);
}

void PhotoEditorModel::undo() {
    // The first entry is never removed: with three entries two undos are possible, and a third
    // does nothing.
    if (m_history.size() < 2) return;
    m_history.removeLast();
    clearNoteAndSelection();
    emit changed();
}

void PhotoEditorModel::reset() {
    if (m_history.isEmpty()) return;
    // Back to the starting picture, which is no new picture: a cut-out still running lands on top.
    const QImage first = m_history.first();
    // The first picture was copied out beforehand, because this assignment replaces the list that
    // holds it.
    m_history = {first};
    clearNoteAndSelection();
    emit changed();
}

void PhotoEditorModel::cropToSelection() {
    // The selection is handed over as the canvas reported it. When the crop yields no picture, the
    // note appears and the selection stays, ready to be drawn again.
    if (m_history.isEmpty() || !m_selection) return;
    push(ImageOps::crop(current(), *m_selection), QStringLiteral("Sélection trop petite."));
}

void PhotoEditorModel::trim() {
    if (m_history.isEmpty()) return;
    push(ImageOps::trimTransparent(current()), QStringLiteral("Pas de marge transparente à rogner."));
}

void PhotoEditorModel::rotate(bool clockwise) {
    if (m_history.isEmpty()) return;
    push(ImageOps::rotate(current(), clockwise), QStringLiteral("Rotation impossible."));
}

void PhotoEditorModel::removeBackground() {
    if (m_history.isEmpty()) return;
    // The tolerance is read at the moment of the click; moving the slider afterwards does not redo
    // the removal.
    push(ImageOps::removeBackground(current(), m_tolerance), QStringLiteral("Impossible de supprimer le fond."));
}

// Starts the cut-out and returns at once. The busy flag admits one run at a time and is announced
// before the thread starts, so the progress sign shows straight away. The generation noted here
// goes with the result to finishCutout, which compares it with the one then current.
void PhotoEditorModel::autoCutout() {
    if (m_history.isEmpty() || m_busy) return;
    m_busy = true;
    emit changed();
    const quint64 generation = m_generation;
    const QImage image = current();
    const std::shared_ptr<const SubjectCutout> cutout = m_cutout;
    const QPointer<PhotoEditorModel> self(this);
    // The thread owns copies (the image is shared, never written); the result comes back as a copy to
    // the main thread, where a closed editor or a newer image drops it.
    QThread* worker = QThread::create([image, cutout, self, generation] {
        std::optional<QImage> result = cutout->cut(image);
        // The call is queued on the application object, which lives on the main thread and
        // outlasts the editor. The guarded pointer is tested there, on the thread where the editor
        // is destroyed, so it cannot vanish between the test and the call.
        QMetaObject::invokeMethod(
            qApp, [self, generation, result] {
                if (self) self->finishCutout(generation, result);
            },
            Qt::QueuedConnection);
    });
    // The thread object has no parent; it deletes itself once its run has ended, even if the
    // editor is closed by then.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void PhotoEditorModel::finishCutout(quint64 generation, const std::optional<QImage>& result) {
    // If the cut-out started at generation 4 and another picture was opened since, the generation
    // is 5: the result is dropped and only the busy state is cleared. Otherwise push clears it and
    // adds the result. The finished signal follows in both cases.
    if (generation != m_generation) {
        m_busy = false;
        emit changed();
    } else {
        push(result, QStringLiteral("Aucun sujet détecté : essayez « Supprimer le fond uni »."));
    }
    emit cutoutFinished();
}

// Writes a copy reduced to the chosen width and returns true only if the store took it; the view
// closes on that. The history keeps the full-size picture, so after a failure the user can try
// again without loss.
bool PhotoEditorModel::save() {
    if (m_history.isEmpty()) return false;
    const QImage image = current();
    // The width is a ceiling and never enlarges: with a limit of 1200, a picture 3000 wide is
    // stored at 1200 and one 600 wide stays at 600.
    const int width = std::min(m_maxWidth, image.width());
    const std::optional<QImage> scaled = ImageOps::resize(image, width);
    // If the resizing gives nothing, the picture is stored at its own size.
    const QImage stored = scaled && !scaled->isNull() ? *scaled : image;
    if (m_store && m_store->set(stored, m_spec, m_side)) return true;
    m_note = QStringLiteral("Enregistrement impossible.");
    emit changed();
    return false;
}

// The history is emptied along with the stored photo, so undo cannot bring the picture back.
void PhotoEditorModel::removePhoto() {
    if (m_store) m_store->remove(m_spec, m_side);
    m_history.clear();
    m_selection.reset();
    emit changed();
}

QString PhotoEditorModel::toleranceText(double tolerance) {
    // Decimals are cut off, not rounded: 32.9 reads "32 %". The clamp uses the same bounds as
    // setTolerance.
    return QString::number(int(std::trunc(std::clamp(tolerance, 1.0, 60.0)))) + QStringLiteral(" %");
}

QString PhotoEditorModel::sizeText() const {
    if (m_history.isEmpty()) return QString();
    return QStringLiteral("Actuelle : ") + QString::number(current().width()) + QStringLiteral(" × ") +
           QString::number(current().height()) + QStringLiteral(" px");
}

// ---- The view ----

namespace {

QPushButton* textButton(const QString& text, QWidget* parent, const QString& symbol = QString()) {
    auto* button = new QPushButton(text, parent);
    if (!symbol.isEmpty()) setSymbolIcon(button, symbol);
    // In a dialog an auto-default button would take Return when focused; here that key belongs to
    // saving.
    button->setAutoDefault(false);
    return button;
}

QWidget* rowLabel(const QString& text, const QString& symbol, QWidget* parent) {
    auto* box = new QWidget(parent);
    // One fixed width for the row titles, so that the controls after them start at the same place
    // in each row.
    box->setFixedWidth(90);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* icon = new QLabel(box);
    // The icon is drawn in the label's text colour, so the drawing is given as a callback that can
    // be run again for another palette.
    followPalette(icon, QStringLiteral("icon"), [icon, symbol] {
        icon->setPixmap(symbolIcon(symbol, icon->palette().color(QPalette::WindowText)).pixmap(14, 14));
    });
    auto* label = new QLabel(text, box);
    QFont f = Theme::font(TextStyle::callout);
    f.setBold(true);
    label->setFont(f);
    row->addWidget(icon);
    row->addWidget(label);
    row->addStretch(1);
    return box;
}

// The picture area: the canvas (checkerboard and picture), the placeholder, the progress sign, all
// inside a rounded outline.
class PreviewFrame : public QWidget {
public:
    using QWidget::QWidget;
    QWidget* clipped = nullptr; // the canvas, cut to the frame's rounded corners

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (!clipped) return;
        // The canvas sits one pixel inside the frame, so its corner radius is 9 where the
        // outline's is 10 and the two curves run side by side. A mask does not follow the size, so
        // it is built again at each resize.
        QPainterPath corners;
        corners.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(clipped->size())), 9, 9);
        clipped->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor line = Theme::secondaryText(palette());
        line.setAlphaF(0.3f);
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the 1-pixel pen on whole pixels: in a frame 100 wide the
        // line runs from 0.5 to 99.5 and is not cut at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

// The order matters: the builders connect their widgets to the model, so it is made first, and
// refresh touches widgets from all the builders, so it is connected and called last. The store's
// own signal is followed too, since an import or another editor can change whether there is a
// photo to remove.
PhotoEditorView::PhotoEditorView(const DeviceSpec& spec, PhotoStore::Side side, PhotoStore& store,
                                 std::function<void()> close, std::shared_ptr<const SubjectCutout> cutout,
                                 QWidget* parent)
    : QWidget(parent), m_close(std::move(close)) {
    setObjectName(QStringLiteral("photoEditor"));
    m_model = new PhotoEditorModel(spec, side, store, std::move(cutout), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(buildToolbar());
    column->addWidget(buildPreview(), 1);
    column->addWidget(buildTools());
    column->addWidget(buildFooter());
    connect(m_model, &PhotoEditorModel::changed, this, &PhotoEditorView::refresh);
    connect(&store, &PhotoStore::changed, this, &PhotoEditorView::refresh);
    refresh();
}

QWidget* PhotoEditorView::buildToolbar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* picker = new QWidget(bar);
    picker->setFixedWidth(220);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_sides = new QButtonGroup(picker);
    m_sides->setExclusive(true);
    const std::pair<PhotoStore::Side, QString> sides[] = {{PhotoStore::Side::front, QStringLiteral("Façade")},
                                                          {PhotoStore::Side::rear, QStringLiteral("Face arrière")}};
    for (const auto& [s, text] : sides) {
        auto* button = textButton(text, picker);
        button->setCheckable(true);
        // The chosen segment in the accent colour, as a segmented control shows it.
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: palette(button); color: palette(button-text);"
                           " border: 1px solid palette(mid); border-radius: 4px; padding: 3px; }"
                           " QPushButton:checked { background: %1; color: white; border-color: %1; }")
                .arg(palette().color(QPalette::Highlight).name()));
        button->setObjectName(s == PhotoStore::Side::front ? QStringLiteral("sideFront") : QStringLiteral("sideRear"));
        segments->addWidget(button, 1);
        // The side's number serves as the button's id: the click handler turns it back into a
        // side, and refresh uses it to find the segment to check.
        m_sides->addButton(button, int(s));
    }
    connect(m_sides, &QButtonGroup::idClicked, this, [this](int id) {
        const auto s = PhotoStore::Side(id);
        // A click on the side already shown must not load it again, as that would throw away the
        // steps made so far. Checking a segment from refresh does not come through here, because
        // idClicked answers only to clicks.
        if (s != m_model->side()) m_model->load(s);
    });
    row->addWidget(picker);

    auto* open = textButton(QStringLiteral("Ouvrir une image…"), bar, QStringLiteral("folder"));
    open->setObjectName(QStringLiteral("openImage"));
    connect(open, &QPushButton::clicked, this, &PhotoEditorView::openFile);
    row->addWidget(open);
    auto* paste = textButton(QStringLiteral("Coller"), bar, QStringLiteral("doc.on.doc"));
    paste->setObjectName(QStringLiteral("paste"));
    connect(paste, &QPushButton::clicked, m_model, &PhotoEditorModel::pasteFromClipboard);
    row->addWidget(paste);
    row->addStretch(1);
    m_undo = textButton(QStringLiteral("Annuler"), bar, QStringLiteral("arrow.uturn.backward"));
    m_undo->setObjectName(QStringLiteral("undoStep"));
    connect(m_undo, &QPushButton::clicked, m_model, &PhotoEditorModel::undo);
    row->addWidget(m_undo);
    m_reset = textButton(QStringLiteral("Image d'origine"), bar, QStringLiteral("arrow.counterclockwise"));
    m_reset->setObjectName(QStringLiteral("resetImage"));
    connect(m_reset, &QPushButton::clicked, m_model, &PhotoEditorModel::reset);
    row->addWidget(m_reset);
    return bar;
}

QWidget* PhotoEditorView::buildPreview() {
    auto* frame = new PreviewFrame(this);
    frame->setObjectName(QStringLiteral("photoPreview"));
    frame->setMinimumHeight(300);
    auto* stack = new QStackedLayout(frame);
    // Both pages stay visible at once, one over the other; the usual mode would show one and hide
    // the other.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(1, 1, 1, 1);

    // On top: the placeholder, then the canvas. The cut-out's progress sign stands in the tools,
    // beside its button, so that the picture stays in full view while it runs.
    m_placeholder = new QWidget(frame);
    m_placeholder->setObjectName(QStringLiteral("photoPlaceholder"));
    // The placeholder lies over the canvas, so it lets the mouse through to it.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->setAlignment(Qt::AlignCenter);
    placeholderLayout->setSpacing(8);
    auto* icon = new QLabel(m_placeholder);
    icon->setAlignment(Qt::AlignCenter);
    followPalette(icon, QStringLiteral("icon"), [icon] {
        icon->setPixmap(symbolIcon(QStringLiteral("photo"), Theme::secondaryText(inheritedPalette(icon))).pixmap(40, 40));
    });
    auto* text = secondaryLabel(QStringLiteral("Aucune photo pour ce côté.\nOuvrez un fichier ou collez une image."),
                                m_placeholder, TextStyle::body);
    text->setAlignment(Qt::AlignCenter);
    placeholderLayout->addWidget(icon);
    placeholderLayout->addWidget(text);

    m_canvas = new CropCanvas(frame);
    // Hands the canvas to the frame, which masks its corners from the next resize on.
    frame->clipped = m_canvas;
    connect(m_canvas, &CropCanvas::selectionChanged, m_model, &PhotoEditorModel::setSelection);

    stack->addWidget(m_placeholder);
    stack->addWidget(m_canvas);
    m_placeholder->raise();
    return frame;
}

QWidget* PhotoEditorView::buildTools() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("photoTools"));
    panel->setStyleSheet(QStringLiteral("QFrame#photoTools { background: %1; border-radius: 10px; }")
                             .arg(Theme::panel(palette()).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    // Adds a titled row to the panel and returns its layout for the caller to fill; the parent
    // column owns it.
    const auto newRow = [panel, column](const QString& text, const QString& symbol) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(rowLabel(text, symbol, panel));
        column->addLayout(row);
        return row;
    };

    QHBoxLayout* framing = newRow(QStringLiteral("Cadrage"), QStringLiteral("rectangle.dashed"));
    m_crop = textButton(QStringLiteral("Rogner à la sélection"), panel);
    m_crop->setObjectName(QStringLiteral("cropToSelection"));
    connect(m_crop, &QPushButton::clicked, m_model, &PhotoEditorModel::cropToSelection);
    m_trim = textButton(QStringLiteral("Marges transparentes"), panel);
    m_trim->setObjectName(QStringLiteral("trimMargins"));
    connect(m_trim, &QPushButton::clicked, m_model, &PhotoEditorModel::trim);
    // Builds one of the two turn buttons. They show only a symbol, so the help text also serves as
    // the name that screen readers speak.
    const auto turnButton = [this, panel](const QString& symbol, const QString& help, const QString& name,
                                          bool clockwise) {
        auto* b = new QToolButton(panel);
        setSymbolIcon(b, symbol);
        b->setToolTip(help);
        b->setAccessibleName(help);
        b->setObjectName(name);
        connect(b, &QToolButton::clicked, m_model, [this, clockwise] { m_model->rotate(clockwise); });
        return b;
    };
    m_rotateLeft = turnButton(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Tourner à gauche"),
                              QStringLiteral("rotateLeft"), false);
    m_rotateRight = turnButton(QStringLiteral("arrow.uturn.forward"), QStringLiteral("Tourner à droite"),
                               QStringLiteral("rotateRight"), true);
    framing->addWidget(m_crop);
    framing->addWidget(m_trim);
    framing->addWidget(m_rotateLeft);
    framing->addWidget(m_rotateRight);
    framing->addStretch(1);
    framing->addWidget(secondaryLabel(QStringLiteral("Dessinez un rectangle sur l'image pour choisir la zone."), panel));

    QHBoxLayout* background = newRow(QStringLiteral("Fond"), QStringLiteral("wand.and.stars"));
    m_cutout = textButton(QStringLiteral("Détourer (auto)"), panel);
    m_cutout->setObjectName(QStringLiteral("autoCutout"));
    connect(m_cutout, &QPushButton::clicked, m_model, &PhotoEditorModel::autoCutout);
    auto* progress = new QProgressBar(panel);
    progress->setObjectName(QStringLiteral("cutoutProgress"));
    // An empty range gives the moving busy look, since the cut-out reports no progress; refresh
    // shows the bar only while the model is busy.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(80, 8);
    progress->hide();
    m_progress = progress;
    auto* divider = new QFrame(panel);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(18);
    auto* toleranceLabel = new QLabel(QStringLiteral("Tolérance"), panel);
    toleranceLabel->setFont(Theme::font(TextStyle::caption));
    m_tolerance = new QSlider(Qt::Horizontal, panel);
    m_tolerance->setObjectName(QStringLiteral("tolerance"));
    m_tolerance->setFixedWidth(150);
    m_tolerance->setRange(10, 600); // tenths of a percent: the value is continuous
    // Set before the connection below, so that building the slider does not call the model. The
    // slider holds tenths: 125 stands for 12.5, and its ends match the model's 1 to 60.
    m_tolerance->setValue(int(PhotoEditorModel::kDefaultTolerance * 10));
    connect(m_tolerance, &QSlider::valueChanged, m_model, [this](int v) { m_model->setTolerance(v / 10.0); });
    m_toleranceText = new QLabel(panel);
    m_toleranceText->setObjectName(QStringLiteral("toleranceText"));
    m_toleranceText->setFont(Theme::monospacedDigits(Theme::font(TextStyle::caption)));
    m_toleranceText->setFixedWidth(36);
    m_removeBackground = textButton(QStringLiteral("Supprimer le fond uni"), panel);
    m_removeBackground->setObjectName(QStringLiteral("removeBackground"));
    connect(m_removeBackground, &QPushButton::clicked, m_model, &PhotoEditorModel::removeBackground);
    background->addWidget(m_cutout);
    background->addWidget(m_progress);
    background->addWidget(divider);
    background->addWidget(toleranceLabel);
    background->addWidget(m_tolerance);
    background->addWidget(m_toleranceText);
    background->addWidget(m_removeBackground);
    background->addStretch(1);

    QHBoxLayout* sizeRow = newRow(QStringLiteral("Taille"), QStringLiteral("arrow.left.arrow.right"));
    auto* picker = new QWidget(panel);
    picker->setFixedWidth(230);
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->addWidget(new QLabel(QStringLiteral("Largeur maximale"), picker));
    m_width = new QComboBox(picker);
    m_width->setObjectName(QStringLiteral("maxWidth"));
    for (int w : PhotoEditorModel::widths())
        m_width->addItem(QString::number(w) + QStringLiteral(" px"), w);
    m_width->setCurrentIndex(int(PhotoEditorModel::widths().indexOf(PhotoEditorModel::kDefaultMaxWidth)));
    connect(m_width, &QComboBox::currentIndexChanged, m_model,
            [this](int i) { m_model->setMaxWidth(m_width->itemData(i).toInt()); });
    pickerRow->addWidget(m_width, 1);
    m_size = secondaryLabel(QString(), panel);
    m_size->setObjectName(QStringLiteral("currentSize"));
    m_note = styledLabel(QString(), panel, TextStyle::caption, Theme::orange(), false);
    m_note->setObjectName(QStringLiteral("editorNote"));
    sizeRow->addWidget(picker);
    sizeRow->addWidget(m_size);
    sizeRow->addStretch(1);
    sizeRow->addWidget(m_note);
    return panel;
}

QWidget* PhotoEditorView::buildFooter() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_remove = textButton(QStringLiteral("Retirer cette photo"), bar);
    m_remove->setObjectName(QStringLiteral("removePhoto"));
    QPalette destructive = m_remove->palette();
    // Only the active and inactive states turn red; a disabled button keeps its usual dimmed text
    // and does not look usable.
    destructive.setColor(QPalette::Active, QPalette::ButtonText, Theme::red());
    destructive.setColor(QPalette::Inactive, QPalette::ButtonText, Theme::red());
    m_remove->setPalette(destructive);
    connect(m_remove, &QPushButton::clicked, m_model, &PhotoEditorModel::removePhoto);
    auto* cancel = textButton(QStringLiteral("Annuler"), bar);
    cancel->setObjectName(QStringLiteral("cancelEditor"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_close) m_close();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape presses the cancel button itself, so the key and the mouse take one path. Closing
    // this way asks nothing, and unsaved steps are lost.
    connect(escape, &QShortcut::activated, cancel, &QPushButton::click);
    m_save = textButton(QStringLiteral("Enregistrer"), bar);
    m_save->setObjectName(QStringLiteral("savePhoto"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The editor closes only after a successful save; otherwise it stays open with the model's
        // note.
        if (m_model->save() && m_close) m_close();
    });
    // Return is the main key and Enter the one of the numeric keypad. A plain widget has no
    // default-button handling as a dialog has, so the shortcuts do that work.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, m_save, [this] {
            if (m_save->isEnabled()) m_save->click();
        });
    }
    row->addWidget(m_remove);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(m_save);
    return bar;
}

// A chooser set on the view takes the place of the file dialog. No path ends the action; a null
// picture from the reading is ignored by openImage.
void PhotoEditorView::openFile() {
    std::optional<QString> path;
    if (m_chooser) {
        path = m_chooser(this);
    } else {
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir une image"), QString(),
                                                            PictureFile::openFilter());
        if (!chosen.isEmpty()) path = chosen;
    }
    if (!path) return;
    m_model->openImage(PictureFile::read(*path));
}

// Brings the widgets in line with the model after each change, from whatever source, so a new
// control needs its state set here and nowhere else. It must not change the model, whose signal
// would call it again.
void PhotoEditorView::refresh() {
    const PhotoEditorModel& m = *m_model;
    const bool tools = m.toolsOn();
    // Moves the chosen segment when the side was changed by code and not by a click; the lookup
    // gives null for an unknown id.
    if (QAbstractButton* b = m_sides->button(int(m.side())); b && !b->isChecked()) b->setChecked(true);
    m_undo->setEnabled(m.canUndo());
    m_reset->setEnabled(m.canUndo());
    const bool empty = m.history().isEmpty();
    // The cache key changes with the picture's content, so the canvas gets a new picture only when
    // there is one, and not at each move of the slider or the selection. Two null images share a
    // key and count as equal.
    if (m_canvas->image().cacheKey() != m.current().cacheKey()) m_canvas->setImage(m.current());
    m_canvas->setSelection(m.selection());
    m_placeholder->setVisible(empty);
    m_progress->setVisible(m.busy());
    // Cropping needs a selection besides the condition it shares with the other tools.
    m_crop->setEnabled(tools && m.selection().has_value());
    m_trim->setEnabled(tools);
    m_rotateLeft->setEnabled(tools);
    m_rotateRight->setEnabled(tools);
    m_cutout->setEnabled(tools);
    m_removeBackground->setEnabled(tools);
    m_toleranceText->setText(PhotoEditorModel::toleranceText(m.tolerance()));
    m_size->setText(m.sizeText());
    m_size->setVisible(!empty);
    m_note->setText(m.note());
    m_note->setVisible(!m.note().isEmpty());
    // Depends on the store alone, so a stored photo can be removed whatever is being edited.
    m_remove->setEnabled(m.hasStoredPhoto());
    m_save->setEnabled(!empty);
}

// ---- The window ----

namespace PhotoEditorWindow {

namespace {
// Guarded pointers: an entry turns null by itself when its window is deleted.
QList<QPointer<QWidget>>& openWindows() {
    static QList<QPointer<QWidget>> list;
    return list;
}
} // namespace

// Opens a separate window at each call, even for a device and side already being edited. The
// window has no parent and deletes itself on closing, so callers should not keep the returned
// pointer unguarded.
QWidget* open(const DeviceSpec& spec, PhotoStore::Side side, PhotoStore& store) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("photoEditorWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Photo : ") + spec.displayName());
    window->setMinimumSize(760, 560);
    window->resize(980, 720);
    // The appearance chosen in the settings, read once: this window's own palette.
    const AppSettings& settings = AppSettings::shared();
    QPalette palette = Theme::appearancePalette(settings.scheme(), settings.accent());
    palette.setColor(QPalette::Window, Theme::background(palette));
    // Set before the view exists, because the view's builders read colours from the inherited
    // palette while they run.
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    const QPointer<QWidget> weak(window);
    auto* view = new PhotoEditorView(
        spec, side, store,
        [weak] {
            if (weak) weak->close();
        },
        nullptr, window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // The position is the screen's centre less half the window's size: on a free area of 1920
        // by 1040 from the origin, the centre (959, 519) gives (469, 159).
        window->move(available.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    window->raise();
    window->activateWindow();

    QList<QPointer<QWidget>>& list = openWindows();
    // Entries of windows closed since are cleared at each opening, so the list does not grow
    // without end.
    list.removeAll(nullptr);
    list.append(window);
    return window;
}

// Leaves out windows already deleted. The pointers returned are plain ones, good only until their
// window is closed and deleted.
QList<QWidget*> windows() {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : openWindows())
        if (w) out.append(w.data());
    return out;
}

} // namespace PhotoEditorWindow

} // namespace zr
