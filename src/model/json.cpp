/*
 * Parses JSON text into a flat document, reads it through Value handles, builds documents node by
 * node and writes them back as text. Document::parse runs Parser, a recursive descent that fills
 * m_nodes and records strings and numbers as offsets, so the source stays with the document. A
 * parsed document lists its children in m_items; a built one links them in m_children and keeps
 * its numbers in m_numbers. m_isBuilt tells keyOf, valueOf, numberOf and writeNode which of the
 * two shapes to follow. When building, container and child must both exist before append or insert
 * joins them.
 */
#include "model/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zr::json {

namespace {
// Bounds the recursion of value, array and object, and with it the call stack. The outermost
// container has depth 1, so 256 nested containers are accepted and the 257th is refused.
constexpr int kMaxDepth = 256;
// A parsed length holds in 28 bits; the decoded texts, at most as long as the source, follow it in
// the 32-bit offsets.
constexpr qsizetype kMaxText = qsizetype(Document::Node::kMaxLength);
} // namespace

// ---------------------------------------------------------------- reading a parsed document

bool Value::toBool() const {
    // The type is tested first, as in the other readers: a value of another type gives false, zero
    // or an empty result rather than an error.
    return isBool() && m_doc->m_nodes[m_node].flag();
}

double Value::toDouble() const {
    return isNumber() ? m_doc->numberOf(m_doc->m_nodes[m_node]) : 0.0;
}

std::string_view Value::utf8() const {
    // An empty view stands both for an empty string and for a value that is not a string; callers
    // that must tell them apart have to test the type.
    if (!isString()) return {};
    return m_doc->bytes(m_doc->m_nodes[m_node].begin, m_doc->stringLength(m_node));
}

QString Value::toString() const {
    const std::string_view s = utf8();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::uint32_t Value::size() const {
    return isArray() || isObject() ? m_doc->m_nodes[m_node].length() : 0;
}

Value Value::at(std::uint32_t index) const {
    if (!isArray() || index >= size()) return {};
    return Value(m_doc, m_doc->valueOf(m_node, index));
}

// Searches from the first member on, so when a key occurs twice the first one wins. Length and
// first byte are compared before the whole key, which settles most mismatches cheaply.
Value Value::operator[](std::string_view key) const {
    if (!isObject()) return {};
    const std::uint32_t n = size();
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::string_view k = m_doc->keyOf(m_node, i);
        if (k.size() != key.size()) continue;
        if (!key.empty() && k.front() != key.front()) continue;
        if (k == key) return Value(m_doc, m_doc->valueOf(m_node, i));
    }
    return {};
}

std::string_view Value::keyAt(std::uint32_t index) const {
    if (!isObject() || index >= size()) return {};
    return m_doc->keyOf(m_node, index);
}

Value Value::valueAt(std::uint32_t index) const {
    if (!isObject() || index >= size()) return {};
    return Value(m_doc, m_doc->valueOf(m_node, index));
}

std::string_view Document::keyOf(std::uint32_t object, std::uint32_t index) const {
    // Neither this nor valueOf checks the index or the type: the caller must have compared the
    // index with the node's length.
    const Node& n = m_nodes[object];
    if (m_isBuilt) {
        std::uint32_t c = n.begin;
        // Children of a built container form a linked list, so reaching index 3 follows three
        // links from the first child. A loop over all indexes starts again from the first child
        // each time, which is why writeNode walks the list itself.
        for (std::uint32_t i = 0; i < index; ++i)
            c = m_children[c].next;
        return bytes(m_children[c].keyBegin, m_children[c].keyLength);
    }
    // A parsed member takes three items in a row: offset of the key, its length, and the node of
    // the value.
    const std::uint32_t* item = m_items.data() + n.begin + kMemberItems * index;
    return bytes(item[0], item[1]);
}

std::uint32_t Document::valueOf(std::uint32_t container, std::uint32_t index) const {
    const Node& n = m_nodes[container];
    if (m_isBuilt) {
        std::uint32_t c = n.begin;
        for (std::uint32_t i = 0; i < index; ++i)
            c = m_children[c].next;
        return m_children[c].value;
    }
    // With begin at 10, the value at index 2 is item 10 + 3 x 2 + 2 = 18 in an object, but item 10
    // + 2 = 12 in an array.
    if (n.type() == Type::object) return m_items[n.begin + kMemberItems * index + 2];
    return m_items[n.begin + index];
}

double Document::numberOf(const Node& n) const {
    // The field begin has two meanings: an index into m_numbers in a built document, an offset
    // into the source text in a parsed one.
    if (m_isBuilt) return m_numbers[n.begin];
    // The text was checked when the document was parsed: it converts, and to a finite number.
    const char* text = m_source.constData() + n.begin;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(text, text + n.length(), v);
    // The fallback matters for texts such as 1e-400, which the parser accepts although they
    // underflow: the conversion reports them as out of range, and they read as 0.
    return ec == std::errc() && std::isfinite(v) ? v : 0.0;
}

// ---------------------------------------------------------------- parsing

class Parser {
public:
    Parser(const QByteArray& text, Document& doc, ParseError& error)
        : m_p(text.constData()), m_begin(text.constData()), m_end(text.constData() + text.size()), m_doc(doc),
          m_error(error) {}

    bool run() {
        // Room for the most a text of this size can hold (a value takes at least two bytes with its
        // separator, a member five), taken at once: the lists never move while they fill, and the
        // memory never used stays untouched, so it costs nothing.
        const std::size_t size = std::size_t(m_end - m_p);
        m_doc.m_nodes.reserve(size / 2 + 16);
        m_doc.m_items.reserve(size * 3 / 5 + 16);
        m_stack.reserve(size * 3 / 5 + 16);
        m_doc.m_text.reserve(size + 16);
        // Takes node 0 for the root before anything is read, so value(0, 0) has a slot to fill and
        // the children are numbered from 1.
        m_doc.m_nodes.push_back({});
        // A byte-order mark some editors put first is no part of the text (RFC 8259, 8.1).
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) m_p += 3;
        skip();
        if (!value(0, 0)) return false;
        skip();
        // One value makes a document; after it nothing but blanks may follow.
        if (m_p != m_end) return fail(ParseError::Kind::garbageAtEnd);
        return true;
    }

private:
    // Returns false so that callers can report and leave in one statement. The offset is where m_p
    // stands, counted from the first byte of the text, byte-order mark included; callers that have
    // read too far move m_p back first. Since each caller returns at once on false, the first
    // error is the one kept.
    bool fail(ParseError::Kind kind) {
        m_error.kind = kind;
        m_error.offset = m_p - m_begin;
        return false;
    }

    void skip() {
        for (;;) {
            // Indentation comes in long runs of spaces: take them eight at a time.
            while (m_end - m_p >= 8 && std::memcmp(m_p, "        ", 8) == 0)
                m_p += 8;
            // These four are the blanks JSON allows. Anything else, a no-break space for example,
            // stops here and is left for the caller to refuse.
            if (m_p == m_end || !(*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) return;
            ++m_p;
        }
    }

    bool literal(const char* word, std::size_t length) {
        // A text that ends after "tru" is reported as cut short, "trux" as an unexpected
        // character. In both cases m_p has not moved, so the error points at the start of the
        // word.
        if (std::size_t(m_end - m_p) < length ||
            std::string_view(m_p, length) != std::string_view(word, length))
            return fail(m_end - m_p < qsizetype(length) ? ParseError::Kind::unexpectedEnd
                                                        : ParseError::Kind::unexpectedCharacter);
        m_p += length;
        return true;
    }

    // The first byte decides the kind of value, so blanks must have been skipped before the call.
    // The result goes into a node the caller has already added, passed as an index because m_nodes
    // grows while children are read.
    bool value(std::uint32_t node, int depth) {
        if (m_p == m_end) return fail(ParseError::Kind::unexpectedEnd);
        switch (*m_p) {
        case '{':
            return object(node, depth + 1);
        case '[':
            return array(node, depth + 1);
        case '"': {
            std::uint32_t begin = 0, length = 0;
            if (!string(begin, length)) return false;
            m_doc.m_nodes[node] = Document::Node::make(Type::string, false, begin, length);
            return true;
        }
        case 't':
            if (!literal("true", 4)) return false;
            m_doc.m_nodes[node] = Document::Node::make(Type::boolean, true, 0, 0);
            return true;
        case 'f':
            if (!literal("false", 5)) return false;
            m_doc.m_nodes[node] = Document::Node::make(Type::boolean, false, 0, 0);
            return true;
        case 'n':
            if (!literal("null", 4)) return false;
            m_doc.m_nodes[node] = Document::Node::make(Type::null, false, 0, 0);
            return true;
        default:
            if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9')) return number(node);
            return fail(ParseError::Kind::unexpectedCharacter);
        }
    }

    // Tells whether at least one digit was read, which JSON requires before a point, after it and
    // in an exponent.
    bool digits() {
        const char* start = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p != start;
    }

    // Follows the JSON grammar by hand, because from_chars accepts forms that JSON forbids, such
    // as "1." with no digit after the point. The integral flag records how the number is written,
    // not its value: 10 has it, 10.0 and 1e1 do not.
    bool number(std::uint32_t node) {
        const char* start = m_p;
        bool integral = true;
        if (*m_p == '-') ++m_p;
        if (m_p == m_end) return fail(ParseError::Kind::unexpectedEnd);
        // A leading zero stands alone. Of "012" just the 0 is taken, and the 1 is then refused by
        // whoever expected a separator or the end.
        if (*m_p == '0') {
            ++m_p;
        } else if (!digits()) {
            return fail(ParseError::Kind::badNumber);
        }
        // A minus sign is counted too, so a negative number reaches the limit below one digit
        // earlier, which merely leads to the full check.
        const std::ptrdiff_t wholeDigits = m_p - start;
        if (m_p != m_end && *m_p == '.') {
            integral = false;
            ++m_p;
            if (!digits())
                return fail(m_p == m_end ? ParseError::Kind::unexpectedEnd : ParseError::Kind::badNumber);
        }
        bool exponent = false;
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            integral = false;
            exponent = true;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
            if (!digits())
                return fail(m_p == m_end ? ParseError::Kind::unexpectedEnd : ParseError::Kind::badNumber);
        }
        // Without an exponent and with fewer whole digits than the largest double has, a
        // well-formed number always converts to a finite one: no need to convert it twice.
        if (!exponent && wholeDigits <= 300) {
            m_doc.m_nodes[node] = Document::Node::make(Type::number, integral, std::uint32_t(start - m_begin),
                                                       std::uint32_t(m_p - start));
            return true;
        }
        double v = 0;
        const auto [ptr, ec] = std::from_chars(start, m_p, v);
        if (ec == std::errc::result_out_of_range) {
            // Underflow to zero is harmless; overflow to infinity is not a number we can keep.
            bool tiny = true;
            // Looks for a nonzero digit before the exponent; without one the number is zero
            // whatever its exponent.
            for (const char* c = start; c != m_p && *c != 'e' && *c != 'E'; ++c)
                if (*c >= '1' && *c <= '9') {
                    tiny = false;
                    break;
                }
            const char* e = std::find_if(start, m_p, [](char c) { return c == 'e' || c == 'E'; });
            // The same error code covers both directions, so the sign of the exponent decides.
            // 1e400 is refused, 1e-400 is kept. A number without an exponent arrives here through
            // its great many whole digits and is refused as well; testing e against m_p first
            // keeps e[1] from being read in that case.
            if (!tiny && (e == m_p || e[1] != '-')) {
                m_p = start;
                return fail(ParseError::Kind::numberOutOfRange);
            }
            v = 0;
        } else if (ec != std::errc() || ptr != m_p || !std::isfinite(v)) {
            m_p = start;
            return fail(ParseError::Kind::badNumber);
        }
        // Kept as its text, converted again when read: a number costs no more than its node.
        m_doc.m_nodes[node] = Document::Node::make(Type::number, integral, std::uint32_t(start - m_begin),
                                                   std::uint32_t(m_p - start));
        return true;
    }

    // Writes one code point as one to four bytes, six bits in each byte after the first. U+20AC
    // gives E2 82 AC. The caller has to pass neither a surrogate nor a value above 0x10FFFF, since
    // nothing is checked here.
    static void appendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }

    bool hex4(std::uint32_t& out) {
        if (m_end - m_p < 4) return fail(ParseError::Kind::unexpectedEnd);
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_p[i];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= std::uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= std::uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= std::uint32_t(c - 'A' + 10);
            else
                return fail(ParseError::Kind::badEscape);
        }
        // Moved once all four digits are good, so a bad escape is reported at its first digit.
        m_p += 4;
        return true;
    }

    // One UTF-8 sequence starting at m_p (a byte ≥ 0x80), checked for well-formedness and copied
    // to `out` when given.
    bool utf8Sequence(std::string* out) {
        const auto* s = reinterpret_cast<const unsigned char*>(m_p);
        const std::ptrdiff_t left = m_end - m_p;
        int length = 0;
        std::uint32_t cp = 0;
        // C0 and C1 could start nothing but overlong forms, 80 to BF are continuation bytes, and
        // F5 and above lie beyond Unicode; none of them may begin a sequence.
        if (s[0] >= 0xC2 && s[0] <= 0xDF) {
            length = 2;
            cp = s[0] & 0x1F;
        } else if (s[0] >= 0xE0 && s[0] <= 0xEF) {
            length = 3;
            cp = s[0] & 0x0F;
        } else if (s[0] >= 0xF0 && s[0] <= 0xF4) {
            length = 4;
            cp = s[0] & 0x07;
        } else {
            return fail(ParseError::Kind::badUtf8);
        }
        if (left < length) return fail(ParseError::Kind::badUtf8);
        for (int i = 1; i < length; ++i) {
            if ((s[i] & 0xC0) != 0x80) return fail(ParseError::Kind::badUtf8);
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        // Refuses what the first byte alone does not rule out: overlong forms (E0 80 80),
        // surrogates (ED A0 80 is D800) and values past the end of Unicode (F4 90 80 80 is
        // 110000). Two-byte sequences need no test, as C2 already starts at 80.
        if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return fail(ParseError::Kind::badUtf8);
        if (out) out->append(m_p, std::size_t(length));
        m_p += length;
        return true;
    }

    // Moves past plain ASCII text: up to a quote, a backslash, a control or a non-ASCII byte.
    void skipPlain() {
        while (m_p != m_end) {
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would be taken for control characters.
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++m_p;
        }
    }

    // Called with m_p on the opening quote, for values and keys alike. The result is an offset and
    // a length, either into the source when the string has no escape, or into the decoded text
    // that follows the source in the same range of offsets.
    bool string(std::uint32_t& begin, std::uint32_t& length) {
        ++m_p; // opening quote
        const char* first = m_p;
        // Most texts hold no escape: they are kept where they stand in the source, only checked.
        for (;;) {
            skipPlain();
            if (m_p == m_end) return fail(ParseError::Kind::unexpectedEnd);
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                begin = std::uint32_t(first - m_begin);
                length = std::uint32_t(m_p - first);
                ++m_p;
                return true;
            }
            if (c < 0x20) return fail(ParseError::Kind::badString);
            // Leaves the loop with m_p still on the backslash; the second loop goes on from there.
            if (c == '\\') break;
            if (!utf8Sequence(nullptr)) return false;
        }
        std::string& out = m_doc.m_text;
        const std::uint32_t start = m_doc.textOffset();
        // This part has been checked already and is copied in one go. From here on the string
        // lives in m_text, whole, since a node can name just one stretch of bytes.
        out.append(first, std::size_t(m_p - first));
        for (;;) {
            const char* run = m_p;
            skipPlain();
            out.append(run, std::size_t(m_p - run));
            if (m_p == m_end) return fail(ParseError::Kind::unexpectedEnd);
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                break;
            }
            if (c < 0x20) return fail(ParseError::Kind::badString);
            if (c >= 0x80) {
                if (!utf8Sequence(&out)) return false;
                continue;
            }
            // An escape.
            ++m_p;
            if (m_p == m_end) return fail(ParseError::Kind::unexpectedEnd);
            const char e = *m_p++;
            switch (e) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '/':
                out.push_back('/');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!hex4(cp)) return false;
                // A low surrogate cannot come first; it is accepted further down, as the second
                // half of a pair.
                if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(ParseError::Kind::badEscape);
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return fail(ParseError::Kind::badEscape);
                    m_p += 2;
                    if (!hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return fail(ParseError::Kind::badEscape);
                    // Each half brings ten bits. D83D followed by DE00 gives 10000 + (3D << 10) +
                    // 200 = 1F600, in hexadecimal. The largest pair gives 10FFFF, within what
                    // appendUtf8 can encode.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                // Steps back so that the error points at the letter after the backslash.
                --m_p;
                return fail(ParseError::Kind::badEscape);
            }
        }
        // An escape never decodes to more bytes than it takes in the source: six bytes give at
        // most three, a pair of twelve gives four. Source and decoded texts thus each stay under
        // kMaxText, and this test guards that bound.
        if (m_doc.textOffset() >= std::uint32_t(kMaxText) * 2) return fail(ParseError::Kind::tooLarge);
        begin = start;
        length = m_doc.textOffset() - start;
        return true;
    }

    // The children of the containers being read wait on one stack (a value, or a key's offset and
    // length and a value), and move to the document's items when their container closes.
    void close(std::uint32_t node, Type type, std::size_t mark) {
        // For {"a":1,"b":[2,3]} the inner array closes first: its mark is 3, because the member a
        // waits below it, and its nodes 3 and 4 become items 0 and 1. The object then closes with
        // mark 0, and its six stacked numbers become items 2 to 7, counted as two members. Each
        // container's children are therefore contiguous in m_items, whatever is nested inside
        // them.
        const auto begin = std::uint32_t(m_doc.m_items.size());
        m_doc.m_items.insert(m_doc.m_items.end(), m_stack.begin() + std::ptrdiff_t(mark), m_stack.end());
        const std::size_t count =
            (m_stack.size() - mark) / (type == Type::object ? Document::kMemberItems : 1);
        m_stack.resize(mark);
        m_doc.m_nodes[node] = Document::Node::make(type, false, begin, std::uint32_t(count));
    }

    // Adds an empty node that value fills in afterwards. A child is thus numbered after its
    // parent.
    std::uint32_t newNode() {
        const auto node = std::uint32_t(m_doc.m_nodes.size());
        m_doc.m_nodes.push_back({});
        return node;
    }

    bool array(std::uint32_t node, int depth) {
        // Tested before anything of the container is read, so the error points at its opening
        // bracket.
        if (depth > kMaxDepth) return fail(ParseError::Kind::tooDeep);
        ++m_p;
        skip();
        // Height of the shared stack on entry; close takes everything above it as this container's
        // children.
        const std::size_t mark = m_stack.size();
        // The empty array is settled apart, so the loop can require a value each time round. That
        // is what refuses "[1,]": after the comma, value meets the closing bracket.
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            close(node, Type::array, mark);
            return true;
        }
        for (;;) {
            const std::uint32_t child = newNode();
            if (!value(child, depth)) return false;
            m_stack.push_back(child);
            skip();
            if (m_p == m_end) return fail(ParseError::Kind::unexpectedEnd);
            if (*m_p == ',') {
                ++m_p;
                skip();
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                break;
            }
            return fail(ParseError::Kind::unexpectedCharacter);
        }
        close(node, Type::array, mark);
        return true;
    }

    bool object(std::uint32_t node, int depth) {
        if (depth > kMaxDepth) return fail(ParseError::Kind::tooDeep);
        ++m_p;
        skip();
        const std::size_t mark = m_stack.size();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            close(node, Type::object, mark);
            return true;
        }
        for (;;) {
            if (m_p == m_end) return fail(ParseError::Kind::unexpectedEnd);
            // Holds after a comma too, so a trailing comma before the closing brace is refused.
            if (*m_p != '"') return fail(ParseError::Kind::unexpectedCharacter);
            std::uint32_t keyBegin = 0, keyLength = 0;
            // A key is decoded like any other string, so lookups compare it in its unescaped form.
            // Repeated keys are not refused here: every member is kept, in the order of the text.
            if (!string(keyBegin, keyLength)) return false;
            skip();
            if (m_p == m_end) return fail(ParseError::Kind::unexpectedEnd);
            if (*m_p != ':') return fail(ParseError::Kind::unexpectedCharacter);
            ++m_p;
            skip();
            const std::uint32_t child = newNode();
            if (!value(child, depth)) return false;
            // The order offset, length, value is the one keyOf and valueOf rely on.
            m_stack.push_back(keyBegin);
            m_stack.push_back(keyLength);
            m_stack.push_back(child);
            skip();
            if (m_p == m_end) return fail(ParseError::Kind::unexpectedEnd);
            if (*m_p == ',') {
                ++m_p;
                skip();
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                break;
            }
            return fail(ParseError::Kind::unexpectedCharacter);
        }
        close(node, Type::object, mark);
        return true;
    }

    const char* m_p;
    const char* m_begin;
    const char* m_end;
    Document& m_doc;
    ParseError& m_error;
    // Shared by all open containers, each owning the part above its own mark.
    std::vector<std::uint32_t> m_stack;
};

Document::Document() {
    m_nodes.push_back({}); // a null root until something is parsed or set
}

// The error is reset first, so kind stays none on success. On failure the result is a fresh
// document with a null root, and nothing read before the error remains in it.
Document Document::parse(const QByteArray& text, ParseError& error) {
    error = {};
    Document doc;
    // The constructor has put in a null root; it goes, because the parser adds its own root as
    // node 0.
    doc.m_nodes.clear();
    if (text.size() >= kMaxText) {
        error.kind = ParseError::Kind::tooLarge;
        doc.m_nodes.push_back({});
        return doc;
    }
    doc.m_source = text;
    // Set before parsing starts, since decoded texts are given offsets that begin after the
    // source.
    doc.m_sourceSize = std::uint32_t(text.size());
    Parser parser(text, doc, error);
    if (!parser.run()) {
        Document empty;
        return empty;
    }
    return doc;
}

// ---------------------------------------------------------------- building

std::uint32_t Document::add(const Node& n, std::uint32_t extra) {
    // The first node added turns the document into a built one, and m_extra gets an entry for each
    // node already there so that both lists share their indexes. The switch changes how every node
    // is read, so building belongs on a new document, not on one that came from parse.
    if (!m_isBuilt) {
        m_isBuilt = true;
        m_extra.assign(m_nodes.size(), 0);
    }
    m_nodes.push_back(n);
    // For a string this is the length in bytes; for a container, insert keeps the index of its
    // last child here.
    m_extra.push_back(extra);
    return std::uint32_t(m_nodes.size() - 1);
}

std::uint32_t Document::addText(std::string_view text) {
    const auto begin = textOffset();
    m_text.append(text);
    return begin;
}

std::uint32_t Document::null() {
    return add(Node::make(Type::null, false, 0, 0));
}

std::uint32_t Document::boolean(bool v) {
    return add(Node::make(Type::boolean, v, 0, 0));
}

std::uint32_t Document::number(double v) {
    // JSON has no way to write infinities or NaN, so they are stored as 0.
    m_numbers.push_back(std::isfinite(v) ? v : 0.0);
    return add(Node::make(Type::number, false, std::uint32_t(m_numbers.size() - 1), 0));
}

std::uint32_t Document::integer(qint64 v) {
    // Integers of the file are bounded far below 2^53, where a double holds them exactly.
    m_numbers.push_back(double(v));
    // The integral flag makes writeNode print plain digits.
    return add(Node::make(Type::number, true, std::uint32_t(m_numbers.size() - 1), 0));
}

std::uint32_t Document::string(QStringView v) {
    const auto begin = textOffset();
    // Three bytes per UTF-16 unit is the worst case: a unit on its own takes up to three, and a
    // surrogate pair takes four for two units.
    m_text.reserve(m_text.size() + std::size_t(v.size()) * 3);
    const qsizetype n = v.size();
    const char16_t* p = v.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        std::uint32_t cp = p[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            // The second half of the pair has been used.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // a lone surrogate cannot be written as UTF-8
        }
        if (cp < 0x80) {
            m_text.push_back(char(cp));
        } else if (cp < 0x800) {
            m_text.push_back(char(0xC0 | (cp >> 6)));
            m_text.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            m_text.push_back(char(0xE0 | (cp >> 12)));
            m_text.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            m_text.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            m_text.push_back(char(0xF0 | (cp >> 18)));
            m_text.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            m_text.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            m_text.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    // Measured in bytes written, not in UTF-16 units: a text holding just é has one unit and a
    // length of 2.
    const std::uint32_t length = textOffset() - begin;
    return add(Node::make(Type::string, false, begin, length), length);
}

// Copies the bytes without converting or checking them. The caller answers for valid UTF-8, which
// string otherwise ensures.
std::uint32_t Document::ascii(std::string_view v) {
    const auto begin = addText(v);
    return add(Node::make(Type::string, false, begin, std::uint32_t(v.size())), std::uint32_t(v.size()));
}

std::uint32_t Document::array() {
    return add(Node::make(Type::array, false, 0, 0));
}

std::uint32_t Document::object() {
    return add(Node::make(Type::object, false, 0, 0));
}

// An array element is stored as a member with an empty key, so both kinds of container share one
// list structure.
void Document::append(std::uint32_t array, std::uint32_t value) {
    insert(array, {}, value);
}

void Document::insert(std::uint32_t container, std::string_view key, std::uint32_t value) {
    // The lists end on index 0, so that entry is filled once with a dummy and real children start
    // at 1.
    if (m_children.empty()) m_children.push_back({}); // index 0 means "no child"
    const auto index = std::uint32_t(m_children.size());
    m_children.push_back({key.empty() ? 0 : addText(key), std::uint32_t(key.size()), value, 0});
    Node& n = m_nodes[container];
    const std::uint32_t count = n.length();
    // In a new document the first two children get indexes 1 and 2: begin becomes 1, then the next
    // of child 1 becomes 2. Reaching the last child through m_extra avoids walking the list for
    // each insertion and keeps the order of insertion. A key already present is not looked for.
    if (count == 0)
        n.begin = index;
    else
        m_children[m_extra[container]].next = index;
    m_extra[container] = index;
    // Made again to raise the count; type, flag and the begin set above are carried over.
    n = Node::make(n.type(), n.flag(), n.begin, count + 1);
}

// ---------------------------------------------------------------- writing

namespace {

void writeString(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Bytes that need no escape, those of UTF-8 sequences included, are left in the current
        // run and copied together when an escape or the end comes.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default: {
            const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(esc, 6);
        }
        }
    }
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

} // namespace

void Document::writeNode(
    std::string& out, std::uint32_t node, bool indented, int depth,
    std::vector<std::vector<std::pair<std::string_view, std::uint32_t>>>& scratch) const {
    const Node& n = m_nodes[node];
    switch (n.type()) {
    case Type::undefined:
    case Type::null:
        out.append("null");
        return;
    case Type::boolean:
        out.append(n.flag() ? "true" : "false");
        return;
    case Type::number: {
        char buffer[32];
        const double v = numberOf(n);
        // Built integers go through qint64 to keep their plain digits: the shortest form of the
        // double 100000 would be 1e+05. A parsed integral number can have hundreds of digits, more
        // than a qint64 holds, so it is written from the double.
        const auto r = n.flag() && m_isBuilt ? std::to_chars(buffer, buffer + sizeof buffer, qint64(v))
                                             : std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, std::size_t(r.ptr - buffer));
        return;
    }
    case Type::string:
        writeString(out, bytes(n.begin, stringLength(node)));
        return;
    case Type::array:
    case Type::object:
        break;
    }
    const bool isObject = n.type() == Type::object;
    const std::uint32_t count = n.length();
    if (count == 0) {
        out.append(isObject ? "{}" : "[]");
        return;
    }
    if (scratch.size() <= std::size_t(depth)) scratch.resize(std::size_t(depth) + 1);
    // The list for this depth is moved out during the recursion, because deeper calls may resize
    // scratch and would invalidate a reference into it. It is put back at the end, so that the
    // next container at this depth reuses its memory.
    auto items = std::move(scratch[std::size_t(depth)]);
    items.clear();
    if (m_isBuilt) {
        // Index 0 ends the list, as set up by insert.
        for (std::uint32_t c = n.begin; c; c = m_children[c].next)
            items.emplace_back(bytes(m_children[c].keyBegin, m_children[c].keyLength), m_children[c].value);
    } else {
        for (std::uint32_t i = 0; i < count; ++i)
            items.emplace_back(isObject ? keyOf(node, i) : std::string_view(), valueOf(node, i));
    }
    // Objects are written with their keys in sorted order.
    if (isObject) {
        // Keys compare byte by byte, which for UTF-8 is code point order. The stable sort leaves
        // repeated keys in their original order, so reading the output back finds the same first
        // member.
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    out.push_back(isObject ? '{' : '[');
    bool first = true;
    for (const auto& [key, value] : items) {
        if (!first) out.push_back(',');
        first = false;
        if (indented) {
            out.push_back('\n');
            out.append(std::size_t(depth + 1) * 2, ' ');
        }
        if (isObject) {
            writeString(out, key);
            out.append(indented ? ": " : ":");
        }
        writeNode(out, value, indented, depth + 1, scratch);
    }
    // The closing bracket stands at the container's own depth, two spaces less than its children.
    // Empty containers have returned earlier and stay on one line.
    if (indented) {
        out.push_back('\n');
        out.append(std::size_t(depth) * 2, ' ');
    }
    out.push_back(isObject ? '}' : ']');
    scratch[std::size_t(depth)] = std::move(items);
}

QByteArray Document::write(bool indented) const {
    return write(m_root, indented);
}

// Writes the part of the document under the given node, indented as if that node were the root.
QByteArray Document::write(std::uint32_t node, bool indented) const {
    std::string out;
    // An estimate that spares most reallocations; the string still grows if it falls short.
    out.reserve(m_text.size() * (indented ? 3 : 2) + m_nodes.size() * 16 + 64);
    std::vector<std::vector<std::pair<std::string_view, std::uint32_t>>> scratch;
    writeNode(out, node, indented, 0, scratch);
    // The indented form ends with a line break, the compact one does not.
    if (indented) out.push_back('\n');
    return QByteArray(out.data(), qsizetype(out.size()));
}

QString describe(const ParseError& error) {
    QString what;
    switch (error.kind) {
    case ParseError::Kind::none:
        return {};
    case ParseError::Kind::unexpectedEnd:
        what = QStringLiteral("le texte s'arrête avant la fin du document");
        break;
    case ParseError::Kind::unexpectedCharacter:
        what = QStringLiteral("un caractère inattendu s'y trouve");
        break;
    case ParseError::Kind::badNumber:
        what = QStringLiteral("un nombre est mal écrit");
        break;
    case ParseError::Kind::numberOutOfRange:
        what = QStringLiteral("un nombre est trop grand");
        break;
    case ParseError::Kind::badString:
        what = QStringLiteral("un texte contient un caractère de contrôle");
        break;
    case ParseError::Kind::badEscape:
        what = QStringLiteral("une séquence d'échappement est invalide");
        break;
    case ParseError::Kind::badUtf8:
        what = QStringLiteral("un texte n'est pas de l'UTF-8 valide");
        break;
    case ParseError::Kind::tooDeep:
        what = QStringLiteral("le document est trop profondément imbriqué");
        break;
    case ParseError::Kind::garbageAtEnd:
        what = QStringLiteral("du texte suit la fin du document");
        break;
    case ParseError::Kind::tooLarge:
        // Returned without a position: parse refuses such a text by its size before reading it.
        return QStringLiteral("le document est trop volumineux");
    }
    // The offset counts bytes from 0. For "[1,]" the message names an unexpected character at byte
    // 3, the closing bracket.
    return QStringLiteral("ce n'est pas du JSON valide : %1 (octet %2)").arg(what).arg(error.offset);
}

} // namespace zr::json
