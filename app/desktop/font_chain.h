// The system's fonts for the UI through fontconfig: a main sans-serif face and, after it, the faces that add the
// scripts it lacks (Greek, Cyrillic, CJK where such a font is installed, and whatever else a text asks for).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace desktop {

struct FontFace {
    std::string file;
    int index = 0;  // the face in a collection file (.ttc)
    std::string family;
};

// Faces in the order they are asked for a glyph: the first is the sans-serif face fontconfig prefers; each later
// one covers some of `codepoints` (and of a Latin, Greek, Cyrillic and CJK sample) that those before it lack.
// Only files Dear ImGui can read (TrueType and OpenType, collections too). Empty when fontconfig finds none.
std::vector<FontFace> fontChain(const std::vector<char32_t>& codepoints);

// The code points of UTF-8 text; a byte that starts no valid sequence is skipped.
std::vector<char32_t> codepointsOf(std::string_view utf8);

}  // namespace desktop
