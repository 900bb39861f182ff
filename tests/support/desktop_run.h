// Running the game (or any command) from a test and reading the pictures a window run saves: the shell runner with
// the exit code and everything the command printed, whether a virtual display can be had, and a saved BMP as plain
// RGB rows.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace test {

struct ShellRun {
    int code = -1;    // the exit code; -1 when the command did not start or did not exit by itself
    std::string out;  // standard output and error together
};

inline ShellRun runShell(const std::string& command) {
    ShellRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), p)) r.out += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Whether a window run can have a virtual X display.
inline bool haveXvfbRun() { return runShell("command -v xvfb-run").code == 0; }

// What goes before the game's command line for a window run on a virtual 1280x720 display. Leak checks are off:
// they would report the GL driver's own allocations, which outlive the window by design.
inline const std::string kOnVirtualDisplay = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' ";

// A picture as rows of RGB bytes, top row first, without padding.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;

    // The red, green and blue of the pixel at x, y.
    const std::uint8_t* at(int x, int y) const { return &rgb[static_cast<std::size_t>((y * w + x) * 3)]; }

    // The share of pixels in the region (fractions of the picture) that `test` accepts.
    template <class F>
    double share(double x0, double y0, double x1, double y1, F test) const {
        int hit = 0, all = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y) {
            for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
                const std::uint8_t* p = at(x, y);
                hit += test(p[0], p[1], p[2]) ? 1 : 0;
                ++all;
            }
        }
        return all ? static_cast<double>(hit) / all : 0.0;
    }
};

// Reads a BMP file into `pic`; false, with SDL's reason in `why`, when it cannot.
inline bool loadPicture(const std::string& path, Picture& pic, std::string& why) {
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (!loaded) {
        why = SDL_GetError();
        return false;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!s) {
        why = SDL_GetError();
        return false;
    }
    pic.w = s->w;
    pic.h = s->h;
    const std::size_t rowBytes = static_cast<std::size_t>(pic.w) * 3;
    pic.rgb.resize(rowBytes * static_cast<std::size_t>(pic.h));
    for (int y = 0; y < pic.h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        std::copy(row, row + rowBytes, pic.rgb.data() + rowBytes * static_cast<std::size_t>(y));
    }
    SDL_FreeSurface(s);
    return true;
}

}  // namespace test
