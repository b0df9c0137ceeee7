/*
 * Checks where the manual is looked for from a given program folder, and what message comes back
 * when it cannot be opened. Each test builds a small folder tree in the fixture's temporary folder
 * and passes the program folder in, so the outcome does not depend on where the test binary lies.
 */
#include "shell/notice.h"

#include "shell_fixture.h"

namespace {

using NoticeTest = ShellTest;

TEST_F(NoticeTest, TheManualIsFoundBesideTheProgramOrInItsShareFolder) {
    const QString build = path(QStringLiteral("build"));
    const QString bin = path(QStringLiteral("prefix/bin"));
    QDir().mkpath(build);
    QDir().mkpath(bin);
    EXPECT_TRUE(zr::noticePath(build).isEmpty());
    EXPECT_TRUE(zr::noticePath(bin).isEmpty());

    write(QStringLiteral("build/Notice.pdf"), "%PDF");
    EXPECT_EQ(zr::noticePath(build), path(QStringLiteral("build/Notice.pdf")));
    // write() creates only the file, so its folder has to be made first.
    QDir().mkpath(path(QStringLiteral("prefix/share/zelvar-rack")));
    write(QStringLiteral("prefix/share/zelvar-rack/Notice.pdf"), "%PDF");
    EXPECT_EQ(zr::noticePath(bin), path(QStringLiteral("prefix/share/zelvar-rack/Notice.pdf")));
    // A folder of that name is no manual.
    QDir().mkpath(path(QStringLiteral("other/Notice.pdf")));
    EXPECT_TRUE(zr::noticePath(path(QStringLiteral("other"))).isEmpty());
}

// With no program to open it, the manual's place is given; a missing manual is said so.
TEST_F(NoticeTest, AManualNoProgramOpensIsNamedByItsPath) {
    const QString build = path(QStringLiteral("build"));
    QDir().mkpath(build);
    QStringList opened;
    // Makes an opener that records the file it is given and returns a fixed result. That result is
    // captured by copy because the inner lambda outlives the call to opens().
    const auto opens = [&](bool result) {
        return [&opened, result](const QString& file) {
            opened.append(file);
            return result;
        };
    };
    const std::optional<QString> missing = zr::openNotice(opens(true), build);
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->startsWith(QStringLiteral("La notice est introuvable"))) << missing->toStdString();
    EXPECT_TRUE(opened.isEmpty());

    write(QStringLiteral("build/Notice.pdf"), "%PDF");
    const QString manual = path(QStringLiteral("build/Notice.pdf"));
    EXPECT_EQ(zr::openNotice(opens(true), build), std::nullopt);
    const std::optional<QString> unopened = zr::openNotice(opens(false), build);
    ASSERT_TRUE(unopened.has_value());
    EXPECT_EQ(*unopened, QStringLiteral("Aucun programme n'a ouvert la notice. Elle se trouve ici : ") +
                             QDir::toNativeSeparators(manual));
    // One entry for the accepted call and one for the refused call; the call without a manual
    // added none.
    EXPECT_EQ(opened, (QStringList{manual, manual}));
    EXPECT_TRUE(zr::openNotice(nullptr, build).has_value());
}

} // namespace
