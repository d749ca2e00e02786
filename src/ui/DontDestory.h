#pragma once

#include "platform/host/Component.h"

namespace FrameWork {

// Keeps its object (and so its children) through scene loads.
class DontDestory : public host::Component {
public:
    void OnCreate() override;
};

}  // namespace FrameWork
