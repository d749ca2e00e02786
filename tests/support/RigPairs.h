#pragma once
// Seeded cone-capsule and triangle pairs at the scale of a character rig:
// body pieces 0.3 long with radii of 4 to 8 cm, cloth triangles with sides
// up to 16 cm placed around them, so that about half the pairs touch.
#include <random>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace rigpairs {

struct Pair {
    glm::vec3 bottom, top;
    float bottomRadius, topRadius;
    glm::vec3 p0, p1, p2;
};

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    Pair Next() {
        Pair p;
        p.bottom = Vec(0.1f);
        p.top = p.bottom + 0.3f * Direction();
        p.bottomRadius = Uniform(0.04f, 0.08f);
        p.topRadius = Uniform(0.04f, 0.08f);
        glm::vec3 centre =
            p.bottom + Uniform(0.0f, 1.0f) * (p.top - p.bottom) + Direction() * Uniform(0.0f, 0.12f);
        p.p0 = centre + Direction() * Uniform(0.0f, 0.08f);
        p.p1 = centre + Direction() * Uniform(0.0f, 0.08f);
        p.p2 = centre + Direction() * Uniform(0.0f, 0.08f);
        return p;
    }

private:
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    glm::vec3 Vec(float r) { return {Uniform(-r, r), Uniform(-r, r), Uniform(-r, r)}; }
    glm::vec3 Direction() {
        for (;;) {
            glm::vec3 v = Vec(1.0f);
            float len = glm::length(v);
            if (len > 0.1f && len <= 1.0f) return v / len;
        }
    }

    std::mt19937 rng_;
};

}  // namespace rigpairs
