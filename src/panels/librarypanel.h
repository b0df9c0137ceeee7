#pragma once

// The library browser of the editor window's sidebar: search and filters, favourites, recently
// placed models, rack formats and one section per category. Models leave it by drag (their
// identifier as plain text) or through "Ajouter au rack". It changes the user library, the
// favourites and the user's rack formats only; the project is the host's, through callbacks.

#include "app/labels.h"
#include "library/filter.h"
#include "model/model.h"

#include <QFrame>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAbstractScrollArea;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zr {

class FoldPanel;
class FoldStates;
class RowSection;
class LibrarySearch;
class LibraryStore;
class PhotoStore;
class RackFormatStore;
struct RackFormat;

// A model's or a rack format's name, wrapped on at most two lines; a longer one ends its second
// line with "…". The label's text stays the whole name.
class TwoLineLabel : public WrapLabel {
    Q_OBJECT
public:
    explicit TwoLineLabel(const QString& text, QWidget* parent = nullptr);
    // The lines shown when the label's contents are `width` wide.
    QStringList lines(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    int computeHeight(int width) const override;
};

// One model of the list: photo, names, height and star. Dragged, it carries the identifier.
class LibraryRow : public QFrame {
    Q_OBJECT
public:
    LibraryRow(const DeviceSpec& spec, bool favorite, const QImage& photo, QWidget* parent = nullptr);
    const DeviceSpec& spec() const { return m_spec; }
    // The photo the row shows (null without one).
    const QImage& photo() const { return m_photo; }
    bool favorite() const { return m_favorite; }
    // Redraws the star only; the rest of the row stays.
    void setFavorite(bool favorite);
    QToolButton* starButton() const { return m_star; }
    // Remembered for the last few widths: the row's texts never change.
    int heightForWidth(int width) const override;
    // What a drag of the row carries.
    static QMimeData* dragData(const DeviceSpec& spec);

signals:
    void starToggled(const QString& id);
    void menuRequested(const DeviceSpec& spec, const QPoint& globalPos);
    void photoClicked(const DeviceSpec& spec);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    DeviceSpec m_spec;
    mutable std::array<std::pair<int, int>, 4> m_heights{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    mutable int m_nextHeight = 0;
    QImage m_photo;
    bool m_favorite = false;
    QToolButton* m_star = nullptr;
    QPoint m_pressAt;
    bool m_pressed = false;
};

class LibraryPanel : public QWidget {
    Q_OBJECT
public:
    LibraryPanel(LibraryStore& library, RackFormatStore& formats, PhotoStore& photos,
                 QWidget* parent = nullptr, FoldStates* folds = nullptr);
    ~LibraryPanel() override;

    // What the host plugs in. An empty function makes its button or item do nothing.
    std::function<void(const DeviceSpec&)> onAdd;
    std::function<void(const RackFormat&)> onApplyFormat;
    std::function<void(const RackFormat&)> onNewRack;
    // Opens the characteristics editor on a model (a new one, a copy or a user model); the editor's
    // saving goes to `saveEdited`.
    std::function<void(const DeviceSpec&)> onEdit;
    // The verification sheet, with `usedIDs`.
    std::function<void(const QSet<QString>&)> onVerify;
    // The datasheet PDFs chosen for a batch import.
    std::function<void(const QStringList&)> onBatch;
    // The photo tools: "folder", "exportArchive", "importArchive", "tidy" and "edit" (front photo).
    std::function<void(const QString& tool, const DeviceSpec* spec)> onPhotoTool;
    // The identifiers of the models used in the open project, handed to the verification sheet.
    const QSet<QString>& usedIDs() const { return m_usedIDs; }
    void setUsedIDs(const QSet<QString>& ids);

    const LibraryFilter& filter() const { return m_filter; }
    void setFilter(const LibraryFilter& filter);
    // What the characteristics editor hands back: stored in the user library.
    void saveEdited(const DeviceSpec& spec);

    // The library list and what the panel derives from it.
    QList<DeviceSpec> libraryList() const;
    QList<DeviceSpec> filtered() const;

    // The shown sections' titles, top to bottom (for the host and tests).
    QStringList sectionTitles() const;
    QLineEdit* searchField() const { return m_search; }
    QComboBox* brandPicker() const { return m_brand; }
    QComboBox* heightPicker() const { return m_height; }
    QPushButton* favoritesToggle() const { return m_favOnly; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* clearButton() const { return m_clear; }
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* verifyButton() const { return m_verify; }
    // The rows listed, top to bottom, in every shown section (folded ones included).
    QList<LibraryRow*> rows() const;
    // Fills the context menu of a model row (also used by the tests).
    void fillRowMenu(QMenu& menu, const DeviceSpec& spec);

    static QColor tint();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Builds the rows that have come into view in every section.
    void revealRows();
    // The library changed: search index, brands, count to verify and every section's rows.
    void libraryChanged();
    // The favourites or the recents changed: their two sections follow.
    void refreshLists();
    // The filter changed (or what it depends on): which rows and sections are shown, and the counts.
    void refresh();
    void takePendingSearch();
    void syncControls();
    std::unique_ptr<RowSection> librarySection(const QString& symbol, const QString& key);
    LibraryRow* row(const DeviceSpec& spec, const QImage& photo, QWidget* parent);
    QWidget* formatRow(const RackFormat& format, bool mine);
    FoldPanel* formatsSection();
    void rebuildFormats();
    void chooseSheets();

    LibraryStore& m_library;
    RackFormatStore& m_formats;
    PhotoStore& m_photos;
    FoldStates* m_folds;
    LibraryFilter m_filter;
    std::unique_ptr<LibrarySearch> m_index;

    QLineEdit* m_search;
    QComboBox* m_brand;
    QComboBox* m_height;
    QPushButton* m_favOnly;
    QLabel* m_count;
    QPushButton* m_clear;
    QPushButton* m_verify;
    QLabel* m_empty;
    QSet<QString> m_usedIDs;
    // What depends on the library list only, computed when it changes.
    QStringList m_brands;
    qsizetype m_unverified = 0;

    // The sections below "Matériel vidéo": the formats, the favourites, the recents, one per
    // category, then m_empty. They stay while the panel lives; a search only shows and hides them
    // and their rows, so that a keystroke creates no widget.
    QWidget* m_dynamic;
    QVBoxLayout* m_dynLayout;
    FoldPanel* m_formatsSection = nullptr;
    std::unique_ptr<RowSection> m_favorites;
    std::unique_ptr<RowSection> m_recents;
    // One per category, in the declared order.
    std::vector<std::unique_ptr<RowSection>> m_categories;
    // A row never shown, whose size stands for the rows not built yet.
    LibraryRow* m_probe = nullptr;
    // The scrolling area around the panel, followed so that rows are built as they scroll into view.
    QPointer<QAbstractScrollArea> m_scroller;
    bool m_refreshing = false;
};

} // namespace zr
