#include "export/usdz.h"

#include "app/filewrite.h"
#include "export/exportsave.h"
#include "export/filechooser.h"
#include "export/usda_reader.h"
#include "export/usdzexport.h"
#include "library/sample.h"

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
    QImage image(80, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            image.setPixel(x, y, y < 20 ? (x < 40 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                        : (x < 40 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return image;
}

Sources photos(const QImage& front) {
    Sources s;
    s.photo = [front](const DeviceSpec&, bool rear) { return rear ? QImage() : front; };
    return s;
}

struct Opened {
    QList<usda::ZipEntry> entries;
    usda::Layer layer;
};

Opened open(const QByteArray& file) {
    Opened o;
    o.entries = usda::readZip(file);
    if (o.entries.isEmpty()) throw std::runtime_error("empty zip");
    o.layer = usda::parse(o.entries.first().data);
    return o;
}

const usda::ZipEntry* entry(const Opened& o, const QString& name) {
    for (const auto& e : o.entries)
        if (e.name == name) return &e;
    return nullptr;
}

QList<const usda::Prim*> meshes(const usda::Layer& layer) {
    QList<const usda::Prim*> out;
    for (const usda::Prim* p : layer.byPath)
        if (p->type == QLatin1String("Mesh")) out.append(p);
    return out;
}

// The material bound to a face of a mesh: its subset's binding, else the mesh's.
QString bindingOfFace(const usda::Prim& mesh, int face) {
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
    if (!picture) return 0;
    const usda::ZipEntry* e = entry(o, picture->attributes.value(QStringLiteral("inputs:file")).text);
    if (!e) return 0;
    const QImage image = QImage::fromData(e->data, "PNG");
    const int x = std::clamp(int(st.x() * image.width()), 0, image.width() - 1);
    const int y = std::clamp(int((1 - st.y()) * image.height()), 0, image.height() - 1);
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
        EXPECT_EQ(e.method, 0);
        EXPECT_EQ(e.compressed, e.size);
        EXPECT_EQ(e.dataOffset % 64, 0u);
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
    const Scene s = scene(rack, true, false, false, photos(quadrants()));
    EXPECT_EQ(all.size(), s.nodes.size());
    int devices = 0;
    QSet<QString> used;
    for (const usda::Prim* m : all) {
        SCOPED_TRACE(m->path.toStdString());
        EXPECT_EQ(m->attributes.value(QStringLiteral("subdivisionScheme")).text, QStringLiteral("none"));
        const auto& counts = m->attributes.value(QStringLiteral("faceVertexCounts")).items;
        const auto& indices = m->attributes.value(QStringLiteral("faceVertexIndices")).items;
        const auto& points = m->attributes.value(QStringLiteral("points")).items;
        EXPECT_EQ(indices.size(), counts.size() * 3);
        EXPECT_EQ(m->attributes.value(QStringLiteral("normals")).items.size(), points.size());
        EXPECT_EQ(m->attributes.value(QStringLiteral("primvars:st")).items.size(), points.size());
        for (const auto& k : indices) ASSERT_LT(int(k.number), points.size());
        // Every face has exactly one material, and every material path is a Material prim.
        QList<int> seen(counts.size(), 0);
        for (const auto& c : m->children)
            for (const auto& v : c->attributes.value(QStringLiteral("indices")).items) ++seen[int(v.number)];
        for (qsizetype f = 0; f < counts.size(); ++f) {
            const QString binding = bindingOfFace(*m, int(f));
            const usda::Prim* mat = o.layer.byPath.value(binding);
            ASSERT_TRUE(mat) << binding.toStdString();
            EXPECT_EQ(mat->type, QStringLiteral("Material"));
            EXPECT_LE(seen[f], 1);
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
        const usda::Prim* shader = o.layer.byPath.value(surface.section(QLatin1Char('.'), 0, 0));
        ASSERT_TRUE(shader);
        EXPECT_EQ(shader->attributes.value(QStringLiteral("info:id")).text, QStringLiteral("UsdPreviewSurface"));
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
    n.shape.width = 0.2;
    n.shape.height = 0.1;
    n.shape.length = 0.4;
    n.position = QVector3D(1, 2, 3);
    n.rotation = QQuaternion::fromAxisAndAngle(0, 1, 0, 90) * QQuaternion::fromAxisAndAngle(1, 0, 0, 30);
    n.materials = {material(Qt::red, 0.5, 0)};
    s.nodes = {n};
    const Opened o = open(Usdz::file(s));
    const QList<const usda::Prim*> all = meshes(o.layer);
    ASSERT_EQ(all.size(), 1);
    for (const QVector3D& p : {QVector3D(0.1f, 0.05f, 0.2f), QVector3D(-0.1f, 0.05f, -0.2f), QVector3D(0, 0, 0)}) {
        const QVector3D expected = n.rotation.rotatedVector(p) + n.position;
        const QVector3D got = transform(*all.first(), p);
        EXPECT_LT((got - expected).length(), 1e-5) << got.x() << " " << got.y() << " " << got.z();
    }
    // The mesh's own points are the untransformed box.
    float maxZ = -1;
    for (const auto& p : all.first()->attributes.value(QStringLiteral("points")).items)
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
        const float right = c.rear ? -1 : 1;   // the viewer's right along x
        int checked = 0;
        for (qsizetype t = 0; t < idx.size() / 3; ++t) {
            const QString binding = bindingOfFace(*mesh, int(t));
            bool onPhotoFace = true; // all three corners on the face towards the viewer
            for (int k = 0; k < 3; ++k) onPhotoFace = onPhotoFace && vec(points[int(idx[t * 3 + k].number)]).z() * facing > 0.1f;
            if (!onPhotoFace) continue;
            for (int k = 0; k < 3; ++k) {
                const int v = int(idx[t * 3 + k].number);
                const QVector3D p = vec(points[v]);
                const QVector2D uv(float(st[v].at(0)), float(st[v].at(1)));
                // Nudge the sample inside the picture, away from the corner.
                const QVector2D inside(uv.x() * 0.9f + 0.05f, uv.y() * 0.9f + 0.05f);
                const bool isRight = p.x() * right > 0, isTop = p.y() > 0;
                const QRgb expected = isTop ? (isRight ? 0x00FF00 : 0xFF0000) : (isRight ? 0xFFFFFF : 0x0000FF);
                EXPECT_EQ(sample(o, binding, inside), expected) << p.x() << " " << p.y();
                ++checked;
            }
        }
        EXPECT_EQ(checked, 6);
    }
}

TEST(Usdz, DeviceNamesStayTextNeverNames) {
    Rack rack;
    Device d;
    d.spec.units = 1;
    d.spec.depthMM = 300;
    d.name = QStringLiteral("Régie \"A\"\\B\n</Rack>@x@ /../");
    rack.devices = {d};
    const Opened o = open(usdzData(rack, Sources{}));
    const usda::Prim* mesh = o.layer.byPath.value(QStringLiteral("/Rack/Model/Device_0000"));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->metadata.value(QStringLiteral("customData")).dict.value(QStringLiteral("name")).text, d.name);
    for (const auto& e : o.entries) EXPECT_FALSE(e.name.contains(QLatin1String("..")));
}

TEST(Usdz, SamePictureIsStoredOnce) {
    Rack rack;
    for (int u : {1, 3, 5}) {
        Device d;
        d.spec.units = 1;
        d.spec.depthMM = 300;
        d.u = u;
        rack.devices.append(d);
    }
    const Opened o = open(usdzData(rack, photos(quadrants())));
    int photosStored = 0;
    for (const auto& e : o.entries)
        if (QImage::fromData(e.data, "PNG").size() == QSize(80, 40)) ++photosStored;
    EXPECT_EQ(photosStored, 1);
}

TEST(Usdz, NoNonFiniteNumberIsWritten) {
    const Opened o = open(usdzData(Sample::project().racks.first(), Sources{}));
    const QByteArray& text = o.entries.first().data;
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\b(inf|nan)\\b"), QRegularExpression::CaseInsensitiveOption)
                     .match(QString::fromUtf8(text))
                     .hasMatch());
}

TEST(Usdz, WriteGoesThroughTheSafeWrite) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("rack.usdz"));
    const Rack rack = Sample::project().racks.first();
    ASSERT_EQ(write(rack, path, Sources{}), std::nullopt);
    const qint64 size = QFileInfo(path).size();
    EXPECT_GT(size, 10000);
    {
        writefault::Guard fault({writefault::At::Write, 100});
        EXPECT_TRUE(write(rack, path, photos(quadrants())).has_value());
    }
    EXPECT_EQ(QFileInfo(path).size(), size); // the earlier file is whole
    Rack named;
    named.name = QStringLiteral("A/B");
    EXPECT_EQ(usdzFileName(named), QStringLiteral("A-B.usdz"));
}

TEST(UsdzExport, AsksThenWritesOrSaysItFailed) {
    QTemporaryDir dir;
    Rack rack = Sample::project().racks.first();
    rack.name = QStringLiteral("Régie/A");
    QList<SaveRequest> asked;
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
        writefault::Guard full({writefault::At::Sync});
        EXPECT_FALSE(Export3D::exportUsdz(rack, nullptr, alert));
    }
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Le modèle 3D n'a pas pu être créé.")});
    EXPECT_EQ(QFileInfo(answer).size(), size);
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
    ExportAlert::BoxFakeGuard look([&](const QMessageBox& box) {
        boxes.append({box.windowTitle(), box.text(), box.informativeText()});
    });
    {
        writefault::Guard full({writefault::At::Sync});
        EXPECT_FALSE(Export3D::exportUsdz(rack, nullptr));
    }
    ExportAlert::show(nullptr, QStringLiteral("Le fichier n'a pas pu être écrit."));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].title, QString());
    EXPECT_EQ(boxes[0].text, QStringLiteral("Le modèle 3D n'a pas pu être créé."));
    EXPECT_EQ(boxes[0].details, QString());
    EXPECT_EQ(boxes[1].title, QStringLiteral("L'export a échoué"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Le fichier n'a pas pu être écrit."));
}

TEST(UsdzExport, PythonReaderAcceptsTheSampleRacksFile) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is installed by scripts/setup";
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    const QString path = QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("regie-video.usdz"));
    ASSERT_EQ(write(Sample::project().racks.first(), path, photos(quadrants())), std::nullopt);
    QProcess process;
    process.start(python, {QStringLiteral(ZR_SOURCE_DIR "/tests/export/check_usdz.py"), path});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(" meshes, "))) << out.toStdString();

    // It does see a misaligned entry.
    QByteArray broken = Usdz::storedZip({{QStringLiteral("scene.usda"), "#usda 1.0\n"}});
    broken.insert(0, "x"); // shifts every offset by one
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("bad.usdz")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(broken);
    f.close();
    process.start(python, {QStringLiteral(ZR_SOURCE_DIR "/tests/export/check_usdz.py"), f.fileName()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_NE(process.exitCode(), 0);
}
