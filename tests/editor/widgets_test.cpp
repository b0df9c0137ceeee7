#include "editor/widgets.h"

#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The pictures put together from symbols (the zoom buttons', the export's, the overload badge's)
// are drawn at the size shown, one pixel inside its edges, each its own.
TEST(EditorIcons, ComposedPicturesAreDrawnAtTheSizeShownInsideTheirEdges) {
    QList<QImage> pictures;
    for (const char* name : {"plus.magnifyingglass", "minus.magnifyingglass", "arrow.down.doc.fill",
                             "bolt.trianglebadge.exclamationmark.fill"}) {
        SCOPED_TRACE(name);
        const QIcon icon = zr::editorIcon(QString::fromLatin1(name), Qt::black);
        for (int side : {16, 27, 40}) {
            const QImage image = icon.pixmap(side, side).toImage();
            ASSERT_EQ(image.size(), QSize(side, side));
            int inked = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
                    if (edge) EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
                    inked += qAlpha(image.pixel(x, y)) > 128;
                }
            EXPECT_GT(inked, side);
        }
        pictures.append(icon.pixmap(40, 40).toImage());
    }
    for (int i = 0; i < pictures.size(); ++i)
        for (int j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
}

} // namespace
