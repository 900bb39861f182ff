/*
 * Draws one frame of the world with OpenGL from a list of things, a camera and a sun. draw() packs
 * model matrices and tints into one instance buffer, then issues an optional shadow pass from the
 * sun, the opaque things, the ground, the sky and the translucent markers. fitShadow() and
 * frontToBack() make the plans it follows and touch no GL state. Meshes and pictures are uploaded
 * on first use and kept until release(). init() has to succeed before draw(), and both need a
 * current GL context.
 */
#include "app/desktop/gl_renderer.h"

#include "platform/media/mesh.h"
#include "platform/media/render.h"
#include "platform/media/texture_library.h"

#include "app/desktop/gl_api.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace desktop {
namespace {

// Texels along a side of the square shadow map. fitShadow() derives its texel size from this
// number, so the map allocated in init() has to use it too. At the widest reach a texel is 140 /
// 2048, about 0.07 units; at the smallest, 8 / 2048, about 0.004.
constexpr int kShadowSize = 2048;
// Half the side of the square of ground the sun's shadows cover, centred a little ahead of the eye.
constexpr float kShadowReach = 70.f;
// The instance attributes: a model matrix's four columns, then the tint (see the vertex shader).
constexpr unsigned kInstanceFirstAttribute = 4;
// Sixteen matrix floats and four tint floats. pushInstance() writes this layout, bindInstances()
// strides by it, and draw() divides the float count by it to get an instance index, so a new
// attribute has to change them together.
constexpr std::size_t kInstanceFloats = 20;

// The normal goes through the inverse transpose so that it stays perpendicular to its face under
// uneven scaling. With uWorldUv the picture is laid by world x and z instead of the mesh's own
// coordinates: at a scale of 0.25, a point at x = 10 gets u = 2.5, so the picture repeats after 4
// units.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Per instance: where the mesh stands and its colour.
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aTint;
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
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = transpose(inverse(mat3(aModel))) * aNormal;
    vUv = (uWorldUv ? world.xz : aUv) * uUvScale + uUvOffset;
    vColor = aColor * aTint;
    vLight = uLightSpace * world;
    gl_Position = uViewProjection * world;
}
)";

// A point outside the shadow map's square or past its far depth counts as sunlit. The bias grows
// as the face turns edge-on to the sun, from 0.0004 to 0.0015 at a right angle; over the light's
// depth range of 299 units that is about 0.12 to 0.45 units. Without it, surfaces would shadow
// themselves in stripes.
const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
uniform bool uLit;
uniform sampler2D uTexture;
// Compared in the texture unit: each lookup is the lit share of the 2x2 texels around the point.
uniform sampler2DShadow uShadowMap;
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
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
}

void main() {
    vec4 base = vColor * texture(uTexture, vUv);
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

// Uses the same attribute locations as the world's vertex shader, so one vertex array per mesh
// serves both passes.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightSpace;
void main() { gl_Position = uLightSpace * aModel * vec4(aPosition, 1.0); }
)";

// Empty because the shadow frame has no colour attachment; the rasteriser writes the depth by
// itself.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// The sky: one triangle over the whole screen, its colour from the direction each pixel looks.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    // On the far plane: drawn after the world, the sky fills only the pixels nothing else covered.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel to the far plane and takes the direction from the eye. Above the horizon
// the power of 0.6 makes the colour change fastest near the horizon. Below it the blend is
// complete at a slope of -0.25, about 14 degrees down, since 0.25 * 4 = 1.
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

// Returns the shader's name, or 0 with the GL's log in `err`. On failure the shader object is
// already deleted, so the caller has nothing to free.
unsigned compile(GLenum kind, const char* source, std::string& err) {
    const GLuint s = glCreateShader(kind);
    // Held in a local because glShaderSource reads through a pointer into it; GL keeps its own
    // copy after that call.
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

// Returns a linked program that the caller owns, or 0 with `err` set and no shader or program left
// behind.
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
    // An attached shader is merely marked for deletion here and goes away with the program, so the
    // program is the one name left to keep.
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

// GL gives -1 for a uniform the linker removed, and setting location -1 is silently ignored, so
// callers need no check.
GLint at(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

eng::Vec3 rgb(eng::Color c) { return eng::Vec3(c.r, c.g, c.b); }

// The unit direction in which the sunlight travels. A zero vector can't be normalised without
// dividing by zero, so it becomes light falling straight down.
eng::Vec3 sunDirection(const Sun& sun) {
    return glm::length(sun.direction) > 0.f ? glm::normalize(sun.direction) : eng::Vec3(0.f, -1.f, 0.f);
}

// The sun's rotation: light space x and y run across the rays, z along them.
eng::Mat4 sunLook(const Sun& sun) {
    const eng::Vec3 dir = sunDirection(sun);
    // The up vector must not be parallel to the rays, or the look-at matrix degenerates. Past
    // 0.99, within about 8 degrees of vertical, the forward axis takes over.
    const eng::Vec3 up = std::fabs(dir.y) > 0.99f ? eng::kForward : eng::kUp;
    return glm::lookAtLH(eng::Vec3(0.f), dir, up);
}

// The square across the sun's rays (light space x, y) that holds `b`.
struct Square {
    // Starts inside out, so the first point added sets both corners and a square with no points
    // counts as empty.
    eng::Vec2 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
    void add(eng::Vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The comparison is strict: a single point or a line has no area but is not empty, and
    // fitShadow() still gives it the smallest shadow square.
    bool empty() const { return lo.x > hi.x || lo.y > hi.y; }
    // The overlap of the two. If they don't meet, or either is empty, a low corner ends up past
    // the high one and the result is empty too.
    Square cut(const Square& o) const {
        Square r;
        r.lo = glm::max(lo, o.lo);
        r.hi = glm::min(hi, o.hi);
        return r;
    }
};

// Adds the box's eight corners, the bits of `i` choosing min or max on each axis: i = 5 is max x,
// min y, max z. All are needed because a rotated box can reach furthest at any of them.
void addBounds(Square& sq, const eng::Mat4& look, const eng::Bounds& b) {
    for (int i = 0; i < 8; ++i) {
        const eng::Vec3 c(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z);
        sq.add(eng::Vec2(look * eng::Vec4(c, 1.f)));
    }
}

}  // namespace

// Finds the smallest useful square for the shadow map: the overlap of the area near the camera,
// what the camera sees and where the casters are, measured across the sun's rays. A smaller square
// spreads the same texels over less ground, giving sharper shadows. Returns a fit with `any` unset
// when there is nothing to cast or nothing in reach, which lets draw() skip the pass.
ShadowFit fitShadow(const View& view, const Sun& sun, const std::vector<Drawable>& boxes) {
    const eng::Mat4 look = sunLook(sun);
    // At most the square the shadows have always covered: kShadowReach either side of a point a little ahead
    // of the eye, so that what is near the camera keeps its detail.
    const eng::Vec3 ahead = view.eye + eng::Vec3(view.forward.x, 0.f, view.forward.z) * (kShadowReach * 0.5f);
    const eng::Vec2 centre(look * eng::Vec4(ahead.x, 0.f, ahead.z, 1.f));
    Square most;
    most.lo = centre - eng::Vec2(kShadowReach);
    most.hi = centre + eng::Vec2(kShadowReach);

    // What the camera sees as far as the shadows reach: its view volume cut off at that distance.
    Square seen;
    // Takes corners of the clip cube back to world space; dividing by w afterwards undoes the
    // perspective.
    const eng::Mat4 inverse = glm::inverse(view.projection * view.view);
    // Projects a point 105 units straight ahead to find which clip depth that distance has. For a
    // left-handed perspective with near 1 and far 1000 it comes to about 0.983. It is capped at 1
    // so the cut never lies beyond the camera's own far plane.
    const eng::Vec4 far = view.projection * eng::Vec4(0.f, 0.f, kShadowReach * 1.5f, 1.f);
    const float farNdc = far.w > 0.f ? std::min(far.z / far.w, 1.f) : 1.f;
    for (int i = 0; i < 8; ++i) {
        const eng::Vec4 c = inverse * eng::Vec4(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? farNdc : -1.f, 1.f);
        // A corner with w near zero has no finite position, and dividing by it would blow the
        // square up.
        if (std::fabs(c.w) < 1e-6f) continue;
        seen.add(eng::Vec2(look * eng::Vec4(eng::Vec3(c) / c.w, 1.f)));
    }
    // Where something casts a shadow: across the rays a caster's shadow lies where the caster does.
    Square casters;
    // Things with empty bounds have no known extent and can't widen the square, though draw()
    // still draws them into the map once there is a pass.
    for (const Drawable& b : boxes) {
        if (b.translucent || !b.castShadows || b.bounds.empty) continue;
        addBounds(casters, look, b.bounds);
    }
    ShadowFit fit;
    const Square region = most.cut(seen).cut(casters);
    // Also taken when there are no casters at all, since cutting with an empty square leaves an
    // empty one.
    if (region.empty()) return fit;
    // A square, its side in whole steps so that its texels keep their size (and the shadows' edges stay still)
    // while the camera moves a little.
    const eng::Vec2 extent = region.hi - region.lo;
    const float step = 4.f;
    // Half the longer side, rounded up to a step of 4 and held between 4 and 70. An overlap of 50
    // by 30 gives 25 / 4 = 6.25, rounded up to 7, so a reach of 28.
    fit.reach = std::clamp(std::ceil(std::max(extent.x, extent.y) * 0.5f / step) * step, step, kShadowReach);
    const float texel = 2.f * fit.reach / static_cast<float>(kShadowSize);
    eng::Vec2 mid = (region.lo + region.hi) * 0.5f;
    // Snaps the middle to whole texels. The light's axes are fixed to the world's origin, so the
    // texel grid stays put as the camera moves and shadow edges don't crawl.
    mid = glm::round(mid / texel) * texel;
    // The light's eye stands well back along the rays from the middle of the square where it meets the ground.
    const eng::Vec3 dir = sunDirection(sun);
    // Brings the middle back to the world, at depth zero along the rays; the next step slides it
    // along them, which leaves its place in the square unchanged.
    const eng::Vec3 across(glm::inverse(look) * eng::Vec4(mid, 0.f, 1.f));
    // Solves for height zero along the ray: with across.y = 10 and dir.y = -0.5, along is 20. A
    // sun within about 3 degrees of level meets the ground too far off or not at all, so the depth
    // of the point ahead of the eye is used instead.
    const float along = std::fabs(dir.y) > 0.05f ? -across.y / dir.y : eng::Vec3(look * eng::Vec4(ahead, 1.f)).z;
    const eng::Vec3 focus = across + dir * along;
    // Has to be the same choice as in sunLook(), or the map would be turned against the axes in
    // which the square was measured.
    const eng::Vec3 up = std::fabs(dir.y) > 0.99f ? eng::kForward : eng::kUp;
    const eng::Mat4 v = glm::lookAtLH(focus - dir * 150.f, focus, up);
    // The light's eye is 150 units back, so depths 1 to 300 cover 149 units before the focus and
    // 150 behind it.
    fit.lightSpace = glm::orthoLH_NO(-fit.reach, fit.reach, -fit.reach, fit.reach, 1.f, 300.f) * v;
    fit.any = true;
    return fit;
}

// The GL context that made the objects must still be current here, unless release() has already
// run or nothing was created; then no GL call is made.
GlRenderer::~GlRenderer() { release(); }

// Deletes what init() and the caches created and zeroes the names. It copes with a half-finished
// init(), and a second call finds nothing to do.
void GlRenderer::release() {
    for (auto& [mesh, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    meshes_.clear();
    // Several names may map to white_, which is deleted again below; GL ignores a texture name
    // that is no longer in use.
    for (auto& [name, t] : textures_) glDeleteTextures(1, &t);
    textures_.clear();
    if (white_) glDeleteTextures(1, &white_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (scaledFbo_) glDeleteFramebuffers(1, &scaledFbo_);
    if (scaledColor_) glDeleteRenderbuffers(1, &scaledColor_);
    if (scaledDepth_) glDeleteRenderbuffers(1, &scaledDepth_);
    for (unsigned p : {program_, shadowProgram_, skyProgram_}) {
        if (p) glDeleteProgram(p);
    }
    program_ = shadowProgram_ = skyProgram_ = skyVao_ = shadowFbo_ = shadowMap_ = white_ = 0;
    instanceVbo_ = scaledFbo_ = scaledColor_ = scaledDepth_ = 0;
    scaledWidth_ = scaledHeight_ = 0;
}

// Creates the objects that don't depend on the scene. On failure it sets `err`, releases what was
// made so far and returns false.
bool GlRenderer::init(std::string& err) {
    program_ = link(kVertexShader, kFragmentShader, err);
    if (program_) shadowProgram_ = link(kShadowVertex, kShadowFragment, err);
    if (shadowProgram_) skyProgram_ = link(kSkyVertex, kSkyFragment, err);
    // The programs are linked in a chain, each only if the one before succeeded, so this one test
    // covers all three.
    if (!skyProgram_) {
        release();
        return false;
    }
    // Stays without attributes: the core profile refuses to draw with no vertex array bound, even
    // when the shader makes its own vertices.
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &instanceVbo_);

    // One white pixel stands in for a missing picture. Multiplying by it leaves the colour as it
    // was, so plain things need no shader of their own.
    const unsigned char pixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The default minifying filter expects mipmaps; with a single level the texture would count as
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    // Unsigned-int depth: the only 24-bit depth upload OpenGL ES 3.0 accepts, and valid on desktop GL as well.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a compared depth texture: the hardware's 2x2 percentage-closer filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The shader's sampler2DShadow needs comparison switched on. With LEQUAL a lookup gives 1,
    // lit, when the point is no farther from the sun than the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // Keeps the filter at the border from mixing in texels from the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    // A depth-only frame must say it has no colour output. The array form is used because OpenGL
    // ES has no glDrawBuffer.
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
    // GL keeps an error flag until it is read, so an error left over from before init() also fails
    // here.
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        err = "GL error " + std::to_string(e) + " while setting up the renderer";
        release();
        return false;
    }
    return true;
}

// Returns the mesh's buffers, filling them when the mesh is new or its version has changed. The
// cache is keyed by the mesh's address. An upload leaves vertex array 0 bound, so callers bind
// afterwards.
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
        // Missing attributes get neutral values: a normal pointing up, texture coordinate zero and
        // white.
        const eng::Vec3 n = i < m.normals.size() ? m.normals[i] : eng::kUp;
        const eng::Vec2 uv = i < m.uvs.size() ? m.uvs[i] : eng::Vec2(0.f);
        const eng::Color c = i < m.colors.size() ? m.colors[i] : eng::Color(1.f);
        for (const float f : {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a}) v.push_back(f);
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(m.indices.size());
    for (const std::uint32_t i : m.indices) {
        // An index past the last vertex would make GL read outside the vertex buffer.
        if (i < m.positions.size()) indices.push_back(i);
    }
    // Keeps whole triples: 8 indices become 8 / 3 * 3 = 6.
    indices.resize(indices.size() / 3 * 3);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    // The element buffer's binding is stored in the bound vertex array, so that array has to be
    // bound first; drawing later needs nothing but the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    const GLint sizes[] = {3, 3, 2, 4};
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        // Records the buffer bound to GL_ARRAY_BUFFER at this moment as the attribute's source.
        // The four start at bytes 0, 12, 24 and 32 of a 48-byte vertex.
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(sizes[a]);
    }
    // The per-instance model matrix (four columns) and tint, taken from the frame's instance buffer.
    for (GLuint a = kInstanceFirstAttribute; a < kInstanceFirstAttribute + 5; ++a) {
        glEnableVertexAttribArray(a);
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex. The
        // pointers are set later, in bindInstances().
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.count = static_cast<int>(indices.size());
    g.version = m.version();
    return g;
}

// Finds or uploads a picture by name; an empty or unknown name gives the white pixel. An upload
// leaves no texture bound on the active unit, so the caller binds the result itself.
unsigned GlRenderer::texture(const std::string& name) {
    if (name.empty()) return white_;
    if (const auto it = textures_.find(name); it != textures_.end()) return it->second;
    const eng::textures::Image* im = eng::textures::find(name);
    unsigned t = white_;
    if (im) {
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, im->width, im->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, im->rgba.data());
        // The mipmapped minifying filter set next needs the full chain of levels.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // A failed lookup is remembered as well, so an unknown name isn't searched for on each draw;
    // the answer holds until release().
    textures_.emplace(name, t);
    return t;
}

// Points the mesh's instance attributes at instance `first` of the frame's buffer. GL 3.3 and ES
// 3.0 have no draw call that takes a starting instance, so the byte offsets move instead: instance
// 3 starts at 3 * 20 * 4 = 240 bytes.
void GlRenderer::bindInstances(const GpuMesh& g, std::size_t first) {
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    for (GLuint i = 0; i < 5; ++i) {
        const std::size_t at = (first * kInstanceFloats + i * 4) * sizeof(float);
        glVertexAttribPointer(kInstanceFirstAttribute + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at));
    }
}

// Makes the off-screen frame fit w by h, reusing it while the size stays the same. Renderbuffers
// are enough because the result is copied to the window and not sampled.
bool GlRenderer::sizeScaledFrame(int w, int h) {
    if (scaledFbo_ && w == scaledWidth_ && h == scaledHeight_) return true;
    if (!scaledFbo_) {
        glGenFramebuffers(1, &scaledFbo_);
        glGenRenderbuffers(1, &scaledColor_);
        glGenRenderbuffers(1, &scaledDepth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, scaledColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, scaledDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaledDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // After a failure the size is recorded as zero, which no request from draw() matches, so the
    // next frame tries again.
    scaledWidth_ = complete ? w : 0;
    scaledHeight_ = complete ? h : 0;
    return complete;
}

namespace {

// How far the eye is from the nearest point of a thing's bounds (0 inside them).
float nearness(const Drawable& b, eng::Vec3 eye) {
    // Without bounds the thing's origin, the matrix's translation column, has to do.
    if (b.bounds.empty) return glm::length(eng::Vec3(b.model[3]) - eye);
    // Clamping the eye into the box gives its nearest point: for a box from 0 to 2 on each axis
    // and an eye at (5, 1, 1) that is (2, 1, 1), at a distance of 3.
    return glm::length(glm::clamp(eye, b.bounds.min, b.bounds.max) - eye);
}

// Whether two things can share one instanced draw: the same mesh, picture and picture placement.
std::tuple<const eng::Mesh*, const std::string&, float, float, float, float> surfaceKey(const Drawable& b,
                                                                                        const eng::Mesh* mesh) {
    // The key refers to the thing's texture name without copying it, which keeps sorting cheap, so
    // it must not outlive `b`.
    return {mesh, b.texture, b.uvScale.x, b.uvScale.y, b.uvOffset.x, b.uvOffset.y};
}

// GLM stores matrices by column, the order in which the shader's aModel takes its four attributes.
void pushInstance(std::vector<float>& out, const eng::Mat4& model, eng::Color tint) {
    const float* m = glm::value_ptr(model);
    out.insert(out.end(), m, m + 16);
    for (const float f : {tint.r, tint.g, tint.b, tint.a}) out.push_back(f);
}

}  // namespace

// Plans the opaque draws: few calls through instancing, and near things first so the depth test
// can reject what they hide. `order` receives indices into `boxes`, and each run is a half-open
// range of `order`. If A at 5 and B at 2 share a surface and C at 3 has another, the runs are B, A
// and then C.
std::vector<DrawRun> frontToBack(const std::vector<Drawable>& boxes, eng::Vec3 eye, std::vector<std::size_t>& order) {
    // Looked up once, on the first call; it is the shape of things that bring no mesh.
    static const std::shared_ptr<const eng::Mesh> cube = eng::meshes::find("box");
    auto meshOf = [&](const Drawable& b) { return b.mesh ? b.mesh.get() : cube.get(); };
    std::vector<float> near(boxes.size(), 0.f);
    order.clear();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].translucent) continue;
        near[i] = nearness(boxes[i], eye);
        order.push_back(i);
    }
    // Grouped by surface, nearest first within each group.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto ka = surfaceKey(boxes[a], meshOf(boxes[a]));
        const auto kb = surfaceKey(boxes[b], meshOf(boxes[b]));
        if (ka != kb) return ka < kb;
        return near[a] < near[b];
    });
    std::vector<DrawRun> runs;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || surfaceKey(boxes[order[i]], meshOf(boxes[order[i]])) !=
                          surfaceKey(boxes[order[i - 1]], meshOf(boxes[order[i - 1]]))) {
            runs.push_back({i, i});
        }
        runs.back().end = i + 1;
    }
    // A run's first member is its nearest.
    std::stable_sort(runs.begin(), runs.end(),
                     [&](const DrawRun& a, const DrawRun& b) { return near[order[a.begin]] < near[order[b.begin]]; });
    // Only the runs were put in order of distance; `order` is still grouped by surface, so callers
    // must reach it through the runs.
    return runs;
}

// Instance data is gathered and uploaded before the first draw call, because the passes share one
// buffer and refer to it by instance index. On return the window's frame is bound at full viewport
// with depth test and blending off.
void GlRenderer::draw(const View& view, const std::vector<Drawable>& boxes, const Sun& sun,
                      const eng::RenderSettings& settings, int width, int height) {
    static const std::shared_ptr<const eng::Mesh> cube = eng::meshes::find("box");
    static const std::shared_ptr<const eng::Mesh> plane = eng::meshes::find("plane");
    auto meshOf = [&](const Drawable& b) -> const eng::Mesh& { return b.mesh ? *b.mesh : *cube; };
    stats_ = Stats{};

    // Every instance of the frame in one buffer: the opaque runs, the shadow casters, the ground, the markers.
    std::vector<float> instances;
    // An upper bound: a thing appears at most twice, as itself and as a caster, and the ground
    // once. For 100 things that is 201 instances, or 4020 floats.
    instances.reserve((boxes.size() * 2 + 1) * kInstanceFloats);
    struct Draw {
        const Drawable* box;  // the surface (mesh, picture, placement) of the run
        std::size_t first, count;
    };

    std::vector<std::size_t> order;
    std::vector<Draw> opaque;
    for (const DrawRun& r : frontToBack(boxes, view.eye, order)) {
        // The index the next instance will get, taken before the run is pushed.
        opaque.push_back({&boxes[order[r.begin]], instances.size() / kInstanceFloats, r.end - r.begin});
        for (std::size_t i = r.begin; i < r.end; ++i)
            pushInstance(instances, boxes[order[i]].model, boxes[order[i]].color);
    }

    // The sun's shadows: skipped altogether without them, else the casters inside the sun's view of the square
    // the camera sees, one draw per mesh.
    ShadowFit fit;
    std::vector<Draw> casters;
    if (shadows_) fit = fitShadow(view, sun, boxes);
    if (fit.any) {
        std::vector<std::size_t> cast;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Drawable& b = boxes[i];
            if (b.translucent || !b.castShadows) continue;
            // Tested against the sun's view and not the camera's, since something off screen can
            // still throw a shadow into the picture. Empty bounds can't be tested, so such things
            // stay in.
            if (!b.bounds.empty && !inView(fit.lightSpace, b.bounds)) continue;
            cast.push_back(i);
        }
        // Sorted by mesh alone: picture and placement don't affect depth, so more casters share a
        // draw than in the world pass. std::less gives unrelated pointers a well-defined order.
        std::sort(cast.begin(), cast.end(),
                  [&](std::size_t a, std::size_t b) { return std::less<>()(&meshOf(boxes[a]), &meshOf(boxes[b])); });
        for (std::size_t i = 0; i < cast.size(); ++i) {
            const Drawable& b = boxes[cast[i]];
            if (i == 0 || &meshOf(b) != &meshOf(*casters.back().box)) {
                casters.push_back({&b, instances.size() / kInstanceFloats, 0});
            }
            ++casters.back().count;
            // The shadow shader ignores the tint; it is pushed to keep the instance layout
            // uniform.
            pushInstance(instances, b.model, eng::Color(1.f));
        }
        stats_.casters = static_cast<int>(cast.size());
    }

    // The ground: a grass plane under the eye, its grass laid in world metres.
    const float groundExtent = 2000.f;
    Drawable ground;
    ground.mesh = plane;
    // The plane follows the eye in whole units. Its picture is laid by world position, so the
    // grass stays still while the plane moves beneath it.
    ground.model = glm::translate(eng::Mat4(1.f), eng::Vec3(std::round(view.eye.x), -0.01f, std::round(view.eye.z))) *
                   glm::scale(eng::Mat4(1.f), eng::Vec3(groundExtent * 2.f, 1.f, groundExtent * 2.f));
    ground.texture = "grass";
    ground.uvScale = eng::Vec2(0.25f);
    const Draw groundDraw{&ground, instances.size() / kInstanceFloats, 1};
    pushInstance(instances, ground.model, ground.color);

    // Markers last, far ones first, lit only by themselves so they glow in any weather.
    std::vector<const Drawable*> seeThrough;
    for (const Drawable& b : boxes) {
        if (b.translucent) seeThrough.push_back(&b);
    }
    std::sort(seeThrough.begin(), seeThrough.end(), [&](const Drawable* a, const Drawable* b) {
        // Blending mixes with what is already drawn, so the farther marker has to come first.
        // Distance is taken to the model's origin.
        return glm::length(eng::Vec3(a->model[3]) - view.eye) > glm::length(eng::Vec3(b->model[3]) - view.eye);
    });
    const std::size_t seeThroughFirst = instances.size() / kInstanceFloats;
    for (const Drawable* b : seeThrough) pushInstance(instances, b->model, b->color);

    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Asking for new storage before filling it lets the driver keep last frame's data for draws
    // still in progress, instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data());

    if (fit.any) {
        stats_.shadowPass = true;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, kShadowSize, kShadowSize);
        // A clear writes depth only through an open depth mask; the last frame's markers may have closed it.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Both sides of a face write depth, so an open or one-sided mesh casts a shadow whichever
        // way it faces the sun.
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the sun, more on steep faces, which works
        // with the shader's bias against self-shadowing.
        glPolygonOffset(2.f, 4.f);
        glUseProgram(shadowProgram_);
        glUniformMatrix4fv(at(shadowProgram_, "uLightSpace"), 1, GL_FALSE, glm::value_ptr(fit.lightSpace));
        for (const Draw& d : casters) {
            const GpuMesh& g = upload(meshOf(*d.box));
            bindInstances(g, d.first);
            glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(d.count));
            ++stats_.casterDraws;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Below full scale the world goes to a smaller frame first, stretched onto the window at the end.
    const float scale = std::isfinite(renderScale_) ? std::clamp(renderScale_, 0.25f, 1.f) : 1.f;
    // At half scale, 1920 by 1080 becomes 960 by 540. The floor of one pixel keeps a tiny window
    // from asking for an empty frame.
    const int drawWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int drawHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    // If the smaller frame can't be made, the world is drawn straight to the window at full size.
    const bool scaled = (drawWidth != width || drawHeight != height) && sizeScaledFrame(drawWidth, drawHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? scaledFbo_ : 0);
    glViewport(0, 0, scaled ? drawWidth : width, scaled ? drawHeight : height);
    // Every pixel is covered by the world or the sky: only depth needs clearing.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    const eng::Mat4 viewProjection = view.projection * view.view;

    // These colours feed the ambient light below as well as the sky. In fog the horizon is the fog
    // colour itself, so distant ground fades into the sky without a seam.
    const eng::Vec3 zenith = settings.fog ? glm::mix(rgb(settings.fogColor), eng::Vec3(0.35f, 0.5f, 0.75f), 0.35f)
                                          : eng::Vec3(0.18f, 0.36f, 0.68f);
    const eng::Vec3 horizon = settings.fog ? rgb(settings.fogColor) : eng::Vec3(0.56f, 0.68f, 0.82f);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes are wound for a left-handed world seen through a left-handed projection.
    glFrontFace(GL_CW);

    glUseProgram(program_);
    glUniformMatrix4fv(at(program_, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(at(program_, "uLightSpace"), 1, GL_FALSE, glm::value_ptr(fit.lightSpace));
    glUniform3fv(at(program_, "uLightDirection"), 1, glm::value_ptr(sun.direction));
    glUniform3fv(at(program_, "uLightColor"), 1, glm::value_ptr(sun.color));
    // Hemisphere light: the scene's ambient from the sky's side, less from the ground's, never below a floor
    // that keeps faces turned from the sun readable.
    const eng::Vec3 ambient = glm::max(rgb(settings.ambientLight), eng::Vec3(0.1f));
    // With ambient at its floor of 0.1 and no fog, the sum is about (0.19, 0.23, 0.31), so the
    // floor of 0.38 decides in every channel.
    const eng::Vec3 skyLight = glm::max(ambient * 1.4f + zenith * 0.25f, eng::Vec3(0.38f));
    const eng::Vec3 groundLight = glm::max(ambient * 0.8f + eng::Vec3(0.12f, 0.13f, 0.1f), eng::Vec3(0.22f));
    glUniform3fv(at(program_, "uSkyLight"), 1, glm::value_ptr(skyLight));
    glUniform3fv(at(program_, "uGroundLight"), 1, glm::value_ptr(groundLight));
    glUniform3fv(at(program_, "uEye"), 1, glm::value_ptr(view.eye));
    // The numbers have to match the modes tested in the fragment shader; 0 leaves fog off.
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
    // The two samplers are of different types and must use different units, or GL rejects the
    // draw. The shadow map stays on unit 1 while drawRun() changes pictures on unit 0.
    glUniform1i(at(program_, "uTexture"), 0);
    glUniform1i(at(program_, "uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);

    const GLint lit = at(program_, "uLit");
    const GLint shadows = at(program_, "uShadows");
    const GLint uvScale = at(program_, "uUvScale");
    const GLint uvOffset = at(program_, "uUvOffset");
    const GLint worldUv = at(program_, "uWorldUv");
    glUniform1i(lit, 1);
    glUniform1i(shadows, fit.any ? 1 : 0);
    glUniform1i(worldUv, 0);

    // Draws `count` consecutive instances with the mesh and picture of `b`, which stands for the
    // whole run. It expects program_ in use and unit 0 active. upload() and texture() may change
    // bindings, so they come before the binds that the draw relies on.
    auto drawRun = [&](const Drawable& b, std::size_t first, std::size_t count) {
        const GpuMesh& g = upload(meshOf(b));
        glUniform2fv(uvScale, 1, glm::value_ptr(b.uvScale));
        glUniform2fv(uvOffset, 1, glm::value_ptr(b.uvOffset));
        glBindTexture(GL_TEXTURE_2D, texture(b.texture));
        bindInstances(g, first);
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        ++stats_.worldDraws;
    };

    for (const Draw& d : opaque) drawRun(*d.box, d.first, d.count);

    // The ground after everything standing on it, so that what covers it is never shaded twice; pushed back a
    // little in depth so that a road lying a few centimetres above it always wins, however far away.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.f, 8.f);
    glUniform1i(worldUv, 1);
    drawRun(ground, groundDraw.first, 1);
    glUniform1i(worldUv, 0);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // The sky: fog colour at the horizon when there is fog, a clear blue otherwise; only where nothing was drawn.
    glDepthMask(GL_FALSE);
    // Culling and depth writes stay off through the markers too: they show both sides and are
    // hidden by solid things, but don't hide one another.
    glDisable(GL_CULL_FACE);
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

    glUseProgram(program_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Uniforms belong to their program and survive the switch to the sky's, so camera and fog
    // still hold and just the lighting is turned off.
    glUniform1i(lit, 0);
    glUniform1i(shadows, 0);
    // One draw each, because grouping by mesh would break the far-to-near order.
    for (std::size_t i = 0; i < seeThrough.size(); ++i) drawRun(*seeThrough[i], seeThroughFirst + i, 1);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Copies colour alone: GL allows linear filtering for a stretched colour copy but not for
        // depth.
        glBlitFramebuffer(0, 0, drawWidth, drawHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, width, height);
}

}  // namespace desktop
