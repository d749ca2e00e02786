/*
 * Builds tweens, keeps them in a list on one component of the current host and advances them on
 * each update. The static makers pass each new tween to Instance().Add, and OnUpdate steps the
 * list and drops what has ended.
 */
#include "platform/tween/TweenRunner.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/host/Host.h"

namespace tween {

namespace {
struct RunnerSlot {
    host::Host* host = nullptr;
    // Weak, so the slot does not keep a runner alive; once it is gone, lock() gives null and
    // Instance makes another.
    std::weak_ptr<TweenRunner> runner;
};
RunnerSlot& Slot() {
    static RunnerSlot slot;
    return slot;
}
}  // namespace

TweenRunner& TweenRunner::Instance() {
    auto& slot = Slot();
    host::Host& current = host::Host::Current();
    auto runner = slot.runner.lock();
    // The host is compared too, since a runner of an earlier host may still be alive when another
    // becomes current.
    if (!runner || runner->IsDestroyed() || slot.host != &current) {
        auto object = current.CreateObject(ObjectName);
        current.DontDestroyOnLoad(object.get());
        runner = object->AddComponent<TweenRunner>();
        slot.host = &current;
        slot.runner = runner;
    }
    return *runner;
}

SequencePtr TweenRunner::NewSequence() {
    auto sequence = std::make_shared<Sequence>();
    Instance().Add(sequence);
    return sequence;
}

std::shared_ptr<ColorTween> TweenRunner::DoColor(const std::shared_ptr<MaterialColor>& target, glm::vec4 to,
                                                 double duration) {
    auto made = std::make_shared<ColorTween>(target, to, duration);
    Instance().Add(made);
    return made;
}

std::shared_ptr<RendererColorTween> TweenRunner::DoColor(const std::shared_ptr<host::Renderer>& target,
                                                         glm::vec4 to, double duration) {
    auto made = std::make_shared<RendererColorTween>(target, to, duration);
    Instance().Add(made);
    return made;
}

TweenPtr TweenRunner::DoLocalMove(const std::shared_ptr<host::SceneObject>& target, glm::vec3 to,
                                  double duration, bool snapping) {
    TweenPtr made;
    if (snapping)
        made = std::make_shared<SnappedLocalMoveTween>(target, to, duration);
    else
        made = std::make_shared<LocalMoveTween>(target, to, duration);
    Instance().Add(made);
    return made;
}

void TweenRunner::Add(TweenPtr tween) {
    // Null is dropped here, so ActiveCount and OnUpdate can dereference entries unchecked.
    if (tween) m_tweens.push_back(std::move(tween));
}

size_t TweenRunner::ActiveCount() const {
    return static_cast<size_t>(
        std::count_if(m_tweens.begin(), m_tweens.end(), [](const TweenPtr& t) { return t->IsActive(); }));
}

void TweenRunner::OnUpdate() {
    auto& current = host::Host::Current();
    const long long frame = current.Time().frameCount;
    const double dt = current.Time().deltaTime;
    // A snapshot: callbacks add tweens, which start next frame anyway.
    const std::vector<TweenPtr> running = m_tweens;
    for (const auto& tween : running) {
        // Activity is checked at each tween's turn, as an earlier callback in this loop may have
        // killed it. One made in frame 10 first advances in frame 11.
        if (!tween->IsActive() || tween->MadeInFrame() >= frame) continue;
        try {
            tween->Advance(dt);
        } catch (const std::exception& e) {
            // A sequence whose callback threw stays active and goes on next frame with the
            // following entry, as its index has already moved.
            current.Log(host::LogType::Exception, std::string("Failed to run a tween callback: ") + e.what());
        } catch (...) {
            current.Log(host::LogType::Exception, "Failed to run a tween callback: unknown exception");
        }
    }
    // Works on the live list, not the snapshot, so tweens added by callbacks stay.
    std::erase_if(m_tweens, [](const TweenPtr& t) { return !t->IsActive(); });
}

}  // namespace tween
