// A triangle soup assembled from axis-aligned pieces: ground for navigation meshes and physics in tests and
// benchmarks.
#pragma once

#include <glm/glm.hpp>

#include <vector>

namespace test {

struct Soup {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;

    // One quad, wound so that its front faces `outward`.
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        if (glm::dot(glm::cross(b - a, c - a), outward) >= 0.f) {
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        } else {
            indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    }
    // A level floor at height y, facing up.
    void floor(float x0, float z0, float x1, float z1, float y = 0.f) {
        quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, {0, 1, 0});
    }
    // A closed box standing on the ground (no bottom face).
    void block(glm::vec3 lo, glm::vec3 hi) {
        quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0});
        quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1});
        quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
        quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0});
        quad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {1, 0, 0});
    }
};

}  // namespace test
