#include "app/desktop/desktop.h"
#include "platform/core/file_open.h"

#include "app/desktop/ads_overlay.h"
#include "app/desktop/bindings.h"
#include "platform/core/paths.h"
#include "app/desktop/controls.h"
#include "app/desktop/events.h"
#include "app/desktop/frame_gate.h"
#include "app/desktop/frame_loop.h"
#include "app/desktop/gl_api.h"
#include "app/desktop/gl_renderer.h"
#include "app/desktop/play_bot.h"
#include "app/desktop/render_quality.h"
#include "app/desktop/scene_view.h"
#include "app/desktop/sound_out.h"
#include "app/desktop/speech_audio.h"
#include "app/desktop/touch_pointers.h"
#include "app/desktop/widget_drawer.h"
#include "app/runner/runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "state/keys.h"
#include "platform/core/quit.h"
#include "platform/system/browser.h"
#include "platform/media/render.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/media/screen_keyboard.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sys/resource.h>
#include <sstream>
#include <tuple>
#include <vector>

namespace desktop {
namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
// Frames the frame bench plays before it starts its clocks: the meshes and textures of the scene's first
// frames are uploaded then.
constexpr int kBenchWarmUp = 20;

// CPU seconds the whole process has used so far, every thread counted (a software GL's too).
double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The SDL window, its OpenGL context and Dear ImGui on both; closed in reverse order.
class Window {
public:
    ~Window() { close(); }

    bool open(bool forPlayer, bool vsync, std::string& err) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            err = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        sdl_ = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        const bool named = asked && driver && SDL_strcasecmp(asked, driver) == 0;
        if (!driverShowsWindows(driver) && (forPlayer || !named)) {
            err = std::string("no display: SDL has only its ") + (driver ? driver : "unknown") + " video driver";
            return false;
        }
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, gl::kMajorVersion);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gl::kMinorVersion);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gl::kEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        // Hidden until the saved settings have given it its size.
        window_ =
            SDL_CreateWindow("Bus Driver", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
        if (!window_) {
            err = std::string("SDL window: ") + SDL_GetError();
            return false;
        }
        gl_ = SDL_GL_CreateContext(window_);
        if (!gl_) {
            err = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
            return false;
        }
        GLint major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        if (major * 10 + minor < gl::kMajorVersion * 10 + gl::kMinorVersion) {
            err = std::string(gl::kEs ? "OpenGL ES " : "OpenGL ") + std::to_string(major) + "." +
                  std::to_string(minor) + " is older than " + std::to_string(gl::kMajorVersion) + "." +
                  std::to_string(gl::kMinorVersion);
            return false;
        }
        // Without vertical sync the frame loop paces itself.
        SDL_GL_SetSwapInterval(vsync ? 1 : 0);
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            eng::log::warning(std::string("desktop: no gamepads: ") + SDL_GetError());
        } else {
            pads_ = true;
        }

        IMGUI_CHECKVERSION();
        imgui_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGuiStyle& style = ImGui::GetStyle();
        style.WindowRounding = 0.f;
        style.Colors[ImGuiCol_Button] = ImVec4(0.16f, 0.38f, 0.62f, 0.95f);
        style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.24f, 0.50f, 0.78f, 1.f);
        style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.10f, 0.28f, 0.48f, 1.f);
        if (!ImGui_ImplSDL2_InitForOpenGL(window_, gl_)) {
            err = "Dear ImGui could not start on the SDL window";
            return false;
        }
        imguiSdl_ = true;
        if (!ImGui_ImplOpenGL3_Init(gl::kImGuiGlsl)) {
            err = "Dear ImGui could not start on OpenGL";
            return false;
        }
        imguiGl_ = true;
        return true;
    }

    // The ImGui backends go first, while the ImGui and GL contexts they use still exist; the GL
    // context goes before its window, and SDL itself last. Clearing each handle makes a second
    // call do nothing.
    void close() {
        if (imguiGl_) ImGui_ImplOpenGL3_Shutdown();
        if (imguiSdl_) ImGui_ImplSDL2_Shutdown();
        if (imgui_) ImGui::DestroyContext(imgui_);
        imguiGl_ = imguiSdl_ = false;
        imgui_ = nullptr;
        if (gl_) SDL_GL_DeleteContext(gl_);
        gl_ = nullptr;
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (pads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        pads_ = false;
        if (sdl_) SDL_Quit();
        sdl_ = false;
    }

    SDL_Window* sdl() const { return window_; }

    // Shows the window as the command line or else the saved settings have it.
    void show(const Settings& settings) {
        if (windowSizedByPage()) {
            // The page lays the canvas out (the whole screen but its safe areas); the window follows it.
            SDL_ShowWindow(window_);
            return;
        }
        eng::PreferenceStore& store = eng::prefs();
        int w = store.getInt(kWindowWidthKey, kWindowWidth);
        int h = store.getInt(kWindowHeightKey, kWindowHeight);
        if (settings.size) std::tie(w, h) = *settings.size;
        // A saved size from a larger screen still fits this one.
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) == 0 && usable.w > 0 &&
            !settings.size) {
            w = std::min(w, usable.w);
            h = std::min(h, usable.h);
        }
        w = std::max(w, 320);
        h = std::max(h, 240);
        SDL_SetWindowSize(window_, w, h);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        SDL_ShowWindow(window_);
        // The window system takes a moment to give the window its size, and a full-screen request made before the
        // window has its own size is undone by it: each waits (a little) for the one before.
        settle(w, h);
        if (settings.fullScreen.value_or(store.getInt(kFullScreenKey, 0) != 0)) {
            setFullScreen(true);
            SDL_Rect screen{0, 0, w, h};
            SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen);
            settle(screen.w, screen.h);
        }
    }

    void settle(int w, int h) {
        for (int tries = 0; tries < 50; ++tries) {
            SDL_PumpEvents();
            int nowW = 0, nowH = 0;
            SDL_GetWindowSize(window_, &nowW, &nowH);
            if (nowW == w && nowH == h) return;
            SDL_Delay(10);
        }
    }

    bool fullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

    void setFullScreen(bool on) {
        if (on == fullScreen()) return;
        if (on) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            eng::log::warning(std::string("desktop: full screen could not be changed: ") + SDL_GetError());
        }
    }

    // Keeps the window's state for the next game: its size as a window, and whether it is full screen.
    void save() const {
        int w = windowedW_, h = windowedH_;
        if (!fullScreen()) SDL_GetWindowSize(window_, &w, &h);
        eng::PreferenceStore& store = eng::prefs();
        if (w > 0 && h > 0) {
            store.setInt(kWindowWidthKey, w);
            store.setInt(kWindowHeightKey, h);
        }
        store.setInt(kFullScreenKey, fullScreen() ? 1 : 0);
    }

    // The size in points, which the UI and the mouse use. It is at least 1 x 1, so code that
    // divides by it never meets zero.
    eng::Vec2 size() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return eng::Vec2(static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
    }

    // The size in pixels, for GL. On a display scaled by two, a window of 1280 x 720 points has
    // 2560 x 1440 of them.
    void drawableSize(int& w, int& h) const {
        SDL_GL_GetDrawableSize(window_, &w, &h);
        w = std::max(w, 1);
        h = std::max(h, 1);
    }

private:
    SDL_Window* window_ = nullptr;
    int windowedW_ = 0, windowedH_ = 0;  // the size before full screen
    SDL_GLContext gl_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    bool sdl_ = false, pads_ = false, imguiSdl_ = false, imguiGl_ = false;
};

// The frame just drawn (the back buffer, before the swap) as a 24-bit BMP file.
bool saveScreenshot(const Window& window, const std::string& path, std::string& err) {
    int w = 0, h = 0;
    window.drawableSize(w, h);
    const size_t row = static_cast<size_t>(w) * 3;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(h));
    // The buffer holds rows without padding, but GL pads them to 4 bytes by default: at width 1366
    // a row is 4098 bytes and would be written as 4100, past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        err = "reading the frame failed (GL error " + std::to_string(e) + ")";
        return false;
    }
    // GL rows run bottom-up, BMP files as SDL writes them top-down.
    std::vector<unsigned char> swap(row);
    // Swaps rows from the outside in. With 5 rows, 0 and 4 change places, then 1 and 3, and row 2
    // stays.
    for (int y = 0; y < h / 2; ++y) {
        unsigned char* a = pixels.data() + row * static_cast<size_t>(y);
        unsigned char* b = pixels.data() + row * static_cast<size_t>(h - 1 - y);
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The surface borrows the pixels instead of copying them, so the vector has to live until the
    // file is written.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 24, static_cast<int>(row), SDL_PIXELFORMAT_RGB24);
    if (!s) {
        err = SDL_GetError();
        return false;
    }
    const bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    if (!ok) err = SDL_GetError();
    SDL_FreeSurface(s);
    return ok;
}

// The picture's layout report, beside it in a file of the same name.
void writeLayoutReport(const std::string& path, eng::Vec2 size) {
    std::ofstream out(path);
    out << layoutReport(size);
}

// Beside the settings panel's graphics choices, the share of the window the chosen quality draws the world at.
void showRenderScale(const std::vector<Widget>& widgets, float renderScale, const Fonts& fonts) {
    for (const Widget& w : widgets) {
        if (w.object->name != "High" || !w.object->parent() || w.object->parent()->name != "SettingsPanel") continue;
        const float height = w.rect.max.y - w.rect.min.y;
        const std::string label =
            "Render scale " + std::to_string(static_cast<int>(std::lround(renderScale * 100.f))) + "%";
        ImFont* font = fonts.pick(std::max(height * 0.3f, 12.f));
        const float px = font->FontSize;
        const ImVec2 at(w.rect.max.x + height * 0.25f, (w.rect.min.y + w.rect.max.y) * 0.5f - px * 0.5f);
        ImGui::GetForegroundDrawList()->AddText(font, px, at, IM_COL32(235, 235, 240, static_cast<int>(255 * w.alpha)),
                                                label.c_str());
        return;
    }
}

// What a window run holds from its first frame to its last. It lives on the heap: in the browser the frames run
// after run() has returned.
struct Session {
    explicit Session(const Settings& s) : settings(s), bench(s.benchFrames > 0) {}

    // One frame: events, the game's frame, the picture.
    FrameEnd frame();
    // After the last frame: the play test's verdict, then everything closed. The exit code.
    int finish();

    Settings settings;
    bool bench;  // the frame bench: its frames unpaced and without vertical sync, then its figures
    Window window;
    Fonts fonts;
    GlRenderer renderer;
    EventPump pump;
    TouchPointers fingers;
    SpeechAudio speech;
    SoundOut sound;
    std::unique_ptr<WidgetDrawer> widgets;
    std::unique_ptr<AdsOverlay> ads;
    EventPump::Ownership ui;
    Controls controls;
    // An address no opener could show (none installed, or it failed): the player gets it to open by hand.
    std::string linkByHand;
    std::unique_ptr<PlayBot> bot;
    std::string shotNow;  // the bot's moment to keep a picture of, saved after this frame is drawn
    double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    FrameGate gate{1.f / kDefaultFrameRate};
    int frames = 0;
    int code = 0;
    // The frame bench's clocks, started after its warm-up frames.
    double benchCpu = 0.0, benchWall = 0.0;
    bool shotTaken = false;
};

FrameEnd Session::frame() {
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    bool open = true;
    if (bot) {
        bot->step(collectWidgets(CanvasScale(window.size(), kBannerStrip)), window.size(), ads->fullScreen());
        shotNow = bot->moment();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (fingers.handle(e, collectWidgets(CanvasScale(window.size(), kBannerStrip)), window.size(),
                           ads->fullScreen())) {
            continue;
        }
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (ads->takes(e)) continue;
        if (!pump.handle(e, ui)) open = false;
    }
    pump.endOfEvents();
    if (pump.takeFullScreenToggle()) {
        window.setFullScreen(!window.fullScreen());
        window.save();
    }
    if (!open) return FrameEnd::Quit;
    controls.apply(pump.takePressed(), collectWidgets(CanvasScale(window.size(), kBannerStrip)));
    controls.release(pump.takeReleased());
    speech.setPaused(pump.paused());
    sound.update(pump.paused());
    // A mouse button or a finger let go while the window was away never comes up here: what it held is let go now.
    if (pump.paused()) {
        widgets->letGo();
        fingers.releaseAll();
    }

    // In the background the game stands still, as a phone game does: no frame, no game time, no sound.
    std::optional<float> delta = gate.next(static_cast<double>(frameStart) / ticks, pump.paused());
    if (bot && delta) delta = 1.f / kDefaultFrameRate;
    if (!delta) return FrameEnd::Idle;
    eng::engine().frame(*delta);
    ++frames;
    sound.update(false);

    int fbWidth = 0, fbHeight = 0;
    window.drawableSize(fbWidth, fbHeight);
    const eng::Camera* camera = viewCamera();
    const float aspect = static_cast<float>(fbWidth) / static_cast<float>(fbHeight);
    // The settings panel's quality: the sun's shadows and how far the camera sees.
    const RenderQuality quality = renderQuality(eng::quality::level());
    renderer.setShadows(quality.shadows);
    renderer.setRenderScale(quality.renderScale);
    const std::vector<Drawable> boxes = collectBoxes(camera, aspect, quality.farClipScale);
    const View view = makeView(camera, boxes, aspect, quality.farClipScale);
    // The play test draws the world only now and then (and for its pictures): a software renderer on a
    // virtual display would otherwise take the whole test's time; the widgets are drawn every frame.
    if (!bot || frames % 30 == 1 || !shotNow.empty()) {
        renderer.draw(view, boxes, mainLight(), eng::renderSettings(), fbWidth, fbHeight);
    } else {
        glViewport(0, 0, fbWidth, fbHeight);
        glClearColor(0.2f, 0.25f, 0.3f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    if (fonts.needsReload()) {
        // A text asked for letters the atlas lacks (a name typed in another script): built again with them.
        ImGui::GetIO().Fonts->Clear();
        fonts.load();
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const eng::Vec2 size = window.size();
    const bool adOnScreen = ads->fullScreen();
    // A full-screen ad covers the game: nothing of the game's UI shows or takes clicks under it.
    if (!adOnScreen) {
        const CanvasScale scale(size, kBannerStrip);
        widgets->draw(scale);
        showRenderScale(collectWidgets(scale), quality.renderScale, fonts);
        if (const auto r = controls.highlight(collectWidgets(scale))) {
            ImGui::GetForegroundDrawList()->AddRect(ImVec2(r->min.x - 3.f, r->min.y - 3.f),
                                                    ImVec2(r->max.x + 3.f, r->max.y + 3.f), IM_COL32(255, 214, 64, 255),
                                                    8.f, 0, 4.f);
        }
    }
    ads->draw(size);
    bool linkHover = false;
    if (!linkByHand.empty()) {
        const float unit = std::min(size.x / 1920.f, size.y / 1080.f);
        ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f, size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(std::max(900.f * unit, 360.f), 0.f));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(18, 22, 32, 245));
        ImGui::Begin(
            "##link", nullptr,
            ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
        ImGui::PopStyleColor();
        ImGui::PushFont(fonts.pick(std::max(30.f * unit, 14.f)));
        ImGui::TextWrapped("No browser could be opened here. Open this address yourself:");
        ImGui::SetNextItemWidth(-1.f);
        ImGui::InputText("##address", &linkByHand, ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_AutoSelectAll);
        if (ImGui::Button("Close")) linkByHand.clear();
        ImGui::PopFont();
        linkHover = ImGui::IsWindowHovered();
        ImGui::End();
    }
    ui.pointer = (!adOnScreen && widgets->pointerOverUi()) || ads->pointerOver() || linkHover;
    ui.keyboard = ImGui::GetIO().WantTextInput;
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    if (!shotNow.empty()) {
        std::string err;
        const std::string path = settings.playTest + "/" + shotNow + ".bmp";
        if (!saveScreenshot(window, path, err)) std::cerr << "busgame: " << path << " was not saved: " << err << '\n';
        writeLayoutReport(settings.playTest + "/" + shotNow + ".txt", window.size());
        shotNow.clear();
    }
    if (bot && bot->failed()) {
        std::cerr << "busgame: the play test failed: " << bot->failure() << '\n';
        code = 3;
        return FrameEnd::Quit;
    }
    if (bench && frames == kBenchWarmUp) {
        benchCpu = processCpuSeconds();
        benchWall = static_cast<double>(SDL_GetPerformanceCounter()) / ticks;
    }
    const bool benchDone = bench && frames >= kBenchWarmUp + settings.benchFrames;
    const bool last =
        eng::application::quitRequested() || (settings.frames > 0 && frames >= settings.frames) || benchDone;
    if (last && !settings.screenshot.empty()) {
        std::string err;
        shotTaken = true;
        if (!saveScreenshot(window, settings.screenshot, err)) {
            std::cerr << "busgame: the screenshot " << settings.screenshot << " was not saved: " << err << '\n';
            code = 1;
        } else {
            writeLayoutReport(settings.screenshot + ".txt", window.size());
        }
    }
    SDL_GL_SwapWindow(window.sdl());
    if (benchDone) {
        // The last swap is counted: a software GL draws the frame when it is shown.
        glFinish();
        const double cpu = processCpuSeconds() - benchCpu;
        const double wall = static_cast<double>(SDL_GetPerformanceCounter()) / ticks - benchWall;
        int w = 0, h = 0;
        window.drawableSize(w, h);
        const GlRenderer::Stats& st = renderer.stats();
        std::printf(
            "frame-bench: %d frames at %dx%d, %.3f ms CPU a frame, %.2f fps; last frame: %d world draws, "
            "%d shadow caster draws of %d casters\n",
            settings.benchFrames, w, h, cpu * 1000.0 / settings.benchFrames,
            wall > 0.0 ? settings.benchFrames / wall : 0.0, st.worldDraws, st.casterDraws, st.casters);
        std::fflush(stdout);
    }
    if (last) return FrameEnd::Quit;
    // The play test and the frame bench run as fast as the machine draws.
    return bot || bench ? FrameEnd::Unpaced : FrameEnd::Paced;
}

int Session::finish() {
    if (bot && !bot->finished() && code == 0) {
        std::cerr << "busgame: the play test stopped after " << frames << " frames with " << bot->completed()
                  << " of 2 levels completed\n";
        code = 3;
    } else if (bot && bot->finished()) {
        std::cout << "busgame: the play test completed both levels in " << frames << " frames\n";
    }
    bot.reset();
    if (!settings.screenshot.empty() && !shotTaken) {
        std::cerr << "busgame: no screenshot: the window closed before the last frame\n";
        code = 1;
    }
    window.save();
    eng::log::info("desktop: the window closes after " + std::to_string(frames) + " frames");
    eng::browser::setFallback({});
    fingers.releaseAll();
    pump.releaseAll();
    sound.close();
    speech.detach();
    app::shutdown();
    return code;
}

}  // namespace

bool driverShowsWindows(const char* driver) {
    return driver && SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0;
}

std::string layoutReport(eng::Vec2 size) {
    std::ostringstream out;
    const std::vector<Widget> widgets = collectWidgets(CanvasScale(size, kBannerStrip));
    auto rect = [&out](const ScreenRect& r) { out << r.min.x << ' ' << r.min.y << ' ' << r.max.x << ' ' << r.max.y; };
    for (const eng::Button* b : pressableButtons(widgets)) {
        for (const Widget& w : widgets) {
            if (w.object != &b->object()) continue;
            out << "button ";
            rect(w.rect);
            out << ' ' << w.object->path() << '\n';
        }
    }
    for (const ScreenRect& r : AdsOverlay::bannerRects(size)) {
        out << "banner ";
        rect(r);
        out << '\n';
    }
    for (const Widget& w : widgets) {
        const eng::Text* t = w.object->getComponent<eng::Text>();
        if (!t || !t->enabled() || t->plainText().empty() || w.alpha < 0.5f) continue;
        out << "text ";
        rect(w.rect);
        out << ' ' << w.object->path() << '\n';
    }
    return out.str();
}

std::optional<int> run(const app::Options& options, const Settings& settings, std::string& whyNot) {
    std::shared_ptr<Session> s = std::make_shared<Session>(settings);
    Fonts& fonts = s->fonts;
    const bool forPlayer = settings.frames == 0 && settings.screenshot.empty() && settings.script.empty() &&
                           settings.playTest.empty() && !s->bench;
    if (!s->window.open(forPlayer, !s->bench, whyNot)) return std::nullopt;
    if (!s->renderer.init(whyNot)) return std::nullopt;

    if (!app::init(options)) return 2;
    s->window.show(settings);
    // The saved name's letters from the first frame on; any other text's join once it is drawn.
    fonts.want(eng::prefs().getString(keys::kDriverName));
    fonts.load();
    // A real keyboard types into the text fields themselves: the on-screen keyboard opens only where there is none.
    eng::ScreenKeyboard::setSupported(!platformHasKeyboard());
    // The player's own keys, over the defaults; what cannot be used is in the log.
    loadBindings(eng::paths::configDir() + "/bindings.json");
    const eng::Vec2 start = s->window.size();
    s->pump.resized(static_cast<int>(start.x), static_cast<int>(start.y));
    s->speech.attach();
    s->sound.open();
    if (!app::startScene("")) {
        std::cerr << "busgame: the first scene did not load: " << eng::engine().lastLoadError() << '\n';
        s->speech.detach();
        app::shutdown();
        return 2;
    }
    eng::log::info("desktop: the window is open");
    if (!settings.script.empty()) {
        // The script sets the scene up (its frames run at the runner's fixed step); the window carries on from there.
        std::string problem;
        const std::optional<std::string> text = eng::files::readAll(settings.script, eng::files::Kind::Script, problem);
        const int scriptCode = text ? runner::Runner(std::cerr).run(*text, settings.script) : 2;
        if (!text) std::cerr << "busgame: cannot read " << problem << '\n';
        if (scriptCode != 0) {
            s->speech.detach();
            app::shutdown();
            return scriptCode;
        }
    }
    s->widgets = std::make_unique<WidgetDrawer>(fonts);
    s->ads = std::make_unique<AdsOverlay>(fonts);
    eng::browser::setFallback([s = s.get()](const std::string& url) { s->linkByHand = url; });
    if (!settings.playTest.empty()) s->bot = std::make_unique<PlayBot>(s->window.sdl(), settings.playPlan);
    return runFrames([s] { return s->frame(); }, [s] { return s->finish(); });
}

}  // namespace desktop
