/*
 * Gives each test a fresh document controller and a temporary folder, with the controller's
 * dialogs replaced by lambdas over the fixture's fields. A test sets the answers before it
 * triggers an action, then reads what was recorded. The support folder is removed before and after
 * each test, so files left there do not reach the next one.
 */
#pragma once

// A controller whose questions are answered by the test and whose messages are recorded.

#include "app/app.h"
#include "shell/documentcontroller.h"
#include "shell/documentwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// GoogleTest finds this through argument-dependent lookup, QString being a global type, and so
// prints readable text when a comparison fails.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Filled by position in answer(), so the order of the fields matters.
struct Alert {
    QString title;
    QString text;
    QString detail;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir(zr::supportFolderPath()).removeRecursively();
        m_controller = std::make_unique<zr::DocumentController>();
        m_controller->clearRecentFiles();
        answer(m_controller->prompts());
    }
    void TearDown() override {
        // The controller goes first; the deletions still queued are then sent by hand, as no event
        // loop runs here to deliver them.
        m_controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(zr::supportFolderPath()).removeRecursively();
    }

    // Puts the test's answers in place of the dialogs.
    void answer(zr::Prompts& p) {
        p.alert = [this](QWidget*, const QString& title, const QString& text, const QString& detail) {
            alerts.append({title, text, detail});
        };
        p.askToSave = [this](QWidget*, const QString& name) {
            asked.append(name);
            return choice;
        };
        p.openPath = [this](QWidget*) { return openAnswer; };
        p.savePath = [this](QWidget*, const QString& suggested) {
            suggestions.append(suggested);
            return saveAnswer;
        };
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        // EXPECT and not ASSERT, which returns no value and cannot compile in a function returning
        // QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lets closed windows go.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<zr::DocumentController> m_controller;
    QList<Alert> alerts;
    QStringList asked;
    QStringList suggestions;
    zr::SaveChoice choice = zr::SaveChoice::cancel;
    QString openAnswer;
    QString saveAnswer;
};
