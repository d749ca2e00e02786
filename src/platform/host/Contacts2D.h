#pragma once
#include <memory>
#include <utility>
#include <vector>

namespace host {

class SceneObject;

// Implemented by components that hear of the 2D contacts of their object.
// `other` is the object on the far side of the contact.
class ContactReceiver2D {
public:
    virtual ~ContactReceiver2D() = default;
    virtual void OnTriggerEnter2D(SceneObject& /*other*/) {}
    virtual void OnTriggerStay2D(SceneObject& /*other*/) {}
    virtual void OnTriggerExit2D(SceneObject& /*other*/) {}
};

// The 2D contacts between objects. There is no 2D physics here: contacts
// begin and end where the caller (a test, a scene driver) says, and while
// one lasts both sides hear that it persists on every fixed step. Each
// notice goes to the active and enabled ContactReceiver2D components of both
// objects, each told of the other object. A contact whose object is
// destroyed is dropped without an end notice.
class Contacts2D {
public:
    // False, with no notice, for an object with itself, a destroyed object,
    // or a pair already touching.
    bool Begin(SceneObject& a, SceneObject& b);
    // False, with no notice, when the pair is not touching.
    bool End(SceneObject& a, SceneObject& b);
    bool Touching(const SceneObject& a, const SceneObject& b) const;
    size_t Count() const;
    // Run by the host on each fixed step, after the fixed-step notices.
    void FixedStep();

private:
    using Notice = void (ContactReceiver2D::*)(SceneObject&);
    using Pair = std::pair<std::weak_ptr<SceneObject>, std::weak_ptr<SceneObject>>;
    static void Tell(SceneObject& to, SceneObject& other, Notice notice);
    static void TellBoth(SceneObject& a, SceneObject& b, Notice notice);
    std::vector<Pair>::iterator FindPair(const SceneObject& a, const SceneObject& b);
    void DropDead();
    std::vector<Pair> m_pairs;
};

}  // namespace host
