#pragma once

// A small, strict JSON document: parsing (RFC 8259, UTF-8 checked, depth-limited) into a flat tree,
// building one, and writing it with keys sorted. Faster than QJsonDocument for project files, and
// numbers keep their full precision both ways.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr::json {

enum class Type : std::uint8_t { undefined, null, boolean, number, string, array, object };

class Document;

// A read-only view of one value of a document. A missing member or element is `undefined`.
class Value {
public:
    Value() = default;

    inline Type type() const;
    bool isUndefined() const { return type() == Type::undefined; }
    bool isNull() const { return type() == Type::null; }
    bool isBool() const { return type() == Type::boolean; }
    bool isNumber() const { return type() == Type::number; }
    bool isString() const { return type() == Type::string; }
    bool isArray() const { return type() == Type::array; }
    bool isObject() const { return type() == Type::object; }

    bool toBool() const;
    double toDouble() const;
    std::string_view utf8() const; // a string's bytes
    QString toString() const;

    // Arrays and objects.
    std::uint32_t size() const;
    Value at(std::uint32_t index) const;          // an array's element
    Value operator[](std::string_view key) const; // an object's member (the first of that name)
    std::string_view keyAt(std::uint32_t index) const;
    Value valueAt(std::uint32_t index) const;

private:
    friend class Document;
    Value(const Document* doc, std::uint32_t node) : m_doc(doc), m_node(node) {}
    const Document* m_doc = nullptr;
    std::uint32_t m_node = 0;
};

// Where parsing stopped and why.
struct ParseError {
    enum class Kind {
        none,
        unexpectedEnd,
        unexpectedCharacter,
        badNumber,
        numberOutOfRange,
        badString,
        badEscape,
        badUtf8,
        tooDeep,
        garbageAtEnd,
        tooLarge
    };
    Kind kind = Kind::none;
    qsizetype offset = 0;
};

class Document {
public:
    Document();

    // Parses a whole text; on failure `error` says why and the document holds null.
    static Document parse(const QByteArray& text, ParseError& error);

    Value root() const { return Value(this, 0); }

    // Building: each returns the new node, to be placed with `append` or `insert`.
    std::uint32_t null();
    std::uint32_t boolean(bool v);
    std::uint32_t number(double v);
    std::uint32_t integer(qint64 v);
    std::uint32_t string(QStringView v);
    std::uint32_t ascii(std::string_view v); // a text known to be plain ASCII (names, identifiers)
    std::uint32_t array();
    std::uint32_t object();
    void append(std::uint32_t array, std::uint32_t value);
    void insert(std::uint32_t object, std::string_view key, std::uint32_t value);
    void setRoot(std::uint32_t node) { m_root = node; }

    // Writes the root (or the node) with object keys in sorted order; indented by two spaces a level.
    QByteArray write(bool indented) const;
    QByteArray write(std::uint32_t node, bool indented) const;

    // One value. A parsed document's nodes are 8 bytes, so that a file of tiny values still opens
    // in a few bytes of memory per byte of text: numbers stay as their text in the source and are
    // converted when read, strings without escapes stay in the source too.
    struct Node {
        // string: offset of its bytes; number: offset of its text in the source (parsed) or index in
        // m_numbers (built); array/object: first child, in m_items (parsed) or m_children (built).
        std::uint32_t begin = 0;
        // type (3 bits), flag (1 bit: a boolean's value; a number written as an integer), then the
        // length (28 bits): a string's bytes, a parsed number's text, a container's children.
        std::uint32_t meta = std::uint32_t(Type::null);

        static constexpr std::uint32_t kMaxLength = (1u << 28) - 1;
        Type type() const { return Type(meta & 7u); }
        bool flag() const { return (meta & 8u) != 0; }
        std::uint32_t length() const { return meta >> 4; }
        static Node make(Type type, bool flag, std::uint32_t begin, std::uint32_t length) {
            return Node{begin, std::uint32_t(type) | (flag ? 8u : 0u) | (std::min(length, kMaxLength) << 4)};
        }
    };
    // A built container's child.
    struct Child {
        std::uint32_t keyBegin = 0; // offset in m_text (objects only)
        std::uint32_t keyLength = 0;
        std::uint32_t value = 0;
        std::uint32_t next = 0; // the container's next child (0: none)
    };

private:
    friend class Value;
    friend class Parser;
    std::uint32_t add(const Node& n, std::uint32_t extra = 0);
    std::uint32_t addText(std::string_view text);
    void writeNode(std::string& out, std::uint32_t node, bool indented, int depth,
                   std::vector<std::vector<std::pair<std::string_view, std::uint32_t>>>& scratch) const;

    // A parsed container's children: its values (arrays), or key offset, key length and value for
    // each member (objects), laid out contiguously in m_items.
    static constexpr std::uint32_t kMemberItems = 3;
    std::string_view keyOf(std::uint32_t object, std::uint32_t index) const;
    std::uint32_t valueOf(std::uint32_t container, std::uint32_t index) const;
    double numberOf(const Node& n) const;
    std::uint32_t stringLength(std::uint32_t node) const {
        return m_isBuilt ? m_extra[node] : m_nodes[node].length();
    }

    std::vector<Node> m_nodes;
    std::vector<std::uint32_t> m_items; // parsed documents
    // Built documents chain a container's children here: the node's `begin` is its first child,
    // m_extra its last, and each child names the next.
    std::vector<Child> m_children;
    std::vector<double> m_numbers;      // built documents: the numbers
    std::vector<std::uint32_t> m_extra; // built documents, per node: a container's last child, a
                                        // string's length
    bool m_isBuilt = false;
    // Texts: offsets below m_sourceSize are in the parsed source (texts without escapes stay there),
    // the others in m_text, the texts decoded or built.
    QByteArray m_source;
    std::uint32_t m_sourceSize = 0;
    std::string m_text;
    std::uint32_t textOffset() const { return m_sourceSize + std::uint32_t(m_text.size()); }
    std::string_view bytes(std::uint32_t begin, std::uint32_t length) const {
        if (begin >= m_sourceSize) return std::string_view(m_text).substr(begin - m_sourceSize, length);
        return std::string_view(m_source.constData() + begin, length);
    }
    std::uint32_t m_root = 0;
};

inline Type Value::type() const {
    return m_doc ? m_doc->m_nodes[m_node].type() : Type::undefined;
}

// The French sentence for a parse error.
QString describe(const ParseError& error);

} // namespace zr::json
