/*
 * Checks photo import and folder export by building real archives with libzip, patching or cutting
 * some of them, and looking at what lands on disk. makeZip gives the raw bytes, markEncrypted and
 * understateSizes alter finished archives, and the fixture's import writes them beside the photo
 * folder before calling the store. Two rules run through the import tests: an entry is either
 * stored under its last path component or skipped, and an unreadable archive leaves the whole tree
 * as it was.
 */
#include "photos/photo_fixtures.h"
#include "photos/photostore.h"
#include "photos/hostile_zips.h"
#include "photos/zipfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

using namespace zr;
using namespace zr::test;

namespace {

// The cases use positional initialisers, so field order matters: a third value sets symlink, a
// fourth deflate. A name ending in '/' makes a folder entry, for which bytes is ignored.
struct Item {
    QByteArray name;
    QByteArray bytes;
    bool symlink = false;
    bool deflate = true;
};

// A zip written by libzip itself, with entry names exactly as given.
QByteArray makeZip(const QList<Item>& items) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    // The archive owns the source and drops its reference in zip_close; this extra reference keeps
    // the written bytes readable afterwards.
    zip_source_keep(memory);
    for (const Item& item : items) {
        // libzip neither copies nor frees this buffer and reads it only when zip_close writes the
        // archive, so items must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, item.bytes.constData(), zip_uint64_t(item.bytes.size()), 0);
        const zip_int64_t index =
            item.name.endsWith('/') ? zip_dir_add(archive, item.name.constData(), ZIP_FL_ENC_UTF_8)
                                    : zip_file_add(archive, item.name.constData(), source, ZIP_FL_ENC_UTF_8);
        // zip_file_add takes ownership of the source, but zip_dir_add never sees it, so for a
        // folder it has to be freed here.
        if (item.name.endsWith('/')) zip_source_free(source);
        // Unix file type and permissions go in the upper 16 bits of the external attributes;
        // without S_IFLNK there the entry would pass for an ordinary file.
        if (item.symlink)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
        zip_set_file_compression(archive, zip_uint64_t(index), item.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    zip_error_fini(&error);
    return zips::writtenBytes(memory);
}

// Little-endian, as in zip headers. Without the uchar casts a signed char of 0x80 or more would
// spread its sign over the higher bytes. The caller keeps at + 3 inside the array.
quint32 read32(const QByteArray& b, qsizetype at) {
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
           quint32(uchar(b[at + 3])) << 24;
}
void write32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// Sets the "encrypted" flag of every entry, in the local and the central headers.
QByteArray markEncrypted(QByteArray zip) {
    for (qsizetype i = 0; i + 10 < zip.size(); ++i) {
        const quint32 sig = read32(zip, i);
        // Bit 0 of the general purpose flags means encrypted. The flags sit at offset 6 in a local
        // header and at 8 in a central one, both within the loop's bound.
        if (sig == 0x04034b50) zip[i + 6] = char(uchar(zip[i + 6]) | 1);
        if (sig == 0x02014b50) zip[i + 8] = char(uchar(zip[i + 8]) | 1);
    }
    return zip;
}

// Makes every entry claim a smaller uncompressed size than it holds (a bomb that lies).
QByteArray understateSizes(QByteArray zip, quint32 claimed) {
    for (qsizetype i = 0; i + 30 < zip.size(); ++i) {
        const quint32 sig = read32(zip, i);
        // The uncompressed size is at offset 22 in a local header and 24 in a central one; both
        // are patched so that the two records agree.
        if (sig == 0x04034b50) write32(zip, i + 22, claimed);
        if (sig == 0x02014b50) write32(zip, i + 24, claimed);
    }
    return zip;
}

class HostileArchive : public ::testing::Test {
protected:
    TempBank bank;
    QByteArray png = pngBytes(plainPicture(12, 8, Qt::red));
    QByteArray other = pngBytes(plainPicture(20, 8, Qt::blue));

    void SetUp() override {
        // One photo already in the bank, and a file beside the bank that must never change.
        ASSERT_FALSE(bank.store.writeFile(u"Mine.front.png"_qs, other));
        writeBytes(bank.elsewhere(u"x.front.png"_qs), "outside");
    }
    std::optional<PhotoStore::ArchiveImport> import(const QByteArray& zip, bool replace = false) {
        const QString path = bank.elsewhere(u"in.zip"_qs);
        writeBytes(path, zip);
        return bank.store.importArchive(path, replace);
    }
    QMap<QString, QByteArray> everything() const {
        QMap<QString, QByteArray> all = folderDigest(bank.root.path());
        // import rewrites in.zip for each case, so it has to be left out for the rest of the tree
        // to compare equal.
        all.remove(u"in.zip"_qs);
        return all;
    }
};

} // namespace

TEST_F(HostileArchive, EntriesLandOnlyInThePhotoFolderUnderTheirLastName) {
    struct Case {
        const char* name;
        QList<Item> items;
        int added;
        QStringList expected; // files of the photo folder afterwards, besides Mine.front.png
    };
    const QByteArray bomb(100 << 20, '\0'); // 100 MiB of zeros: about 100 KiB deflated
    // The link and the bomb carry valid photo names, so only the entry's mode or size can get them
    // refused.
    const Case cases[] = {
        {"parent folder", {{"../x.front.png", png}}, 1, {u"x.front.png"_qs}},
        {"absolute path", {{"/abs/x.front.png", png}}, 1, {u"x.front.png"_qs}},
        {"dots inside the path", {{"a/b/../../x.rear.png", png}}, 1, {u"x.rear.png"_qs}},
        {"backslashes", {{"..\\..\\x.rear.png", png}}, 1, {u"x.rear.png"_qs}},
        {"nested folder", {{"dir/", {}}, {"dir/sub/Deep.front.png", png}}, 1, {u"Deep.front.png"_qs}},
        {"symbolic link", {{"link.front.png", "../../../etc/passwd", true}}, 0, {}},
        {"other names", {{"x.png", png}, {"x.front.PNG", png}, {"x.front.png.txt", png}, {"front.png", png}}, 0, {}},
        {"a folder named like a photo", {{"x.front.png/", {}}}, 0, {}},
        {"zip bomb over the cap", {{"bomb.front.png", bomb}}, 0, {}},
        {"same name twice: the first is added, the second kept",
         {{"a/Twice.front.png", png}, {"b/Twice.front.png", other}}, 1, {u"Twice.front.png"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBank fresh;
        ASSERT_FALSE(fresh.store.writeFile(u"Mine.front.png"_qs, other));
        writeBytes(fresh.elsewhere(u"x.front.png"_qs), "outside");
        const QString path = fresh.elsewhere(u"in.zip"_qs);
        writeBytes(path, makeZip(c.items));
        const std::optional<PhotoStore::ArchiveImport> result = fresh.store.importArchive(path, false);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->added, c.added);
        // Hidden entries are listed too, so a leftover dot file would count as a difference.
        QStringList files = QDir(fresh.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        files.removeOne(u"Mine.front.png"_qs);
        EXPECT_EQ(files, c.expected);
        // Nothing outside the photo folder changed or appeared.
        QMap<QString, QByteArray> outside = folderDigest(fresh.root.path());
        for (auto it = outside.begin(); it != outside.end();)
            it = it.key().startsWith(u"ZelvarRack/Photos/"_qs) ? outside.erase(it) : std::next(it);
        EXPECT_EQ(outside.keys(), (QList<QString>{u"in.zip"_qs, u"x.front.png"_qs}));
        QFile outsider(fresh.elsewhere(u"x.front.png"_qs));
        ASSERT_TRUE(outsider.open(QIODevice::ReadOnly));
        EXPECT_EQ(outsider.readAll(), QByteArray("outside"));
        for (const QString& name : c.expected) {
            QFile f(fresh.photo(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // For Twice.front.png this shows which entry won: the second one holds other, not png.
            EXPECT_EQ(f.readAll(), png) << name.toStdString();
        }
    }
}

TEST_F(HostileArchive, SkippedEntriesLeaveTheGoodOnesOfTheSameArchive) {
    // The refused link comes first, so an import that stopped there would lose both photos behind
    // it.
    const QByteArray zip = makeZip({{"link.rear.png", "x", true}, {"Good.front.png", png}, {"../Up.rear.png", png}});
    const std::optional<PhotoStore::ArchiveImport> result = import(zip);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->added, 2);
    EXPECT_TRUE(QFileInfo(bank.photo(u"Good.front.png"_qs)).isFile());
    EXPECT_TRUE(QFileInfo(bank.photo(u"Up.rear.png"_qs)).isFile());
    EXPECT_FALSE(QFileInfo(bank.photo(u"link.rear.png"_qs)).exists());
}

TEST_F(HostileArchive, DamagedArchivesLeaveTheBankByteIdentical) {
    // Mine.front.png is already in the bank with other bytes and the cases import with replace on,
    // so a partial import would show as changed content too.
    const QByteArray good = makeZip({{"A.front.png", png}, {"Mine.front.png", png}, {"B.rear.png", png}});
    struct Case {
        const char* name;
        QByteArray zip;
    };
    // A zip is read from its end: the closing record takes 22 bytes, so cutting 30 removes it and
    // the last 8 bytes of the central directory.
    const Case cases[] = {
        {"truncated in the middle", good.left(good.size() / 2)},
        {"central directory cut off", good.left(good.size() - 30)},
        {"not a zip at all", QByteArray("PK\x03\x04 ceci n'est pas une archive")},
        {"empty file", QByteArray()},
        {"a bomb that understates its size", understateSizes(makeZip({{"A.front.png", QByteArray(8 << 20, 'z')}}), 1000)},
        {"a corrupted deflate stream", [&] {
             QByteArray z = makeZip({{"A.front.png", QByteArray(200000, 'q') + png}});
             // The 30-byte local header and the 11-byte name end at offset 41, so without extra
             // fields this overwrites compressed data and leaves the headers intact. The archive
             // still opens; only decompression can fail.
             for (qsizetype i = 60; i < 200; ++i) z[i] = char(0xff);
             return z;
         }()},
    };
    const QMap<QString, QByteArray> before = everything();
    const int revision = bank.store.revision();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unreadable: with no reason, or naming the damaged entry.
        const std::optional<PhotoStore::ArchiveImport> result = import(c.zip, true);
        if (result) {
            EXPECT_TRUE(result->unreadable);
            EXPECT_TRUE(result->failure && result->failure->startsWith(u"« A.front.png » est endommagée"_qs));
        }
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(bank.store.revision(), revision);
    }
    // A missing file and a folder are unreadable too.
    EXPECT_FALSE(bank.store.importArchive(bank.elsewhere(u"absent.zip"_qs), true));
    EXPECT_FALSE(bank.store.importArchive(bank.root.path(), true));
}

TEST_F(HostileArchive, EncryptedAndOversizedEntriesAreSkipped) {
    // Stored rather than deflated, so the entry's bytes are still a readable PNG and only the flag
    // can keep it out.
    const std::optional<PhotoStore::ArchiveImport> encrypted =
        import(markEncrypted(makeZip({{"Secret.front.png", png, false, false}})));
    // Either libzip refuses the archive or the entry is skipped: never written.
    if (encrypted) {
        EXPECT_EQ(encrypted->added, 0);
    }
    EXPECT_FALSE(QFileInfo::exists(bank.photo(u"Secret.front.png"_qs)));

    const QString path = bank.elsewhere(u"sizes.zip"_qs);
    writeBytes(path, makeZip({{"Small.front.png", png}, {"Large.front.png", QByteArray(5000, 'x')}}));
    ZipFiles::Limits limits;
    // Large.front.png has 5000 bytes against 1000 allowed: an entry over its own limit is skipped
    // and the others are still returned.
    limits.entryBytes = 1000;
    const auto entries = ZipFiles::readEntries(path, &PhotoStore::isPhotoFileName, limits);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1);
    EXPECT_EQ(entries->at(0).name, u"Small.front.png"_qs);
    EXPECT_EQ(entries->at(0).bytes, png);
    limits.entryBytes = 10000;
    // Now each entry fits its own limit, but 5000 bytes exceed the 3000 allowed together, and that
    // refuses the whole read instead of skipping an entry.
    limits.totalBytes = 3000;
    EXPECT_FALSE(ZipFiles::readEntries(path, &PhotoStore::isPhotoFileName, limits));
}

TEST(FolderZip, HoldsEverythingOfTheFolderSubFoldersIncludedButNoLink) {
    TempBank bank;
    writeBytes(bank.photo(u"A.front.png"_qs), "a");
    writeBytes(bank.photo(u"notes.txt"_qs), "texte");
    writeBytes(bank.photo(u".hidden"_qs), "h");
    writeBytes(bank.photo(u"sub/B.front.png"_qs), "b");
    writeBytes(bank.photo(u"sub/deeper/C.rear.png"_qs), "c");
    QDir().mkpath(bank.photo(u"empty"_qs));
    QFile::link(bank.photo(u"A.front.png"_qs), bank.photo(u"link.front.png"_qs));
    QFile::link(bank.elsewhere(QString()), bank.photo(u"linked folder"_qs));
    const QString zip = bank.elsewhere(u"out.zip"_qs);
    ASSERT_FALSE(ZipFiles::writeFolderZip(bank.folder, zip));
    const ZipFiles::Reader reader(zip);
    ASSERT_TRUE(reader.ok());
    QStringList paths;
    // Folders get exactly one trailing slash here, whether or not the listing already gives one.
    // One path is appended per entry, so an index in paths is also the entry index that read takes
    // below.
    for (const ZipFiles::Listed& e : reader.entries())
        paths.append(e.path + (e.folder && !e.path.endsWith(QLatin1Char('/')) ? u"/"_qs : QString()));
    // Folders come first, the empty one included, then files in code order: '.' before 'A' before
    // 'n'. Neither link appears.
    EXPECT_EQ(paths, (QStringList{u"empty/"_qs, u"sub/"_qs, u"sub/deeper/"_qs, u".hidden"_qs, u"A.front.png"_qs,
                                  u"notes.txt"_qs, u"sub/B.front.png"_qs, u"sub/deeper/C.rear.png"_qs}));
    QByteArray bytes;
    EXPECT_EQ(reader.read(paths.indexOf(u"sub/deeper/C.rear.png"_qs), 100, &bytes), ZipFiles::Read::whole);
    EXPECT_EQ(bytes, QByteArray("c"));
}

TEST(FlatZip, LastComponentSplitsOnBothSeparators) {
    EXPECT_EQ(ZipFiles::lastComponent(u"a/b\\c.front.png"_qs), u"c.front.png"_qs);
    EXPECT_EQ(ZipFiles::lastComponent(u"c.png"_qs), u"c.png"_qs);
    EXPECT_EQ(ZipFiles::lastComponent(u"a/"_qs), u""_qs);
}
