/*
 * Turns a 3D scene into the bytes of a USDZ file: USDA text built by string appending, PNG
 * pictures, and a hand-written zip around them. The nodes are walked once; each writes its mesh to
 * one string while the materials it needs register themselves, and their pictures, on first use.
 * The layer is therefore put together only after the walk, materials ahead of meshes, and goes
 * first into the zip with the pictures behind it. Sharing of materials and pictures rests on
 * caches that live for one layer() call. The atomics in Progress are what another thread may touch
 * meanwhile: a stop gives an empty result, which writeUsdz() reports as a failure.
 */
#include "export/usdz.h"
#include "app/pngfile.h"

#include "app/filewrite.h"
#include "export/mesh3d.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include <zlib.h>

namespace zr::Usdz {

using namespace Export3D;

namespace {

// ---------------------------------------------------------------- text

void number(std::string& out, double v) {
    if (!std::isfinite(v)) v = 0; // never written; the scene has none, but a file never gets one
    if (v == 0) v = 0;            // no "-0"
    char buffer[32];
    // As a float, to_chars gives the shortest text that reads back to the same float, always with
    // a point whatever the locale: 0.1 is written "0.1", where the float widened to double would
    // need many more digits.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, float(v));
    out.append(buffer, result.ptr);
}

void integer(std::string& out, qint64 v) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

// A number to a fixed count of decimals (at most 6), its trailing zeros dropped: the meshes' points to
// the micrometre, their normals and picture coordinates to 1e-5, far finer than anything drawn.
void rounded(std::string& out, double v, int decimals) {
    // Indexed by the count of decimals, hence the clamp to 0…6 just below; six is also what keeps
    // the digits within the 8-byte buffer.
    static constexpr qint64 kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    decimals = std::clamp(decimals, 0, 6);
    const double scaled = v * double(kTens[decimals]);
    // Keeps llround within the range of a 64-bit integer. Infinities and NaN come this way too,
    // and number() writes them as 0.
    if (!std::isfinite(scaled) || std::abs(scaled) > 1e15) {
        number(out, v);
        return;
    }
    qint64 q = std::llround(scaled);
    // Must come before the sign: −0.000001 at 5 decimals rounds to 0 and would otherwise be
    // written "-0".
    if (q == 0) {
        out += '0';
        return;
    }
    if (q < 0) {
        out += '-';
        q = -q;
    }
    integer(out, q / kTens[decimals]);
    qint64 fraction = q % kTens[decimals];
    if (fraction == 0) return;
    int digits = decimals;
    // Ends because the fraction is not 0 here. Example: −0.0125 at 5 decimals gives q = 1250 after
    // the sign, whole part 0, fraction 1250 on 5 digits; one zero is dropped, leaving 125 on 4
    // digits.
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    char buffer[8];
    // Filled from the last digit backwards over exactly `digits` places, so the zeros right after
    // the point are kept: 125 on 4 digits becomes "0125", and the number reads "-0.0125".
    for (int i = digits - 1; i >= 0; --i) {
        buffer[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    out += '.';
    out.append(buffer, size_t(digits));
}

void roundedVec3(std::string& out, const QVector3D& v, int decimals) {
    out += '(';
    rounded(out, v.x(), decimals);
    out += ", ";
    rounded(out, v.y(), decimals);
    out += ", ";
    rounded(out, v.z(), decimals);
    out += ')';
}

void vec3(std::string& out, const QVector3D& v) {
    out += '(';
    number(out, v.x());
    out += ", ";
    number(out, v.y());
    out += ", ";
    number(out, v.z());
    out += ')';
}

// Pads to at least four digits and never cuts: 7 gives "Part_0007", 12345 gives "Part_12345". The
// buffer holds the longest prefix used here, "Material", with any 64-bit index.
std::string id(const char* prefix, qsizetype index) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s_%04lld", prefix, static_cast<long long>(index));
    return buffer;
}

// ---------------------------------------------------------------- materials and pictures

struct Pictures {
    // The pictures in order of first use; a picture's place here is also the number in its name,
    // starting at t0000.
    QList<Entry> entries;
    // Keyed by address, which is sound only while the scene keeps its pictures alive, as it does
    // during layer(). It spares encoding the same image again.
    QHash<const QImage*, QString> byPicture;
    QHash<QByteArray, QString> byContent;

    // Looks first by address, then by the SHA-1 of the encoded PNG, so two separate images with
    // the same bytes share one entry. Both maps are filled, so the second image is encoded once
    // only.
    QString name(const Picture& picture) {
        if (auto it = byPicture.find(picture.get()); it != byPicture.end()) return *it;
        const QByteArray png = encodePng(*picture);
        const QByteArray digest = QCryptographicHash::hash(png, QCryptographicHash::Sha1);
        QString n = byContent.value(digest);
        if (n.isEmpty()) {
            n = QString::asprintf("textures/t%04lld.png", static_cast<long long>(entries.size()));
            entries.append({n, png});
            byContent.insert(digest, n);
        }
        byPicture.insert(picture.get(), n);
        return n;
    }
};

// Gathers the material prims as the meshes ask for them. `text` grows apart from the mesh text, so
// a material can be added in the middle of writing a mesh.
struct Materials {
    Pictures& pictures;
    std::string text;
    std::map<std::string, std::string> byKey; // key → prim path
    QHash<const Material*, std::string> byMaterial;

    // Gives the prim path of a material and writes the prim the first time its look is met. The
    // key joins what sets the look, with pictures by entry name, so distinct Material objects that
    // look the same share one prim. The picture names must be taken first, as they are part of the
    // key.
    std::string path(const MaterialRef& m) {
        if (auto it = byMaterial.find(m.get()); it != byMaterial.end()) return *it;
        const QString picture = m->picture ? pictures.name(m->picture) : QString();
        // A relief of zero intensity is left out altogether: no picture is stored for it and no
        // normal is connected.
        const QString relief = m->normalMap && m->normalIntensity > 0 ? pictures.name(m->normalMap) : QString();
        std::string key;
        key += picture.toStdString();
        key += '|';
        key += relief.toStdString();
        key += '|';
        number(key, m->normalIntensity);
        key += '|';
        integer(key, m->color.rgba());
        key += '|';
        number(key, m->roughness);
        key += '|';
        number(key, m->metalness);
        key += m->lighting == Material::Lighting::constant ? "|c" : "|p";
        if (seeThrough(*m)) key += "|a";
        // The lookup inserts an empty path for a new key, which is how a first meeting is told
        // below. The new key is thus already counted by size(), and the numbering starts at
        // Material_0001. The reference stays valid since a std::map does not move its elements.
        std::string& p = byKey[key];
        if (p.empty()) {
            const std::string name = id("Material", qsizetype(byKey.size()));
            p = "/Rack/Materials/" + name;
            write(name, *m, picture, relief);
        }
        byMaterial.insert(m.get(), p);
        return p;
    }

    // The picture's alpha is the surface's opacity (the case logo over the side panel).
    static bool seeThrough(const Material& m) { return m.seeThrough && m.picture && m.picture->hasAlphaChannel(); }

    // Appends one Material prim: its surface shader, then only the texture shaders it uses. The
    // connections are absolute paths built from `base`, so the shader names Surface, Coordinates,
    // Relief and Picture must match those in the connections.
    void write(const std::string& name, const Material& m, const QString& picture, const QString& relief) {
        const std::string base = "/Rack/Materials/" + name;
        text += "        def Material \"" + name + "\"\n        {\n";
        text += "            token outputs:surface.connect = <" + base + "/Surface.outputs:surface>\n";
        text += "            def Shader \"Surface\"\n            {\n";
        text += "                uniform token info:id = \"UsdPreviewSurface\"\n";
        const bool constant = m.lighting == Material::Lighting::constant;
        const char* channel = constant ? "emissiveColor" : "diffuseColor";
        if (!picture.isEmpty()) {
            text += std::string("                color3f inputs:") + channel + ".connect = <" + base +
                    "/Picture.outputs:rgb>\n";
        } else {
            text += std::string("                color3f inputs:") + channel + " = ";
            vec3(text, QVector3D(m.color.redF(), m.color.greenF(), m.color.blueF()));
            text += '\n';
        }
        // A constant material shows its colour by emission alone. The diffuse colour has to be set
        // to black, since the surface's own default is a grey that would add lit shading.
        if (constant) text += "                color3f inputs:diffuseColor = (0, 0, 0)\n";
        const bool alpha = !picture.isEmpty() && seeThrough(m);
        if (alpha) text += "                float inputs:opacity.connect = <" + base + "/Picture.outputs:a>\n";
        text += "                float inputs:roughness = ";
        number(text, constant ? 1 : m.roughness);
        text += "\n                float inputs:metallic = ";
        number(text, constant ? 0 : m.metalness);
        if (!relief.isEmpty()) {
            text += "\n                normal3f inputs:normal.connect = <" + base + "/Relief.outputs:rgb>";
        }
        text += "\n                token outputs:surface\n            }\n";
        // One reader serves both textures. Its "st" is the primvars:st that geometry() writes on
        // each mesh.
        if (!picture.isEmpty() || !relief.isEmpty()) {
            text += "            def Shader \"Coordinates\"\n            {\n";
            text += "                uniform token info:id = \"UsdPrimvarReader_float2\"\n";
            text += "                string inputs:varname = \"st\"\n";
            text += "                float2 outputs:result\n            }\n";
        }
        if (!relief.isEmpty()) {
            // The map's 0…255 channels are the normal's −1…1, its x and y (down the picture, while
            // st's t goes up) scaled by the intensity.
            const double k = std::clamp(m.normalIntensity, 0.0, 1.0);
            text += "            def Shader \"Relief\"\n            {\n";
            text += "                uniform token info:id = \"UsdUVTexture\"\n";
            text += "                asset inputs:file = @" + relief.toStdString() + "@\n";
            text += "                float2 inputs:st.connect = <" + base + "/Coordinates.outputs:result>\n";
            text += "                token inputs:wrapS = \"repeat\"\n";
            text += "                token inputs:wrapT = \"repeat\"\n";
            // The relief holds directions, not colours: an sRGB decoding would bend the normals.
            text += "                token inputs:sourceColorSpace = \"raw\"\n";
            // A texture gives channel × scale + bias, with the channel in 0…1. With k = 0.5, a red
            // of 0.75 gives x = 1 × 0.75 − 0.5 = 0.25, and the same green gives y = −0.25. Blue is
            // not weakened by k: it goes from −1 to 1 by 2 and −1.
            text += "                float4 inputs:scale = (";
            number(text, 2 * k);
            text += ", ";
            number(text, -2 * k);
            text += ", 2, 1)\n                float4 inputs:bias = (";
            number(text, -k);
            text += ", ";
            number(text, k);
            text += ", -1, 0)\n";
            text += "                float3 outputs:rgb\n            }\n";
        }
        if (!picture.isEmpty()) {
            text += "            def Shader \"Picture\"\n            {\n";
            text += "                uniform token info:id = \"UsdUVTexture\"\n";
            text += "                asset inputs:file = @" + picture.toStdString() + "@\n";
            text += "                float2 inputs:st.connect = <" + base + "/Coordinates.outputs:result>\n";
            text += "                token inputs:wrapS = \"repeat\"\n";
            text += "                token inputs:wrapT = \"repeat\"\n";
            text += "                float3 outputs:rgb\n";
            if (alpha) text += "                float outputs:a\n";
            text += "            }\n";
        }
        text += "        }\n";
    }
};

// Writes the node's placement, a rotation and a move without scale; the points stay in the node's
// own axes. Unrotated at (1, 2, 3), the rows are (1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0) and (1,
// 2, 3, 1).
void matrix(std::string& out, const Node& node) {
    // Row vectors: a point p becomes p × M, so each row is where an axis goes, the last the move.
    const QVector3D x = node.rotation.rotatedVector({1, 0, 0});
    const QVector3D y = node.rotation.rotatedVector({0, 1, 0});
    const QVector3D z = node.rotation.rotatedVector({0, 0, 1});
    const auto row = [&](const QVector3D& v, double w) {
        out += '(';
        number(out, v.x());
        out += ", ";
        number(out, v.y());
        out += ", ";
        number(out, v.z());
        out += ", ";
        number(out, w);
        out += ')';
    };
    out += "            matrix4d xformOp:transform = (";
    row(x, 0);
    out += ", ";
    row(y, 0);
    out += ", ";
    row(z, 0);
    out += ", ";
    row(node.position, 1);
    out += ")\n            uniform token[] xformOpOrder = [\"xformOp:transform\"]\n";
}

// The geometry of a mesh prim: its faces, points, normals and picture coordinates.
void geometry(std::string& out, const Mesh& m) {
    // Without this, USD takes the mesh as a subdivision cage (Catmull-Clark by default) and rounds
    // off the flat parts.
    out += "            uniform token subdivisionScheme = \"none\"\n";
    out += "            int[] faceVertexCounts = [";
    // Each face is a triangle: one count of 3 per triangle, matched by three entries in the index
    // list.
    for (qsizetype t = 0; t < m.triangleCount(); ++t) out += t ? ", 3" : "3";
    out += "]\n            int[] faceVertexIndices = [";
    for (qsizetype i = 0; i < m.indices.size(); ++i) {
        if (i) out += ", ";
        integer(out, m.indices[i]);
    }
    out += "]\n            point3f[] points = [";
    for (qsizetype i = 0; i < m.points.size(); ++i) {
        if (i) out += ", ";
        roundedVec3(out, m.points[i], 6);
    }
    out += "]\n            normal3f[] normals = [";
    for (qsizetype i = 0; i < m.normals.size(); ++i) {
        if (i) out += ", ";
        roundedVec3(out, m.normals[i], 5);
    }
    // One normal per point, picked by the same index as the point; the picture coordinates follow
    // the same rule, so the three arrays must stay parallel.
    out += "] (\n                interpolation = \"vertex\"\n            )\n";
    out += "            texCoord2f[] primvars:st = [";
    for (qsizetype i = 0; i < m.uv.size(); ++i) {
        if (i) out += ", ";
        out += '(';
        rounded(out, m.uv[i].x(), 5);
        out += ", ";
        rounded(out, 1 - m.uv[i].y(), 5); // v upwards: the picture's first row at the top
        out += ')';
    }
    out += "] (\n                interpolation = \"vertex\"\n            )\n";
}

// The file's level of detail: the small round parts (rivets, bolts, pins: radius 5 mm or less) are
// written with 12 sides, which read round at any distance a rack is looked at; the 3D view keeps
// its own.
Node detailed(const Node& node) {
    constexpr int kSmallSegments = 12;
    // Lengths are in metres. A cylinder of radius 0.003 with 32 sides gets 12, one of 0.006 keeps
    // its 32, and one with 12 or fewer is never given more. The negated comparison also leaves a
    // NaN radius alone.
    if (node.shape.kind != Shape::Kind::cylinder || !(node.shape.radius <= 0.005) ||
        node.shape.segments <= kSmallSegments)
        return node;
    Node n = node;
    n.shape.segments = kSmallSegments;
    return n;
}

// Every mesh prim holds its own geometry, in full: a reader without composition (references,
// classes) sees the whole rack, and each part stands on its own in any tool.
void meshPrim(std::string& out, const Node& given, const std::string& name, Materials& materials) {
    // The reduction comes before the mesh is made, so triangle count, indices and material numbers
    // all belong to the same shape.
    const Node node = detailed(given);
    const Mesh m = mesh(node);
    out += "        def Mesh \"" + name + "\" (\n            prepend apiSchemas = [\"MaterialBindingAPI\"]\n";
    // The name is free text, so it is escaped and kept as data; the prim itself takes the
    // generated identifier, as USD prim names do not accept arbitrary characters.
    if (node.name) out += "            customData = {\n                string name = " + quoted(*node.name).toStdString() + "\n            }\n";
    out += "        )\n        {\n";
    geometry(out, m);
    matrix(out, node);

    // One material for the whole mesh, or one subset of faces per distinct material.
    QList<std::string> paths;
    // Kept in the order of node.materials, since triangleMaterial indexes this list below.
    for (const MaterialRef& mat : node.materials) paths.append(materials.path(mat));
    bool single = true;
    // Paths are compared, not material objects: several slots whose materials share a prim still
    // count as one and need no subsets.
    for (const std::string& p : paths) single = single && p == paths.first();
    if (!paths.isEmpty() && single) {
        out += "            rel material:binding = <" + paths.first() + ">\n";
    } else if (!paths.isEmpty()) {
        // Grouped by path, so slots sharing a prim fall into one subset: with slots A, B, A and
        // triangles using slots 0, 1, 2, A gets faces 0 and 2, and B gets face 1. Each triangle
        // goes into one list only, as the nonOverlapping family requires. The sorted map gives the
        // subsets a stable order.
        std::map<std::string, QList<qsizetype>> faces;
        for (qsizetype t = 0; t < m.triangleCount(); ++t) faces[paths[m.triangleMaterial[t]]].append(t);
        out += "            uniform token subsetFamily:materialBind:familyType = \"nonOverlapping\"\n";
        int k = 0;
        for (const auto& [path, list] : faces) {
            out += "            def GeomSubset \"" + id("Faces", k++) +
                   "\" (\n                prepend apiSchemas = [\"MaterialBindingAPI\"]\n            )\n            {\n";
            out += "                uniform token elementType = \"face\"\n";
            out += "                uniform token familyName = \"materialBind\"\n";
            out += "                int[] indices = [";
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (i) out += ", ";
                integer(out, list[i]);
            }
            out += "]\n                rel material:binding = <" + path + ">\n            }\n";
        }
    }
    out += "        }\n";
}

// ---------------------------------------------------------------- zip

quint32 crc32(const QByteArray& data) {
    // zlib's, taken in pieces its 32-bit length holds.
    uLong c = ::crc32(0L, Z_NULL, 0);
    for (qsizetype at = 0; at < data.size();) {
        const uInt n = uInt(std::min<qsizetype>(data.size() - at, 1 << 30));
        // The leading :: picks zlib's function; without it the name would mean this one. The
        // running value is passed back in, so the pieces give the same sum as one pass.
        c = ::crc32(c, reinterpret_cast<const Bytef*>(data.constData() + at), n);
        at += n;
    }
    return quint32(c);
}

// The zip's numbers are little-endian, low byte first: 0x1986 is written 86 19.
void le16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
void le32(QByteArray& out, quint32 v) {
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}

} // namespace

// Works on the UTF-8 bytes and leaves accented letters as they are. For instance, A"1 becomes
// "A\"1", outer quotes included.
QByteArray quoted(const QString& text) {
    QByteArray out("\"");
    for (char c : text.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // The cast matters where char is signed: the bytes of an accented letter, such as C3
            // A9 for é, would be negative, pass for control characters and become spaces.
            if (quint8(c) < 0x20 || c == 0x7F) out += ' '; // other control characters
            else out += c;
        }
    }
    out += '"';
    return out;
}

Layer layer(const Scene& scene, Progress* progress) {
    Pictures pictures;
    Materials materials{pictures, {}, {}, {}};
    std::string meshes;
    // About what a part takes, so that the text of a large rack is not copied at each doubling.
    meshes.reserve(size_t(scene.nodes.size()) * 4096);
    // Devices and other parts are counted apart, both from 0; the differing prefixes keep the
    // names unique under Model.
    int devices = 0, parts = 0;
    for (const Node& node : scene.nodes) {
        // Tested before each node, so a stop waits for one mesh at most, along with any pictures
        // it has to encode.
        if (progress && progress->stop.load()) return {};
        meshPrim(meshes, node, node.device ? id("Device", devices++) : id("Part", parts++), materials);
        if (progress) progress->done.fetch_add(1);
    }

    std::string text;
    text.reserve(meshes.size() + materials.text.size() + 512);
    text += "#usda 1.0\n(\n    defaultPrim = \"Rack\"\n    metersPerUnit = 1\n    upAxis = \"Y\"\n)\n\n";
    text += "def Xform \"Rack\" (\n    kind = \"component\"\n)\n{\n";
    // Can be written only now: the material text is complete once the last node has been through
    // meshPrim().
    text += "    def Scope \"Materials\"\n    {\n" + materials.text + "    }\n\n";
    text += "    def Scope \"Model\"\n    {\n";
    // The meshes sit under /Rack/Model; their lines were written with the same indentation.
    text += meshes;
    // Assigning a new string frees the mesh text, already copied into `text`, before the
    // conversion below makes another copy of the whole layer.
    meshes = std::string();
    text += "    }\n}\n";
    return {QByteArray::fromStdString(text), pictures.entries};
}

// Writes each entry as local header, name, padding and data, while building the central directory
// alongside; the directory and the end record close the file. The data is taken as it is, without
// compression.
QByteArray storedZip(const QList<Entry>& entries) {
    QByteArray out;
    QByteArray central;
    // An upper estimate, to avoid growing the buffer: 22 bytes for the end record, then per entry
    // the data, the name twice, headers of 30 and 46 bytes, and 128 for the padding, which never
    // exceeds 67.
    qsizetype total = 22;
    for (const Entry& e : entries) total += e.data.size() + 2 * e.name.size() + 30 + 46 + 128;
    out.reserve(total);
    for (const Entry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        const quint32 crc = crc32(e.data);
        const quint32 offset = quint32(out.size());
        // Padding in the extra field (id 0x1986) puts the data on a multiple of 64.
        qsizetype pad = (64 - (offset + 30 + name.size()) % 64) % 64;
        // An extra field needs 4 bytes for its own id and length, so a gap of 1 to 3 is widened by
        // 64, which keeps the alignment. For "scene.usda" at offset 0, 30 + 10 = 40 leaves 24: 4
        // bytes of header and 20 zeros, and the data starts at 64.
        if (pad > 0 && pad < 4) pad += 64;
        le32(out, 0x04034b50);
        le16(out, 10); // version needed: stored
        le16(out, 0);  // flags
        le16(out, 0);  // stored
        le16(out, 0);  // time
        le16(out, 0x21); // date: 1980-01-01
        le32(out, crc);
        // The stored size and the real size, equal because nothing is compressed.
        le32(out, quint32(e.data.size()));
        le32(out, quint32(e.data.size()));
        le16(out, quint32(name.size()));
        le16(out, quint32(pad));
        out += name;
        if (pad > 0) {
            le16(out, 0x1986);
            // The length in an extra field does not count its own 4-byte header.
            le16(out, quint32(pad - 4));
            out += QByteArray(pad - 4, '\0');
        }
        out += e.data;

        // The directory's record of the same entry: sum, sizes and name must agree with the local
        // header.
        le32(central, 0x02014b50);
        le16(central, 20); // made by
        le16(central, 10);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0x21);
        le32(central, crc);
        le32(central, quint32(e.data.size()));
        le32(central, quint32(e.data.size()));
        le16(central, quint32(name.size()));
        // The padding belongs to the local header alone; the directory needs none.
        le16(central, 0); // extra
        le16(central, 0); // comment
        le16(central, 0); // disk
        le16(central, 0); // internal attributes
        le32(central, 0); // external attributes
        // Points to the local header, not to the aligned data.
        le32(central, offset);
        central += name;
    }
    // Taken before the directory is appended: the end record must say where it begins.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, quint32(entries.size()));
    le16(out, quint32(entries.size()));
    le32(out, quint32(central.size()));
    le32(out, centralOffset);
    le16(out, 0);
    return out;
}

// Makes the layer, then packs it. The pictures keep the entry names the layer's text refers to, so
// they resolve beside scene.usda inside the zip.
QByteArray file(const Scene& scene, Progress* progress) {
    Layer l = layer(scene, progress);
    // Needed as layer() returns empty text when stopped, and an empty layer would still make a
    // zip. It also catches a stop that came after the last node.
    if (progress && progress->stop.load()) return {};
    QList<Entry> entries{{QStringLiteral("scene.usda"), std::move(l.text)}};
    entries += std::move(l.textures);
    QByteArray zip = storedZip(entries);
    // The last step, which brings the count up to Progress::steps().
    if (progress) progress->done.fetch_add(1);
    return zip;
}

} // namespace zr::Usdz

namespace zr::Export3D {

// No Progress is passed, so this call cannot be stopped and runs to its end on the calling thread.
QByteArray usdzData(const Rack& rack, const Sources& sources) {
    return Usdz::file(scene(rack, true, false, false, sources));
}

std::optional<QString> write(const Rack& rack, const QString& path, const Sources& sources) {
    return writeUsdz(usdzData(rack, sources), path);
}

std::optional<QString> writeUsdz(const QByteArray& data, const QString& path) {
    // The zip's 32-bit sizes hold any scene the caps allow; a larger one is refused, never wrapped.
    if (data.isEmpty() || data.size() >= 0xFFFFFFFFll) return usdzFailure();
    return writeFileSafely(path, data);
}

QString usdzFileName(const Rack& rack) {
    QString name = rack.name;
    // A slash would be read as a folder in a path: "Salle A/B" gives "Salle A-B.usdz".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name + QStringLiteral(".usdz");
}

} // namespace zr::Export3D
