// Scene files: JSON under content/scenes/, read into flat definitions first,
// then built into objects through the type registry (fields set by name,
// references between objects resolved once every object exists).
//
//   { "scene": "MainMenu",
//     "templates": [ { "name": "Coin", "components": [ { "type": "Spin", "speed": 90 } ] } ],
//     "objects": [
//       { "name": "Canvas", "layer": 5, "children": [
//           { "name": "Play", "active": false, "position": [0, 1, 0],
//             "components": [ { "type": "Button", "onClick": [
//               { "target": "Menu", "component": "MenuManagerHandler", "op": "PlayBtn" } ] } ] } ] },
//       { "template": "Coin", "name": "Coin1", "position": [3, 0, 0] } ] }
//
// A reference is the path of names from a root ("Canvas/Play"); inside a
// template, from the template's root ("" is the root itself, a leading "/"
// goes to the scene's roots).
#pragma once

#include "platform/core/math.h"
#include "platform/core/value.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class SceneObject;

struct ComponentDef {
    std::string type;
    bool enabled = true;
    ValueRecord fields;
};

struct ObjectDef {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool isStatic = false;
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 scale{1.f};
    int parent = -1;
    int templateRoot = -1;  // for objects of a template (or a copy of one): its root, which their paths start from
    std::vector<int> children;
    std::vector<ComponentDef> components;
};

struct SceneDef {
    std::string name;
    std::string file;
    std::vector<ObjectDef> objects;
    std::vector<int> roots;                 // the scene's root objects
    std::map<std::string, int> templates;   // template name -> root object index
    std::vector<std::string> templateFiles;  // the template files read for it ("templateFiles"), each once per use
};

// Parses scene JSON; nullptr with `err` naming the file and the problem. A scene whose definitions (template
// copies included) would take more than sceneByteCap() bytes is refused, as is one of more than 100,000 objects.
std::shared_ptr<SceneDef> parseScene(const std::string& text, const std::string& file, std::string& err);
// Reads and parses content/scenes/NAME.json (or a path ending in .json). A file
// parsed before is not parsed again while its size and modification time stay
// the same: later loads share the first definition.
std::shared_ptr<const SceneDef> readSceneFile(const std::string& nameOrPath, std::string& err);
// The same for a file found already (`sceneFilePath(nameOrPath)`). It touches no state but the cache, which has a
// lock of its own, so it may run on another thread.
struct SceneFileRead {
    std::shared_ptr<const SceneDef> def;
    std::string err;
};
SceneFileRead readSceneFileAt(const std::string& path, const std::string& nameOrPath);
// Forgets every scene read so far (the next load of each reads its file).
void clearSceneCache();
// The most bytes of definitions one scene file or pack template may make: 256 MB.
std::size_t sceneByteCap();
// Tests only: another cap.
void setSceneByteCapForTests(std::size_t bytes);
// The file a scene name is read from.
std::string sceneFilePath(const std::string& nameOrPath);

// Builds objects from a definition without running any hook; the engine
// attaches and activates them once the whole build succeeded.
class SceneBuilder {
public:
    explicit SceneBuilder(std::shared_ptr<const SceneDef> def) : def_(std::move(def)) {}
    // Builds the scene's roots; false with `err` on the first bad component or field.
    bool buildScene(std::vector<SceneObject*>& roots, std::string& err);
    // Builds one template's subtree.
    SceneObject* buildTemplate(int objectIndex, std::string& err);
    // Frees objects built by a failed build (no hooks run).
    static void discard(std::vector<SceneObject*>& objects);

private:
    SceneObject* buildObject(int index, SceneObject* parent, std::vector<std::pair<int, SceneObject*>>& made,
                             std::string& err);
    bool setFields(const std::vector<std::pair<int, SceneObject*>>& made, SceneObject* templateRoot,
                   std::vector<SceneObject*>* sceneRoots, std::string& err);
    std::shared_ptr<const SceneDef> def_;
};

}  // namespace eng
