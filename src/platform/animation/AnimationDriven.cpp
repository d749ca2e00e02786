/*
 * Keeps a process-wide register of animation components and advances them once per phase. A
 * component joins the list of its kind when it is constructed and leaves when it is destroyed,
 * while RunPhase decides anew each time whether it is active. The lists must not shift while a
 * phase walks them, so removals in that time only blank the slot and the end of the phase sweeps
 * the blanks out.
 */
#include "platform/animation/AnimationDriven.h"

#include <algorithm>
#include <array>

#include "platform/host/Host.h"

namespace host {

namespace {

// `running` counts nested phases, and `holes` tells that some list has null slots waiting to be
// swept.
struct Joined {
    std::array<std::vector<AnimationDriven*>, static_cast<size_t>(AnimationDriven::Order::Count)> lists;
    int running = 0;
    bool holes = false;
};

// Never destroyed: a component that outlives static destruction (held by
// another static) still leaves its list safely.
Joined& All() {
    static Joined* joined = new Joined;
    return *joined;
}

}  // namespace

AnimationDriven::AnimationDriven(Order order) : m_order(order) {
    All().lists[static_cast<size_t>(order)].push_back(this);
}

AnimationDriven::~AnimationDriven() {
    auto& joined = All();
    auto& list = joined.lists[static_cast<size_t>(m_order)];
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    // A component destroyed inside the phase leaves a hole the loop skips.
    if (joined.running > 0) {
        *it = nullptr;
        joined.holes = true;
    } else {
        // Outside a phase nobody walks the lists by index, so the slot can go at once.
        list.erase(it);
    }
}

void AnimationDriven::RunPhase(Host& host) {
    auto& joined = All();
    double dt = host.Time().deltaTime;
    ++joined.running;
    for (auto& list : joined.lists) {
        // Components made during the phase wait for the next frame.
        size_t count = list.size();
        for (size_t i = 0; i < count; ++i) {
            AnimationDriven* c = list[i];
            // Advance may add to this list and make it reallocate, which is why the loop uses an
            // index and a copied pointer instead of iterators.
            if (c && c->IsActiveAndEnabled()) host.Guard(c, [c, dt] { c->Advance(dt); });
        }
    }
    --joined.running;
    // Only the outermost phase sweeps, since erasing in a nested one would shift the slots under
    // the outer loop.
    if (joined.running == 0 && joined.holes) {
        for (auto& list : joined.lists) std::erase(list, nullptr);
        joined.holes = false;
    }
}

void AnimationRecord(const char* kind, const Component& component, std::string detail) {
    if (auto* h = Host::CurrentOrNull())
        h->Records().Add(kind, component.Object() ? component.Name() : std::string(), std::move(detail));
}

void AnimationWarn(const std::string& text) {
    if (auto* h = Host::CurrentOrNull()) h->Log(LogType::Warning, text);
}

nlohmann::json AnimationDriven::DumpAll() {
    nlohmann::json out = {{"animators", nlohmann::json::array()},
                          {"timelines", nlohmann::json::array()},
                          {"skeletal", nlohmann::json::array()}};
    // The index serves as the Order value too, so these names must follow the first three kinds of
    // that enum.
    const char* keys[] = {"animators", "timelines", "skeletal"};
    for (size_t k = 0; k < 3; ++k)
        for (auto* c : All().lists[k])
            if (c && !c->IsDestroyed() && c->Object()) {
                auto state = c->DumpState();
                if (!state.is_null()) out[keys[k]].push_back(std::move(state));
            }
    return out;
}

}  // namespace host
