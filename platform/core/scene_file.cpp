/*
 * Turns JSON scene files into definitions and builds detached objects and components from them.
 * readSceneFileAt answers from a cache, or reads the text and passes it to parseScene, whose
 * Parser fills one SceneDef: a flat list of objects that refer to each other by index, with
 * templates copied in where they are used. Template files are read by further Parsers that write
 * to the same definition and error text. SceneBuilder then works in two passes: buildObject
 * creates the tree, and setFields fills component fields once the objects exist, resolving paths
 * and template names through BuildContext.
 */
#include "platform/core/scene_file.h"

#include "platform/core/engine.h"
#include "platform/core/file_open.h"
#include "platform/core/internal/json_nodes.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace eng {

namespace {

using json::Document;
using json::Kind;

// Accepts an array of exactly three numbers. The count is checked first, which keeps `i` within 0
// to 2 while writing. If a later element is not a number, `out` may already hold the earlier ones;
// the callers refuse the whole file then.
bool readVec3(const Document& doc, std::uint32_t j, Vec3& out) {
    if (doc.kind(j) != Kind::Array || doc.childCount(j) != 3) return false;
    int i = 0;
    return doc.forEachChild(j, [&](std::uint32_t c) {
        if (!doc.isNumber(c)) return false;
        out[i++] = static_cast<float>(doc.number(c));
        return true;
    });
}

// Limits on one scene file, so that a hostile or broken file is refused instead of exhausting the stack or the
// memory: JSON nesting (the game's scenes nest about 13 deep) and objects made by one load, template copies
// included (the largest scene has about 3,000).
constexpr int kMaxNesting = 200;
constexpr std::size_t kMaxObjects = 100000;

// What one object's definition costs in memory (its strings, its components and their field values), counted as
// objects are read and copied: a small file whose templates copy long strings or arrays into many objects would
// otherwise grow to gigabytes.
std::size_t valueBytes(const Value& v) {
    // A list of three numbers counts as four Values: one for the list and one for each element.
    // Nested lists and records are followed to their leaves, so the count grows with what a copy
    // would really hold.
    std::size_t n = sizeof(Value);
    if (v.isString()) {
        n += v.asString().size();
    } else if (v.isList()) {
        for (const Value& e : v.asList()) n += valueBytes(e);
    } else if (v.isRecord()) {
        for (const auto& [key, e] : v.asRecord()) n += key.size() + sizeof(std::string) + valueBytes(e);
    }
    return n;
}

// Adds the object's own strings, its child indices and its components. The children themselves are
// not included, because each of them is an object of its own and is counted when it is read or
// copied.
std::size_t objectBytes(const ObjectDef& o) {
    std::size_t n = sizeof(ObjectDef) + o.name.size() + o.tag.size() + o.children.size() * sizeof(int);
    for (const ComponentDef& c : o.components) {
        n += sizeof(ComponentDef) + c.type.size();
        for (const auto& [key, value] : c.fields) n += sizeof(std::string) + key.size() + valueBytes(value);
    }
    return n;
}

// 256 shifted left by 20 is 268,435,456 bytes, or 256 MB; spend() shifts it back by 20 for the
// error text. The total runs over one parse, across the scene and its template files.
std::size_t g_maxSceneBytes = 256u << 20;

// Reads the document's nodes into the definition. Nothing is copied from the text but the names, tags and field
// values the definition keeps; error texts are only made once an error happens.
struct Parser {
    // References to state shared by the whole parse: nested Parsers for template files have their
    // own `doc` but the same `def` and `err`. The document must outlive the Parser.
    const Document& doc;
    SceneDef& def;
    std::string& err;
    std::size_t bytes = 0;  // made so far, template copies included (those of template files too)
    std::string file;       // the file being read (the scene's own, or a template file it takes templates from)
    std::vector<std::string> reading;  // the template files being read, outermost first, to catch a cycle

    // Counts `n` more bytes made; false (with the error set) once the scene's cap is passed.
    bool spend(std::size_t n) {
        bytes += n;
        if (bytes <= g_maxSceneBytes) return true;
        err = file + ": the scene makes more than " + std::to_string(g_maxSceneBytes >> 20) +
              " MB of definitions (templates copying long strings or lists?); refused";
        return false;
    }

    // Returns true, with the error set, when the object limit is reached, and false with the error
    // untouched otherwise. Note the sense: true means refusal here, while in spend() and fail()
    // false does.
    bool tooMany(const std::string& where) {
        if (def.objects.size() < kMaxObjects) return false;
        fail(where, "the scene makes more than " + std::to_string(kMaxObjects) +
                        " objects (templates copied into templates?); refused");
        return true;
    }

    // The result is false in every case, so that a caller can set the error and give up in one
    // statement: `return fail(...)`.
    bool fail(const std::string& where, const std::string& what) {
        err = file + ": " + where + ": " + what;
        return false;
    }

    // The path of names from a root to an object (with `name` for the object
    // itself); only built once an error is reported.
    std::string pathOf(int parent, const std::string& name) const {
        // Collects pointers from the object up to its root, then joins them in reverse: Play,
        // Menu, Canvas become "Canvas/Menu/Play". The walk uses parent indices alone, so it works
        // for an object that its parent does not list as a child yet.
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
    // -2 when it would pass the byte cap (the error is set then).
    int copySubtree(int src, int parent, int root = -1) {
        // Both limits are checked before the object is added, so a refused copy adds nothing for
        // this object. Copies made earlier in the same call stay in `def`, which does no harm
        // since the parse as a whole fails.
        if (def.objects.size() >= kMaxObjects) return -1;
        if (!spend(objectBytes(def.objects[static_cast<size_t>(src)]))) return -2;
        const int dst = static_cast<int>(def.objects.size());
        def.objects.push_back(def.objects[static_cast<size_t>(src)]);
        // The first call has no root and makes its own copy the root; the recursion passes that
        // index down. Copying a template of three objects to indices 12, 13 and 14 gives all three
        // templateRoot 12, which setFields later uses to resolve their paths.
        if (root < 0) root = dst;
        def.objects[static_cast<size_t>(dst)].parent = parent;
        def.objects[static_cast<size_t>(dst)].templateRoot = root;
        // The copied list still holds the indices of the source's children. It is emptied here and
        // refilled below with the indices of the new copies; otherwise two parents would share the
        // same children.
        def.objects[static_cast<size_t>(dst)].children.clear();
        // A copy of the list, not a reference: the recursive calls append to def.objects, which
        // can move the elements and leave a reference dangling. For the same reason objects are
        // looked up by index again after each call.
        const std::vector<int> kids = def.objects[static_cast<size_t>(src)].children;
        for (int k : kids) {
            const int c = copySubtree(k, dst, root);
            if (c < 0) return c;
            def.objects[static_cast<size_t>(dst)].children.push_back(c);
        }
        return dst;
    }

    // Looks up the type first, wherever it stands in the JSON, so that later errors can name it.
    // Fields are kept in file order and not checked here: whether the type exists and has such a
    // field is only found out in buildObject and setFields.
    bool parseComponent(std::uint32_t c, int index, const std::function<std::string()>& at) {
        const long typeNode = doc.kind(c) == Kind::Object ? doc.find(c, "type") : -1;
        if (typeNode < 0 || doc.kind(static_cast<std::uint32_t>(typeNode)) != Kind::String) {
            return fail(at(), "each component needs a \"type\"");
        }
        ComponentDef cd;
        cd.type = doc.stringCopy(static_cast<std::uint32_t>(typeNode));
        std::vector<std::string> keys;
        const auto members = doc.members(c, keys);
        cd.fields.reserve(members.size());
        for (const auto& [key, value] : members) {
            // "type" and "enabled" belong to the component itself and are not passed on as fields,
            // so a component class cannot have a scene field of either name.
            if (key == "type") continue;
            if (key == "enabled") {
                if (doc.kind(value) != Kind::True && doc.kind(value) != Kind::False) {
                    return fail(at() + ", component " + cd.type, "\"enabled\" must be true or false");
                }
                cd.enabled = doc.kind(value) == Kind::True;
                continue;
            }
            cd.fields.emplace_back(std::string(key), doc.toValue(value));
        }
        def.objects[static_cast<size_t>(index)].components.push_back(std::move(cd));
        return true;
    }

    // Error texts name the object by its path; they are only made when an error happens.
    bool parseObject(std::uint32_t j, int parent, int& outIndex) {
        if (doc.kind(j) != Kind::Object) {
            return fail(parent < 0 ? std::string("objects") : pathOf(def.objects[static_cast<size_t>(parent)].parent,
                                                                      def.objects[static_cast<size_t>(parent)].name),
                        "an object entry must be a JSON object");
        }
        // The name is fetched ahead of the other keys because error texts need it. A name that is
        // not a string counts as empty for now and is refused in the loop below.
        const long nameNode = doc.find(j, "name");
        std::string name =
            nameNode >= 0 && doc.kind(static_cast<std::uint32_t>(nameNode)) == Kind::String ? doc.stringCopy(static_cast<std::uint32_t>(nameNode)) : "";
        // For errors raised before the object has its final name. It refers to the local `name`,
        // which is moved from further down; from there on `at` takes over and reads the name from
        // the definition.
        auto where = [&] { return objectAt(pathOf(parent, name)); };
        int index;
        if (const long t = doc.find(j, "template"); t >= 0) {
            const auto tn = static_cast<std::uint32_t>(t);
            if (doc.kind(tn) != Kind::String) return fail(where(), "\"template\" must be a template name");
            std::string scratch;
            auto it = def.templates.find(std::string(doc.string(tn, scratch)));
            if (it == def.templates.end()) return fail(where(), "unknown template \"" + doc.stringCopy(tn) + "\"");
            // The copy is made before the entry's other keys are read. Values such as position or
            // tag then replace those of the template, while components and children are added
            // after the ones the template brought.
            index = copySubtree(it->second, parent);
            if (index < 0) {
                // -1 leaves the error unset, so tooMany() writes it here; at -2 spend() has
                // already done so.
                if (index == -1) tooMany(where());
                return false;
            }
            // An entry without a name of its own takes the template's. With a name, only this top
            // object is renamed and the objects below it keep theirs.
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
        def.objects[static_cast<size_t>(index)].name = std::move(name);
        const std::function<std::string()> at = [&] {
            return objectAt(pathOf(parent, def.objects[static_cast<size_t>(index)].name));
        };
        std::vector<std::string> keys;
        for (const auto& [key, v] : doc.members(j, keys)) {
            // Fetched anew for each key, since reading "children" appends to def.objects and may
            // move its elements. The reference must not be used after a nested parseObject call.
            ObjectDef& o = def.objects[static_cast<size_t>(index)];
            const Kind kind = doc.kind(v);
            if (key == "name" || key == "template") {
                // "template" was dealt with above and needs no more work. "name" was read above as
                // well, and only its type is still to be checked.
                if (key == "name" && kind != Kind::String) return fail(at(), "\"name\" must be a string");
            } else if (key == "tag") {
                if (kind != Kind::String) return fail(at(), "\"tag\" must be a string");
                o.tag = doc.stringCopy(v);
            } else if (key == "layer") {
                // The value starts out of range, and a number that cannot be read as an integer is
                // refused along with those outside 0 to 31.
                long long layer = -1;
                if (!doc.integer(v, layer) || layer < 0 || layer > 31) return fail(at(), "\"layer\" must be 0 to 31");
                o.layer = static_cast<int>(layer);
            } else if (key == "active") {
                if (kind != Kind::True && kind != Kind::False) return fail(at(), "\"active\" must be true or false");
                o.active = kind == Kind::True;
            } else if (key == "static") {
                if (kind != Kind::True && kind != Kind::False) return fail(at(), "\"static\" must be true or false");
                o.isStatic = kind == Kind::True;
            } else if (key == "position") {
                if (!readVec3(doc, v, o.position)) return fail(at(), "\"position\" must be three numbers");
            } else if (key == "scale") {
                if (!readVec3(doc, v, o.scale)) return fail(at(), "\"scale\" must be three numbers");
            } else if (key == "rotation") {
                Vec3 e;
                if (!readVec3(doc, v, e)) return fail(at(), "\"rotation\" must be three numbers (Euler degrees)");
                o.rotation = fromEuler(e);
            } else if (key == "components") {
                if (kind != Kind::Array) return fail(at(), "\"components\" must be a list");
                if (!doc.forEachChild(v, [&](std::uint32_t c) { return parseComponent(c, index, at); })) return false;
            } else if (key == "children") {
                if (kind != Kind::Array) return fail(at(), "\"children\" must be a list");
                // Each child is parsed with this object as its parent and is linked only after it
                // succeeded. The parent is looked up by index again for the link, because the
                // nested call may have moved the objects.
                const bool read = doc.forEachChild(v, [&](std::uint32_t c) {
                    int ci;
                    if (!parseObject(c, index, ci)) return false;
                    def.objects[static_cast<size_t>(index)].children.push_back(ci);
                    return true;
                });
                if (!read) return false;
            } else {
                return fail(at(), "unknown key \"" + std::string(key) + "\"");
            }
        }
        // What this entry itself added (a template copy was counted as it was made).
        if (doc.find(j, "template") < 0 && !spend(objectBytes(def.objects[static_cast<size_t>(index)]))) return false;
        outIndex = index;
        return true;
    }

    // The file's "templates" list: each entry a template under its name (a later one of a name replaces an earlier).
    bool readTemplates(std::uint32_t list) {
        if (doc.kind(list) != Kind::Array) {
            err = file + ": \"templates\" must be a list";
            return false;
        }
        // A template is parsed like a root object but is registered only under its name, not in
        // the scene's roots. Registration comes last, so an entry can use templates read before it
        // but not itself or later ones.
        return doc.forEachChild(list, [&](std::uint32_t t) {
            int idx;
            if (!parseObject(t, -1, idx)) return false;
            // Marks the whole tree as belonging to this template, with an explicit stack instead
            // of recursion. This also overwrites the roots set when other templates were copied
            // into it, so paths in such a nested copy start from the outer template.
            std::vector<int> stack{idx};
            while (!stack.empty()) {
                const int k = stack.back();
                stack.pop_back();
                def.objects[static_cast<size_t>(k)].templateRoot = idx;
                for (int ch : def.objects[static_cast<size_t>(k)].children) stack.push_back(ch);
            }
            const std::string& name = def.objects[static_cast<size_t>(idx)].name;
            if (name.empty()) {
                err = file + ": a template needs a name";
                return false;
            }
            def.templates[name] = idx;
            return true;
        });
    }

    // The "templateFiles" list: names of files beside this one (NAME.json, NAME a relative path of plain names) whose
    // templates this file may use as its own. A template file holds "templates" and may take its own from further
    // files; what their templates make counts against the scene's caps like the scene's own.
    bool readTemplateFiles(std::uint32_t list) {
        if (doc.kind(list) != Kind::Array) {
            err = file + ": \"templateFiles\" must be a list of file names";
            return false;
        }
        return doc.forEachChild(list, [&](std::uint32_t n) {
            if (doc.kind(n) != Kind::String) {
                err = file + ": \"templateFiles\" must be a list of file names";
                return false;
            }
            const std::string name = doc.stringCopy(n);
            if (!plainRelativeName(name)) {
                err = file + ": template file \"" + name +
                      "\" must be a name of letters, digits, '_' and '-' (folders split by '/') beside the scene";
                return false;
            }
            // Names are relative to the folder of the file that lists them, not to the scene:
            // "shared/ui" in "content/scenes/main.json" gives "content/scenes/shared/ui.json". The
            // path is normalized because the cycle check compares paths as text.
            const std::string path =
                (std::filesystem::path(file).parent_path() / (name + ".json")).lexically_normal().string();
            return readTemplateFile(path);
        });
    }

    // Accepts "ui/common" but refuses "../common", since a dot is not an allowed character.
    // Absolute paths fail too, because a leading '/' makes an empty first segment.
    static bool plainRelativeName(const std::string& name) {
        if (name.empty() || name.size() > 200) return false;
        std::size_t start = 0;
        // The comparison includes the end of the name so that a trailing '/' is caught: for "ab/",
        // start becomes 3, equal to the size, and the last segment is found empty. For "ab", start
        // becomes 3 with a size of 2 and the loop ends.
        while (start <= name.size()) {
            const std::size_t end = std::min(name.find('/', start), name.size());
            if (end == start) return false;  // empty segment: leading, trailing or doubled '/'
            for (std::size_t i = start; i < end; ++i) {
                const char c = name[i];
                // The cast matters: std::isalnum is undefined for negative values, which a plain
                // char can hold for bytes above 127.
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
            }
            start = end + 1;
        }
        return true;
    }

    bool readTemplateFile(const std::string& path) {
        constexpr std::size_t kMaxTemplateFileDepth = 16;
        // The chain holds the scene file and the files now being read, not all files read so far.
        // Two files may therefore both take templates from a third, which is then read twice; only
        // a file that leads back to itself is refused.
        std::vector<std::string> chain = reading;
        chain.insert(chain.begin(), def.file);
        if (std::find(chain.begin(), chain.end(), path) != chain.end()) {
            std::string cycle;
            for (const std::string& f : chain) cycle += f + " -> ";
            err = file + ": template files take templates from each other (" + cycle + path + "); refused";
            return false;
        }
        // `reading` holds the files that enclose this one, so 16 nested template files are
        // accepted and a seventeenth is refused.
        if (reading.size() >= kMaxTemplateFileDepth) {
            err =
                file + ": template files nested more than " + std::to_string(kMaxTemplateFileDepth) + " deep; refused";
            return false;
        }
        std::string problem;
        const std::optional<std::string> text = files::readAll(path, files::Kind::Scene, problem);
        if (!text) {
            err = file + ": cannot read the template file " + problem;
            return false;
        }
        Document sub;
        if (!sub.parse(*text, kMaxNesting)) {
            err = path + (sub.tooDeep() ? ": nested more than " + std::to_string(kMaxNesting) + " levels deep; refused"
                                        : ": not valid JSON (" + sub.error() + ")");
            return false;
        }
        if (sub.kind(0) != Kind::Object) {
            err = path + ": a template file must be a JSON object";
            return false;
        }
        std::vector<std::string> keys;
        for (const auto& [key, value] : sub.members(0, keys)) {
            if (key != "templates" && key != "templateFiles") {
                err = path + ": a template file holds only \"templates\" and \"templateFiles\", not \"" +
                      std::string(key) + "\"";
                return false;
            }
        }
        std::vector<std::string> inner = reading;
        inner.push_back(path);
        // The nested Parser starts with the bytes counted so far, and its total is copied back
        // below. Without both steps each template file would begin a new allowance.
        Parser p{sub, def, err, bytes, path, std::move(inner)};
        bool ok = true;
        // Files taken from are read before the file's own templates, as in parseScene, so that a
        // template defined here can use those it takes or replace one of the same name.
        if (const long files = sub.find(0, "templateFiles"); files >= 0) {
            ok = p.readTemplateFiles(static_cast<std::uint32_t>(files));
        }
        if (const long list = sub.find(0, "templates"); ok && list >= 0) {
            ok = p.readTemplates(static_cast<std::uint32_t>(list));
        }
        bytes = p.bytes;
        // Recorded for the cache, which must notice a change in any of these files. Files taken
        // from come before the file that lists them, and one reached by two ways is listed twice.
        if (ok) def.templateFiles.push_back(path);
        return ok;
    }
};

}  // namespace

// Returns null with `err` set on failure, and never a partly read definition. `file` is not opened
// here: it appears in error texts and is the base for the paths of template files.
std::shared_ptr<SceneDef> parseScene(const std::string& text, const std::string& file, std::string& err) {
    auto def = std::make_shared<SceneDef>();
    def->file = file;
    Document doc;
    if (!doc.parse(text, kMaxNesting)) {
        if (doc.tooDeep()) {
            err = file + ": nested more than " + std::to_string(kMaxNesting) + " levels deep; refused";
            return nullptr;
        }
        // Report the line of the byte where reading stopped.
        const auto at = static_cast<long>(doc.errorOffset());
        const long line = 1 + std::count(text.begin(), text.begin() + at, '\n');
        err = file + ":" + std::to_string(line) + ": not valid JSON (" + doc.error() + ")";
        return nullptr;
    }
    if (doc.kind(0) != Kind::Object) {
        err = file + ": a scene file must be a JSON object";
        return nullptr;
    }
    Parser p{doc, *def, err, 0, file, {}};
    std::vector<std::string> keys;
    const auto members = doc.members(0, keys);
    // All top-level keys are checked before anything is read, so a misspelled key is reported
    // rather than silently ignored. The keys are then read in a fixed order, whatever their order
    // in the file. Each is optional; without "objects" the scene has no roots.
    for (const auto& [key, value] : members) {
        if (key != "scene" && key != "templates" && key != "templateFiles" && key != "objects") {
            err = file + ": unknown key \"" + std::string(key) + "\"";
            return nullptr;
        }
    }
    if (const long scene = doc.find(0, "scene"); scene >= 0) {
        if (doc.kind(static_cast<std::uint32_t>(scene)) != Kind::String) {
            err = file + ": \"scene\" must be the scene's name";
            return nullptr;
        }
        def->name = doc.stringCopy(static_cast<std::uint32_t>(scene));
    }
    // Templates of template files first, so the scene's own may replace one of theirs.
    if (const long files = doc.find(0, "templateFiles"); files >= 0) {
        if (!p.readTemplateFiles(static_cast<std::uint32_t>(files))) return nullptr;
    }
    if (const long templates = doc.find(0, "templates"); templates >= 0) {
        if (!p.readTemplates(static_cast<std::uint32_t>(templates))) return nullptr;
    }
    if (const long objects = doc.find(0, "objects"); objects >= 0) {
        const auto list = static_cast<std::uint32_t>(objects);
        if (doc.kind(list) != Kind::Array) {
            err = file + ": \"objects\" must be a list";
            return nullptr;
        }
        def->roots.reserve(doc.childCount(list));
        const bool read = doc.forEachChild(list, [&](std::uint32_t o) {
            int idx;
            if (!p.parseObject(o, -1, idx)) return false;
            def->roots.push_back(idx);
            return true;
        });
        if (!read) return nullptr;
    }
    return def;
}

// Takes effect for bytes counted from now on and lasts until it is set again. Scenes already in
// the cache are not measured anew.
void setSceneByteCapForTests(std::size_t bytes) { g_maxSceneBytes = bytes; }

std::size_t sceneByteCap() { return g_maxSceneBytes; }

std::string sceneFilePath(const std::string& nameOrPath) {
    // "level1" becomes "scenes/level1.json" in the content folder, while "tmp/level1.json" is
    // taken as a path and returned unchanged. The bare text ".json" has just five characters and
    // is treated as a name.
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

struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    bool operator==(const FileStamp&) const = default;
};

// Empty when the size or the time cannot be read, for example because the file is gone.
std::optional<FileStamp> stampOf(const std::string& path) {
    std::error_code ec;
    FileStamp s;
    s.size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    s.time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return s;
}

struct CachedScene {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::shared_ptr<const SceneDef> def;
    std::vector<std::pair<std::string, FileStamp>> templateFiles;  // as they were when the scene was read

    bool templateFilesUnchanged() const {
        for (const auto& [path, stamp] : templateFiles) {
            // An empty stamp differs from any stored one, so a template file that was deleted
            // makes the cached scene stale as well.
            if (stampOf(path) != stamp) return false;
        }
        return true;
    }
};

// Guards g_sceneCache. It is not held while a file is read and parsed, so two threads may read the
// same scene at once; the one that finishes last decides what the cache keeps.
std::mutex g_sceneCacheMutex;
std::unordered_map<std::string, CachedScene> g_sceneCache;

}  // namespace

// `err` is written only on failure; after a success it keeps whatever the caller had in it.
std::shared_ptr<const SceneDef> readSceneFile(const std::string& nameOrPath, std::string& err) {
    SceneFileRead read = readSceneFileAt(sceneFilePath(nameOrPath), nameOrPath);
    if (!read.def) err = std::move(read.err);
    return std::move(read.def);
}

SceneFileRead readSceneFileAt(const std::string& path, const std::string& nameOrPath) {
    SceneFileRead out;
    std::string& err = out.err;
    // The name is part of the key because it can end up in the definition: a file without a
    // "scene" key is named after what was asked for, so two names for one file need separate
    // entries.
    const std::string key = path + '\n' + nameOrPath;
    std::error_code ec;
    // Size and time are taken before the text is read. If the file changes in between, the entry
    // carries the old stamp, does not match at the next load, and the file is read again.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    const std::filesystem::file_time_type time = ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, ec);
    const bool stamped = !ec;
    if (stamped) {
        std::lock_guard lock(g_sceneCacheMutex);
        auto it = g_sceneCache.find(key);
        if (it != g_sceneCache.end() && it->second.size == size && it->second.time == time &&
            it->second.templateFilesUnchanged()) {
            out.def = it->second.def;
            return out;
        }
    }
    std::string problem;
    const std::optional<std::string> text = files::readAll(path, files::Kind::Scene, problem);
    if (!text) {
        err = "cannot read the scene file " + problem;
        std::lock_guard lock(g_sceneCacheMutex);
        g_sceneCache.erase(key);
        return out;
    }
    std::shared_ptr<SceneDef> def = parseScene(*text, path, err);
    if (def && def->name.empty()) def->name = nameOrPath;
    const auto now = std::filesystem::file_time_type::clock::now();
    // A file changed one second ago is not settled, so it is read again on the next load; one
    // changed three seconds ago can be cached. A file that could not be stamped is never cached.
    bool settled = stamped && time + kSettledAge < now;
    std::vector<std::pair<std::string, FileStamp>> templateFiles;
    if (def) {
        for (const std::string& f : def->templateFiles) {
            // One template file that is missing or was changed too recently keeps the whole scene
            // out of the cache, since the definition contains what was copied from it.
            const std::optional<FileStamp> s = stampOf(f);
            settled = settled && s && s->time + kSettledAge < now;
            if (s) templateFiles.emplace_back(f, *s);
        }
    }
    std::lock_guard lock(g_sceneCacheMutex);
    if (def && settled) {
        g_sceneCache[key] = CachedScene{size, time, def, std::move(templateFiles)};
    } else {
        // Drops an older entry for this key, which no longer matches the file or could not be
        // confirmed.
        g_sceneCache.erase(key);
    }
    out.def = std::move(def);
    return out;
}

// Definitions still in use stay alive through their shared pointers; only the cache lets go of
// them.
void clearSceneCache() {
    std::lock_guard lock(g_sceneCacheMutex);
    g_sceneCache.clear();
}

// ---- building ----

namespace {

// Answers the lookups that component fields make while they are set. With a template root,
// relative paths stay inside that copy; without one, they are searched from the roots.
class BuildContext : public FieldContext {
public:
    BuildContext(const SceneDef& def, SceneObject* templateRoot, std::vector<SceneObject*>* roots)
        : def_(def), templateRoot_(templateRoot), roots_(roots) {}

    // Must be set before fields are: the templates handed out by resolveTemplate carry this
    // pointer to the definition that their index refers to.
    std::shared_ptr<const SceneDef> defPtr;

    SceneObject* resolveObject(const std::string& path, std::string& err) override {
        std::string_view p = path;
        if (templateRoot_ && (p.empty() || p.front() != '/')) {
            SceneObject* o = templateRoot_->find(p);
            if (!o) err = "no object \"" + path + "\" in template \"" + templateRoot_->name + "\"";
            return o;
        }
        // A leading '/' leaves the template and searches from the roots. In "Canvas/Menu/Play" the
        // first part, "Canvas", must be the name of a root, and "Menu/Play" is then looked up
        // below it.
        if (!p.empty() && p.front() == '/') p.remove_prefix(1);
        const size_t slash = p.find('/');
        const std::string_view first = p.substr(0, slash);
        const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        // The order sets the priority: roots of the scene being built, then those of the current
        // scene, then the persistent ones. A root with the right name but without the rest of the
        // path does not end the search, so roots may share a name.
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

// Creates an object, its components and then its children, so parents precede children in `made`.
// No fields are set yet. On failure it returns null and leaves what it created in place; the
// caller finds it through `made` and frees it.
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
    // Recorded before the components are created, so that an object whose component type is
    // unknown can still be found and freed.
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
        // Components are appended in the order of the definition. setFields depends on this, as it
        // pairs them by position.
        o->components_.push_back(std::move(c));
    }
    for (int ch : d.children) {
        if (!buildObject(ch, o, made, err)) return nullptr;
    }
    return o;
}

// Runs after all objects of the scene or template were built, so a field can refer to an object
// that stands later in the file. It stops at the first error and leaves earlier fields set; the
// objects are then meant to be discarded.
bool SceneBuilder::setFields(const std::vector<std::pair<int, SceneObject*>>& made, SceneObject* templateRoot,
                             std::vector<SceneObject*>* sceneRoots, std::string& err) {
    // Leads from an index in the definition to the object built from it, which is how a
    // templateRoot index becomes an object below.
    std::map<int, SceneObject*> byIndex(made.begin(), made.end());
    for (const auto& entry : made) {
        // Named copies rather than structured bindings: clang (the fuzz build) cannot capture those yet.
        const int index = entry.first;
        SceneObject* const o = entry.second;
        const ObjectDef& d = def_->objects[static_cast<size_t>(index)];
        // Objects copied from a template resolve their paths inside their own copy.
        SceneObject* base = templateRoot;
        // Applies when a whole scene is built. If an object's templateRoot is 12, the path "Gun"
        // is searched below the object built from definition 12, so two copies of one template
        // each find their own "Gun".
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

// On failure `roots` keeps the roots that were completed, and they remain the caller's to discard.
// Only a root that broke off halfway is freed here, as the caller could not see it.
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
    // The new roots are passed along because the engine does not list them yet; without them a
    // path could not reach objects of the scene being built.
    return setFields(made, nullptr, &roots, err);
}

// Builds one detached copy of a template, or returns null after freeing everything it made. The
// caller thus has nothing to clean up, unlike with buildScene.
SceneObject* SceneBuilder::buildTemplate(int objectIndex, std::string& err) {
    std::vector<std::pair<int, SceneObject*>> made;
    SceneObject* root = buildObject(objectIndex, nullptr, made, err);
    if (!root) {
        // The first entry is the template's top object, because buildObject records an object
        // before it goes on to the children.
        SceneObject* top = made.empty() ? nullptr : made.front().second;
        if (top) {
            std::vector<SceneObject*> one{top};
            discard(one);
        }
        return nullptr;
    }
    // Giving `root` as the base makes relative paths stay within this copy, whatever templateRoot
    // the definitions carry. With no list of new roots, a path starting with '/' is searched only
    // among the engine's own roots.
    if (!setFields(made, root, nullptr, err)) {
        std::vector<SceneObject*> one{root};
        discard(one);
        return nullptr;
    }
    return root;
}

// Takes top objects only, as both callers above do, and empties the list so that no pointer to a
// freed object is left in it.
void SceneBuilder::discard(std::vector<SceneObject*>& objects) {
    for (SceneObject* o : objects) engine().freeDetached(o);
    objects.clear();
}

}  // namespace eng
