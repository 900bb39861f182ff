/*
 * Moves object templates from a packed file into the engine's texture, material and mesh
 * libraries, and resets those assets on unload. loadTemplate reads a template, defines the assets
 * it lists, notes each in loaded_, then parses the scene JSON into an ObjectTemplate. unload walks
 * loaded_ to undo this and drops the reader. A null reader_ is the mark of an unloaded file, and
 * loadTemplate then refuses with an error.
 */
#include "platform/media/packed_file.h"

#include "platform/core/assets.h"
#include "platform/core/scene_file.h"
#include "platform/media/material.h"
#include "platform/media/mesh.h"
#include "platform/media/texture.h"
#include "platform/media/texture_library.h"

#include <algorithm>
#include <utility>

namespace eng {

PackedFile::PackedFile(std::unique_ptr<pack::PackReader> reader) : reader_(std::move(reader)) {
    // The label is copied because errors still need it once unload has dropped the reader.
    if (reader_) label_ = reader_->label();
}

PackedFile::~PackedFile() { unload(); }

// A failure part way returns an empty template, but assets defined up to then stay defined and are
// already in loaded_, so unload still resets them.
ObjectTemplate PackedFile::loadTemplate(std::string_view name, std::string& err) {
    if (!reader_) {
        err = label_ + ": the file was unloaded";
        return {};
    }
    pack::TemplateData t;
    if (!reader_->readTemplate(name, t, err)) return {};
    auto remember = [this](const char* kind, const std::string& n) {
        std::string key = std::string(kind) + ":" + n;
        if (std::find(loaded_.begin(), loaded_.end(), key) == loaded_.end()) loaded_.push_back(std::move(key));
    };
    // Textures first, then the materials over them, then the meshes drawn with those.
    for (const auto& use : t.uses) {
        if (use.kind != pack::EntryKind::Texture) continue;
        auto tex = std::make_shared<pack::TextureData>();
        if (!reader_->readTexture(use.name, *tex, err)) return {};
        // The callback holds its own reference to the pixels, so it does not depend on the reader
        // or on this call's locals.
        textures::define(use.name, [tex](textures::Image& img) {
            img.resize(tex->width, tex->height);
            img.rgba = tex->rgba;
        });
        auto asset = eng::asset<Texture>(use.name);
        asset->width = tex->width;
        asset->height = tex->height;
        remember("texture", use.name);
    }
    for (const auto& use : t.uses) {
        if (use.kind != pack::EntryKind::Material) continue;
        pack::MaterialData m;
        if (!reader_->readMaterial(use.name, m, err)) return {};
        auto mat = eng::asset<Material>(use.name);
        mat->setColor(m.color);
        // A material the game has already dressed (an off-road snow set) keeps its texture.
        if (!mat->mainTexture()) mat->setMainTexture(m.texture.empty() ? nullptr : eng::asset<Texture>(m.texture));
        remember("material", use.name);
    }
    for (const auto& use : t.uses) {
        if (use.kind != pack::EntryKind::Mesh) continue;
        auto data = std::make_shared<pack::MeshData>();
        if (!reader_->readMesh(use.name, *data, err)) return {};
        Color color(1.f);
        std::string texture;
        if (!data->material.empty()) {
            // The mesh carries its material's colour and texture name itself. A material name that
            // the file does not hold is no error: the mesh stays white and untextured.
            if (const pack::TocEntry* e = reader_->find(pack::EntryKind::Material, data->material)) {
                pack::MaterialData m;
                if (!reader_->readMaterial(e->name, m, err)) return {};
                color = m.color;
                texture = m.texture;
            }
        }
        meshes::define(use.name, [data, color, texture](Mesh& mesh) {
            mesh.positions = data->positions;
            mesh.normals = data->normals;
            mesh.uvs = data->uvs;
            mesh.colors = data->colors;
            mesh.indices = data->indices;
            mesh.color = color;
            mesh.texture = texture;
            mesh.changed();
        });
        remember("mesh", use.name);
    }
    const std::string file = label_ + "#" + t.name;
    auto def = parseScene(t.sceneJson, file, err);
    if (!def) return {};
    // The JSON may hold several templates; the one wanted must bear the packed entry's own name.
    auto it = def->templates.find(t.name);
    if (it == def->templates.end()) {
        err = label_ + ": template \"" + t.name + "\" has no object of that name";
        return {};
    }
    remember("template", t.name);
    ObjectTemplate out;
    out.def = def;
    out.object = it->second;
    out.name = t.name;
    defs_.push_back(def);
    return out;
}

// A second call returns at once because reader_ is null, so the destructor may follow an explicit
// unload.
void PackedFile::unload() {
    if (!reader_) return;
    for (const std::string& key : loaded_) {
        // Splits at the first colon, so a name may hold colons itself: "mesh:a:b" gives kind
        // "mesh" and name "a:b". A "template" key matches no branch below; its definition is let
        // go with defs_.
        const auto colon = key.find(':');
        const std::string kind = key.substr(0, colon), name = key.substr(colon + 1);
        if (kind == "mesh") {
            meshes::define(name, [](Mesh& m) { m.changed(); });
        } else if (kind == "texture") {
            textures::define(name, [](textures::Image& img) { img.resize(1, 1); });
        } else if (kind == "material") {
            auto mat = eng::asset<Material>(name);
            mat->setColor(Color(1.f));
            mat->setMainTexture(nullptr);
        }
    }
    loaded_.clear();
    defs_.clear();
    reader_.reset();
}

}  // namespace eng
