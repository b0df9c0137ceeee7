/*
 * Turns the bytes of a USDZ file into plain structures that a test can question. readZip goes from
 * the end record to the central directory and from there to the entries, handing back their bytes
 * as stored. parse builds a tree of prims from one layer's text by recursive descent, then indexes
 * them by path. The two halves share no state: the caller passes an entry's data on to the parser.
 * The index holds bare pointers into the tree, so it is good for as long as the prims live.
 */
#pragma once

// A small reader of USDZ files written independently of the program's writer: it walks the zip's
// own headers (local and central), and parses the text layer into prims, attributes and metadata.
// Enough of the USDA grammar for what a layer of plain meshes and preview materials holds; anything
// else it does not know makes it fail loudly rather than guess.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace usda {

// ---------------------------------------------------------------- zip

struct ZipEntry {
    QString name;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 compressed = 0;
    quint32 size = 0;
    // Counted from the start of the archive, so alignment can be checked on it directly.
    quint64 dataOffset = 0;
    // The bytes as they lie in the archive, never decompressed: they are the content itself when
    // method is 0.
    QByteArray data;
};

// Little-endian and put together byte by byte, so the host's order does not matter: 0x50 then 0x4b
// gives 0x4b50. The casts to quint8 keep a byte above 0x7f from turning negative. The header
// fields are read through this check, so a truncated header throws.
inline quint32 rd16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) throw std::runtime_error("zip: read past the end");
    return quint8(b[at]) | quint8(b[at + 1]) << 8;
}
inline quint32 rd32(const QByteArray& b, qsizetype at) {
    return rd16(b, at) | rd16(b, at + 2) << 16;
}

// The entries in central-directory order, each checked against its local header.
inline QList<ZipEntry> readZip(const QByteArray& zip) {
    qsizetype eocd = -1;
    // The end record is 22 bytes long plus a comment of up to 65535, so it is searched for
    // backwards from the last place it could start. A file under 22 bytes skips the loop and is
    // refused below.
    for (qsizetype i = zip.size() - 22; i >= 0 && i >= zip.size() - 22 - 65535; --i)
        if (rd32(zip, i) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd < 0) throw std::runtime_error("zip: no end of central directory");
    const quint32 count = rd16(zip, eocd + 10);
    qsizetype at = rd32(zip, eocd + 16);
    QList<ZipEntry> entries;
    for (quint32 k = 0; k < count; ++k) {
        if (rd32(zip, at) != 0x02014b50) throw std::runtime_error("zip: bad central header");
        ZipEntry e;
        e.method = quint16(rd16(zip, at + 10));
        e.crc = rd32(zip, at + 16);
        e.compressed = rd32(zip, at + 20);
        e.size = rd32(zip, at + 24);
        const quint32 nameLen = rd16(zip, at + 28), extra = rd16(zip, at + 30), comment = rd16(zip, at + 32);
        const quint32 local = rd32(zip, at + 42);
        e.name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // The fixed 46 bytes and the three variable parts lead to the next header: "scene.usda"
        // with no extra field or comment moves on by 56.
        at += 46 + nameLen + extra + comment;
        if (rd32(zip, local) != 0x04034b50) throw std::runtime_error("zip: bad local header");
        if (rd16(zip, local + 8) != e.method || rd32(zip, local + 14) != e.crc ||
            rd32(zip, local + 18) != e.compressed || rd32(zip, local + 22) != e.size)
            throw std::runtime_error("zip: local and central headers differ");
        // The local extra field has its own length, which need not equal the central one, so the
        // start of the data is worked out from the local header alone.
        const quint32 localName = rd16(zip, local + 26), localExtra = rd16(zip, local + 28);
        if (QString::fromUtf8(zip.mid(local + 30, localName)) != e.name)
            throw std::runtime_error("zip: names differ");
        e.dataOffset = local + 30 + localName + localExtra;
        // Without this check mid() would quietly return a shorter piece.
        if (qsizetype(e.dataOffset + e.compressed) > zip.size()) throw std::runtime_error("zip: data past the end");
        e.data = zip.mid(qsizetype(e.dataOffset), e.compressed);
        entries.append(e);
    }
    return entries;
}

// ---------------------------------------------------------------- layer

struct Value {
    // Tells which field is filled: number, items for a list, dict for a dict, text for the others,
    // without their delimiters. The other fields keep their defaults, so reading the wrong one
    // gives 0 or nothing rather than an error. An attribute declared without a value has kind
    // none.
    enum class Kind { none, number, string, token, path, asset, list, dict };
    Kind kind = Kind::none;
    double number = 0;
    QString text;
    QList<Value> items;             // lists and tuples
    QMap<QString, Value> dict;

    // The index must be in range; an item that is not a number reads as 0.
    double at(qsizetype i) const { return items.at(i).number; }
};

struct Prim {
    QString specifier; // def, over, class
    QString type;
    QString name;
    QString path;
    QMap<QString, Value> metadata;
    QMap<QString, Value> attributes; // by full name, "points", "material:binding", "inputs:file", …
    QMap<QString, QString> types;    // attribute name → declared type ("point3f[]")
    // Held by pointer, so a prim keeps its address when the list grows or is copied; Layer::byPath
    // depends on it.
    QList<std::shared_ptr<Prim>> children;

    // Looks at direct children only and returns null when none has the name.
    const Prim* child(const QString& n) const {
        for (const auto& c : children)
            if (c->name == n) return c.get();
        return nullptr;
    }
};

struct Layer {
    QMap<QString, Value> metadata;
    QList<std::shared_ptr<Prim>> roots;
    // Points into the tree under roots, which must outlive any use of it.
    QMap<QString, const Prim*> byPath;
};

// All methods share the cursor i. Those that read something skip blanks first and leave i just
// after what they took.
class Parser {
public:
    explicit Parser(const QByteArray& text) : s(text) {}

    Layer parse() {
        // Checked on the raw text, because skip() would pass over this line as a comment.
        if (!s.startsWith("#usda 1.0")) fail("no #usda 1.0 header");
        i = s.indexOf('\n');
        Layer layer;
        skip();
        if (peek() == '(') layer.metadata = metadata();
        while (skip(), i < s.size()) layer.roots.append(prim(QString()));
        for (const auto& r : layer.roots) index(layer, *r);
        return layer;
    }

private:
    const QByteArray s;
    qsizetype i = 0;

    [[noreturn]] void fail(const char* what) const {
        throw std::runtime_error(std::string("usda: ") + what + " at " + std::to_string(i));
    }
    void skip() {
        while (i < s.size()) {
            if (s[i] == '#') {
                while (i < s.size() && s[i] != '\n') ++i;
            } else if (std::isspace(quint8(s[i]))) {
                ++i;
            } else {
                break;
            }
        }
    }
    // Moves the cursor to the character it returns. At the end it gives '\0', which no closing
    // bracket equals, so an unclosed block runs into word() and throws instead of looping.
    char peek() {
        skip();
        return i < s.size() ? s[i] : '\0';
    }
    void expect(char c) {
        if (peek() != c) fail("unexpected character");
        ++i;
    }
    // Colons, dots and square brackets count as letters, so "outputs:surface.connect" and
    // "point3f[]" each come out as one word.
    QString word() {
        skip();
        const qsizetype b = i;
        while (i < s.size() && (std::isalnum(quint8(s[i])) || s[i] == '_' || s[i] == ':' || s[i] == '.' || s[i] == '[' || s[i] == ']'))
            ++i;
        if (b == i) fail("a name was expected");
        return QString::fromUtf8(s.mid(b, i - b));
    }
    QString string() {
        expect('"');
        // Bytes are gathered first and decoded together, so a UTF-8 character of several bytes is
        // not cut.
        QByteArray out;
        while (i < s.size() && s[i] != '"') {
            if (s[i] == '\n') fail("line break in a string");
            if (s[i] == '\\') {
                ++i;
                if (i >= s.size()) fail("escape at the end");
                const char e = s[i];
                // Any other escaped character stands for itself, which covers \" and \\.
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            } else {
                out += s[i];
            }
            ++i;
        }
        expect('"');
        return QString::fromUtf8(out);
    }
    // The first character decides the kind; lists and dictionaries call back into this method, so
    // they nest freely.
    Value value() {
        Value v;
        const char c = peek();
        if (c == '"') {
            v.kind = Value::Kind::string;
            v.text = string();
        } else if (c == '<' || c == '@') {
            const char end = c == '<' ? '>' : '@';
            ++i;
            const qsizetype b = i;
            while (i < s.size() && s[i] != end) ++i;
            v.kind = c == '<' ? Value::Kind::path : Value::Kind::asset;
            v.text = QString::fromUtf8(s.mid(b, i - b));
            expect(end);
        } else if (c == '(' || c == '[') {
            const char end = c == '(' ? ')' : ']';
            ++i;
            v.kind = Value::Kind::list;
            while (peek() != end) {
                v.items.append(value());
                if (peek() == ',') ++i;
            }
            ++i;
        } else if (c == '{') {
            ++i;
            v.kind = Value::Kind::dict;
            while (peek() != '}') {
                // An entry such as string name = "x" is kept under name; its type is read and
                // dropped.
                word(); // type
                const QString key = word();
                expect('=');
                v.dict.insert(key, value());
            }
            ++i;
        } else if (c == '-' || std::isdigit(quint8(c))) {
            const qsizetype b = i;
            ++i;
            while (i < s.size() && (std::isdigit(quint8(s[i])) || s[i] == '.' || s[i] == 'e' || s[i] == 'E' ||
                                    s[i] == '-' || s[i] == '+'))
                ++i;
            bool ok = false;
            v.kind = Value::Kind::number;
            v.number = s.mid(b, i - b).toDouble(&ok);
            if (!ok) fail("bad number");
        } else {
            v.kind = Value::Kind::token;
            v.text = word();
        }
        return v;
    }
    QMap<QString, Value> metadata() {
        expect('(');
        QMap<QString, Value> m;
        while (peek() != ')') {
            if (peek() == '"') { // a documentation string
                m.insert(QStringLiteral("doc"), value());
                continue;
            }
            QString key = word();
            // The list-editing word is dropped, so prepend references = </A> is found under
            // "references".
            if (key == QLatin1String("prepend") || key == QLatin1String("append") || key == QLatin1String("delete"))
                key = word();
            expect('=');
            m.insert(key, value());
        }
        ++i;
        return m;
    }
    // Reads a prim and, by recursion, those within it. The parent's path is empty for a root,
    // giving "/Rack", then "/Rack/Model" for a child.
    std::shared_ptr<Prim> prim(const QString& parent) {
        auto p = std::make_shared<Prim>();
        p->specifier = word();
        if (p->specifier != QLatin1String("def") && p->specifier != QLatin1String("over") &&
            p->specifier != QLatin1String("class"))
            fail("a prim was expected");
        if (peek() != '"') p->type = word();
        p->name = string();
        p->path = parent + QLatin1Char('/') + p->name;
        if (peek() == '(') p->metadata = metadata();
        expect('{');
        while (peek() != '}') {
            const qsizetype b = i;
            const QString first = word();
            if (first == QLatin1String("def") || first == QLatin1String("over") || first == QLatin1String("class")) {
                // Go back to the specifier, since the nested call reads it again itself.
                i = b;
                p->children.append(prim(p->path));
                continue;
            }
            QString type = first;
            if (type == QLatin1String("uniform") || type == QLatin1String("custom")) type = word();
            const QString name = word();
            p->types.insert(name, type);
            Value v;
            // Without "=" the attribute is still stored, with kind none, so contains() tells that
            // it was declared.
            if (peek() == '=') {
                ++i;
                v = value();
            }
            if (peek() == '(') metadata(); // attribute metadata (interpolation) is not kept
            p->attributes.insert(name, v);
        }
        ++i;
        return p;
    }
    static void index(Layer& layer, const Prim& p) {
        layer.byPath.insert(p.path, &p);
        for (const auto& c : p.children) index(layer, *c);
    }
};

inline Layer parse(const QByteArray& text) {
    return Parser(text).parse();
}

} // namespace usda
