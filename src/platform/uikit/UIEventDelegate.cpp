/*
 * Keeps the callback lists that controls fire, where an entry is a native function, a script
 * function or a binding of an object and a message. The list finds duplicates and entries to
 * remove through SameAs, since the callbacks themselves cannot be compared. A run walks a copy of
 * the list while one shared pointer names the control that fired, and each entry calls its
 * function or sends its message through UIEventCamera::Notify.
 */
#include "platform/uikit/UIEventDelegate.h"

#include <algorithm>

#include "platform/host/SceneObject.h"
#include "platform/uikit/UIEventCamera.h"

namespace uikit {

namespace {
const void* g_currentControl = nullptr;
}

UIEventDelegate UIEventDelegate::Native(Callback callback, const void* tag) {
    UIEventDelegate d;
    d.callback = std::move(callback);
    d.tag = tag;
    return d;
}

UIEventDelegate UIEventDelegate::Script(Callback callback, luab::Ref key) {
    UIEventDelegate d;
    d.callback = std::move(callback);
    d.key = std::move(key);
    return d;
}

UIEventDelegate UIEventDelegate::Binding(const std::shared_ptr<host::SceneObject>& target,
                                         std::string message) {
    UIEventDelegate d;
    d.target = target;
    d.message = std::move(message);
    return d;
}

bool UIEventDelegate::IsValid() const {
    // The weak pointer does not keep the object alive, so a binding that Add accepted can turn
    // invalid later and then does nothing when run.
    if (IsBinding()) return !target.expired();
    return static_cast<bool>(callback);
}

bool UIEventDelegate::SameAs(const UIEventDelegate& other) const {
    if (IsBinding() != other.IsBinding()) return false;
    if (IsBinding()) return message == other.message && target.lock() == other.target.lock();
    if (key.IsPresent() || other.key.IsPresent())
        return key.IsPresent() && other.key.IsPresent() && key == other.key;
    // Without a key, only a non-null tag identifies a callback. One made with neither equals
    // nothing, not even itself, so Add accepts it twice and Remove cannot find it.
    return tag != nullptr && tag == other.tag;
}

void UIEventDelegate::Execute() const {
    if (IsBinding()) {
        if (auto object = target.lock()) UIEventCamera::Notify(object.get(), message);
        return;
    }
    if (callback) callback();
}

const void* UIEventDelegateList::Current() {
    return g_currentControl;
}

bool UIEventDelegateList::Add(UIEventDelegate entry) {
    if (!entry.IsValid() || Contains(entry)) return false;
    m_entries.push_back(std::move(entry));
    return true;
}

bool UIEventDelegateList::Remove(const UIEventDelegate& entry) {
    auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.SameAs(entry); });
    if (it == m_entries.end()) return false;
    m_entries.erase(it);
    return true;
}

void UIEventDelegateList::Set(UIEventDelegate entry) {
    m_entries.clear();
    Add(std::move(entry));
}

bool UIEventDelegateList::Contains(const UIEventDelegate& entry) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.SameAs(entry); });
}

void UIEventDelegateList::Execute(const void* control) const {
    if (m_entries.empty()) return;
    const auto entries = m_entries;
    // Nested runs (an entry that clicks another control) restore the outer one.
    const void* previous = g_currentControl;
    g_currentControl = control;
    // As a destructor this also runs when an entry throws, so the control does not stay set after
    // the run.
    struct Restore {
        const void* value;
        ~Restore() { g_currentControl = value; }
    } restore{previous};
    for (const auto& entry : entries) entry.Execute();
}

}  // namespace uikit
