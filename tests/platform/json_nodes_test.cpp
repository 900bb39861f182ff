// The scene loader's JSON reader, checked against nlohmann::json (the reader the scene files were written for):
// the same values from the game's own scenes and from edge cases, the same verdict on broken text, and the line
// of the first fault.
#include "platform/core/internal/json_nodes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

namespace eng {
namespace {

using nlohmann::json;
using Document = eng::json::Document;

// nlohmann's document as a Value, records in key order (its objects are sorted maps).
Value reference(const json& j) {
    switch (j.type()) {
        case json::value_t::boolean: return Value(j.get<bool>());
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return Value(j.get<double>());
        case json::value_t::string: return Value(j.get<std::string>());
        case json::value_t::array: {
            ValueList l;
            for (const json& e : j) l.push_back(reference(e));
            return Value(std::move(l));
        }
        case json::value_t::object: {
            ValueRecord r;
            for (auto it = j.begin(); it != j.end(); ++it) r.emplace_back(it.key(), reference(it.value()));
            return Value(std::move(r));
        }
        default: return Value();
    }
}

bool sameValue(const Value& a, const Value& b) {
    if (a.v.index() != b.v.index()) return false;
    if (a.isNumber()) {
        // Bit for bit: -0 and 0 differ, as the scene's floats would.
        return std::signbit(a.asNumber()) == std::signbit(b.asNumber()) && a.asNumber() == b.asNumber();
    }
    if (a.isList()) {
        if (a.asList().size() != b.asList().size()) return false;
        for (std::size_t i = 0; i < a.asList().size(); ++i) {
            if (!sameValue(a.asList()[i], b.asList()[i])) return false;
        }
        return true;
    }
    if (a.isRecord()) {
        if (a.asRecord().size() != b.asRecord().size()) return false;
        for (std::size_t i = 0; i < a.asRecord().size(); ++i) {
            if (a.asRecord()[i].first != b.asRecord()[i].first) return false;
            if (!sameValue(a.asRecord()[i].second, b.asRecord()[i].second)) return false;
        }
        return true;
    }
    if (a.isString()) return a.asString() == b.asString();
    if (a.isBool()) return a.asBool() == b.asBool();
    return true;  // both null
}

// nlohmann's verdict: the document, or nothing when it refuses the text (also for a number too large to hold).
std::optional<json> nlohmannRead(const std::string& text) {
    try {
        return json::parse(text);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

TEST(JsonNodes, TheGamesScenesReadAsTheyAlwaysHave) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(BUSGAME_CONTENT_DIR) + "/scenes")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        Document doc;
        ASSERT_TRUE(doc.parse(s, 200)) << doc.error();
        EXPECT_TRUE(sameValue(doc.toValue(0), reference(json::parse(s))));
        ++files;
    }
    EXPECT_GE(files, 5);
}

TEST(JsonNodes, EdgeCasesReadAsNlohmannReadsThem) {
    const char* cases[] = {
        R"({"b": 1, "a": 2, "b": 3})",                      // keys in order, the last of a repeated key kept
        R"(["\u00e9\ud83d\ude8c\n\t\"\\\/", "Zoë 🚌"])",     // escapes, a surrogate pair, raw UTF-8
        R"([0, -0, 1.5, -2.25e3, 1E2, 12345678901234567890, -9223372036854775808, 1e-400])",
        "\xEF\xBB\xBF {\"bom\": true}",                       // a byte-order mark first
        " \t\r\n[ null , true,false , {} , [] ] \n",
        R"({"\u0061b": {"k": [[[]]]}, "ab ": ""})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Document doc;
        ASSERT_TRUE(doc.parse(text, 200)) << doc.error();
        EXPECT_TRUE(sameValue(doc.toValue(0), reference(json::parse(text))));
    }
}

TEST(JsonNodes, BrokenTextIsRefusedAtTheLineOfItsFault) {
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"{\"a\": 1,}", 1},
        {"[1,\n2,\n]", 3},
        {"{\"a\"\n 1}", 2},
        {"[01]", 1},
        {"[1.]", 1},
        {"[-]", 1},
        {"[.5]", 1},
        {"[1e]", 1},
        {"[tru]", 1},
        {"[\"open", 1},
        {"[\"\\x\"]", 1},
        {"[\"\\ud800\"]", 1},
        {"[\"\\udc00\"]", 1},
        {"[\"\xC3\"]", 1},
        {"[\"\xED\xA0\x80\"]", 1},  // a surrogate in UTF-8
        {"[\"\xC0\xAF\"]", 1},      // an overlong form
        {"[\"tab\there\"]", 1},
        {"[1] [2]", 1},
        {"\n\n", 3},
        {"[1e400]", 1},
        {"{'a': 1}", 1},
        {"[1, // no comments\n 2]", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(nlohmannRead(c.text)) << "the case itself must be broken JSON";
        Document doc;
        ASSERT_FALSE(doc.parse(c.text, 200));
        EXPECT_FALSE(doc.error().empty());
        const std::string text = c.text;
        const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(doc.errorOffset()), '\n');
        EXPECT_EQ(line, c.line);
    }
}

TEST(JsonNodes, NestingPastTheLimitIsToldApartFromBrokenText) {
    Document doc;
    EXPECT_TRUE(doc.parse(std::string(10, '[') + std::string(10, ']'), 10));
    EXPECT_FALSE(doc.parse(std::string(11, '[') + std::string(11, ']'), 10));
    EXPECT_TRUE(doc.tooDeep());
    EXPECT_FALSE(doc.parse("[[[", 10));
    EXPECT_FALSE(doc.tooDeep());
}

// Random damage to a small scene: wherever nlohmann accepts the result, the same values come out; wherever it
// refuses, so does the reader.
TEST(JsonNodes, DamagedTextGetsTheSameVerdictAsNlohmanns) {
    const std::string scene =
        R"({"scene": "S", "objects": [{"name": "A\u00e9", "layer": 5, "position": [1, -2.5, 3e1],
            "components": [{"type": "T", "on": true, "list": [null, "x", {"k": -0}]}]}]})";
    const std::string alphabet = "{}[],:\"\\u0123456789.eE+-tfn \xC3\xA9\xF0";
    std::mt19937 gen(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text = scene;
        const int edits = 1 + static_cast<int>(gen() % 3);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = gen() % text.size();
            const char c = alphabet[gen() % alphabet.size()];
            switch (gen() % 3) {
                case 0: text[at] = c; break;
                case 1: text.insert(text.begin() + static_cast<long>(at), c); break;
                default: text.erase(at, 1); break;
            }
        }
        const std::optional<json> expected = nlohmannRead(text);
        Document doc;
        const bool read = doc.parse(text, 200);
        ASSERT_EQ(read, expected.has_value()) << text << "\n" << doc.error();
        if (read) {
            ASSERT_TRUE(sameValue(doc.toValue(0), reference(*expected))) << text;
        }
    }
}

}  // namespace
}  // namespace eng
