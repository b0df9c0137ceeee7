/*
 * Tests the cache that stands between the drawing code and the source of device photos. The cache
 * gets two functions, one that looks up a photo and one that gives the current revision, and the
 * test counts how often it has to look up or resample. A second test connects it to a PhotoStore
 * instead.
 */
#include "elevation/facepictures.h"

#include "support.h"

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

TEST(FacePictures, AsksOncePerModelAndSideUntilTheRevisionChanges) {
    // Captured by reference below, so assigning a new number is all it takes to make the cached
    // pictures stale.
    int revision = 1;
    QStringList asked;
    FacePictures pictures(
        [&](const DeviceSpec& s, PhotoStore::Side side) {
            asked << s.id + (side == PhotoStore::Side::front ? ".front" : ".rear");
            return s.model == "Avec" ? photo(400, 40, Qt::red) : QImage();
        },
        [&] { return revision; });
    const DeviceSpec with = spec("M", "Avec", FaceStyle::server, 1, 1);
    const DeviceSpec without = spec("M", "Sans", FaceStyle::server, 1, 1);
    EXPECT_FALSE(pictures.photo(with, PhotoStore::Side::front).isNull());
    EXPECT_TRUE(pictures.photo(without, PhotoStore::Side::front).isNull()); // a missing photo is kept too
    pictures.photo(with, PhotoStore::Side::front);
    pictures.photo(without, PhotoStore::Side::front);
    pictures.photo(with, PhotoStore::Side::rear);
    // Five requests led to three lookups. Model and side together form the key, so the rear is
    // asked for separately.
    EXPECT_EQ(asked, (QStringList{"M|Avec.front", "M|Sans.front", "M|Avec.rear"}));

    const QImage small = pictures.scaled(with, PhotoStore::Side::front, QSize(200, 20));
    EXPECT_EQ(small.size(), QSize(200, 20));
    pictures.scaled(with, PhotoStore::Side::front, QSize(200, 20));
    // The second request for the same size is answered without resampling.
    EXPECT_EQ(pictures.resamplings(), 1);
    EXPECT_TRUE(pictures.scaled(without, PhotoStore::Side::front, QSize(200, 20)).isNull());
    EXPECT_TRUE(pictures.scaled(with, PhotoStore::Side::front, QSize(0, 20)).isNull());

    revision = 2;
    pictures.photo(with, PhotoStore::Side::front);
    // One lookup is added, not three: after a new revision a picture is fetched again when it is
    // next requested.
    EXPECT_EQ(asked.size(), 4);
    pictures.scaled(with, PhotoStore::Side::front, QSize(200, 20));
    EXPECT_EQ(pictures.resamplings(), 2);
}

TEST(FacePictures, FollowsAPhotoStore) {
    PhotoStore store(QStringLiteral("/nonexistent/photos"));
    FacePictures pictures(store);
    EXPECT_TRUE(pictures.photo(spec("M", "X", FaceStyle::server, 1, 1), PhotoStore::Side::front).isNull());
    EXPECT_EQ(pictures.lookups(), 1);
}
