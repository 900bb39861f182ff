/*
 * Reads JSON text in one forward pass into an array of nodes in document order, and answers
 * questions about that array afterwards. parse() sets up the state and value() calls itself for
 * nested containers, while stringToken() and numberToken() check single tokens; they share one
 * read position, and the first failure ends the pass. A parent comes before its descendants and
 * its after index jumps past them, which is how the readers walk siblings without pointers.
 * Escapes are checked during the pass but decoded on demand, so the readers rely on a parse() that
 * returned true.
 */
#include "platform/core/internal/json_nodes.h"
#include "platform/core/math.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace eng::json {
namespace {

// Four hex digits at `p`, or -1.
long hex4(const char* p) {
    // The caller makes sure that four bytes are readable. "00e9" runs through 0, 0, 14 and 233.
    long v = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = hexDigit(p[k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Does not check cp: stringToken() has already refused lone surrogates, and a joined pair cannot
// pass 0x10ffff. 0xe9 becomes c3 a9, and 0x1f600 becomes f0 9f 98 80.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// The length of the well-formed UTF-8 sequence starting at `p` (of at most `left` bytes), or 0.
std::size_t utf8Length(const unsigned char* p, std::size_t left) {
    const unsigned char c = p[0];
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xbf;  // the allowed range of the second byte
    // 0xc0 and 0xc1 could only start overlong forms of ASCII, so two-byte sequences begin at 0xc2.
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        if (c == 0xe0) lo = 0xa0;  // no overlong forms
        if (c == 0xed) hi = 0x9f;  // no surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        // A lower second byte would encode a value below 0x10000, which fits in three bytes.
        if (c == 0xf0) lo = 0x90;
        if (c == 0xf4) hi = 0x8f;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The length test comes first, so that p[1] is not read past the end of the text.
    if (left < n || p[1] < lo || p[1] > hi) return 0;
    for (std::size_t k = 2; k < n; ++k) {
        if (p[k] < 0x80 || p[k] > 0xbf) return 0;
    }
    return n;
}

}  // namespace

// Keeps the first message and offset if called again before the next parse(). Returns false so
// that a caller can report and leave in one statement.
bool Document::fail(std::size_t at, const char* what) {
    if (error_.empty()) {
        error_ = what;
        errorOffset_ = std::min(at, text_.size());
    }
    return false;
}

// Other blanks, such as a form feed, stay in place and are refused by whatever reads next.
void Document::skipSpace() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++pos_;
    }
}

bool Document::parse(std::string_view text, int maxDepth) {
    text_ = text;
    nodes_.clear();
    error_.clear();
    errorOffset_ = 0;
    tooDeep_ = false;
    maxDepth_ = maxDepth;
    // Nodes keep offsets and indices in 32 bits, so a longer text could not be addressed.
    if (text_.size() >= std::numeric_limits<std::uint32_t>::max()) return fail(0, "the file is too large");
    // Scene files run to about one node per 20 bytes.
    nodes_.reserve(text_.size() / 16 + 1);
    // Offsets still count from the start of the text, the skipped mark included.
    pos_ = text_.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    skipSpace();
    // The top value has depth 1: with a maxDepth of 2, [[1]] is read and [[[1]]] fails at its
    // third bracket.
    if (!value(1)) return false;
    skipSpace();
    if (pos_ != text_.size()) return fail(pos_, "unexpected text after the document");
    return true;
}

// Appends the node of the value at pos_, then those of its descendants, and leaves pos_ just past
// the value. [1,{"a":2}] gives array 0, number 1, object 2, key 3 and number 4; the after of both
// containers is 5, and that of number 1 is 2.
bool Document::value(int depth) {
    if (pos_ >= text_.size()) return fail(pos_, "unexpected end of the text; expected a value");
    // Kept as an index because reading children can grow nodes_ and move this node; the reference
    // n is used only before that.
    const std::size_t self = nodes_.size();
    nodes_.emplace_back();
    Node& n = nodes_.back();
    n.begin = static_cast<std::uint32_t>(pos_);
    const char c = text_[pos_];
    if (c == '{' || c == '[') {
        if (depth > maxDepth_) {
            tooDeep_ = true;
            return fail(pos_, "nested too deep");
        }
        const bool object = c == '{';
        const char close = object ? '}' : ']';
        nodes_[self].kind = object ? Kind::Object : Kind::Array;
        ++pos_;
        skipSpace();
        // The empty container is handled apart, so inside the loop a comma must be followed by
        // another entry and a trailing comma fails.
        if (pos_ < text_.size() && text_[pos_] == close) {
            ++pos_;
        } else {
            for (;;) {
                if (object) {
                    if (pos_ >= text_.size() || text_[pos_] != '"') return fail(pos_, "expected a member's name in quotes");
                    nodes_.emplace_back();
                    Node& key = nodes_.back();
                    if (!stringToken(key)) return false;
                    // A key has no descendants, so its value sits at the very next index;
                    // members() and find() count on that. This has to happen before value() is
                    // called, which may move the node that key refers to.
                    key.after = static_cast<std::uint32_t>(nodes_.size());
                    skipSpace();
                    if (pos_ >= text_.size() || text_[pos_] != ':') return fail(pos_, "expected ':' after a member's name");
                    ++pos_;
                    skipSpace();
                }
                if (!value(depth + 1)) return false;
                skipSpace();
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    skipSpace();
                    continue;
                }
                if (pos_ < text_.size() && text_[pos_] == close) {
                    ++pos_;
                    break;
                }
                return fail(pos_, object ? "expected ',' or '}'" : "expected ',' or ']'");
            }
        }
    } else if (c == '"') {
        if (!stringToken(nodes_[self])) return false;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
        if (!numberToken(nodes_[self])) return false;
    } else {
        static constexpr std::pair<std::string_view, Kind> words[] = {
            {"true", Kind::True}, {"false", Kind::False}, {"null", Kind::Null}};
        bool matched = false;
        for (const auto& [word, kind] : words) {
            // Only the prefix is compared: of "truex" the x is left over, and the caller refuses
            // it.
            if (text_.substr(pos_, word.size()) == word) {
                nodes_[self].kind = kind;
                pos_ += word.size();
                matched = true;
                break;
            }
        }
        if (!matched) return fail(pos_, "expected a value");
    }
    // Strings and numbers have set their own range; for the other kinds it spans the whole text,
    // brackets included.
    if (nodes_[self].kind != Kind::String && !isNumber(static_cast<std::uint32_t>(self))) {
        nodes_[self].end = static_cast<std::uint32_t>(pos_);
    }
    // Known only now that all descendants are in the array. A value whose reading failed keeps 0
    // here.
    nodes_[self].after = static_cast<std::uint32_t>(nodes_.size());
    return true;
}

// Expects pos_ on the opening quote and leaves it after the closing one. The node gets the raw
// range between the quotes; string() later decodes it without repeating these checks.
bool Document::stringToken(Node& n) {
    n.kind = Kind::String;
    ++pos_;  // the opening quote
    n.begin = static_cast<std::uint32_t>(pos_);
    // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control characters.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    while (pos_ < text_.size()) {
        const unsigned char c = bytes[pos_];
        if (c == '"') {
            n.end = static_cast<std::uint32_t>(pos_);
            ++pos_;
            return true;
        }
        if (c < 0x20) return fail(pos_, "a control character in a string must be escaped");
        if (c == '\\') {
            n.escaped = true;
            // A backslash as the last byte has nothing to escape, so this ends as an unclosed
            // string.
            if (pos_ + 1 >= text_.size()) break;
            const char e = text_[pos_ + 1];
            if (e == 'u') {
                if (pos_ + 6 > text_.size()) return fail(pos_, "\\u needs four hex digits");
                const long cp = hex4(text_.data() + pos_ + 2);
                if (cp < 0) return fail(pos_, "\\u needs four hex digits");
                pos_ += 6;
                // pos_ has already moved past the escape; the error points back at its backslash.
                if (cp >= 0xdc00 && cp <= 0xdfff) return fail(pos_ - 6, "a lone low surrogate in \\u escapes");
                if (cp >= 0xd800 && cp <= 0xdbff) {
                    // The length is tested before the bytes are read. -1 stands for a missing or
                    // malformed second escape and fails the range test below.
                    const long low = pos_ + 6 <= text_.size() && text_[pos_] == '\\' && text_[pos_ + 1] == 'u'
                                         ? hex4(text_.data() + pos_ + 2)
                                         : -1;
                    if (low < 0xdc00 || low > 0xdfff) return fail(pos_, "a high surrogate must be followed by a low one");
                    pos_ += 6;
                }
                continue;
            }
            if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't') {
                return fail(pos_, "an unknown escape in a string");
            }
            pos_ += 2;
            continue;
        }
        if (c < 0x80) {
            ++pos_;
            continue;
        }
        const std::size_t len = utf8Length(bytes + pos_, text_.size() - pos_);
        if (len == 0) return fail(pos_, "a string that is not valid UTF-8");
        pos_ += len;
    }
    return fail(pos_, "a string without its closing quote");
}

// Walks the JSON number grammar first, since from_chars alone would accept forms that JSON
// forbids, then converts the literal. Expects pos_ on a digit or a minus sign.
bool Document::numberToken(Node& n) {
    const std::size_t start = pos_;
    auto digits = [&] {
        const std::size_t from = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ > from;
    };
    bool integral = true;
    if (text_[pos_] == '-') ++pos_;
    // A leading zero stands alone: of "012" only the 0 is taken, and the caller refuses the "12".
    if (pos_ < text_.size() && text_[pos_] == '0') {
        ++pos_;
    } else if (!digits()) {
        return fail(pos_, "a number needs digits");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
        integral = false;
        ++pos_;
        if (!digits()) return fail(pos_, "a number needs digits after its '.'");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        integral = false;
        ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (!digits()) return fail(pos_, "a number needs digits in its exponent");
    }
    // The kind follows the spelling, not the value: 1.0 and 1e3 are Number, although both are
    // whole.
    n.kind = integral ? Kind::Integer : Kind::Number;
    n.begin = static_cast<std::uint32_t>(start);
    n.end = static_cast<std::uint32_t>(pos_);
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    long long whole = 0;
    if (integral && std::from_chars(first, last, whole).ec == std::errc()) {
        n.number = static_cast<double>(whole);  // exact, and "-0" as 0
        return true;
    }
    // Integers beyond 64 bits also get here; they stay Kind::Integer with a rounded double, and
    // integer() returns false for them.
    const auto [end, ec] = std::from_chars(first, last, n.number);
    if (ec == std::errc::result_out_of_range) {
        // Too small to tell from zero reads as zero; too large for a double is refused.
        const std::string_view literal(first, static_cast<std::size_t>(last - first));
        const bool tiny = literal.find("e-") != std::string_view::npos || literal.find("E-") != std::string_view::npos ||
                          literal.substr(literal.front() == '-' ? 1 : 0, 2) == "0.";
        if (!tiny) return fail(start, "a number too large to hold");
        n.number = literal.front() == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc()) {
        return fail(start, "a number that cannot be read");
    }
    return true;
}

// Without escapes the view points into the parsed text and scratch is untouched. Otherwise it
// points into scratch and holds only until scratch is changed or used again.
std::string_view Document::string(std::uint32_t i, std::string& scratch) const {
    const Node& n = nodes_[i];
    const std::string_view raw = text_.substr(n.begin, n.end - n.begin);
    if (!n.escaped) return raw;
    scratch.clear();
    scratch.reserve(raw.size());
    for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] != '\\') {
            scratch += raw[k];
            continue;
        }
        // Reading on without bounds checks relies on stringToken() having refused cut-off escapes.
        const char e = raw[++k];
        switch (e) {
            case 'b': scratch += '\b'; break;
            case 'f': scratch += '\f'; break;
            case 'n': scratch += '\n'; break;
            case 'r': scratch += '\r'; break;
            case 't': scratch += '\t'; break;
            case 'u': {
                auto cp = static_cast<std::uint32_t>(hex4(raw.data() + k + 1));
                // Moves k to the last hex digit; the loop's own step then leaves the escape.
                k += 4;
                if (cp >= 0xd800 && cp <= 0xdbff) {
                    const auto low = static_cast<std::uint32_t>(hex4(raw.data() + k + 3));
                    cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                    k += 6;
                }
                appendUtf8(scratch, cp);
                break;
            }
            default: scratch += e; break;  // " \ /
        }
    }
    return scratch;
}

std::string Document::stringCopy(std::uint32_t i) const {
    std::string scratch;
    const std::string_view s = string(i, scratch);
    // The decoded buffer is moved out rather than copied a second time.
    return nodes_[i].escaped ? std::move(scratch) : std::string(s);
}

// Gives 0 for a node that is not a number.
double Document::number(std::uint32_t i) const { return nodes_[i].number; }

bool Document::integer(std::uint32_t i, long long& out) const {
    const Node& n = nodes_[i];
    if (n.kind != Kind::Integer) return false;
    // Read again from the text because the stored double is exact only up to 2^53:
    // 9007199254740993 would come back as 9007199254740992.
    const auto [end, ec] = std::from_chars(text_.data() + n.begin, text_.data() + n.end, out);
    return ec == std::errc() && end == text_.data() + n.end;
}

std::size_t Document::childCount(std::uint32_t i) const {
    std::size_t count = 0;
    forEachChild(i, [&](std::uint32_t) {
        ++count;
        return true;
    });
    // Keys and values are both visited, hence the half. Repeated keys count each time, so this can
    // exceed the size of members().
    return nodes_[i].kind == Kind::Object ? count / 2 : count;
}

// Node i must be an object. The returned views hold only while the parsed text and keys stay
// unchanged. For {"b":1,"a":2,"b":3} the pairs (b,2), (a,4), (b,6) are sorted to (a,4), (b,2),
// (b,6), and (a,4), (b,6) are kept.
std::vector<std::pair<std::string_view, std::uint32_t>> Document::members(std::uint32_t i,
                                                                          std::vector<std::string>& keys) const {
    std::vector<std::pair<std::string_view, std::uint32_t>> out;
    std::size_t escapedKeys = 0;
    // c + 1 is the member's value, and its after is the next key, so nested contents are skipped.
    for (std::uint32_t c = i + 1; c < nodes_[i].after; c = nodes_[c + 1].after) escapedKeys += nodes_[c].escaped;
    // The decoded keys must not move while views into them are held.
    keys.clear();
    keys.reserve(escapedKeys);
    for (std::uint32_t c = i + 1; c < nodes_[i].after; c = nodes_[c + 1].after) {
        const Node& key = nodes_[c];
        if (key.escaped) {
            keys.push_back(stringCopy(c));
            out.emplace_back(keys.back(), c + 1);
        } else {
            out.emplace_back(text_.substr(key.begin, key.end - key.begin), c + 1);
        }
    }
    // Sorted by key, stably, so that of repeated keys the last one written ends up last, and is the one kept.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        // Equal keys are neighbours after the sort, so an entry is dropped when the next one has
        // the same key.
        if (k + 1 < out.size() && out[k + 1].first == out[k].first) continue;
        out[kept++] = out[k];
    }
    out.resize(kept);
    return out;
}

// Looks through all members even after a match, because a later repeat replaces it. Keys are
// compared in decoded form, and the result is the index of the value's node.
long Document::find(std::uint32_t i, std::string_view key) const {
    long found = -1;
    std::string scratch;
    for (std::uint32_t c = i + 1; c < nodes_[i].after; c = nodes_[c + 1].after) {
        if (string(c, scratch) == key) found = static_cast<long>(c + 1);
    }
    return found;
}

// Builds the whole subtree by recursion, which goes no deeper than the maxDepth given to parse().
// Integers pass through a double too, so those beyond 2^53 may be rounded.
Value Document::toValue(std::uint32_t i) const {
    switch (nodes_[i].kind) {
        case Kind::Null: return Value();
        case Kind::False: return Value(false);
        case Kind::True: return Value(true);
        case Kind::Integer:
        case Kind::Number: return Value(number(i));
        case Kind::String: return Value(stringCopy(i));
        case Kind::Array: {
            ValueList list;
            list.reserve(childCount(i));
            forEachChild(i, [&](std::uint32_t c) {
                list.push_back(toValue(c));
                return true;
            });
            return Value(std::move(list));
        }
        case Kind::Object: {
            std::vector<std::string> keys;
            const auto sorted = members(i, keys);
            ValueRecord record;
            record.reserve(sorted.size());
            for (const auto& [key, value] : sorted) record.emplace_back(std::string(key), toValue(value));
            return Value(std::move(record));
        }
    }
    return Value();
}

}  // namespace eng::json
