// The UI's letters: the fonts fontconfig finds for Latin, Greek, Cyrillic and CJK, the atlas holding every letter a
// text asks for, and a player's name in three scripts drawn as itself in a real window.
#include "app/desktop/font_chain.h"
#include "app/desktop/widget_drawer.h"
#include "support/desktop_run.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kName = "Zoë Ł Ангел 東京";
constexpr char32_t kHan = U'東';

// Whether this machine has any font with CJK letters (the suite's packages bring one; a bare machine may not).
bool haveCjkFont() { return test::runShell("fc-list ':charset=6771' file | grep -q .").code == 0; }

TEST(DesktopFonts, Utf8DecodesToCodePointsAndSkipsBrokenBytes) {
    EXPECT_EQ(desktop::codepointsOf(kName), (std::vector<char32_t>{U'Z', U'o', U'ë', U' ', U'Ł', U' ', U'А', U'н', U'г',
                                                                   U'е', U'л', U' ', U'東', U'京'}));
    // A lone continuation byte and a sequence cut short are skipped; the letters round them stay.
    const std::string broken = std::string("a\x80") + "b\xE6\x9D";
    EXPECT_EQ(desktop::codepointsOf(broken), (std::vector<char32_t>{U'a', U'b'}));
}

TEST(DesktopFonts, TheChainCoversLatinGreekCyrillicAndCjkWhereInstalled) {
    const std::vector<desktop::FontFace> chain = desktop::fontChain({});
    ASSERT_FALSE(chain.empty()) << "fontconfig found no font";
    for (const desktop::FontFace& f : chain) {
        EXPECT_TRUE(std::filesystem::exists(f.file)) << f.file;
        std::printf("font chain: %s (%s, face %d)\n", f.family.c_str(), f.file.c_str(), f.index);
    }
    // The letters each script needs, asked of the faces through ImGui's own reader.
    ImGuiContext* ctx = ImGui::CreateContext();
    desktop::Fonts fonts;
    fonts.want(kName);
    fonts.want("Ωμέγα Жук");
    fonts.load();
    ImGui::GetIO().Fonts->Build();
    std::u32string letters = U"AzéŁΩμЖж";
    const bool cjk = haveCjkFont();
    if (cjk) letters += kHan;
    for (const ImFont* size : {fonts.pick(10.f), fonts.pick(80.f)}) {
        for (char32_t c : letters) {
            EXPECT_NE(size->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                << "U+" << std::hex << static_cast<unsigned>(c) << " at " << size->FontSize << " px";
        }
    }
    ImGui::DestroyContext(ctx);
    if (!cjk) GTEST_SKIP() << "no CJK font installed: Latin, Greek and Cyrillic checked";
}

TEST(DesktopFonts, LettersATextAsksForJoinTheAtlasOnTheNextLoad) {
    ImGuiContext* ctx = ImGui::CreateContext();
    desktop::Fonts fonts;
    fonts.load();
    ImGui::GetIO().Fonts->Build();
    EXPECT_FALSE(fonts.needsReload());
    const ImWchar ka = 0x30AB;  // カ, outside the fixed ranges
    fonts.want("Ω and Ж are there from the start");
    EXPECT_FALSE(fonts.needsReload());
    fonts.want("カ");
    EXPECT_TRUE(fonts.needsReload());
    ImGui::GetIO().Fonts->Clear();
    fonts.load();
    ImGui::GetIO().Fonts->Build();
    EXPECT_FALSE(fonts.needsReload());
    if (haveCjkFont()) {
        EXPECT_NE(fonts.pick(18.f)->FindGlyphNoFallback(ka), nullptr);
    }
    // A letter asked for again, or one no font has, does not build the atlas again every frame.
    fonts.want("カ \U0001F68C");
    fonts.load();
    fonts.want("カ \U0001F68C");
    EXPECT_FALSE(fonts.needsReload());
    ImGui::DestroyContext(ctx);
}

// The profile summary's name text in a picture: its rectangle from the layout report beside the screenshot.
struct Shot {
    test::Picture picture;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Shot shootName(const std::string& dir, const std::string& name, const std::string& tag) {
    Shot shot;
    std::ifstream in(std::string(BUSGAME_TEST_DATA) + "/fonts/profile_name.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    script.replace(script.find("NAME_HERE"), 9, name);
    const std::string scriptFile = dir + "/" + tag + ".txt";
    std::ofstream(scriptFile) << script;
    const std::string file = dir + "/" + tag + ".bmp";
    const test::ShellRun r =
        test::runShell(test::kOnVirtualDisplay + BUSGAME_BINARY + " --data-dir " + dir + "/" + tag +
                       " --window-script " + scriptFile + " --desktop-frames 20" + " --screenshot " + file);
    EXPECT_EQ(r.code, 0) << r.out;
    std::string why;
    EXPECT_TRUE(test::loadPicture(file, shot.picture, why)) << why;
    std::ifstream layout(file + ".txt");
    std::string line;
    while (std::getline(layout, line)) {
        std::istringstream l(line);
        std::string kind, path;
        float a = 0, b = 0, c = 0, d = 0;
        l >> kind >> a >> b >> c >> d >> path;
        if (kind == "text" && path.find("ProfileSummary/DriverName") != std::string::npos) {
            shot.x0 = static_cast<int>(a);
            shot.y0 = static_cast<int>(b);
            shot.x1 = static_cast<int>(c);
            shot.y1 = static_cast<int>(d);
        }
    }
    EXPECT_GT(shot.x1, shot.x0) << "the name's text is not in " << file << ".txt";
    return shot;
}

// Pixels of the name's rectangle that differ clearly between two pictures.
int differing(const Shot& a, const Shot& b) {
    int n = 0;
    for (int y = std::max(a.y0, 0); y < std::min(a.y1, a.picture.h); ++y) {
        for (int x = std::max(a.x0, 0); x < std::min(a.x1, a.picture.w); ++x) {
            const unsigned char* p = a.picture.at(x, y);
            const unsigned char* q = b.picture.at(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 90) ++n;
        }
    }
    return n;
}

TEST(DesktopFonts, AProfileNameInThreeScriptsIsDrawnAsItselfNotAsQuestionMarks) {
    if (!test::haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = ::testing::TempDir() + "/font_shot_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const bool cjk = haveCjkFont();
    // Drawn right, each script's part differs from what ImGui draws for a letter it lacks.
    const std::string shown = cjk ? kName : "Zoë Ł Ангел";
    const std::string fallback = cjk ? "Zoë Ł ????? ??" : "Zoë Ł ?????";
    const Shot name = shootName(dir, shown, "name");
    const Shot marks = shootName(dir, fallback, "marks");
    const Shot again = shootName(dir, shown, "again");
    ASSERT_GT(name.x1, name.x0);
    const int area = (name.x1 - name.x0) * (name.y1 - name.y0);
    EXPECT_EQ(differing(name, again), 0) << "the same name draws the same picture";
    EXPECT_GT(differing(name, marks), area / 200)
        << "the name's letters look like the fallback's question marks; pictures in " << dir;
    std::printf("profile name: %d of %d pixels differ from the question marks\n", differing(name, marks), area);
    if (!HasFailure()) std::filesystem::remove_all(dir);
    if (!cjk) GTEST_SKIP() << "no CJK font installed: the Latin and Cyrillic parts checked";
}

}  // namespace
