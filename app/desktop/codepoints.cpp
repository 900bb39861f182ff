/*
 * Decodes UTF-8 text into code points in order, silently dropping bytes that form no complete
 * sequence.
 */
#include "app/desktop/font_chain.h"

namespace desktop {

std::vector<char32_t> codepointsOf(std::string_view utf8) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + static_cast<size_t>(len) > utf8.size()) {
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits: for C3 A9, 0xC3 & 0x1F gives 3, which the loop turns
        // into 0xE9.
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cont = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if ((cont & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (cont & 0x3F);
        }
        if (ok) out.push_back(c);
        // A broken sequence costs only its lead byte, so a character starting inside it still
        // decodes.
        i += ok ? static_cast<size_t>(len) : 1;
    }
    return out;
}

}  // namespace desktop
