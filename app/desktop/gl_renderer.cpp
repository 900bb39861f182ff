#include "app/desktop/gl_renderer.h"

#include "platform/media/mesh.h"
#include "platform/media/render.h"
#include "platform/media/texture_library.h"

#include "app/desktop/gl_api.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace desktop {
namespace {

constexpr int kShadowSize = 2048;
// Half the side of the square of ground the sun's shadows cover, centred a little ahead of the eye.
constexpr float kShadowReach = 70.f;

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat4 uLightSpace;
uniform vec2 uUvScale;
uniform vec2 uUvOffset;
uniform bool uWorldUv;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = transpose(inverse(mat3(uModel))) * aNormal;
    vUv = (uWorldUv ? world.xz : aUv) * uUvScale + uUvOffset;
    vColor = aColor;
    vLight = uLightSpace * world;
    gl_Position = uViewProjection * world;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
uniform vec4 uColor;
uniform bool uLit;
uniform sampler2D uTexture;
uniform sampler2D uShadowMap;
uniform bool uShadows;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyLight;
uniform vec3 uGroundLight;
uniform vec3 uEye;
uniform int uFogMode;  // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFogStart;
uniform float uFogEnd;
out vec4 fragColor;

float sunlit(vec3 n) {
    if (!uShadows) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = max(0.0015 * (1.0 - dot(n, -uLightDirection)), 0.0004);
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            lit += p.z - bias > texture(uShadowMap, p.xy + vec2(x, y) * texel).r ? 0.0 : 1.0;
    return lit / 9.0;
}

void main() {
    vec4 base = uColor * vColor * texture(uTexture, vUv);
    vec3 rgb = base.rgb;
    if (uLit) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        // Light from the sky above and the ground below, so no face is ever black; the sun on top.
        vec3 ambient = mix(uGroundLight, uSkyLight, n.y * 0.5 + 0.5);
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        rgb *= ambient + uLightColor * diffuse * sunlit(n);
    }
    if (uFogMode != 0) {
        float d = length(vWorld - uEye);
        float keep = 1.0;
        if (uFogMode == 1) keep = clamp((uFogEnd - d) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
        else if (uFogMode == 2) keep = exp(-uFogDensity * d);
        else { float x = uFogDensity * d; keep = exp(-x * x); }
        rgb = mix(uFogColor, rgb, keep);
    }
    fragColor = vec4(rgb, base.a);
}
)";

const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightSpace;
void main() { gl_Position = uLightSpace * uModel * vec4(aPosition, 1.0); }
)";

const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// The sky: one triangle over the whole screen, its colour from the direction each pixel looks.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.999, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uBelow;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    float up = dir.y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.6)) : mix(uHorizon, uBelow, clamp(-up * 4.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

unsigned compile(GLenum kind, const char* source, std::string& err) {
    const GLuint s = glCreateShader(kind);
    const std::string text = gl::shaderText(source);
    const char* texts[] = {text.c_str()};
    glShaderSource(s, 1, texts, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        err = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned link(const char* vertex, const char* fragment, std::string& err) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, err);
    if (!vs) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, err);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        err = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLint at(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

eng::Vec3 rgb(eng::Color c) { return eng::Vec3(c.r, c.g, c.b); }

// The sun's view: an orthographic box over the ground around `focus`, looking along the rays.
eng::Mat4 lightSpace(const Sun& sun, eng::Vec3 focus) {
    const eng::Vec3 dir = glm::length(sun.direction) > 0.f ? glm::normalize(sun.direction) : eng::Vec3(0.f, -1.f, 0.f);
    const eng::Vec3 up = std::fabs(dir.y) > 0.99f ? eng::kForward : eng::kUp;
    // Snapped to whole texels so that shadow edges do not crawl as the camera moves.
    const float texel = 2.f * kShadowReach / static_cast<float>(kShadowSize);
    const eng::Mat4 look = glm::lookAtLH(eng::Vec3(0.f), dir, up);
    eng::Vec3 inLight(look * eng::Vec4(focus, 1.f));
    inLight.x = std::round(inLight.x / texel) * texel;
    inLight.y = std::round(inLight.y / texel) * texel;
    const eng::Vec3 snapped(glm::inverse(look) * eng::Vec4(inLight, 1.f));
    const eng::Mat4 view = glm::lookAtLH(snapped - dir * 150.f, snapped, up);
    return glm::orthoLH_NO(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 1.f, 300.f) * view;
}

}  // namespace

GlRenderer::~GlRenderer() { release(); }

void GlRenderer::release() {
    for (auto& [mesh, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    meshes_.clear();
    for (auto& [name, t] : textures_) glDeleteTextures(1, &t);
    textures_.clear();
    if (white_) glDeleteTextures(1, &white_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    for (unsigned p : {program_, shadowProgram_, skyProgram_}) {
        if (p) glDeleteProgram(p);
    }
    program_ = shadowProgram_ = skyProgram_ = skyVao_ = shadowFbo_ = shadowMap_ = white_ = 0;
}

bool GlRenderer::init(std::string& err) {
    program_ = link(kVertexShader, kFragmentShader, err);
    if (program_) shadowProgram_ = link(kShadowVertex, kShadowFragment, err);
    if (shadowProgram_) skyProgram_ = link(kSkyVertex, kSkyFragment, err);
    if (!skyProgram_) {
        release();
        return false;
    }
    glGenVertexArrays(1, &skyVao_);

    const unsigned char pixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!complete) {
        err = "the shadow map's frame buffer is incomplete";
        release();
        return false;
    }
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        err = "GL error " + std::to_string(e) + " while setting up the renderer";
        release();
        return false;
    }
    return true;
}

const GlRenderer::GpuMesh& GlRenderer::upload(const eng::Mesh& m) {
    GpuMesh& g = meshes_[&m];
    if (g.vao && g.version == m.version()) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    // Position, normal, texture coordinate, colour: 12 floats a vertex.
    std::vector<float> v;
    v.reserve(m.positions.size() * 12);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const eng::Vec3 p = m.positions[i];
        const eng::Vec3 n = i < m.normals.size() ? m.normals[i] : eng::kUp;
        const eng::Vec2 uv = i < m.uvs.size() ? m.uvs[i] : eng::Vec2(0.f);
        const eng::Color c = i < m.colors.size() ? m.colors[i] : eng::Color(1.f);
        for (const float f : {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a}) v.push_back(f);
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(m.indices.size());
    for (const std::uint32_t i : m.indices) {
        if (i < m.positions.size()) indices.push_back(i);
    }
    indices.resize(indices.size() / 3 * 3);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    const GLint sizes[] = {3, 3, 2, 4};
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(sizes[a]);
    }
    glBindVertexArray(0);
    g.count = static_cast<int>(indices.size());
    g.version = m.version();
    return g;
}

unsigned GlRenderer::texture(const std::string& name) {
    if (name.empty()) return white_;
    if (const auto it = textures_.find(name); it != textures_.end()) return it->second;
    const eng::textures::Image* im = eng::textures::find(name);
    unsigned t = white_;
    if (im) {
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, im->width, im->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, im->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    textures_.emplace(name, t);
    return t;
}

void GlRenderer::draw(const View& view, const std::vector<Box>& boxes, const Sun& sun,
                      const eng::RenderSettings& settings, int width, int height) {
    static const std::shared_ptr<const eng::Mesh> cube = eng::meshes::find("box");
    static const std::shared_ptr<const eng::Mesh> plane = eng::meshes::find("plane");
    auto meshOf = [&](const Box& b) -> const eng::Mesh& { return b.mesh ? *b.mesh : *cube; };

    // The sun's shadows: the depth of every solid caster seen from the sun.
    const eng::Vec3 ahead = view.eye + eng::Vec3(view.forward.x, 0.f, view.forward.z) * (kShadowReach * 0.5f);
    const eng::Mat4 light = lightSpace(sun, eng::Vec3(ahead.x, 0.f, ahead.z));
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    // A clear writes depth only through an open depth mask; the last frame's markers may have closed it.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Without shadows the map stays cleared and is never read.
    if (shadows_) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.f, 4.f);
        glUseProgram(shadowProgram_);
        glUniformMatrix4fv(at(shadowProgram_, "uLightSpace"), 1, GL_FALSE, glm::value_ptr(light));
        const GLint shadowModel = at(shadowProgram_, "uModel");
        for (const Box& b : boxes) {
            if (b.translucent || !b.castShadows) continue;
            const GpuMesh& g = upload(meshOf(b));
            glUniformMatrix4fv(shadowModel, 1, GL_FALSE, glm::value_ptr(b.model));
            glBindVertexArray(g.vao);
            glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glViewport(0, 0, width, height);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const eng::Mat4 viewProjection = view.projection * view.view;

    // The sky: fog colour at the horizon when there is fog, a clear blue otherwise.
    const eng::Vec3 zenith = settings.fog ? glm::mix(rgb(settings.fogColor), eng::Vec3(0.35f, 0.5f, 0.75f), 0.35f)
                                          : eng::Vec3(0.18f, 0.36f, 0.68f);
    const eng::Vec3 horizon = settings.fog ? rgb(settings.fogColor) : eng::Vec3(0.56f, 0.68f, 0.82f);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(at(skyProgram_, "uInverseViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(glm::inverse(viewProjection)));
    glUniform3fv(at(skyProgram_, "uEye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(at(skyProgram_, "uZenith"), 1, glm::value_ptr(zenith));
    glUniform3fv(at(skyProgram_, "uHorizon"), 1, glm::value_ptr(horizon));
    const eng::Vec3 below = horizon * 0.8f;
    glUniform3fv(at(skyProgram_, "uBelow"), 1, glm::value_ptr(below));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes are wound for a left-handed world seen through a left-handed projection.
    glFrontFace(GL_CW);

    glUseProgram(program_);
    glUniformMatrix4fv(at(program_, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(at(program_, "uLightSpace"), 1, GL_FALSE, glm::value_ptr(light));
    glUniform3fv(at(program_, "uLightDirection"), 1, glm::value_ptr(sun.direction));
    glUniform3fv(at(program_, "uLightColor"), 1, glm::value_ptr(sun.color));
    // Hemisphere light: the scene's ambient from the sky's side, less from the ground's, never below a floor
    // that keeps faces turned from the sun readable.
    const eng::Vec3 ambient = glm::max(rgb(settings.ambientLight), eng::Vec3(0.1f));
    const eng::Vec3 skyLight = glm::max(ambient * 1.4f + zenith * 0.25f, eng::Vec3(0.38f));
    const eng::Vec3 groundLight = glm::max(ambient * 0.8f + eng::Vec3(0.12f, 0.13f, 0.1f), eng::Vec3(0.22f));
    glUniform3fv(at(program_, "uSkyLight"), 1, glm::value_ptr(skyLight));
    glUniform3fv(at(program_, "uGroundLight"), 1, glm::value_ptr(groundLight));
    glUniform3fv(at(program_, "uEye"), 1, glm::value_ptr(view.eye));
    int fogMode = 0;
    if (settings.fog) {
        switch (settings.fogMode) {
            case eng::FogMode::Linear: fogMode = 1; break;
            case eng::FogMode::Exponential: fogMode = 2; break;
            case eng::FogMode::ExponentialSquared: fogMode = 3; break;
        }
    }
    glUniform1i(at(program_, "uFogMode"), fogMode);
    const eng::Vec3 fogColor = rgb(settings.fogColor);
    glUniform3fv(at(program_, "uFogColor"), 1, glm::value_ptr(fogColor));
    glUniform1f(at(program_, "uFogDensity"), settings.fogDensity);
    glUniform1f(at(program_, "uFogStart"), settings.fogStartDistance);
    glUniform1f(at(program_, "uFogEnd"), settings.fogEndDistance);
    glUniform1i(at(program_, "uTexture"), 0);
    glUniform1i(at(program_, "uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);

    const GLint model = at(program_, "uModel");
    const GLint color = at(program_, "uColor");
    const GLint lit = at(program_, "uLit");
    const GLint shadows = at(program_, "uShadows");
    const GLint uvScale = at(program_, "uUvScale");
    const GLint uvOffset = at(program_, "uUvOffset");
    const GLint worldUv = at(program_, "uWorldUv");
    glUniform1i(lit, 1);
    glUniform1i(shadows, shadows_ ? 1 : 0);
    glUniform1i(worldUv, 0);

    auto drawOne = [&](const Box& b) {
        const GpuMesh& g = upload(meshOf(b));
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(b.model));
        glUniform4fv(color, 1, glm::value_ptr(b.color));
        glUniform2fv(uvScale, 1, glm::value_ptr(b.uvScale));
        glUniform2fv(uvOffset, 1, glm::value_ptr(b.uvOffset));
        glBindTexture(GL_TEXTURE_2D, texture(b.texture));
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    };

    // The ground is a backdrop: drawn first and leaving the depth buffer alone, so that a road lying a few
    // centimetres above it never flickers through at a distance. Its grass is laid in world metres.
    glDepthMask(GL_FALSE);
    const float groundExtent = 2000.f;
    Box ground;
    ground.mesh = plane;
    ground.model = glm::translate(eng::Mat4(1.f), eng::Vec3(std::round(view.eye.x), -0.01f, std::round(view.eye.z))) *
                   glm::scale(eng::Mat4(1.f), eng::Vec3(groundExtent * 2.f, 1.f, groundExtent * 2.f));
    ground.texture = "grass";
    ground.uvScale = eng::Vec2(0.25f);
    glUniform1i(worldUv, 1);
    drawOne(ground);
    glUniform1i(worldUv, 0);
    glDepthMask(GL_TRUE);

    for (const Box& b : boxes) {
        if (!b.translucent) drawOne(b);
    }
    // Markers last, far ones first, lit only by themselves so they glow in any weather.
    std::vector<const Box*> seeThrough;
    for (const Box& b : boxes) {
        if (b.translucent) seeThrough.push_back(&b);
    }
    std::sort(seeThrough.begin(), seeThrough.end(), [&](const Box* a, const Box* b) {
        return glm::length(eng::Vec3(a->model[3]) - view.eye) > glm::length(eng::Vec3(b->model[3]) - view.eye);
    });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUniform1i(lit, 0);
    glUniform1i(shadows, 0);
    for (const Box* b : seeThrough) drawOne(*b);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

}  // namespace desktop
