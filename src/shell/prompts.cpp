/*
 * Supplies the real dialogs behind the set of callbacks that the windows use, together with the
 * folder the file dialogs start in. The dialogs block until answered and report a cancelled choice
 * as an empty path or as SaveChoice::cancel. The start folder is held in one static string for the
 * length of the process, written by rememberFolder() and read by startFolder().
 */
#include "shell/prompts.h"

#include "app/windowplace.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

namespace zr {

namespace {

const QString kFilter = QStringLiteral("Projets Zelvar - Rack (*.zlrack)");

void showAlert(QWidget* parent, const QString& title, const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    box.setInformativeText(detail);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    keepTitleWhole(&box);
    box.exec();
}

SaveChoice askSave(QWidget* parent, const QString& name) {
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Modifications non enregistrées"),
        QStringLiteral("Voulez-vous enregistrer les modifications apportées à « %1 » ?").arg(name),
        QMessageBox::NoButton, parent);
    box.setInformativeText(
        QStringLiteral("Si vous ne les enregistrez pas, vos modifications seront perdues."));
    QPushButton* save = box.addButton(QStringLiteral("Enregistrer"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Ne pas enregistrer"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Escape, or closing the box, then counts as the cancel button, so neither saves nor discards.
    box.setEscapeButton(cancel);
    keepTitleWhole(&box);
    box.exec();
    if (box.clickedButton() == save) return SaveChoice::save;
    if (box.clickedButton() == discard) return SaveChoice::discard;
    return SaveChoice::cancel;
}

// Returns a reference, so rememberFolder() assigns through it.
QString& lastFolder() {
    static QString folder;
    return folder;
}

QString askOpenPath(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Ouvrir un projet"), Prompts::startFolder(),
                                        kFilter);
}

QString askSavePath(QWidget* parent, const QString& suggested) {
    // A dialog object rather than the static call, because the default suffix is set on the
    // object: typing "plateau" returns "plateau.zlrack".
    QFileDialog dialog(parent, QStringLiteral("Enregistrer le projet"), suggested, kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("zlrack"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

bool openWithDesktop(const QString& path) {
    // fromLocalFile() escapes characters such as # that would otherwise be read as parts of a URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

Prompts Prompts::dialogs() {
    return Prompts{showAlert, askSave, askOpenPath, askSavePath, openWithDesktop};
}

QString Prompts::startFolder() {
    // Checked at each call, since the remembered folder may have been removed or unmounted
    // meanwhile.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

void Prompts::rememberFolder(const QString& filePath) {
    if (filePath.isEmpty()) return;
    // For "/a/b/c.zlrack" this keeps "/a/b"; the file itself need not exist.
    lastFolder() = QFileInfo(filePath).absolutePath();
}

} // namespace zr
