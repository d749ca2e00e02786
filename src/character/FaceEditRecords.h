#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/host/SceneObject.h"

namespace LMPhysics {

// How the following bone of a connected pair follows the leading one.
enum class ConnectType : int32_t {
    LOCAL = 0,  // mirrors the leading bone's world position through x = 0
    Scale = 1,  // copies the leading bone's local scale
};

// One bone's line of the face-bone snapshot.
struct TransformCopyData {
    TransformCopyData(std::string name_, glm::vec3 position, glm::vec3 scale, glm::quat rotation)
        : name(std::move(name_)), localPosition(position), localScale(scale), qua(rotation) {}
    std::string name;
    glm::vec3 localPosition;
    glm::vec3 localScale;
    glm::quat qua;
};

struct ModifyData {
    std::string name;
    host::ObjectPtr transform;
    glm::vec3 postion{0.0f};
    glm::vec3 localScale{1.0f};
    glm::quat qua{1.0f, 0.0f, 0.0f, 0.0f};
};

struct ModifyConnectData {
    host::ObjectPtr left;
    host::ObjectPtr right;
    ConnectType connectType = ConnectType::LOCAL;
    std::optional<TransformCopyData> ResourceLeft;
    std::optional<TransformCopyData> ResourceRight;
    // The next update first records the leading bone's positions.
    bool isFistUpdate = true;
    glm::vec3 lastPotion{0.0f};
    glm::vec3 lastLocalPostion{0.0f};
};

struct ModifyTypeGroup {
    std::string name;
    std::vector<ModifyData> modifys;
    bool expents = false;
    std::vector<ModifyConnectData> ConnectData;
    // The last saved connect record.
    std::string connectLocalData;
};

struct ModifyGroup {
    std::string name;
    // Shared, so a type group handed out stays valid while the list grows.
    std::vector<std::shared_ptr<ModifyTypeGroup>> modifys;
    bool expents = false;
    std::vector<std::string> names;
    // The active type group, counted from 1; 0 or less: none.
    int32_t index = 0;
};

}  // namespace LMPhysics
