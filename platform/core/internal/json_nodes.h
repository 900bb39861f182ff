// A JSON document read into one flat array of nodes that point into its text, for the scene loader: reading it
// copies no string and allocates nothing per value, so the loader can build its definitions straight from the
// text. Strictly JSON (RFC 8259): no comments, no trailing commas, UTF-8 only (a leading byte-order mark is
// skipped). Internal to the scene files.
#pragma once

#include "platform/core/value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng::json {

enum class Kind : std::uint8_t { Null, False, True, Integer, Number, String, Array, Object };

struct Node {
    Kind kind = Kind::Null;
    bool escaped = false;    // a string with backslash escapes, decoded when it is read
    std::uint32_t begin = 0;  // the text of a string (inside its quotes) or a number: [begin, end)
    std::uint32_t end = 0;
    std::uint32_t after = 0;  // one past this node's last descendant: the index of its next sibling
    double number = 0.0;      // a number's value
};

class Document {
public:
    // Reads `text`, which must outlive the document. False with `error` and `errorOffset` (the byte where reading
    // stopped) when it is not valid JSON or nests deeper than `maxDepth`; `tooDeep` tells the two apart.
    bool parse(std::string_view text, int maxDepth);

    const std::string& error() const { return error_; }
    std::size_t errorOffset() const { return errorOffset_; }
    bool tooDeep() const { return tooDeep_; }

    // The document's top value is node 0.
    const Node& node(std::uint32_t i) const { return nodes_[i]; }
    Kind kind(std::uint32_t i) const { return nodes_[i].kind; }
    bool isNumber(std::uint32_t i) const { return kind(i) == Kind::Integer || kind(i) == Kind::Number; }

    // A string node's text; escaped strings are decoded into `scratch`, which the view may point into.
    std::string_view string(std::uint32_t i, std::string& scratch) const;
    std::string stringCopy(std::uint32_t i) const;
    // A number node's value (an integer literal past 64 bits reads as its nearest double).
    double number(std::uint32_t i) const;
    // An integer literal's value, false when it is not one or does not fit 64 bits.
    bool integer(std::uint32_t i, long long& out) const;

    // Calls `f` with each entry of an array (of an object: each key, then its value), stopping at the first call
    // that returns false; false when one did.
    template <class F>
    bool forEachChild(std::uint32_t i, F&& f) const {
        for (std::uint32_t c = i + 1; c < nodes_[i].after; c = nodes_[c].after) {
            if (!f(c)) return false;
        }
        return true;
    }
    std::size_t childCount(std::uint32_t i) const;

    // An object's members in key order, each key once (the last of repeated keys wins): pairs of key and value
    // node indices, the order the scene files have always been read in.
    std::vector<std::pair<std::string_view, std::uint32_t>> members(std::uint32_t i, std::vector<std::string>& keys) const;
    // The value of `key` in an object (the last one when repeated), or -1.
    long find(std::uint32_t i, std::string_view key) const;

    // The node as a loosely typed value, records in key order.
    Value toValue(std::uint32_t i) const;

private:
    bool fail(std::size_t at, const char* what);
    bool value(int depth);
    bool stringToken(Node& n);
    bool numberToken(Node& n);
    void skipSpace();

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<Node> nodes_;
    std::string error_;
    std::size_t errorOffset_ = 0;
    bool tooDeep_ = false;
    int maxDepth_ = 0;
};

}  // namespace eng::json
