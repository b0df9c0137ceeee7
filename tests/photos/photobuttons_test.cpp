/*
 * Fills a menu with the photo entries of one device and triggers them by their French text, as a
 * user would, then reads the outcome from the store, from the files on disk and from the recorded
 * chooser messages. The PhotoMenu fixture owns a single store over two temporary folders, one for
 * the user's photos and one for shipped ones, and counts the store's change signals. The menu is a
 * snapshot of the moment it was filled, so a test calls entries() again to see it after a change.
 */
#include "photos/photobuttons.h"
#include "photos/photoeditor.h"

#include "photos/heic_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zr;
using Side = PhotoStore::Side;

namespace {

DeviceSpec novastar() {
    DeviceSpec s;
    s.id = QStringLiteral("NovaStar|VX1000 Pro");
    s.brand = QStringLiteral("NovaStar");
    s.model = QStringLiteral("VX1000 Pro");
    return s;
}

QImage filled(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    return image;
}

// A photo bank on temporary folders, with a file chooser that answers what the test says.
class PhotoMenu : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(bundle);
        // Reads answer when the chooser is called, so a test may set it after filling the menu.
        // nullopt plays a cancelled dialog.
        store.setFileChooser([this](const QString& message) {
            messages.append(message);
            return answer;
        });
        QObject::connect(&store, &PhotoStore::changed, [this] { ++changes; });
    }

    // The texts of the menu's entries, a separator as "—".
    QStringList entries(PhotoButtons::Opener opener = {}) {
        menu.clear();
        PhotoButtons::fill(menu, spec, store, std::move(opener));
        QStringList out;
        for (QAction* a : menu.actions())
            out.append(a->isSeparator() ? QStringLiteral("—") : a->text());
        return out;
    }
    // Compares the whole text, ellipsis included, and stops at the first match. A missing entry
    // fails the test instead of passing in silence.
    void trigger(const QString& text) {
        for (QAction* a : menu.actions())
            if (a->text() == text) return a->trigger();
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
    QString saved(const QString& name, const QImage& image) {
        const QString path = QDir(root.path()).filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Declaration order matters: folder and bundle are derived from root, and store is built from
    // both. Destruction runs the other way, so the menu and the store are gone before the
    // temporary folder is deleted.
    QTemporaryDir root;
    QString folder = QDir(root.path()).filePath("Photos");
    QString bundle = QDir(root.path()).filePath("Bundled");
    PhotoStore store{folder, bundle};
    DeviceSpec spec = novastar();
    QMenu menu;
    std::optional<QString> answer;
    QStringList messages;
    int changes = 0;
};

// In menu order. The removal entries are appended after these, which is why the tests compare with
// kAlways + removals.
const QStringList kAlways{u"Éditer la photo…"_qs, u"Éditer la photo arrière…"_qs, u"—"_qs,
                          u"Photo de façade…"_qs, u"Photo arrière…"_qs};
const QString kRemoveFront = u"Retirer la photo de façade"_qs;
const QString kRemoveRear = u"Retirer la photo arrière"_qs;

} // namespace

TEST_F(PhotoMenu, EntriesFollowThePhotosFound) {
    struct Case {
        const char* name;
        bool userFront, userRear, shippedFront;
        QStringList removes;
    };
    const Case cases[] = {
        {"no photo: five entries", false, false, false, {}},
        {"user front photo only", true, false, false, {kRemoveFront}},
        {"user rear photo only", false, true, false, {kRemoveRear}},
        {"shipped front photo only", false, false, true, {kRemoveFront}},
        {"both sides", true, true, false, {kRemoveFront, kRemoveRear}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's folders, so the previous case's user photos and shipped
        // file are cleared first.
        QDir(folder).removeRecursively();
        QFile::remove(*store.bundledFile(spec, Side::front));
        PhotoStore bank(folder, bundle); // a fresh cache
        if (c.userFront) {
            ASSERT_TRUE(bank.set(filled(40, 20), spec, Side::front));
        }
        if (c.userRear) {
            ASSERT_TRUE(bank.set(filled(40, 20), spec, Side::rear));
        }
        if (c.shippedFront) {
            // set writes to the user's side, so a shipped photo has to be written straight to the
            // path the store expects for it.
            ASSERT_TRUE(test::writeHeic(filled(64, 32), *bank.bundledFile(spec, Side::front)));
        }
        menu.clear();
        PhotoButtons::fill(menu, spec, bank);
        QStringList texts;
        for (QAction* a : menu.actions()) {
            texts.append(a->isSeparator() ? QStringLiteral("—") : a->text());
            EXPECT_TRUE(a->icon().isNull());
        }
        // A shipped front photo offers the same removal entry as a user one, and with both sides
        // present the front comes before the rear.
        EXPECT_EQ(texts, kAlways + c.removes);
    }
}

TEST_F(PhotoMenu, ChoosingAFileStoresItAtMost1600Wide) {
    EXPECT_EQ(entries(), kAlways);
    answer = saved("large.png", filled(3000, 600));
    trigger(u"Photo arrière…"_qs);
    EXPECT_EQ(messages, QStringList{u"Face arrière de NovaStar VX1000 Pro, vue de face de préférence"_qs});
    // Read from the file itself to check what was stored. 3000 × 600 is brought to 1600 wide, and
    // the height follows: 600 × 1600 / 3000 = 320.
    const QImage rear = QImageReader(*store.userFile(spec, Side::rear)).read();
    EXPECT_EQ(rear.size(), QSize(1600, 320));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(entries(), kAlways + QStringList{kRemoveRear});

    trigger(u"Photo de façade…"_qs);
    EXPECT_EQ(messages.last(), u"Façade de NovaStar VX1000 Pro, vue de face de préférence"_qs);
    EXPECT_EQ(store.image(spec, Side::front).width(), 1600);
}

TEST_F(PhotoMenu, CancelledOrUnreadableChoicesChangeNothing) {
    struct Case {
        const char* name;
        std::optional<QString> answer;
    };
    QFile junk(QDir(root.path()).filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The name and the first bytes look like a PNG, so the refusal has to come from decoding the
    // content.
    junk.write("\x89PNG not really");
    junk.close();
    const Case cases[] = {
        {"cancelled", std::nullopt},
        {"empty answer", QString()},
        {"missing file", QDir(root.path()).filePath("absent.png")},
        {"not an image", junk.fileName()},
        {"a folder", root.path()},
        {"a folder named like a photo", QDir(root.path()).filePath("dossier.heic")},
    };
    QDir(root.path()).mkpath("dossier.heic");
    // Filling the menu once is enough, as no case is allowed to change the photos.
    entries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.answer;
        trigger(u"Photo de façade…"_qs);
        EXPECT_EQ(changes, 0);
        EXPECT_FALSE(QFile::exists(*store.userFile(spec, Side::front)));
    }
    // One message per case shows that the chooser was asked each time, so the unchanged store is
    // due to the answer and not to an entry that did nothing.
    EXPECT_EQ(messages.size(), 6);
}

TEST_F(PhotoMenu, RemovingKeepsAShippedPhoto) {
    ASSERT_TRUE(test::writeHeic(filled(64, 32), *store.bundledFile(spec, Side::front)));
    ASSERT_TRUE(store.set(filled(40, 20), spec, Side::rear));
    EXPECT_EQ(entries(), kAlways + QStringList({kRemoveFront, kRemoveRear}));

    trigger(kRemoveRear);
    EXPECT_FALSE(QFile::exists(*store.userFile(spec, Side::rear)));
    trigger(kRemoveFront); // only the shipped one: nothing to delete, it keeps showing
    EXPECT_TRUE(QFile::exists(*store.bundledFile(spec, Side::front)));
    // 64 is the width of the shipped picture, so the front is still served from the bundle.
    EXPECT_EQ(store.image(spec, Side::front).width(), 64);
    EXPECT_EQ(entries(), kAlways + QStringList{kRemoveFront});
}

TEST_F(PhotoMenu, EditEntriesOpenTheEditorOnTheirSide) {
    QList<std::pair<QString, Side>> opened;
    // The opener takes the place of the editor window and records which device and side it was
    // given. Its captures by reference hold because the entries are triggered within this test.
    entries([&](const DeviceSpec& s, Side side) { opened.append({s.id, side}); });
    trigger(u"Éditer la photo…"_qs);
    trigger(u"Éditer la photo arrière…"_qs);
    const QList<std::pair<QString, Side>> expected{{spec.id, Side::front}, {spec.id, Side::rear}};
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(changes, 0);
}

TEST_F(PhotoMenu, WithoutAnOpenerTheEditEntriesOpenAnEditorWindow) {
    entries();
    trigger(u"Éditer la photo arrière…"_qs); // returns at once: the window does not block
    const QList<QWidget*> windows = PhotoEditorWindow::windows();
    ASSERT_EQ(windows.size(), 1);
    auto* view = windows[0]->findChild<PhotoEditorView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->model().side(), Side::rear);
    EXPECT_EQ(view->model().spec().id, spec.id);
    EXPECT_EQ(windows[0]->windowTitle(), u"Photo : "_qs + spec.displayName());
    // The window is deleted after close() through the event loop, so a guarded pointer is polled
    // while events run.
    const QPointer<QWidget> window(windows[0]);
    window->close();
    QTRY_VERIFY(window.isNull());
    EXPECT_EQ(changes, 0);
}
