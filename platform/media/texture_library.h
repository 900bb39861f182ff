// Pictures for materials, made by our own code: a table from texture name to
// a generator of RGBA pixels. A material whose "_MainTex" names one of these
// (or a mesh whose `texture` does) is drawn with it.
//
// Adding a texture is one change: define() it by name with a function that
// fills an Image, anywhere before it is first drawn, or add a row to the
// built-in table in texture_library.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::textures {

// Rows top to bottom, four bytes a pixel (red, green, blue, alpha).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    void resize(int w, int h);
    void set(int x, int y, float r, float g, float b, float a = 1.f);
};

using Generate = std::function<void(Image&)>;

// Defines (or redefines) a texture; false with an error line for an empty name.
bool define(const std::string& name, Generate generate);
// The picture of that name, made on first use; nullptr when nothing defines it.
const Image* find(std::string_view name);
bool defined(std::string_view name);
std::vector<std::string> names();

}  // namespace eng::textures
