/*
 * Carries the photo bank's bulk jobs (folder import, archive export and import, clean-up) from the
 * first question to the closing alert. A command asks through the shared `dialogs()` table, hands
 * the job to PhotoStore or PhotoArchive, then turns the result into an Alert with one of the text
 * builders, which open no window themselves. The two imports run in two halves: the file work,
 * which may sit on a worker thread, then a finishing call on the store from the calling thread.
 * Answers come back as button indexes, so the order of a question's buttons is part of the logic.
 */
#include "photos/photocommands.h"

#include "app/windowplace.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <limits>
#include <thread>

namespace zr::PhotoCommands {

namespace {

// The least width of the photo alerts: their lists of file names wrap in lines of a usual length.
constexpr int kAlertWidth = 440;

// French counts 0 and 1 as singular, so the "s" starts at 2.
QString plural(int count) {
    return count >= 2 ? QStringLiteral("s") : QString();
}

// Qt's file dialogs return an empty path when cancelled; here it becomes nullopt, which the
// commands test before they do anything.
std::optional<QString> nonEmpty(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path;
}

} // namespace

Dialogs platformDialogs() {
    Dialogs d;
    d.chooseFolder = [](QWidget* parent, const QString& message) {
        return nonEmpty(QFileDialog::getExistingDirectory(parent, message));
    };
    d.openZip = [](QWidget* parent, const QString& message) {
        return nonEmpty(QFileDialog::getOpenFileName(parent, message, QString(),
                                                     QStringLiteral("Archives zip (*.zip)")));
    };
    d.saveZip = [](QWidget* parent, const QString& proposed) {
        QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Exporter les photos"),
                                                    QDir::home().filePath(proposed),
                                                    QStringLiteral("Archives zip (*.zip)"));
        // The suffix goes only on a real path: a cancelled dialog's empty one would otherwise
        // become ".zip" and pass for a choice. The test ignores case, so "photos.ZIP" stays as it
        // is and "photos" becomes "photos.zip".
        if (!path.isEmpty() && !path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            path += QStringLiteral(".zip");
        return nonEmpty(path);
    };
    d.show = [](QWidget* parent, const Alert& alert) {
        QMessageBox box(alert.buttons.isEmpty() ? QMessageBox::Information : QMessageBox::Question,
                        QStringLiteral("Zelvar - Rack"), alert.message, QMessageBox::NoButton,
                        parent ? parent->window() : nullptr);
        box.setObjectName(QStringLiteral("photoAlert"));
        box.setInformativeText(alert.informative);
        // A list of file names reads in lines of a usual length, not in a narrow column.
        keepTitleWhole(&box, kAlertWidth);
        // Kept in the alert's own order, since the platform may lay the buttons out differently;
        // the index returned below refers to this list.
        QList<QPushButton*> buttons;
        if (alert.buttons.isEmpty()) {
            buttons.append(box.addButton(QMessageBox::Ok));
        } else {
            for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
                // The last button is the one that declines: it takes the reject role and answers
                // Escape, so closing a three-button question returns 2.
                const bool last = i == alert.buttons.size() - 1;
                buttons.append(box.addButton(alert.buttons[i], last ? QMessageBox::RejectRole
                                                                    : QMessageBox::AcceptRole));
            }
            box.setDefaultButton(buttons.front());
            box.setEscapeButton(buttons.back());
        }
        box.exec();
        // With no clicked button the cast gives null, which is not in the list, and indexOf
        // returns -1.
        return int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    };
    // The work runs on its own thread while a local event loop serves the window; a 50 ms timer
    // carries the figures from the atomics to the bar and ends the loop. The lambdas hold
    // references to locals of this function, and the join before the return is what keeps those
    // valid for the worker.
    d.runWithProgress = [](QWidget* parent, const QString& label, Dialogs::Bar bar, const Dialogs::Work& work) {
        QProgressDialog progress(label, QStringLiteral("Annuler"), 0, 1000, parent ? parent->window() : nullptr);
        progress.setObjectName(QStringLiteral("photoProgress"));
        const bool counted = bar == Dialogs::Bar::count;
        if (counted) {
            // Busy until the work says how many steps there are, then "n / N".
            auto* counter = new QProgressBar(&progress);
            counter->setFormat(QStringLiteral("%v / %m"));
            progress.setBar(counter);
            progress.setRange(0, 0);
        }
        progress.setWindowTitle(QStringLiteral("Zelvar - Rack"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(300);
        // Without these two, the dialog would reset and hide on reaching its maximum, which in
        // count mode can happen while the work is still finishing its last step.
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        progress.setValue(0);
        std::atomic<bool> cancel{false};
        std::atomic<qint64> done{0};
        // In count mode 0 keeps the range at 0 to 0, the busy look; in share mode 1 gives the
        // division a usable divisor before the first report.
        std::atomic<qint64> total{counted ? 0 : 1};
        std::atomic<bool> finished{false};
        QEventLoop loop;
        // The worker only writes the figures; the bar reads them here, on the window's thread.
        QTimer tick;
        tick.setInterval(50);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (counted) {
                // The work reports 64-bit figures but the bar takes int, hence the clamp. The
                // range is set again only when the total has changed.
                const int all = int(std::clamp<qint64>(total.load(), 0, std::numeric_limits<int>::max()));
                if (progress.maximum() != all) progress.setRange(0, all);
                // The two figures are separate atomics, so a tick may read a new `done` beside an
                // old total; the clamp keeps the value inside the range.
                progress.setValue(int(std::clamp<qint64>(done.load(), 0, all)));
            } else {
                const qint64 all = std::max<qint64>(1, total.load());
                // The share in thousandths: 30 steps of 120 give 250. The cap at 999 keeps the bar
                // short of full until the work has returned.
                progress.setValue(int(std::clamp<qint64>(done.load() * 1000 / all, 0, 999)));
            }
            // The loop is left from a tick and not from the worker: ticks arrive only once the
            // loop runs, so work that ends before exec() is still noticed.
            if (finished.load()) loop.quit();
        });
        // Cancelling only raises the flag that the work may poll. The loop goes on until the work
        // returns, so its result is complete when the caller reads it.
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
            cancel = true;
            progress.setLabelText(QStringLiteral("Annulation…"));
        });
        PhotoArchive::Progress report;
        report.cancel = &cancel;
        report.report = [&](qint64 n, qint64 all) {
            done = n;
            total = all;
        };
        std::thread worker([&] {
            work(report);
            finished = true;
        });
        tick.start();
        loop.exec();
        worker.join();
    };
    return d;
}

// Built on the first call and handed out by reference: a function replaced here serves every later
// command until it is set again.
Dialogs& dialogs() {
    static Dialogs current = platformDialogs();
    return current;
}

// The participle is passed in the feminine singular; its plural is formed here by adding an "s",
// as for the noun.
QString countText(int count, const QString& participle) {
    return QString::number(count) + QStringLiteral(" photo") + plural(count) + QLatin1Char(' ') + participle +
           plural(count);
}

// The message gives the number imported. Each further line is added only when it has something to
// tell, so an import without remarks has an empty informative text.
Alert folderImportAlert(const PhotoStore::FolderImport& result) {
    Alert alert;
    alert.message = countText(result.done, QStringLiteral("importée"));
    QStringList lines;
    if (result.cancelled)
        lines.append(QStringLiteral("Import annulé : ") + QString::number(result.left) + QStringLiteral(" image") +
                     plural(result.left) + QStringLiteral(" du dossier non importée") + plural(result.left) +
                     QStringLiteral("."));
    if (!result.missed.isEmpty()) {
        // At most 15 names are listed: with 20 missed files, 15 are shown and the ellipsis stands
        // for the other 5. The unwritten files below follow the same limit.
        QString missed = QStringLiteral("Non reconnues : ") + result.missed.mid(0, 15).join(QStringLiteral(", "));
        if (result.missed.size() >= 16) missed += QStringLiteral("…");
        lines.append(missed);
    }
    if (!result.unwritten.isEmpty()) {
        QString unwritten = QStringLiteral("Non écrites : ") + result.unwritten.mid(0, 15).join(QStringLiteral(", "));
        if (result.unwritten.size() >= 16) unwritten += QStringLiteral("…");
        lines.append(unwritten);
    }
    if (!result.writeFailure.isEmpty()) lines.append(result.writeFailure);
    alert.informative = lines.join(QLatin1Char('\n'));
    return alert;
}

Alert archiveExportAlert(int count, bool ok) {
    Alert alert;
    alert.message = ok ? countText(count, QStringLiteral("exportée")) : QStringLiteral("L'export a échoué");
    return alert;
}

// importArchive reads the button order: 0 keeps the present photos, 1 replaces them, and any other
// answer stops the import.
Alert archiveQuestion() {
    return {QStringLiteral("Si une photo existe déjà ?"),
            QStringLiteral("Garder vos photos actuelles et n'ajouter que les nouvelles, ou les remplacer par "
                           "celles de l'archive."),
            {QStringLiteral("Garder les miennes"), QStringLiteral("Remplacer"), QStringLiteral("Annuler")}};
}

// No result at all means an unreadable archive without details. A failure takes its title from the
// first flag that holds, cancellation before the others, with the store's own text beneath.
// Otherwise the counts are given, and kept or refused photos get a line only when there are some.
Alert archiveImportAlert(const std::optional<PhotoStore::ArchiveImport>& result) {
    Alert alert;
    if (!result) {
        alert.message = QStringLiteral("Archive illisible");
        return alert;
    }
    if (result->failure) {
        alert.message = result->cancelled    ? QStringLiteral("Import annulé")
                        : result->unreadable ? QStringLiteral("Archive illisible")
                        : result->tooLarge   ? QStringLiteral("Archive refusée")
                                             : QStringLiteral("L'import a échoué");
        alert.informative = *result->failure;
        return alert;
    }
    alert.message = countText(result->added, QStringLiteral("ajoutée"));
    QStringList lines;
    if (result->kept > 0) {
        const QString s = result->kept == 1 ? QString() : QStringLiteral("s");
        lines.append(QString::number(result->kept) + QStringLiteral(" déjà présente") + s +
                     QStringLiteral(" (conservée") + s + QStringLiteral(")."));
    }
    if (!result->refused.isEmpty()) {
        const int n = int(result->refused.size());
        QString refused = QString::number(n) + QStringLiteral(" fichier") + plural(n) + QStringLiteral(" refusé") +
                          plural(n) + QStringLiteral(" : ") + result->refused.mid(0, 15).join(QStringLiteral(" ; "));
        // The ellipsis marks a list cut at 15 entries, the full stop a complete one.
        refused += n >= 16 ? QStringLiteral("…") : QStringLiteral(".");
        lines.append(refused);
    }
    alert.informative = lines.join(QLatin1Char('\n'));
    return alert;
}

// The figures come from a dry run. Button 0 is the only answer that tidyWithPrompt takes as a yes.
Alert tidyQuestion(const PhotoStore::Tidy& dryRun) {
    const int n = int(dryRun.names.size());
    return {QStringLiteral("Nettoyer ") + QString::number(n) + QStringLiteral(" photo") + plural(n) +
                QStringLiteral(" ?"),
            QString::number(dryRun.whiteBackgrounds) +
                QStringLiteral(" fond(s) blanc(s) à rendre transparent(s), ") + QString::number(dryRun.trimmed) +
                QStringLiteral(" à rogner. Une sauvegarde zip de la banque est faite avant, à côté des photos."),
            {QStringLiteral("Nettoyer"), QStringLiteral("Annuler")}};
}

Alert nothingToTidyAlert() {
    return {QStringLiteral("Rien à nettoyer"), QStringLiteral("Aucun fond blanc ni marge inutile détecté."), {}};
}

Alert tidyDoneAlert(const PhotoStore::Tidy& result, const QString& backupPath) {
    Alert alert;
    // A failed backup is told alone, before any count or backup path is read.
    if (result.backupFailed) {
        alert.message = QStringLiteral("La sauvegarde a échoué : aucune photo n'a été modifiée.");
        return alert;
    }
    alert.message = countText(int(result.names.size()), QStringLiteral("nettoyée"));
    const QFileInfo backup(backupPath);
    alert.informative = QStringLiteral("Sauvegarde : ") + backup.fileName() +
                        QStringLiteral(" dans le dossier de données de Zelvar - Rack (") +
                        QDir::toNativeSeparators(backup.absolutePath()) + QStringLiteral(").");
    return alert;
}

void importFolder(PhotoStore& store, const QList<DeviceSpec>& models, QWidget* parent) {
    const std::optional<QString> folder = dialogs().chooseFolder(
        parent, QStringLiteral("Dossier de photos nommées comme le matériel (ajoutez « arriere » pour la face "
                               "arrière)"));
    if (!folder) return;
    // The pictures are read, encoded and written off the window's thread, which only shows the
    // progress; the store itself is told on this thread at the end, cancelled or not.
    const QString bank = store.folder();
    // The event loop runs during the import, so the caller's list could change meanwhile; the
    // worker reads this copy, which costs little because QList shares its data until written.
    const QList<DeviceSpec> list = models;
    PhotoStore::FolderImport result;
    // `result` is filled through a reference, possibly on the worker, and read only after the run
    // has returned, so it needs no lock.
    const Dialogs::Work work = [&](const PhotoArchive::Progress& progress) {
        result = PhotoStore::writeFolderImport(*folder, bank, list, progress);
    };
    // An emptied `runWithProgress` makes the work run right here, with a default Progress.
    if (dialogs().runWithProgress)
        dialogs().runWithProgress(parent, QStringLiteral("Import des photos du dossier…"), Dialogs::Bar::count, work);
    else
        work({});
    store.finishFolderImport(result);
    dialogs().show(parent, folderImportAlert(result));
}

void exportArchive(PhotoStore& store, QWidget* parent) {
    const std::optional<QString> destination =
        dialogs().saveZip(parent, QStringLiteral("Photos produits Zelvar Rack.zip"));
    if (!destination) return;
    const int count = store.count();
    // The returned optional holds a value on failure; an empty one means the archive was written.
    const bool ok = !store.exportArchive(*destination).has_value();
    dialogs().show(parent, archiveExportAlert(count, ok));
}

void importArchive(PhotoStore& store, QWidget* parent) {
    const std::optional<QString> archive =
        dialogs().openZip(parent, QStringLiteral("Archive de photos exportée depuis Zelvar Rack"));
    if (!archive) return;
    const int answer = dialogs().show(parent, archiveQuestion());
    // Annuler (2) and a box closed without a button (-1) both stop here, before the archive is
    // opened.
    if (answer != 0 && answer != 1) return;
    // Every photo of the archive is read and decoded before anything is written: off the window's
    // thread, which only shows the progress; the store itself is told on this thread at the end.
    const QString folder = store.folder();
    const bool replace = answer == 1;
    PhotoArchive::Outcome outcome;
    const Dialogs::Work work = [&](const PhotoArchive::Progress& progress) {
        outcome = PhotoArchive::import(*archive, folder, replace, progress);
    };
    if (dialogs().runWithProgress)
        dialogs().runWithProgress(parent, QStringLiteral("Import des photos de l'archive…"), Dialogs::Bar::share,
                                  work);
    else
        work({});
    dialogs().show(parent, archiveImportAlert(store.finishArchiveImport(outcome)));
}

// A dry run comes first, to find what would change and give the question its figures; the real run
// follows only on a yes.
void tidyWithPrompt(PhotoStore& store, QWidget* parent) {
    const PhotoStore::Tidy dry = store.tidy(true);
    if (dry.names.isEmpty()) {
        dialogs().show(parent, nothingToTidyAlert());
        return;
    }
    if (dialogs().show(parent, tidyQuestion(dry)) != 0) return;
    // The path is taken once, so the alert names the very file that the clean-up was given.
    const QString backup = store.tidyBackupPath();
    dialogs().show(parent, tidyDoneAlert(store.tidy(false, backup), backup));
}

} // namespace zr::PhotoCommands
