#pragma once

#include <memory>
#include <vector>

#include "platform/host/Component.h"

namespace FrameWork {

// An inspection aid: on every enable, lists its object with its active
// descendants and the bones of the skinned mesh on its object. Nothing
// reads the lists.
class ShowSkinnedMeshBones : public host::Component {
public:
    void OnEnable() override;

    std::vector<std::shared_ptr<host::Transform>> ChildTransform;
    std::vector<std::shared_ptr<host::Transform>> bones;
};

}  // namespace FrameWork
