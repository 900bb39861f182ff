// Paths and reads that start at a component's registered fields:
// "@GameManager.Player", "@MenuManagerHandler.CityLevels[3]",
// "@MissionPanelHandler.missionsData[0].currentValueText".
#include "app/runner/script_support.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/media/material.h"
#include "platform/media/renderer.h"

#include <limits>

namespace runner {
namespace {

// One step of a field chain: a name and an optional [K].
struct Segment {
    std::string name;
    // -1 means that no [K] was written. splitChain asks parseInt for 0 or more, so the sign alone
    // tells the two cases apart.
    int index = -1;
};

// Cuts a chain at its dots: "missionsData[0].currentValueText" becomes {missionsData, 0} and
// {currentValueText, -1}. Success means at least one segment, each with a name, and both callers
// count on that. After a failure out may hold the segments read so far.
bool splitChain(const std::string& chain, std::vector<Segment>& out, std::string& err) {
    out.clear();
    size_t i = 0;
    // The <= lets the loop run once more after a trailing dot: in "a." the second pass starts at
    // 2, the chain's size, finds an empty part and reports it. An empty chain is refused the same
    // way.
    while (i <= chain.size()) {
        const size_t dot = chain.find('.', i);
        std::string part = chain.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        Segment s;
        if (const size_t br = part.find('['); br != std::string::npos) {
            long long k = 0;
            // The closing bracket is tested first, because for a part such as "a[" the length size
            // - br - 2 would wrap below zero. For "CityLevels[3]" br is 10 and the size 13, so one
            // character from position 11 is read. The upper limit makes the later cast to int
            // lossless.
            if (part.back() != ']' || !Runner::parseInt(part.substr(br + 1, part.size() - br - 2), 0,
                                                        std::numeric_limits<int>::max(), k)) {
                err = "bad index in \"" + part + "\"";
                return false;
            }
            s.index = static_cast<int>(k);
            // Drops the bracket so that only the name is left; a part that was just "[3]" becomes
            // empty and is refused below.
            part.resize(br);
        }
        if (part.empty()) {
            err = "empty field name in \"" + chain + "\"";
            return false;
        }
        s.name = std::move(part);
        out.push_back(std::move(s));
        if (dot == std::string::npos) break;
        i = dot + 1;
    }
    return true;
}

std::string describeSegment(const Segment& s) {
    return s.index >= 0 ? s.name + "[" + std::to_string(s.index) + "]" : s.name;
}

}  // namespace

// Walks from a component to the scene object its last field refers to. The first character, the
// "@", is dropped without a look, so spec must not be empty. Null comes with a message in err.
eng::SceneObject* resolveFieldPath(const std::string& spec, std::string& err) {
    const std::string body = spec.substr(1);
    const size_t dot = body.find('.');
    const std::string type = body.substr(0, dot);
    eng::Component* c = eng::engine().findComponentByName(type);
    if (!c) {
        err = "no active " + type;
        return nullptr;
    }
    // A bare "@GameManager" means the object that carries the component.
    if (dot == std::string::npos) return &c->object();
    std::vector<Segment> chain;
    if (!splitChain(body.substr(dot + 1), chain, err)) return nullptr;

    // self is the untyped address of the current component or record, and info describes its type.
    // They must advance together, since the accessors found through info are handed self.
    const eng::ClassInfo* info = &c->classInfo();
    const void* self = c;
    std::string walked = type;
    for (size_t i = 0; i < chain.size(); ++i) {
        const Segment& s = chain[i];
        const eng::FieldInfo* f = info->field(s.name);
        if (!f) {
            err = walked + " has no field " + s.name;
            return nullptr;
        }
        const bool last = i + 1 == chain.size();
        // For "@MissionPanelHandler.missionsData[0].currentValueText" the first pass steps into
        // record 0 and the second, being last, asks currentValueText for its object with index -1.
        if (last) {
            if (!f->object) {
                err = walked + " has no reference field " + s.name;
                return nullptr;
            }
            eng::SceneObject* o = f->object(self, s.index);
            if (!o) err = "@" + walked + "." + describeSegment(s) + " refers to nothing";
            return o;
        }
        // Going deeper needs both: element gives the next address and record says how to read it.
        if (!f->record || !f->element) {
            err = walked + "." + s.name + " is not a record or a list of records";
            return nullptr;
        }
        self = f->element(self, s.index);
        if (!self) {
            err = "@" + walked + "." + describeSegment(s) + " refers to nothing";
            return nullptr;
        }
        info = f->record;
        walked += "." + describeSegment(s);
    }
    // Not reached with a chain from splitChain: it has at least one segment, and the last one
    // returns inside the loop.
    return nullptr;
}

namespace {

eng::Value vectorValue(eng::Vec4 v) { return eng::Value(eng::ValueList{v.x, v.y, v.z, v.w}); }

// A material's property as a script reads it: "color", "mainTextureOffset",
// "mainTextureScale", "mainTexture", or a named property ("_EmissionColor").
bool readMaterial(const eng::Material& m, const std::string& property, eng::Value& out, std::string& err) {
    if (property == "color") {
        out = vectorValue(m.color());
    } else if (property == "mainTextureOffset") {
        out = eng::Value(eng::ValueList{m.mainTextureOffset().x, m.mainTextureOffset().y});
    } else if (property == "mainTextureScale") {
        out = eng::Value(eng::ValueList{m.mainTextureScale().x, m.mainTextureScale().y});
    } else if (property == "mainTexture") {
        out = m.mainTexture() ? eng::Value(m.mainTexture()->name) : eng::Value();
    } else if (!property.empty() && property[0] == '_' && m.hasProperty(property)) {
        out = m.getTexture(property) ? eng::Value(m.getTexture(property)->name) : vectorValue(m.getVector(property));
        if (m.getVector(property) == eng::Vec4(0.f) && m.getFloat(property) != 0.f) out = eng::Value(m.getFloat(property));
    } else {
        err = "material \"" + m.name + "\" has no property " + property;
        return false;
    }
    return true;
}

}  // namespace

// Works on values where resolveFieldPath works on addresses: it reads the whole first field, then
// narrows that value name by name and index by index.
bool readField(const eng::Component& c, const std::string& chainText, eng::Value& out, std::string& err) {
    std::vector<Segment> chain;
    if (!splitChain(chainText, chain, err)) return false;
    // A renderer's materials are read into: "material.color", "materials[1]._EmissionColor".
    if (const auto* r = dynamic_cast<const eng::Renderer*>(&c);
        r && chain.size() == 2 && (chain[0].name == "material" || chain[0].name == "materials")) {
        // "material" and "materials" read the same list, and a missing index counts as 0, so
        // "material.color" and "materials[0].color" give the same result.
        const size_t k = chain[0].index < 0 ? 0 : static_cast<size_t>(chain[0].index);
        if (k >= r->sharedMaterials().size() || !r->sharedMaterials()[k]) {
            err = "\"" + c.object().path() + "\" has no material " + std::to_string(k);
            return false;
        }
        return readMaterial(*r->sharedMaterials()[k], chain[1].name, out, err);
    }
    const eng::FieldInfo* f = c.classInfo().field(chain[0].name);
    if (!f) {
        err = c.classInfo().name + " has no field " + chain[0].name;
        return false;
    }
    eng::Value v = f->get(&c);
    std::string walked = c.classInfo().name + "." + chain[0].name;
    for (size_t i = 0; i < chain.size(); ++i) {
        const Segment& s = chain[i];
        // The first name was already read through the registry, so the first pass applies only its
        // index.
        if (i > 0) {
            const eng::Value* entry = v.get(s.name);
            if (!entry) {
                err = walked + " has no field " + s.name;
                return false;
            }
            // The temporary matters: entry may point into v itself, so the new value is built in
            // full before v is overwritten.
            v = eng::Value(*entry);
            walked += "." + s.name;
        }
        if (s.index >= 0) {
            if (!v.isList()) {
                err = walked + " is not a list";
                return false;
            }
            // The index is known not to be negative here, so the cast is exact. With three entries
            // [2] is the last, and [3] reports "has 3 entries, no [3]".
            if (static_cast<size_t>(s.index) >= v.asList().size()) {
                err = walked + " has " + std::to_string(v.asList().size()) + " entries, no [" + std::to_string(s.index) + "]";
                return false;
            }
            v = eng::Value(v.asList()[static_cast<size_t>(s.index)]);
            walked += "[" + std::to_string(s.index) + "]";
        }
    }
    // out is set only once the whole chain has been followed; the failures in this walk leave it
    // alone.
    out = std::move(v);
    return true;
}

}  // namespace runner
