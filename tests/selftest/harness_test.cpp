/*
 * Checks the harness that the self-test series print and draw through. Verdicts and complaints
 * leave by two replaceable sinks, which Lines captures, while failures are added to one count for
 * the whole process. Pictures are written as PNG files into a given folder, then loaded again here
 * to check their size and colours.
 */
#include "selftest/harness.h"

#include "library/sample.h"
#include "model/model.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zr;

namespace {

// Collects the lines the harness prints and its complaints, and sets both outputs back at the end.
struct Lines {
    QStringList lines;
    QStringList errors;
    // The sinks hold a pointer to this object, so it must stay in place and alive while the
    // harness prints. The destructor takes them away before the lists are gone.
    Lines() {
        SelfTest::setSink([this](const QByteArray& line) { lines << QString::fromUtf8(line); });
        SelfTest::setErrorSink([this](const QByteArray& line) { errors << QString::fromUtf8(line); });
    }
    ~Lines() {
        SelfTest::setSink({});
        SelfTest::setErrorSink({});
    }
};

} // namespace

TEST(SelfTestHarness, ACheckPrintsItsVerdictAndCountsOnlyFailures) {
    Lines out;
    // The count is shared with the other tests of the process, so only its change is compared,
    // never its value.
    const int before = SelfTest::failures();
    SelfTest::check(true, QStringLiteral("câblage auto idempotent"));
    EXPECT_EQ(SelfTest::failures(), before);
    SelfTest::check(false, QStringLiteral("rien à signaler"));
    EXPECT_EQ(SelfTest::failures(), before + 1);
    EXPECT_EQ(out.lines, (QStringList{QStringLiteral("ok  câblage auto idempotent\n"),
                                      QStringLiteral("KO  rien à signaler\n")}));
}

TEST(SelfTestHarness, AShotIsAPngAtOneAndAHalfPixelsPerPointOnThePanelColour) {
    Lines out;
    QTemporaryDir dir;
    SelfTest::shot([](QPainter& p) { p.fillRect(QRectF(10, 10, 20, 20), Qt::red); }, QSizeF(100, 60), dir.path(),
                   QStringLiteral("carre"));
    const QImage image(QDir(dir.path()).filePath(QStringLiteral("carre.png")));
    ASSERT_FALSE(image.isNull());
    // 100×60 points at 1.5 pixels each make 150×90. The red square from 10 to 30 points covers
    // pixels 15 to 45, so (30, 30) is inside it and (140, 80) is outside.
    EXPECT_EQ(image.size(), QSize(150, 90));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(140, 80), QColor(Qt::red));
    EXPECT_TRUE(out.lines.isEmpty()) << out.lines.join(QString()).toStdString();
    EXPECT_TRUE(out.errors.isEmpty()) << out.errors.join(QString()).toStdString();
}

TEST(SelfTestHarness, AShotWithNoPictureSaysSoAndCounts) {
    Lines out;
    QTemporaryDir dir;
    const int before = SelfTest::failures();
    // An empty size leaves nothing to draw on: the failure is counted, named on both outputs, and
    // no file is left behind.
    SelfTest::shot([](QPainter&) {}, QSizeF(0, 0), dir.path(), QStringLiteral("vide"));
    EXPECT_EQ(SelfTest::failures(), before + 1);
    EXPECT_EQ(out.lines, QStringList{QStringLiteral("KO  capture vide\n")});
    EXPECT_EQ(out.errors, QStringList{QStringLiteral("Image « vide.png » non faite : la vue n'a pas de taille.\n")});
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("vide.png"))));
}

TEST(SelfTestHarness, AWidgetShotTakesTheSizeItAsksFor) {
    Lines out;
    QTemporaryDir dir;
    QLabel label(QStringLiteral("Électricité"));
    SelfTest::shot(&label, dir.path(), QStringLiteral("etiquette"));
    const QImage image(QDir(dir.path()).filePath(QStringLiteral("etiquette.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), qRound(label.sizeHint().width() * 1.5));
}

TEST(SelfTestHarness, AWindowPictureIsTheWholeEditorAndSavesNothing) {
    Lines out;
    QTemporaryDir dir;
    const Project project = Sample::project();
    SelfTest::window(project, Tab::front, SideTab::library, dir.path(), QStringLiteral("fenetre"));
    const QImage image(QDir(dir.path()).filePath(QStringLiteral("fenetre.png")));
    ASSERT_FALSE(image.isNull());
    // Dividing by the image's own pixel ratio compares the window's size in points.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(1500, 940));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("fenetre.png")});
    // The dark appearance: the window's corner is dark.
    EXPECT_LT(image.pixelColor(5, image.height() - 5).lightness(), 100);
    // The temporary folder goes away with the test, so a copy is kept for a person to look at.
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    image.save(QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("selftest-fenetre.png")));
}
