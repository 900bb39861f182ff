// Game code names the method of a delayed call (invoke(&GameManager::FailShow, 3.f)), so that a misspelt name
// does not compile; string names are for scene data and the runner only. This sweep reads the game's sources and
// points at any delayed call that still names its method by a string.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

TEST(DelayedCallNames, GameCodeNamesTheMethodOfEveryDelayedCall) {
    namespace fs = std::filesystem;
    const std::regex byString(R"re(\b(invoke|invokeRepeating|cancelInvoke|isInvoking)\(\s*"([^"]+)")re");
    int files = 0;
    for (const char* folder : {"mission", "frontend", "services", "common", "chase", "slalom"}) {
        const fs::path dir = fs::path(BUSGAME_SOURCE_DIR) / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            ++files;
            std::ifstream in(entry.path());
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string text = ss.str();
            for (std::sregex_iterator it(text.begin(), text.end(), byString), end; it != end; ++it) {
                ADD_FAILURE() << entry.path().string() << ": " << (*it)[1].str() << "(\"" << (*it)[2].str()
                              << "\", ...) names its method by a string; write " << (*it)[1].str()
                              << "(&Class::" << (*it)[2].str() << ", ...)";
            }
        }
    }
    EXPECT_GT(files, 0) << "the sweep found no sources under " << BUSGAME_SOURCE_DIR;
}

}  // namespace
