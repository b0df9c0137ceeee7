/*
 * Drives the recovery window through its real widgets: copies are put on disk with
 * Archives::archive, a window is built over them, and its labels, rows and buttons are found by
 * text or object name, then clicked. Each test starts without a support folder, so the rows depend
 * only on what it saved itself. The callback given to the window receives the path of a copy
 * brought back; tests that never click Ouvrir pass an empty one.
 */
#include "app/recoverywindow.h"

#include "app/app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using zr::Archives;
using zr::RecoveryWindow;

// GoogleTest finds this through the namespace of the argument, and QString lives in the global
// one, so it stays outside the anonymous namespace. Failed comparisons then print readable text.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QUuid kFirst = QUuid::fromString(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
const QUuid kSecond = QUuid::fromString(QStringLiteral("{66666666-7777-4888-8999-000000000000}"));

class RecoveryWindowTest : public ::testing::Test {
protected:
    // Cleared before as well as after, since a run that crashed never reaches TearDown and its
    // copies would add rows.
    void SetUp() override { QDir(zr::supportFolderPath()).removeRecursively(); }
    void TearDown() override { QDir(zr::supportFolderPath()).removeRecursively(); }

    static QStringList labels(const QWidget& w) {
        QStringList texts;
        for (const QLabel* l : w.findChildren<QLabel*>())
            texts.append(l->text());
        return texts;
    }
    // Rows come in child order, which lets a test check the sorting. The name must stay the first
    // label found in each row.
    static QStringList rowNames(const RecoveryWindow& w) {
        QStringList names;
        for (const QWidget* row : w.findChildren<QWidget*>(QStringLiteral("row")))
            names.append(row->findChildren<QLabel*>().first()->text());
        return names;
    }
    // The whole text must match, so a mnemonic "&" added to a button would make this return null.
    static QPushButton* button(const QWidget& w, const QString& text) {
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // A failed ASSERT leaves only this helper; the calling test runs on.
    static void save(const QUuid& id, const QString& name, const QDateTime& when, const QByteArray& bytes) {
        ASSERT_TRUE(Archives::archive(bytes, id, name, 30, when));
    }
    static void grab(QWidget& w, const QString& file) {
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
        w.grab().save(QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(file));
    }
};

TEST_F(RecoveryWindowTest, WithoutCopiesItSaysSoAndShowsNoList) {
    RecoveryWindow w({});
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Sauvegardes automatiques"));
    const QStringList texts = labels(w);
    EXPECT_TRUE(texts.contains(QStringLiteral("Récupérer une sauvegarde automatique")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Aucune copie pour l'instant.")));
    EXPECT_EQ(w.findChild<QScrollArea*>(), nullptr);
    EXPECT_NE(button(w, QStringLiteral("Afficher le dossier")), nullptr);
    EXPECT_NE(button(w, QStringLiteral("Fermer")), nullptr);
    EXPECT_EQ(w.width(), 520);
    EXPECT_GE(w.findChild<QLabel*>(QStringLiteral("empty"))->height(), 120);
    grab(w, QStringLiteral("recovery-empty.png"));
}

TEST_F(RecoveryWindowTest, CopiesOfEveryProjectListNewestFirstAndStayAsOpened) {
    // Copies at 9:30, 10:30 and 11:30 alternate between the two projects: grouping by project
    // would put Régie second, sorting by time puts Plateau there. Both names of kFirst stay, each
    // copy showing the one it was saved under.
    const QDateTime t(QDate(2025, 6, 1), QTime(9, 30));
    save(kFirst, QStringLiteral("Régie"), t, "a");
    save(kSecond, QStringLiteral("Plateau"), t.addSecs(3600), "b");
    save(kFirst, QStringLiteral("Régie finale"), t.addSecs(7200), "c");

    RecoveryWindow w({});
    w.show();
    EXPECT_EQ(rowNames(w), (QStringList{QStringLiteral("Régie finale"), QStringLiteral("Plateau"),
                                        QStringLiteral("Régie")}));
    EXPECT_EQ(w.findChild<QScrollArea*>()->height(), 300);
    EXPECT_TRUE(labels(w).contains(RecoveryWindow::dateText(t)));
    grab(w, QStringLiteral("recovery-list.png"));

    // A save made while the window is open shows only once it is opened again.
    save(kSecond, QStringLiteral("Plateau"), t.addSecs(9000), "d");
    EXPECT_EQ(rowNames(w).size(), 3);
    RecoveryWindow again({});
    EXPECT_EQ(rowNames(again).size(), 4);
}

TEST_F(RecoveryWindowTest, RowTextsAreFrench) {
    EXPECT_EQ(RecoveryWindow::dateText(QDateTime(QDate(2025, 1, 3), QTime(15, 4))),
              QStringLiteral("ven. 3 janv. 2025 à 15:04"));
    struct Case {
        qint64 bytes;
        QString text;
    };
    // French keeps the singular for 0 and 1. Units are decimal: 1500000 / 1000000 gives 1,5, where
    // 1024 * 1024 would give 1,4.
    const Case sizes[] = {{0, QStringLiteral("0 octet")},
                          {1, QStringLiteral("1 octet")},
                          {999, QStringLiteral("999 octets")},
                          {2048, QStringLiteral("2 ko")},
                          {1500000, QStringLiteral("1,5 Mo")}};
    for (const Case& c : sizes)
        EXPECT_EQ(RecoveryWindow::sizeText(c.bytes), c.text) << c.bytes;
}

TEST_F(RecoveryWindowTest, OpenBringsACopyBackAndClosesTheWindow) {
    const QDateTime t(QDate(2025, 6, 1), QTime(9, 30));
    save(kFirst, QStringLiteral("Régie"), t, "project bytes");
    QStringList opened;
    QPointer<RecoveryWindow> w = new RecoveryWindow([&](const QString& path) { opened.append(path); });
    // The window deletes itself on close, so it must be on the heap, and the QPointer turns null
    // once it is gone.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QPushButton* open = button(*w, QStringLiteral("Ouvrir"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    // Closing only posts the deletion, and no event loop runs here to deliver it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    ASSERT_EQ(opened.size(), 1);
    // The callback gets a file in the recovered folder, not the path of the archived copy.
    EXPECT_EQ(QFileInfo(opened.first()).absolutePath(),
              QFileInfo(Archives::recoveredFolder()).absoluteFilePath());
    QFile f(opened.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("project bytes"));
}

TEST_F(RecoveryWindowTest, OpenClosesTheWindowEvenWhenTheCopyIsGone) {
    save(kFirst, QStringLiteral("Régie"), QDateTime::currentDateTime(), "x");
    int calls = 0;
    RecoveryWindow w([&](const QString&) { ++calls; });
    w.show();
    // Removed after the window has read its entries, so the row is still there to click but its
    // file is not.
    QFile::remove(w.entries().first().path);
    QTest::mouseClick(button(w, QStringLiteral("Ouvrir")), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(calls, 0);
}

TEST_F(RecoveryWindowTest, EscapeAndCloseButtonCloseTheWindow) {
    {
        RecoveryWindow w({});
        w.show();
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
    {
        RecoveryWindow w({});
        w.show();
        QTest::mouseClick(button(w, QStringLiteral("Fermer")), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    }
}

TEST_F(RecoveryWindowTest, TheSharedWindowExistsOnceAndListsAfreshAfterClosing) {
    RecoveryWindow* first = RecoveryWindow::showShared({});
    EXPECT_EQ(RecoveryWindow::showShared({}), first);
    EXPECT_TRUE(first->entries().isEmpty());
    save(kFirst, QStringLiteral("Régie"), QDateTime::currentDateTime(), "x");
    // The raw pointer dangles once the deletion is delivered; only the QPointer may be asked
    // afterwards.
    QPointer<RecoveryWindow> gone = first;
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    RecoveryWindow* second = RecoveryWindow::showShared({});
    EXPECT_EQ(second->entries().size(), 1);
    second->close();
    // Delivers the last deletion too, so no shared window outlives the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
