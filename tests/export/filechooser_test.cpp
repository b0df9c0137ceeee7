/*
 * Exercises the save path request and two helpers that shape file names, without opening a window.
 * A FakeGuard holds a callback that receives the SaveRequest and supplies the answer, so a test
 * sees both what the caller gets back and what the dialog would have been given. The helpers are
 * run over tables of cases, with some results tried on a real disk. The last test joins the two
 * halves: the request that reaches the fake already carries the fitted name.
 */
#include "export/filechooser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

using namespace zr;

TEST(FileChooser, TheFakeAnswersInsteadOfTheDialog) {
    std::vector<SaveRequest> asked;
    // The callback writes to `asked` by reference, so the vector is declared before the guard and
    // outlives it.
    FileChooser::FakeGuard fake([&](const SaveRequest& request) {
        asked.push_back(request);
        return QStringLiteral("/tmp/x.pdf");
    });
    const SaveRequest request{QStringLiteral("Racks vidéo.pdf"), QStringLiteral("Documents PDF (*.pdf)"),
                              QStringLiteral("pdf")};
    EXPECT_EQ(FileChooser::askSavePath(nullptr, request), QStringLiteral("/tmp/x.pdf"));
    // Stops the test here if the callback did not run exactly once, since the lines below index
    // the first request.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].suggestedName, request.suggestedName);
    EXPECT_EQ(asked[0].filterName, request.filterName);
    EXPECT_EQ(asked[0].suffix, request.suffix);
}

// Slashes turn into hyphens and control characters into spaces, one for one, so "1/2 / p" gives
// "1-2 - p". A name that is empty or nothing but blanks falls back to "Rack".
TEST(FileChooser, SafeFileStem) {
    struct Case {
        const char* name;
        QString in;
        QString expected;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("Régie FOH"), QStringLiteral("Régie FOH")},
        {"slashes", QStringLiteral("Cam 1/2 / plateau"), QStringLiteral("Cam 1-2 - plateau")},
        {"control characters", QStringLiteral("a\nb\tc\rd"), QStringLiteral("a b c d")},
        {"empty", QString(), QStringLiteral("Rack")},
        {"spaces only", QStringLiteral("  \n "), QStringLiteral("Rack")},
        {"dots stay", QStringLiteral(".."), QStringLiteral("..")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileChooser::safeFileStem(c.in), c.expected);
    }
}

// A proposed name past 255 bytes greyed out the dialog's "Enregistrer" without a word: it is cut to
// what the file system takes, between whole characters, its suffix kept, and a file of that name
// can be written.
TEST(FileChooser, ProposedNamesFitTheFileSystem) {
    // In UTF-16 it is 8 units (three surrogate pairs and two joiners), which is what QString sizes
    // count, so a cut by units could fall inside it.
    const QString family = QString::fromUtf8("👨‍👩‍👧"); // one character of 18 bytes
    struct Case {
        const char* name;
        QString in;
        bool cut;
    };
    // The limit is in UTF-8 bytes, not characters: 251 letters and ".pdf" make 255 and stay, one
    // letter more is cut, and 200 "é" already take 400 bytes.
    const Case cases[] = {
        {"short", QStringLiteral("Racks vidéo.pdf"), false},
        {"exactly 255 bytes", QString(251, QLatin1Char('a')) + QStringLiteral(".pdf"), false},
        {"256 bytes", QString(252, QLatin1Char('a')) + QStringLiteral(".pdf"), true},
        {"accents", QString(200, QChar(0xE9)) + QStringLiteral(" — Synoptique.pdf"), true},
        {"emoji sequences", family.repeated(30) + QStringLiteral(".png"), true},
        {"a letter with its combining accent", QStringLiteral("e\u0301").repeated(150) + QStringLiteral(".usdz"),
         true},
        {"no suffix", QString(400, QLatin1Char('b')), true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fitted = FileChooser::fitFileName(c.in);
        EXPECT_LE(fitted.toUtf8().size(), 255);
        if (!c.cut) {
            EXPECT_EQ(fitted, c.in);
            continue;
        }
        // Without a dot lastIndexOf gives -1 and the suffix is empty, so the fitted name has to
        // end with the ellipsis itself.
        const qsizetype dot = c.in.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot > 0 ? c.in.mid(dot) : QString();
        EXPECT_TRUE(fitted.endsWith(QStringLiteral("…") + suffix)) << fitted.toStdString();
        // The slack of 20 bytes covers the largest character used here: one of 18 bytes that no
        // longer fits can leave up to 17 unused.
        EXPECT_GT(fitted.toUtf8().size(), 255 - 20) << "cut no more than needed";
        // Only whole characters are kept: the part kept is a start of the name, cut at a boundary.
        const QString kept = fitted.left(fitted.size() - suffix.size() - 1);
        EXPECT_TRUE(c.in.startsWith(kept));
        // Boundaries are looked for in the full name, because the end of the kept part taken alone
        // would count as a boundary wherever it was cut.
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, c.in);
        boundaries.setPosition(kept.size());
        EXPECT_TRUE(boundaries.isAtBoundary());
        QFile file(dir.filePath(fitted));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        // Shows that the limit is real on this disk; if the long name could be written, opening
        // the fitted one would prove nothing.
        QFile original(dir.filePath(c.in));
        EXPECT_FALSE(original.open(QIODevice::WriteOnly)) << "the fixture must be too long for the disk";
    }

    // The save dialog is given the fitted name.
    std::vector<SaveRequest> asked;
    FileChooser::FakeGuard fake([&](const SaveRequest& request) {
        asked.push_back(request);
        return QString();
    });
    FileChooser::askSavePath(nullptr, {QString(300, QLatin1Char('r')) + QStringLiteral(".pdf"),
                                       QStringLiteral("Documents PDF (*.pdf)"), QStringLiteral("pdf")});
    ASSERT_EQ(asked.size(), 1u);
    // 255 bytes less 4 for ".pdf" and 3 for the ellipsis leave 248 letters of one byte.
    EXPECT_EQ(asked[0].suggestedName, QString(248, QLatin1Char('r')) + QStringLiteral("….pdf"));
}
