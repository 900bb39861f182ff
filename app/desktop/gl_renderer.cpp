#include "app/desktop/gl_renderer.h"

#include "platform/media/render.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <vector>

namespace desktop {
namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = transpose(inverse(mat3(uModel))) * aNormal;
    gl_Position = uViewProjection * world;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform bool uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform int uFogMode;  // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFogStart;
uniform float uFogEnd;
out vec4 fragColor;
void main() {
    vec3 rgb = uColor.rgb;
    if (uLit) {
        vec3 n = normalize(vNormal);
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        rgb *= uAmbient + uLightColor * diffuse;
    }
    if (uFogMode != 0) {
        float d = length(vWorld - uEye);
        float keep = 1.0;
        if (uFogMode == 1) keep = clamp((uFogEnd - d) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
        else if (uFogMode == 2) keep = exp(-uFogDensity * d);
        else { float x = uFogDensity * d; keep = exp(-x * x); }
        rgb = mix(uFogColor, rgb, keep);
    }
    fragColor = vec4(rgb, uColor.a);
}
)";

unsigned compile(GLenum kind, const char* source, std::string& err) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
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

// A unit cube: four vertices per face so that each face has its own normal.
void cubeMesh(std::vector<float>& vertices, std::vector<unsigned short>& indices) {
    const float faces[6][4][3] = {
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},      // +x
        {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},  // -x
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},      // +y
        {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},  // -y
        {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}},      // +z
        {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},  // -z
    };
    const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        const auto base = static_cast<unsigned short>(vertices.size() / 6);
        for (int v = 0; v < 4; ++v) {
            for (int k = 0; k < 3; ++k) vertices.push_back(faces[f][v][k] * 0.5f);
            for (int k = 0; k < 3; ++k) vertices.push_back(normals[f][k]);
        }
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<unsigned short>(base + i));
    }
}

// Lines every 5 m over 400 m, centred on the origin; moved under the eye each frame with the ground plane.
constexpr float kGridStep = 5.f;
constexpr int kGridHalfLines = 40;

void gridMesh(std::vector<float>& vertices) {
    const float extent = kGridStep * kGridHalfLines;
    for (int i = -kGridHalfLines; i <= kGridHalfLines; ++i) {
        const float c = kGridStep * static_cast<float>(i);
        for (float v : {c, 0.f, -extent, 0.f, 1.f, 0.f, c, 0.f, extent, 0.f, 1.f, 0.f}) vertices.push_back(v);
        for (float v : {-extent, 0.f, c, 0.f, 1.f, 0.f, extent, 0.f, c, 0.f, 1.f, 0.f}) vertices.push_back(v);
    }
}

void vertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
}

GLint at(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

}  // namespace

GlRenderer::~GlRenderer() { release(); }

void GlRenderer::release() {
    if (program_) glDeleteProgram(program_);
    if (cubeVao_) glDeleteVertexArrays(1, &cubeVao_);
    if (gridVao_) glDeleteVertexArrays(1, &gridVao_);
    const GLuint buffers[] = {cubeVbo_, cubeIbo_, gridVbo_};
    for (GLuint b : buffers) {
        if (b) glDeleteBuffers(1, &b);
    }
    program_ = cubeVao_ = cubeVbo_ = cubeIbo_ = gridVao_ = gridVbo_ = 0;
}

bool GlRenderer::init(std::string& err) {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, err);
    if (!vs) return false;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, err);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        err = std::string("shader link: ") + log;
        release();
        return false;
    }

    std::vector<float> vertices;
    std::vector<unsigned short> indices;
    cubeMesh(vertices, indices);
    glGenVertexArrays(1, &cubeVao_);
    glBindVertexArray(cubeVao_);
    glGenBuffers(1, &cubeVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &cubeIbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cubeIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned short)),
                 indices.data(), GL_STATIC_DRAW);
    vertexLayout();

    std::vector<float> grid;
    gridMesh(grid);
    gridVertices_ = static_cast<int>(grid.size() / 6);
    glGenVertexArrays(1, &gridVao_);
    glBindVertexArray(gridVao_);
    glGenBuffers(1, &gridVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, gridVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(), GL_STATIC_DRAW);
    vertexLayout();
    glBindVertexArray(0);

    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        err = "GL error " + std::to_string(e) + " while uploading the meshes";
        release();
        return false;
    }
    return true;
}

void GlRenderer::draw(const View& view, const std::vector<Box>& boxes, const Sun& sun,
                      const eng::RenderSettings& settings, int width, int height) {
    glViewport(0, 0, width, height);
    const eng::Color sky = settings.fog ? settings.fogColor : eng::Color(0.53f, 0.70f, 0.88f, 1.f);
    glClearColor(sky.r, sky.g, sky.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The cube is wound for a left-handed world seen through a left-handed projection.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    glUseProgram(program_);
    const eng::Mat4 viewProjection = view.projection * view.view;
    glUniformMatrix4fv(at(program_, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(at(program_, "uLightDirection"), 1, glm::value_ptr(sun.direction));
    glUniform3fv(at(program_, "uLightColor"), 1, glm::value_ptr(sun.color));
    const eng::Vec3 ambient(settings.ambientLight);
    glUniform3fv(at(program_, "uAmbient"), 1, glm::value_ptr(ambient));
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
    const eng::Vec3 fogColor(settings.fogColor);
    glUniform3fv(at(program_, "uFogColor"), 1, glm::value_ptr(fogColor));
    glUniform1f(at(program_, "uFogDensity"), settings.fogDensity);
    glUniform1f(at(program_, "uFogStart"), settings.fogStartDistance);
    glUniform1f(at(program_, "uFogEnd"), settings.fogEndDistance);

    const GLint model = at(program_, "uModel");
    const GLint color = at(program_, "uColor");
    const GLint lit = at(program_, "uLit");

    auto drawBox = [&](const Box& b) {
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(b.model));
        glUniform4fv(color, 1, glm::value_ptr(b.color));
        glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    };

    // The ground and its grid are a backdrop: drawn first and leaving the depth buffer alone, so that a road
    // lying a few centimetres above them never flickers through at a distance.
    glDepthMask(GL_FALSE);
    // The plane reaches to a usual far clip plane; the grid only near the eye.
    const float groundExtent = 1000.f;
    const eng::Vec3 under(std::round(view.eye.x / kGridStep) * kGridStep, 0.f,
                          std::round(view.eye.z / kGridStep) * kGridStep);
    glBindVertexArray(cubeVao_);
    glUniform1i(lit, 1);
    drawBox({glm::translate(eng::Mat4(1.f), under - eng::Vec3(0.f, 0.005f, 0.f)) *
                 glm::scale(eng::Mat4(1.f), eng::Vec3(groundExtent * 2.f, 0.01f, groundExtent * 2.f)),
             eng::Color(0.40f, 0.47f, 0.38f, 1.f), false});
    glBindVertexArray(gridVao_);
    glUniform1i(lit, 0);
    glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(glm::translate(eng::Mat4(1.f), under)));
    glUniform4f(color, 0.30f, 0.36f, 0.29f, 1.f);
    glDrawArrays(GL_LINES, 0, gridVertices_);
    glDepthMask(GL_TRUE);

    glBindVertexArray(cubeVao_);
    glUniform1i(lit, 1);
    for (const Box& b : boxes) {
        if (!b.translucent) drawBox(b);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (const Box& b : boxes) {
        if (b.translucent) drawBox(b);
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace desktop
