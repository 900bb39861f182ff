// Helpers for the packed-file reader's robustness tests and fuzz target: a
// small valid file, and checksum repair so that mutations reach the parsers
// behind the checksums.
#pragma once

#include "platform/media/packed_assets.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace packtest {

inline std::vector<std::uint8_t> sampleFile() {
    eng::pack::PackWriter w;
    eng::pack::TextureData tex{"stripes", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255}};
    w.add(tex);
    w.add(eng::pack::MaterialData{"Paint", eng::Color(0.2f, 0.4f, 0.6f, 1.f), "stripes"});
    eng::pack::MeshData m;
    m.name = "tri";
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}};
    m.indices = {0, 2, 1};
    m.material = "Paint";
    w.add(m);
    w.add(eng::pack::TemplateData{
        "Env", R"({"scene": "pack", "templates": [{"name": "Env", "children": [{"name": "Tri", "components": [)"
               R"({"type": "MeshRenderer", "mesh": "tri", "materials": ["Paint"]}]}]}], "objects": []})",
        {{eng::pack::EntryKind::Mesh, "tri"}, {eng::pack::EntryKind::Material, "Paint"},
         {eng::pack::EntryKind::Texture, "stripes"}}});
    std::vector<std::uint8_t> out;
    std::string err;
    w.bytes(out, err);
    return out;
}

inline std::uint64_t readU64(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

inline void writeU64(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Recomputes the checksums wherever the layout still allows (size field, table, entries, header), so that a
// mutated file is judged by its contents rather than refused by a checksum.
inline void repairChecksums(std::vector<std::uint8_t>& b) {
    if (b.size() < 56) return;
    writeU64(b, 32, b.size());
    const std::uint64_t tocOffset = readU64(b, 16), tocSize = readU64(b, 24);
    if (tocOffset <= b.size() && tocSize <= b.size() - tocOffset) {
        // Entries: kind u8, name u16 + bytes, offset, size, checksum.
        std::size_t at = static_cast<std::size_t>(tocOffset);
        const std::size_t end = static_cast<std::size_t>(tocOffset + tocSize);
        while (at + 3 <= end) {
            const std::size_t len = b[at + 1] | (static_cast<std::size_t>(b[at + 2]) << 8);
            const std::size_t fields = at + 3 + len;
            if (fields + 24 > end) break;
            const std::uint64_t off = readU64(b, fields), size = readU64(b, fields + 8);
            if (off <= b.size() && size <= b.size() - off) {
                writeU64(b, fields + 16, eng::pack::checksum(b.data() + off, static_cast<std::size_t>(size)));
            }
            at = fields + 24;
        }
        writeU64(b, 40, eng::pack::checksum(b.data() + tocOffset, static_cast<std::size_t>(tocSize)));
    }
    writeU64(b, 48, eng::pack::checksum(b.data(), 48));
}

// Opens the bytes and reads every entry the table lists; never crashes, whatever the bytes.
inline int readEverything(std::vector<std::uint8_t> bytes) {
    std::string err;
    auto r = eng::pack::PackReader::fromBytes(std::move(bytes), "fuzz", err);
    if (!r) return 0;
    int ok = 0;
    for (const auto& e : r->entries()) {
        switch (e.kind) {
            case eng::pack::EntryKind::Template: {
                eng::pack::TemplateData t;
                ok += r->readTemplate(e.name, t, err);
                break;
            }
            case eng::pack::EntryKind::Mesh: {
                eng::pack::MeshData m;
                ok += r->readMesh(e.name, m, err);
                break;
            }
            case eng::pack::EntryKind::Material: {
                eng::pack::MaterialData m;
                ok += r->readMaterial(e.name, m, err);
                break;
            }
            case eng::pack::EntryKind::Texture: {
                eng::pack::TextureData t;
                ok += r->readTexture(e.name, t, err);
                break;
            }
        }
    }
    return ok;
}

}  // namespace packtest
