// The meshes of the bus models and the pictures of their stickers and flags,
// made by our own code and handed to the renderer's mesh and texture
// libraries by name (BusModel::meshName, BusModel::stickerTexture,
// BusModel::kFlagsTexture). Without those libraries (a build whose renderer
// has none) only the shapes are kept, as data.
#pragma once

#include "common/bus_design.h"

#include <cstdint>
#include <vector>

namespace bus {

// Triangles of one slot of a bus, in the bus's frame: positions, normals, texture coordinates and colours,
// three indices per triangle, clockwise seen from outside.
struct MeshData {
    std::vector<eng::Vec3> positions;
    std::vector<eng::Vec3> normals;
    std::vector<eng::Vec2> uvs;
    std::vector<eng::Color> colors;
    std::vector<std::uint32_t> indices;
};

// The triangles of `shapes` (boxes get 0..1 texture coordinates on each face).
MeshData triangulate(const std::vector<Shape>& shapes);

// The shapes of driver figure k, seated, in the seat's frame.
std::vector<Shape> driverShapes(int k);

// Defines the meshes of bus n ("bus<n>_body", "_window", "_sticker", "_flag", "_fixed", "_pole"), the driver figures
// and the sticker and flag pictures, once per run.
void defineMeshes(int n, const Design& d);

// An RGBA picture, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
// Sticker k (0 .. BusModel::kStickers - 1) and the strip of every flag side by side.
Picture stickerPicture(int k);
Picture flagsPicture();

}  // namespace bus
