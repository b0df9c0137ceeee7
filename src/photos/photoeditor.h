#pragma once

// The photo editor: a window of its own in which the user prepares the front or rear photo of one
// library model (open or paste a picture, crop, trim, turn, clear the background, cut the subject
// out, choose the stored width) before saving it into the photo bank. Every step works on the last
// image of an in-memory history, so each can be undone; nothing reaches the bank before "Enregistrer".
//
// `PhotoEditorModel` holds the state and the operations (no widget), `PhotoEditorView` shows it,
// `PhotoEditorWindow::open` puts a view in a new window.

#include "model/model.h"
#include "photos/cutout.h"
#include "photos/photostore.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace zr {

class CropCanvas;

class PhotoEditorModel : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultTolerance = 12;
    static constexpr int kDefaultMaxWidth = 1200;
    static const QList<int>& widths(); // 400, 800, 1200, 1600

    // The history starts with the bank's photo of that side, if any. Without a cut-out, the
    // program's own (GrabCut).
    PhotoEditorModel(const DeviceSpec& spec, PhotoStore::Side side, PhotoStore& store,
                     std::shared_ptr<const SubjectCutout> cutout = nullptr, QObject* parent = nullptr);

    const DeviceSpec& spec() const { return m_spec; }
    PhotoStore::Side side() const { return m_side; }
    const QList<QImage>& history() const { return m_history; }
    QImage current() const { return m_history.isEmpty() ? QImage() : m_history.last(); }
    std::optional<QRectF> selection() const { return m_selection; }
    double tolerance() const { return m_tolerance; }
    int maxWidth() const { return m_maxWidth; }
    bool busy() const { return m_busy; }
    QString note() const { return m_note; }

    // What the controls allow.
    bool toolsOn() const { return !m_history.isEmpty() && !m_busy; }
    bool canUndo() const { return m_history.size() >= 2; }
    bool hasStoredPhoto() const; // the bank has a photo of this side (the user's or a shipped one)

    void setSelection(const std::optional<QRectF>& selection);
    void setTolerance(double tolerance); // clamped to 1 … 60
    void setMaxWidth(int width);         // one of `widths()`, else ignored

    // Loading: each replaces the whole history with one image and drops a running cut-out's result.
    void load(PhotoStore::Side side);
    void openImage(const QImage& image); // a null image changes nothing
    void paste(const QImage& image);     // a null image: the note says there is none
    void pasteFromClipboard();

    void undo();
    void reset();
    void cropToSelection();
    void trim();
    void rotate(bool clockwise);
    void removeBackground();
    // Starts the cut-out of the current image on a thread of its own; its result comes back here.
    void autoCutout();

    // Stores the current image, at most `maxWidth` wide. False (and the note says so) when refused.
    bool save();
    // Removes the user's photo of this side and empties the history.
    void removePhoto();

    // The texts of the window.
    static QString toleranceText(double tolerance); // "12 %"
    QString sizeText() const;                       // "Actuelle : 1200 × 800 px", or empty

signals:
    void changed();
    // The cut-out finished (its result taken or dropped).
    void cutoutFinished();

private:
    void push(const std::optional<QImage>& image, const QString& message);
    void replace(const QImage& image);
    void clearNoteAndSelection();
    void finishCutout(quint64 generation, const std::optional<QImage>& result);

    DeviceSpec m_spec;
    PhotoStore::Side m_side;
    QPointer<PhotoStore> m_store;
    std::shared_ptr<const SubjectCutout> m_cutout;
    QList<QImage> m_history;
    std::optional<QRectF> m_selection;
    double m_tolerance = kDefaultTolerance;
    int m_maxWidth = kDefaultMaxWidth;
    bool m_busy = false;
    QString m_note;
    quint64 m_generation = 0; // bumped by each load: a cut-out of an earlier image is dropped
};

class PhotoEditorView : public QWidget {
    Q_OBJECT
public:
    PhotoEditorView(const DeviceSpec& spec, PhotoStore::Side side, PhotoStore& store, std::function<void()> close,
                    std::shared_ptr<const SubjectCutout> cutout = nullptr, QWidget* parent = nullptr);

    PhotoEditorModel& model() { return *m_model; }
    CropCanvas* canvas() const { return m_canvas; }

    // Asks for a picture file: the chosen path, or nothing. The platform's panel by default.
    using FileChooser = std::function<std::optional<QString>(QWidget* parent)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    void openFile();

private:
    QWidget* buildToolbar();
    QWidget* buildPreview();
    QWidget* buildTools();
    QWidget* buildFooter();
    void refresh();

    PhotoEditorModel* m_model = nullptr;
    std::function<void()> m_close;
    FileChooser m_chooser;

    QButtonGroup* m_sides = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_reset = nullptr;
    CropCanvas* m_canvas = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_progress = nullptr;
    QPushButton* m_crop = nullptr;
    QPushButton* m_trim = nullptr;
    QToolButton* m_rotateLeft = nullptr;
    QToolButton* m_rotateRight = nullptr;
    QPushButton* m_cutout = nullptr;
    QSlider* m_tolerance = nullptr;
    QLabel* m_toleranceText = nullptr;
    QPushButton* m_removeBackground = nullptr;
    QComboBox* m_width = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_save = nullptr;
};

namespace PhotoEditorWindow {

// Opens a new editor window on that model and side (one more window at each call) and returns it.
// The window takes the appearance chosen in the settings, read now, and is deleted when closed.
QWidget* open(const DeviceSpec& spec, PhotoStore::Side side, PhotoStore& store = PhotoStore::shared());
// The editor windows open now.
QList<QWidget*> windows();

} // namespace PhotoEditorWindow

} // namespace zr
