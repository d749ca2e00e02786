/*
 * Searches a scene object and its descendants, by path or by exact name. Both searches pass their
 * start through LiveStart, which throws for a null or destroyed object, and then walk the
 * children. A hit is returned through shared_from_this, so the caller shares its ownership; no hit
 * gives null.
 */
#include <deque>
#include <stdexcept>

#include "framework/Util.h"
#include "platform/host/SceneObject.h"

namespace FrameWork {

namespace {

host::SceneObject& LiveStart(host::SceneObject* object, const char* operation) {
    if (!object || object->IsDestroyed())
        throw std::invalid_argument(std::string("Failed to run Util.") + operation +
                                    ": no live object given.");
    return *object;
}

}  // namespace

host::ObjectPtr Util::FindChild(host::SceneObject* trans, const std::string& subnode) {
    auto& self = LiveStart(trans, "FindChild");
    if (auto* hit = self.transform().Find(subnode)) return hit->shared_from_this();
    for (const auto& child : self.transform().Children())
        if (auto hit = FindChild(child.get(), subnode)) return hit;
    return nullptr;
}

host::ObjectPtr Util::RecursiveFindChild(host::SceneObject* aParent, const std::string& aName) {
    std::deque<host::SceneObject*> queue{&LiveStart(aParent, "RecursiveFindChild")};
    while (!queue.empty()) {
        host::SceneObject* current = queue.front();
        queue.pop_front();
        if (current->Name() == aName) return current->shared_from_this();
        // Children join the back of the queue, so a whole level is tested before the next one.
        for (const auto& child : current->transform().Children()) queue.push_back(child.get());
    }
    return nullptr;
}

}  // namespace FrameWork
