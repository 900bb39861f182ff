// Delayed calls name their method as a string; a typo would only show as an
// error line when the call is made. This sweep reads the game's sources and
// checks every literal name passed to invoke or invokeRepeating against the
// operations registered by the classes of the same file, or of the class the
// file is named after.
#include "platform/core/registry.h"

#include <cctype>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

TEST(DelayedCallNames, EveryNamePassedToADelayedCallIsARegisteredOperation) {
    namespace fs = std::filesystem;
    const std::regex registered(R"(ENG_REGISTER\((\w+)\))");
    const std::regex delayed(R"re(\b(?:invoke|invokeRepeating)\(\s*"([^"]+)")re");
    int names = 0;
    for (const char* folder : {"mission", "frontend", "services", "chase", "slalom", "platform"}) {
        const fs::path dir = fs::path(BUSGAME_SOURCE_DIR) / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path());
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string text = ss.str();
            std::vector<const eng::ClassInfo*> classes;
            for (std::sregex_iterator it(text.begin(), text.end(), registered), end; it != end; ++it) {
                if (const eng::ClassInfo* c = eng::Registry::find((*it)[1].str())) classes.push_back(c);
            }
            // A class may spread its operations over files named after it (game_manager_passengers.cpp).
            const std::string stem = entry.path().stem().string();
            for (const eng::ClassInfo* c : eng::Registry::all()) {
                std::string snake;
                for (char ch : c->name) {
                    if (std::isupper(static_cast<unsigned char>(ch)) && !snake.empty() && snake.back() != '_') snake += '_';
                    snake += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                }
                if (stem.rfind(snake + "_", 0) == 0) classes.push_back(c);
            }
            for (std::sregex_iterator it(text.begin(), text.end(), delayed), end; it != end; ++it) {
                const std::string name = (*it)[1].str();
                ++names;
                bool found = false;
                for (const eng::ClassInfo* c : classes) {
                    if (const eng::OperationInfo* op = c->operation(name); op && op->arg == eng::ArgKind::None) found = true;
                }
                EXPECT_TRUE(found) << entry.path().string() << ": delayed call \"" << name
                                   << "\" is not a registered operation without argument of a class in that file";
            }
        }
    }
    RecordProperty("delayed_call_names", names);
}

}  // namespace
