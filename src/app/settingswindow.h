#pragma once

// The settings window: three tabs ("Général", "Sauvegardes", "Identité") whose every control
// writes through at once; there is no apply or cancel button.

#include "app/recoverywindow.h"
#include "app/settings.h"

#include <QColorDialog>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;

namespace zr {

// One logo: a dark tile showing the image (or a neutral picture without one), and the buttons
// "Choisir un logo…" and "Supprimer", the latter disabled while no image is shown.
class LogoRow : public QWidget {
    Q_OBJECT
public:
    explicit LogoRow(QWidget* parent = nullptr);
    void setImage(const std::optional<QImage>& image);
    const std::optional<QImage>& image() const { return m_image; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* removeButton() const { return m_remove; }
    QWidget* tile() const { return m_tile; }

signals:
    void chooseClicked();
    void removeClicked();

private:
    std::optional<QImage> m_image;
    QWidget* m_tile;
    QPushButton* m_choose;
    QPushButton* m_remove;
};

// The stepper of the copies kept per project: a label showing the value as stored, even outside
// 5 to 200, and buttons that move it by 5 within that range.
class KeepStepper : public QWidget {
    Q_OBJECT
public:
    explicit KeepStepper(QWidget* parent = nullptr);
    void setValue(int value);
    int value() const { return m_value; }
    QLabel* label() const { return m_label; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

    static constexpr int kMinimum = 5;
    static constexpr int kMaximum = 200;
    static constexpr int kStep = 5;

signals:
    // Only after a button press, with the new value.
    void stepped(int value);

private:
    void step(int direction);

    int m_value = 30;
    QLabel* m_label;
    QToolButton* m_up;
    QToolButton* m_down;
};

// The content of the tab "Sauvegardes": the two settings of the automatic copies, the count and
// size of the copies kept, the recovery sheet and the folder of copies.
class BackupSettings : public QWidget {
    Q_OBJECT
public:
    BackupSettings(QSettings* store, QWidget* parent = nullptr);
    ~BackupSettings() override;

    // Recounts the copies of every project; runs when the tab is shown and after the recovery
    // sheet is closed.
    void refresh();
    int count() const { return m_count; }
    qint64 size() const { return m_size; }
    static QString summaryText(int count, qint64 size);

    // Where a copy brought back from the recovery sheet is opened.
    void setOpener(RecoveryWindow::Opener open) { m_open = std::move(open); }
    // Opens a folder in the file browser; tests replace it.
    void setFolderOpener(std::function<void(const QString&)> open) { m_openFolder = std::move(open); }

    QCheckBox* enabledBox() const { return m_enabled; }
    KeepStepper* stepper() const { return m_keep; }
    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* recoverButton() const { return m_recover; }
    QPushButton* folderButton() const { return m_folder; }
    RecoveryWindow* recoverySheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reload();
    void showRecovery();

    QSettings* m_store;
    int m_count = 0;
    qint64 m_size = 0;
    RecoveryWindow::Opener m_open;
    std::function<void(const QString&)> m_openFolder;
    QPointer<RecoveryWindow> m_sheet;
    QCheckBox* m_enabled;
    KeepStepper* m_keep;
    QLabel* m_summary;
    QPushButton* m_recover;
    QPushButton* m_folder;
};

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // On the process-wide settings.
    explicit SettingsWindow(QWidget* parent = nullptr);
    SettingsWindow(AppSettings& settings, QWidget* parent = nullptr);

    // The percentage shown beside the text-size slider: the scale × 100, rounded, and " %".
    static QString percentText(double scale);

    // Where a copy brought back from the recovery sheet is opened.
    void setOpener(RecoveryWindow::Opener open);
    // Asks for a logo file; tests replace the file dialog.
    void setLogoChooser(std::function<void(AppSettings::LogoSlot)> choose) {
        m_chooseLogo = std::move(choose);
    }

    QTabWidget* tabs() const { return m_tabs; }
    BackupSettings* backups() const { return m_backups; }
    QComboBox* appearanceBox() const { return m_appearance; }
    QToolButton* accentButton() const { return m_accent; }
    QColorDialog* accentDialog() const { return m_accentDialog; }
    QSlider* scaleSlider() const { return m_scale; }
    QLabel* scaleLabel() const { return m_scaleText; }
    QCheckBox* contrastBox() const { return m_contrast; }
    QCheckBox* lightExportsBox() const { return m_lightExports; }
    QLineEdit* companyField() const { return m_company; }
    QCheckBox* clientLogoBox() const { return m_useClient; }
    QCheckBox* companyLogoBox() const { return m_useCompany; }
    QCheckBox* caseLogoBox() const { return m_useCase; }
    LogoRow* logoRow(AppSettings::LogoSlot slot) const;
    QLabel* caseNote() const { return m_caseNote; }

    static constexpr int kWidth = 520;
    static constexpr int kHeight = 600;

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintTabIcons();
    void paintPanels();
    bool m_painting = false;
    QWidget* buildGeneral();
    QWidget* buildIdentity();
    void reload();
    void openAccentDialog();

    AppSettings& m_settings;
    bool m_reloading = false;
    std::function<void(AppSettings::LogoSlot)> m_chooseLogo;

    QTabWidget* m_tabs;
    BackupSettings* m_backups;
    QComboBox* m_appearance = nullptr;
    QToolButton* m_accent = nullptr;
    QPointer<QColorDialog> m_accentDialog;
    QSlider* m_scale = nullptr;
    QLabel* m_scaleText = nullptr;
    QCheckBox* m_contrast = nullptr;
    QCheckBox* m_lightExports = nullptr;
    QLineEdit* m_company = nullptr;
    QCheckBox* m_useClient = nullptr;
    QCheckBox* m_useCompany = nullptr;
    QCheckBox* m_useCase = nullptr;
    LogoRow* m_logos[3] = {};
    QLabel* m_caseNote = nullptr;
};

} // namespace zr
