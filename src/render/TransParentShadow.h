#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/CommandBuffer.h"
#include "platform/host/Component.h"

namespace FrameWork {

// Shadows on the light it sits on through command buffers of its own,
// chosen by GraphicsConfig::ShadowCammandType at each switch-on. Every
// buffer it takes off or puts on its light is noted in `Changes`, so what
// it did stays visible after the light has moved on.
class TransParentShadow : public host::Component {
public:
    static constexpr const char* TransparentShadowBufferName = "TransParentShadow";
    static constexpr const char* ShadowMapBufferName = "ShadowMap";

    struct Change {
        bool added;
        std::string buffer;
        bool operator==(const Change&) const = default;
    };

    void OnEnable() override;
    void OnDisable() override;

    std::vector<Change> Changes;

private:
    void RemoveBuffers();
    std::shared_ptr<host::CommandBuffer> mTransparentShadow =
        std::make_shared<host::CommandBuffer>(TransparentShadowBufferName);
    std::shared_ptr<host::CommandBuffer> mShadowMap =
        std::make_shared<host::CommandBuffer>(ShadowMapBufferName);
};

}  // namespace FrameWork
