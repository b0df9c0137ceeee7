#pragma once

// The device-characteristics editor: a modal dialog that edits one `DeviceSpec` on a working copy
// and hands the result to its opener. It never writes the library, the project or the undo stack.
//
// A library model (the library panel, the verification list, the batch import):
//
//     auto* sheet = new SpecEditor(spec, QString(), false, {},
//                                  [](const DeviceSpec& s, const QString&) { library.upsert(s); },
//                                  parent);
//     sheet->setAttribute(Qt::WA_DeleteOnClose);
//     sheet->open();
//
// The title is "Fiche matériel" and the datasheet box is shown; the label is handed back as given.
//
// A device placed in a rack (the editor window's "Modifier les caractéristiques…"):
//
//     auto* sheet = new SpecEditor(
//         device.spec, device.name, true,
//         [controller](const DeviceSpec& s) { return controller->modifyRefusal(s); },
//         [controller](const DeviceSpec& s, const QString& name) { controller->saveModified(s, name); },
//         parent);
//
// The title is "Caractéristiques de l'appareil", the name in the rack is edited, there is no
// datasheet box and dropped files are refused. The refusal is asked after every change of the
// working copy (keep it quick, free of side effects); while it returns a sentence, the sentence is
// shown in red in the footer and "Enregistrer" stays disabled.
//
// "Enregistrer" stores the photos chosen from a datasheet, calls `onSave` once with the working copy
// (nothing trimmed) and the label, and accepts the dialog. "Annuler", Escape and closing call nothing.

#include "model/model.h"
#include "panels/characteristicsrules.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace zr {

class LibraryStore;
class PhotoStore;

// ---------------------------------------------------------------- datasheet reading

// What one datasheet read brings back. `apply` writes the values found into a working copy (brand,
// model, category when found, height, half width, measures, ports and confirmed measures; nothing
// else); `missing` names what was not found ("poids", …); `aiProblem` is the reader's sentence when
// it could not do everything; `pictures` are the PDF's images, in the reader's order.
struct DatasheetOutcome {
    std::function<void(DeviceSpec&)> apply;
    QStringList missing;
    std::optional<QString> aiProblem;
    QList<QImage> pictures;
};

// A reader of makers' datasheets. `read` starts on the main thread and returns at once; `progress`
// and then `done` (exactly once) are called later on the main thread.
class DatasheetReader {
public:
    virtual ~DatasheetReader() = default;
    virtual void read(const QString& pdf, const QStringList& brands,
                      std::function<void(const QString&)> progress,
                      std::function<void(DatasheetOutcome)> done) = 0;
};

// The editor's state around reads, empty when the sheet opens.
struct SpecReadState {
    // The lines about the last completed read.
    struct Sheet {
        QStringList missing;
        std::optional<QString> aiProblem;
        friend bool operator==(const Sheet&, const Sheet&) = default;
    };

    std::optional<QString> reading; // the latest progress text while a read runs
    std::optional<Sheet> sheet;
    QList<QImage> pictures; // at most SpecRules::kMaxPictures
    SpecRules::PictureChoice choice;

    // A read starts: "Lecture du PDF…", the previous result, pictures and choices cleared.
    void start();
    // A progress text of the running read; ignored when none runs.
    void progress(const QString& text);
    // The read ends: in one step, its pictures kept, its values applied to the working copy in its
    // current state, its lines shown and the reading over.
    void finish(DeviceSpec& spec, DatasheetOutcome outcome);
    // Stores the chosen pictures as the model's photos, front then rear; failures are ignored.
    // Returns how many were stored.
    int savePictures(PhotoStore& photos, const DeviceSpec& spec) const;
};

// ---------------------------------------------------------------- small controls

// A stepper: a label, then "−" and "+" buttons that step the value by one within the range.
class SpecStepper : public QWidget {
    Q_OBJECT
public:
    explicit SpecStepper(QWidget* parent = nullptr);

    // Shows the value and its text; the buttons stay within [low, high] (both disabled when the
    // range is empty).
    void display(qint64 value, qint64 low, qint64 high, const QString& text);
    qint64 value() const { return m_value; }
    QLabel* label() const { return m_label; }
    QToolButton* minusButton() const { return m_minus; }
    QToolButton* plusButton() const { return m_plus; }
    // As pressing a button: the value moved by `delta`, kept in the range.
    void step(int delta);
    // Narrower buttons, for a stepper in a tight row.
    void setCompact();

signals:
    void stepped(qint64 value);

private:
    QLabel* m_label;
    QToolButton* m_minus;
    QToolButton* m_plus;
    qint64 m_value = 0;
    qint64 m_low = 0;
    qint64 m_high = 0;
};

// One port group's row of the port list.
struct SpecPortRow {
    QWidget* row = nullptr;
    QComboBox* signal = nullptr;
    QComboBox* direction = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* rate = nullptr;
    SpecStepper* count = nullptr;
    QToolButton* remove = nullptr;
};

// ---------------------------------------------------------------- the dialog

class SpecEditor : public QDialog {
    Q_OBJECT
public:
    using Refusal = std::function<std::optional<QString>(const DeviceSpec&)>;
    using OnSave = std::function<void(const DeviceSpec& spec, const QString& label)>;

    static constexpr int kWidth = 560;
    static constexpr int kCountWidth = 80;
    // The height of the scrolled list of port rows.
    static constexpr int kPortListHeight = 160;

    // `refusal` may be empty (nothing refused).
    SpecEditor(const DeviceSpec& spec, const QString& label, bool mounted, Refusal refusal, OnSave onSave,
               QWidget* parent = nullptr);
    ~SpecEditor() override;

    // The datasheet reader of library models (none: the box says reading is not available). The
    // library whose brands are given to it (default: the shared one) and the photo bank that keeps
    // the chosen photos (default: the shared one); neither is owned.
    void setReader(std::shared_ptr<DatasheetReader> reader);
    void setLibrary(LibraryStore* library) { m_library = library; }
    void setPhotoStore(PhotoStore* photos) { m_photos = photos; }

    const DeviceSpec& spec() const { return m_spec; }
    const QString& label() const { return m_label; }
    bool isMounted() const { return m_mounted; }
    const SpecReadState& readState() const { return m_read; }

    // Starts a read of that PDF (`analyse`); nothing for a mounted device or while a read runs.
    void analyse(const QString& pdf);
    // Handles dropped files as a drop on the sheet does; false when the drop is refused.
    bool dropUrls(const QList<QUrl>& urls);
    // Chooses a picture as front (or rear) photo, as its toggle does.
    void choosePicture(int index, bool rear, bool on);

    QLabel* titleLabel() const { return m_title; }
    QLabel* mountedNote() const { return m_note; }
    QWidget* datasheetBox() const { return m_box; }
    QPushButton* datasheetButton() const { return m_choose; }
    QLabel* hintLabel() const { return m_hint; }
    QLabel* sheetLabel() const { return m_sheetLine; }
    QLabel* missingLabel() const { return m_missingLine; }
    QLabel* problemLabel() const { return m_problemLine; }
    QLabel* picturesLabel() const { return m_picturesLine; }
    QWidget* picturesStrip() const { return m_strip; }
    // The "Avant" and "Arrière" toggles of the strip, one per picture.
    QList<QPushButton*> frontToggles() const { return m_frontToggles; }
    QList<QPushButton*> rearToggles() const { return m_rearToggles; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* brandField() const { return m_brand; }
    QLineEdit* modelField() const { return m_model; }
    QComboBox* categoryPicker() const { return m_category; }
    QCheckBox* halfBox() const { return m_half; }
    SpecStepper* heightStepper() const { return m_height; }
    SpecStepper* holesStepper() const { return m_holes; }
    // The scrolled list of port rows.
    QScrollArea* portScroll() const { return m_portScroll; }
    // The sheet's body, which scrolls when the window is shorter than the sheet.
    QScrollArea* bodyScroll() const { return m_bodyScroll; }
    QLineEdit* measureField(Measure m) const { return m_measureFields[int(m)]; }
    QCheckBox* checkedBox(Measure m) const { return m_checkedBoxes[int(m)]; }
    QLineEdit* maxFormatField() const { return m_maxFormat; }
    const QList<SpecPortRow>& portRows() const { return m_rows; }
    QPushButton* addPortsButton() const { return m_addPorts; }
    QLabel* refusalLabel() const { return m_refusalLine; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    static QString unavailableText();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildBox(QVBoxLayout* column);
    void buildForm(QVBoxLayout* column);
    QWidget* measureRow(const QString& title, Measure m);
    void buildPortRows();
    int portRowHeight() const;
    void fitPortScroll(int rowHeight);
    void editPort(qsizetype index, const std::function<void(PortGroup&)>& change);
    void buildStrip();
    // Fills every field from the working copy (after a read replaced part of it).
    void fillFields();
    // Refreshes what follows from the working copy and the read state: steppers, boxes, footer.
    void refresh();
    void refreshBox();
    void choose();
    void save();

    DeviceSpec m_spec;
    QString m_label;
    bool m_mounted;
    Refusal m_refusal;
    OnSave m_onSave;
    bool m_saved = false;
    std::shared_ptr<DatasheetReader> m_reader;
    LibraryStore* m_library = nullptr;
    PhotoStore* m_photos = nullptr;
    SpecReadState m_read;
    bool m_unavailableAsked = false;
    // Whether the dialog is still there when a read ends.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QLabel* m_title = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_box = nullptr;
    QPushButton* m_choose = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_busy = nullptr;
    QLabel* m_sheetLine = nullptr;
    QLabel* m_missingLine = nullptr;
    QLabel* m_problemLine = nullptr;
    QLabel* m_picturesLine = nullptr;
    QWidget* m_strip = nullptr;
    QWidget* m_stripCells = nullptr;
    QList<QPushButton*> m_frontToggles;
    QList<QPushButton*> m_rearToggles;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_brand = nullptr;
    QLineEdit* m_model = nullptr;
    QComboBox* m_category = nullptr;
    QCheckBox* m_half = nullptr;
    SpecStepper* m_height = nullptr;
    SpecStepper* m_holes = nullptr;
    QLineEdit* m_measureFields[3] = {};
    QCheckBox* m_checkedBoxes[3] = {};
    QLineEdit* m_maxFormat = nullptr;
    QWidget* m_portList = nullptr;
    QScrollArea* m_bodyScroll = nullptr;
    QScrollArea* m_portScroll = nullptr;
    QVBoxLayout* m_portLayout = nullptr;
    QList<SpecPortRow> m_rows;
    QPushButton* m_addPorts = nullptr;
    QLabel* m_refusalLine = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace zr
