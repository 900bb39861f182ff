// The OpenGL the window draws with: 3.3 core on the desktop, OpenGL ES 3.0 (WebGL 2) in the browser. Shaders are
// written once, for 3.3 core; shaderText() gives them the header of the GL in use.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <string>
#include <string_view>

namespace desktop::gl {

#ifdef __EMSCRIPTEN__
inline constexpr bool kEs = true;
#else
inline constexpr bool kEs = false;
#endif

inline constexpr int kMajorVersion = 3;
inline constexpr int kMinorVersion = kEs ? 0 : 3;
// Dear ImGui's renderer takes the GLSL version line.
inline constexpr const char* kImGuiGlsl = kEs ? "#version 300 es" : "#version 330 core";

// `source` with its "#version 330 core" line replaced by the header the GL in use needs (ES wants the
// precision of floats and shadow samplers said).
inline std::string shaderText(std::string_view source) {
    constexpr std::string_view core = "#version 330 core\n";
    if (!kEs || source.substr(0, core.size()) != core) return std::string(source);
    return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n" +
           std::string(source.substr(core.size()));
}

}  // namespace desktop::gl
