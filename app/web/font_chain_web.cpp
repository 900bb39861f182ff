// The UI's font in the browser: the one face the page brings with the data file (no fontconfig there).
#include "app/desktop/font_chain.h"

namespace desktop {

std::vector<FontFace> fontChain(const std::vector<char32_t>&) {
    return {FontFace{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, "DejaVu Sans"}};
}

}  // namespace desktop
