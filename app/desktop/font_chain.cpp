/*
 * Picks the font files for the UI from those fontconfig knows. fontChain() goes through them from
 * best to worst match and keeps a face when it adds a wanted character, until all are covered, the
 * limit is reached or the fonts run out. codepointsOf() turns text into the code points it can be
 * asked for.
 */
#include "app/desktop/font_chain.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace desktop {
namespace {

// One letter of each script the game's texts and players' names are expected in.
constexpr char32_t kScriptSamples[] = {U'A', U'é', U'Ł', U'Ω', U'Ж', U'東', U'あ', U'한'};
// Ends the search when some wanted character is in no installed font.
constexpr size_t kMostFaces = 8;

// Goes by the file's extension in any case: "Sans.TTF" passes, "fixed.pcf.gz" does not.
bool readable(const std::string& file) {
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = file.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "ttf" || ext == "otf" || ext == "ttc";
}

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

}  // namespace

// The lead byte's high bits give the length, and the mask 0x7F >> len keeps its payload: C3 A9 has
// length 2, leaves 3 from the lead and 0x29 from the second byte, and gives U+00E9.
std::vector<char32_t> codepointsOf(std::string_view utf8) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // A stray continuation byte or a sequence cut off by the end of the text.
        if (len == 0 || i + static_cast<size_t>(len) > utf8.size()) {
            ++i;
            continue;
        }
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cont = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if ((cont & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (cont & 0x3F);
        }
        if (ok) out.push_back(c);
        // After a broken sequence only its lead byte is skipped, so E3 41 42 still yields A and B.
        i += ok ? static_cast<size_t>(len) : 1;
    }
    return out;
}

std::vector<FontFace> fontChain(const std::vector<char32_t>& codepoints) {
    std::vector<FontFace> chain;
    if (!FcInit()) return chain;
    std::vector<char32_t> wanted(std::begin(kScriptSamples), std::end(kScriptSamples));
    wanted.insert(wanted.end(), codepoints.begin(), codepoints.end());

    std::unique_ptr<FcPattern, PatternFree> pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
    if (!pattern) return chain;
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions have to come before the sort: they fill in the user's configuration and
    // the defaults it matches by.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // Every installed font, best match for sans-serif first.
    std::unique_ptr<FcFontSet, FontSetFree> sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!sorted) return chain;

    // Runs parallel to `wanted`: covered[k] says whether a face in the chain has wanted[k].
    std::vector<bool> covered(wanted.size(), false);
    for (int i = 0; i < sorted->nfont && chain.size() < kMostFaces; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !readable(reinterpret_cast<char*>(file))) {
            continue;
        }
        FcCharSet* chars = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) continue;
        bool adds = false;
        for (size_t k = 0; k < wanted.size(); ++k) {
            if (!covered[k] && FcCharSetHasChar(chars, wanted[k])) adds = true;
        }
        // The first face is the main one, whatever it covers.
        if (!adds && !chain.empty()) continue;
        for (size_t k = 0; k < wanted.size(); ++k) {
            if (FcCharSetHasChar(chars, wanted[k])) covered[k] = true;
        }
        FontFace face;
        // Copied, because the string belongs to the font set, which is freed on return.
        face.file = reinterpret_cast<char*>(file);
        int index = 0;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
            face.family = reinterpret_cast<char*>(family);
        chain.push_back(std::move(face));
        if (std::all_of(covered.begin(), covered.end(), [](bool c) { return c; })) break;
    }
    return chain;
}

}  // namespace desktop
