#pragma once

// A small, strict JSON document: parsing (RFC 8259, UTF-8 checked, depth-limited) into a flat tree,
// building one, and writing it with keys sorted. Faster than QJsonDocument for project files, and
// numbers keep their full precision both ways.

#include <QByteArray>
#include <QString>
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

    struct Node {
        Type type = Type::null;
        bool flag = false;        // boolean value; for numbers: written as an integer
        std::uint32_t begin = 0;  // string: offset of its bytes; array/object: first child
        std::uint32_t length = 0; // string: bytes; array/object: children
        std::uint32_t last = 0;   // a built container's last child
        double number = 0;
    };
    struct Child {
        std::uint32_t keyBegin = 0; // offset in m_text (objects only)
        std::uint32_t keyLength = 0;
        std::uint32_t value = 0;
        std::uint32_t next = 0; // built documents: the container's next child (0: none)
    };

private:
    friend class Value;
    friend class Parser;
    std::uint32_t add(const Node& n);
    std::uint32_t addText(std::string_view text);
    void writeNode(std::string& out, std::uint32_t node, bool indented, int depth,
                   std::vector<std::vector<const Child*>>& scratch) const;

    struct Range {
        const Child* begin;
        std::uint32_t size;
    };
    Range children(std::uint32_t node) const; // parsed documents only

    std::vector<Node> m_nodes;
    // A parsed document lays each container's children out contiguously here. A built one chains
    // them: the node's `begin` is its first child, `last` its last, and each child names the next.
    std::vector<Child> m_children;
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
    return m_doc ? m_doc->m_nodes[m_node].type : Type::undefined;
}

// The French sentence for a parse error.
QString describe(const ParseError& error);

} // namespace zr::json
