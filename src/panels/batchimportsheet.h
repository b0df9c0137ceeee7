#pragma once

// "Importer des fiches PDF": several makers' datasheets read one after the other, each result
// shown with what was not found, editable and ticked unless the library already has the model,
// then added to the user library. Closing the sheet, however, stops the run: no new read starts
// and the result of a read in flight is dropped.

#include "library/datasheetjob.h"
#include "model/model.h"
#include "panels/characteristicseditor.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zr {

class LibraryStore;

class BatchImportSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;

    struct Item {
        QUuid id = freshId();
        QString url;
        QString state = QStringLiteral("En attente");
        std::optional<DeviceSpec> spec;
        QStringList missing;
        bool duplicate = false;
        bool include = false;
        std::optional<QString> problem;
    };

    // The PDFs in the order chosen. The run starts when the sheet is first shown.
    BatchImportSheet(const QStringList& urls, LibraryStore& library, QWidget* parent = nullptr);
    BatchImportSheet(const QStringList& urls, LibraryStore& library, QList<DeviceSpec> builtin,
                     Datasheet::JobWork work, QWidget* parent);

    // What the sheet says of how it reads the PDFs.
    static QString explanation();

    const QList<Item>& items() const { return m_items; }
    bool running() const { return m_running; }
    bool finished() const { return m_finished; }
    // The items that an import would add: ticked, with a model.
    qsizetype included() const;

    // Reads every PDF once per sheet (the sheet calls it when shown).
    void run();
    // Stores the ticked results in list order and closes the sheet.
    void commit();
    // Ticks or unticks an item with a model, as its check box does.
    void setInclude(qsizetype index, bool include);
    // Opens the editor on an item's model (as its "Modifier" does).
    SpecEditor* edit(qsizetype index);
    // As saving that item in the editor: the model replaced, its missing list emptied, ticked again
    // unless it is a duplicate.
    void saved(const QUuid& id, const DeviceSpec& spec);

    QList<QCheckBox*> checkBoxes() const { return m_checks; }
    QList<QLabel*> firstLines() const { return m_firstLines; }
    QList<QLabel*> secondLines() const { return m_secondLines; }
    QList<QLabel*> thirdLines() const { return m_thirdLines; }
    QList<QPushButton*> editButtons() const { return m_editButtons; }
    QList<QWidget*> busyIndicators() const { return m_busy; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* cancelButton() const { return m_cancel; }
    SpecEditor* editor() const { return m_editor; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void readNext(qsizetype index);
    void arrived(qsizetype index, const Datasheet::Result& result);
    QList<DeviceSpec> libraryNow() const;
    void refresh();

    QStringList m_urls;
    LibraryStore& m_library;
    QList<DeviceSpec> m_builtin;
    Datasheet::JobWork m_work;
    QStringList m_brands;
    QList<Item> m_items;
    bool m_started = false;
    bool m_running = false;
    bool m_finished = false;
    bool m_cancelled = false;

    QVBoxLayout* m_listLayout = nullptr;
    QList<QCheckBox*> m_checks;
    QList<QLabel*> m_firstLines;
    QList<QLabel*> m_secondLines;
    QList<QLabel*> m_thirdLines;
    QList<QPushButton*> m_editButtons;
    QList<QWidget*> m_busy;
    QLabel* m_status = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_cancel = nullptr;
    QPointer<SpecEditor> m_editor;
};

// Opens the sheet over `parent`, window-modal, deleted when closed, on the shared library.
BatchImportSheet* openBatchImport(const QStringList& files, QWidget* parent);

} // namespace zr
