#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/tween/ColorTween.h"
#include "platform/tween/LocalMoveTween.h"
#include "platform/tween/Sequence.h"

namespace host {
class Host;
}

namespace tween {

// Drives every tween of the current host from its per-frame notice, on a
// persistent object made on first use ("[Tweens]"). Tweens made during a
// frame start counting on the next one. A callback that throws is reported
// on the host log as an exception; the other tweens still run.
class TweenRunner : public host::Component {
public:
    static constexpr const char* ObjectName = "[Tweens]";

    // The runner of the current host, made when missing.
    static TweenRunner& Instance();

    static SequencePtr NewSequence();
    static std::shared_ptr<ColorTween> DoColor(const std::shared_ptr<MaterialColor>& target, glm::vec4 to,
                                               double duration);
    // Tweens the "_Color" of the renderer's own material.
    static std::shared_ptr<RendererColorTween> DoColor(const std::shared_ptr<host::Renderer>& target,
                                                       glm::vec4 to, double duration);
    static TweenPtr DoLocalMove(const std::shared_ptr<host::SceneObject>& target, glm::vec3 to,
                                double duration, bool snapping = false);

    void Add(TweenPtr tween);
    // Tweens not yet completed or killed.
    size_t ActiveCount() const;

    void OnUpdate() override;
    void OnDestroy() override { m_tweens.clear(); }

private:
    std::vector<TweenPtr> m_tweens;
};

}  // namespace tween
