/*
 * Checks the photo store itself: how an identifier becomes a file name, what is written, which
 * photo is shown and when a change becomes visible. A lookup prefers the user's PNG over the
 * shipped HEIC and remembers its answer, found or not, until the store writes that photo or
 * rescans. Each change raises a revision number and sends a signal, while a refused photo leaves
 * revision, signal and disk alone. The fixture builds a store on temporary folders, and several
 * tests change files directly there to tell the cached answer from the state of the disk.
 */
#include "app/app.h"
#include "photos/heic_fixtures.h"
#include "photos/photostore.h"
#include "support/writefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zr;
using Side = PhotoStore::Side;

namespace {

// The identifier is what the file names are derived from, so it is set directly; the brand stays
// at its default.
DeviceSpec model(const QString& id) {
    DeviceSpec s;
    s.id = id;
    s.model = id;
    return s;
}

// A letter of the Prepend class: it forms one grapheme with the character after it.
QString prepended() {
    // The code point lies beyond U+FFFF, so it cannot be a single QChar; fromUcs4 turns it into a
    // surrogate pair.
    const char32_t jihvamuliya = 0x111C2;
    return QString::fromUcs4(&jihvamuliya, 1);
}

QImage filled(int width, int height, QColor colour = QColor(30, 120, 200)) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A store on its own temporary folders: "Photos" (not created) and "Bundled" (created).
class PhotoBank : public ::testing::Test {
protected:
    PhotoBank()
        : folder(QDir(root.path()).filePath("Photos")), bundle(QDir(root.path()).filePath("Bundled")) {
        QDir().mkpath(bundle);
        // Counts the signals over the whole test, so that tests can check both that a change was
        // announced and that a refusal was not.
        QObject::connect(&store, &PhotoStore::changed, [this] { ++announced; });
    }

    QString inFolder(const QString& name) const { return QDir(folder).filePath(name); }
    QString inBundle(const QString& name) const { return QDir(bundle).filePath(name); }
    // Creates the missing parent folders, then writes without going through the store, which
    // therefore knows nothing of the file. A failed ASSERT here only leaves this helper; the
    // calling test goes on.
    void writeBytes(const QString& path, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every file under the temporary root, relative to it.
    QStringList allFiles() const {
        // Hidden and system files are included so that a leftover temporary file cannot escape the
        // check. The iterator promises no order, hence the sort.
        QStringList out;
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out.append(QDir(root.path()).relativeFilePath(it.next()));
        out.sort();
        return out;
    }

    // Members are built in the order they are declared: the paths need the temporary root, and the
    // store needs both paths. Moving the store up would hand it strings not yet constructed.
    QTemporaryDir root;
    QString folder;
    QString bundle;
    PhotoStore store{folder, bundle};
    int announced = 0;
};

} // namespace

TEST(PhotoStem, ReplacesEveryCharacterThatIsNeitherLetterNorNumber) {
    struct Case {
        const char* name;
        QString id;
        QString stem;
    };
    // The rule works on whole visible characters, not on code units. "Cam 🎥" ends in two hyphens,
    // one for the space and one for the emoji, although the emoji takes two UTF-16 units; the
    // joined family gives a single hyphen. An accent after its letter stays, while one with no
    // letter before it is replaced. "../.." has five signs and gives five hyphens. The lone
    // surrogate is added as a QChar because a string literal cannot contain one.
    const Case cases[] = {
        {"built-in identifier", u"Analog Way|Aquilon C+"_qs, u"Analog-Way-Aquilon-C-"_qs},
        {"slash", u"Analog Way Aquilon C/"_qs, u"Analog-Way-Aquilon-C-"_qs},
        {"no trailing sign", u"Analog Way|Aquilon C"_qs, u"Analog-Way-Aquilon-C"_qs},
        {"no collapsing, no trimming", u"  a--b  "_qs, u"--a--b--"_qs},
        {"case and accents kept", u"Écran Blackmagic Ça"_qs, u"Écran-Blackmagic-Ça"_qs},
        {"letters of other scripts", u"日本 Ωmega"_qs, u"日本-Ωmega"_qs},
        {"digits of other scripts", u"٣٤ ४"_qs, u"٣٤-४"_qs},
        {"other numbers", u"Ⅻ½²"_qs, u"Ⅻ½²"_qs},
        {"combining accent stays with its letter", u"Cafe\u0301 1"_qs, u"Cafe\u0301-1"_qs},
        {"a leading combining mark is one sign", u"\u0301x"_qs, u"-x"_qs},
        {"an emoji outside the basic plane", u"Cam 🎥"_qs, u"Cam--"_qs},
        {"a joined emoji family is one character", u"a👨‍👩‍👧b"_qs, u"a-b"_qs},
        {"a letter outside the basic plane", u"𝐀1"_qs, u"𝐀1"_qs},
        {"dots", u"../.."_qs, u"-----"_qs},
        {"drive and backslash", u"C:\\x"_qs, u"C--x"_qs},
        {"NUL", u"a"_qs + QChar(u'\0') + u"b"_qs, u"a-b"_qs},
        {"lone surrogate", u"a"_qs + QChar(0xD800) + u"b"_qs, u"a-b"_qs},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PhotoStore::stem(c.id), c.stem);
    }
}

TEST(PhotoStem, NamesThatCannotBeFilesHaveNoStem) {
    // Exactly at the limit the name is still accepted; one more byte and there is none. Overlong
    // names are refused rather than shortened, as two long identifiers cut to the same start would
    // share a file.
    const QString longest(PhotoStore::kMaxStemBytes, u'a');
    EXPECT_EQ(PhotoStore::fileStem(longest), longest);
    EXPECT_EQ(PhotoStore::fileStem(longest + u"a"_qs), std::nullopt);
    // The limit counts the bytes of the file name, not the characters: "é" takes two.
    const QString accented(PhotoStore::kMaxStemBytes / 2, u'é');
    EXPECT_EQ(PhotoStore::fileStem(accented), accented);
    EXPECT_EQ(PhotoStore::fileStem(accented + u"é"_qs), std::nullopt);
    // Each slash becomes a hyphen, so the result contains no forbidden sign and is refused for its
    // length alone.
    EXPECT_EQ(PhotoStore::fileStem(QString(100000, u'/')), std::nullopt);
    // A prepended letter (Sharada sign jihvamuliya) joins the next character into its grapheme, so the
    // naming rule keeps a "/" that follows it: such an identifier cannot name a file.
    const QString joined = prepended() + u"/x"_qs;
    // stem() applies the naming rule only and may return a slash; fileStem() is the one that
    // decides whether the result can name a file. Paths must be built from the second.
    EXPECT_TRUE(PhotoStore::stem(joined).contains(u'/'));
    EXPECT_EQ(PhotoStore::fileStem(joined), std::nullopt);
    // Control characters never join: a NUL after it is a sign of its own.
    EXPECT_EQ(PhotoStore::fileStem(prepended() + QChar(u'\0')), prepended() + u"-"_qs);
}

// Each identifier either has no file name or one that stays directly inside its folder. Both
// outcomes are accepted for each entry; what the test fixes is that userFile, set and image agree
// on it.
TEST_F(PhotoBank, HostileIdentifiersNeverLeaveTheFolder) {
    const QStringList ids = {u"../../x"_qs,
                             u"a/b"_qs,
                             u".."_qs,
                             u"."_qs,
                             QString(),
                             u"\\"_qs,
                             u"C:"_qs,
                             QString(QChar(u'\0')),
                             u"/etc/passwd"_qs,
                             u"~/x"_qs,
                             u"x\n.rear"_qs,
                             prepended() + u"/../x"_qs,
                             u"a"_qs + prepended() + u"/"_qs + prepended() + u"/y"_qs,
                             QString(300, u'x'),
                             QString(5000, u'.') + u"/x"_qs};
    const QString canonicalFolder = QDir::cleanPath(folder);
    for (const QString& id : ids) {
        SCOPED_TRACE(id.left(40).toStdString());
        for (Side side : {Side::front, Side::rear}) {
            for (const std::optional<QString>& path :
                 {store.userFile(model(id), side), store.bundledFile(model(id), side)}) {
                // No path means that the identifier was refused, so there is nothing to check
                // about its location.
                if (!path) continue;
                const QFileInfo info(*path);
                EXPECT_FALSE(info.fileName().contains(u'/'));
                EXPECT_FALSE(info.fileName().contains(QChar(u'\0')));
                // This limit applies to the complete name with side and extension, and counts
                // UTF-8 bytes, while kMaxStemBytes concerns the part before them.
                EXPECT_LE(info.fileName().toUtf8().size(), PhotoStore::kMaxNameBytes);
                const QString parent = QDir::cleanPath(info.absolutePath());
                EXPECT_TRUE(parent == canonicalFolder || parent == QDir::cleanPath(bundle))
                    << path->toStdString();
            }
            // A photo can be stored and read back exactly when the identifier has a file name.
            // Several entries, such as "." and a backslash, share the stem "-" and overwrite each
            // other, which does not disturb these checks.
            const bool named = store.userFile(model(id), side).has_value();
            EXPECT_EQ(store.set(filled(4, 2), model(id), side), named);
            EXPECT_EQ(store.image(model(id), side).isNull(), !named);
        }
    }
    // Whatever was written lies directly in the photo folder.
    for (const QString& file : allFiles()) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(file.startsWith(u"Photos/"_qs));
        // "Photos/" has seven characters, so the rest is the file name and must contain no further
        // separator.
        EXPECT_FALSE(file.mid(7).contains(u'/'));
    }
    // Covers refused identifiers and shared files too, so some removals find nothing to delete and
    // must do no harm. Afterwards even hidden files must be gone from the whole root.
    for (const QString& id : ids)
        for (Side side : {Side::front, Side::rear})
            store.remove(model(id), side);
    EXPECT_EQ(store.count(), 0);
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(u' ').toStdString();
}

TEST_F(PhotoBank, AnIdentifierTooLongForAFileIsRefusedAndChangesNothing) {
    const DeviceSpec tooLong = model(QString(PhotoStore::kMaxStemBytes + 1, u'x'));
    EXPECT_FALSE(store.set(filled(10, 10), tooLong, Side::front));
    EXPECT_EQ(store.revision(), 0);
    EXPECT_TRUE(store.image(tooLong, Side::front).isNull());
    // The refusal comes before the folder is created, so a rejected identifier leaves no trace on
    // disk.
    EXPECT_FALSE(QFileInfo::exists(folder));

    // The longest permitted stem must still leave room for what is added to it, and is tried with
    // both sides because ".front.png" is one byte longer than ".rear.png".
    const DeviceSpec longest = model(QString(PhotoStore::kMaxStemBytes, u'x'));
    EXPECT_TRUE(store.set(filled(10, 10), longest, Side::front));
    EXPECT_TRUE(store.set(filled(10, 10), longest, Side::rear));
    EXPECT_EQ(store.image(longest, Side::rear).size(), QSize(10, 10));
}

TEST_F(PhotoBank, StoresAtMostSixteenHundredPixelsWide) {
    struct Case {
        const char* name;
        QSize given;
        QSize stored;
    };
    // Only the width is limited, so 1000 × 3000 stays as it is. Heights are truncated and then
    // raised to at least 1: 3 × 1600 / 1601 is about 2.998 and gives 2, while 1 × 1600 / 4000 is
    // 0.4 and would give 0 without the minimum.
    const Case cases[] = {
        {"wide", {3200, 1000}, {1600, 500}},
        {"tall", {1000, 3000}, {1000, 3000}},
        {"one row", {2000, 1}, {1600, 1}},
        {"height truncated", {1601, 3}, {1600, 2}},
        {"height at least 1", {4000, 1}, {1600, 1}},
        {"single pixel", {1, 1}, {1, 1}},
        {"exactly the limit", {1600, 1200}, {1600, 1200}},
    };
    const DeviceSpec spec = model(u"Blackmagic|ATEM 2 M/E"_qs);
    int revision = store.revision();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store.set(filled(c.given.width(), c.given.height()), spec, Side::front));
        // Every round replaces the photo of the round before under the same name, and each
        // replacement counts as exactly one change.
        EXPECT_EQ(store.revision(), ++revision);
        EXPECT_EQ(store.image(spec, Side::front).size(), c.stored);
        // Reads the file itself, since image() could answer from memory. The bar, the spaces and
        // the slash of the identifier have each become a hyphen.
        QImageReader reader(inFolder(u"Blackmagic-ATEM-2-M-E.front.png"_qs));
        EXPECT_EQ(reader.format(), "png");
        EXPECT_EQ(reader.size(), c.stored);
    }
}

TEST_F(PhotoBank, StoredFileIsAnRgbaPngThatKeepsTransparency) {
    // One opaque, one half transparent and one fully transparent pixel, so that a lost or
    // flattened alpha channel shows.
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    image.setPixelColor(1, 0, QColor(0, 0, 255, 128));
    image.setPixelColor(2, 0, QColor(0, 0, 0, 0));
    image.setText(u"Comment"_qs, u"pas dans la banque"_qs);
    const DeviceSpec spec = model(u"AJA|Ki Pro"_qs);
    ASSERT_TRUE(store.set(image, spec, Side::rear));

    const QString path = inFolder(u"AJA-Ki-Pro.rear.png"_qs);
    QImageReader reader(path);
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull());
    EXPECT_TRUE(back.hasAlphaChannel());
    EXPECT_TRUE(back.textKeys().isEmpty());
    EXPECT_EQ(back.pixelColor(0, 0), QColor(255, 0, 0, 255));
    // A half transparent colour may shift slightly by rounding on its way through conversions, so
    // a difference of 2 is allowed. For the fully transparent pixel only alpha is compared, as its
    // colour is never visible.
    EXPECT_TRUE(test::near(back.pixelColor(1, 0), QColor(0, 0, 255, 128), 2));
    EXPECT_EQ(back.pixelColor(2, 0).alpha(), 0);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"AJA-Ki-Pro.rear.png"_qs});
}

TEST_F(PhotoBank, RefusalsChangeNothing) {
    const DeviceSpec spec = model(u"Sony|PVM-A170"_qs);
    // A picture without pixels is refused, whether default-made or of zero width; Qt treats both
    // as null.
    EXPECT_FALSE(store.set(QImage(), spec, Side::front));
    EXPECT_FALSE(store.set(QImage(0, 10, QImage::Format_ARGB32), spec, Side::front));
    EXPECT_EQ(store.revision(), 0);
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(QFileInfo::exists(folder));

    // A folder that cannot be made (a file stands in its place).
    writeBytes(folder, "pas un dossier");
    // A write that fails for an outside reason must look like any other refusal: false, the same
    // revision and no photo to show.
    EXPECT_FALSE(store.set(filled(10, 10), spec, Side::front));
    EXPECT_EQ(store.revision(), 0);
    EXPECT_TRUE(store.image(spec, Side::front).isNull());
}

TEST_F(PhotoBank, UserPhotoComesFirstThenTheShippedOne) {
    const DeviceSpec spec = model(u"Barco|E2 Gen 2"_qs);
    ASSERT_TRUE(
        test::writeHeic(filled(64, 48, QColor(10, 200, 30)), inBundle(u"Barco-E2-Gen-2.front.heic"_qs)));

    const QImage shipped = store.image(spec, Side::front);
    ASSERT_FALSE(shipped.isNull());
    EXPECT_EQ(shipped.size(), QSize(64, 48));
    // HEIC is a lossy format here, so the colour is taken in the middle and compared with a
    // tolerance of 12.
    EXPECT_TRUE(test::near(shipped.pixelColor(32, 24), QColor(10, 200, 30), 12));
    EXPECT_TRUE(store.image(spec, Side::rear).isNull());

    // The shipped photo has just been looked up and remembered, so this also checks that set()
    // discards the remembered answer.
    ASSERT_TRUE(store.set(filled(40, 10), spec, Side::front));
    EXPECT_EQ(store.image(spec, Side::front).size(), QSize(40, 10));

    // remove() deletes the user's file alone. The shipped one lies in the other folder and shows
    // again, which lets a user go back to it.
    store.remove(spec, Side::front);
    EXPECT_FALSE(QFileInfo::exists(inFolder(u"Barco-E2-Gen-2.front.png"_qs)));
    EXPECT_EQ(store.image(spec, Side::front).size(), QSize(64, 48));
}

TEST_F(PhotoBank, UnreadableFilesFallBackOrGiveNothing) {
    const DeviceSpec spec = model(u"Ross|Carbonite"_qs);
    // Begins with a valid PNG signature, so recognising the format is not enough: decoding has to
    // fail and lead on to the shipped file, which is unreadable too.
    writeBytes(inFolder(u"Ross-Carbonite.front.png"_qs), "\x89PNG\r\n\x1a\n tronqué");
    writeBytes(inBundle(u"Ross-Carbonite.front.heic"_qs), "pas du HEIC");
    EXPECT_TRUE(store.image(spec, Side::front).isNull());

    ASSERT_TRUE(test::writeHeic(filled(32, 16), inBundle(u"Ross-Carbonite.rear.heic"_qs)));
    QFile heic(inBundle(u"Ross-Carbonite.rear.heic"_qs));
    ASSERT_TRUE(heic.open(QIODevice::ReadWrite));
    heic.resize(heic.size() / 2);
    heic.close();
    EXPECT_TRUE(store.image(spec, Side::rear).isNull());

    // A damaged user photo does not hide a good shipped one.
    const DeviceSpec other = model(u"Ross|Ultrix"_qs);
    writeBytes(inFolder(u"Ross-Ultrix.front.png"_qs), "abîmé");
    ASSERT_TRUE(test::writeHeic(filled(32, 16), inBundle(u"Ross-Ultrix.front.heic"_qs)));
    store.rescan(); // files written behind the store's back
    EXPECT_EQ(store.image(other, Side::front).size(), QSize(32, 16));
}

// Which files exist is read once from both folders and kept current by the store's own writes; a
// change made behind its back shows after a rescan, which also tells the views.
TEST_F(PhotoBank, TheFoldersIndexFollowsTheStoreAndARescan) {
    const DeviceSpec spec = model(u"Barco|E2"_qs);
    const DeviceSpec other = model(u"Barco|S3"_qs);
    EXPECT_TRUE(store.image(spec, Side::front).isNull());
    ASSERT_TRUE(store.set(filled(30, 10), spec, Side::front));
    EXPECT_EQ(store.image(spec, Side::front).size(), QSize(30, 10));
    ASSERT_TRUE(store.set(filled(24, 12), spec, Side::rear));
    // Removing one side must leave the index entry of the other in place, as the rear lookup below
    // confirms.
    store.remove(spec, Side::front);
    EXPECT_TRUE(store.image(spec, Side::front).isNull());
    EXPECT_EQ(store.image(spec, Side::rear).size(), QSize(24, 12));

    // Put in and taken away by hand: unseen until the rescan.
    ASSERT_TRUE(filled(20, 10).save(inFolder(u"Barco-S3.front.png"_qs), "png"));
    ASSERT_TRUE(test::writeHeic(filled(16, 8), inBundle(u"Barco-S3.rear.heic"_qs)));
    ASSERT_TRUE(QFile::remove(inFolder(u"Barco-E2.rear.png"_qs)));
    // This model has not been looked up before, so the empty answer comes from the index of
    // existing files and not from a remembered miss.
    EXPECT_TRUE(store.image(other, Side::front).isNull());
    EXPECT_TRUE(store.image(other, Side::rear).isNull());
    int changes = 0;
    QObject::connect(&store, &PhotoStore::changed, [&] { ++changes; });
    const int revision = store.revision();
    store.rescan();
    EXPECT_EQ(changes, 1);
    // The rescan must raise the revision, but by how much is left open; the signal, on the other
    // hand, has to come exactly once.
    EXPECT_GT(store.revision(), revision);
    EXPECT_EQ(store.image(other, Side::front).size(), QSize(20, 10));
    EXPECT_EQ(store.image(other, Side::rear).size(), QSize(16, 8));
    // This photo was shown and remembered before its file was deleted by hand, so the rescan has
    // to drop remembered pictures as well as rebuild the index.
    EXPECT_TRUE(store.image(spec, Side::rear).isNull());
}

TEST_F(PhotoBank, LookupsAreCachedHitsAndMissesAlike) {
    const DeviceSpec spec = model(u"Decimator|MD-HX"_qs);
    // The first lookup finds nothing and fixes that answer, which the rest of the test relies on.
    EXPECT_TRUE(store.image(spec, Side::front).isNull());
    // A file put in by hand is not seen while the miss is cached...
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(filled(20, 10).save(inFolder(u"Decimator-MD-HX.front.png"_qs), "png"));
    EXPECT_TRUE(store.image(spec, Side::front).isNull());
    // ...until a photo of that model and side goes through the store.
    ASSERT_TRUE(store.set(filled(30, 10), spec, Side::front));
    // The width tells the sources apart: 20 would be the file put in by hand, 30 is the one given
    // to the store.
    EXPECT_EQ(store.image(spec, Side::front).size(), QSize(30, 10));
    // A file removed by hand keeps showing while its hit is cached.
    ASSERT_TRUE(QFile::remove(inFolder(u"Decimator-MD-HX.front.png"_qs)));
    EXPECT_EQ(store.image(spec, Side::front).size(), QSize(30, 10));
}

TEST_F(PhotoBank, IdentifiersThatDifferOnlyInSignsShareFiles) {
    // "|" and the space both become hyphens, as do "+" and "/", so the first two identifiers end
    // up as "Analog-Way-Aquilon-C-". The third has no last sign and therefore no last hyphen,
    // which keeps it apart.
    const DeviceSpec plus = model(u"Analog Way|Aquilon C+"_qs);
    const DeviceSpec slash = model(u"Analog Way Aquilon C/"_qs);
    const DeviceSpec plain = model(u"Analog Way|Aquilon C"_qs);
    ASSERT_TRUE(store.set(filled(12, 6), plus, Side::front));
    EXPECT_EQ(store.userFile(plus, Side::front), store.userFile(slash, Side::front));
    // The photo was stored under the other identifier; it is found here because the lookup goes by
    // file name.
    EXPECT_EQ(store.image(slash, Side::front).size(), QSize(12, 6));
    EXPECT_NE(store.userFile(plus, Side::front), store.userFile(plain, Side::front));
    EXPECT_TRUE(store.image(plain, Side::front).isNull());
    EXPECT_EQ(store.userFile(plus, Side::rear), inFolder(u"Analog-Way-Aquilon-C-.rear.png"_qs));
    EXPECT_EQ(store.bundledFile(plus, Side::rear), inBundle(u"Analog-Way-Aquilon-C-.rear.heic"_qs));
}

TEST_F(PhotoBank, EveryChangeBumpsTheRevisionAndAnnouncesIt) {
    const DeviceSpec spec = model(u"Lumens|VC-A61P"_qs);
    store.remove(spec, Side::front); // nothing to remove: still a change
    // Removal counts even when there is no file, so the three calls of this test give revisions 1,
    // 2 and 3 with one signal each.
    EXPECT_EQ(store.revision(), 1);
    ASSERT_TRUE(store.set(filled(5, 5), spec, Side::rear));
    store.remove(spec, Side::rear);
    EXPECT_EQ(store.revision(), 3);
    EXPECT_EQ(announced, 3);
    EXPECT_TRUE(store.image(spec, Side::rear).isNull());
}

TEST_F(PhotoBank, CountsEveryEntryEndingInLowerCasePng) {
    EXPECT_EQ(store.count(), 0); // no folder yet
    ASSERT_TRUE(store.set(filled(5, 5), model(u"A|B"_qs), Side::front));
    // Written straight into the folder: count() looks at the names present, whether or not the
    // store made them or they hold a picture. The capital extension and the one followed by ".bak"
    // do not count.
    for (const char* name : {"notes.png", "CAPITALES.PNG", "photo.png.bak", ".cachee.png", "texte.txt"})
        writeBytes(inFolder(QString::fromLatin1(name)), "x");
    // A folder counts as well, since only the ending of the name matters.
    QDir().mkpath(inFolder(u"dossier.png"_qs));
    EXPECT_EQ(store.count(), 4); // A-B.front.png, notes.png, .cachee.png, dossier.png
}

TEST_F(PhotoBank, DefaultFoldersAreTheProgramsOwnAndNotCreatedEarly) {
    // Building a store on the default folders must not create them; that is left to the first
    // write.
    const PhotoStore defaults;
    EXPECT_EQ(defaults.folder(), QDir(supportFolderPath()).filePath(u"Photos"_qs));
    EXPECT_FALSE(QFileInfo::exists(defaults.folder()));
    EXPECT_EQ(defaults.bundleFolder(), PhotoStore::defaultBundleFolder());
    // Comparing addresses shows that each call returns the same object, so revision and signals
    // are common to all its users.
    EXPECT_EQ(&PhotoStore::shared(), &PhotoStore::shared());
    EXPECT_EQ(PhotoStore::shared().folder(), defaults.folder());
}

// The disk fills up while a photo is stored: the photo before stays byte for byte, set() says it
// failed, and no temporary file is left.
TEST_F(PhotoBank, EveryFailurePointKeepsThePhotoBefore) {
    const DeviceSpec spec = model(QStringLiteral("Atelier|Grille"));
    // The photo that must survive. The attempts below use another size and colour, so even a
    // partial replacement would change the bytes.
    ASSERT_TRUE(store.set(filled(40, 20), spec, Side::front));
    const QString file = *store.userFile(spec, Side::front);
    const QByteArray before = zr::testsupport::fileBytes(file);
    const QStringList files = allFiles();
    for (const auto& point : zr::testsupport::failurePoints()) {
        SCOPED_TRACE(point.name);
        {
            zr::writefault::Guard guard(point.fault);
            // set() has to report the failure itself. The guard ends with this block, so files are
            // read back without the fault.
            EXPECT_FALSE(store.set(filled(60, 30, Qt::red), spec, Side::front));
        }
        EXPECT_EQ(zr::testsupport::fileBytes(file), before);
        // The listing covers the whole root with hidden files, so a temporary file left in any
        // folder would appear as an extra name.
        EXPECT_EQ(allFiles(), files);
    }
}
