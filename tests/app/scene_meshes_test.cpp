// Every mesh the game's scenes name is defined, by the engine's shapes or by the game's own models (which the
// game's layers add, so this checks the whole program).
#include "platform/media/mesh.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

using namespace eng;

namespace {

void collectMeshes(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (j.value("type", "") == "MeshRenderer" && j.contains("mesh") && j["mesh"].is_string()) {
            out.insert(j["mesh"].get<std::string>());
        }
        for (const auto& [key, value] : j.items()) collectMeshes(value, out);
    } else if (j.is_array()) {
        for (const auto& e : j) collectMeshes(e, out);
    }
}

TEST(SceneMeshes, EveryMeshTheScenesNameIsDefined) {
    std::set<std::string> named;
    for (const char* scene :
         {"GamePlay", "OffroadGameplay", "MainMenu", "Splash", "SlalomLevel1", "SlalomLevel2", "SlalomLevel3"}) {
        std::ifstream in(std::string(BUSGAME_CONTENT_DIR) + "/scenes/" + scene + ".json");
        ASSERT_TRUE(in) << scene;
        collectMeshes(nlohmann::json::parse(in), named);
    }
    ASSERT_FALSE(named.empty());
    for (const std::string& n : named) EXPECT_TRUE(meshes::defined(n)) << "no mesh \"" << n << "\"";
}

}  // namespace
