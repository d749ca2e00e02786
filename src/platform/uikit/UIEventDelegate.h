#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/lua/Ref.h"

namespace host {
class SceneObject;
}

namespace uikit {

// One entry of an event-delegate list: a native callback, or a binding made
// in a template that sends `message` to the event receivers of `target`.
// Two callbacks are the same entry when they share a present key (the script
// function or a native tag they were made from); two bindings when they name
// the same object and message.
struct UIEventDelegate {
    using Callback = std::function<void()>;

    Callback callback;
    luab::Ref key;
    const void* tag = nullptr;
    std::weak_ptr<host::SceneObject> target;
    std::string message;

    static UIEventDelegate Native(Callback callback, const void* tag = nullptr);
    static UIEventDelegate Script(Callback callback, luab::Ref key);
    static UIEventDelegate Binding(const std::shared_ptr<host::SceneObject>& target, std::string message);

    bool IsBinding() const { return !message.empty(); }
    bool IsValid() const;
    bool SameAs(const UIEventDelegate& other) const;
    void Execute() const;
};

// A list of entries run in order over a copy, so an entry may change the
// list it belongs to; the change holds from the next run.
class UIEventDelegateList {
public:
    // False, and nothing added, for an invalid entry or one already present.
    bool Add(UIEventDelegate entry);
    bool Add(UIEventDelegate::Callback callback, const void* tag = nullptr) {
        return Add(UIEventDelegate::Native(std::move(callback), tag));
    }
    bool Remove(const UIEventDelegate& entry);
    // The list becomes this one entry.
    void Set(UIEventDelegate entry);
    void Clear() { m_entries.clear(); }
    bool Contains(const UIEventDelegate& entry) const;
    size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    const std::vector<UIEventDelegate>& Entries() const { return m_entries; }

    // Runs the entries with `control` readable as the running list's control.
    void Execute(const void* control = nullptr) const;
    // The control of the list running now (null outside a run): an entry
    // shared by several buttons asks which one fired.
    static const void* Current();

private:
    std::vector<UIEventDelegate> m_entries;
};

}  // namespace uikit
