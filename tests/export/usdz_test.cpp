/*
 * Checks the USDZ export from the bytes it makes to the dialogs around it. For the content, a rack
 * or a scene is turned into bytes, open() unzips and parses them, and the helpers follow paths
 * from mesh to geometry, material and picture as a viewer would. Expected values come from the
 * input, from a scene built alongside, or from plain arithmetic. The saving tests replace the file
 * chooser and inject write faults through local guard objects, so the block a guard stands in
 * decides which calls it covers.
 */
#include "export/usdz.h"

#include "app/filewrite.h"
#include "export/exportsave.h"
#include "export/filechooser.h"
#include "export/mesh3d.h"
#include "export/usda_reader.h"
#include "export/usdzexport.h"
#include "export/progresswatch.h"

#include "../../bench/catalogue_rack.h"
#include "library/sample.h"
#include "cabling/autocable.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include "export/exportsave.h"

#include <QMessageBox>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::Export3D;

namespace {

// Top-left red, top-right green, bottom-left blue, bottom-right white: reads wrong if turned or
// mirrored.
QImage quadrants() {
    // Four quadrants of 40 by 20. SamePictureIsStoredOnce recognises the photo in the zip by this
    // size, so the two must change together.
    QImage image(80, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            image.setPixel(x, y, y < 20 ? (x < 40 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                        : (x < 40 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return image;
}

// Gives the same front picture to whatever device asks, and a null image for a rear. The lambda
// holds its own copy of the image, so the result may outlive the argument.
Sources photos(const QImage& front) {
    Sources s;
    s.photo = [front](const DeviceSpec&, bool rear) { return rear ? QImage() : front; };
    return s;
}

struct Opened {
    QList<usda::ZipEntry> entries;
    usda::Layer layer;
};

// Takes the first entry as the layer whatever its name; the name is checked by the first test. The
// exceptions thrown here or by the reader fail the test that called.
Opened open(const QByteArray& file) {
    Opened o;
    o.entries = usda::readZip(file);
    if (o.entries.isEmpty()) throw std::runtime_error("empty zip");
    o.layer = usda::parse(o.entries.first().data);
    return o;
}

// The pointer leads into o.entries, so o must stay alive and unchanged while it is used. Null when
// no entry has exactly this name.
const usda::ZipEntry* entry(const Opened& o, const QString& name) {
    for (const auto& e : o.entries)
        if (e.name == name) return &e;
    return nullptr;
}

// The meshes of the rack (not the shared shapes they may refer to).
QList<const usda::Prim*> meshes(const usda::Layer& layer) {
    QList<const usda::Prim*> out;
    // The map is walked in path order. The slash at the end of "/Rack/" leaves out the root prim
    // itself and any root whose name merely starts with Rack.
    for (const usda::Prim* p : layer.byPath)
        if (p->type == QLatin1String("Mesh") && p->path.startsWith(QLatin1String("/Rack/"))) out.append(p);
    return out;
}

// The prim holding a mesh's geometry: the shape it refers to, else itself.
const usda::Prim& shape(const usda::Layer& layer, const usda::Prim& mesh) {
    // A missing key yields a default Value with empty text, which is how a mesh with its own
    // geometry is told from one that refers elsewhere.
    const QString target = mesh.metadata.value(QStringLiteral("references")).text;
    if (target.isEmpty()) return mesh;
    const usda::Prim* p = layer.byPath.value(target);
    if (!p) throw std::runtime_error("unresolved reference");
    return *p;
}

// The material bound to a face of a mesh: its subset's binding, else the mesh's.
QString bindingOfFace(const usda::Prim& mesh, int face) {
    // With a subset listing faces 2 and 3, face 2 gets the subset's material and face 0 falls
    // through to the mesh's. The first subset holding the face wins, and the result is empty when
    // nothing is bound.
    for (const auto& c : mesh.children) {
        if (c->type != QLatin1String("GeomSubset")) continue;
        for (const auto& v : c->attributes.value(QStringLiteral("indices")).items)
            if (int(v.number) == face) return c->attributes.value(QStringLiteral("material:binding")).text;
    }
    return mesh.attributes.value(QStringLiteral("material:binding")).text;
}

QVector3D vec(const usda::Value& v) {
    return QVector3D(float(v.at(0)), float(v.at(1)), float(v.at(2)));
}

// Row-vector transform of a mesh: p × M.
QVector3D transform(const usda::Prim& mesh, const QVector3D& p) {
    // The outer list holds the four rows, and the last row is the translation: with identity rows
    // above and (1, 2, 3) in the last, the origin goes to (1, 2, 3). The mesh must carry this
    // attribute, since its items are read unchecked.
    const usda::Value& m = mesh.attributes.value(QStringLiteral("xformOp:transform"));
    QVector3D out;
    for (int c = 0; c < 3; ++c)
        out[c] = float(p.x() * m.items[0].at(c) + p.y() * m.items[1].at(c) + p.z() * m.items[2].at(c) +
                       m.items[3].at(c));
    return out;
}

// The colour a mesh shows at its vertex k through its picture: (u, v) with v upwards.
QRgb sample(const Opened& o, const QString& material, QVector2D st) {
    const usda::Prim* picture = o.layer.byPath.value(material + QStringLiteral("/Picture"));
    // A missing picture or entry reads as black, a colour quadrants() does not contain, so the
    // comparison fails instead of passing by chance.
    if (!picture) return 0;
    const usda::ZipEntry* e = entry(o, picture->attributes.value(QStringLiteral("inputs:file")).text);
    if (!e) return 0;
    const QImage image = QImage::fromData(e->data, "PNG");
    // A coordinate of exactly 1 would land one past the last pixel: 1 × 80 is 80, brought back to
    // 79.
    const int x = std::clamp(int(st.x() * image.width()), 0, image.width() - 1);
    // Image rows run downwards while v runs upwards: in 40 rows, v = 0.75 gives row 10, in the top
    // half.
    const int y = std::clamp(int((1 - st.y()) * image.height()), 0, image.height() - 1);
    // The mask drops the alpha, so the result compares with plain values such as 0x00FF00.
    return image.pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST(Usdz, ZipEntriesAreStoredAlignedLayerFirst) {
    const Rack rack = Sample::project().racks.first();
    const QByteArray file = usdzData(rack, photos(quadrants()));
    ASSERT_GT(file.size(), 10000);
    const Opened o = open(file);
    ASSERT_GE(o.entries.size(), 2);
    EXPECT_EQ(o.entries.first().name, QStringLiteral("scene.usda"));
    QSet<QByteArray> contents;
    for (const auto& e : o.entries) {
        SCOPED_TRACE(e.name.toStdString());
        // Stored without compression, so an entry's data is the content itself; open() and the PNG
        // checks here rely on that.
        EXPECT_EQ(e.method, 0);
        EXPECT_EQ(e.compressed, e.size);
        // USDZ wants the data aligned, not the header. A header at offset 0 with a ten-letter name
        // ends at 30 + 10 = 40, so it takes 24 bytes of extra field to bring the data to 64.
        EXPECT_EQ(e.dataOffset % 64, 0u);
        // The anchors make the pattern cover the whole name, so no text from a device can slip
        // into one.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(scene\\.usda|textures/t[0-9]{4}\\.png)$"))
                        .match(e.name)
                        .hasMatch());
        if (e.name.endsWith(QLatin1String(".png"))) {
            EXPECT_FALSE(QImage::fromData(e.data, "PNG").isNull());
            EXPECT_FALSE(contents.contains(e.data)); // each picture once
            contents.insert(e.data);
        }
    }
}

TEST(Usdz, LayerParsesAndEveryReferenceResolves) {
    const Rack rack = Sample::project().racks.first();
    const Opened o = open(usdzData(rack, photos(quadrants())));
    EXPECT_EQ(o.layer.metadata.value(QStringLiteral("defaultPrim")).text, QStringLiteral("Rack"));
    EXPECT_EQ(o.layer.metadata.value(QStringLiteral("upAxis")).text, QStringLiteral("Y"));
    EXPECT_EQ(o.layer.metadata.value(QStringLiteral("metersPerUnit")).number, 1);
    ASSERT_TRUE(o.layer.byPath.contains(QStringLiteral("/Rack")));

    const QList<const usda::Prim*> all = meshes(o.layer);
    // Built separately from the same rack and photos, as the measure for the file: one mesh for
    // each node.
    const Scene s = scene(rack, true, false, false, photos(quadrants()));
    EXPECT_EQ(all.size(), s.nodes.size());
    int devices = 0;
    QSet<QString> used;
    for (const usda::Prim* m : all) {
        SCOPED_TRACE(m->path.toStdString());
        // Geometry is read from g, which may be a shared shape, but subsets and bindings from m,
        // the mesh that is drawn.
        const usda::Prim& g = shape(o.layer, *m);
        EXPECT_EQ(g.type, QStringLiteral("Mesh"));
        EXPECT_EQ(g.attributes.value(QStringLiteral("subdivisionScheme")).text, QStringLiteral("none"));
        // value() returns a temporary; binding a reference to its member keeps the whole temporary
        // alive until the end of the scope.
        const auto& counts = g.attributes.value(QStringLiteral("faceVertexCounts")).items;
        const auto& indices = g.attributes.value(QStringLiteral("faceVertexIndices")).items;
        const auto& points = g.attributes.value(QStringLiteral("points")).items;
        EXPECT_GT(counts.size(), 0);
        // Triangles only, three indices to a face. Normals and texture coordinates are counted per
        // point below, so one index serves all three lists.
        EXPECT_EQ(indices.size(), counts.size() * 3);
        EXPECT_EQ(g.attributes.value(QStringLiteral("normals")).items.size(), points.size());
        EXPECT_EQ(g.attributes.value(QStringLiteral("primvars:st")).items.size(), points.size());
        for (const auto& k : indices) ASSERT_LT(int(k.number), points.size());
        // Every face has exactly one material, and every material path is a Material prim.
        QList<int> seen(counts.size(), 0);
        // Counts the subsets that claim each face. bindingOfFace stops at the first, so an overlap
        // would go unseen without this: 0 means the mesh's own material, 1 a subset's, and 2
        // fails.
        for (const auto& c : m->children)
            for (const auto& v : c->attributes.value(QStringLiteral("indices")).items) ++seen[int(v.number)];
        for (qsizetype f = 0; f < counts.size(); ++f) {
            const QString binding = bindingOfFace(*m, int(f));
            const usda::Prim* mat = o.layer.byPath.value(binding);
            // An assertion rather than an expectation, because mat is dereferenced on the next
            // line.
            ASSERT_TRUE(mat) << binding.toStdString();
            EXPECT_EQ(mat->type, QStringLiteral("Material"));
            EXPECT_LE(seen[f], 1);
            // A set, so a material shared by many faces is followed only once below.
            used.insert(binding);
        }
        if (m->name.startsWith(QLatin1String("Device_"))) ++devices;
    }
    EXPECT_EQ(devices, rack.devices.size());
    // Each material's surface and picture resolve: to a shader of the layer, to an entry of the zip.
    for (const QString& path : used) {
        SCOPED_TRACE(path.toStdString());
        const usda::Prim* mat = o.layer.byPath.value(path);
        const QString surface = mat->attributes.value(QStringLiteral("outputs:surface.connect")).text;
        // The connection names an output of the shader; cutting at the first dot leaves the path
        // of the prim.
        const usda::Prim* shader = o.layer.byPath.value(surface.section(QLatin1Char('.'), 0, 0));
        ASSERT_TRUE(shader);
        EXPECT_EQ(shader->attributes.value(QStringLiteral("info:id")).text, QStringLiteral("UsdPreviewSurface"));
        // A material may do without a picture; where there is one, its file must be in the zip.
        if (const usda::Prim* picture = mat->child(QStringLiteral("Picture"))) {
            const QString file = picture->attributes.value(QStringLiteral("inputs:file")).text;
            EXPECT_TRUE(entry(o, file)) << file.toStdString();
        }
    }
}

TEST(Usdz, TranslatedAndTurnedNodeComesOutRight) {
    Scene s;
    Node n;
    n.shape.kind = Shape::Kind::box;
    // Three different sizes, so that two swapped axes would show.
    n.shape.width = 0.2;
    n.shape.height = 0.1;
    n.shape.length = 0.4;
    n.position = QVector3D(1, 2, 3);
    // The right-hand factor acts first: tilted by 30° about x, then turned by 90° about y. The two
    // do not commute, so a reversed order gives other points.
    n.rotation = QQuaternion::fromAxisAndAngle(0, 1, 0, 90) * QQuaternion::fromAxisAndAngle(1, 0, 0, 30);
    n.materials = {material(Qt::red, 0.5, 0)};
    s.nodes = {n};
    const Opened o = open(Usdz::file(s));
    const QList<const usda::Prim*> all = meshes(o.layer);
    ASSERT_EQ(all.size(), 1);
    // Two opposite corners and the centre. The centre must land on (1, 2, 3), which tests the
    // translation apart from the rotation.
    for (const QVector3D& p : {QVector3D(0.1f, 0.05f, 0.2f), QVector3D(-0.1f, 0.05f, -0.2f), QVector3D(0, 0, 0)}) {
        const QVector3D expected = n.rotation.rotatedVector(p) + n.position;
        const QVector3D got = transform(*all.first(), p);
        // The tolerance leaves room for float arithmetic and for numbers rounded on their way
        // through text.
        EXPECT_LT((got - expected).length(), 1e-5) << got.x() << " " << got.y() << " " << got.z();
    }
    // The mesh's own points are the untransformed box.
    float maxZ = -1;
    // A length of 0.4 centred on the origin reaches z = 0.2. Points that already held the node's
    // position would lie around z = 3 and be placed twice by a reader.
    for (const auto& p : shape(o.layer, *all.first()).attributes.value(QStringLiteral("points")).items)
        maxZ = std::max(maxZ, float(p.at(2)));
    EXPECT_NEAR(maxZ, 0.2, 1e-6);
}

TEST(Usdz, PictureReadsUprightOnTheDevicesFront) {
    struct Case {
        const char* name;
        bool rear;
    };
    for (const Case& c : {Case{"front device, seen from the front", false}, Case{"rear device, seen from behind", true}}) {
        SCOPED_TRACE(c.name);
        Rack rack;
        Device d;
        d.spec.units = 1;
        d.spec.depthMM = 300;
        d.name = QStringLiteral("Caméra");
        d.rear = c.rear;
        rack.devices = {d};
        const Opened o = open(usdzData(rack, photos(quadrants())));
        const usda::Prim* mesh = o.layer.byPath.value(QStringLiteral("/Rack/Model/Device_0000"));
        ASSERT_TRUE(mesh);
        // The corners of the face the photo is on, as a viewer on that side sees them.
        const auto& points = mesh->attributes.value(QStringLiteral("points")).items;
        const auto& st = mesh->attributes.value(QStringLiteral("primvars:st")).items;
        const auto& idx = mesh->attributes.value(QStringLiteral("faceVertexIndices")).items;
        const float facing = c.rear ? -1 : 1; // the photo faces the viewer's side
        // From behind, the viewer's right is towards negative x: a corner at x = -0.2 times -1 is
        // positive, so it counts as right.
        const float right = c.rear ? -1 : 1;   // the viewer's right along x
        int checked = 0;
        for (qsizetype t = 0; t < idx.size() / 3; ++t) {
            const QString binding = bindingOfFace(*mesh, int(t));
            bool onPhotoFace = true; // all three corners on the face towards the viewer
            // The sign turns the wanted side positive in both cases. A triangle joining front to
            // back has a corner on the far side and drops out, and so do those of the opposite
            // face.
            for (int k = 0; k < 3; ++k) onPhotoFace = onPhotoFace && vec(points[int(idx[t * 3 + k].number)]).z() * facing > 0.1f;
            if (!onPhotoFace) continue;
            for (int k = 0; k < 3; ++k) {
                const int v = int(idx[t * 3 + k].number);
                const QVector3D p = vec(points[v]);
                const QVector2D uv(float(st[v].at(0)), float(st[v].at(1)));
                // Nudge the sample inside the picture, away from the corner.
                const QVector2D inside(uv.x() * 0.9f + 0.05f, uv.y() * 0.9f + 0.05f);
                const bool isRight = p.x() * right > 0, isTop = p.y() > 0;
                // The colour follows from where the corner is in space, not from its texture
                // coordinates, so a picture mirrored, turned or upside down gives a mismatch.
                const QRgb expected = isTop ? (isRight ? 0x00FF00 : 0xFF0000) : (isRight ? 0xFFFFFF : 0x0000FF);
                EXPECT_EQ(sample(o, binding, inside), expected) << p.x() << " " << p.y();
                ++checked;
            }
        }
        // Two triangles of three corners. Without this count the test would pass when no triangle
        // was recognised as the photo's.
        EXPECT_EQ(checked, 6);
    }
}

TEST(Usdz, DeviceNamesStayTextNeverNames) {
    Rack rack;
    Device d;
    d.spec.units = 1;
    d.spec.depthMM = 300;
    // Holds what could break out of a string or a path: quotes, a backslash, a line break, the
    // delimiters of paths and assets, and a step to the parent folder.
    d.name = QStringLiteral("Régie \"A\"\\B\n</Rack>@x@ /../");
    rack.devices = {d};
    const Opened o = open(usdzData(rack, Sources{}));
    // The prim is named by its number, so the lookup works whatever the device is called.
    const usda::Prim* mesh = o.layer.byPath.value(QStringLiteral("/Rack/Model/Device_0000"));
    ASSERT_TRUE(mesh);
    // Equality after the reader has undone the escapes shows that the name came through whole; a
    // raw line break in the string would have made the reader throw.
    EXPECT_EQ(mesh->metadata.value(QStringLiteral("customData")).dict.value(QStringLiteral("name")).text, d.name);
    for (const auto& e : o.entries) EXPECT_FALSE(e.name.contains(QLatin1String("..")));
}

TEST(Usdz, SamePictureIsStoredOnce) {
    Rack rack;
    // Three devices that differ only in position, so photos() hands the same picture to each.
    for (int u : {1, 3, 5}) {
        Device d;
        d.spec.units = 1;
        d.spec.depthMM = 300;
        d.u = u;
        rack.devices.append(d);
    }
    const Opened o = open(usdzData(rack, photos(quadrants())));
    int photosStored = 0;
    // The layer is tried as a PNG too: it decodes to a null image of size 0 by 0 and is not
    // counted.
    for (const auto& e : o.entries)
        if (QImage::fromData(e.data, "PNG").size() == QSize(80, 40)) ++photosStored;
    EXPECT_EQ(photosStored, 1);
}

TEST(Usdz, NoNonFiniteNumberIsWritten) {
    const Opened o = open(usdzData(Sample::project().racks.first(), Sources{}));
    const QByteArray& text = o.entries.first().data;
    // Searched in the text because the reader would take a bare nan as a token whose number is 0.
    // The word boundaries keep names such as info:id from matching, since "inf" is followed there
    // by a letter.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\b(inf|nan)\\b"), QRegularExpression::CaseInsensitiveOption)
                     .match(QString::fromUtf8(text))
                     .hasMatch());
}

TEST(Usdz, WriteGoesThroughTheSafeWrite) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("rack.usdz"));
    const Rack rack = Sample::project().racks.first();
    // No value means no error; a failed write returns one.
    ASSERT_EQ(write(rack, path, Sources{}), std::nullopt);
    const qint64 size = QFileInfo(path).size();
    EXPECT_GT(size, 10000);
    {
        // The fault covers this block alone. The second export has photos the first did not, so a
        // size still equal afterwards speaks for the earlier file being left in place.
        writefault::Guard fault({writefault::At::Write, 100});
        EXPECT_TRUE(write(rack, path, photos(quadrants())).has_value());
    }
    EXPECT_EQ(QFileInfo(path).size(), size); // the earlier file is whole
    Rack named;
    // A slash would separate folders, so it becomes a hyphen in the suggested file name.
    named.name = QStringLiteral("A/B");
    EXPECT_EQ(usdzFileName(named), QStringLiteral("A-B.usdz"));
}

TEST(UsdzExport, AsksThenWritesOrSaysItFailed) {
    QTemporaryDir dir;
    Rack rack = Sample::project().racks.first();
    rack.name = QStringLiteral("Régie/A");
    QList<SaveRequest> asked;
    // Captured by reference and read when the chooser is called, so one fake serves all three
    // exports below. Still empty, it stands for a cancelled dialog.
    QString answer;
    FileChooser::FakeGuard chooser([&](const SaveRequest& r) {
        asked.append(r);
        return answer;
    });
    QStringList alerts;
    const auto alert = [&](const QString& s) { alerts.append(s); };

    // Cancelled: nothing written, nothing said.
    EXPECT_FALSE(Export3D::exportUsdz(rack, nullptr, alert));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().suggestedName, QStringLiteral("Régie-A.usdz"));
    EXPECT_EQ(asked.first().suffix, QStringLiteral("usdz"));
    EXPECT_TRUE(alerts.isEmpty());

    answer = QDir(dir.path()).filePath(QStringLiteral("rack.usdz"));
    EXPECT_TRUE(Export3D::exportUsdz(rack, nullptr, alert));
    EXPECT_TRUE(alerts.isEmpty());
    const qint64 size = QFileInfo(answer).size();
    EXPECT_GT(size, 10000);

    {
        // Here a file has been chosen and the saving fails, so false must come with an alert.
        writefault::Guard full({writefault::At::Sync});
        EXPECT_FALSE(Export3D::exportUsdz(rack, nullptr, alert));
    }
    // The list has gathered alerts since the start, so this also shows that the three exports
    // together raised exactly one.
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Le modèle 3D n'a pas pu être créé.")});
    EXPECT_EQ(QFileInfo(answer).size(), size);
}

// A show of 200 devices: its file is made off the window's thread (a timer there ticks while the
// progress window shows) with the very bytes of the file made on one thread; its "Annuler" writes
// nothing and says nothing, an earlier file left whole.
TEST(UsdzExport, MadeOffTheWindowsThreadAsOnOneAndCancelledWithNothingWritten) {
    Rack rack = bench::fullCatalogueRack(4);
    autoCable(rack);
    QTemporaryDir dir;
    const QString answer = QDir(dir.path()).filePath(QStringLiteral("show.usdz"));
    // Gives the same path each time, so the later exports aim at the file made by the first.
    FileChooser::FakeGuard chooser([&](const SaveRequest&) { return answer; });
    QStringList alerts;
    const auto alert = [&](const QString& s) { alerts.append(s); };
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    {
        test::ProgressWatch watch(false, QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("usdz-progression.png")));
        EXPECT_TRUE(Export3D::exportUsdz(rack, nullptr, alert));
        // Stopped before its counts are read, so they no longer change under the checks.
        watch.timer.stop();
        EXPECT_GE(watch.ticks, 1);
        EXPECT_EQ(watch.title, QStringLiteral("Modèle 3D (USDZ)"));
        EXPECT_EQ(watch.label, QStringLiteral("Enregistrement du modèle 3D…"));
        EXPECT_EQ(watch.button, QStringLiteral("Annuler"));
    }
    EXPECT_TRUE(alerts.isEmpty());
    QFile written(answer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    written.close();
    // Compared as a plain truth, since EXPECT_EQ would print both files in full on a difference.
    EXPECT_TRUE(bytes == usdzData(rack)) << "the file differs from the one made on one thread";

    // The order matters: the first round needs the file left by the export above, and the second
    // removes it before starting.
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "no file yet");
        if (!earlier) {
            ASSERT_TRUE(QFile::remove(answer));
        }
        test::ProgressWatch watch(true);
        // Cancelled while under way, after a file was chosen: false again, and no alert.
        EXPECT_FALSE(Export3D::exportUsdz(rack, nullptr, alert));
        watch.timer.stop();
        EXPECT_EQ(watch.pressed, 1);
        EXPECT_TRUE(alerts.isEmpty());
        if (earlier) {
            QFile again(answer);
            ASSERT_TRUE(again.open(QIODevice::ReadOnly));
            EXPECT_TRUE(again.readAll() == bytes);
        } else {
            EXPECT_FALSE(QFile::exists(answer));
        }
        // The whole folder is listed, hidden files included, so a temporary file left behind by
        // the cancelled export would show as well.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  earlier ? QStringList{QStringLiteral("show.usdz")} : QStringList{});
    }
}

TEST(UsdzExport, ItsFailureAlertIsTheSentenceAloneWhereOtherExportsHaveATitle) {
    QTemporaryDir dir;
    const Rack rack = Sample::project().racks.first();
    FileChooser::FakeGuard chooser(
        [&](const SaveRequest&) { return QDir(dir.path()).filePath(QStringLiteral("rack.usdz")); });
    struct Box {
        QString title, text, details;
    };
    QList<Box> boxes;
    // The texts are copied into Box, because the message box is only lent to this function for the
    // call.
    ExportAlert::BoxFakeGuard look([&](const QMessageBox& box) {
        boxes.append({box.windowTitle(), box.text(), box.informativeText()});
    });
    {
        writefault::Guard full({writefault::At::Sync});
        // No alert function is passed here, unlike in the tests above, so the export's default
        // alert is what gets recorded.
        EXPECT_FALSE(Export3D::exportUsdz(rack, nullptr));
    }
    // The general alert, shown for contrast: it must still have its title, while the first box has
    // neither title nor details.
    ExportAlert::show(nullptr, QStringLiteral("Le fichier n'a pas pu être écrit."));
    // Asserted before the boxes are read by index.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].title, QString());
    EXPECT_EQ(boxes[0].text, QStringLiteral("Le modèle 3D n'a pas pu être créé."));
    EXPECT_EQ(boxes[0].details, QString());
    EXPECT_EQ(boxes[1].title, QStringLiteral("L'export a échoué"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Le fichier n'a pas pu être écrit."));
}

TEST(UsdzExport, PythonReaderAcceptsTheSampleRacksFile) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // findExecutable returns an empty string when there is no such program.
    ASSERT_FALSE(python.isEmpty()) << "python3 is installed by scripts/setup";
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    const QString path = QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("regie-video.usdz"));
    ASSERT_EQ(write(Sample::project().racks.first(), path, photos(quadrants())), std::nullopt);
    QProcess process;
    process.start(python, {QStringLiteral(ZR_SOURCE_DIR "/tests/export/check_usdz.py"), path});
    // False after 60 seconds, which ends the test. The same QProcess is started again below, so
    // the first run must be over by then.
    ASSERT_TRUE(process.waitForFinished(60000));
    // Errors are joined to the output, so a failure message carries what the script wrote on
    // either channel.
    const QString out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString();
    // An exit code of 0 alone could come from a script that read nothing; this asks for its
    // summary as well.
    EXPECT_TRUE(out.contains(QStringLiteral(" meshes, "))) << out.toStdString();

    // It does see a misaligned entry.
    QByteArray broken = Usdz::storedZip({{QStringLiteral("scene.usda"), "#usda 1.0\n"}});
    // Data that began at 64 now begins at 65, and the offsets recorded in the zip point one byte
    // too early.
    broken.insert(0, "x"); // shifts every offset by one
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("bad.usdz")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(broken);
    // Closed before the script starts, so that the bytes are on disk and not in a buffer.
    f.close();
    process.start(python, {QStringLiteral(ZR_SOURCE_DIR "/tests/export/check_usdz.py"), f.fileName()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_NE(process.exitCode(), 0);
}

// The materials as the case's and the devices' own, metalness included, and the laminate with its
// grain as a normal map: a picture of the zip, read as raw values, its x and y scaled by the
// intensity 0.25 (y turned over, since the file's t goes up the picture).
TEST(Usdz, MaterialsAsGivenAndTheLaminatesNormalMap) {
    Rack rack = Sample::project().racks.first();
    const Opened o = open(usdzData(rack, Sources{}));
    // Finds the shader by its path under the material; null when there is none.
    const auto surfaceOf = [&](const usda::Prim& mat) {
        return o.layer.byPath.value(mat.path + QStringLiteral("/Surface"));
    };
    struct Case {
        const char* what;
        double grey, roughness, metallic;
    };
    const Case cases[] = {
        {"aluminium", 0.88, 0.3, 0.72}, {"steel", 0.55, 0.3, 0.95}, {"chrome", 0.9, 0.2, 1.0},
        {"dark metal", 0.2, 0.45, 0.6},  {"device sides", 0.1, 0.6, 0.4},
    };
    // A material is recognised by its grey and roughness together, then its metalness is checked.
    // Aluminium at 0.88 and chrome at 0.9 differ by 0.02, far more than the 0.001 allowed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool found = false;
        for (const usda::Prim* p : o.layer.byPath) {
            if (p->type != QLatin1String("Material")) continue;
            const usda::Prim* surface = surfaceOf(*p);
            // A material whose colour comes from a picture has no plain diffuseColor and is passed
            // over.
            if (!surface || !surface->attributes.contains(QStringLiteral("inputs:diffuseColor"))) continue;
            const QVector3D colour = vec(surface->attributes.value(QStringLiteral("inputs:diffuseColor")));
            if (std::abs(colour.x() - c.grey) > 1e-3 || std::abs(colour.z() - c.grey) > 1e-3) continue;
            if (std::abs(surface->attributes.value(QStringLiteral("inputs:roughness")).number - c.roughness) > 1e-6)
                continue;
            // The loop goes on after a match, so every material with this grey and roughness must
            // have the metalness.
            EXPECT_NEAR(surface->attributes.value(QStringLiteral("inputs:metallic")).number, c.metallic, 1e-6);
            found = true;
        }
        // Without it, a material absent from the file would pass unnoticed.
        EXPECT_TRUE(found);
    }

    int laminates = 0;
    for (const usda::Prim* p : o.layer.byPath) {
        if (p->type != QLatin1String("Material")) continue;
        const usda::Prim* surface = surfaceOf(*p);
        // A connected normal is what marks a laminate here; other materials have no such attribute
        // and are skipped.
        const QString normal = surface->attributes.value(QStringLiteral("inputs:normal.connect")).text;
        if (normal.isEmpty()) continue;
        ++laminates;
        SCOPED_TRACE(p->path.toStdString());
        EXPECT_NEAR(surface->attributes.value(QStringLiteral("inputs:roughness")).number, 0.8, 1e-6);
        EXPECT_NEAR(surface->attributes.value(QStringLiteral("inputs:metallic")).number, 0.05, 1e-6);
        const usda::Prim* relief = o.layer.byPath.value(normal.section(QLatin1Char('.'), 0, 0));
        ASSERT_TRUE(relief);
        EXPECT_EQ(relief->attributes.value(QStringLiteral("info:id")).text, QStringLiteral("UsdUVTexture"));
        EXPECT_EQ(relief->attributes.value(QStringLiteral("inputs:sourceColorSpace")).text, QStringLiteral("raw"));
        const usda::Value& scale = relief->attributes.value(QStringLiteral("inputs:scale"));
        const usda::Value& bias = relief->attributes.value(QStringLiteral("inputs:bias"));
        ASSERT_EQ(scale.items.size(), 4);
        ASSERT_EQ(bias.items.size(), 4);
        // A normal map is usually unpacked as 2 × value - 1. At intensity 0.25 x becomes 0.5 ×
        // value - 0.25, y is the same with its signs reversed, and z keeps 2 and -1. A flat texel
        // (0.5, 0.5, 1) thus gives (0, 0, 1), straight out of the surface.
        EXPECT_DOUBLE_EQ(scale.at(0), 0.5);
        EXPECT_DOUBLE_EQ(scale.at(1), -0.5);
        EXPECT_DOUBLE_EQ(scale.at(2), 2);
        EXPECT_DOUBLE_EQ(bias.at(0), -0.25);
        EXPECT_DOUBLE_EQ(bias.at(1), 0.25);
        EXPECT_DOUBLE_EQ(bias.at(2), -1);
        const usda::ZipEntry* e = entry(o, relief->attributes.value(QStringLiteral("inputs:file")).text);
        ASSERT_TRUE(e);
        const QImage map = QImage::fromData(e->data, "PNG");
        // QImage equality takes the format into account, so the expected map is first brought to
        // the format the PNG was read in.
        EXPECT_EQ(map, laminateNormalMap()->convertToFormat(map.format()));
        // The grain's picture, on the same coordinates.
        const usda::Prim* picture = p->child(QStringLiteral("Picture"));
        ASSERT_TRUE(picture);
        EXPECT_EQ(relief->attributes.value(QStringLiteral("inputs:st.connect")).text,
                  picture->attributes.value(QStringLiteral("inputs:st.connect")).text);
    }
    // Keeps the loop from passing when it met no laminate at all.
    EXPECT_GE(laminates, 1);
}

// Every mesh of the file holds its own geometry, placed as its node: a reader without composition
// (no references, no classes) sees the whole rack, cables and rivets included. Small round parts may
// have fewer sides in the file than in the 3D view, never less than their place and size.
TEST(Usdz, EveryDrawnMeshHoldsItsOwnGeometry) {
    Rack rack = Sample::project().racks.first();
    autoCable(rack);
    // Makes sure the cabling produced something, or the file's cables would go untested.
    ASSERT_FALSE(rack.cables.isEmpty());
    const Scene s = scene(rack, true, false, false, Sources{});
    // Made from this very scene, so nodes and prims can be compared one by one.
    const QByteArray file = Usdz::file(s);
    const Opened o = open(file);
    const QByteArray& text = o.entries.first().data;
    EXPECT_FALSE(text.contains("references")) << "a reader without composition would see nothing there";
    // In multiline mode ^ matches at each line, so this finds a class or over at any depth,
    // whatever its indentation.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("^\\s*(class|over)\\b"), QRegularExpression::MultilineOption)
                     .match(QString::fromUtf8(text))
                     .hasMatch());
    for (const usda::Prim* p : o.layer.byPath)
        EXPECT_TRUE(p->path == QLatin1String("/Rack") || p->path.startsWith(QLatin1String("/Rack/")))
            << p->path.toStdString();

    const QList<const usda::Prim*> all = meshes(o.layer);
    ASSERT_EQ(all.size(), s.nodes.size());
    qsizetype fileTriangles = 0, sceneTriangles = 0;
    int devices = 0, parts = 0;
    for (const Node& node : s.nodes) {
        // The prims are named in the scene's order, devices and other parts counted apart.
        const QString name = node.device ? QStringLiteral("Device_%1").arg(devices++, 4, 10, QLatin1Char('0'))
                                         : QStringLiteral("Part_%1").arg(parts++, 4, 10, QLatin1Char('0'));
        const usda::Prim* prim = o.layer.byPath.value(QStringLiteral("/Rack/Model/") + name);
        ASSERT_TRUE(prim) << name.toStdString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(prim->metadata.value(QStringLiteral("references")).text.isEmpty());
        const auto& points = prim->attributes.value(QStringLiteral("points")).items;
        const auto& counts = prim->attributes.value(QStringLiteral("faceVertexCounts")).items;
        const auto& indices = prim->attributes.value(QStringLiteral("faceVertexIndices")).items;
        ASSERT_GE(points.size(), 3) << "a drawn mesh without points of its own";
        ASSERT_GT(counts.size(), 0);
        ASSERT_EQ(indices.size(), counts.size() * 3);
        for (const auto& k : indices) ASSERT_LT(int(k.number), points.size());
        fileTriangles += counts.size();
        // Placed and sized as the node: the box its points span in the world is the node's own,
        // to the flats of a round part drawn with fewer sides.
        const Mesh m = mesh(node);
        sceneTriangles += m.triangleCount();
        // The boxes start inside out, low at 1e9 and high at -1e9, so the first point sets both
        // ends.
        QVector3D lowFile(1e9f, 1e9f, 1e9f), highFile(-1e9f, -1e9f, -1e9f), lowNode = lowFile, highNode = highFile;
        for (const auto& v : points) {
            // The file's points go through the file's matrix, the scene's through world(), so an
            // error in either the geometry or the placing shows up as a different box.
            const QVector3D w = transform(*prim, vec(v));
            lowFile = QVector3D(std::min(lowFile.x(), w.x()), std::min(lowFile.y(), w.y()), std::min(lowFile.z(), w.z()));
            highFile = QVector3D(std::max(highFile.x(), w.x()), std::max(highFile.y(), w.y()), std::max(highFile.z(), w.z()));
        }
        for (const QVector3D& v : m.points) {
            const QVector3D w = world(node, v);
            lowNode = QVector3D(std::min(lowNode.x(), w.x()), std::min(lowNode.y(), w.y()), std::min(lowNode.z(), w.z()));
            highNode = QVector3D(std::max(highNode.x(), w.x()), std::max(highNode.y(), w.y()), std::max(highNode.z(), w.z()));
        }
        // For a cylinder the allowance grows with its radius: 0.01 gives 0.0005 more. A regular
        // polygon of ten sides, for instance, has its flats at 0.951 of the radius, just within
        // the 0.05; other shapes get 1e-5 alone.
        const float slack = float(1e-5 + (node.shape.kind == Shape::Kind::cylinder ? 0.05 * node.shape.radius : 0));
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(lowFile[c], lowNode[c], slack) << "axis " << c;
            EXPECT_NEAR(highFile[c], highNode[c], slack) << "axis " << c;
        }
    }
    // The file draws the rack, not a few shapes: most of the 3D view's triangles.
    EXPECT_GT(fileTriangles, sceneTriangles / 2);
}

// The case logo's transparent parts stay transparent in the file: its picture keeps its alpha and
// its surface takes its opacity from it. A device photo with an alpha channel stays opaque.
TEST(Usdz, CaseLogoTakesItsOpacityFromItsPicture) {
    Rack rack;
    rack.units = 12;
    Device d;
    d.spec.units = 2;
    d.spec.depthMM = 300;
    rack.devices = {d};
    // Sized unlike the photo below, because the loop tells the logo from other pictures by its
    // size.
    QImage logo(100, 50, QImage::Format_ARGB32);
    logo.fill(QColor(255, 255, 255, 0));
    // An opaque block over columns 40 to 59 and rows 20 to 29. The pixel (50, 25) read back below
    // lies in it, and (5, 5) lies outside.
    for (int y = 20; y < 30; ++y)
        for (int x = 40; x < 60; ++x) logo.setPixel(x, y, qRgba(255, 255, 255, 255));
    QImage photo(60, 20, QImage::Format_ARGB32);
    // Half transparent on purpose: its alpha must not reach the surface's opacity.
    photo.fill(QColor(10, 200, 30, 128));
    Sources sources = photos(photo);
    sources.caseLogo = logo;
    const Opened o = open(usdzData(rack, sources));
    int opaquePictures = 0, seeThrough = 0;
    for (const usda::Prim* p : o.layer.byPath) {
        if (p->type != QLatin1String("Material")) continue;
        const usda::Prim* picture = p->child(QStringLiteral("Picture"));
        if (!picture) continue;
        const usda::ZipEntry* e = entry(o, picture->attributes.value(QStringLiteral("inputs:file")).text);
        ASSERT_TRUE(e);
        const QImage image = QImage::fromData(e->data, "PNG");
        // Empty when the opacity is not connected to anything.
        const QString opacity =
            p->child(QStringLiteral("Surface"))->attributes.value(QStringLiteral("inputs:opacity.connect")).text;
        SCOPED_TRACE(p->path.toStdString());
        if (image.size() == logo.size()) {
            ++seeThrough;
            EXPECT_EQ(opacity, p->path + QStringLiteral("/Picture.outputs:a"));
            // The connection names this output, so the picture must declare it too; the reader
            // keeps a declaration that has no value.
            EXPECT_TRUE(picture->attributes.contains(QStringLiteral("outputs:a")));
            EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
            EXPECT_EQ(qAlpha(image.pixel(50, 25)), 255);
        } else {
            ++opaquePictures;
            EXPECT_TRUE(opacity.isEmpty()) << "only the logo is see-through";
        }
    }
    // Exactly one material uses the logo; zero would mean that the checks in that branch never
    // ran.
    EXPECT_EQ(seeThrough, 1);
    EXPECT_GE(opaquePictures, 2); // the photo and the laminates
}
