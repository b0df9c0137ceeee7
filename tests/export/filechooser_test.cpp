#include "export/filechooser.h"

#include <gtest/gtest.h>

using namespace zr;

TEST(FileChooser, TheFakeAnswersInsteadOfTheDialog) {
    std::vector<SaveRequest> asked;
    FileChooser::FakeGuard fake([&](const SaveRequest& request) {
        asked.push_back(request);
        return QStringLiteral("/tmp/x.pdf");
    });
    const SaveRequest request{QStringLiteral("Racks vidéo.pdf"), QStringLiteral("Documents PDF (*.pdf)"),
                              QStringLiteral("pdf")};
    EXPECT_EQ(FileChooser::askSavePath(nullptr, request), QStringLiteral("/tmp/x.pdf"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].suggestedName, request.suggestedName);
    EXPECT_EQ(asked[0].filterName, request.filterName);
    EXPECT_EQ(asked[0].suffix, request.suffix);
}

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
