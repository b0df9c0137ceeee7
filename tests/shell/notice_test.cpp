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
    QDir().mkpath(path(QStringLiteral("prefix/share/zelvar-rack")));
    write(QStringLiteral("prefix/share/zelvar-rack/Notice.pdf"), "%PDF");
    EXPECT_EQ(zr::noticePath(bin), path(QStringLiteral("prefix/share/zelvar-rack/Notice.pdf")));
    // A folder of that name is no manual.
    QDir().mkpath(path(QStringLiteral("other/Notice.pdf")));
    EXPECT_TRUE(zr::noticePath(path(QStringLiteral("other"))).isEmpty());
}

} // namespace
