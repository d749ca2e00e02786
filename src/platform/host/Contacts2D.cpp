/*
 * Keeps the list of touching pairs and tells the receivers on both objects when a contact starts,
 * lasts or ends. The list holds weak pointers, so a contact does not keep its objects alive, and
 * the changing calls first purge pairs with a dead side. Notices can call back into this class, so
 * the list is updated before they go out and checked again between them.
 */
#include "platform/host/Contacts2D.h"

#include <algorithm>

#include "platform/host/Host.h"

namespace host {

namespace {

// An object can be marked destroyed while shared pointers still hold it, so a successful lock
// alone is not enough.
bool Live(const std::shared_ptr<SceneObject>& object) {
    return object && !object->IsDestroyed();
}

}  // namespace

// Matches the pair in either order, so (a, b) and (b, a) are one contact. An expired side locks to
// null and equals neither address.
std::vector<Contacts2D::Pair>::iterator Contacts2D::FindPair(const SceneObject& a, const SceneObject& b) {
    return std::find_if(m_pairs.begin(), m_pairs.end(), [&](const Pair& p) {
        const auto first = p.first.lock();
        const auto second = p.second.lock();
        return (first.get() == &a && second.get() == &b) || (first.get() == &b && second.get() == &a);
    });
}

bool Contacts2D::Begin(SceneObject& a, SceneObject& b) {
    DropDead();
    if (&a == &b || a.IsDestroyed() || b.IsDestroyed() || FindPair(a, b) != m_pairs.end()) return false;
    // Stored before the notices, so a receiver that calls Begin for the same pair gets false
    // instead of a second round of enter notices.
    m_pairs.emplace_back(a.shared_from_this(), b.shared_from_this());
    TellBoth(a, b, &ContactReceiver2D::OnTriggerEnter2D);
    return true;
}

bool Contacts2D::End(SceneObject& a, SceneObject& b) {
    DropDead();
    const auto found = FindPair(a, b);
    if (found == m_pairs.end()) return false;
    // Erased first, so receivers of the exit notice already find the pair not touching.
    m_pairs.erase(found);
    TellBoth(a, b, &ContactReceiver2D::OnTriggerExit2D);
    return true;
}

// Being const, this cannot purge dead pairs and tests both sides itself.
bool Contacts2D::Touching(const SceneObject& a, const SceneObject& b) const {
    return std::any_of(m_pairs.begin(), m_pairs.end(), [&](const Pair& p) {
        const auto first = p.first.lock();
        const auto second = p.second.lock();
        return Live(first) && Live(second) &&
               ((first.get() == &a && second.get() == &b) || (first.get() == &b && second.get() == &a));
    });
}

size_t Contacts2D::Count() const {
    return static_cast<size_t>(std::count_if(m_pairs.begin(), m_pairs.end(), [](const Pair& p) {
        return Live(p.first.lock()) && Live(p.second.lock());
    }));
}

void Contacts2D::FixedStep() {
    DropDead();
    // A notice may begin or end contacts: walk a copy.
    const auto pairs = m_pairs;
    for (const auto& [weakA, weakB] : pairs) {
        auto a = weakA.lock();
        auto b = weakB.lock();
        // Skips a pair that an earlier notice in this walk ended. A pair begun during the walk is
        // not in the copy and first hears that it persists on the next step.
        if (!Live(a) || !Live(b) || FindPair(*a, *b) == m_pairs.end()) continue;
        Tell(*a, *b, &ContactReceiver2D::OnTriggerStay2D);
        // The first side may have ended the contact.
        if (Live(a) && Live(b) && FindPair(*a, *b) != m_pairs.end())
            Tell(*b, *a, &ContactReceiver2D::OnTriggerStay2D);
    }
}

void Contacts2D::DropDead() {
    std::erase_if(m_pairs, [](const Pair& p) { return !Live(p.first.lock()) || !Live(p.second.lock()); });
}

void Contacts2D::Tell(SceneObject& to, SceneObject& other, Notice notice) {
    // Components added or removed by a notice wait for the next one.
    const auto components = to.Components();
    for (const auto& component : components) {
        // Tested at each component's turn, so one disabled by an earlier receiver is passed over.
        if (component->IsDestroyed() || !component->IsActiveAndEnabled()) continue;
        auto* receiver = dynamic_cast<ContactReceiver2D*>(component.get());
        if (!receiver) continue;
        Host::Current().Guard(component.get(), [&] { (receiver->*notice)(other); });
    }
}

void Contacts2D::TellBoth(SceneObject& a, SceneObject& b, Notice notice) {
    // Keep both alive through notices that destroy either.
    const auto holdA = a.shared_from_this();
    const auto holdB = b.shared_from_this();
    Tell(a, b, notice);
    Tell(b, a, notice);
}

}  // namespace host
