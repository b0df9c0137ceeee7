#pragma once

// The photo bank's commands as the library panel offers them: a panel to choose what, the bulk
// work of PhotoStore, then one alert. The panels and alerts go through `PhotoCommands::Dialogs`, so
// that tests (and the command-line modes, which call the store directly) need no real panel.

#include "model/model.h"
#include "photos/photostore.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace zr::PhotoCommands {

struct Alert {
    QString message;
    QString informative;
    QStringList buttons; // empty: one default button
};

struct Dialogs {
    // A folder, or nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& message)> chooseFolder;
    // A zip file to open, or nothing.
    std::function<std::optional<QString>(QWidget* parent, const QString& message)> openZip;
    // A zip file to write, or nothing.
    std::function<std::optional<QString>(QWidget* parent, const QString& proposedName)> saveZip;
    // Shows the alert and waits; the index of the button pressed (0 for a one-button alert), or -1.
    std::function<int(QWidget* parent, const Alert& alert)> show;
    // Runs `work` off the window's thread behind a progress bar titled `label` with a cancel button,
    // and returns when it is done; the window's events go on meanwhile. Without one, `work` runs here.
    // The bar shows the share of the steps done, or with `count` the steps as "n / N" (pictures).
    using Work = std::function<void(const PhotoArchive::Progress& progress)>;
    enum class Bar { share, count };
    std::function<void(QWidget* parent, const QString& label, Bar bar, const Work& work)> runWithProgress;
};

// The panels and alerts in use: the platform's by default.
Dialogs& dialogs();
Dialogs platformDialogs();

// "0 photo importée", "12 photos importées".
QString countText(int count, const QString& participle);
// The alert after a folder import; a cancelled one says how many pictures were left.
Alert folderImportAlert(const PhotoStore::FolderImport& result);
// The alert after an archive export ("L'export a échoué" on failure).
Alert archiveExportAlert(int count, bool ok);
// The question before an archive import, and the alert after it.
Alert archiveQuestion();
Alert archiveImportAlert(const std::optional<PhotoStore::ArchiveImport>& result);
// The question before a clean-up, the alert when there is nothing to do, and the alert after it.
Alert tidyQuestion(const PhotoStore::Tidy& dryRun);
Alert nothingToTidyAlert();
Alert tidyDoneAlert(const PhotoStore::Tidy& result, const QString& backupPath);

// The commands. Each returns when its alert is closed.
void importFolder(PhotoStore& store, const QList<DeviceSpec>& models, QWidget* parent = nullptr);
void exportArchive(PhotoStore& store, QWidget* parent = nullptr);
void importArchive(PhotoStore& store, QWidget* parent = nullptr);
void tidyWithPrompt(PhotoStore& store, QWidget* parent = nullptr);

} // namespace zr::PhotoCommands
