#include "platform/core/scene_file.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace eng {

namespace {

using json = nlohmann::json;

Value toValue(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return Value();
        case json::value_t::boolean: return Value(j.get<bool>());
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return Value(j.get<double>());
        case json::value_t::string: return Value(j.get<std::string>());
        case json::value_t::array: {
            ValueList l;
            l.reserve(j.size());
            for (const json& e : j) l.push_back(toValue(e));
            return Value(std::move(l));
        }
        case json::value_t::object: {
            ValueRecord r;
            for (auto it = j.begin(); it != j.end(); ++it) r.emplace_back(it.key(), toValue(it.value()));
            return Value(std::move(r));
        }
        default: return Value();
    }
}

bool readVec3(const json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) return false;
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
    return true;
}

// Limits on one scene file, so that a hostile or broken file is refused instead of exhausting the stack or the
// memory: JSON nesting (the game's scenes nest about 13 deep) and objects made by one load, template copies
// included (the largest scene has about 3,000).
constexpr int kMaxNesting = 200;
constexpr std::size_t kMaxObjects = 100000;

struct TooDeep {};

struct Parser {
    SceneDef& def;
    std::string& err;

    bool tooMany(const std::string& where) {
        if (def.objects.size() < kMaxObjects) return false;
        fail(where, "the scene makes more than " + std::to_string(kMaxObjects) +
                        " objects (templates copied into templates?); refused");
        return true;
    }

    bool fail(const std::string& where, const std::string& what) {
        err = def.file + ": " + where + ": " + what;
        return false;
    }

    // The path of names from a root to an object (with `name` for the object
    // itself); only built once an error is reported.
    std::string pathOf(int parent, const std::string& name) const {
        std::vector<const std::string*> names{&name};
        for (int i = parent; i >= 0; i = def.objects[static_cast<size_t>(i)].parent) {
            names.push_back(&def.objects[static_cast<size_t>(i)].name);
        }
        std::string out;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (!out.empty()) out += '/';
            out += **it;
        }
        return out;
    }
    static std::string objectAt(const std::string& path) { return "object \"" + path + "\""; }

    // Copies a parsed subtree (a template) under a new parent; returns the copy's index.
    // -1 when the copy would pass the object limit.
    int copySubtree(int src, int parent, int root = -1) {
        if (def.objects.size() >= kMaxObjects) return -1;
        const int dst = static_cast<int>(def.objects.size());
        def.objects.push_back(def.objects[static_cast<size_t>(src)]);
        if (root < 0) root = dst;
        def.objects[static_cast<size_t>(dst)].parent = parent;
        def.objects[static_cast<size_t>(dst)].templateRoot = root;
        def.objects[static_cast<size_t>(dst)].children.clear();
        const std::vector<int> kids = def.objects[static_cast<size_t>(src)].children;
        for (int k : kids) {
            const int c = copySubtree(k, dst, root);
            if (c < 0) return -1;
            def.objects[static_cast<size_t>(dst)].children.push_back(c);
        }
        return dst;
    }

    // Error texts name the object by its path; they are only made when an error happens.
    bool parseObject(const json& j, int parent, int& outIndex) {
        if (!j.is_object()) {
            return fail(parent < 0 ? std::string("objects") : pathOf(def.objects[static_cast<size_t>(parent)].parent,
                                                                      def.objects[static_cast<size_t>(parent)].name),
                        "an object entry must be a JSON object");
        }
        auto nameIt = j.find("name");
        std::string name = nameIt != j.end() && nameIt->is_string() ? nameIt->get<std::string>() : "";
        auto where = [&] { return objectAt(pathOf(parent, name)); };
        int index;
        if (j.contains("template")) {
            const json& t = j["template"];
            if (!t.is_string()) return fail(where(), "\"template\" must be a template name");
            auto it = def.templates.find(t.get_ref<const std::string&>());
            if (it == def.templates.end()) return fail(where(), "unknown template \"" + t.get<std::string>() + "\"");
            index = copySubtree(it->second, parent);
            if (index < 0) {
                tooMany(where());
                return false;
            }
            if (name.empty()) name = def.objects[static_cast<size_t>(index)].name;
        } else {
            if (def.objects.size() >= kMaxObjects) {
                tooMany(where());
                return false;
            }
            index = static_cast<int>(def.objects.size());
            def.objects.emplace_back();
            def.objects[static_cast<size_t>(index)].parent = parent;
        }
        def.objects[static_cast<size_t>(index)].name = name;
        auto at = [&] { return objectAt(pathOf(parent, def.objects[static_cast<size_t>(index)].name)); };
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            ObjectDef& o = def.objects[static_cast<size_t>(index)];
            if (key == "name" || key == "template") {
                if (key == "name" && !v.is_string()) return fail(at(), "\"name\" must be a string");
            } else if (key == "tag") {
                if (!v.is_string()) return fail(at(), "\"tag\" must be a string");
                o.tag = v.get<std::string>();
            } else if (key == "layer") {
                if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31) return fail(at(), "\"layer\" must be 0 to 31");
                o.layer = v.get<int>();
            } else if (key == "active") {
                if (!v.is_boolean()) return fail(at(), "\"active\" must be true or false");
                o.active = v.get<bool>();
            } else if (key == "static") {
                if (!v.is_boolean()) return fail(at(), "\"static\" must be true or false");
                o.isStatic = v.get<bool>();
            } else if (key == "position") {
                if (!readVec3(v, o.position)) return fail(at(), "\"position\" must be three numbers");
            } else if (key == "scale") {
                if (!readVec3(v, o.scale)) return fail(at(), "\"scale\" must be three numbers");
            } else if (key == "rotation") {
                Vec3 e;
                if (!readVec3(v, e)) return fail(at(), "\"rotation\" must be three numbers (Euler degrees)");
                o.rotation = fromEuler(e);
            } else if (key == "components") {
                if (!v.is_array()) return fail(at(), "\"components\" must be a list");
                for (const json& c : v) {
                    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                        return fail(at(), "each component needs a \"type\"");
                    }
                    ComponentDef cd;
                    cd.type = c["type"].get<std::string>();
                    for (auto f = c.begin(); f != c.end(); ++f) {
                        if (f.key() == "type") continue;
                        if (f.key() == "enabled") {
                            if (!f.value().is_boolean()) return fail(at() + ", component " + cd.type, "\"enabled\" must be true or false");
                            cd.enabled = f.value().get<bool>();
                            continue;
                        }
                        cd.fields.emplace_back(f.key(), toValue(f.value()));
                    }
                    def.objects[static_cast<size_t>(index)].components.push_back(std::move(cd));
                }
            } else if (key == "children") {
                if (!v.is_array()) return fail(at(), "\"children\" must be a list");
                for (const json& c : v) {
                    int ci;
                    if (!parseObject(c, index, ci)) return false;
                    def.objects[static_cast<size_t>(index)].children.push_back(ci);
                }
            } else {
                return fail(at(), "unknown key \"" + key + "\"");
            }
        }
        outIndex = index;
        return true;
    }
};

}  // namespace

std::shared_ptr<SceneDef> parseScene(const std::string& text, const std::string& file, std::string& err) {
    auto def = std::make_shared<SceneDef>();
    def->file = file;
    json j;
    try {
        // Nothing below walks a document deeper than this; the check runs as the parser goes down.
        j = json::parse(text, [](int depth, json::parse_event_t, json&) {
            if (depth > kMaxNesting) throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        err = file + ": nested more than " + std::to_string(kMaxNesting) + " levels deep; refused";
        return nullptr;
    } catch (const json::parse_error& e) {
        // Report the line of the byte where parsing stopped.
        const size_t at = std::min(static_cast<size_t>(e.byte), text.size());
        const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
        err = file + ":" + std::to_string(line) + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    }
    if (!j.is_object()) {
        err = file + ": a scene file must be a JSON object";
        return nullptr;
    }
    Parser p{*def, err};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key != "scene" && key != "templates" && key != "objects") {
            err = file + ": unknown key \"" + key + "\"";
            return nullptr;
        }
    }
    if (j.contains("scene")) {
        if (!j["scene"].is_string()) {
            err = file + ": \"scene\" must be the scene's name";
            return nullptr;
        }
        def->name = j["scene"].get<std::string>();
    }
    if (j.contains("templates")) {
        if (!j["templates"].is_array()) {
            err = file + ": \"templates\" must be a list";
            return nullptr;
        }
        for (const json& t : j["templates"]) {
            int idx;
            if (!p.parseObject(t, -1, idx)) return nullptr;
            std::vector<int> stack{idx};
            while (!stack.empty()) {
                const int k = stack.back();
                stack.pop_back();
                def->objects[static_cast<size_t>(k)].templateRoot = idx;
                for (int ch : def->objects[static_cast<size_t>(k)].children) stack.push_back(ch);
            }
            const std::string name = def->objects[static_cast<size_t>(idx)].name;
            if (name.empty()) {
                err = file + ": a template needs a name";
                return nullptr;
            }
            def->templates[name] = idx;
        }
    }
    if (j.contains("objects")) {
        if (!j["objects"].is_array()) {
            err = file + ": \"objects\" must be a list";
            return nullptr;
        }
        for (const json& o : j["objects"]) {
            int idx;
            if (!p.parseObject(o, -1, idx)) return nullptr;
            def->roots.push_back(idx);
        }
    }
    return def;
}

std::string sceneFilePath(const std::string& nameOrPath) {
    if (nameOrPath.size() > 5 && nameOrPath.compare(nameOrPath.size() - 5, 5, ".json") == 0) return nameOrPath;
    return paths::contentDir() + "/scenes/" + nameOrPath + ".json";
}

namespace {

// Scenes read before, by file and name asked for (the name stands in for a
// file without a "scene" key). A definition is never changed once parsed, so
// every load of it shares one; a file whose size or time changed is read again.
// File times tick coarsely, so a file changed in the last seconds is not cached
// (a second edit in the same tick, of the same size, would go unseen).
constexpr auto kSettledAge = std::chrono::seconds(2);

struct CachedScene {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::shared_ptr<const SceneDef> def;
};

std::mutex g_sceneCacheMutex;
std::unordered_map<std::string, CachedScene> g_sceneCache;

}  // namespace

std::shared_ptr<const SceneDef> readSceneFile(const std::string& nameOrPath, std::string& err) {
    const std::string path = sceneFilePath(nameOrPath);
    const std::string key = path + '\n' + nameOrPath;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    const std::filesystem::file_time_type time = ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, ec);
    const bool stamped = !ec;
    if (stamped) {
        std::lock_guard lock(g_sceneCacheMutex);
        auto it = g_sceneCache.find(key);
        if (it != g_sceneCache.end() && it->second.size == size && it->second.time == time) return it->second.def;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = path + ": cannot read the scene file";
        std::lock_guard lock(g_sceneCacheMutex);
        g_sceneCache.erase(key);
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::shared_ptr<SceneDef> def = parseScene(ss.str(), path, err);
    if (def && def->name.empty()) def->name = nameOrPath;
    std::lock_guard lock(g_sceneCacheMutex);
    if (def && stamped && time + kSettledAge < std::filesystem::file_time_type::clock::now()) {
        g_sceneCache[key] = CachedScene{size, time, def};
    } else {
        g_sceneCache.erase(key);
    }
    return def;
}

void clearSceneCache() {
    std::lock_guard lock(g_sceneCacheMutex);
    g_sceneCache.clear();
}

// ---- building ----

namespace {

class BuildContext : public FieldContext {
public:
    BuildContext(const SceneDef& def, SceneObject* templateRoot, std::vector<SceneObject*>* roots)
        : def_(def), templateRoot_(templateRoot), roots_(roots) {}

    std::shared_ptr<const SceneDef> defPtr;

    SceneObject* resolveObject(const std::string& path, std::string& err) override {
        std::string_view p = path;
        if (templateRoot_ && (p.empty() || p.front() != '/')) {
            SceneObject* o = templateRoot_->find(p);
            if (!o) err = "no object \"" + path + "\" in template \"" + templateRoot_->name + "\"";
            return o;
        }
        if (!p.empty() && p.front() == '/') p.remove_prefix(1);
        const size_t slash = p.find('/');
        const std::string_view first = p.substr(0, slash);
        const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        std::vector<SceneObject*> candidates;
        if (roots_) candidates = *roots_;
        for (SceneObject* r : engine().sceneRoots()) candidates.push_back(r);
        for (SceneObject* r : engine().persistentRoots()) candidates.push_back(r);
        for (SceneObject* r : candidates) {
            if (r->name != first) continue;
            if (SceneObject* o = r->find(rest)) return o;
        }
        err = "no object \"" + path + "\"";
        return nullptr;
    }

    ObjectTemplate resolveTemplate(const std::string& name, std::string& err) override {
        auto it = def_.templates.find(name);
        if (it == def_.templates.end()) {
            err = "no template \"" + name + "\"";
            return {};
        }
        return ObjectTemplate{defPtr, it->second, name};
    }

private:
    const SceneDef& def_;
    SceneObject* templateRoot_;
    std::vector<SceneObject*>* roots_;
};

}  // namespace

SceneObject* SceneBuilder::buildObject(int index, SceneObject* parent, std::vector<std::pair<int, SceneObject*>>& made,
                                       std::string& err) {
    const ObjectDef& d = def_->objects[static_cast<size_t>(index)];
    SceneObject* o = engine().newDetachedObject();
    o->name = d.name;
    o->tag = d.tag;
    o->layer = d.layer;
    o->isStatic = d.isStatic;
    o->activeSelf_ = d.active;
    o->transform.setLocalPosition(d.position);
    o->transform.setLocalRotation(d.rotation);
    o->transform.setLocalScale(d.scale);
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
        o->transform.moved();
    }
    made.emplace_back(index, o);
    for (const ComponentDef& cd : d.components) {
        const ClassInfo* info = Registry::find(cd.type);
        if (!info || !info->create) {
            err = def_->file + ": object \"" + o->path() + "\": " +
                  (info ? "component type \"" + cd.type + "\" is abstract" : "unknown component type \"" + cd.type + "\"");
            return nullptr;
        }
        std::unique_ptr<Component> c = info->create();
        c->object_ = o;
        c->id_ = detail::componentSlots().add(c.get());
        ++detail::componentSetVersion();
        c->enabled_ = cd.enabled;
        o->components_.push_back(std::move(c));
    }
    for (int ch : d.children) {
        if (!buildObject(ch, o, made, err)) return nullptr;
    }
    return o;
}

bool SceneBuilder::setFields(const std::vector<std::pair<int, SceneObject*>>& made, SceneObject* templateRoot,
                             std::vector<SceneObject*>* sceneRoots, std::string& err) {
    std::map<int, SceneObject*> byIndex(made.begin(), made.end());
    for (const auto& entry : made) {
        // Named copies rather than structured bindings: clang (the fuzz build) cannot capture those yet.
        const int index = entry.first;
        SceneObject* const o = entry.second;
        const ObjectDef& d = def_->objects[static_cast<size_t>(index)];
        // Objects copied from a template resolve their paths inside their own copy.
        SceneObject* base = templateRoot;
        if (!base && d.templateRoot >= 0) {
            auto it = byIndex.find(d.templateRoot);
            if (it != byIndex.end()) base = it->second;
        }
        BuildContext ctx(*def_, base, sceneRoots);
        ctx.defPtr = def_;
        for (size_t ci = 0; ci < d.components.size(); ++ci) {
            const ComponentDef& cd = d.components[ci];
            Component* c = o->components_[ci].get();
            const ClassInfo& info = c->classInfo();
            for (const auto& [fname, fvalue] : cd.fields) {
                const FieldInfo* f = info.field(fname);
                auto where = [&] { return def_->file + ": object \"" + o->path() + "\", component " + cd.type; };
                if (!f) {
                    err = where() + ": unknown field \"" + fname + "\"";
                    return false;
                }
                if (f->readOnly) {
                    err = where() + ", field " + fname + ": runtime state, which a scene cannot set";
                    return false;
                }
                std::string why;
                if (!f->set(c, fvalue, ctx, why)) {
                    err = where() + ", field " + fname + ": " + why;
                    return false;
                }
            }
        }
    }
    return true;
}

bool SceneBuilder::buildScene(std::vector<SceneObject*>& roots, std::string& err) {
    std::vector<std::pair<int, SceneObject*>> made;
    for (int r : def_->roots) {
        SceneObject* o = buildObject(r, nullptr, made, err);
        if (!o) {
            // The partly built root is not in `roots` yet: free it here.
            SceneObject* top = made.empty() ? nullptr : made.back().second;
            while (top && top->parent_) top = top->parent_;
            if (top) {
                std::vector<SceneObject*> one{top};
                discard(one);
            }
            return false;
        }
        roots.push_back(o);
    }
    return setFields(made, nullptr, &roots, err);
}

SceneObject* SceneBuilder::buildTemplate(int objectIndex, std::string& err) {
    std::vector<std::pair<int, SceneObject*>> made;
    SceneObject* root = buildObject(objectIndex, nullptr, made, err);
    if (!root) {
        SceneObject* top = made.empty() ? nullptr : made.front().second;
        if (top) {
            std::vector<SceneObject*> one{top};
            discard(one);
        }
        return nullptr;
    }
    if (!setFields(made, root, nullptr, err)) {
        std::vector<SceneObject*> one{root};
        discard(one);
        return nullptr;
    }
    return root;
}

void SceneBuilder::discard(std::vector<SceneObject*>& objects) {
    for (SceneObject* o : objects) engine().freeDetached(o);
    objects.clear();
}

}  // namespace eng
