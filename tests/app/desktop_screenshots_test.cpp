// Checks of the pictures the desktop play test took (menu, a city level while
// driving, the pause panel) with the layout report beside each: no two
// buttons a player can press overlap, none lies under a banner, and every
// button's label and every text stands out from what is behind it. Pixels of
// regions are read, never whole images compared. Skipped unless the play test
// ran first (ctest -L desktop).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string path;
    float overlap(const Rect& o) const {
        const float w = std::min(x1, o.x1) - std::max(x0, o.x0);
        const float h = std::min(y1, o.y1) - std::max(y0, o.y0);
        return w > 0 && h > 0 ? w * h : 0.f;
    }
};

struct Report {
    std::vector<Rect> buttons, banners, texts;
};

Report readReport(const std::string& file) {
    Report r;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind;
        Rect rect;
        s >> kind >> rect.x0 >> rect.y0 >> rect.x1 >> rect.y1;
        std::getline(s, rect.path);
        if (kind == "button") r.buttons.push_back(rect);
        if (kind == "banner") r.banners.push_back(rect);
        if (kind == "text") r.texts.push_back(rect);
    }
    return r;
}

// Luminance 0..1 of the pixels inside a rectangle of the picture.
std::vector<float> luminances(SDL_Surface* s, const Rect& r) {
    std::vector<float> out;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return out;
    const int x0 = std::clamp(static_cast<int>(r.x0), 0, rgb->w), x1 = std::clamp(static_cast<int>(r.x1), 0, rgb->w);
    const int y0 = std::clamp(static_cast<int>(r.y0), 0, rgb->h), y1 = std::clamp(static_cast<int>(r.y1), 0, rgb->h);
    for (int y = y0; y < y1; ++y) {
        const auto* row = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch;
        for (int x = x0; x < x1; ++x) {
            const Uint8* p = row + x * 3;
            out.push_back((0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.f);
        }
    }
    SDL_FreeSurface(rgb);
    return out;
}

// How far the most distinct pixels (the letters) stand from the region's usual colour (its face).
float standOut(std::vector<float> l) {
    if (l.size() < 64) return 1.f;  // too small to judge
    std::sort(l.begin(), l.end());
    const float median = l[l.size() / 2];
    // The letters may be a small share of a large rectangle: the extreme two pixels in a thousand.
    const float low = l[l.size() / 500], high = l[l.size() - 1 - l.size() / 500];
    return std::max(median - low, high - median);
}

class DesktopScreenshots : public ::testing::TestWithParam<const char*> {};

TEST_P(DesktopScreenshots, ButtonsApartClearOfBannersAndReadable) {
    const char* dir = std::getenv("BUSGAME_PLAY_PICTURES");
    if (!dir) GTEST_SKIP() << "the desktop play test did not run (ctest -L desktop runs both)";
    const std::string base = std::string(dir) + "/" + GetParam();
    SDL_Surface* picture = SDL_LoadBMP((base + ".bmp").c_str());
    ASSERT_NE(picture, nullptr) << "no picture " << base << ".bmp: " << SDL_GetError();
    const Report r = readReport(base + ".txt");
    ASSERT_FALSE(r.buttons.empty()) << "a screen with nothing to press";
    for (size_t i = 0; i < r.buttons.size(); ++i) {
        for (size_t j = i + 1; j < r.buttons.size(); ++j) {
            EXPECT_LT(r.buttons[i].overlap(r.buttons[j]), 4.f) << r.buttons[i].path << " overlaps" << r.buttons[j].path;
        }
        for (const Rect& b : r.banners) {
            EXPECT_LT(r.buttons[i].overlap(b), 1.f) << r.buttons[i].path << " lies under a banner";
        }
        EXPECT_GT(standOut(luminances(picture, r.buttons[i])), 0.3f) << "the label of" << r.buttons[i].path
                                                                    << " does not stand out from its face";
    }
    for (const Rect& t : r.texts) {
        bool underBanner = false;
        for (const Rect& b : r.banners) underBanner = underBanner || t.overlap(b) > 1.f;
        if (underBanner) continue;  // covered by a banner: that is the banner's picture, not the text's
        EXPECT_GT(standOut(luminances(picture, t)), 0.3f) << "the text" << t.path << " is hard to read";
    }
    SDL_FreeSurface(picture);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DesktopScreenshots, ::testing::Values("menu", "driving", "pause"));

}  // namespace
