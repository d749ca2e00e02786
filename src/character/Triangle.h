#pragma once
#include "character/GJKInterface.h"

namespace LMPhysics {

class Triangle : public GJKInterface {
public:
    Triangle() = default;
    Triangle(const glm::vec3& _v1, const glm::vec3& _v2, const glm::vec3& _v3) { Init(_v1, _v2, _v3); }
    void Init(const glm::vec3& _v1, const glm::vec3& _v2, const glm::vec3& _v3) {
        v1 = _v1;
        v2 = _v2;
        v3 = _v3;
    }

    // v1, v2, v3 for 0, 1, 2; the zero vector for any other index.
    glm::vec3 Vertex(int i) const;

    glm::vec3 AnyPointFast() const override { return v1; }
    // On equal projections the later vertex wins.
    glm::vec3 ExtremePoint(const glm::vec3& dir, float& lenth) const override;

    glm::vec3 v1{0.0f};
    glm::vec3 v2{0.0f};
    glm::vec3 v3{0.0f};
};

}  // namespace LMPhysics
