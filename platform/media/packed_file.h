// A packed asset file opened by the game: templates taken out of it bring
// their meshes, materials and textures into the engine's libraries, and
// unloading the file takes them out again.
#pragma once

#include "platform/core/registry.h"
#include "platform/media/packed_assets.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class PackedFile {
public:
    explicit PackedFile(std::unique_ptr<pack::PackReader> reader);
    ~PackedFile();
    PackedFile(const PackedFile&) = delete;
    PackedFile& operator=(const PackedFile&) = delete;

    // The template `name` with everything it uses defined (meshes, materials "name" as named assets,
    // textures); an empty template with `err` naming the file and the template when it cannot be read.
    ObjectTemplate loadTemplate(std::string_view name, std::string& err);
    // Forgets every asset loaded from the file: meshes and textures are emptied, materials lose their
    // colour and texture. Also run by the destructor.
    void unload();
    bool unloaded() const { return !reader_; }

    const std::string& label() const { return label_; }
    // "kind:name" of every asset loaded so far.
    const std::vector<std::string>& loadedAssets() const { return loaded_; }

private:
    std::unique_ptr<pack::PackReader> reader_;
    std::string label_;
    std::vector<std::string> loaded_;
    std::vector<std::shared_ptr<const SceneDef>> defs_;
};

}  // namespace eng
