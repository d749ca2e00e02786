/*
 * Resolves a window's reference either from an object held directly or from a weakly held scene
 * object plus a component type name. Named sets up the second form, which GetComp looks up afresh
 * on each read; SetComp turns it into the first.
 */
#include "ui/RefData.h"

namespace FrameWork {

std::shared_ptr<RefData> RefData::Named(std::string key, std::weak_ptr<host::SceneObject> object,
                                        std::string component) {
    auto ref = std::make_shared<RefData>();
    ref->key = std::move(key);
    ref->m_named = true;
    ref->m_object = std::move(object);
    ref->m_component = std::move(component);
    return ref;
}

std::shared_ptr<host::Component> RefData::NamedComponent() const {
    auto object = m_object.lock();
    return object ? object->GetComponentByTypeName(m_component) : nullptr;
}

luab::AnyObject RefData::GetComp() const {
    if (!m_named) return m_comp;
    auto object = m_object.lock();
    // A destroyed object may still be held elsewhere, so a successful lock does not prove it
    // usable.
    if (!object || object->IsDestroyed()) return {};
    if (m_component.empty()) return luab::AnyObject(object);
    return luab::AnyObject(NamedComponent());
}

void RefData::SetComp(luab::AnyObject comp) {
    m_comp = std::move(comp);
    // Without this reset GetComp would go on reading the named object and ignore the one just set.
    m_named = false;
    m_object.reset();
    m_component.clear();
}

void RefData::InvalidCast(const char* asked) const {
    throw std::runtime_error("Failed to get the reference '" + key + "': it is not " + asked +
                             " (invalid cast).");
}

}  // namespace FrameWork
