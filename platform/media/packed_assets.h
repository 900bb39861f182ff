// Packed asset files: one file holds named object templates with the meshes,
// materials and textures they use. Layout (all numbers little-endian):
//
//   header   "BGPK", format version, entry count, table offset and size,
//            file size, a checksum of the table, a checksum of the header
//   entries  one block per asset, each with its own checksum
//   table    per entry: kind, name, offset, size, checksum
//
// Opening reads only the header and the table, so one template (and what it
// uses) can be read without reading the rest. Every read is bounds-checked:
// a truncated, altered or foreign file is refused with an error naming the
// file, never read past its end.
#pragma once

#include "platform/core/math.h"
#include "platform/core/routine.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace eng::pack {

inline constexpr std::uint32_t kFormatVersion = 1;

enum class EntryKind : std::uint8_t { Template = 1, Mesh = 2, Material = 3, Texture = 4 };
const char* kindName(EntryKind k);

// A picture: rows top to bottom, four bytes a pixel.
struct TextureData {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// A surface: a colour and the name of a texture ("" for none).
struct MaterialData {
    std::string name;
    Color color{1.f};
    std::string texture;
};

// Triangles; normals, uvs and colours are either empty or as long as positions.
struct MeshData {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;
    std::string material;  // drawn with this material of the same file
};

// An object template in scene-file JSON ({"templates": [...]}, the root named `name`), and what it uses.
struct TemplateData {
    struct Use {
        EntryKind kind;
        std::string name;
    };
    std::string name;
    std::string sceneJson;
    std::vector<Use> uses;
};

struct TocEntry {
    EntryKind kind = EntryKind::Template;
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t checksum = 0;
};

// The start value of checksum(): the checksum of no bytes.
inline constexpr std::uint64_t kChecksumStart = 1469598103934665603ull;
// The 64-bit FNV-1a step over `data` from kChecksumStart (not FNV's standard offset basis; see
// docs/packed_assets.md).
std::uint64_t checksum(const std::uint8_t* data, std::size_t size);

// Collects assets and writes a packed file.
class PackWriter {
public:
    void add(TemplateData t);
    void add(MeshData m);
    void add(MaterialData m);
    void add(TextureData t);
    // The file's bytes; false with `err` on an asset that cannot be written (a duplicate name of a kind, a
    // vertex list of the wrong length, an index past the vertices, a missing dependency).
    bool bytes(std::vector<std::uint8_t>& out, std::string& err) const;
    // Writes to `path` through a temporary file renamed into place.
    bool writeFile(const std::string& path, std::string& err) const;

private:
    std::vector<TemplateData> templates_;
    std::vector<MeshData> meshes_;
    std::vector<MaterialData> materials_;
    std::vector<TextureData> textures_;
};

// An opened packed file: its table, and reads of single entries.
class PackReader {
public:
    ~PackReader();
    PackReader(const PackReader&) = delete;
    PackReader& operator=(const PackReader&) = delete;

    // Opens a file (reads its header and table); nullptr with `err` naming the file and the fault.
    static std::unique_ptr<PackReader> open(const std::string& path, std::string& err);
    // The same over bytes in memory (`label` names them in errors).
    static std::unique_ptr<PackReader> fromBytes(std::vector<std::uint8_t> bytes, const std::string& label,
                                                 std::string& err);

    const std::string& label() const { return label_; }
    const std::vector<TocEntry>& entries() const { return toc_; }
    const TocEntry* find(EntryKind kind, std::string_view name) const;

    // Each reads one entry (checking its checksum and contents); false with `err`.
    bool readTemplate(std::string_view name, TemplateData& out, std::string& err) const;
    bool readMesh(std::string_view name, MeshData& out, std::string& err) const;
    bool readMaterial(std::string_view name, MaterialData& out, std::string& err) const;
    bool readTexture(std::string_view name, TextureData& out, std::string& err) const;
    // How many bytes of entries were read so far (tests show that one template does not read the rest).
    std::uint64_t entryBytesRead() const { return bytesRead_; }

private:
    PackReader() = default;
    struct Source;
    bool parseHeader(std::string& err);
    bool readEntry(EntryKind kind, std::string_view name, std::vector<std::uint8_t>& out, std::string& err) const;
    std::unique_ptr<Source> source_;
    std::string label_;
    std::vector<TocEntry> toc_;
    // Entries by kind and name (the kind's number, then the name), so a scene of many objects finds each at once.
    std::unordered_map<std::string, std::size_t> byName_;
    mutable std::uint64_t bytesRead_ = 0;
};

// Opens a packed file on a worker thread; a routine waits for it (WaitUntilDone).
class PackOpenOperation : public AsyncOperation {
public:
    explicit PackOpenOperation(std::string path);
    ~PackOpenOperation() override;
    bool isDone() const override { return done_.load(std::memory_order_acquire); }
    // Once done: the opened file, or nullptr with error() set. Takes it out of the operation.
    std::unique_ptr<PackReader> take();
    const std::string& error() const { return err_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<PackReader> reader_;
    std::string err_;
    std::atomic<bool> done_{false};
    std::thread worker_;
};

std::shared_ptr<PackOpenOperation> openAsync(const std::string& path);

}  // namespace eng::pack
